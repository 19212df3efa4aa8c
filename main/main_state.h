#pragma once

// The start-up code's own state, shared by its stage files: the values the
// command line sets, the objects the set-up stages create and the clean-up
// deletes, and the frame statistics of the frame loop. Nothing outside
// main/ includes this.

#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "main/frame_clock.h"

class Engine;
class InputMap;
class MessageQueue;
class PackRegistry;
class Performance;
class ProjectSettings;
class TranslationServer;

inline constexpr const char *HEADLESS_DISPLAY_DRIVER = "headless";
inline constexpr const char *EMBEDDED_DISPLAY_DRIVER = "embedded";
inline constexpr const char *DUMMY_AUDIO_DRIVER = "Dummy";

struct StartupOptions {
	bool help_requested = false;
	bool fullscreen_requested = false;
	bool maximized_requested = false;
	bool windowed_requested = false;
	bool always_on_top_requested = false;
	bool single_window_requested = false;
	int32_t requested_window_mode = 0; // windowed
	bool window_size_forced = false;
	int32_t window_width = 1152;
	int32_t window_height = 648;
	bool screen_requested = false;
	int32_t window_screen = -2; // the primary screen
	bool position_requested = false;
	float window_position_x = 0.0f;
	float window_position_y = 0.0f;
	bool accessibility_mode_set = false;
	int32_t accessibility_mode = 0; // auto
	bool profiling_requested = false;
	bool gpu_profile_requested = false;
	bool render_loop_disabled = false;
	bool vsync_disabled = false;
	bool print_fps_requested = false;
	int32_t audio_output_latency = 0; // milliseconds
	int32_t frame_delay = 0;          // milliseconds
	int32_t max_fps = -1;
	int32_t fixed_fps = -1;
	int64_t quit_after = 0;
	int64_t editor_pid = 0;
	int64_t parent_window_id = 0;
	int32_t xr_mode = -1; // -1: the project decides
	// Handed to the Engine right after the walk.
	int32_t gpu_index = -1;
	bool gpu_validation = false;
	bool spirv_debug_info = false;
	String display_driver;
	String tablet_driver;
	String text_driver;
	String rendering_method;
	String rendering_driver;
	String locale;
	String log_file;
	// Derived from the project settings before the servers exist.
	uint32_t window_flags = 0;
	int32_t window_orientation = 0;
	int32_t vsync_mode = 1; // enabled
	int32_t audio_driver_index = 0;
};

// Values local to the first stage that the argument walk fills in.
struct SetupLocals {
	String audio_driver;
	String project_path = ".";
	String main_pack;
	String debugger_uri;
	int32_t render_thread_mode = -1;
	bool delta_smoothing_from_cmdline = false;
	bool quiet_requested = false;
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;
	Vector<String> breakpoints;
	Vector<String> cmdline_args;
	Vector<String> cmdline_user_args;
	bool adding_user_args = false;
};

// The objects of the first stage, each null until made.
struct StartupObjects {
	Engine *engine = nullptr;
	InputMap *input_map = nullptr;
	ProjectSettings *globals = nullptr;
	TranslationServer *translation_server = nullptr;
	Performance *performance = nullptr;
	PackRegistry *packed_data = nullptr;
	MessageQueue *message_queue = nullptr;
	// Each set when set-up had to start it.
	bool owns_name_table = false;
	bool owns_value_services = false;
};

// Starts the name table and the Variant services, each unless a host already
// did; the stop undoes only what the start did.
void start_value_services();
void stop_value_services();

struct FrameStatistics {
	int32_t iteration_depth = 0;
	uint64_t last_frame_ticks = 0;
	uint32_t fps_window_usec = 0;
	uint32_t fps_frame_count = 0;
	uint32_t fps_reports_to_skip = 3;
	uint64_t max_process_usec = 0;
	uint64_t max_physics_usec = 0;
	uint64_t max_navigation_usec = 0;
	bool forced_redraw_pending = false;
};

extern StartupOptions startup_options;
extern StartupObjects startup_objects;
extern FrameStatistics frame_statistics;
extern FrameTimeSync frame_time_sync;
extern bool _start_success;

class Variant;

// Deletes a start-up object when it exists and forgets it.
template <class T>
void delete_startup_object(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

// A project setting with its feature-tag overrides applied.
Variant startup_setting(const char *p_key);
// Prints a start-up message through the OS; it carries its own line end.
void startup_print(const String &p_text);
// The second line of the refusals of path overrides.
extern const char *const PATH_OVERRIDE_BUILD_LINE;

// The argument list of the first stage: the arguments stripped of white
// space at both ends, with every "%20" made a space.
Vector<String> build_argument_list(int p_argc, char *p_argv[]);
// Walks the arguments; OK, ERR_HELP after help or version, or
// ERR_INVALID_PARAMETER after a printed or reported refusal.
Error parse_command_line(const Vector<String> &p_args, SetupLocals &r_locals);

// The full version string: version, status and build, then the first nine
// digits of the build's commit hash.
String full_version_string();
// The help, with the executable path in its usage line.
void print_help(const String &p_execpath);

// The names the registered drivers go by, for the help and the driver checks.
int audio_driver_count();
String audio_driver_name(int p_index);
int display_creator_count();
String display_creator_name(int p_index);
Vector<String> display_creator_rendering_drivers(int p_index);

// "'a', 'b' and 'c'": the lists of valid values in start-up messages.
String quoted_name_list(const Vector<String> &p_names);

// The rendering method and driver from the command line and the project
// settings; ERR_INVALID_PARAMETER after a printed refusal.
Error setup_rendering_choice();

// The window, display and audio values of the first stage, from the project
// settings and what the command line asked for.
void setup_display_settings(SetupLocals &r_locals);

// Registers the mobile display and OpenXR settings; nothing reads them here.
void setup_mobile_and_xr_settings();

// One help line's option column, padded to 32 characters, then coloured.
String format_help_option(const char *p_option);

// The drivers start-up registers with the core level, each undone only when
// it ran: clean-up may come before it did.
void register_core_drivers();
void unregister_core_drivers();
