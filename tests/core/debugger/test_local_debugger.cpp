#include "core/debugger/local_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/main_loop.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace local_debugger_test {

struct Frame {
	const char *source;
	int line;
	const char *function;
};

// A language stopped in a fixed stack; it answers the debugger's queries
// from tables and records the expressions it is asked to evaluate.
class StackLanguage : public ScriptLanguage {
	VNCLASS(StackLanguage, ScriptLanguage);

public:
	std::vector<Frame> frames = {{"res://a.vn", 10, "inner"}, {"res://b.vn", 20, "middle"}, {"res://c.vn", 30, "outer"}};
	std::vector<std::string> evaluated;

	String get_name() const override { return "Stack"; }
	String get_type() const override { return "StackScript"; }
	String get_extension() const override { return "stk"; }
	void init() override {}
	void finish() override {}

	String debug_get_error() const override { return "Breakpoint"; }
	int debug_get_stack_level_count() const override { return int(frames.size()); }
	int debug_get_stack_level_line(int p_level) const override { return frames[p_level].line; }
	String debug_get_stack_level_function(int p_level) const override { return frames[p_level].function; }
	String debug_get_stack_level_source(int p_level) const override { return frames[p_level].source; }
	void debug_get_stack_level_locals(int p_level, List<String> *r_locals, List<Variant> *r_values, int, int) override {
		r_locals->push_back("level");
		r_values->push_back(p_level);
		r_locals->push_back("text");
		r_values->push_back("one\ntwo\nthree");
	}
	void debug_get_stack_level_members(int p_level, List<String> *r_members, List<Variant> *r_values, int, int) override {
		r_members->push_back("member_of");
		r_values->push_back(p_level);
	}
	void debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int, int) override {
		r_globals->push_back("global");
		r_values->push_back(true);
	}
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override {
		evaluated.push_back(std::to_string(p_level) + "|" + u8(p_expression) + "|" + std::to_string(p_max_subitems) + "|" + std::to_string(p_max_depth));
		return "value of " + p_expression;
	}
};

// Serves the given lines one per read, as a terminal would, then the end.
struct ScriptedInput {
	std::vector<std::string> lines;
	size_t next = 0;
	int reads = 0;

	static String read(void *p_user, int64_t p_buffer_size) {
		ScriptedInput *self = static_cast<ScriptedInput *>(p_user);
		EXPECT_EQ(p_buffer_size, 1024);
		self->reads++;
		if (self->next >= self->lines.size()) {
			return String();
		}
		return String::utf8((self->lines[self->next++] + "\n").c_str());
	}
};

} // namespace local_debugger_test

using namespace local_debugger_test;

namespace {

// A main loop that answers as the scene tree and counts quit calls.
class QuitCountingLoop : public MainLoop {
	VNCLASS(QuitCountingLoop, MainLoop);

public:
	String class_name = "SceneTree";
	int quits = 0;

	String get_class() const override { return class_name; }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("quit") && p_argcount == 0) {
			quits++;
			r_error.error = Callable::CallError::CALL_OK;
			return Variant();
		}
		return MainLoop::callp(p_method, p_args, p_argcount, r_error);
	}
};

const std::vector<std::string> header = {"\nDebugger Break, Reason: 'Breakpoint'", "*Frame 0 - res://a.vn:10 in function 'inner'", "Enter \"help\" for assistance."};
const char *const frame0 = "*Frame 0 - res://a.vn:10 in function 'inner'";
const char *const frame1 = "*Frame 1 - res://b.vn:20 in function 'middle'";
const char *const frame2 = "*Frame 2 - res://c.vn:30 in function 'outer'";
const char *const invalid = "Error: Invalid command, enter \"help\" for assistance.";

} // namespace

class LocalDebuggerTest : public ::testing::Test {
protected:
	TestOS os;
	StackLanguage *language = nullptr;
	ScriptedInput input;

	void SetUp() override {
		EngineDebugger::deinitialize();
		language = memnew(StackLanguage);
		EngineDebugger::initialize("local://", false, false, Vector<String>());
		ASSERT_NE(local(), nullptr);
		local()->set_line_reader(ScriptedInput::read, &input);
	}
	void TearDown() override {
		// The stepping counters are the thread's own and outlive the debugger.
		script()->set_depth(-1);
		script()->set_lines_left(-1);
		EngineDebugger::deinitialize();
		memdelete(language);
	}

