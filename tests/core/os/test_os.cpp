#include "core/os/os.h"

#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "core/variant/dictionary.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Replaces the OS's loggers by one that records, for the life of the scope.
struct RecordedOutput {
	std::vector<RecordingLogger::Line> lines;
	int destroyed = 0;

	explicit RecordedOutput(OS &p_os) {
		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(&lines, &destroyed)));
		p_os.set_logger(memnew(CompositeLogger(loggers)));
	}

	std::vector<std::string> texts() const {
		std::vector<std::string> out;
		for (const RecordingLogger::Line &line : lines) {
			out.push_back(line.text);
		}
		return out;
	}
};

bool server_feature(const String &p_feature) {
	return p_feature == "forward_plus";
}

} // namespace

TEST(OSTest, ConstructionMakesTheSingletonAndDestructionClearsIt) {
	EXPECT_EQ(OS::get_singleton(), nullptr);
	{
		TestOS os;
		EXPECT_EQ(OS::get_singleton(), &os);
		EXPECT_NE(error_os_route, nullptr);
		EXPECT_NE(print_os_route, nullptr);
	}
	EXPECT_EQ(OS::get_singleton(), nullptr);
	EXPECT_EQ(error_os_route, nullptr);
	EXPECT_EQ(print_os_route, nullptr);
}

TEST(OSTest, InitialStateMatchesAFreshProcess) {
	TestOS os;
	EXPECT_FALSE(os.is_in_low_processor_usage_mode());
	EXPECT_EQ(os.get_low_processor_usage_mode_sleep_usec(), 10000);
	EXPECT_FALSE(os.is_delta_smoothing_enabled());
	EXPECT_FALSE(os.is_stdout_verbose());
	EXPECT_EQ(os.get_exit_code(), 0);
	EXPECT_TRUE(os.is_stdout_enabled());
	EXPECT_TRUE(os.is_stderr_enabled());
	EXPECT_FALSE(os.is_restart_on_exit_set());
	EXPECT_TRUE(os.get_restart_on_exit_arguments().is_empty());
	EXPECT_TRUE(os.get_executable_path().is_empty());
	EXPECT_TRUE(os.get_current_rendering_driver_name().is_empty());
}

TEST(OSTest, PrintsReachTheLoggerOnlyWhileTheirStreamIsEnabled) {
	TestOS os;
	RecordedOutput out(os);
	os.print("a%d", 1);
	os.print_rich("b%s", "2");
	os.printerr("c");
	os.set_stdout_enabled(false);
	os.print("dropped");
	os.print_rich("dropped");
	os.printerr("d");
	os.set_stderr_enabled(false);
	os.printerr("dropped");
	os.print_error("f", "file.cpp", 3, "code", "", false, Logger::ERROR_TYPE_ERROR);

	ASSERT_EQ(out.lines.size(), 4u);
	EXPECT_EQ(out.texts(), (std::vector<std::string>{"a1", "b2", "c", "d"}));
	EXPECT_FALSE(out.lines[0].error);
	EXPECT_FALSE(out.lines[1].error);
	EXPECT_TRUE(out.lines[2].error);
}

TEST(OSTest, ErrorReportsReachTheLoggerWithTheirPlace) {
	TestOS os;
	RecordedOutput out(os);
	ErrorCapture capture; // routing ready, and handlers still get the report
	report_error("fn", "core/x.cpp", 12, "Condition \"a\" is true.", "", false, ERR_HANDLER_ERROR);
	report_error("fn", "core/x.cpp", 13, "code", "why", false, ERR_HANDLER_WARNING);
	report_error("fn", "core/x.cpp", 14, "code", nullptr, false, 9);

	EXPECT_EQ(out.texts(), (std::vector<std::string>{
	                           "ERROR: Condition \"a\" is true.\n",
	                           "   at: fn (core/x.cpp:12)\n",
	                           "WARNING: why\n",
	                           "   at: fn (core/x.cpp:13)\n",
	                           "UNKNOWN ERROR: code\n",
	                           "   at: fn (core/x.cpp:14)\n",
	                       }));
	EXPECT_EQ(capture.count(), 3u);
}

namespace {

// A script language that is always in the middle of one call.
class RunningLanguage : public ScriptLanguage {
	VNCLASS(RunningLanguage, ScriptLanguage);

public:
	String get_name() const override { return "Running"; }
	String get_type() const override { return "RunningScript"; }
	String get_extension() const override { return "run"; }
	Vector<StackInfo> debug_get_current_stack_info() override {
		StackInfo inner;
		inner.func = "_on_hit";
		inner.file = "res://puck.run";
		inner.line = 21;
		StackInfo outer;
		outer.func = "_physics_process";
		outer.file = "res://table.run";
		outer.line = 8;
		return {inner, outer};
	}
};

} // namespace

