#include "main/main_state.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#include <iterator>

namespace {

Error stop(const String &p_text) {
	startup_print(p_text);
	return ERR_INVALID_PARAMETER;
}

Error check_driver(const String &p_value, const char *p_kind, int (*p_count)(), String (*p_name)(int)) {
	Vector<String> names;
	for (int i = 0; i < p_count(); i++) {
		if (p_name(i) == p_value) {
			return OK;
		}
		names.push_back(p_name(i));
	}
	return stop(vformat("Unknown %s driver '%s', aborting.\nValid options are ", p_kind, p_value) + quoted_name_list(names) + ".\n");
}

Engine *engine() {
	return Engine::get_singleton();
}

Error set_resolution(const String &p_value) {
	if (p_value.find("x") < 0) {
		return stop(vformat("Invalid resolution '%s', it should be e.g. '1280x720'.\n", p_value));
	}
	const int64_t width = p_value.get_slicec('x', 0).to_int();
	const int64_t height = p_value.get_slicec('x', 1).to_int();
	if (width < 1 || height < 1) {
		return stop(vformat("Invalid resolution '%s', width and height must be above 0.\n", p_value));
	}
	startup_options.window_width = int32_t(width);
	startup_options.window_height = int32_t(height);
	startup_options.window_size_forced = true;
	return OK;
}

Error set_position(const String &p_value) {
	if (p_value.find(",") < 0) {
		return stop(vformat("Invalid position '%s', it should be e.g. '80,128'.\n", p_value));
	}
	startup_options.window_position_x = float(p_value.get_slicec(',', 0).to_int());
	startup_options.window_position_y = float(p_value.get_slicec(',', 1).to_int());
	startup_options.position_requested = true;
	return OK;
}

typedef Error (*ApplyFunc)(const String &p_value, SetupLocals &r_locals);

struct OptionRow {
	// Up to three spellings of one option.
	const char *names[3];
	// Null for an option without a value; else the text printed when the
	// value is missing.
	const char *missing;
	ApplyFunc apply;
};

#define OPTION(...) [](const String &p_value, SetupLocals &r_locals) -> Error { \
	VN_UNUSED(p_value);                                                         \
	VN_UNUSED(r_locals);                                                        \
	__VA_ARGS__;                                                                \
	return OK;                                                                  \
}

StartupOptions &o = startup_options;