	static LocalDebugger *local() { return static_cast<LocalDebugger *>(EngineDebugger::get_singleton()); }
	static ScriptDebugger *script() { return EngineDebugger::get_script_debugger(); }

	// Feeds the commands to one break and returns what it printed.
	std::vector<std::string> session(const std::vector<std::string> &p_commands, bool p_error_break = false) {
		input.lines = p_commands;
		input.next = 0;
		PrintLineCapture capture;
		script()->enter_break(language, true, p_error_break);
		std::vector<std::string> printed;
		for (const PrintLineCapture::Line &line : capture.lines) {
			printed.push_back(line.text);
		}
		return printed;
	}

	// What a session printed after its header, when it ended at the end of input.
	std::vector<std::string> replies(const std::vector<std::string> &p_commands) {
		std::vector<std::string> printed = session(p_commands);
		EXPECT_EQ(input.next, p_commands.size());
		if (printed.size() < header.size() || !std::equal(header.begin(), header.end(), printed.begin())) {
			ADD_FAILURE() << "no break header";
			return printed;
		}
		return std::vector<std::string>(printed.begin() + header.size(), printed.end());
	}
};

TEST_F(LocalDebuggerTest, StartsFromTheLocalUriWithTheScriptsProfiler) {
	EXPECT_TRUE(EngineDebugger::is_active());
	EXPECT_TRUE(EngineDebugger::has_profiler("scripts"));
	EXPECT_FALSE(EngineDebugger::is_profiling("scripts"));
	EngineDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::has_profiler("scripts"));

	// Breakpoints and both switches reach the script debugger before any script runs.
	EngineDebugger::initialize("local://", true, true, Vector<String>{"res://x.vn:3", "res://y.vn:4"});
	ASSERT_NE(script(), nullptr);
	EXPECT_TRUE(script()->is_skipping_breakpoints());
	EXPECT_TRUE(script()->is_ignoring_error_breaks());
	EXPECT_TRUE(script()->is_breakpoint(3, "res://x.vn"));
	EXPECT_TRUE(script()->is_breakpoint(4, "res://y.vn"));
	local()->set_line_reader(ScriptedInput::read, &input);
}

