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
