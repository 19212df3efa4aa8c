#include "main/main.h"
#include "main/main_boot_splash.h"
#include "main/main_server_choice.h"
#include "main/main_setup2_steps.h"
#include "main/main_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/extension/module_initialization.h"
#include "core/extension/vnextension_manager.h"
#include "core/input/input.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/string/vformat.h"
#include "scene/register_scene_types.h"
#include "scene/theme/theme_db.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_server.h"
#include "servers/display/display_server.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/rendering/rendering_server_headless.h"
#include "platform/windows/api/api.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/register_server_types.h"
#include "servers/text/text_server.h"
#include "servers/text/text_server_dummy.h"

#include <iterator>

bool _start_success = false;

namespace {

Input *created_input = nullptr;
TextServerManager *created_text_servers = nullptr;
PhysicsServer3DManager *created_physics_3d = nullptr;
PhysicsServer2DManager *created_physics_2d = nullptr;
DisplayServer *created_display = nullptr;

Error create_text_server_manager() {
	created_text_servers = memnew(TextServerManager);
	created_text_servers->add_interface(Ref<TextServer>(memnew(TextServerDummy)));
	return OK;
}

Error create_physics_managers() {
	created_physics_3d = memnew(PhysicsServer3DManager);
	created_physics_2d = memnew(PhysicsServer2DManager);
	return OK;
}

Error register_servers() {
	register_server_classes();
	return OK;
}

// The display server through the creators, the chosen one first, then every
// other creator but the last (headless), which is never a fallback.
Error create_display_server() {
	StartupOptions &o = startup_options;
	if (o.display_driver.is_empty()) {
		o.display_driver = startup_setting("display/display_server/driver");
	}
	int index = 0;
	if (o.display_driver != "default") {
		for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
			if (o.display_driver == DisplayServer::get_create_function_name(i)) {
				index = i;
				break;
			}
		}
	}
	Point2i position;
	const Point2i *requested_position = nullptr;
	if (o.position_requested) {
		position = Point2i(int(o.window_position_x), int(o.window_position_y));
		requested_position = &position;
	}
	// The new main window is cleared with the splash background from its first paint.
	DisplayServer::set_window_clear_color_override(true, define_setting("application/boot_splash/bg_color", Color(0.14, 0.14, 0.14, 1.0), false, false, true));
	int mode = o.requested_window_mode;
	uint32_t flags = o.window_flags;
	if (o.parent_window_id != 0) {
		mode = DisplayServer::WINDOW_MODE_WINDOWED;
		flags = 1u << DisplayServer::WINDOW_FLAG_BORDERLESS;
		if (bool(startup_setting("display/window/size/transparent"))) {
			flags |= 1u << DisplayServer::WINDOW_FLAG_TRANSPARENT;
		}
	}
	const auto attempt = [&](int p_index, Error &r_error) {
		return DisplayServer::create(p_index, o.rendering_driver, DisplayServer::WindowMode(mode), DisplayServer::VSyncMode(o.vsync_mode), flags, requested_position, Size2i(o.window_width, o.window_height), o.window_screen, 2, o.parent_window_id, r_error);
	};
	Error err = OK;
	created_display = attempt(index, err);
	for (int i = 0; (err != OK || created_display == nullptr) && i < DisplayServer::get_create_function_count() - 1; i++) {
		if (i == index) {
			continue;
		}
		WARN_PRINT(vformat("Display driver %s failed, falling back to %s.", DisplayServer::get_create_function_name(index), DisplayServer::get_create_function_name(i)));
		if (created_display) {
			memdelete(created_display);
		}
		created_display = attempt(i, err);
	}
	if (err != OK || created_display == nullptr) {
		ERR_PRINT("Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration).");
		if (created_display) {
			memdelete(created_display);
			created_display = nullptr;
		}
		return err != OK ? err : ERR_CANT_CREATE;
	}
	if (created_display->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		created_display->show_window(DisplayServer::MAIN_WINDOW_ID);
	}
	if (created_display->has_feature(DisplayServer::FEATURE_ORIENTATION)) {
		created_display->screen_set_orientation(DisplayServer::ScreenOrientation(o.window_orientation), DisplayServer::SCREEN_OF_MAIN_WINDOW);
	}
	return OK;
}

