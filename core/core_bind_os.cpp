// The script face of the platform layer, and the bridge that hands the
// engine's log to script loggers.

#include "core/core_bind.h"

#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#include <cstdio>

namespace CoreBind {

// The default of every omitted Array argument: a method that writes into
// its Array argument leaves this one alone.
static const Array &shared_default_array() {
	static const Array array;
	return array;
}

static bool is_shared_default(const Array &p_array) {
	return p_array.shared_id() == shared_default_array().shared_id();
}

static ::OS *platform() {
	return ::OS::get_singleton();
}

// -- Logger --

void Logger::log_error(const String &p_function, const String &p_file, int32_t p_line, const String &p_code, const String &p_rationale, bool p_editor_notify, ErrorType p_type, const TypedArray<Ref<ScriptBacktrace>> &p_script_backtraces) {
	_vnvirtual__log_error_call(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, int32_t(p_type), p_script_backtraces);
}

void Logger::log_message(const String &p_message, bool p_error) {
	_vnvirtual__log_message_call(p_message, p_error);
}

void Logger::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::add_virtual_method(self, VirtualHook<void(String, String, int32_t, String, String, bool, int32_t, TypedArray<Ref<ScriptBacktrace>>)>::method_info("_log_error", false, false));
	ClassDB::add_virtual_method(self, VirtualHook<void(String, bool)>::method_info("_log_message", false, false));
	static const char *const types[] = { "ERROR_TYPE_ERROR", "ERROR_TYPE_WARNING", "ERROR_TYPE_SCRIPT", "ERROR_TYPE_SHADER" };
	bind_enum_constants(self, "ErrorType", types, 4);
}

// -- the logger bridge --

// Set while this thread is inside a script logger: what the logger prints
// then would come straight back to it.
static thread_local bool in_script_logger = false;

class ScriptLoggerScope {
public:
	ScriptLoggerScope() { in_script_logger = true; }
	~ScriptLoggerScope() { in_script_logger = false; }
};

Vector<Ref<CoreBind::Logger>> OS::LoggerBind::_snapshot() const {
	MutexLock lock(mutex);
	return loggers;
}

bool OS::LoggerBind::add(const Ref<CoreBind::Logger> &p_logger) {
	MutexLock lock(mutex);
	if (loggers.find(p_logger) != -1) {
		return false;
	}
	loggers.push_back(p_logger);
	return true;
}

bool OS::LoggerBind::remove(const Ref<CoreBind::Logger> &p_logger) {
	Ref<CoreBind::Logger> released;
	{
		MutexLock lock(mutex);
		const int index = loggers.find(p_logger);
		if (index == -1) {
			return false;
		}
		released = loggers[index];
		loggers.remove_at(index);
	}
	// The last reference may go here, outside the lock.
	return true;
}

bool OS::LoggerBind::has(const Ref<CoreBind::Logger> &p_logger) const {
	MutexLock lock(mutex);
	return loggers.find(p_logger) != -1;
}

int OS::LoggerBind::size() const {
	MutexLock lock(mutex);
	return loggers.size();
}

void OS::LoggerBind::clear() {
	Vector<Ref<CoreBind::Logger>> released;
	MutexLock lock(mutex);
	released = loggers;
	loggers.clear();
}

void OS::LoggerBind::remove_language(const ScriptLanguage *p_language) {
	Vector<Ref<CoreBind::Logger>> written_in;
	for (const Ref<CoreBind::Logger> &logger : _snapshot()) {
		ScriptInstance *instance = logger->get_script_instance();
		if (instance && instance->get_language() == p_language) {
			written_in.push_back(logger);
		}
	}
	for (const Ref<CoreBind::Logger> &logger : written_in) {
		remove(logger);
	}
}

