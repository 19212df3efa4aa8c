#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/extension/module_initialization.h"
#include "core/extension/vantor_instance.h"
#include "core/extension/vnextension_manager.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "servers/display/display_server.h"

#include <cstdio>

int32_t Main::iteration_depth = 0;
uint64_t Main::last_frame_ticks = 0;
double Main::physics_time_owed = 0.0;
bool Main::setup2_done = false;
bool Main::start_success = false;

static void process_display_events() {
	if (DisplayServer *display = DisplayServer::get_singleton()) {
		display->process_events();
	}
}

Error Main::setup(int p_argc, char *p_argv[]) {
	output_routing_ready = true;

	Vector<String> args;
	for (int i = 0; i < p_argc; i++) {
		args.push_back(String::utf8(p_argv[i]));
	}
	EngineDebugger::StartOptions debugger_options;
	const Error err = EngineDebugger::parse_start_options(args, debugger_options);
	if (err != OK) {
		return err;
	}
	EngineDebugger::initialize(debugger_options.uri, debugger_options.skip_breakpoints, debugger_options.ignore_error_breaks, debugger_options.breakpoints);
	if (debugger_options.profiling && EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->profiler_enable("scripts", true, Array());
	}

	initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
	// Until the platform layer registers the core types itself, only a host
	// that did so has an extension manager for the core level.
	if (VNExtensionManager::get_singleton()) {
		register_core_extensions();
	}
	VantorInstance::EngineStages stages;
	stages.setup2 = &Main::setup2;
	stages.start = &Main::start;
	stages.iteration = &Main::iteration;
	stages.process_events = &process_display_events;
	VantorInstance::set_engine_stages(stages);
	return OK;
}

Error Main::setup2(bool p_show_boot_splash) {
	VN_UNUSED(p_show_boot_splash); // No boot splash without a renderer.
	Thread::make_main_thread();
	VNExtensionManager *extensions = VNExtensionManager::get_singleton();

	initialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	if (extensions) {
		extensions->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_SERVERS);
	}
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	if (extensions) {
		extensions->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_SCENE);
	}
	setup2_done = true;
	start_success = true;
	return OK;
}

int Main::start() {
	ERR_FAIL_COND_V(!start_success, 1);
	OS *os = OS::get_singleton();
	if (os == nullptr) {
		// Until the platform layer makes the OS there is no game to run.
		printf("Vantor: the core foundation is up; booting a resource pack is not built yet.\n");
		return 0;
	}
	last_frame_ticks = os->get_ticks_usec();
	physics_time_owed = 0.0;

	String main_loop_type;
	const Vector<String> args = os->get_cmdline_args();
	for (int i = 0; i + 1 < args.size(); i++) {
		if (args[i] == "--main-loop") {
			main_loop_type = args[i + 1];
			i++;
		}
	}
	if (main_loop_type.is_empty() && ProjectSettings::get_singleton()) {
		main_loop_type = GLOBAL_GET("application/run/main_loop_type");
	}
	if (main_loop_type.is_empty()) {
		main_loop_type = "SceneTree";
	}
	if (!ClassDB::class_exists(main_loop_type)) {
		os->alert("Error: MainLoop type doesn't exist: " + main_loop_type);
		return 1;
	}
	Object *ml = ClassDB::instantiate(main_loop_type);
	ERR_FAIL_NULL_V_MSG(ml, 1, "Can't instance MainLoop type.");
	MainLoop *main_loop = Object::cast_to<MainLoop>(ml);
	if (main_loop == nullptr) {
		memdelete(ml);
		ERR_FAIL_V_MSG(1, "Invalid MainLoop type.");
	}
	os->set_main_loop(main_loop);

	if (VNExtensionManager *extensions = VNExtensionManager::get_singleton()) {
		extensions->call_startup_callbacks();
	}
	return 0;
}

bool Main::iteration() {
	iteration_depth++;
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();
	MainLoop *main_loop = os->get_main_loop();
	CallQueue *messages = MessageQueue::get_main_queue();

	const uint64_t ticks = os->get_ticks_usec();
	engine->frame_ticks = ticks;
	const double time_scale = engine->get_time_scale();
	const double physics_step = 1.0 / engine->get_physics_ticks_per_second();
	// Fixed-rate physics catches up with the time that passed, at most the
	// engine's cap of steps per frame; a longer stall is dropped, not owed.
	const double process_step = double(ticks - last_frame_ticks) / 1000000.0;
	last_frame_ticks = ticks;
	engine->process_step = process_step;
	physics_time_owed += process_step;
	int physics_steps = int(physics_time_owed / physics_step);
	const int max_steps = engine->get_max_physics_steps_per_frame();
	if (physics_steps > max_steps) {
		physics_steps = max_steps;
		physics_time_owed = 0.0;
	} else {
		physics_time_owed -= physics_steps * physics_step;
	}

	bool exit = false;
	uint64_t longest_physics_usec = 0;
	for (int i = 0; i < physics_steps && !exit; i++) {
		engine->in_physics_frame = true;
		engine->physics_frames++;
		const uint64_t step_begin = os->get_ticks_usec();
		if (main_loop) {
			main_loop->iteration_prepare();
			exit = main_loop->physics_process(physics_step * time_scale);
		}
		if (!exit) {
			if (messages) {
				messages->flush();
			}
			if (main_loop) {
				main_loop->iteration_end();
			}
		}
		longest_physics_usec = MAX(longest_physics_usec, os->get_ticks_usec() - step_begin);
		engine->in_physics_frame = false;
	}

	const uint64_t process_begin = os->get_ticks_usec();
	if (main_loop && main_loop->process(process_step * time_scale)) {
		exit = true;
	}
	if (messages) {
		messages->flush();
	}
	const uint64_t frame_end = os->get_ticks_usec();
	const uint64_t process_usec = frame_end - process_begin;

	if (VNExtensionManager *extensions = VNExtensionManager::get_singleton()) {
		extensions->call_frame_callbacks();
	}
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		if (ScriptLanguage *language = ScriptServer::get_language(i)) {
			language->frame();
		}
	}
	if (EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->iteration(frame_end - ticks, process_usec, longest_physics_usec, physics_step);
	}
	engine->process_frames++;
	iteration_depth--;
	return exit;
}

void Main::cleanup() {
	VNExtensionManager *extensions = VNExtensionManager::get_singleton();
	if (extensions) {
		extensions->call_shutdown_callbacks();
	}
	if (OS::get_singleton()) {
		OS::get_singleton()->delete_main_loop();
	}
	// Extensions go down before the modules of each level.
	if (setup2_done) {
		if (extensions) {
			extensions->deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_SCENE);
		}
		uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
		if (extensions) {
			extensions->deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_SERVERS);
		}
		uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	EngineDebugger::deinitialize();
	unregister_core_extensions();
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);

	VantorInstance::set_engine_stages(VantorInstance::EngineStages());
	setup2_done = false;
	start_success = false;
	iteration_depth = 0;
	output_routing_ready = false;
}
