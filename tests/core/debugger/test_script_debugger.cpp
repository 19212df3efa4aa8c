#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/message_queue.h"
#include "tests/core/object/test_script_fixtures.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the script debugger forwards, and what it can see meanwhile.
class RecordingDebugger : public EngineDebugger {
public:
	ScriptDebugger state;
	std::vector<std::string> calls;
	std::vector<int> stack_sizes_seen;
	std::vector<ScriptLanguage *> languages_seen;
	ScriptLanguage *nested_language = nullptr; // entered from inside the first break

	RecordingDebugger() {
		singleton = this;
		script_debugger = &state;
	}
	~RecordingDebugger() override {
		singleton = nullptr;
		script_debugger = nullptr;
	}

	void send_message(const String &, const Array &) override {}
	void send_error(const String &p_func, const String &, int p_line, const String &p_err, const String &, bool, ErrorHandlerType) override {
		calls.push_back("error " + u8(p_func) + ":" + std::to_string(p_line) + " " + u8(p_err));
		stack_sizes_seen.push_back(int(state.get_error_stack().size()));
	}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		calls.push_back(std::string("break ") + (p_can_continue ? "continue" : "stop") + (p_is_error_breakpoint ? " error" : ""));
		languages_seen.push_back(state.get_break_language());
		if (nested_language) {
			ScriptLanguage *inner = nested_language;
			nested_language = nullptr;
			state.enter_break(inner, true, false);
			languages_seen.push_back(state.get_break_language());
		}
	}
};

ScriptLanguage *fake_language(uintptr_t p_n) {
	return reinterpret_cast<ScriptLanguage *>(p_n * 16); // compared only, never called
}

} // namespace

TEST(ScriptDebuggerTest, BreakpointsAreLineAndSourcePairs) {
	ScriptDebugger debugger;
	debugger.insert_breakpoint(10, "a");
	debugger.insert_breakpoint(10, "a");
	EXPECT_TRUE(debugger.is_breakpoint(10, "a"));
	debugger.remove_breakpoint(10, "a");
	EXPECT_FALSE(debugger.is_breakpoint(10, "a"));
	EXPECT_FALSE(debugger.get_breakpoints().has(10)); // no line keeps an empty set

	debugger.insert_breakpoint(10, "a");
	debugger.insert_breakpoint(10, "b");
	debugger.remove_breakpoint(10, "a");
	EXPECT_FALSE(debugger.is_breakpoint(10, "a"));
	EXPECT_TRUE(debugger.is_breakpoint(10, "b"));
	EXPECT_FALSE(debugger.is_breakpoint(11, "b"));

	ErrorCapture capture;
	debugger.remove_breakpoint(99, "b"); // a line without breakpoints: nothing happens
	debugger.remove_breakpoint(10, "zzz");
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(debugger.is_breakpoint(10, "b"));
	debugger.clear_breakpoints();
	EXPECT_TRUE(debugger.get_breakpoints().is_empty());
	EXPECT_EQ(ScriptDebugger::resolve_breakpoint_source("res://x.vns"), "res://x.vns");
}

TEST(ScriptDebuggerTest, BreakpointsChangeSafelyWhileOtherThreadsTestThem) {
	ScriptDebugger debugger;
	std::thread reader([&] {
		for (int i = 0; i < 20000; i++) {
			(void)debugger.is_breakpoint(i % 64, "s");
		}
	});
	for (int i = 0; i < 20000; i++) {
		debugger.insert_breakpoint(i % 64, "s");
		debugger.remove_breakpoint((i + 32) % 64, "s");
	}
	reader.join();
	int lines = 0;
	for (int line = 0; line < 64; line++) {
		lines += debugger.is_breakpoint(line, "s") ? 1 : 0;
	}
	EXPECT_EQ(lines, int(debugger.get_breakpoints().size()));
}

TEST(ScriptDebuggerTest, SteppingStateBelongsToEachThread) {
	ScriptDebugger debugger;
	EXPECT_EQ(debugger.get_lines_left(), -1);
	EXPECT_EQ(debugger.get_depth(), -1);
	debugger.set_lines_left(3);
	debugger.set_depth(2);
	int other_lines = 0;
	int other_depth = 0;
	std::thread other([&] {
		other_lines = debugger.get_lines_left();
		other_depth = debugger.get_depth();
	});
	other.join();
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(debugger.get_lines_left(), 3);
	debugger.set_lines_left(-1);
	debugger.set_depth(-1);

	debugger.set_skip_breakpoints(true);
	debugger.set_ignore_error_breaks(true);
	EXPECT_TRUE(debugger.is_skipping_breakpoints());
	EXPECT_TRUE(debugger.is_ignoring_error_breaks());
}

