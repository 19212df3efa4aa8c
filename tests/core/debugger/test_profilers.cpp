#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/local_debugger.h"
#include "core/debugger/script_debugger.h"

#include "tests/core/object/test_objects.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace profiler_test {

std::vector<std::string> calls;

std::string args_text(const Variant **p_args, int p_count) {
	std::string text;
	for (int i = 0; i < p_count; i++) {
		text += (i ? ", " : "") + u8(p_args[i]->stringify());
	}
	return text;
}

// Answers every hook a profiler may call, and records it.
class HookScript : public InertScriptInstance {
public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_count, Callable::CallError &r_error) override {
		const std::string name = u8(String(p_method));
		if (name != "_toggle" && name != "_add_frame" && name != "_tick") {
			return InertScriptInstance::callp(p_method, p_args, p_count, r_error);
		}
		calls.push_back("script " + name + "(" + args_text(p_args, p_count) + ")");
		r_error.error = Callable::CallError::CALL_OK;
		return Variant();
	}
};

// Overrides only toggle, as the servers' script profiler does.
class ToggleOnlyProfiler : public EngineProfiler {
	VNCLASS(ToggleOnlyProfiler, EngineProfiler);

public:
	void toggle(bool p_enable, const Array &p_opts) override {
		calls.push_back(std::string("native toggle ") + (p_enable ? "on " : "off ") + u8(Variant(p_opts).stringify()));
	}
};

// An active debugger that does nothing with its traffic.
class QuietDebugger : public EngineDebugger {
public:
	QuietDebugger() {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}
};

class EngineProfilerTest : public ::testing::Test {
protected:
	TestOS os;
	void SetUp() override {
		EngineDebugger::deinitialize();
		memnew(QuietDebugger);
		calls.clear();
	}
	void TearDown() override { EngineDebugger::deinitialize(); }
	static EngineDebugger *debugger() { return EngineDebugger::get_singleton(); }
};

Array one(const Variant &p_value) {
	Array array;
	array.push_back(p_value);
	return array;
}

} // namespace profiler_test

using namespace profiler_test;

TEST_F(EngineProfilerTest, BoundProfilerReceivesTheDebuggersCallsThroughItsHooks) {
	Ref<EngineProfiler> profiler = Ref<EngineProfiler>::instantiate();
	profiler->set_script_instance(memnew(HookScript));
	ASSERT_EQ(profiler->bind("mine"), OK);
	EXPECT_TRUE(profiler->is_bound());
	EXPECT_TRUE(EngineDebugger::has_profiler("mine"));
	EXPECT_FALSE(EngineDebugger::is_profiling("mine"));

	debugger()->profiler_enable("mine", true, one(1));
	EngineDebugger::profiler_add_frame_data("mine", one("frame"));
	debugger()->iteration(2000000, 500000, 250000, 0.125);
	EXPECT_EQ(calls, (std::vector<std::string>{"script _toggle(true, [1])", "script _add_frame([\"frame\"])", "script _tick(2.0, 0.5, 0.25, 0.125)"}));
}

TEST_F(EngineProfilerTest, AnOverriddenToggleLeavesTheOtherHooksToTheBase) {
	Ref<ToggleOnlyProfiler> profiler = Ref<ToggleOnlyProfiler>::instantiate();
	profiler->set_script_instance(memnew(HookScript));
	ASSERT_EQ(profiler->bind("servers"), OK);
	debugger()->profiler_enable("servers", true, one(2));
	EngineDebugger::profiler_add_frame_data("servers", one(3));
	debugger()->iteration(1000000, 0, 0, 0.5);
	EXPECT_EQ(calls, (std::vector<std::string>{"native toggle on [2]", "script _add_frame([3])", "script _tick(1.0, 0.0, 0.0, 0.5)"}));
}