TEST(OSTest, ErrorReportsCarryTheScriptBacktraces) {
	TestOS os;
	RecordedOutput out(os);
	RunningLanguage *language = memnew(RunningLanguage);
	ASSERT_EQ(ScriptServer::register_language(language), OK);

	{
		ErrorCapture capture;
		// Languages not set up yet: no backtrace.
		report_error("fn", "core/x.cpp", 1, "early", "", false, ERR_HANDLER_ERROR);
		ScriptServer::init_languages();
		report_error("fn", "core/x.cpp", 2, "late", "", false, ERR_HANDLER_WARNING);
		ScriptServer::finish_languages();
		EXPECT_EQ(capture.count(), 2u);
	}
	ScriptServer::unregister_language(language);
	memdelete(language);

	EXPECT_EQ(out.texts(), (std::vector<std::string>{
	                           "ERROR: early\n",
	                           "   at: fn (core/x.cpp:1)\n",
	                           "WARNING: late\n",
	                           "   at: fn (core/x.cpp:2)\n",
	                           "   Running backtrace (most recent call first):\n"
	                           "       [0] _on_hit (res://puck.run:21)\n"
	                           "       [1] _physics_process (res://table.run:8)\n",
	                       }));
}

TEST(OSTest, PrintingRoutesThroughTheOSWhenReady) {
	TestOS os;
	RecordedOutput out(os);
	ErrorCapture ready;
	print_line("hello");
	print_error_text("bad");
	os.set_verbose_stdout(true);
	EXPECT_TRUE(is_print_verbose_enabled());
	os.set_verbose_stdout(false);
	EXPECT_FALSE(is_print_verbose_enabled());

	ASSERT_EQ(out.lines.size(), 2u);
	EXPECT_EQ(out.lines[0].text, "hello\n");
	EXPECT_FALSE(out.lines[0].error);
	EXPECT_EQ(out.lines[1].text, "bad\n");
	EXPECT_TRUE(out.lines[1].error);
}

TEST(OSTest, AddLoggerAppendsAndSetLoggerDestroysTheOldOnes) {
	std::vector<RecordingLogger::Line> added_lines, replacement_lines;
	int added_destroyed = 0, replacement_destroyed = 0;
	{
		TestOS os;
		RecordedOutput out(os); // the StdLogger the base made is gone now
		EXPECT_EQ(out.destroyed, 0);
		os.add_logger(memnew(RecordingLogger(&added_lines, &added_destroyed)));
		os.print("x");
		EXPECT_EQ(out.texts(), std::vector<std::string>{"x"});
		ASSERT_EQ(added_lines.size(), 1u);

		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(&replacement_lines, &replacement_destroyed)));
		os.set_logger(memnew(CompositeLogger(loggers)));
		EXPECT_EQ(out.destroyed, 1);
		EXPECT_EQ(added_destroyed, 1);
		os.print("y");
		EXPECT_EQ(replacement_lines.size(), 1u);
		EXPECT_EQ(out.lines.size(), 1u);
	}
	EXPECT_EQ(replacement_destroyed, 1);
}

TEST(OSTest, AddLoggerWithoutALoggerBuildsAComposite) {
	std::vector<RecordingLogger::Line> lines;
	TestOS os;
	os.set_logger(nullptr);
	os.print("nobody hears this");
	os.add_logger(memnew(RecordingLogger(&lines)));
	os.print("z");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].text, "z");
}

TEST(OSTest, SettingTheSameLoggerAgainKeepsIt) {
	std::vector<RecordingLogger::Line> lines;
	TestOS os;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&lines)));
	CompositeLogger *logger = memnew(CompositeLogger(loggers));
	os.set_logger(logger);
	os.set_logger(logger);
	os.print("still here");
	ASSERT_EQ(lines.size(), 1u);
}