TEST(ScriptDebuggerTest, ErrorsLendTheStackForTheReportOnly) {
	RecordingDebugger engine;
	ASSERT_TRUE(EngineDebugger::is_active());
	ScriptDebugger &debugger = *EngineDebugger::get_script_debugger();
	Vector<ScriptLanguage::StackInfo> stack;
	stack.push_back({ "res://a.vns", "_ready", 4 });
	stack.push_back({ "res://b.vns", "go", 9 });
	debugger.forward_error("go", "res://b.vns", 9, "boom", "", false, ERR_HANDLER_SCRIPT, stack);
	debugger.forward_error("f", "res://c.vns", 1, "again", "", false, ERR_HANDLER_ERROR, Vector<ScriptLanguage::StackInfo>());
	EXPECT_EQ(engine.calls, (std::vector<std::string>{ "error go:9 boom", "error f:1 again" }));
	EXPECT_EQ(engine.stack_sizes_seen, (std::vector<int>{ 2, 0 }));
	EXPECT_TRUE(debugger.get_error_stack().is_empty());
}

TEST(ScriptDebuggerTest, ANestedBreakRestoresTheOuterLanguage) {
	RecordingDebugger engine;
	ScriptDebugger &debugger = *EngineDebugger::get_script_debugger();
	engine.nested_language = fake_language(2);
	debugger.enter_break(fake_language(1), false, true);
	EXPECT_EQ(engine.calls, (std::vector<std::string>{ "break stop error", "break continue" }));
	// Inside the outer break, then inside the inner, then back in the outer.
	EXPECT_EQ(engine.languages_seen, (std::vector<ScriptLanguage *>{ fake_language(1), fake_language(2), fake_language(1) }));
	EXPECT_EQ(debugger.get_break_language(), nullptr);
}

TEST(ScriptDebuggerTest, ForwardingWithoutADebuggerIsRefused) {
	ASSERT_FALSE(EngineDebugger::is_active());
	ScriptDebugger debugger;
	ErrorCapture capture;
	debugger.enter_break(fake_language(1), true, false);
	debugger.forward_error("f", "x", 1, "e", "", false, ERR_HANDLER_ERROR, Vector<ScriptLanguage::StackInfo>());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(debugger.get_break_language(), nullptr);
}

// A new script tells the script debugger its language through a deferred
// call, and only while a debugger with a script debugger is active at both
// ends; the thread's own queue takes the call.
TEST(ScriptDebuggerTest, NewScriptsSetTheBreakLanguageOnceTheQueueRuns) {
	struct Case {
		const char *name;
		bool active_at_creation;
		bool active_at_flush;
		bool expect_queued;
		bool expect_set;
	};
	const Case cases[] = {
	    {"active throughout", true, true, true, true},
	    {"no debugger", false, false, false, false},
	    {"debugger gone before the call runs", true, false, true, false},
	    {"debugger started after creation", false, true, false, false},
	};
	script_test::TableScriptLanguage language;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CallQueue queue;
		MessageQueue::set_thread_override(&queue);
		ScriptDebugger probe;
		probe.set_break_language(nullptr);
		Ref<script_test::TableScript> script;
		{
			std::unique_ptr<RecordingDebugger> debugger;
			if (c.active_at_creation) {
				debugger = std::make_unique<RecordingDebugger>();
			}
			script = Ref<script_test::TableScript>::instantiate();
			script->language = &language;
		}
		EXPECT_EQ(queue.has_pending_messages(), c.expect_queued);
		{
			std::unique_ptr<RecordingDebugger> debugger;
			if (c.active_at_flush) {
				debugger = std::make_unique<RecordingDebugger>();
			}
			EXPECT_EQ(queue.flush(), OK);
			EXPECT_EQ(probe.get_break_language(), c.expect_set ? &language : nullptr);
		}
		MessageQueue::set_thread_override(nullptr);
		probe.set_break_language(nullptr);
	}
}
