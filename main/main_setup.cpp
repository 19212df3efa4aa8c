#include "main/main.h"
#include "main/main_state.h"
#include "main/performance.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/extension/module_initialization.h"
#include "core/extension/vantor_instance.h"
#include "core/extension/vnextension_manager.h"
#include "core/input/input_map.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/logger.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "modules/register_module_types.h"
#include "servers/display/display_server.h"

StartupOptions startup_options;
StartupObjects startup_objects;

namespace {

struct SettingRow {
	const char *key;
	Variant default_value;
	const char *range_hint; // null: no hint
	bool restart = false;
	bool basic = false;
};

// Settings the first stage needs, in their order of definition; each group is
// defined right before it is applied.
void define_rows(const SettingRow *p_rows, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		const SettingRow &row = p_rows[i];
		if (row.range_hint != nullptr) {
			define_setting(PropertyInfo(row.default_value.get_type(), row.key, PROPERTY_HINT_RANGE, row.range_hint, PROPERTY_USAGE_DEFAULT), row.default_value, row.restart, false, row.basic);
		} else {
			define_setting(row.key, row.default_value, row.restart, false, row.basic);
		}
	}
}

template <size_t N>
void define_rows(const SettingRow (&p_rows)[N]) {
	define_rows(p_rows, N);
}

Variant setting(const char *p_key) {
	return startup_setting(p_key);
}

// The message shown when the project data cannot be loaded.
String load_failure_message(const String &p_project_path, const String &p_initial_cwd, const String &p_execpath) {
	OS *os = OS::get_singleton();
	const String path = p_project_path == "." ? os->get_cwd() : p_project_path;
	String message = "Error: Couldn't load project data at path \"" + path + "\". Is the .pck file missing?\n\n";
	String file = p_execpath.replace("\\", "/").get_file();
	const int dot = file.rfind(".");
	const String base = dot > 0 ? file.substr(0, dot) : file;
	const char *const override_line = " was found in the current working directory. To be able to load a project from the current working directory, build the engine with the option `disable_path_overrides=no`.\n";
	if (FileAccess::file_exists(p_initial_cwd.path_join(base + ".pck"))) {
		message += "\"" + base + ".pck\"" + override_line;
	} else if (FileAccess::file_exists(p_initial_cwd.path_join("project.vantor"))) {
		message += String("\"project.vantor\"") + override_line;
	} else {
		message += "If you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n";
	}
	return message;
}

void release_focus_to_editor() {
	// The editor that started the game may take the foreground; the display
	// server offers that once it exists.
}

} // namespace

void start_value_services() {
	if (!StringName::is_configured()) {
		StringName::setup();
		startup_objects.owns_name_table = true;
	}
	// A host may have started the names without the Variant services.
	if (!Variant::has_utility_function("print")) {
		Variant::register_services();
		startup_objects.owns_value_services = true;
	}
}

void stop_value_services() {
	// The tables and the class registry release their names before the
	// name table goes.
	if (startup_objects.owns_value_services) {
		startup_objects.owns_value_services = false;
		Variant::unregister_services();
	}
	if (startup_objects.owns_name_table) {
		startup_objects.owns_name_table = false;
		ClassDB::cleanup();
		StringName::cleanup();
	}
}

Variant startup_setting(const char *p_key) {
	return ProjectSettings::get_singleton()->get_setting_with_override(p_key);
}

// The first stage's error exit: tears down what the stage built, in order.
static Error setup_error_exit(Error p_err, const String &p_execpath) {
	StartupOptions &o = startup_options;
	StartupObjects &objects = startup_objects;
	o.text_driver = String();
	o.display_driver = String();
	o.tablet_driver = String();
	if (objects.engine) {
		objects.engine->set_write_movie_path(String());
	}
	if (o.help_requested) {
		print_help(p_execpath);
	}
	EngineDebugger::deinitialize();
	delete_startup_object(objects.performance);
	delete_startup_object(objects.input_map);
	delete_startup_object(objects.translation_server);
	delete_startup_object(objects.globals);
	delete_startup_object(objects.packed_data);
	unregister_core_extensions();
	unregister_core_drivers();
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
	unregister_module_types();
	delete_startup_object(objects.engine);
	unregister_core_types();
	stop_value_services();
	OS *os = OS::get_singleton();
	os->set_cmdline(nullptr, Vector<String>(), Vector<String>());
	delete_startup_object(objects.message_queue);
	VantorInstance::set_engine_stages(VantorInstance::EngineStages());
	os->finalize_core();
	o.locale = String();
	return p_err;
}

