#pragma once

// The platform layer's root: one instance per process, made by the program
// entry as the platform subclass before anything else and destroyed last.
// The base holds the run-time flags, the logger every print goes through and
// the defaults of the virtual interface; the platform fills in the rest.

#include "core/io/logger.h"
#include "core/math/rect2.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class Dictionary;
class MainLoop;

// How a native library is to be opened; callers may pass none.
struct DynamicLibraryOptions {
	// Let the library find its own dependencies next to it.
	bool add_library_directory = false;
	// Receives the path the library was finally found at.
	String *resolved_path_out = nullptr;
	// Load from a hidden copy so the file itself stays replaceable.
	bool use_temporary_copy = false;
};

class OS {
public:
	enum RenderingDriver {
		RENDERING_DRIVER_VULKAN,
		RENDERING_DRIVER_OPENGL3,
		RENDERING_DRIVER_D3D12,
		RENDERING_DRIVER_METAL,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	// A calendar moment as the platform clock reports it.
	struct DateTime {
		int64_t year = 0;
		int32_t month = 0; // 1 to 12
		uint8_t day = 0;
		uint8_t weekday = 0; // 0 is Sunday
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false;
	};

	struct TimeZoneInfo {
		int32_t bias = 0; // minutes east of UTC
		String name;
	};

	typedef bool (*HasServerFeatureCallback)(const String &p_feature);

private:
	static OS *singleton;
	// Frame pacing deadline in microseconds; only the main thread's frame loop touches it.
	static uint64_t target_ticks;

	String _execpath;
	Vector<String> _cmdline;
	Vector<String> _user_args;

protected:
	bool _low_processor_usage_mode = false;
	int32_t _low_processor_usage_mode_sleep_usec = 10000; // microseconds
	bool _delta_smoothing_enabled = false;
	bool _verbose_stdout = false;
	bool _debug_stdout = false;
	int32_t _exit_code = 0;
	bool _allow_hidpi = false;
	bool _allow_layered = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;
	bool _writing_movie = false;
	bool _in_embedded_parent_window = false;

	CompositeLogger *_logger = nullptr;

	bool restart_on_exit = false;
	Vector<String> restart_commandline;

	String _current_rendering_driver_name;
	String _current_rendering_method;

	bool _use_benchmark = false;
	String _benchmark_file;
	// Reserved for measurements, keyed by (context, label); nothing records into them yet.
	HashMap<String, HashMap<String, uint64_t>> start_benchmark_from;
	HashMap<String, HashMap<String, double>> benchmark_data;

	HasServerFeatureCallback has_server_feature_callback = nullptr;
	bool _separate_thread_render = false;

	void _set_logger(CompositeLogger *p_logger);
	uint64_t _get_dynamic_frame_delay(bool p_can_draw) const;
	void _delay_usec_long(uint64_t p_usec) const;
	void _logv(bool p_err, const char *p_format, va_list p_list) VN_PRINTF_FORMAT(3, 0);

public:
	static OS *get_singleton() { return singleton; }

	// -- loggers and printing --
	void add_logger(Logger *p_logger);
	void set_logger(CompositeLogger *p_logger) { _set_logger(p_logger); }

	void print(const char *p_format, ...) VN_PRINTF_FORMAT(2, 3);
	void print_rich(const char *p_format, ...) VN_PRINTF_FORMAT(2, 3);
	void printerr(const char *p_format, ...) VN_PRINTF_FORMAT(2, 3);
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, Logger::ErrorType p_type = Logger::ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

	// -- run-time flags --
	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }
	bool is_stdout_debug_enabled() const { return _debug_stdout; }
	void set_debug_stdout(bool p_enabled) { _debug_stdout = p_enabled; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
	bool is_writing_movie() const { return _writing_movie; }
	void set_writing_movie(bool p_enabled) { _writing_movie = p_enabled; }
	bool is_in_embedded_parent_window() const { return _in_embedded_parent_window; }
	void set_in_embedded_parent_window(bool p_enabled) { _in_embedded_parent_window = p_enabled; }
	bool is_hidpi_allowed() const { return _allow_hidpi; }
	void set_hidpi_allowed(bool p_allowed) { _allow_hidpi = p_allowed; }
	bool is_layered_allowed() const { return _allow_layered; }
	void set_layered_allowed(bool p_allowed) { _allow_layered = p_allowed; }
	bool is_separate_thread_rendering_enabled() const { return _separate_thread_render; }
	void set_separate_thread_rendering_enabled(bool p_enabled) { _separate_thread_render = p_enabled; }

	void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
	bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }

	String get_current_rendering_driver_name() const { return _current_rendering_driver_name; }
	void set_current_rendering_driver_name(const String &p_name) { _current_rendering_driver_name = p_name; }
	String get_current_rendering_method() const { return _current_rendering_method; }
	void set_current_rendering_method(const String &p_name) { _current_rendering_method = p_name; }

