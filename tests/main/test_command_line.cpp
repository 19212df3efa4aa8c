#include "tests/main/main_test_fixture.h"

#include "core/register_core_types.h"

namespace main_test {

// The argument walk alone, with an Engine for the options that write to it.
class CommandLineTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;
	std::vector<RecordingLogger::Line> printed;
	SetupLocals locals;

	bool was_ready = false;

	void SetUp() override {
		os.add_logger(memnew(RecordingLogger(&printed)));
		startup_options = StartupOptions();
		was_ready = output_routing_ready.exchange(true);
	}
	void TearDown() override { output_routing_ready = was_ready; }
	Error walk(const std::vector<std::string> &p_args) {
		std::vector<std::string> copies = p_args;
		std::vector<char *> argv;
		for (std::string &arg : copies) {
			argv.push_back(arg.data());
		}
		locals = SetupLocals();
		startup_options = StartupOptions();
		printed.clear();
		return parse_command_line(build_argument_list(int(argv.size()), argv.data()), locals);
	}
	std::string out() const {
		std::string text;
		for (const auto &line : printed) {
			text += line.text;
		}
		return text;
	}
};

TEST_F(CommandLineTest, OptionsSetTheirStartUpState) {
	const StartupOptions &o = startup_options;
	struct Case {
		std::vector<std::string> args;
		bool (*check)(const StartupOptions &, const SetupLocals &);
	};
	const Case cases[] = {
	    {{"--quit"}, [](const StartupOptions &s, const SetupLocals &) { return s.quit_after == 1; }},
	    {{"--quit-after", "25"}, [](const StartupOptions &s, const SetupLocals &) { return s.quit_after == 25; }},
	    {{"-f"}, [](const StartupOptions &s, const SetupLocals &) { return s.fullscreen_requested && s.requested_window_mode == 3; }},
	    {{"--maximized"}, [](const StartupOptions &s, const SetupLocals &) { return s.maximized_requested && s.requested_window_mode == 2; }},
	    {{"--resolution", "1280x720"}, [](const StartupOptions &s, const SetupLocals &) { return s.window_size_forced && s.window_width == 1280 && s.window_height == 720; }},
	    {{"--position", "-5,7"}, [](const StartupOptions &s, const SetupLocals &) { return s.position_requested && s.window_position_x == -5.0f && s.window_position_y == 7.0f; }},
	    {{"--screen", "2"}, [](const StartupOptions &s, const SetupLocals &) { return s.screen_requested && s.window_screen == 2; }},
	    {{"--xr-mode", "ON"}, [](const StartupOptions &s, const SetupLocals &) { return s.xr_mode == 2; }},
	    {{"--accessibility", "disabled"}, [](const StartupOptions &s, const SetupLocals &) { return s.accessibility_mode_set && s.accessibility_mode == 2; }},
	    {{"--render-thread", "separate"}, [](const StartupOptions &, const SetupLocals &l) { return l.render_thread_mode == 1; }},
	    {{"-b", "a.vn:3,,b.vn:4"}, [](const StartupOptions &, const SetupLocals &l) { return l.breakpoints.size() == 3 && l.breakpoints[1].is_empty(); }},
	    {{"-d"}, [](const StartupOptions &, const SetupLocals &l) { return l.debugger_uri == "local://"; }},
	    {{"--write-movie", "out.avi"}, [](const StartupOptions &s, const SetupLocals &) { return s.fixed_fps == 60; }},
	    {{"--fixed-fps", "30", "--write-movie", "out.avi"}, [](const StartupOptions &s, const SetupLocals &) { return s.fixed_fps == 30; }},
	    {{"--headless", "--display-driver", "headless"}, [](const StartupOptions &s, const SetupLocals &l) { return s.display_driver == "headless" && l.audio_driver == "Dummy"; }},
	    {{"--", "--quit"}, [](const StartupOptions &s, const SetupLocals &l) { return s.quit_after == 0 && l.cmdline_user_args.size() == 1 && l.cmdline_user_args[0] == "--quit"; }},
	    {{"--"}, [](const StartupOptions &, const SetupLocals &l) { return l.adding_user_args && l.cmdline_user_args.is_empty(); }},
	    {{"a%20b", "   "}, [](const StartupOptions &, const SetupLocals &l) { return l.cmdline_args.size() == 2 && l.cmdline_args[0] == "a b" && l.cmdline_args[1].is_empty(); }},
	    {{"--single-threaded-scene"}, [](const StartupOptions &, const SetupLocals &l) { return l.cmdline_args.size() == 1; }},
	    {{"my.project.vantor.txt"}, [](const StartupOptions &, const SetupLocals &l) { return l.cmdline_args.size() == 1; }},
	    {{"--delta-smoothing", "disable"}, [](const StartupOptions &, const SetupLocals &l) { return l.delta_smoothing_from_cmdline; }},
	    {{"--gpu-index", "2", "--gpu-validation"}, [](const StartupOptions &s, const SetupLocals &) { return s.gpu_index == 2 && s.gpu_validation; }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.args[0]);
		EXPECT_EQ(walk(c.args), OK) << out();
		EXPECT_TRUE(c.check(o, locals));
	}
	// Effects written straight into the engine and the OS.
	ASSERT_EQ(walk({"--no-header", "--time-scale", "2.5", "-v", "--delta-smoothing", "enable"}), OK);
	EXPECT_FALSE(engine.is_print_header_enabled());
	EXPECT_EQ(engine.get_time_scale(), 2.5);
	EXPECT_TRUE(os.is_stdout_verbose());
	EXPECT_TRUE(os.is_delta_smoothing_enabled());
}