TEST_F(EngineProfilerTest, HooksNobodyDefinesDoNothingQuietly) {
	Ref<EngineProfiler> profiler = Ref<EngineProfiler>::instantiate();
	ASSERT_EQ(profiler->bind("plain"), OK);
	ErrorCapture errors;
	debugger()->profiler_enable("plain", true);
	EngineDebugger::profiler_add_frame_data("plain", one(1));
	debugger()->iteration(1, 1, 1, 1.0);
	debugger()->profiler_enable("plain", false);
	EXPECT_EQ(errors.count(), 0u);
	EXPECT_FALSE(EngineDebugger::is_profiling("plain"));
}

TEST_F(EngineProfilerTest, BindAndUnbindFollowTheRegistration) {
	Ref<EngineProfiler> profiler = Ref<EngineProfiler>::instantiate();
	{
		ErrorCapture errors;
		EXPECT_EQ(profiler->unbind(), ERR_UNCONFIGURED);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].error, "Condition \"!is_bound()\" is true. Returning: ERR_UNCONFIGURED");
	}
	ASSERT_EQ(profiler->bind("first"), OK);
	{
		ErrorCapture errors;
		EXPECT_EQ(profiler->bind("second"), ERR_ALREADY_IN_USE);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].error, "Condition \"is_bound()\" is true. Returning: ERR_ALREADY_IN_USE");
	}
	EXPECT_FALSE(EngineDebugger::has_profiler("second"));
	EXPECT_EQ(profiler->unbind(), OK);
	EXPECT_FALSE(profiler->is_bound());
	EXPECT_FALSE(EngineDebugger::has_profiler("first"));
	EXPECT_EQ(profiler->bind("second"), OK);
	EXPECT_EQ(profiler->get_bound_name(), "second");
	EXPECT_TRUE(EngineDebugger::has_profiler("second"));

	// A name another profiler holds: the debugger refuses, bind still succeeds.
	Ref<EngineProfiler> other = Ref<EngineProfiler>::instantiate();
	ErrorCapture errors;
	EXPECT_EQ(other->bind("second"), OK);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.reports[0].message, "Profiler already registered: 'second'.");
	EXPECT_TRUE(other->is_bound());
}

TEST_F(EngineProfilerTest, ReleasingTheLastReferenceSwitchesOffAndUnregisters) {
	{
		Ref<EngineProfiler> profiler = Ref<EngineProfiler>::instantiate();
		profiler->set_script_instance(memnew(HookScript));
		ASSERT_EQ(profiler->bind("temp"), OK);
		debugger()->profiler_enable("temp", true, one(9));
		calls.clear();
	}
	EXPECT_EQ(calls, (std::vector<std::string>{"script _toggle(false, [])"}));
	EXPECT_FALSE(EngineDebugger::has_profiler("temp"));
}

namespace profiler_test {

// Hands the profiler fixed records and counts the profiling switches.
class RecordLanguage : public ScriptLanguage {
	VNCLASS(RecordLanguage, ScriptLanguage);

public:
	String name;
	std::vector<ScriptLanguageExtensionProfilingInfo> frame;
	std::vector<ScriptLanguageExtensionProfilingInfo> accumulated;
	std::vector<int> rooms; // the room each gather offered
	int starts = 0;
	int stops = 0;

	String get_name() const override { return name; }
	String get_type() const override { return name + "Script"; }
	String get_extension() const override { return name.to_lower(); }
	void init() override {}
	void finish() override {}
	void profiling_start() override { starts++; }
	void profiling_stop() override { stops++; }
	int profiling_get_frame_data(ScriptLanguageExtensionProfilingInfo *p_info, int p_max) override { return copy(frame, p_info, p_max); }
	int profiling_get_accumulated_data(ScriptLanguageExtensionProfilingInfo *p_info, int p_max) override { return copy(accumulated, p_info, p_max); }