static void process_display_events() {
	if (DisplayServer *display = DisplayServer::get_singleton()) {
		display->process_events();
	}
}

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	// Fresh state, so an embedding host may run the stages again.
	startup_options = StartupOptions();
	frame_statistics = FrameStatistics();
	StartupOptions &o = startup_options;
	StartupObjects &objects = startup_objects;
	Thread::make_main_thread();
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, ERR_UNCONFIGURED);
	os->initialize();
	output_routing_ready = true;

	// Relative paths resolve next to the executable from here on.
	const String initial_cwd = os->get_cwd();
	String execpath = os->get_executable_path();
	if (execpath.is_empty() && p_execpath != nullptr) {
		execpath = String::utf8(p_execpath);
	}
	const String exec_dir = execpath.replace("\\", "/").get_base_dir();
	if (!exec_dir.is_empty()) {
		os->set_cwd(exec_dir);
	}

	start_value_services();
	objects.engine = memnew(Engine);
	register_core_types();
	objects.input_map = memnew(InputMap);
	objects.globals = memnew(ProjectSettings);
	setup_core_settings();
	objects.translation_server = memnew(TranslationServer);
	objects.performance = memnew(Performance);
	ClassDB::register_class<Performance>();
	objects.engine->add_singleton(Engine::Singleton("Performance", objects.performance));

	const SettingRow flush_rows[] = {
	    {"application/run/flush_stdout_on_print", false, nullptr, true},
	    {"application/run/flush_stdout_on_print.debug", true, nullptr, true},
	};
	define_rows(flush_rows);

	const Vector<String> args = build_argument_list(p_argc, p_argv);
	SetupLocals locals;

	if (PackRegistry::get_singleton() == nullptr) {
		objects.packed_data = memnew(PackRegistry);
	}
	PackRegistry *packs = PackRegistry::get_singleton();
	ZipArchive *zip = ZipArchive::get_singleton();
	if (zip == nullptr) {
		zip = memnew(ZipArchive);
	}
	packs->add_source(zip);

	Error err = parse_command_line(args, locals);
	if (err != OK) {
		return setup_error_exit(err, String::utf8(p_execpath ? p_execpath : ""));
	}
	objects.engine->gpu_index = o.gpu_index;
	objects.engine->use_validation_layers = o.gpu_validation;
	objects.engine->generate_spirv_debug_info = o.spirv_debug_info;

	err = objects.globals->setup(locals.project_path, locals.main_pack, false, false);
	if (err != OK) {
		const String message = load_failure_message(locals.project_path, initial_cwd, execpath);
		report_error_brief_string("setup", "main/main", __LINE__, message);
		os->alert(message, "ALERT!");
		return setup_error_exit(ERR_INVALID_PARAMETER, String::utf8(p_execpath ? p_execpath : ""));
	}

	WorkerThreadPool::get_singleton()->init(int(int64_t(setting("threading/worker_pool/max_threads"))), float(double(setting("threading/worker_pool/low_priority_thread_ratio"))));
	os->set_cmdline(execpath.utf8().get_data(), locals.cmdline_args, locals.cmdline_user_args);

	const SettingRow physics_rows[] = {
	    {"physics/common/physics_ticks_per_second", 60, "1,1000,1", false, true},
	    {"physics/common/max_physics_steps_per_frame", 8, "1,100,1", false, true},
	    {"physics/common/physics_jitter_fix", 0.5, "0,2,0.001,or_greater"},
	    {"application/run/max_fps", 0, "0,1000,1"},
	};
	define_rows(physics_rows);
	Engine *engine = objects.engine;
	engine->set_physics_ticks_per_second(int(int64_t(setting("physics/common/physics_ticks_per_second"))));
	engine->set_max_physics_steps_per_frame(int(int64_t(setting("physics/common/max_physics_steps_per_frame"))));
	engine->set_physics_jitter_fix(double(setting("physics/common/physics_jitter_fix")));
	engine->set_max_fps(int(int64_t(setting("application/run/max_fps"))));
	if (o.max_fps >= 0) {
		engine->set_max_fps(o.max_fps);
	}

	os->ensure_user_data_dir();

	const SettingRow run_rows[] = {
	    {"application/run/low_processor_mode", false, nullptr},
	    {"application/run/low_processor_mode_sleep_usec", 6900, "0,33200,1,or_greater"},
	    {"application/run/delta_smoothing", true, nullptr},
	    {"debug/settings/stdout/print_fps", false, nullptr},
	    {"debug/settings/stdout/print_gpu_profile", false, nullptr},
	    {"debug/settings/stdout/verbose_stdout", false, nullptr},
	    {"debug/settings/physics_interpolation/enable_warnings", true, nullptr},
	};
	define_rows(run_rows);
	os->set_low_processor_usage_mode(bool(setting("application/run/low_processor_mode")));
	os->set_low_processor_usage_mode_sleep_usec(int32_t(int64_t(setting("application/run/low_processor_mode_sleep_usec"))));
	if (!locals.delta_smoothing_from_cmdline) {
		os->set_delta_smoothing(bool(setting("application/run/delta_smoothing")));
	}
	if (!os->is_stdout_verbose()) {
		os->set_verbose_stdout(bool(setting("debug/settings/stdout/verbose_stdout")));
	}

	register_module_types();
	initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
	register_core_drivers();
	register_core_extensions();

	if (ResourceUID *uids = ResourceUID::get_singleton()) {
		uids->load_from_cache(true);
	}
	objects.globals->resolve_autoload_paths();

	if (objects.globals->has_custom_feature("dedicated_server")) {
		locals.audio_driver = DUMMY_AUDIO_DRIVER;
		o.display_driver = HEADLESS_DISPLAY_DRIVER;
	}

	const SettingRow debugger_rows[] = {
	    {"network/limits/debugger/max_chars_per_second", 32768, "256,4096,1,or_greater"},
	    {"network/limits/debugger/max_queued_messages", 2048, "128,8192,1,or_greater"},
	    {"network/limits/debugger/max_errors_per_second", 400, "1,200,1,or_greater"},
	    {"network/limits/debugger/max_warnings_per_second", 400, "1,200,1,or_greater"},
	};
	define_rows(debugger_rows);
	EngineDebugger::initialize(locals.debugger_uri, locals.skip_breakpoints, locals.ignore_error_breaks, locals.breakpoints, o.editor_pid != 0 ? &release_focus_to_editor : nullptr);

	const SettingRow logging_rows[] = {
	    {"debug/file_logging/enable_file_logging", false, nullptr},
	    {"debug/file_logging/enable_file_logging.pc", true, nullptr},
	    {"debug/file_logging/log_path", "user://logs/vantor.log", nullptr},
	    {"debug/file_logging/max_log_files", 5, "0,20,1,or_greater"},
	};
	define_rows(logging_rows);
	String log_path;
	int max_log_files = 1;
	if (!o.log_file.is_empty()) {
		if (FileAccess::get_create_func(FileAccess::ACCESS_FILESYSTEM)) {
			log_path = o.log_file;
		}
	} else if (FileAccess::get_create_func(FileAccess::ACCESS_USERDATA) && bool(setting("debug/file_logging/enable_file_logging"))) {
		log_path = setting("debug/file_logging/log_path");
		max_log_files = int(int64_t(setting("debug/file_logging/max_log_files")));
	}
	if (!log_path.is_empty()) {
		os->add_logger(memnew(RotatedFileLogger(log_path, max_log_files)));
	}

	if (locals.cmdline_args.is_empty() && String(setting("application/run/main_scene")).is_empty()) {
		const char *const no_scene = "Error: Can't run project: no main scene defined in the project.\n";
		os->print("%s", no_scene);
		os->alert(no_scene, "ALERT!");
		return setup_error_exit(ERR_INVALID_PARAMETER, String::utf8(p_execpath ? p_execpath : ""));
	}

	if (bool(setting("application/run/disable_stderr"))) {
		engine->set_print_error_messages(false);
	}
	if (!bool(setting("application/run/print_header"))) {
		engine->set_print_header_enabled(false);
	}
	if (bool(setting("application/run/disable_stdout")) || locals.quiet_requested) {
		engine->set_print_to_stdout(false);
	}
	flush_stdout_on_print = bool(setting("application/run/flush_stdout_on_print"));

	err = setup_rendering_choice();
	if (err != OK) {
		return setup_error_exit(err, String::utf8(p_execpath ? p_execpath : ""));
	}
	setup_display_settings(locals);
	setup_mobile_and_xr_settings();
	engine->set_frame_delay(uint32_t(MAX(o.frame_delay, 0)));
	objects.message_queue = memnew(MessageQueue);

	VantorInstance::EngineStages stages;
	stages.setup2 = &Main::setup2;
	stages.start = &Main::start;
	stages.iteration = &Main::iteration;
	stages.process_events = &process_display_events;
	VantorInstance::set_engine_stages(stages);

	if (p_second_phase) {
		err = setup2(true);
		if (err != OK) {
			return setup_error_exit(err, String::utf8(p_execpath ? p_execpath : ""));
		}
	}
	return OK;
}
