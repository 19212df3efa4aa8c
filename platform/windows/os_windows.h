#pragma once

// The Windows OS object: the one OS instance of the engine's executable. Its
// constructor attaches the console and installs the terminal logger;
// initialize() installs the Windows file, directory, pipe, IP, socket and
// thread-naming back ends and starts the clock.

#include "core/os/os.h"
#include "core/templates/hash_map.h"
#include "drivers/wasapi/audio_driver_wasapi.h"
#include "drivers/winmidi/midi_driver_winmidi.h"

// The text of a Windows error code: "Error <code>: <system text>", on one line.
String format_system_error(uint32_t p_code);

class OS_Windows : public OS {
public:
	// A child process started by the process operations, or the running one.
	struct ProcessEntry {
		void *process = nullptr; // process handle
		void *thread = nullptr;  // primary thread handle
		int64_t pid = 0;
		bool running = true;
		uint32_t exit_code = 0xFFFFFFFF;
	};

private:
	uint64_t frame_target_usec = 0;
	int64_t counter_at_start = 0;
	int64_t counter_frequency = 0;
	uint64_t sleep_resolution_usec = 1000;
	uint32_t timer_period_ms = 1; // what timeBeginPeriod was given
	void *instance_handle = nullptr;
	MainLoop *main_loop = nullptr;
	bool dwrite_init = false;
	bool dwrite2_init = false;
	HashMap<void *, String> temporary_library_copies;
	HashMap<String, uint32_t> encodings;
	HashMap<int64_t, ProcessEntry> *process_table = nullptr;
	mutable Mutex process_table_mutex;
	void *main_window = nullptr;
	bool crash_handler_disabled = false;
	bool platform_finalized = false;
	// The MIDI driver singleton: inputs open on request and close at finalize.
	MIDIDriverWinMidi midi_driver;
	// The audio driver, registered with the driver list at construction.
	AudioDriverWASAPI wasapi_driver;
	mutable String cache_dir;
	mutable String temp_dir;

	void _fill_encodings();

public:
	// -- construction, initialisation and shutdown --
	void initialize() override;
	void initialize_input_devices() override {}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return main_loop; }
	void delete_main_loop() override;
	void finalize() override;
	// Removes temporary library copies, ends the timer period, frees the
	// process table and stops the socket back end.
	void finalize_core() override;
	bool is_initialized() const { return counter_frequency != 0; }
	// Registers the console control handler (Ctrl+C breaks into the script
	// debugger when one runs).
	bool install_console_break_handler();
	void disable_crash_handler() override;
	bool is_disable_crash_handler() const override { return crash_handler_disabled; }
	void set_main_window(void *p_window) { main_window = p_window; }

	bool _check_internal_feature_support(const String &p_feature) override;

	// -- time --
	DateTime get_datetime(bool p_utc = false) const override;
	TimeZoneInfo get_time_zone_info() const override;
	double get_unix_time() const override;
	void delay_usec(uint32_t p_usec) const override;
	void add_frame_delay(bool p_can_draw, bool p_wake_for_events) override;
	uint64_t get_ticks_usec() const override;
	uint64_t get_sleep_resolution_usec() const { return sleep_resolution_usec; }

	// -- standard streams and environment --
	String read_string_from_stdin(int64_t p_buffer_size) override;
	PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size) override;
	StdHandleType get_stdin_type() const override;
	StdHandleType get_stdout_type() const override;
	StdHandleType get_stderr_type() const override;
	bool has_environment(const String &p_var) const override;
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) const override;
	void unset_environment(const String &p_var) const override;

	// -- system identity --
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;
	String get_name() const override { return "Windows"; }
	String get_distribution_name() const override { return get_name(); }
	String get_version() const override;
	Vector<String> get_cmdline_args() const override { return OS::get_cmdline_args(); }
	Vector<String> get_platform_cmdline_args() const override { return Vector<String>(); }
	String get_unique_id() const override;
	String get_model_name() const override;
	String get_processor_name() const override;
	Dictionary get_memory_info() const override;
	// The distribution's CA bundle as concatenated PEM text.
	String get_system_ca_certificates() override;

	// -- encodings: names looked up in any letter case --
	String multibyte_to_string(const String &p_encoding, const PackedByteArray &p_array) const override;
	PackedByteArray string_to_multibyte(const String &p_encoding, const String &p_string) const override;
	bool has_encoding(const String &p_encoding) const { return encodings.has(p_encoding.to_upper()); }
	int get_encoding_count() const { return int(encodings.size()); }

	// -- dynamic libraries and alerts --
	void alert(const String &p_alert, const String &p_title = "ALERT!") override;
	Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_options = nullptr) override;
	Error close_dynamic_library(void *p_library_handle) override;
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) override;

	// -- processes --
	Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true) override;
	Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool read_stderr = false, BinaryMutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	Error create_process(const String &p_path, const Vector<String> &p_arguments, int64_t *r_child_id = nullptr, bool p_open_console = false) override;
	Error create_instance(const Vector<String> &p_arguments, int64_t *r_child_id = nullptr) override;
	Error open_with_program(const String &p_program, const Vector<String> &p_paths) override;
	Error kill(const int64_t &p_pid) override;
	int64_t get_process_id() const override;
	bool is_process_running(const int64_t &p_pid) const override;
	int64_t get_process_exit_code(const int64_t &p_pid) const override;
	void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f) override;
	// The command line CreateProcessW is given: the program and each
	// argument quoted so that CommandLineToArgvW gives them back unchanged.
	static String build_command_line(const String &p_path, const Vector<String> &p_arguments);

	// -- directories --
	String get_executable_path() const override;
	Error set_cwd(const String &p_cwd) override;
	String get_cwd() const override;
	String get_engine_dir_name() const override;
	String get_data_path() const override { return get_config_path(); }
	String get_config_path() const override;
	String get_cache_path() const override;
	String get_temp_dir() const override;
	String get_temp_path() const override { return get_temp_dir(); }
	String get_user_data_dir(const String &p_user_dir) const override;
	using OS::get_user_data_dir;
	bool is_userfs_persistent() const override { return true; }
	// The file offset of the "pck" section of the executable; 0 without one.
	uint64_t get_embedded_pck_offset() const override;
	static uint64_t find_pe_pack_offset(const String &p_path);

	bool request_permission(const String &p_name) override;
	bool request_permissions() override { return true; }
	Vector<String> get_granted_permissions() const override { return Vector<String>(); }
	void revoke_granted_permissions() override {}
	void load_platform_extensions() override {}
	int get_default_thread_pool_size() const override { return get_processor_count(); }

	explicit OS_Windows(void *p_instance_handle);
	~OS_Windows() override;
};