	int copy(const std::vector<ScriptLanguageExtensionProfilingInfo> &p_records, ScriptLanguageExtensionProfilingInfo *p_info, int p_max) {
		rooms.push_back(p_max);
		int count = 0;
		for (; count < p_max && count < int(p_records.size()); count++) {
			p_info[count] = p_records[count];
		}
		return count;
	}
};

ScriptLanguageExtensionProfilingInfo record(const char *p_signature, uint64_t p_calls, uint64_t p_total, uint64_t p_self) {
	ScriptLanguageExtensionProfilingInfo info;
	info.signature = StringName(p_signature);
	info.call_count = p_calls;
	info.total_time = p_total;
	info.self_time = p_self;
	return info;
}

class ScriptsProfilerTest : public ::testing::Test {
protected:
	TestOS os;
	RecordLanguage *first = nullptr;
	RecordLanguage *second = nullptr;

	void SetUp() override {
		os.take_clock(5000000);
		EngineDebugger::deinitialize();
		first = memnew(RecordLanguage);
		first->name = "First";
		second = memnew(RecordLanguage);
		second->name = "Second";
		ASSERT_EQ(ScriptServer::register_language(first), OK);
		ASSERT_EQ(ScriptServer::register_language(second), OK);
		EngineDebugger::initialize("local://", false, false, Vector<String>());
	}
	void TearDown() override {
		EngineDebugger::deinitialize();
		ScriptServer::unregister_language(first);
		ScriptServer::unregister_language(second);
		memdelete(first);
		memdelete(second);
	}

	static std::vector<std::string> texts(const PrintLineCapture &p_capture) {
		std::vector<std::string> out;
		for (const PrintLineCapture::Line &line : p_capture.lines) {
			out.push_back(line.text);
		}
		return out;
	}
	static LocalDebugger *local() { return static_cast<LocalDebugger *>(EngineDebugger::get_singleton()); }
};

} // namespace profiler_test

using namespace profiler_test;

TEST_F(ScriptsProfilerTest, SwitchingOnStartsEveryLanguageAndSizesTheTable) {
	PrintLineCapture printed;
	local()->profiler_enable("scripts", true);
	EXPECT_EQ(first->starts, 1);
	EXPECT_EQ(second->starts, 1);
	EXPECT_EQ(texts(printed), std::vector<std::string>{"BEGIN PROFILING"});
	EXPECT_EQ(local()->get_scripts_profiler()->get_record_room(), ScriptsProfiler::MAX_RECORDS);

	first->accumulated = {record("a", 1, 30, 10), record("b", 2, 40, 20)};
	second->accumulated = {record("c", 3, 5, 5)};
	local()->profiler_enable("scripts", false);
	EXPECT_EQ(first->stops, 1);
	EXPECT_EQ(second->stops, 1);
	EXPECT_EQ(texts(printed), (std::vector<std::string>{"BEGIN PROFILING", "ACCUMULATED: total: 0.000035", "0:b", "\ttotal: 0.00004/114 % \tself: 0.00002/57 % tcalls: 2", "1:a", "\ttotal: 0.00003/85 % \tself: 0.00001/28 % tcalls: 1", "2:c", "\ttotal: 0.000005/14 % \tself: 0.000005/14 % tcalls: 3"}));
}

TEST_F(ScriptsProfilerTest, FrameTablesAtMostOncePerSecond) {
	local()->profiler_enable("scripts", true);
	first->frame = {record("f", 1, 1500000, 500000)};
	PrintLineCapture printed;
	os.controlled_ticks_usec += 500000;
	local()->iteration(3000000, 0, 0, 0.0);
	EXPECT_TRUE(printed.lines.empty()); // half a second after creation
	os.controlled_ticks_usec += 500000;
	local()->iteration(3000000, 0, 0, 0.0);
	EXPECT_EQ(texts(printed), (std::vector<std::string>{"FRAME: total: 3.0 script: 0.5/16 %", "0:f", "\ttotal: 1.5/50 % \tself: 0.5/16 % tcalls: 1"}));
	os.controlled_ticks_usec += 999999;
	local()->iteration(3000000, 0, 0, 0.0);
	EXPECT_EQ(printed.lines.size(), 3u);
	os.controlled_ticks_usec += 1;
	local()->iteration(3000000, 0, 0, 0.0);
	EXPECT_EQ(printed.lines.size(), 6u);
}