const OptionRow option_table[] = {
    // General options. Help and version are answered by the walk itself.
    {{"-v", "--verbose"}, nullptr, OPTION(OS::get_singleton()->set_verbose_stdout(true))},
    {{"-q", "--quiet"}, nullptr, OPTION(r_locals.quiet_requested = true)},
    {{"--no-header"}, nullptr, OPTION(engine()->set_print_header_enabled(false))},
    // Run options.
    {{"--quit"}, nullptr, OPTION(o.quit_after = 1)},
    {{"--quit-after"}, "Missing number of iterations, aborting.\n", OPTION(o.quit_after = p_value.to_int())},
    {{"-l", "--language"}, "Missing language argument, aborting.\n", OPTION(o.locale = p_value)},
    {{"--render-thread"}, "Missing render thread mode argument, aborting.\n", OPTION({
	     if (p_value == "safe") {
		     r_locals.render_thread_mode = 0;
	     } else if (p_value == "unsafe") {
		     startup_print("The --render-thread unsafe option is unsupported in Vantor 4 and will be removed.\n");
		     r_locals.render_thread_mode = 0;
	     } else if (p_value == "separate") {
		     r_locals.render_thread_mode = 1;
	     } else {
		     startup_print("Unknown render thread mode, aborting.\n");
		     return stop("Valid options are 'unsafe', 'safe' and 'separate'.\n");
	     }
     })},
    {{"--audio-driver"}, "Missing audio driver argument, aborting.\n", OPTION({
	     r_locals.audio_driver = p_value;
	     return check_driver(p_value, "audio", &audio_driver_count, &audio_driver_name);
     })},
    {{"--display-driver"}, "Missing display driver argument, aborting.\n", OPTION({
	     o.display_driver = p_value;
	     return check_driver(p_value, "display", &display_creator_count, &display_creator_name);
     })},
    {{"--audio-output-latency"}, "Missing audio output latency argument, aborting.\n", OPTION(o.audio_output_latency = int32_t(p_value.to_int()))},
    {{"--rendering-method"}, "Missing renderer name argument, aborting.\n", OPTION(o.rendering_method = p_value)},
    {{"--rendering-driver"}, "Missing rendering driver argument, aborting.\n", OPTION(o.rendering_driver = p_value)},
    {{"--gpu-index"}, "Missing GPU index argument, aborting.\n", OPTION(o.gpu_index = int32_t(p_value.to_int()))},
    {{"--text-driver"}, "Missing text driver argument, aborting.\n", OPTION(o.text_driver = p_value)},
    {{"--tablet-driver"}, "Missing tablet driver argument, aborting.\n", OPTION(o.tablet_driver = p_value)},
    {{"--headless"}, nullptr, OPTION({
	     r_locals.audio_driver = DUMMY_AUDIO_DRIVER;
	     o.display_driver = HEADLESS_DISPLAY_DRIVER;
     })},
    {{"--log-file"}, "Missing log file path argument, aborting.\n", OPTION(o.log_file = p_value)},
    {{"--write-movie"}, "Missing write-movie argument, aborting.\n", OPTION({
	     engine()->set_write_movie_path(p_value);
	     if (o.fixed_fps == -1) {
		     o.fixed_fps = 60;
	     }
	     OS::get_singleton()->set_writing_movie(true);
     })},
    // Display options.
    {{"-f", "--fullscreen"}, nullptr, OPTION({
	     o.fullscreen_requested = true;
	     o.requested_window_mode = 3;
     })},
    {{"-m", "--maximized"}, nullptr, OPTION({
	     o.maximized_requested = true;
	     o.requested_window_mode = 2;
     })},
    {{"-w", "--windowed"}, nullptr, OPTION(o.windowed_requested = true)},
    {{"-t", "--always-on-top"}, nullptr, OPTION(o.always_on_top_requested = true)},
    {{"--resolution"}, "Missing resolution argument, aborting.\n", OPTION(return set_resolution(p_value))},
    {{"--position"}, "Missing position argument, aborting.\n", OPTION(return set_position(p_value))},
    {{"--screen"}, "Missing screen argument, aborting.\n", OPTION({
	     o.window_screen = int32_t(p_value.to_int());
	     o.screen_requested = true;
     })},
    {{"--single-window"}, nullptr, OPTION(o.single_window_requested = true)},
    {{"--xr-mode"}, "Missing --xr-mode argument, aborting.\n", OPTION({
	     const String mode = p_value.to_lower();
	     const char *modes[] = {"default", "off", "on"};
	     for (int i = 0; i < 3; i++) {
		     if (mode == modes[i]) {
			     o.xr_mode = i;
			     return OK;
		     }
	     }
	     return stop(vformat("Unknown --xr-mode argument \"%s\", aborting.\n", mode));
     })},
    {{"--wid"}, "Missing <window_id> argument for --wid <window_id>.\n", OPTION({
	     o.parent_window_id = p_value.to_int();
	     if (o.parent_window_id == 0) {
		     return stop("<window_id> argument for --wid <window_id> must be different then 0.\n");
	     }
	     OS::get_singleton()->set_in_embedded_parent_window(true);
	     engine()->set_embedded_in_editor(true);
     })},
    {{"--accessibility"}, "Missing accessibility mode argument, aborting.\n", OPTION({
	     const char *modes[] = {"auto", "always", "disabled"};
	     for (int i = 0; i < 3; i++) {
		     if (p_value == modes[i]) {
			     o.accessibility_mode = i;
			     o.accessibility_mode_set = true;
			     return OK;
		     }
	     }
	     return stop("Accessibility mode argument not recognized, aborting.\n");
     })},
    // Debug options.
    {{"-d", "--debug"}, nullptr, OPTION({
	     r_locals.debugger_uri = "local://";
	     OS::get_singleton()->set_debug_stdout(true);
     })},
    {{"-b", "--breakpoints"}, "Missing list of breakpoints, aborting.\n", OPTION(r_locals.breakpoints = p_value.split(",", true))},
    {{"--ignore-error-breaks"}, nullptr, OPTION(r_locals.ignore_error_breaks = true)},
    {{"--profiling"}, nullptr, OPTION(o.profiling_requested = true)},
    {{"--gpu-profile"}, nullptr, OPTION(o.gpu_profile_requested = true)},
    {{"--gpu-validation"}, nullptr, OPTION(o.gpu_validation = true)},
    {{"--generate-spirv-debug-info"}, nullptr, OPTION(o.spirv_debug_info = true)},
    {{"--max-fps"}, "Missing maximum FPS argument, aborting.\n", OPTION(o.max_fps = int32_t(p_value.to_int()))},
    {{"--frame-delay"}, "Missing frame delay argument, aborting.\n", OPTION(o.frame_delay = int32_t(p_value.to_int()))},
    {{"--time-scale"}, "Missing time scale argument, aborting.\n", OPTION(engine()->set_time_scale(p_value.to_float()))},
    {{"--disable-vsync"}, nullptr, OPTION(o.vsync_disabled = true)},
    {{"--disable-render-loop"}, nullptr, OPTION(o.render_loop_disabled = true)},
    {{"--disable-crash-handler"}, nullptr, OPTION(OS::get_singleton()->disable_crash_handler())},
    // 0 or a negative rate other than -1 would divide by zero in the frame
    // clock; the value is refused as the other bad values are.
    {{"--fixed-fps"}, "Missing fixed-fps argument, aborting.\n", OPTION({
	     const int64_t fps = p_value.to_int();
	     if (fps <= 0 && fps != -1) {
		     return stop(vformat("Invalid fixed-fps '%s', it should be a frame rate above 0.\n", p_value));
	     }
	     o.fixed_fps = int32_t(fps);
     })},
    {{"--delta-smoothing"}, "Missing delta-smoothing argument, aborting.\n", OPTION({
	     if (p_value != "enable" && p_value != "disable") {
		     return stop("Delta-smoothing argument not recognized, aborting.\n");
	     }
	     OS::get_singleton()->set_delta_smoothing(p_value == "enable");
	     r_locals.delta_smoothing_from_cmdline = true;
     })},
    {{"--print-fps"}, nullptr, OPTION(o.print_fps_requested = true)},
    // Accepted but not listed in the help.
    {{"--skip-breakpoints"}, nullptr, OPTION(r_locals.skip_breakpoints = true)},
    {{"--editor-pid"}, "Missing editor PID argument, aborting.\n", OPTION(o.editor_pid = p_value.to_int())},
    {{"--benchmark"}, nullptr, OPTION(OS::get_singleton()->set_use_benchmark(true))},
    {{"--benchmark-file"}, "Missing <path> argument for --benchmark-file <path>.\n", OPTION({
	     OS::get_singleton()->set_use_benchmark(true);
	     OS::get_singleton()->set_benchmark_file(p_value);
     })},
    {{"--embedded"}, nullptr, OPTION(return stop("--embedded is only supported on macOS, aborting.\n"))},
};