TEST_F(LocalDebuggerTest, CommandsAnswerAsTheTableSays) {
	struct Case {
		std::vector<std::string> commands;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
	    // The long form of the backtrace is "breakpoint"; "backtrace" is no command.
	    {{"breakpoint"}, {frame0, " Frame 1 - res://b.vn:20 in function 'middle'", " Frame 2 - res://c.vn:30 in function 'outer'"}},
	    {{"backtrace"}, {invalid}},
	    {{"frame 2", "bt"}, {frame2, " Frame 0 - res://a.vn:10 in function 'inner'", " Frame 1 - res://b.vn:20 in function 'middle'", frame2}},
	    {{"fr 1", ""}, {frame1, "\nDebugger Break, Reason: 'Breakpoint'", frame1, "Enter \"help\" for assistance."}},
	    {{"fr 3", "fr -1", "frame"}, {"Error: Invalid frame.", "Error: Invalid frame.", frame0}},
	    {{"fr 2", "fred abc"}, {frame2, frame0}},
	    {{"fr 2", "fr  2"}, {frame2, frame0}}, // two spaces: an empty argument
	    {{"set"}, {"\tvariable_prefix="}},
	    {{"setting"}, {"\tvariable_prefix="}},
	    {{"set variable_prefix=\\t", "set", "set variable_prefix="}, {"\tvariable_prefix=\t"}},
	    {{"set verbose=1", "set variable_prefix", "set  x"}, {"Error: Unknown option verbose", "Error: Invalid set format. Use: set key=value", "Error: Invalid set format. Use: set key=value"}},
	    {{"lv", "mv", "gv"}, {"level: 0", "text: one\ntwo\nthree", "member_of: 0", "global: true"}},
	    {{"set variable_prefix=>", "fr 1", "locals", "set variable_prefix="}, {frame1, "level:", ">1", "text:", ">one", ">two", ">three"}},
	    {{"p", "pause", "print"}, {"Usage: print <expression>", "Usage: print <expression>", "Usage: print <expression>"}},
	    {{"fr 1", "p a  +  b"}, {frame1, "value of a  +  b"}},
	    {{"br res://player.vn:42", "br"}, {"Added breakpoint at res://player.vn:42", "Breakpoint(s): 1", "\tres://player.vn:42"}},
	    {{"break C:/game/x.vn:7 ignored"}, {"Added breakpoint at C:/game/x.vn:7"}},
	    {{"br nocolon", "br :12", "brk"}, {"Error: Invalid breakpoint format. Expected [source:line]", "No Breakpoints."}},
	    {{"br a.vn:x", "br a.vn:5", "br b.vn:5", "br c.vn:6", "break"}, {"Added breakpoint at a.vn:0", "Added breakpoint at a.vn:5", "Added breakpoint at b.vn:5", "Added breakpoint at c.vn:6", "Breakpoint(s): 3", "\ta.vn:0", "\ta.vn:5", "\tc.vn:6"}},
	    {{"br a.vn:5", "delete a.vn:9", "delete a.vn:5", "br"}, {"Added breakpoint at a.vn:5", "Removed breakpoint at a.vn:9", "Removed breakpoint at a.vn:5", "No Breakpoints."}},
	    {{"br a.vn:5", "br b.vn:6", "delete", "delete nocolon", "br"}, {"Added breakpoint at a.vn:5", "Added breakpoint at b.vn:6", "Error: Invalid breakpoint format. Expected [source:line]", "No Breakpoints."}},
	    {{"continue now", "backtrace", "help me"}, {invalid, invalid, invalid}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(replies(c.commands), c.expected) << c.commands[0];
	}
	EXPECT_EQ(language->evaluated, std::vector<std::string>{"1|a  +  b|-1|-1"});
}

TEST_F(LocalDebuggerTest, HelpListsEveryCommand) {
	const std::vector<std::string> printed = replies({"h"});
	ASSERT_EQ(printed.size(), 15u);
	EXPECT_EQ(printed[0], "Built-In Debugger command list:\n");
	EXPECT_EQ(printed[2], "\tbt,backtrace\t\t Show stack trace (frames).");
	EXPECT_EQ(printed[14], "\tq,quit\t\t\t Quit application.");
	EXPECT_EQ(replies({"help"}), printed);
}

TEST_F(LocalDebuggerTest, SteppingCommandsSetTheCountersAndResume) {
	struct Case {
		const char *command;
		int depth;
		int lines_left;
	};
	const Case cases[] = {{"s", -1, 1}, {"step", -1, 1}, {"n", 0, 1}, {"next", 0, 1}, {"o", 1, 1}, {"out", 1, 1}, {"c", 7, 7}, {"continue", 7, 7}};
	for (const Case &c : cases) {
		script()->set_depth(7);
		script()->set_lines_left(7);
		script()->insert_breakpoint(5, "kept");
		const std::vector<std::string> printed = session({c.command, "q"});
		EXPECT_EQ(input.next, 1u) << c.command; // left the loop at once
		EXPECT_EQ(printed.size(), header.size()) << c.command;
		EXPECT_EQ(script()->get_depth(), c.depth) << c.command;
		EXPECT_EQ(script()->get_lines_left(), c.lines_left) << c.command;
		EXPECT_TRUE(script()->is_breakpoint(5, "kept")) << c.command;
	}
}

TEST_F(LocalDebuggerTest, QuitAndEndOfInputDropBreakpointsAndEndTheSceneTree) {
	QuitCountingLoop *loop = memnew(QuitCountingLoop);
	os.set_main_loop(loop);
	for (const std::vector<std::string> &commands : {std::vector<std::string>{"q"}, std::vector<std::string>{"quit"}, std::vector<std::string>{}}) {
		script()->insert_breakpoint(5, "a.vn");
		script()->set_depth(3);
		script()->set_lines_left(3);
		EXPECT_EQ(replies(commands), std::vector<std::string>{});
		EXPECT_TRUE(script()->get_breakpoints().is_empty());
		EXPECT_EQ(script()->get_depth(), -1);
		EXPECT_EQ(script()->get_lines_left(), -1);
	}
	EXPECT_EQ(loop->quits, 3);

	// Any other main loop keeps running.
	loop->class_name = "MainLoop";
	EXPECT_EQ(replies({"q"}), std::vector<std::string>{});
	EXPECT_EQ(loop->quits, 3);
	os.set_main_loop(nullptr);
	memdelete(loop);
}

TEST_F(LocalDebuggerTest, FinishStepsSilentlyUntilTheCallerRuns) {
	EXPECT_EQ(session({"fin"}).size(), header.size());
	EXPECT_EQ(local()->get_target_function(), "middle");
	EXPECT_EQ(script()->get_depth(), 0);
	EXPECT_EQ(script()->get_lines_left(), 1);

	// Still in "inner": no output, no prompt, one more line.
	script()->set_lines_left(0);
	input.reads = 0;
	EXPECT_EQ(session({}), std::vector<std::string>{});
	EXPECT_EQ(input.reads, 0);
	EXPECT_EQ(script()->get_lines_left(), 1);

	// The caller runs: the break shows again and the target is cleared.
	language->frames.erase(language->frames.begin());
	std::vector<std::string> printed = session({"c"});
	ASSERT_FALSE(printed.empty());
	EXPECT_EQ(printed[1], "*Frame 0 - res://b.vn:20 in function 'middle'");
	EXPECT_EQ(local()->get_target_function(), "");
}

TEST_F(LocalDebuggerTest, FinishWithoutAnotherFunctionStaysAtThePrompt) {
	for (const std::vector<Frame> &frames : {std::vector<Frame>{{"res://a.vn", 1, "only"}}, std::vector<Frame>{{"res://a.vn", 1, "again"}, {"res://a.vn", 9, "again"}}}) {
		language->frames = frames;
		std::vector<std::string> printed = session({"fin", "c"});
		ASSERT_EQ(printed.size(), header.size() + 1);
		EXPECT_EQ(printed.back(), "Error: Reached last frame.");
		EXPECT_EQ(input.next, 2u);
		EXPECT_EQ(local()->get_target_function(), "");
	}
}

TEST_F(LocalDebuggerTest, IgnoredErrorBreaksAndBreaksWithoutLanguageNeverPrompt) {
	script()->set_ignore_error_breaks(true);
	EXPECT_EQ(session({"c"}, true), std::vector<std::string>{});
	EXPECT_EQ(input.reads, 0);
	// Without the switch the same error break shows.
	script()->set_ignore_error_breaks(false);
	EXPECT_EQ(session({"c"}, true).size(), header.size());

	// A break asked for directly has no language to query: reported, resumed.
	input.reads = 0;
	PrintLineCapture printed;
	ErrorCapture errors;
	local()->debug(true, false);
	EXPECT_EQ(errors.count(), 1u);
	EXPECT_EQ(input.reads, 0);
	EXPECT_TRUE(printed.lines.empty());
}

TEST_F(LocalDebuggerTest, BreakpointArgumentsSplitAtTheLastColon) {
	struct Case {
		const char *line;
		const char *source;
		int number;
	};
	const Case cases[] = {
	    {"br res://player.vn:42", "res://player.vn", 42},
	    {"br C:/x.vn:7 trailing", "C:/x.vn", 7},
	    {"br a.vn:x", "a.vn", 0},
	    {"br :12", "", 12},
	    {"br a.vn:99999999999", "a.vn", int(int64_t(99999999999))},
	    {"br", "", 0},
	    {"br nocolon", "", 0},
	};
	PrintLineCapture quiet_unless_no_colon;
	for (const Case &c : cases) {
		const LocalDebugger::BreakpointText parsed = local()->to_breakpoint(c.line);
		EXPECT_EQ(parsed.source, c.source) << c.line;
		EXPECT_EQ(parsed.line, c.number) << c.line;
	}
	// Only the arguments without a colon are reported.
	ASSERT_EQ(quiet_unless_no_colon.lines.size(), 2u);
	EXPECT_EQ(quiet_unless_no_colon.lines[0].text, "Error: Invalid breakpoint format. Expected [source:line]");
	EXPECT_EQ(quiet_unless_no_colon.lines[1].text, "Error: Invalid breakpoint format. Expected [source:line]");
}

TEST_F(LocalDebuggerTest, ErrorsGoToTheEngineReport) {
	ErrorCapture errors;
	local()->send_error("fn", "file.vn", 12, "bad", "worse", false, ERR_HANDLER_SCRIPT);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.reports[0].function, "fn");
	EXPECT_EQ(errors.reports[0].file, "file.vn");
	EXPECT_EQ(errors.reports[0].line, 12);
	EXPECT_EQ(errors.reports[0].error, "bad");
	EXPECT_EQ(errors.reports[0].message, "worse");
	EXPECT_EQ(errors.reports[0].type, int(ERR_HANDLER_SCRIPT));
}
