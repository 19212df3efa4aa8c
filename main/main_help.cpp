#include "main/main.h"
#include "main/main_state.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/version.h"

namespace {

const char *const ENGINE_WEBSITE = "https://vantorengine.org";
const char *const LICENSE_LINE = "Free and open source software under the terms of the MIT license.";
const char *const OPTION_MARK = "\x1b[1;92mR";

void out(const String &p_text) {
	startup_print(p_text);
}

// The dynamic descriptions: the registered drivers.
enum class HelpList {
	NONE,
	AUDIO_DRIVERS,
	DISPLAY_DRIVERS,
};

struct HelpRow {
	const char *option; // null ends a section
	const char *description;
	HelpList list = HelpList::NONE;
	// Up to four continuation lines.
	const char *more[4] = {};
};

struct HelpSection {
	const char *title;
	const HelpRow *rows;
	int count;
};

const HelpRow general_rows[] = {
    {"-h, --help", "Display this help message.\n"},
    {"--version", "Display the version string.\n"},
    {"-v, --verbose", "Use verbose stdout mode.\n"},
    {"--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.\n"},
    {"--no-header", "Do not print engine version and rendering driver/method header on startup.\n"},
};

const HelpRow run_rows[] = {
    {"--, ++", "Separator for user-provided arguments. Following arguments are not used by the engine, but can be read from `OS.get_cmdline_user_args()`.\n"},
    {"--quit", "Quit after the first iteration.\n"},
    {"--quit-after <int>", "Quit after the given number of iterations. Set to 0 to disable.\n"},
    {"-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).\n"},
    {"--render-thread <mode>", "Render thread mode (\"unsafe\" [deprecated], \"safe\", \"separate\").\n"},
    {"--audio-driver <driver>", "Audio driver [", HelpList::AUDIO_DRIVERS},
    {"--display-driver <driver>", "Display driver (and rendering driver) [", HelpList::DISPLAY_DRIVERS},
    {"--audio-output-latency <ms>", "Override audio output latency in milliseconds (default is 15 ms).\n", HelpList::NONE, {"Lower values make sound playback more reactive but increase CPU usage, and may result in audio cracking if the CPU can't keep up.\n"}},
    {"--rendering-method <renderer>", "Renderer name. Requires driver support.\n"},
    {"--rendering-driver <driver>", "Rendering driver (depends on display driver).\n"},
    {"--gpu-index <device_index>", "Use a specific GPU (run with --verbose to get a list of available devices).\n"},
    {"--text-driver <driver>", "Text driver (used for font rendering, bidirectional support and shaping).\n"},
    {"--tablet-driver <driver>", "Pen tablet input driver.\n"},
    {"--headless", "Enable headless mode (--display-driver headless --audio-driver Dummy). Useful for servers and with --script.\n"},
    {"--log-file <file>", "Write output/error log to the specified path instead of the default location defined by the project.\n", HelpList::NONE, {"<file> path should be absolute or relative to the project directory.\n"}},
    {"--write-movie <file>", "Write a video to the specified path (usually with .avi or .png extension).\n", HelpList::NONE, {"--fixed-fps is forced when enabled, but it can be used to change movie FPS.\n", "--disable-vsync can speed up movie writing but makes interaction more difficult.\n", "--quit-after can be used to specify the number of frames to write.\n"}},
};

const HelpRow display_rows[] = {
    {"-f, --fullscreen", "Request fullscreen mode.\n"},
    {"-m, --maximized", "Request a maximized window.\n"},
    {"-w, --windowed", "Request windowed mode.\n"},
    {"-t, --always-on-top", "Request an always-on-top window.\n"},
    {"--resolution <W>x<H>", "Request window resolution.\n"},
    {"--position <X>,<Y>", "Request window position.\n"},
    {"--screen <N>", "Request window screen.\n"},
    {"--single-window", "Use a single window (no separate subwindows).\n"},
    {"--xr-mode <mode>", "Select XR (Extended Reality) mode [\"default\", \"off\", \"on\"].\n"},
    {"--wid <window_id>", "Request parented to window.\n"},
    {"--accessibility <mode>", "Select accessibility mode ['auto' (when screen reader is running, default), 'always', 'disabled'].\n"},
};

const HelpRow debug_rows[] = {
    {"-d, --debug", "Debug (local stdout debugger).\n"},
    {"-b, --breakpoints", "Breakpoint list as source::line comma-separated pairs, no spaces (use %20 instead).\n"},
    {"--ignore-error-breaks", "If debugger is connected, prevents sending error breakpoints.\n"},
    {"--profiling", "Enable profiling in the script debugger.\n"},
    {"--gpu-profile", "Show a GPU profile of the tasks that took the most time during frame rendering.\n"},
    {"--gpu-validation", "Enable graphics API validation layers for debugging.\n"},
    {"--generate-spirv-debug-info", "Generate SPIR-V debug information (Vulkan only). This allows source-level shader debugging with RenderDoc.\n"},
    {"--single-threaded-scene", "Force scene tree to run in single-threaded mode. Sub-thread groups are disabled and run on the main thread.\n"},
    {"--max-fps <fps>", "Set a maximum number of frames per second rendered (can be used to limit power usage). A value of 0 results in unlimited framerate.\n"},
    {"--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds). Do not use as a FPS limiter; use --max-fps instead.\n"},
    {"--time-scale <scale>", "Force time scale (higher values are faster, 1.0 is normal speed).\n"},
    {"--disable-vsync", "Forces disabling of vertical synchronization, even if enabled in the project settings. Does not override driver-level V-Sync enforcement.\n"},
    {"--disable-render-loop", "Disable render loop so rendering only occurs when called explicitly from script.\n"},
    {"--disable-crash-handler", "Disable crash handler when supported by the platform code.\n"},
    {"--fixed-fps <fps>", "Force a fixed number of frames per second. This setting disables real-time synchronization.\n"},
    {"--delta-smoothing <enable>", "Enable or disable frame delta smoothing [\"enable\", \"disable\"].\n"},
    {"--print-fps", "Print the frames per second to the stdout.\n"},
};

const HelpSection help_sections[] = {
    {"General options", general_rows, int(std::size(general_rows))},
    {"Run options", run_rows, int(std::size(run_rows))},
    {"Display options", display_rows, int(std::size(display_rows))},
    {"Debug options", debug_rows, int(std::size(debug_rows))},
};

String title_line(const char *p_title) {
	return String("\n\x1b[1;93m") + p_title + ":\x1b[0m\n";
}

String driver_list_text(HelpList p_list) {
	String text;
	if (p_list == HelpList::AUDIO_DRIVERS) {
		for (int i = 0; i < audio_driver_count(); i++) {
			text += (i > 0 ? ", \"" : "\"") + audio_driver_name(i) + "\"";
		}
	} else {
		for (int i = 0; i < display_creator_count(); i++) {
			text += (i > 0 ? ", \"" : "\"") + display_creator_name(i) + "\" (";
			const Vector<String> drivers = display_creator_rendering_drivers(i);
			for (int j = 0; j < drivers.size(); j++) {
				text += (j > 0 ? ", \"" : "\"") + drivers[j] + "\"";
			}
			text += ")";
		}
	}
	return text + "].\n";
}

} // namespace

