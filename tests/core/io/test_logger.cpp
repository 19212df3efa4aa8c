#include "core/io/logger.h"

#include "core/object/script_language.h"

#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "tests/core/os/test_os_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns the two printing switches back on however a test ends.
struct SwitchesScope {
	~SwitchesScope() {
		print_to_stdout_enabled = true;
		print_error_messages_enabled = true;
	}
};

std::vector<std::string> texts(const std::vector<RecordingLogger::Line> &p_lines) {
	std::vector<std::string> out;
	for (const RecordingLogger::Line &line : p_lines) {
		out.push_back(line.text);
	}
	return out;
}

void log_to(Logger &p_logger, bool p_err, const char *p_format, ...) VN_PRINTF_FORMAT(3, 4);
void log_to(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.logv(p_format, list, p_err);
	va_end(list);
}

} // namespace

TEST(LoggerTest, ErrorsTakeTwoLinesNamingTypeAndPlace) {
	const struct {
		const char *code, *rationale;
		Logger::ErrorType type;
		const char *first_line;
	} cases[] = {
	    {"Condition \"x\" is true.", "", Logger::ERROR_TYPE_ERROR, "ERROR: Condition \"x\" is true.\n"},
	    {"code", nullptr, Logger::ERROR_TYPE_WARNING, "WARNING: code\n"},
	    {"code", "the reason", Logger::ERROR_TYPE_SCRIPT, "SCRIPT ERROR: the reason\n"},
	    {"code", "", Logger::ERROR_TYPE_SHADER, "SHADER ERROR: code\n"},
	    {"code", "", Logger::ErrorType(4), "UNKNOWN ERROR: code\n"},
	    {"code", "", Logger::ErrorType(-1), "UNKNOWN ERROR: code\n"},
	};
	for (const auto &c : cases) {
		std::vector<RecordingLogger::Line> lines;
		RecordingLogger logger(&lines);
		logger.log_error("do_thing", "core/a.cpp", 42, c.code, c.rationale, false, c.type);
		ASSERT_EQ(lines.size(), 2u);
		EXPECT_EQ(lines[0].text, c.first_line);
		EXPECT_EQ(lines[1].text, "   at: do_thing (core/a.cpp:42)\n");
		EXPECT_TRUE(lines[0].error);
		EXPECT_TRUE(lines[1].error);
	}
}

TEST(LoggerTest, ErrorsAreSilentWhileErrorPrintingIsOff) {
	SwitchesScope restore;
	std::vector<RecordingLogger::Line> lines;
	RecordingLogger logger(&lines);
	print_error_messages_enabled = false;
	logger.log_error("f", "a.cpp", 1, "code", "", false, Logger::ERROR_TYPE_ERROR);
	logger.logf_error("%s", "direct");
	EXPECT_TRUE(lines.empty());
}

TEST(LoggerTest, CompositeForwardsToEveryLoggerInOrder) {
	std::vector<RecordingLogger::Line> first, second;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&first)));
	CompositeLogger composite(loggers);
	composite.add_logger(memnew(RecordingLogger(&second)));

	// Each logger reads the arguments on its own.
	log_to(composite, false, "%d-%s-%.1f", 7, "seven", 7.5);
	composite.log_error("f", "a.cpp", 3, "code", "", false, Logger::ERROR_TYPE_WARNING);

	const std::vector<std::string> expected = {"7-seven-7.5", "WARNING: code\n", "   at: f (a.cpp:3)\n"};
	EXPECT_EQ(texts(first), expected);
	EXPECT_EQ(texts(second), expected);
}

TEST(LoggerTest, CompositeHonoursThePrintingSwitches) {
	SwitchesScope restore;
	std::vector<RecordingLogger::Line> lines;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&lines)));
	CompositeLogger composite(loggers);

	print_to_stdout_enabled = false;
	log_to(composite, false, "plain");
	log_to(composite, true, "err");
	composite.log_error("f", "a.cpp", 1, "code", "", false, Logger::ERROR_TYPE_ERROR);
	EXPECT_EQ(texts(lines), (std::vector<std::string>{"err", "ERROR: code\n", "   at: f (a.cpp:1)\n"}));

	lines.clear();
	print_to_stdout_enabled = true;
	print_error_messages_enabled = false;
	log_to(composite, false, "plain");
	log_to(composite, true, "err");
	composite.log_error("f", "a.cpp", 1, "code", "", false, Logger::ERROR_TYPE_ERROR);
	EXPECT_EQ(texts(lines), std::vector<std::string>{"plain"});
}