void OS::LoggerBind::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!(p_err ? print_error_messages_enabled : print_to_stdout_enabled) || in_script_logger) {
		return;
	}
	const Vector<Ref<CoreBind::Logger>> targets = _snapshot();
	if (targets.is_empty()) {
		return;
	}
	char buffer[1024] = {};
	va_list copy;
	va_copy(copy, p_list);
	const int length = vsnprintf(buffer, sizeof(buffer), p_format, copy);
	va_end(copy);
	if (length < 0) {
		return;
	}
	String message;
	if (length < int(sizeof(buffer))) {
		message = String::utf8(buffer, length);
	} else {
		Vector<char> long_buffer;
		long_buffer.resize(length + 1);
		vsnprintf(long_buffer.ptrw(), length + 1, p_format, p_list);
		message = String::utf8(long_buffer.ptr(), length);
	}
	ScriptLoggerScope scope;
	for (const Ref<CoreBind::Logger> &logger : targets) {
		logger->log_message(message, p_err);
	}
}

void OS::LoggerBind::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!print_error_messages_enabled || in_script_logger) {
		return;
	}
	const Vector<Ref<CoreBind::Logger>> targets = _snapshot();
	if (targets.is_empty()) {
		return;
	}
	Array backtraces;
	backtraces.set_typed(Variant::OBJECT, ScriptBacktrace::get_class_static(), Variant());
	backtraces.resize(p_script_backtraces.size());
	for (int i = 0; i < p_script_backtraces.size(); i++) {
		backtraces[i] = p_script_backtraces[i];
	}
	const String function = String::utf8(p_function);
	const String file = String::utf8(p_file);
	const String code = String::utf8(p_code);
	const String rationale = String::utf8(p_rationale);
	ScriptLoggerScope scope;
	for (const Ref<CoreBind::Logger> &logger : targets) {
		logger->log_error(function, file, p_line, code, rationale, p_editor_notify, CoreBind::Logger::ErrorType(p_type), TypedArray<Ref<ScriptBacktrace>>(backtraces));
	}
}

OS::LoggerBind::~LoggerBind() {
	clear();
}

// -- OS: system information --

Vector<uint8_t> OS::get_entropy(int32_t p_bytes) {
	ERR_FAIL_COND_V_MSG(p_bytes < 0, Vector<uint8_t>(), vformat("Can't read %d bytes of entropy.", p_bytes));
	Vector<uint8_t> buffer;
	buffer.resize(p_bytes);
	const Error err = platform()->get_entropy(buffer.ptrw(), p_bytes);
	ERR_FAIL_COND_V(err != OK, Vector<uint8_t>());
	return buffer;
}

String OS::get_system_ca_certificates() {
	return platform()->get_system_ca_certificates();
}

Vector<String> OS::get_connected_midi_inputs() {
	return platform()->get_connected_midi_inputs();
}

void OS::open_midi_inputs() {
	platform()->open_midi_inputs();
}

void OS::close_midi_inputs() {
	platform()->close_midi_inputs();
}

void OS::alert(const String &p_alert, const String &p_title) {
	platform()->alert(p_alert, p_title);
}

void OS::crash(const String &p_message) {
	CRASH_NOW_MSG(p_message);
}

void OS::set_low_processor_usage_mode(bool p_enabled) {
	platform()->set_low_processor_usage_mode(p_enabled);
}

bool OS::is_in_low_processor_usage_mode() const {
	return platform()->is_in_low_processor_usage_mode();
}

void OS::set_low_processor_usage_mode_sleep_usec(int32_t p_usec) {
	platform()->set_low_processor_usage_mode_sleep_usec(p_usec);
}

int32_t OS::get_low_processor_usage_mode_sleep_usec() const {
	return platform()->get_low_processor_usage_mode_sleep_usec();
}

void OS::set_delta_smoothing(bool p_enabled) {
	platform()->set_delta_smoothing(p_enabled);
}

bool OS::is_delta_smoothing_enabled() const {
	return platform()->is_delta_smoothing_enabled();
}

int32_t OS::get_processor_count() const {
	return platform()->get_processor_count();
}

String OS::get_processor_name() const {
	return platform()->get_processor_name();
}

Vector<String> OS::get_system_fonts() const {
	return platform()->get_system_fonts();
}

String OS::get_system_font_path(const String &p_font_name, int32_t p_weight, int32_t p_stretch, bool p_italic) const {
	return platform()->get_system_font_path(p_font_name, p_weight, p_stretch, p_italic);
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int32_t p_weight, int32_t p_stretch, bool p_italic) const {
	return platform()->get_system_font_path_for_text(p_font_name, p_text, p_locale, p_script, p_weight, p_stretch, p_italic);
}