#undef OPTION

const char *const PATH_OVERRIDE_LINE = "To enable it, build the engine with the option `disable_path_overrides=no`.\n";
const char *const DEBUG_BUILD_LINE = "To enable it, build the engine with the option `target=template_debug`.\n";

// Options this build refuses: the project is the one next to the executable
// and no remote debugger or file system is offered.
const struct {
	const char *name;
	const char *text;
	const char *build_line;
} refused_options[] = {
    {"--remote-fs", "`--remote-fs` was specified on the command line, but this Vantor binary was compiled without debug. Aborting.\n", DEBUG_BUILD_LINE},
    {"--remote-fs-password", "`--remote-fs-password` was specified on the command line, but this Vantor binary was compiled without debug. Aborting.\n", DEBUG_BUILD_LINE},
    {"--path", "`--path` was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n", PATH_OVERRIDE_LINE},
    {"--main-pack", "`--main-pack` was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n", PATH_OVERRIDE_LINE},
    {"--remote-debug", "`--remote-debug` was specified on the command line, but this Vantor binary was compiled without debug. Aborting.\n", DEBUG_BUILD_LINE},
};

const char *const PROJECT_FILE_REFUSAL = "`project.vantor` path was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n";

Error refuse(const char *p_text, const char *p_build_line) {
	report_error_brief_string("setup", "main/main", __LINE__, String::utf8(p_text) + String::utf8(p_build_line));
	return ERR_INVALID_PARAMETER;
}