TEST(LoggerTest, CompositeDestroysItsLoggers) {
	std::vector<RecordingLogger::Line> lines;
	int destroyed = 0;
	{
		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(&lines, &destroyed)));
		CompositeLogger composite(loggers);
		composite.add_logger(memnew(RecordingLogger(&lines, &destroyed)));
		EXPECT_EQ(destroyed, 0);
	}
	EXPECT_EQ(destroyed, 2);
}

TEST(LoggerTest, StdLoggerWritesToTheStandardStreams) {
	StdLogger logger;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	log_to(logger, false, "out %d\n", 1);
	log_to(logger, true, "err %s\n", "two");
	logger.log_error("f", "a.cpp", 9, "code", "why", false, Logger::ERROR_TYPE_ERROR);
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "out 1\n");
	EXPECT_EQ(err, "err two\nERROR: why\n   at: f (a.cpp:9)\n");
}

namespace {

// A language whose call stack is whatever the test sets.
class StackLanguage : public ScriptLanguage {
	VNCLASS(StackLanguage, ScriptLanguage);

public:
	String name = "Lang";
	Vector<StackInfo> stack;

	String get_name() const override { return name; }
	String get_type() const override { return name + "Script"; }
	String get_extension() const override { return name.to_lower(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }
};

ScriptLanguage::StackInfo frame(const char *p_func, const char *p_file, int p_line) {
	ScriptLanguage::StackInfo info;
	info.func = p_func;
	info.file = p_file;
	info.line = p_line;
	return info;
}

} // namespace

TEST(LoggerTest, BacktraceTextIndentsTheHeaderAndEveryFrame) {
	StackLanguage language;
	language.name = "MyLang";
	language.stack = {frame("_ready", "res://a.vn", 7), frame("update", "", 3)};
	const ScriptBacktrace backtrace(&language, false);

	const struct {
		int base, frames;
		const char *text;
	} cases[] = {
	    {0, 4, "MyLang backtrace (most recent call first):\n    [0] _ready (res://a.vn:7)\n    [1] update"},
	    {3, 4, "   MyLang backtrace (most recent call first):\n       [0] _ready (res://a.vn:7)\n       [1] update"},
	    {1, 0, " MyLang backtrace (most recent call first):\n [0] _ready (res://a.vn:7)\n [1] update"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Logger::format_backtrace(backtrace, c.base, c.frames), c.text) << c.base << "/" << c.frames;
	}

	language.stack.clear();
	EXPECT_TRUE(Logger::format_backtrace(ScriptBacktrace(&language, false), 3, 4).is_empty());
}

TEST(LoggerTest, ErrorsListTheBacktracesThatHaveFrames) {
	StackLanguage busy, idle;
	busy.name = "Busy";
	busy.stack = {frame("_process", "res://main.vn", 40)};
	idle.name = "Idle";
	Vector<Ref<ScriptBacktrace>> backtraces;
	backtraces.push_back(Ref<ScriptBacktrace>(memnew(ScriptBacktrace(&idle, false))));
	backtraces.push_back(Ref<ScriptBacktrace>());
	backtraces.push_back(Ref<ScriptBacktrace>(memnew(ScriptBacktrace(&busy, false))));

	std::vector<RecordingLogger::Line> lines;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(&lines)));
	CompositeLogger composite(loggers);
	composite.log_error("f", "a.cpp", 5, "code", "", false, Logger::ERROR_TYPE_SCRIPT, backtraces);

	EXPECT_EQ(texts(lines), (std::vector<std::string>{
	                            "SCRIPT ERROR: code\n",
	                            "   at: f (a.cpp:5)\n",
	                            "   Busy backtrace (most recent call first):\n       [0] _process (res://main.vn:40)\n",
	                        }));
	for (const RecordingLogger::Line &line : lines) {
		EXPECT_TRUE(line.error);
	}
}