String OS::get_executable_path() const {
	return platform()->get_executable_path();
}

// -- OS: processes, streams, environment and command line --

String OS::read_string_from_stdin(int64_t p_buffer_size) {
	return platform()->read_string_from_stdin(p_buffer_size);
}

Vector<uint8_t> OS::read_buffer_from_stdin(int64_t p_buffer_size) {
	return platform()->read_buffer_from_stdin(p_buffer_size);
}

OS::StdHandleType OS::get_stdin_type() const {
	return platform()->get_stdin_type();
}

OS::StdHandleType OS::get_stdout_type() const {
	return platform()->get_stdout_type();
}

OS::StdHandleType OS::get_stderr_type() const {
	return platform()->get_stderr_type();
}

int32_t OS::execute(const String &p_path, const Vector<String> &p_arguments, Array r_output, bool p_read_stderr, bool p_open_console) {
	String pipe;
	int exitcode = 0;
	const Error err = platform()->execute(p_path, p_arguments, &pipe, &exitcode, p_read_stderr, nullptr, p_open_console);
	if (!is_shared_default(r_output)) {
		r_output.push_back(pipe);
	}
	return err != OK ? -1 : exitcode;
}

Dictionary OS::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	return platform()->execute_with_pipe(p_path, p_arguments, p_blocking);
}

int32_t OS::create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console) {
	int64_t pid = -1;
	const Error err = platform()->create_process(p_path, p_arguments, &pid, p_open_console);
	return err != OK ? -1 : int32_t(pid);
}

int32_t OS::create_instance(const Vector<String> &p_arguments) {
	int64_t pid = -1;
	const Error err = platform()->create_instance(p_arguments, &pid);
	return err != OK ? -1 : int32_t(pid);
}

Error OS::open_with_program(const String &p_program_path, const Vector<String> &p_paths) {
	return platform()->open_with_program(p_program_path, p_paths);
}

Error OS::kill(int32_t p_pid) {
	return platform()->kill(p_pid);
}

// Engine paths mean nothing to the system shell; the call goes ahead anyway.
static void warn_engine_path(const String &p_path, const char *p_action, const char *p_method) {
	for (const char *protocol : { "res://", "user://" }) {
		if (p_path.begins_with(protocol)) {
			WARN_PRINT(vformat("Attempting to %s with the \"%s\" protocol. Use `ProjectSettings.globalize_path()` to convert a Vantor-specific path to a system path before opening it with `OS.%s()`.", p_action, protocol, p_method));
			return;
		}
	}
}

Error OS::shell_open(const String &p_uri) {
	warn_engine_path(p_uri, "open an URL", "shell_open");
	return platform()->shell_open(p_uri);
}

Error OS::shell_show_in_file_manager(const String &p_path, bool p_open_folder) {
	warn_engine_path(p_path, "explore file path", "shell_show_in_file_manager");
	return platform()->shell_show_in_file_manager(p_path, p_open_folder);
}

bool OS::is_process_running(int32_t p_pid) const {
	return platform()->is_process_running(p_pid);
}

int32_t OS::get_process_exit_code(int32_t p_pid) const {
	return int32_t(platform()->get_process_exit_code(p_pid));
}

int32_t OS::get_process_id() const {
	return int32_t(platform()->get_process_id());
}

bool OS::has_environment(const String &p_var) const {
	return platform()->has_environment(p_var);
}

String OS::get_environment(const String &p_var) const {
	return platform()->get_environment(p_var);
}

void OS::set_environment(const String &p_var, const String &p_value) const {
	platform()->set_environment(p_var, p_value);
}

void OS::unset_environment(const String &p_var) const {
	platform()->unset_environment(p_var);
}

String OS::get_name() const {
	return platform()->get_name();
}

String OS::get_distribution_name() const {
	return platform()->get_distribution_name();
}

String OS::get_version() const {
	return platform()->get_version();
}

String OS::get_version_alias() const {
	return platform()->get_version_alias();
}

Vector<String> OS::get_cmdline_args() {
	return platform()->get_cmdline_args();
}

Vector<String> OS::get_cmdline_user_args() {
	return platform()->get_cmdline_user_args();
}