TEST(OSTest, HasFeatureAnswersInOrder) {
	TestOS os;
	ProjectSettings settings;
	settings.set_setting("_custom_features", "my_tag,nothreads");
	os.set_has_server_feature_callback(server_feature);

	const struct {
		const char *tag;
		bool expected;
	} cases[] = {
	    {"testos", true},  // the identifier
	    {"TestOS", false}, // tags are case-sensitive
	    {"template", true},
	    {"template_release", true},
	    {"release", true},
	    {"single", true},
	    {"64", true},
	    {"arm64", true},
	    {"arm", true},
	    {"threads", true},
	    {"nothreads", false},   // decided before the custom tags
	    {"pc", true},           // the platform's own
	    {"forward_plus", true}, // the servers'
	    {"my_tag", true},       // the project's
	    {"movie", false},
	    {"x11", false},
	    {"", false},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(os.has_feature(c.tag), c.expected) << c.tag;
	}
	os.set_writing_movie(true);
	EXPECT_TRUE(os.has_feature("movie"));
}

TEST(OSTest, HasFeatureWithoutProjectSettingsKnowsNoCustomTags) {
	TestOS os;
	EXPECT_FALSE(os.has_feature("my_tag"));
	EXPECT_TRUE(os.has_feature("pc"));
}

TEST(OSTest, BaseDefaultsOfTheVirtualInterface) {
	TestOS os;
	EXPECT_EQ(os.get_identifier(), "testos");
	EXPECT_EQ(os.get_version_alias(), os.get_version());
	EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_UNKNOWN);
	EXPECT_EQ(int(os.get_stdout_type()), 4);
	EXPECT_EQ(os.get_stderr_type(), OS::STD_HANDLE_UNKNOWN);
	EXPECT_EQ(os.get_model_name(), "GenericDevice");
	EXPECT_EQ(os.get_locale(), "en");
	EXPECT_EQ(os.get_cwd(), ".");
	EXPECT_EQ(os.set_cwd("/"), ERR_CANT_OPEN);
	EXPECT_EQ(os.get_process_id(), -1);
	EXPECT_EQ(os.move_to_trash("x"), FAILED);
	EXPECT_EQ(os.get_engine_dir_name(), "vantor");
	EXPECT_EQ(os.get_data_path(), ".");
	EXPECT_EQ(os.get_config_path(), ".");
	EXPECT_EQ(os.get_cache_path(), ".");
	EXPECT_EQ(os.get_temp_path(), ".");
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_MUSIC), ".");
	EXPECT_EQ(os.OS::get_unix_time(), 0.0);
	EXPECT_TRUE(os.is_userfs_persistent());
	EXPECT_TRUE(os.request_permission("camera"));
	EXPECT_GE(os.get_processor_count(), 1);
	EXPECT_EQ(os.get_default_thread_pool_size(), os.get_processor_count());

	void *handle = nullptr;
	EXPECT_EQ(os.open_dynamic_library("lib.dll", handle), ERR_UNAVAILABLE);
	EXPECT_EQ(os.close_dynamic_library(handle), ERR_UNAVAILABLE);
	EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "f", handle), ERR_UNAVAILABLE);
}

TEST(OSTest, EnumerationsKeepTheirScriptValues) {
	EXPECT_EQ(OS::RENDERING_DRIVER_D3D12, 2);
	EXPECT_EQ(OS::RENDERING_DRIVER_METAL, 3);
	EXPECT_EQ(OS::SYSTEM_DIR_DOWNLOADS, 3);
	EXPECT_EQ(OS::SYSTEM_DIR_RINGTONES, 7);
	EXPECT_EQ(OS::STD_HANDLE_PIPE, 3);
}

TEST(OSTest, CreateInstanceRunsTheOwnExecutableWithoutConsole) {
	TestOS os;
	Vector<String> args;
	args.push_back("--path");
	args.push_back("game");
	os.set_cmdline("/opt/vantor/v\xc3\xa9ntor.exe", args, Vector<String>());
	int64_t child = 0;
	EXPECT_EQ(os.create_instance(args, &child), OK);
	EXPECT_EQ(os.open_with_program("editor", args), OK);

	ASSERT_EQ(os.process_calls.size(), 2u);
	EXPECT_EQ(os.process_calls[0].path, String(U"/opt/vantor/v\u00e9ntor.exe"));
	EXPECT_EQ(os.process_calls[0].arguments, args);
	EXPECT_EQ(os.process_calls[0].child_id, &child);
	EXPECT_FALSE(os.process_calls[0].open_console);
	EXPECT_EQ(os.process_calls[1].path, "editor");
	EXPECT_EQ(os.process_calls[1].child_id, nullptr);
	EXPECT_FALSE(os.process_calls[1].open_console);
}