#include "tests/core/io/test_file_access_fixture.h"

#include <algorithm>
#include <thread>

class RotatedFileLoggerTest : public FileSystemTest {
protected:
	std::string logs() const { return user_dir() + "/logs"; }
	void put(const std::string &p_name, const std::string &p_bytes) const {
		std::filesystem::create_directories(logs());
		std::ofstream(logs() + "/" + p_name, std::ios::binary) << p_bytes;
	}
	std::string get(const std::string &p_name) const {
		std::ifstream in(logs() + "/" + p_name, std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		return bytes.str();
	}
	std::vector<std::string> names() const {
		std::vector<std::string> out;
		for (const auto &entry : std::filesystem::directory_iterator(logs())) {
			out.push_back(entry.path().filename().string());
		}
		std::sort(out.begin(), out.end());
		return out;
	}
};

TEST_F(RotatedFileLoggerTest, MakesTheFolderAndWritesMessagesWithoutColourCodes) {
	{
		RotatedFileLogger logger("user://logs/./x/../vantor.log", 5);
		log_to(logger, false, "\x1b[1;31mred\x1b[0m %d\n", 5);
		log_to(logger, true, "err\x1b[Kor\n");
	}
	EXPECT_EQ(names(), std::vector<std::string>{"vantor.log"});
	EXPECT_EQ(get("vantor.log"), "red 5\nerror\n");
}

TEST_F(RotatedFileLoggerTest, StripsOnlyCompleteEscapeSequences) {
	const struct {
		const char *in, *out;
	} cases[] = {
	    {"plain", "plain"},
	    {"\x1b[0m", ""},
	    {"a\x1b[38;5;196mb\x1b[mc", "abc"},
	    {"keep \x1b[12", "keep \x1b[12"},
	    {"keep \x1b]0m", "keep \x1b]0m"},
	    {"keep \x1b[1;2 m", "keep \x1b[1;2 m"},
	    {"\x1b[\x1b[1mx", "\x1b[x"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(RotatedFileLogger::strip_ansi(String::utf8(c.in))), c.out) << c.in;
	}
}

TEST_F(RotatedFileLoggerTest, ACountBelowTwoTruncatesTheLogWithoutBackups) {
	for (int max_files : {1, 0, -3}) {
		put("vantor.log", "old run\n");
		{
			RotatedFileLogger logger("user://logs/vantor.log", max_files);
			log_to(logger, false, "new run\n");
		}
		EXPECT_EQ(names(), std::vector<std::string>{"vantor.log"}) << max_files;
		EXPECT_EQ(get("vantor.log"), "new run\n") << max_files;
	}
}

TEST_F(RotatedFileLoggerTest, RotationKeepsTheNewestBackupsAndLeavesOtherFilesAlone) {
	const std::vector<std::string> old = {
	    "vantor2020-01-01T00.00.00.log",
	    "vantor2020-01-02T00.00.00.log",
	    "vantor2020-01-03T00.00.00.log",
	    "vantor2020-01-04T00.00.00.log",
	    "vantor2020-01-05T00.00.00.log",
	    "vantor2020-01-06T00.00.00.log",
	};
	for (const std::string &name : old) {
		put(name, name);
	}
	// Share the prefix and extension, but are not backups.
	const std::vector<std::string> foreign = {"vantor_settings.log", "vantor2020-01-01.log", "vantor2020-01-01T00.00.00.txt"};
	for (const std::string &name : foreign) {
		put(name, "keep");
	}
	put("vantor.log", "previous run\n");
	{ RotatedFileLogger logger("user://logs/vantor.log", 5); }

	std::vector<std::string> backups;
	for (const std::string &name : names()) {
		if (name != "vantor.log" && std::find(foreign.begin(), foreign.end(), name) == foreign.end()) {
			backups.push_back(name);
		}
	}
	ASSERT_EQ(backups.size(), 4u);
	EXPECT_EQ(std::vector<std::string>(backups.begin(), backups.begin() + 3), std::vector<std::string>(old.begin() + 3, old.end()));
	// The fresh backup holds the previous run and sorts after the older ones.
	EXPECT_EQ(get(backups[3]), "previous run\n");
	EXPECT_EQ(get("vantor.log"), "");
	for (const std::string &name : foreign) {
		EXPECT_EQ(get(name), "keep") << name;
	}
}

TEST_F(RotatedFileLoggerTest, BackupNamesFollowTheLogName) {
	const struct {
		const char *log, *name;
		bool backup;
	} cases[] = {
	    {"user://logs/vantor.log", "vantor2026-12-16T06.07.15.log", true},
	    {"user://logs/vantor.log", "vantor2026-12-16T06.07.15.txt", false},
	    {"user://logs/vantor.log", "vantor2026-12-16T06.07.15", false},
	    {"user://logs/vantor.log", "vantor2026-12-16T06:07:15.log", false},
	    {"user://logs/vantor.log", "vantor-2026-12-16T06.07.15.log", false},
	    {"user://logs/vantor.log", "vantor.log", false},
	    {"user://logs/vantor.log", "other2026-12-16T06.07.15.log", false},
	    {"user://logs/run", "run2026-12-16T06.07.15", true},
	    {"user://logs/run", "run2026-12-16T06.07.15.log", false},
	};
	for (const auto &c : cases) {
		RotatedFileLogger logger(c.log, 1);
		EXPECT_EQ(logger.is_backup_name(c.name), c.backup) << c.log << " " << c.name;
	}
}

TEST_F(RotatedFileLoggerTest, ALogWithoutExtensionGetsBackupsWithoutADot) {
	put("run", "previous\n");
	put("run2020-01-01T00.00.00", "oldest");
	put("run2020-01-02T00.00.00", "older");
	{ RotatedFileLogger logger("user://logs/run", 3); }
	const std::vector<std::string> got = names();
	ASSERT_EQ(got.size(), 3u);
	EXPECT_EQ(got[0], "run");
	EXPECT_EQ(got[1], "run2020-01-02T00.00.00");
	EXPECT_EQ(got[2].size(), std::string("run2020-01-02T00.00.00").size());
	EXPECT_EQ(get(got[2]), "previous\n");
}

TEST_F(RotatedFileLoggerTest, WritesMessagesOfAnyLengthWhole) {
	std::string expected;
	{
		RotatedFileLogger logger("user://logs/vantor.log", 1);
		for (size_t len : {size_t(511), size_t(512), size_t(4000)}) {
			const std::string text(len, char('a' + len % 26));
			log_to(logger, false, "%s", text.c_str());
			expected += text;
		}
	}
	EXPECT_EQ(get("vantor.log"), expected);
}

TEST_F(RotatedFileLoggerTest, HonoursThePrintingSwitches) {
	SwitchesScope restore;
	{
		RotatedFileLogger logger("user://logs/vantor.log", 1);
		print_to_stdout_enabled = false;
		log_to(logger, false, "dropped\n");
		log_to(logger, true, "error\n");
		print_to_stdout_enabled = true;
		print_error_messages_enabled = false;
		log_to(logger, true, "dropped\n");
		logger.log_error("f", "a.cpp", 1, "code", "", false, Logger::ERROR_TYPE_ERROR);
		log_to(logger, false, "plain\n");
	}
	EXPECT_EQ(get("vantor.log"), "error\nplain\n");
}

TEST_F(RotatedFileLoggerTest, MessagesFromManyThreadsStayWhole) {
	constexpr int thread_count = 4;
	constexpr int per_thread = 200;
	{
		RotatedFileLogger logger("user://logs/vantor.log", 1);
		std::vector<std::thread> threads;
		for (int t = 0; t < thread_count; t++) {
			threads.emplace_back([&logger, t] {
				const std::string body(100, char('a' + t));
				for (int i = 0; i < per_thread; i++) {
					log_to(logger, false, "%s\n", body.c_str());
				}
			});
		}
		for (std::thread &thread : threads) {
			thread.join();
		}
	}
	std::stringstream in(get("vantor.log"));
	int count = 0;
	for (std::string line; std::getline(in, line); count++) {
		ASSERT_EQ(line.size(), 100u);
		EXPECT_EQ(line, std::string(100, line[0]));
	}
	EXPECT_EQ(count, thread_count * per_thread);
}