	void set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return restart_on_exit; }
	Vector<String> get_restart_on_exit_arguments() const { return restart_commandline; }

	void set_use_benchmark(bool p_use_benchmark) { _use_benchmark = p_use_benchmark; }
	bool is_use_benchmark_set() const { return _use_benchmark; }
	void set_benchmark_file(const String &p_benchmark_file) { _benchmark_file = p_benchmark_file; }
	String get_benchmark_file() const { return _benchmark_file; }

	// -- feature tags and directories --
	void set_has_server_feature_callback(HasServerFeatureCallback p_callback) { has_server_feature_callback = p_callback; }
	bool has_feature(const String &p_feature);

	void ensure_user_data_dir();
	void remove_lock_file();
	String get_safe_dir_name(const String &p_dir_name, bool p_allow_paths = false) const;

	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }
	String get_locale_language() const;

	// -- virtual interface, in slot order --
	virtual void initialize() = 0;
	virtual void initialize_input_devices() = 0;
	virtual void set_main_loop(MainLoop *p_main_loop) = 0;
	virtual void delete_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void finalize_core() = 0;

	virtual void set_cmdline(const char *p_execpath, const Vector<String> &p_args, const Vector<String> &p_user_args);

	virtual bool _check_internal_feature_support(const String &p_feature) = 0;

	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual bool get_user_prefers_integrated_gpu() const { return false; }

	virtual String read_string_from_stdin(int64_t p_buffer_size) = 0;
	virtual PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size) = 0;
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;
	virtual String get_system_ca_certificates() { return String(); }

	virtual PackedStringArray get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	virtual Rect2 get_centered_fit_rect(const Size2 &p_window_size, const Size2 &p_image_size) const;
	virtual void alert(const String &p_alert, const String &p_title = "ALERT!");

	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_options = nullptr);
	virtual Error close_dynamic_library(void *p_library_handle);
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false);

	virtual void set_low_processor_usage_mode(bool p_enabled) { _low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return _low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int32_t p_usec) { _low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int32_t get_low_processor_usage_mode_sleep_usec() const { return _low_processor_usage_mode_sleep_usec; }

	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	virtual String get_executable_path() const { return _execpath; }

	virtual Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool read_stderr = false, BinaryMutex *p_pipe_mutex = nullptr, bool p_open_console = false) = 0;
	virtual Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
	virtual Error create_process(const String &p_path, const Vector<String> &p_arguments, int64_t *r_child_id = nullptr, bool p_open_console = false) = 0;
	virtual Error create_instance(const Vector<String> &p_arguments, int64_t *r_child_id = nullptr);
	virtual Error open_with_program(const String &p_program, const Vector<String> &p_paths);
	virtual Error kill(const int64_t &p_pid) = 0;
	virtual int64_t get_process_id() const { return -1; }
	virtual bool is_process_running(const int64_t &p_pid) const = 0;
	virtual int64_t get_process_exit_code(const int64_t &p_pid) const = 0;
	virtual void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f);

	virtual Error shell_open(const String &p_uri);
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
	virtual Error set_cwd(const String &p_cwd);
	virtual String get_cwd() const { return "."; }

	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) const = 0;
	virtual void unset_environment(const String &p_var) const = 0;
	virtual void load_shell_environment() const {}

	virtual String get_name() const = 0;
	virtual String get_identifier() const;
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual Vector<String> get_cmdline_args() const { return _cmdline; }
	virtual Vector<String> get_cmdline_user_args() const { return _user_args; }
	virtual Vector<String> get_platform_cmdline_args() const { return Vector<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }

	virtual MainLoop *get_main_loop() const = 0;
	virtual void keep_responsive() {}

	virtual DateTime get_datetime(bool p_utc = false) const = 0;
	virtual TimeZoneInfo get_time_zone_info() const = 0;
	virtual double get_unix_time() const { return 0.0; }

	virtual void delay_usec(uint32_t p_usec) const = 0;
	virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events);
	virtual uint64_t get_frame_delay(bool p_can_draw) const;
	virtual uint64_t get_ticks_usec() const = 0;

	virtual bool is_userfs_persistent() const { return true; }

	virtual String multibyte_to_string(const String &p_encoding, const PackedByteArray &p_array) const;
	virtual PackedByteArray string_to_multibyte(const String &p_encoding, const String &p_string) const;

	virtual void disable_crash_handler() {}
	virtual bool is_disable_crash_handler() const { return false; }
	virtual void initialize_debugging() {}

	virtual uint64_t get_static_memory_usage() const { return 0; }
	virtual uint64_t get_static_memory_peak_usage() const { return 0; }
	virtual Dictionary get_memory_info() const;

	virtual String get_locale() const { return "en"; }
	virtual uint64_t get_embedded_pck_offset() const { return 0; }

	virtual String get_engine_dir_name() const { return "vantor"; }
	virtual String get_data_path() const { return "."; }
	virtual String get_config_path() const { return "."; }
	virtual String get_cache_path() const { return "."; }
	// The system's directory for temporary files.
	virtual String get_temp_dir() const { return "."; }
	virtual String get_temp_path() const { return "."; }
	virtual String get_default_icon_path() const { return String(); }
	// The absolute user data directory for a folder name under the data path.
	virtual String get_user_data_dir(const String &p_user_dir) const;
	virtual String get_user_data_dir() const;
	virtual String get_resource_dir() const;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
	virtual Error move_to_trash(const String &p_path);

	virtual int32_t get_exit_code() const { return _exit_code; }
	virtual void set_exit_code(int32_t p_code) { _exit_code = p_code; }

	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int get_default_thread_pool_size() const { return get_processor_count(); }
	virtual String get_unique_id() const { return String(); }

	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name);
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	virtual void benchmark_begin_measure(const String &p_context, const String &p_what);
	virtual void benchmark_end_measure(const String &p_context, const String &p_what);
	virtual void benchmark_dump() {}

	virtual void load_platform_extensions() {}

	OS();
	virtual ~OS();
};