TEST_F(ScriptsProfilerTest, RecordsPrintByTotalTimeLargestFirst) {
	local()->profiler_enable("scripts", true);
	first->frame = {record("five", 1, 5, 0), record("nine", 1, 9, 0)};
	second->frame = {record("seven", 1, 7, 0)};
	os.controlled_ticks_usec += 1000000;
	PrintLineCapture printed;
	local()->iteration(1000000, 0, 0, 0.0);
	const std::vector<std::string> lines = texts(printed);
	ASSERT_EQ(lines.size(), 7u);
	EXPECT_EQ(lines[1], "0:nine");
	EXPECT_EQ(lines[3], "1:seven");
	EXPECT_EQ(lines[5], "2:five");
}

TEST_F(ScriptsProfilerTest, ZeroTotalsPrintZeroPercentInsteadOfDividing) {
	local()->profiler_enable("scripts", true);
	os.controlled_ticks_usec += 1000000;
	PrintLineCapture printed;
	local()->iteration(0, 0, 0, 0.0); // a frame of no time and no records
	first->accumulated = {record("idle", 4, 0, 0)};
	local()->profiler_enable("scripts", false);
	EXPECT_EQ(texts(printed), (std::vector<std::string>{"FRAME: total: 0.0 script: 0.0/0 %", "ACCUMULATED: total: 0.0", "0:idle", "\ttotal: 0.0/0 % \tself: 0.0/0 % tcalls: 4"}));
}

TEST_F(ScriptsProfilerTest, ALanguageThatFillsTheTableLeavesNoRoomPastItsEnd) {
	local()->profiler_enable("scripts", true);
	first->accumulated.assign(ScriptsProfiler::MAX_RECORDS, record("x", 1, 1, 1));
	second->accumulated = {record("y", 1, 2, 2)};
	PrintLineCapture printed;
	// 65537 lines: kept off the console.
	const PrintOSRouteFunc console = print_os_route;
	print_os_route = [](PrintOSStream, const char *) {};
	local()->profiler_enable("scripts", false);
	print_os_route = console;
	EXPECT_EQ(first->rooms, std::vector<int>{ScriptsProfiler::MAX_RECORDS});
	EXPECT_TRUE(second->rooms.empty());
	EXPECT_EQ(printed.lines.size(), size_t(1 + 2 * ScriptsProfiler::MAX_RECORDS));
}

TEST_F(ScriptsProfilerTest, DestroyingTheDebuggerPrintsTheAccumulatedTable) {
	local()->profiler_enable("scripts", true);
	first->accumulated = {record("last", 1, 1000000, 1000000)};
	PrintLineCapture printed;
	EngineDebugger::deinitialize();
	EXPECT_EQ(texts(printed), (std::vector<std::string>{"ACCUMULATED: total: 1.0", "0:last", "\ttotal: 1.0/100 % \tself: 1.0/100 % tcalls: 1"}));
	EXPECT_EQ(first->stops, 1);
}

namespace profiler_test {

// Answers as the monitor singleton does, from tables.
class FakePerformance : public Object {
	VNCLASS(FakePerformance, Object);

public:
	int monitor_max = 3;
	Array custom_names;
	PackedInt32Array custom_types;
	HashMap<StringName, Variant> custom_values;
	uint64_t modification_time = 0;

	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("MONITOR_MAX")) {
			r_ret = monitor_max;
			return true;
		}
		return false;
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int p_count, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		if (p_method == StringName("get_custom_monitor_names")) {
			return custom_names;
		}
		if (p_method == StringName("get_custom_monitor_types")) {
			return custom_types;
		}
		if (p_method == StringName("get_monitor_modification_time")) {
			return int64_t(modification_time);
		}
		if (p_method == StringName("get_monitor") && p_count == 1) {
			return int(*p_args[0]) * 10.0;
		}
		if (p_method == StringName("get_custom_monitor") && p_count == 1) {
			return custom_values[StringName(*p_args[0])];
		}
		return Object::callp(p_method, p_args, p_count, r_error);
	}

	void add_custom(const char *p_name, const Variant &p_value, uint64_t p_time) {
		custom_names.push_back(StringName(p_name));
		custom_types.push_back(custom_types.size());
		custom_values[StringName(p_name)] = p_value;
		modification_time = p_time;
	}
};