Vector<String> OS::get_video_adapter_driver_info() const {
	return platform()->get_video_adapter_driver_info();
}

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments) {
	platform()->set_restart_on_exit(p_restart, p_restart_arguments);
}

bool OS::is_restart_on_exit_set() const {
	return platform()->is_restart_on_exit_set();
}

Vector<String> OS::get_restart_on_exit_arguments() const {
	return platform()->get_restart_on_exit_arguments();
}

// -- OS: time, locale, memory and directories --

void OS::delay_usec(int32_t p_usec) const {
	ERR_FAIL_COND_MSG(p_usec < 0, vformat("Can't sleep for %d microseconds. The delay provided must be greater than or equal to 0 microseconds.", p_usec));
	platform()->delay_usec(uint32_t(p_usec));
}

void OS::delay_msec(int32_t p_msec) const {
	ERR_FAIL_COND_MSG(p_msec < 0, vformat("Can't sleep for %d milliseconds. The delay provided must be greater than or equal to 0 milliseconds.", p_msec));
	// Above 4294967 ms the microseconds overflow the platform delay's
	// argument: wait in pieces it can take.
	uint64_t remaining = uint64_t(p_msec) * 1000;
	do {
		const uint32_t piece = uint32_t(MIN(remaining, uint64_t(UINT32_MAX)));
		platform()->delay_usec(piece);
		remaining -= piece;
	} while (remaining > 0);
}

String OS::get_locale() const {
	return platform()->get_locale();
}

String OS::get_locale_language() const {
	return platform()->get_locale_language();
}

String OS::get_model_name() const {
	return platform()->get_model_name();
}

bool OS::is_userfs_persistent() const {
	return platform()->is_userfs_persistent();
}

bool OS::is_stdout_verbose() const {
	return platform()->is_stdout_verbose();
}

bool OS::is_debug_build() const {
	return false;
}

uint64_t OS::get_static_memory_usage() const {
	return platform()->get_static_memory_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return platform()->get_static_memory_peak_usage();
}

Dictionary OS::get_memory_info() const {
	return platform()->get_memory_info();
}

Error OS::move_to_trash(const String &p_path) const {
	return platform()->move_to_trash(p_path);
}

String OS::get_user_data_dir() const {
	return platform()->get_user_data_dir();
}

String OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	return platform()->get_system_dir(p_dir, p_shared_storage);
}

String OS::get_config_dir() const {
	return platform()->get_config_path();
}

String OS::get_data_dir() const {
	return platform()->get_data_path();
}

String OS::get_cache_dir() const {
	return platform()->get_cache_path();
}

String OS::get_temp_dir() const {
	return platform()->get_temp_dir();
}

String OS::get_unique_id() const {
	return platform()->get_unique_id();
}

// -- OS: keys, threads, features and permissions --

String OS::get_keycode_string(Key p_code) const {
	return keycode_get_string(p_code);
}

bool OS::is_keycode_unicode(char32_t p_unicode) const {
	return keycode_is_unicode(Key(p_unicode));
}

Key OS::find_keycode_from_string(const String &p_code) const {
	return keycode_from_string(p_code);
}

void OS::set_use_file_access_save_and_swap(bool p_enable) {
	FileAccess::set_save_and_swap(p_enable);
}

Error OS::set_thread_name(const String &p_name) {
	return ::Thread::set_name(p_name);
}

uint64_t OS::get_thread_caller_id() const {
	return ::Thread::get_caller_id();
}

uint64_t OS::get_main_thread_id() const {
	return ::Thread::MAIN_ID;
}

bool OS::has_feature(const String &p_feature) {
	{
		MutexLock lock(feature_cache_mutex);
		const bool *cached = feature_cache.getptr(p_feature);
		if (cached) {
			return *cached;
		}
	}
	// Asked outside the lock: the answer may call into project settings and
	// servers. Racing threads compute the same answer; the first one stays.
	const bool answer = platform()->has_feature(p_feature);
	MutexLock lock(feature_cache_mutex);
	const bool *cached = feature_cache.getptr(p_feature);
	if (cached) {
		return *cached;
	}
	feature_cache.insert(p_feature, answer);
	return answer;
}

bool OS::is_sandboxed() const {
	return platform()->is_sandboxed();
}