AudioServer *created_audio = nullptr;
bool boot_splash_requested = false;
RenderingServer *created_rendering = nullptr;
XRServer *created_xr = nullptr;

Error create_audio_server() {
	AudioDriverManager::initialize(startup_options.audio_driver_index);
	created_audio = memnew(AudioServer);
	created_audio->init();
	return OK;
}

void delete_audio_server() {
	if (created_audio) {
		created_audio->finish();
		memdelete(created_audio);
		created_audio = nullptr;
	}
}

Error begin_stage() {
	Thread::make_main_thread();
	Main::print_startup_header(false);
	return OK;
}

void raise_extensions(ModuleInitializationLevel p_modules, VNExtension::InitializationLevel p_level) {
	initialize_modules(p_modules);
	if (VNExtensionManager *extensions = VNExtensionManager::get_singleton()) {
		extensions->initialize_extensions(p_level);
	}
}

void lower_extensions(ModuleInitializationLevel p_modules, VNExtension::InitializationLevel p_level) {
	if (VNExtensionManager *extensions = VNExtensionManager::get_singleton()) {
		extensions->deinitialize_extensions(p_level);
	}
	uninitialize_modules(p_modules);
}

Error create_input() {
	if (Input::get_singleton() == nullptr) {
		created_input = memnew(Input);
	}
	return OK;
}

void delete_input() {
	if (created_input) {
		memdelete(created_input);
		created_input = nullptr;
	}
}

Error report_render_choices() {
	const StartupOptions &o = startup_options;
	if (bool(startup_setting("debug/settings/stdout/print_fps")) || o.print_fps_requested) {
		const char *const lines[] = {
		    "Requested V-Sync mode: Disabled",
		    "Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.",
		    "Requested V-Sync mode: Adaptive",
		    "Requested V-Sync mode: Mailbox",
		};
		if (o.vsync_mode >= 0 && o.vsync_mode < 4) {
			print_line(lines[o.vsync_mode]);
		}
	}
	if (OS::get_singleton()->is_separate_thread_rendering_enabled()) {
		WARN_PRINT("The separate rendering thread feature is experimental. Feel free to try it since it will eventually become a stable feature.\nHowever, bear in mind that at the moment it can lead to project crashes or instability.\nSo, unless you want to test the engine, set the \"rendering/driver/threads/thread_model\" project setting to 'Safe'.");
	}
	return OK;
}

Error setup_window_and_boot() {
	if (Engine::get_singleton()) {
		Engine::get_singleton()->print_header("");
	}
	define_setting("rendering/environment/defaults/default_clear_color", Color(0.3, 0.3, 0.3, 1.0), false, false, true);
	const char *const image_filter = "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp";
	define_setting(PropertyInfo(Variant::STRING, "application/config/icon", PROPERTY_HINT_FILE, image_filter, PROPERTY_USAGE_DEFAULT), String(), false, false, true);
	define_setting(PropertyInfo(Variant::STRING, "application/config/macos_native_icon", PROPERTY_HINT_FILE, "*.icns", PROPERTY_USAGE_DEFAULT), String());
	define_setting(PropertyInfo(Variant::STRING, "application/config/windows_native_icon", PROPERTY_HINT_FILE, "*.ico", PROPERTY_USAGE_DEFAULT), String());
	if (Input *input = Input::get_singleton()) {
		define_setting("input_devices/buffering/agile_event_flushing", false);
		input->set_agile_event_flushing(bool(startup_setting("input_devices/buffering/agile_event_flushing")));
		define_setting("input_devices/pointing/emulate_touch_from_mouse", false, false, false, true);
		// No touchscreen is known before the display server reports one.
		if (bool(startup_setting("input_devices/pointing/emulate_touch_from_mouse"))) {
			input->set_emulate_touch_from_mouse(true);
		}
		define_setting("input_devices/pointing/emulate_mouse_from_touch", true, false, false, true);
		input->set_emulate_mouse_from_touch(bool(startup_setting("input_devices/pointing/emulate_mouse_from_touch")));
	}
	return OK;
}

