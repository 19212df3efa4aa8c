#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/os/midi_driver.h"
#include "core/string/print_string.h"
#include "core/variant/dictionary.h"

#include <cstdio>
#include <thread>

OS *OS::singleton = nullptr;
uint64_t OS::target_ticks = 0;

// Error reports reach the loggers through here once an OS exists.
static bool os_route_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, int p_type) {
	OS *os = OS::get_singleton();
	if (os == nullptr) {
		return false;
	}
	// Without variables: a report must stay cheap and must not run script
	// code that could report again.
	const Vector<Ref<ScriptBacktrace>> backtraces = ScriptServer::capture_script_backtraces(false);
	os->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, Logger::ErrorType(p_type), backtraces);
	return true;
}

// Printing reaches the loggers through here once an OS exists.
static void os_route_print(PrintOSStream p_stream, const char *p_text) {
	OS *os = OS::get_singleton();
	if (os == nullptr) {
		return;
	}
	switch (p_stream) {
	case PRINT_OS_STDOUT:
		os->print("%s", p_text);
		break;
	case PRINT_OS_STDERR:
		os->printerr("%s", p_text);
		break;
	case PRINT_OS_RICH:
		os->print_rich("%s", p_text);
		break;
	}
}

static bool os_verbose_query() {
	const OS *os = OS::get_singleton();
	return os && os->is_stdout_verbose();
}

// -- loggers and printing --

void OS::_set_logger(CompositeLogger *p_logger) {
	if (p_logger == _logger) {
		return; // deleting it first would leave a dangling logger
	}
	if (_logger) {
		memdelete(_logger);
	}
	_logger = p_logger;
}

void OS::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	if (!_logger) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		_logger = memnew(CompositeLogger(loggers));
	} else {
		_logger->add_logger(p_logger);
	}
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	if (!(p_err ? _stderr_enabled : _stdout_enabled) || !_logger) {
		return;
	}
	_logger->logv(p_format, p_list, p_err);
}

void OS::print(const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	_logv(false, p_format, list);
	va_end(list);
}

void OS::print_rich(const char *p_format, ...) {
	// The markup has already been turned into terminal sequences.
	va_list list;
	va_start(list, p_format);
	_logv(false, p_format, list);
	va_end(list);
}

void OS::printerr(const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	_logv(true, p_format, list);
	va_end(list);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, Logger::ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!_stderr_enabled || !_logger) {
		return;
	}
	_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
}

// -- run-time state --

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments) {
	restart_on_exit = p_restart;
	restart_commandline = p_restart_arguments;
}

void OS::set_cmdline(const char *p_execpath, const Vector<String> &p_args, const Vector<String> &p_user_args) {
	_execpath = p_execpath ? String::utf8(p_execpath) : String();
	_cmdline = p_args;
	_user_args = p_user_args;
}

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}
	if (p_feature == "movie") {
		return _writing_movie;
	}
	// A release template with single-precision reals, on a 64-bit ARM build with threads.
	static const char *const always_on[] = {"template", "template_release", "release", "single", "64", "arm64", "arm", "threads"};
	for (const char *tag : always_on) {
		if (p_feature == tag) {
			return true;
		}
	}
	if (p_feature == "nothreads") {
		return false;
	}
	if (_check_internal_feature_support(p_feature)) {
		return true;
	}
	if (has_server_feature_callback && has_server_feature_callback(p_feature)) {
		return true;
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_custom_feature(p_feature);
}

String OS::get_safe_dir_name(const String &p_dir_name, bool p_allow_paths) const {
	Vector<String> invalid_chars = String(": * ? \" < > |").split(" ");
	String safe_dir_name = p_dir_name;
	if (p_allow_paths) {
		invalid_chars.push_back("..");
		safe_dir_name = safe_dir_name.replace("\\", "/").replace("//", "/").strip_edges();
	} else {
		invalid_chars.push_back("/");
		invalid_chars.push_back("\\");
		safe_dir_name = safe_dir_name.strip_edges();
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}
	for (const String &invalid : invalid_chars) {
		safe_dir_name = safe_dir_name.replace(invalid, "-");
	}
	return safe_dir_name.rstrip(".");
}

String OS::get_locale_language() const {
	return get_locale().left(3).remove_char('_');
}

// -- user data directory --

// Settings read before the project settings exist read as empty.
static Variant os_project_setting(const char *p_name) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_setting_with_override(p_name) : Variant();
}