bool OS::request_permission(const String &p_name) {
	return platform()->request_permission(p_name);
}

bool OS::request_permissions() {
	return platform()->request_permissions();
}

Vector<String> OS::get_granted_permissions() const {
	return platform()->get_granted_permissions();
}

void OS::revoke_granted_permissions() {
	platform()->revoke_granted_permissions();
}

// -- OS: script loggers --

void OS::add_logger(const Ref<CoreBind::Logger> &p_logger) {
	ERR_FAIL_COND(p_logger.is_null());
	if (logger_bind == nullptr) {
		logger_bind = memnew(LoggerBind);
		platform()->add_logger(logger_bind);
	}
	ERR_FAIL_COND_MSG(!logger_bind->add(p_logger), "Could not add logger, as it has already been added.");
}

void OS::remove_logger(const Ref<CoreBind::Logger> &p_logger) {
	ERR_FAIL_COND(p_logger.is_null());
	ERR_FAIL_COND_MSG(!logger_bind || !logger_bind->has(p_logger), "Could not remove logger, as it hasn't been added.");
	logger_bind->remove(p_logger);
}

void OS::remove_script_loggers(const ScriptLanguage *p_language) {
	if (logger_bind) {
		logger_bind->remove_language(p_language);
	}
}

OS::~OS() {
	if (singleton == this) {
		singleton = nullptr;
	}
	// The bridge belongs to the platform's log and stays there, empty.
	if (logger_bind) {
		logger_bind->clear();
	}
}