// Records the messages the performance profiler sends.
class MessageLog : public EngineDebugger {
public:
	std::vector<std::string> messages;
	MessageLog() {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
	void send_message(const String &p_msg, const Array &p_data) override { messages.push_back(u8(p_msg) + " " + u8(Variant(p_data).stringify())); }
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}
};

} // namespace profiler_test

class PerformanceProfilerTest : public ::testing::Test {
protected:
	TestOS os;
	FakePerformance *performance = nullptr;
	MessageLog *log = nullptr;
	Ref<PerformanceProfiler> profiler;

	void SetUp() override {
		os.take_clock(0);
		EngineDebugger::deinitialize();
		log = memnew(MessageLog);
		performance = memnew(FakePerformance);
		profiler = Ref<PerformanceProfiler>::instantiate(performance);
		ASSERT_EQ(profiler->bind("performance"), OK);
		log->profiler_enable("performance", true);
	}
	void TearDown() override {
		profiler.unref();
		EngineDebugger::deinitialize();
		memdelete(performance);
	}
	// One frame, a number of milliseconds after the previous one.
	void frame_after(uint64_t p_msec) {
		os.controlled_ticks_usec += p_msec * 1000;
		log->iteration(16000, 0, 0, 0.0);
	}
};

TEST_F(PerformanceProfilerTest, SendsTheMonitorsAtMostOnceASecond) {
	frame_after(999);
	EXPECT_TRUE(log->messages.empty());
	frame_after(1);
	EXPECT_EQ(log->messages, std::vector<std::string>{"performance:profile_frame [0.0, 10.0, 20.0]"});
	frame_after(500);
	frame_after(499);
	EXPECT_EQ(log->messages.size(), 1u);
	frame_after(1);
	EXPECT_EQ(log->messages.size(), 2u);
}

TEST_F(PerformanceProfilerTest, ChangedCustomMonitorsAreAnnouncedBeforeTheirValues) {
	performance->add_custom("game/enemies", 7, 1500000);
	performance->add_custom("game/speed", 2.5, 1500000);
	frame_after(1000);
	EXPECT_EQ(log->messages, (std::vector<std::string>{"performance:profile_names [[&\"game/enemies\", &\"game/speed\"], [0, 1]]", "performance:profile_frame [0.0, 10.0, 20.0, 7, 2.5]"}));

	// Unchanged: values only.
	frame_after(1000);
	EXPECT_EQ(log->messages.size(), 3u);
	EXPECT_EQ(log->messages[2], "performance:profile_frame [0.0, 10.0, 20.0, 7, 2.5]");
}

TEST_F(PerformanceProfilerTest, ANonNumericCustomMonitorIsReportedAndSentAsNil) {
	performance->add_custom("game/name", "hero", 10);
	ErrorCapture errors;
	frame_after(1000);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.reports[0].error, "Value of custom monitor 'game/name' is not a number.");
	ASSERT_EQ(log->messages.size(), 2u);
	EXPECT_EQ(log->messages[1], "performance:profile_frame [0.0, 10.0, 20.0, <null>]");
}

TEST_F(PerformanceProfilerTest, SwitchedOffItSendsNothing) {
	log->profiler_enable("performance", false);
	frame_after(5000);
	EXPECT_TRUE(log->messages.empty());
	log->profiler_enable("performance", true);
	frame_after(0);
	EXPECT_EQ(log->messages.size(), 1u);
}