String OS::get_user_data_dir() const {
	const String appname = get_safe_dir_name(os_project_setting("application/config/name").stringify());
	if (appname.is_empty()) {
		return get_user_data_dir(get_engine_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
	}
	if (bool(os_project_setting("application/config/use_custom_user_dir"))) {
		String custom_dir = get_safe_dir_name(os_project_setting("application/config/custom_user_dir_name").stringify(), true);
		if (custom_dir.is_empty()) {
			custom_dir = appname;
		}
		return get_user_data_dir(custom_dir);
	}
	return get_user_data_dir(get_engine_dir_name().path_join("app_userdata").path_join(appname));
}

String OS::get_user_data_dir(const String &p_user_dir) const {
	VN_UNUSED(p_user_dir);
	return ".";
}

void OS::ensure_user_data_dir() {
	const String dd = get_user_data_dir();
	if (DirAccess::exists(dd)) {
		return;
	}
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND(da.is_null());
	const Error err = da->make_dir_recursive(dd);
	ERR_FAIL_COND_MSG(err != OK, "Error attempting to create data dir: " + dd + ".");
}

void OS::remove_lock_file() {
	DirAccess::remove_absolute(get_user_data_dir().path_join(".recovery_mode_lock"));
}

String OS::get_resource_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_path() : String();
}

String OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	VN_UNUSED(p_dir);
	VN_UNUSED(p_shared_storage);
	return ".";
}

// -- frame pacing --

// Sleep of the frame in microseconds before the command line's fixed delay.
uint64_t OS::_get_dynamic_frame_delay(bool p_can_draw) const {
	uint64_t dynamic_delay = 0;
	if (!p_can_draw || is_in_low_processor_usage_mode()) {
		// A negative sleep would read as centuries once unsigned.
		dynamic_delay = uint64_t(MAX(get_low_processor_usage_mode_sleep_usec(), 0));
	}
	const Engine *engine = Engine::get_singleton();
	const int max_fps = engine ? engine->get_max_fps() : 0;
	if (max_fps > 0) {
		dynamic_delay = MAX(dynamic_delay, uint64_t(1000000 / max_fps));
	}
	return dynamic_delay;
}

static uint64_t os_engine_frame_delay_usec() {
	const Engine *engine = Engine::get_singleton();
	return engine ? uint64_t(engine->get_frame_delay()) * 1000 : 0;
}

// delay_usec takes 32 bits; longer waits go in pieces.
void OS::_delay_usec_long(uint64_t p_usec) const {
	while (p_usec > UINT32_MAX) {
		delay_usec(UINT32_MAX);
		p_usec -= UINT32_MAX;
	}
	if (p_usec) {
		delay_usec(uint32_t(p_usec));
	}
}

void OS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	VN_UNUSED(p_wake_for_events);
	_delay_usec_long(os_engine_frame_delay_usec());

	const uint64_t dynamic_delay = _get_dynamic_frame_delay(p_can_draw);
	if (dynamic_delay == 0) {
		return;
	}
	target_ticks += dynamic_delay;
	uint64_t current_ticks = get_ticks_usec();
	if (current_ticks < target_ticks) {
		_delay_usec_long(target_ticks - current_ticks);
	}

	// At most one frame of debt or credit carries over, so a stall is not caught up.
	current_ticks = get_ticks_usec();
	const uint64_t lowest = current_ticks > dynamic_delay ? current_ticks - dynamic_delay : 0;
	target_ticks = MIN(MAX(target_ticks, lowest), current_ticks + dynamic_delay);
}

uint64_t OS::get_frame_delay(bool p_can_draw) const {
	return _get_dynamic_frame_delay(p_can_draw) + os_engine_frame_delay_usec();
}

// -- built-in defaults --

PackedStringArray OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton() == nullptr) {
		PackedStringArray list;
		ERR_FAIL_V_MSG(list, "MIDI input isn't supported on " + get_name() + ".");
	}
	return MIDIDriver::get_singleton()->get_connected_inputs();
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