Error setup_translations() {
	TranslationServer *translations = TranslationServer::get_singleton();
	if (translations == nullptr) {
		return OK;
	}
	translations->setup();
	if (!startup_options.locale.is_empty()) {
		translations->set_locale(startup_options.locale);
	}
	translations->load_translations(translations->get_main_domain());
	return OK;
}

Error scene_settings() {
	PackedStringArray extensions;
	extensions.push_back("vn");
	if (ClassDB::class_exists("CSharpScript")) {
		extensions.push_back("cs");
	}
	extensions.push_back("vnshader");
	define_setting("editor/script/search_in_file_extensions", extensions);
	return OK;
}

Error mouse_cursor_settings() {
	const char *const image_filter = "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp";
	define_setting(PropertyInfo(Variant::STRING, "display/mouse_cursor/custom_image", PROPERTY_HINT_FILE, image_filter, PROPERTY_USAGE_DEFAULT), String(), false, false, true);
	define_setting("display/mouse_cursor/custom_image_hotspot", Vector2(), false, false, true);
	define_setting("display/mouse_cursor/tooltip_position_offset", Vector2(10, 10), false, false, true);
	return OK;
}

Error start_script_languages() {
	ScriptServer::init_languages();
	if (startup_options.profiling_requested && EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->profiler_enable("scripts", true, Array());
	}
	return OK;
}

ThemeDB *created_theme_db = nullptr;

// Before the scene classes, whose registration binds theme items into it.
Error create_theme_db() {
	created_theme_db = memnew(ThemeDB);
	ClassDB::register_class<ThemeDB>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("ThemeDB", created_theme_db));
	return OK;
}

void delete_theme_db() {
	Engine::get_singleton()->remove_singleton("ThemeDB");
	delete_startup_object(created_theme_db);
}