String format_help_option(const char *p_option) {
	String column = String::utf8(p_option);
	while (column.length() < 32) {
		column += " ";
	}
	return column.replace("[", "\x1b[96m[").replace("]", "]\x1b[0m").replace("<", "\x1b[95m<").replace(">", ">\x1b[0m");
}

void print_help_line(const char *p_option, const char *p_description) {
	if (p_option[0] == '\0') {
		out("  \x1b[92m" + format_help_option(p_option) + "   \x1b[0m  \x1b[90m" + String::utf8(p_description));
	} else {
		out("  \x1b[92m" + format_help_option(p_option) + "  " + OPTION_MARK + "\x1b[0m  " + String::utf8(p_description));
	}
}

String full_version_string() {
	String hash = VANTOR_VERSION_HASH;
	if (hash.is_empty()) {
		hash = "0000000000000000000000000000000000000000";
	}
	return String(VANTOR_VERSION_FULL_BUILD) + "." + hash.substr(0, 9);
}

void print_help(const String &p_execpath) {
	Main::print_startup_header(true);
	out(String("\x1b[90m") + LICENSE_LINE + "\x1b[0m\n");
	out(title_line("Usage"));
	out("  " + p_execpath + " \x1b[96m[options] [path to \"project.vantor\" file]\x1b[0m\n");
	out(title_line("Option legend (this build = release export template)"));
	out(String("  ") + OPTION_MARK + "\x1b[0m  Available in editor builds, debug export templates and release export templates.\n");
	for (const HelpSection &section : help_sections) {
		out(title_line(section.title));
		for (int i = 0; i < section.count; i++) {
			const HelpRow &row = section.rows[i];
			if (row.list == HelpList::NONE) {
				print_help_line(row.option, row.description);
			} else {
				print_help_line(row.option, (String::utf8(row.description) + driver_list_text(row.list)).utf8().get_data());
			}
			for (const char *more : row.more) {
				if (more != nullptr) {
					print_help_line("", more);
				}
			}
		}
	}
	out("\n");
}

void Main::print_startup_header(bool p_rich) {
	Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return;
	}
	const String version = full_version_string();
	if (p_rich) {
		engine->print_header_rich("\x1b[38;5;39m" VANTOR_VERSION_NAME "\x1b[0m v" + version + " - \x1b[4m" + ENGINE_WEBSITE);
	} else {
		engine->print_header(VANTOR_VERSION_NAME " v" + version + " - " + ENGINE_WEBSITE);
	}
}

Error test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_requested) {
	r_tests_requested = false;
	for (int i = 0; i < p_argc; i++) {
		const String arg = String::utf8(p_argv[i]);
		if (arg == "--" || arg == "++") {
			return OK;
		}
		if (arg == "--test") {
			// The platform entry reports this refusal from a fixed place.
			report_error("test_entrypoint", "main/main", 964, "`--test` was specified on the command line, but this Vantor binary was compiled without support for unit tests. Aborting.\nTo be able to run unit tests, use the `tests=yes` SCons option when compiling Vantor.\n", "", false, ERR_HANDLER_ERROR);
			r_tests_requested = true;
			return FAILED;
		}
	}
	return OK;
}