void OS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_entropy", "size"), &OS::get_entropy);
	ClassDB::bind_method(D_METHOD("get_system_ca_certificates"), &OS::get_system_ca_certificates);
	ClassDB::bind_method(D_METHOD("get_connected_midi_inputs"), &OS::get_connected_midi_inputs);
	ClassDB::bind_method(D_METHOD("open_midi_inputs"), &OS::open_midi_inputs);
	ClassDB::bind_method(D_METHOD("close_midi_inputs"), &OS::close_midi_inputs);
	ClassDB::bind_method(D_METHOD("alert", "text", "title"), &OS::alert, "Alert!");
	ClassDB::bind_method(D_METHOD("crash", "message"), &OS::crash);
	ClassDB::bind_method(D_METHOD("set_low_processor_usage_mode", "enable"), &OS::set_low_processor_usage_mode);
	ClassDB::bind_method(D_METHOD("is_in_low_processor_usage_mode"), &OS::is_in_low_processor_usage_mode);
	ClassDB::bind_method(D_METHOD("set_low_processor_usage_mode_sleep_usec", "usec"), &OS::set_low_processor_usage_mode_sleep_usec);
	ClassDB::bind_method(D_METHOD("get_low_processor_usage_mode_sleep_usec"), &OS::get_low_processor_usage_mode_sleep_usec);
	ClassDB::bind_method(D_METHOD("set_delta_smoothing", "delta_smoothing_enabled"), &OS::set_delta_smoothing);
	ClassDB::bind_method(D_METHOD("is_delta_smoothing_enabled"), &OS::is_delta_smoothing_enabled);
	ClassDB::bind_method(D_METHOD("get_processor_count"), &OS::get_processor_count);
	ClassDB::bind_method(D_METHOD("get_processor_name"), &OS::get_processor_name);
	ClassDB::bind_method(D_METHOD("get_system_fonts"), &OS::get_system_fonts);
	ClassDB::bind_method(D_METHOD("get_system_font_path", "font_name", "weight", "stretch", "italic"), &OS::get_system_font_path, 400, 100, false);
	ClassDB::bind_method(D_METHOD("get_system_font_path_for_text", "font_name", "text", "locale", "script", "weight", "stretch", "italic"), &OS::get_system_font_path_for_text, String(), String(), 400, 100, false);
	ClassDB::bind_method(D_METHOD("get_executable_path"), &OS::get_executable_path);
	ClassDB::bind_method(D_METHOD("read_string_from_stdin", "buffer_size"), &OS::read_string_from_stdin, 1024);
	ClassDB::bind_method(D_METHOD("read_buffer_from_stdin", "buffer_size"), &OS::read_buffer_from_stdin, 1024);
	ClassDB::bind_method(D_METHOD("get_stdin_type"), &OS::get_stdin_type);
	ClassDB::bind_method(D_METHOD("get_stdout_type"), &OS::get_stdout_type);
	ClassDB::bind_method(D_METHOD("get_stderr_type"), &OS::get_stderr_type);
	ClassDB::bind_method(D_METHOD("execute", "path", "arguments", "output", "read_stderr", "open_console"), &OS::execute, shared_default_array(), false, false);
	ClassDB::bind_method(D_METHOD("execute_with_pipe", "path", "arguments", "blocking"), &OS::execute_with_pipe, true);
	ClassDB::bind_method(D_METHOD("create_process", "path", "arguments", "open_console"), &OS::create_process, false);
	ClassDB::bind_method(D_METHOD("create_instance", "arguments"), &OS::create_instance);
	ClassDB::bind_method(D_METHOD("open_with_program", "program_path", "paths"), &OS::open_with_program);
	ClassDB::bind_method(D_METHOD("kill", "pid"), &OS::kill);
	ClassDB::bind_method(D_METHOD("shell_open", "uri"), &OS::shell_open);
	ClassDB::bind_method(D_METHOD("shell_show_in_file_manager", "file_or_dir_path", "open_folder"), &OS::shell_show_in_file_manager, true);
	ClassDB::bind_method(D_METHOD("is_process_running", "pid"), &OS::is_process_running);
	ClassDB::bind_method(D_METHOD("get_process_exit_code", "pid"), &OS::get_process_exit_code);
	ClassDB::bind_method(D_METHOD("get_process_id"), &OS::get_process_id);
	ClassDB::bind_method(D_METHOD("has_environment", "variable"), &OS::has_environment);
	ClassDB::bind_method(D_METHOD("get_environment", "variable"), &OS::get_environment);
	ClassDB::bind_method(D_METHOD("set_environment", "variable", "value"), &OS::set_environment);
	ClassDB::bind_method(D_METHOD("unset_environment", "variable"), &OS::unset_environment);
	ClassDB::bind_method(D_METHOD("get_name"), &OS::get_name);
	ClassDB::bind_method(D_METHOD("get_distribution_name"), &OS::get_distribution_name);
	ClassDB::bind_method(D_METHOD("get_version"), &OS::get_version);
	ClassDB::bind_method(D_METHOD("get_version_alias"), &OS::get_version_alias);
	ClassDB::bind_method(D_METHOD("get_cmdline_args"), &OS::get_cmdline_args);
	ClassDB::bind_method(D_METHOD("get_cmdline_user_args"), &OS::get_cmdline_user_args);
	ClassDB::bind_method(D_METHOD("get_video_adapter_driver_info"), &OS::get_video_adapter_driver_info);
	ClassDB::bind_method(D_METHOD("set_restart_on_exit", "restart", "arguments"), &OS::set_restart_on_exit, Vector<String>());
	ClassDB::bind_method(D_METHOD("is_restart_on_exit_set"), &OS::is_restart_on_exit_set);
	ClassDB::bind_method(D_METHOD("get_restart_on_exit_arguments"), &OS::get_restart_on_exit_arguments);
	ClassDB::bind_method(D_METHOD("delay_usec", "usec"), &OS::delay_usec);
	ClassDB::bind_method(D_METHOD("delay_msec", "msec"), &OS::delay_msec);
	ClassDB::bind_method(D_METHOD("get_locale"), &OS::get_locale);
	ClassDB::bind_method(D_METHOD("get_locale_language"), &OS::get_locale_language);
	ClassDB::bind_method(D_METHOD("get_model_name"), &OS::get_model_name);
	ClassDB::bind_method(D_METHOD("is_userfs_persistent"), &OS::is_userfs_persistent);
	ClassDB::bind_method(D_METHOD("is_stdout_verbose"), &OS::is_stdout_verbose);
	ClassDB::bind_method(D_METHOD("is_debug_build"), &OS::is_debug_build);
	ClassDB::bind_method(D_METHOD("get_static_memory_usage"), &OS::get_static_memory_usage);
	ClassDB::bind_method(D_METHOD("get_static_memory_peak_usage"), &OS::get_static_memory_peak_usage);
	ClassDB::bind_method(D_METHOD("get_memory_info"), &OS::get_memory_info);
	ClassDB::bind_method(D_METHOD("move_to_trash", "path"), &OS::move_to_trash);
	ClassDB::bind_method(D_METHOD("get_user_data_dir"), &OS::get_user_data_dir);
	ClassDB::bind_method(D_METHOD("get_system_dir", "dir", "shared_storage"), &OS::get_system_dir, true);
	ClassDB::bind_method(D_METHOD("get_config_dir"), &OS::get_config_dir);
	ClassDB::bind_method(D_METHOD("get_data_dir"), &OS::get_data_dir);
	ClassDB::bind_method(D_METHOD("get_cache_dir"), &OS::get_cache_dir);
	ClassDB::bind_method(D_METHOD("get_temp_dir"), &OS::get_temp_dir);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &OS::get_unique_id);
	ClassDB::bind_method(D_METHOD("get_keycode_string", "code"), &OS::get_keycode_string);
	ClassDB::bind_method(D_METHOD("is_keycode_unicode", "code"), &OS::is_keycode_unicode);
	ClassDB::bind_method(D_METHOD("find_keycode_from_string", "string"), &OS::find_keycode_from_string);
	ClassDB::bind_method(D_METHOD("set_use_file_access_save_and_swap", "enabled"), &OS::set_use_file_access_save_and_swap);
	ClassDB::bind_method(D_METHOD("set_thread_name", "name"), &OS::set_thread_name);
	ClassDB::bind_method(D_METHOD("get_thread_caller_id"), &OS::get_thread_caller_id);
	ClassDB::bind_method(D_METHOD("get_main_thread_id"), &OS::get_main_thread_id);
	ClassDB::bind_method(D_METHOD("has_feature", "tag_name"), &OS::has_feature);
	ClassDB::bind_method(D_METHOD("is_sandboxed"), &OS::is_sandboxed);
	ClassDB::bind_method(D_METHOD("request_permission", "name"), &OS::request_permission);
	ClassDB::bind_method(D_METHOD("request_permissions"), &OS::request_permissions);
	ClassDB::bind_method(D_METHOD("get_granted_permissions"), &OS::get_granted_permissions);
	ClassDB::bind_method(D_METHOD("revoke_granted_permissions"), &OS::revoke_granted_permissions);
	ClassDB::bind_method(D_METHOD("add_logger", "logger"), &OS::add_logger);
	ClassDB::bind_method(D_METHOD("remove_logger", "logger"), &OS::remove_logger);

	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "low_processor_usage_mode"), "set_low_processor_usage_mode", "is_in_low_processor_usage_mode");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "low_processor_usage_mode_sleep_usec"), "set_low_processor_usage_mode_sleep_usec", "get_low_processor_usage_mode_sleep_usec");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "delta_smoothing"), "set_delta_smoothing", "is_delta_smoothing_enabled");
	ClassDB::set_property_default_value(self, "low_processor_usage_mode", false);
	ClassDB::set_property_default_value(self, "low_processor_usage_mode_sleep_usec", 6900);

	static const char *const drivers[] = { "RENDERING_DRIVER_VULKAN", "RENDERING_DRIVER_OPENGL3", "RENDERING_DRIVER_D3D12", "RENDERING_DRIVER_METAL" };
	static const char *const dirs[] = { "SYSTEM_DIR_DESKTOP", "SYSTEM_DIR_DCIM", "SYSTEM_DIR_DOCUMENTS", "SYSTEM_DIR_DOWNLOADS", "SYSTEM_DIR_MOVIES", "SYSTEM_DIR_MUSIC", "SYSTEM_DIR_PICTURES", "SYSTEM_DIR_RINGTONES" };
	static const char *const handles[] = { "STD_HANDLE_INVALID", "STD_HANDLE_CONSOLE", "STD_HANDLE_FILE", "STD_HANDLE_PIPE", "STD_HANDLE_UNKNOWN" };
	bind_enum_constants(self, "RenderingDriver", drivers, 4);
	bind_enum_constants(self, "SystemDir", dirs, 8);
	bind_enum_constants(self, "StdHandleType", handles, 5);
}

} // namespace CoreBind