TEST_F(CommandLineTest, BadValuesStopWithTheirMessage) {
	const struct {
		std::vector<std::string> args;
		const char *message;
	} cases[] = {
	    {{"--resolution", "1280X720"}, "Invalid resolution '1280X720', it should be e.g. '1280x720'.\n"},
	    {{"--resolution", "0x720"}, "Invalid resolution '0x720', width and height must be above 0.\n"},
	    {{"--resolution", "x720"}, "Invalid resolution 'x720', width and height must be above 0.\n"},
	    {{"--position", "80"}, "Invalid position '80', it should be e.g. '80,128'.\n"},
	    {{"--xr-mode", "maybe"}, "Unknown --xr-mode argument \"maybe\", aborting.\n"},
	    {{"--accessibility", "Auto"}, "Accessibility mode argument not recognized, aborting.\n"},
	    {{"--render-thread", "fast"}, "Unknown render thread mode, aborting.\nValid options are 'unsafe', 'safe' and 'separate'.\n"},
	    {{"--delta-smoothing", "yes"}, "Delta-smoothing argument not recognized, aborting.\n"},
	    {{"--wid", "0"}, "<window_id> argument for --wid <window_id> must be different then 0.\n"},
	    {{"--embedded"}, "--embedded is only supported on macOS, aborting.\n"},
	    {{"--audio-driver", "--fullscreen"}, "Unknown audio driver '--fullscreen', aborting.\nValid options are 'Dummy'.\n"},
	    {{"--display-driver", "windows"}, "Unknown display driver 'windows', aborting.\nValid options are 'headless'.\n"},
	    // A fixed rate of 0 or below (other than -1) is refused.
	    {{"--fixed-fps", "0"}, "Invalid fixed-fps '0', it should be a frame rate above 0.\n"},
	    {{"--fixed-fps", "-30"}, "Invalid fixed-fps '-30', it should be a frame rate above 0.\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args[0]);
		EXPECT_EQ(walk(c.args), ERR_INVALID_PARAMETER);
		EXPECT_EQ(out(), c.message);
	}
	EXPECT_EQ(walk({"--render-thread", "unsafe"}), OK);
	EXPECT_EQ(out(), "The --render-thread unsafe option is unsupported in Vantor 4 and will be removed.\n");
	EXPECT_EQ(locals.render_thread_mode, 0);
	EXPECT_EQ(walk({"--fixed-fps", "-1"}), OK);
	EXPECT_EQ(startup_options.fixed_fps, -1);
}

TEST_F(CommandLineTest, EveryOptionThatTakesAValueReportsItsMissingValue) {
	const struct {
		const char *option;
		const char *message;
	} cases[] = {
	    {"--audio-driver", "Missing audio driver argument, aborting.\n"},
	    {"--audio-output-latency", "Missing audio output latency argument, aborting.\n"},
	    {"--text-driver", "Missing text driver argument, aborting.\n"},
	    {"--display-driver", "Missing display driver argument, aborting.\n"},
	    {"--rendering-method", "Missing renderer name argument, aborting.\n"},
	    {"--rendering-driver", "Missing rendering driver argument, aborting.\n"},
	    {"--gpu-index", "Missing GPU index argument, aborting.\n"},
	    {"--tablet-driver", "Missing tablet driver argument, aborting.\n"},
	    {"--delta-smoothing", "Missing delta-smoothing argument, aborting.\n"},
	    {"--accessibility", "Missing accessibility mode argument, aborting.\n"},
	    {"--resolution", "Missing resolution argument, aborting.\n"},
	    {"--screen", "Missing screen argument, aborting.\n"},
	    {"--position", "Missing position argument, aborting.\n"},
	    {"--log-file", "Missing log file path argument, aborting.\n"},
	    {"-l", "Missing language argument, aborting.\n"},
	    {"--language", "Missing language argument, aborting.\n"},
	    {"--render-thread", "Missing render thread mode argument, aborting.\n"},
	    {"--quit-after", "Missing number of iterations, aborting.\n"},
	    {"-b", "Missing list of breakpoints, aborting.\n"},
	    {"--breakpoints", "Missing list of breakpoints, aborting.\n"},
	    {"--max-fps", "Missing maximum FPS argument, aborting.\n"},
	    {"--frame-delay", "Missing frame delay argument, aborting.\n"},
	    {"--time-scale", "Missing time scale argument, aborting.\n"},
	    {"--editor-pid", "Missing editor PID argument, aborting.\n"},
	    {"--fixed-fps", "Missing fixed-fps argument, aborting.\n"},
	    {"--write-movie", "Missing write-movie argument, aborting.\n"},
	    {"--xr-mode", "Missing --xr-mode argument, aborting.\n"},
	    {"--benchmark-file", "Missing <path> argument for --benchmark-file <path>.\n"},
	    {"--wid", "Missing <window_id> argument for --wid <window_id>.\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.option);
		EXPECT_EQ(walk({"--quit", c.option}), ERR_INVALID_PARAMETER);
		EXPECT_EQ(out(), c.message);
	}
}

TEST_F(CommandLineTest, PathOverridesAndRemoteServicesAreRefusedAsErrors) {
	const struct {
		std::vector<std::string> args;
		const char *start;
		const char *build_option;
	} cases[] = {
	    {{"--path", "/somewhere"}, "`--path` was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n", "disable_path_overrides=no"},
	    {{"--main-pack"}, "`--main-pack` was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n", "disable_path_overrides=no"},
	    {{"/games/x/project.vantor"}, "`project.vantor` path was specified on the command line, but this Vantor binary was compiled without support for path overrides. Aborting.\n", "disable_path_overrides=no"},
	    {{"--remote-fs", "10.0.0.1"}, "`--remote-fs` was specified on the command line, but this Vantor binary was compiled without debug. Aborting.\n", "target=template_debug"},
	    {{"--remote-fs-password", "x"}, "`--remote-fs-password` was specified on the command line, but this Vantor binary was compiled without debug. Aborting.\n", "target=template_debug"},
	    {{"--remote-debug", "tcp://127.0.0.1:6007"}, "`--remote-debug` was specified on the command line, but this Vantor binary was compiled without debug. Aborting.\n", "target=template_debug"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args[0]);
		ErrorCapture errors;
		EXPECT_EQ(walk(c.args), ERR_INVALID_PARAMETER);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].function, "setup");
		EXPECT_EQ(errors.reports[0].file, "main/main");
		EXPECT_EQ(errors.reports[0].error.rfind(c.start, 0), 0u) << errors.reports[0].error;
		EXPECT_NE(errors.reports[0].error.find(c.build_option), std::string::npos);
	}
}