TEST(OSTest, CommandLineIsStoredAsCopies) {
	TestOS os;
	Vector<String> args;
	args.push_back("-d");
	Vector<String> user_args;
	user_args.push_back("level=3");
	os.set_cmdline("game", args, user_args);
	args.push_back("changed later");
	EXPECT_EQ(os.get_executable_path(), "game");
	ASSERT_EQ(os.get_cmdline_args().size(), 1);
	EXPECT_EQ(os.get_cmdline_args()[0], "-d");
	ASSERT_EQ(os.get_cmdline_user_args().size(), 1);
	EXPECT_EQ(os.get_cmdline_user_args()[0], "level=3");

	os.set_cmdline(nullptr, Vector<String>(), Vector<String>());
	EXPECT_TRUE(os.get_executable_path().is_empty());
	EXPECT_TRUE(os.get_cmdline_args().is_empty());
	EXPECT_TRUE(os.get_cmdline_user_args().is_empty());
}

TEST(OSTest, RestartOnExitKeepsACopyOfTheArguments) {
	TestOS os;
	Vector<String> args;
	args.push_back("--restart");
	os.set_restart_on_exit(true, args);
	args.clear();
	EXPECT_TRUE(os.is_restart_on_exit_set());
	ASSERT_EQ(os.get_restart_on_exit_arguments().size(), 1);
	EXPECT_EQ(os.get_restart_on_exit_arguments()[0], "--restart");
}

TEST(OSTest, MemoryInfoIsUnknownInTheBase) {
	TestOS os;
	const Dictionary info = os.get_memory_info();
	ASSERT_EQ(info.size(), 4);
	const char *keys[] = {"physical", "free", "available", "stack"};
	int i = 0;
	for (const Variant &key : info.keys()) {
		EXPECT_EQ(String(key), keys[i]);
		EXPECT_EQ(int64_t(info[key]), -1);
		i++;
	}
}

TEST(OSTest, WithoutAMidiDriverMidiCallsReport) {
	TestOS os;
	ErrorCapture capture;
	EXPECT_TRUE(os.get_connected_midi_inputs().is_empty());
	os.open_midi_inputs();
	os.close_midi_inputs();
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: list");
	EXPECT_EQ(capture.reports[0].message, "MIDI input isn't supported on TestOS.");
	EXPECT_EQ(capture.reports[1].error, "MIDI input isn't supported on TestOS.");
	EXPECT_EQ(capture.reports[2].error, "MIDI input isn't supported on TestOS.");
}

TEST(OSTest, CenteredFitRectLetterboxesByTheWindowShape) {
	TestOS os;
	const struct {
		Size2 window, image;
		Rect2 expected;
	} cases[] = {
	    {Size2(1920, 1080), Size2(100, 100), Rect2(420, 0, 1080, 1080)}, // wide window
	    {Size2(600, 800), Size2(300, 200), Rect2(0, 200, 600, 400)},     // tall window
	    {Size2(500, 500), Size2(200, 100), Rect2(0, 125, 500, 250)},     // square: scaled to width
	    {Size2(400, 300), Size2(800, 100), Rect2(-1000, 0, 2400, 300)},  // shape, not aspect, decides
	    {Size2(640, 480), Size2(0, 0), Rect2(0, 0, 640, 480)},           // nothing to scale
	    {Size2(640, 480), Size2(10, 0), Rect2(0, 0, 640, 480)},
	};
	for (const auto &c : cases) {
		const Rect2 r = os.get_centered_fit_rect(c.window, c.image);
		EXPECT_EQ(r.position, c.expected.position) << c.window.x << "x" << c.window.y;
		EXPECT_EQ(r.size, c.expected.size) << c.window.x << "x" << c.window.y;
	}
}

TEST(OSTest, AlertWritesTitleAndTextToStandardError) {
	TestOS os;
	testing::internal::CaptureStderr();
	os.alert(U"Disk full \u2013 sorry", "Oops");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Oops: Disk full \xe2\x80\x93 sorry\n");
}

TEST(OSTest, TicksInMillisecondsRoundDown) {
	TestOS os;
	os.take_clock(123999);
	EXPECT_EQ(os.get_ticks_msec(), 123u);
}

TEST(OSTest, LocaleLanguageIsTheLocaleHead) {
	struct LocaleOS : TestOS {
		String locale;
		String get_locale() const override { return locale; }
	} los;
	const struct {
		const char *locale, *language;
	} cases[] = {
	    {"en_US", "en"},
	    {"fil_PH", "fil"},
	    {"de", "de"},
	    {"pt_BR_x", "pt"},
	    {"", ""},
	};
	for (const auto &c : cases) {
		los.locale = c.locale;
		EXPECT_EQ(los.get_locale_language(), c.language) << c.locale;
	}
}