Rect2 OS::get_centered_fit_rect(const Size2 &p_window_size, const Size2 &p_image_size) const {
	// An image without area cannot be scaled; fill the window instead of dividing by zero.
	if (!(p_image_size.x > 0.0f && p_image_size.y > 0.0f)) {
		return Rect2(Point2(), p_window_size);
	}
	if (p_window_size.x > p_window_size.y) {
		const float scaled_width = p_window_size.y * p_image_size.x / p_image_size.y;
		return Rect2((p_window_size.x - scaled_width) * 0.5f, 0.0f, scaled_width, p_window_size.y);
	}
	const float scaled_height = p_window_size.x * p_image_size.y / p_image_size.x;
	return Rect2(0.0f, (p_window_size.y - scaled_height) * 0.5f, p_window_size.x, scaled_height);
}

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

Error OS::open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_options) {
	VN_UNUSED(p_path);
	VN_UNUSED(p_library_handle);
	VN_UNUSED(p_options);
	return ERR_UNAVAILABLE;
}

Error OS::close_dynamic_library(void *p_library_handle) {
	VN_UNUSED(p_library_handle);
	return ERR_UNAVAILABLE;
}

Error OS::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	VN_UNUSED(p_library_handle);
	VN_UNUSED(p_name);
	VN_UNUSED(p_symbol_handle);
	VN_UNUSED(p_optional);
	return ERR_UNAVAILABLE;
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	VN_UNUSED(p_font_name);
	VN_UNUSED(p_weight);
	VN_UNUSED(p_stretch);
	VN_UNUSED(p_italic);
	return String();
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	VN_UNUSED(p_font_name);
	VN_UNUSED(p_text);
	VN_UNUSED(p_locale);
	VN_UNUSED(p_script);
	VN_UNUSED(p_weight);
	VN_UNUSED(p_stretch);
	VN_UNUSED(p_italic);
	return Vector<String>();
}

Dictionary OS::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	VN_UNUSED(p_path);
	VN_UNUSED(p_arguments);
	VN_UNUSED(p_blocking);
	return Dictionary();
}

Error OS::create_instance(const Vector<String> &p_arguments, int64_t *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

Error OS::open_with_program(const String &p_program, const Vector<String> &p_paths) {
	return create_process(p_program, p_paths, nullptr, false);
}

void OS::vibrate_handheld(int p_duration_ms, float p_amplitude) {
	VN_UNUSED(p_duration_ms);
	VN_UNUSED(p_amplitude);
}

Error OS::shell_open(const String &p_uri) {
	VN_UNUSED(p_uri);
	return ERR_UNAVAILABLE;
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	VN_UNUSED(p_open_folder);
	p_path = p_path.trim_prefix("file://");
	if (!DirAccess::dir_exists_absolute(p_path)) {
		p_path = p_path.get_base_dir();
	}
	return shell_open(String("file://") + p_path);
}

Error OS::set_cwd(const String &p_cwd) {
	VN_UNUSED(p_cwd);
	return ERR_CANT_OPEN;
}

String OS::get_identifier() const {
	return get_name().to_lower();
}

String OS::multibyte_to_string(const String &p_encoding, const PackedByteArray &p_array) const {
	VN_UNUSED(p_encoding);
	VN_UNUSED(p_array);
	return String();
}

PackedByteArray OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	VN_UNUSED(p_encoding);
	VN_UNUSED(p_string);
	return PackedByteArray();
}

Dictionary OS::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	return meminfo;
}

Error OS::move_to_trash(const String &p_path) {
	VN_UNUSED(p_path);
	return FAILED;
}

int OS::get_processor_count() const {
	// The platform may not know; a pool needs at least one worker.
	static const int count = MAX(int(std::thread::hardware_concurrency()), 1);
	return count;
}

bool OS::request_permission(const String &p_name) {
	VN_UNUSED(p_name);
	return true;
}

void OS::benchmark_begin_measure(const String &p_context, const String &p_what) {
	VN_UNUSED(p_context);
	VN_UNUSED(p_what);
}

void OS::benchmark_end_measure(const String &p_context, const String &p_what) {
	VN_UNUSED(p_context);
	VN_UNUSED(p_what);
}

// -- lifetime --

OS::OS() {
	singleton = this;
	target_ticks = 0;

	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	_set_logger(memnew(CompositeLogger(loggers)));

	error_os_route = os_route_error;
	print_os_route = os_route_print;
	print_verbose_query = os_verbose_query;
}

OS::~OS() {
	if (singleton == this) {
		// Reports and prints raised while the loggers go away take the fallback.
		error_os_route = nullptr;
		print_os_route = nullptr;
		print_verbose_query = nullptr;
	}
	_set_logger(nullptr);
	if (singleton == this) {
		singleton = nullptr;
	}
}