// The stage in its fixed order. A row without a run function is a step whose
// subsystem is not part of the engine yet; it is skipped until that lands
// and is wired here, so this table is also the list of what is missing.
const Setup2Step setup2_steps[] = {
    {"main thread and header", &begin_stage, nullptr},
    {"text server manager with the dummy interface", &create_text_server_manager, [] { delete_startup_object(created_text_servers); }},
    {"physics server managers", &create_physics_managers, [] { delete_startup_object(created_physics_2d); delete_startup_object(created_physics_3d); }},
    {"navigation server managers", [] {
		 NavigationServer2DManager::initialize_server_manager();
		 NavigationServer3DManager::initialize_server_manager();
		 return OK; },
     [] {
		 NavigationServer3DManager::finalize_server_manager();
		 NavigationServer2DManager::finalize_server_manager();
	 }},
    {"server types", &register_servers, &unregister_server_classes},
    {"server-level modules and extensions", [] {
		 raise_extensions(MODULE_INITIALIZATION_LEVEL_SERVERS, VNExtension::INITIALIZATION_LEVEL_SERVERS);
		 return OK; },
     [] { lower_extensions(MODULE_INITIALIZATION_LEVEL_SERVERS, VNExtension::INITIALIZATION_LEVEL_SERVERS); }},
    {"input", &create_input, &delete_input},
    {"display server", &create_display_server, [] { delete_startup_object(created_display); }},
    {"render choices", &report_render_choices, nullptr},
    {"tablet driver", nullptr, nullptr},    // needs the display server's tablet drivers
    // The threaded server and its renderers replace the headless one when they land.
    {"rendering server", [] {
		 created_rendering = memnew(RenderingServerHeadless);
		 return OK; },
     [] { delete_startup_object(created_rendering); }},
    {"audio server", &create_audio_server, &delete_audio_server},
    {"XR server", [] {
		 created_xr = memnew(XRServer);
		 return OK; },
     [] {
		 if (created_xr) {
			 created_xr->set_primary_interface(Ref<XRInterface>());
		 }
		 delete_startup_object(created_xr);
	 }},
    {"window and boot", &setup_window_and_boot, nullptr},
    {"boot splash", [] {
		 if (boot_splash_requested) {
			 setup_boot_logo();
		 }
		 DisplayServer::set_window_clear_color_override(false, Color(0, 0, 0, 0));
		 return OK; },
     nullptr},
    {"translations", &setup_translations, nullptr},
    {"text server choice", &choose_text_server, nullptr},
    {"theme database", &create_theme_db, &delete_theme_db},
    {"navigation servers", [] {
		 NavigationServer3DManager::initialize_server();
		 NavigationServer2DManager::initialize_server();
		 return OK; },
     [] {
		 NavigationServer2DManager::finalize_server();
		 NavigationServer3DManager::finalize_server();
	 }},
    {"scene types", [] { register_scene_types(); return OK; }, &unregister_scene_types}, // register_scene_singletons still to come
    {"scene-level modules and extensions", [] {
		 raise_extensions(MODULE_INITIALIZATION_LEVEL_SCENE, VNExtension::INITIALIZATION_LEVEL_SCENE);
		 return OK; },
     [] { lower_extensions(MODULE_INITIALIZATION_LEVEL_SCENE, VNExtension::INITIALIZATION_LEVEL_SCENE); }},
    {"movie writer", nullptr, nullptr}, // MovieWriter lookup by the engine's movie path
    {"scene settings", &scene_settings, nullptr},
    {"platform singletons", [] {
		 register_java_bridge_api();
		 register_web_bridge_api();
		 return OK; },
     [] {
		 unregister_java_bridge_api();
		 unregister_web_bridge_api();
	 }},
    {"mouse cursor", &mouse_cursor_settings, nullptr},
    {"camera server", nullptr, nullptr},
    {"physics servers", &initialize_physics, &finalize_physics},
    {"server singletons", [] {
		 add_server_singletons();
		 return OK; },
     nullptr},
    {"script languages", &start_script_languages, [] { ScriptServer::finish_languages(); }},
    {"default theme", [] { ThemeDB::get_singleton()->initialize_theme(); return OK; }, nullptr},
    {"audio bus layout", [] {
		 AudioServer::get_singleton()->load_default_bus_layout();
		 return OK; },
     nullptr},
    {"global shader parameters", nullptr, nullptr},
};

// How many of the table's steps ran, so clean-up and a failure undo exactly those.
int setup2_steps_done = 0;

} // namespace

Error run_setup2_steps(const Setup2Step *p_steps, int p_count, int &r_done) {
	r_done = 0;
	for (int i = 0; i < p_count; i++) {
		if (p_steps[i].run == nullptr) {
			r_done = i + 1;
			continue;
		}
		const Error err = p_steps[i].run();
		if (err != OK) {
			// The failed step cleaned up after itself; the ones before it
			// are undone in reverse.
			unwind_setup2_steps(p_steps, i);
			r_done = 0;
			return err;
		}
		r_done = i + 1;
	}
	return OK;
}

void unwind_setup2_steps(const Setup2Step *p_steps, int p_done) {
	for (int i = p_done - 1; i >= 0; i--) {
		if (p_steps[i].undo != nullptr) {
			p_steps[i].undo();
		}
	}
}

Vector<String> setup2_missing_steps() {
	Vector<String> missing;
	for (const Setup2Step &step : setup2_steps) {
		if (step.run == nullptr) {
			missing.push_back(step.name);
		}
	}
	return missing;
}

void undo_setup2() {
	unwind_setup2_steps(setup2_steps, setup2_steps_done);
	setup2_steps_done = 0;
}

Error Main::setup2(bool p_show_boot_splash) {
	boot_splash_requested = p_show_boot_splash;
	const Error err = run_setup2_steps(setup2_steps, int(std::size(setup2_steps)), setup2_steps_done);
	if (err != OK) {
		return err;
	}
	_start_success = true;
	ClassDB::set_current_api(ClassDB::API_NONE);
	if (OS::get_singleton()->is_stdout_verbose()) {
		// No API hashes are kept in this runtime.
		print_line("CORE API HASH: 0");
		print_line("EDITOR API HASH: 0");
	}
	return OK;
}