const OptionRow *find_option(const String &p_arg) {
	for (const OptionRow &row : option_table) {
		for (const char *name : row.names) {
			if (name != nullptr && p_arg == name) {
				return &row;
			}
		}
	}
	return nullptr;
}

} // namespace

String quoted_name_list(const Vector<String> &p_names) {
	String out;
	for (int i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			out += i == p_names.size() - 1 ? " and " : ", ";
		}
		out += "'" + p_names[i] + "'";
	}
	return out;
}

const char *const PATH_OVERRIDE_BUILD_LINE = "To enable it, build the engine with the option `disable_path_overrides=no`.";

void startup_print(const String &p_text) {
	if (OS *os = OS::get_singleton()) {
		os->print("%s", p_text.utf8().get_data());
	} else {
		fputs(p_text.utf8().get_data(), stdout);
	}
}

Vector<String> build_argument_list(int p_argc, char *p_argv[]) {
	Vector<String> args;
	for (int i = 0; i < p_argc; i++) {
		args.push_back(String::utf8(p_argv[i]));
	}
	if (OS *os = OS::get_singleton()) {
		args.append_array(os->get_platform_cmdline_args());
	}
	for (int i = 0; i < args.size(); i++) {
		args.write[i] = args[i].strip_edges().replace("%20", " ");
	}
	return args;
}

Error parse_command_line(const Vector<String> &p_args, SetupLocals &r_locals) {
	for (int i = 0; i < p_args.size(); i++) {
		const String &arg = p_args[i];
		if (r_locals.adding_user_args) {
			r_locals.cmdline_user_args.push_back(arg);
			continue;
		}
		if (arg == "-h" || arg == "--help" || arg == "/?") {
			startup_options.help_requested = true;
			return ERR_HELP;
		}
		if (arg == "--version") {
			print_line(full_version_string());
			return ERR_HELP;
		}
		if (arg == "--" || arg == "++") {
			r_locals.adding_user_args = true;
			continue;
		}
		for (const auto &refusal : refused_options) {
			if (arg == refusal.name) {
				return refuse(refusal.text, refusal.build_line);
			}
		}
		if (arg.ends_with("project.vantor")) {
			return refuse(PROJECT_FILE_REFUSAL, PATH_OVERRIDE_LINE);
		}
		const OptionRow *option = find_option(arg);
		if (option == nullptr) {
			r_locals.cmdline_args.push_back(arg);
			continue;
		}
		String value;
		if (option->missing != nullptr) {
			if (i + 1 >= p_args.size()) {
				return stop(String::utf8(option->missing));
			}
			value = p_args[++i];
		}
		const Error err = option->apply(value, r_locals);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}