TEST_F(CommandLineTest, HelpAndVersionStopTheWalkAtOnce) {
	EXPECT_EQ(walk({"--help", "--version"}), ERR_HELP);
	EXPECT_TRUE(startup_options.help_requested);
	EXPECT_EQ(out(), "");
	EXPECT_EQ(walk({"/?"}), ERR_HELP);
	EXPECT_TRUE(startup_options.help_requested);
	EXPECT_EQ(walk({"--version", "--help"}), ERR_HELP);
	EXPECT_FALSE(startup_options.help_requested);
	EXPECT_EQ(out(), u8(full_version_string()) + "\n");
	// The version, then the first nine digits of the commit hash.
	EXPECT_EQ(u8(full_version_string()).rfind("4.6.3.stable.official.", 0), 0u);
	EXPECT_EQ(full_version_string().length(), String("4.6.3.stable.official.").length() + 9);
}

// The help as a terminal shows it; the executable path stands as {EXEC}.
TEST_F(CommandLineTest, TheHelpMatchesItsGoldenText) {
	print_help("/opt/vantor/vantor.exe");
	if (getenv("VANTOR_WRITE_GOLDEN")) {
		// Regenerates the file; review the difference before committing it.
		std::string text = out();
		text.replace(text.find("/opt/vantor/vantor.exe"), 22, "{EXEC}");
		std::ofstream(VANTOR_TEST_DATA_DIR "/main/help.txt", std::ios::binary) << text;
	}
	std::ifstream golden(VANTOR_TEST_DATA_DIR "/main/help.txt", std::ios::binary);
	ASSERT_TRUE(golden.good());
	std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
	const std::string exec = "{EXEC}";
	expected.replace(expected.find(exec), exec.size(), "/opt/vantor/vantor.exe");
	EXPECT_EQ(out(), expected);
}

TEST(HelpLineTest, TheOptionColumnIsPaddedTo32CharactersBeforeItIsColoured) {
	const struct {
		const char *option;
		std::string column;
	} cases[] = {
	    {"--quit", "--quit" + std::string(26, ' ')},
	    {"", std::string(32, ' ')},
	    {"--quit-after <int>", "--quit-after \x1b[95m<int>\x1b[0m" + std::string(14, ' ')},
	    {"--a-very-long-option-name-indeed-1", "--a-very-long-option-name-indeed-1"},
	    {"[x]", "\x1b[96m[x]\x1b[0m" + std::string(29, ' ')},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(format_help_option(c.option)), c.column);
	}
}

} // namespace main_test
