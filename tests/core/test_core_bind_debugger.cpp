// The script face of the engine debugger, with and without a debugger.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/callable_method_pointer.h"
#include "core/register_core_types.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_object_call;

namespace test_core_bind_debugger {

std::vector<std::string> seen;

// The active debugger behind the script face; it records what reaches it.
class ScriptFacingDebugger : public ::EngineDebugger {
public:
	ScriptLanguage *language_in_break = nullptr;
	ScriptFacingDebugger() {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
	void poll_events(bool p_idle) override { seen.push_back(p_idle ? "poll idle" : "poll"); }
	void send_message(const String &p_msg, const Array &p_data) override { seen.push_back("message " + u8(p_msg) + " " + u8(Variant(p_data).stringify())); }
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		language_in_break = get_script_debugger()->get_break_language();
		seen.push_back(std::string("debug ") + (p_can_continue ? "true " : "false ") + (p_is_error_breakpoint ? "true" : "false"));
	}
};

class RecordingProfiler : public EngineProfiler {
	VNCLASS(RecordingProfiler, EngineProfiler);

public:
	void toggle(bool p_enable, const Array &p_opts) override { seen.push_back(std::string("toggle ") + (p_enable ? "on " : "off ") + u8(Variant(p_opts).stringify())); }
};

// Capture targets: a bool answer, and an answer that is not one.
class CaptureTarget : public Object {
	VNCLASS(CaptureTarget, Object);

public:
	bool handle(const String &p_msg, const Array &p_data) {
		seen.push_back("capture " + u8(p_msg) + " " + u8(Variant(p_data).stringify()));
		return p_msg == "mine";
	}
	String not_bool(const String &, const Array &) { return "yes"; }
};

class CoreBindDebuggerTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;

	void SetUp() override {
		register_core_types();
		::EngineDebugger::deinitialize();
		seen.clear();
	}
	void TearDown() override {
		::EngineDebugger::deinitialize();
		unregister_core_types();
	}
	static CoreBind::EngineDebugger *bind() { return CoreBind::EngineDebugger::get_singleton(); }
};

} // namespace test_core_bind_debugger

using namespace test_core_bind_debugger;

TEST_F(CoreBindDebuggerTest, PublishedWithItsMethodsInOrderAndUnnamedArguments) {
	ASSERT_NE(bind(), nullptr);
	EXPECT_EQ(::Engine::get_singleton()->get_singleton_object("EngineDebugger"), bind());
	EXPECT_TRUE(ClassDB::can_instantiate("EngineDebugger"));
	const char *const methods[] = {"is_active", "register_profiler", "unregister_profiler", "is_profiling", "has_profiler", "profiler_add_frame_data", "profiler_enable", "register_message_capture", "unregister_message_capture", "has_capture", "line_poll", "send_message", "debug", "script_debug", "set_lines_left", "get_lines_left", "set_depth", "get_depth", "is_breakpoint", "is_skipping_breakpoints", "insert_breakpoint", "remove_breakpoint", "clear_breakpoints"};
	List<MethodInfo> listed;
	ClassDB::get_method_list("EngineDebugger", &listed, true);
	std::vector<std::string> names;
	for (const MethodInfo &info : listed) {
		names.push_back(u8(info.name));
		for (const PropertyInfo &argument : info.arguments) {
			EXPECT_FALSE(argument.name.begins_with("p_")) << names.back();
		}
	}
	EXPECT_EQ(names, std::vector<std::string>(std::begin(methods), std::end(methods)));
	for (const char *name : {"get_lines_left", "get_depth", "is_breakpoint", "is_skipping_breakpoints"}) {
		EXPECT_TRUE(ClassDB::get_method("EngineDebugger", name)->is_const()) << name;
	}
}

TEST_F(CoreBindDebuggerTest, WithoutADebuggerEveryCallIsRefusedWithItsMessage) {
	EXPECT_FALSE(bind()->is_active());
	struct Case {
		void (*call)(CoreBind::EngineDebugger *);
		const char *error;
		const char *message;
	};
	const Case cases[] = {
	    {[](CoreBind::EngineDebugger *p_d) { p_d->send_message("m", Array()); }, "Condition \"!::EngineDebugger::is_active()\" is true.", "Can't send message. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->debug(); }, "Condition \"!::EngineDebugger::is_active()\" is true.", "Can't send debug. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->line_poll(); }, "Condition \"!::EngineDebugger::is_active()\" is true.", "Can't poll. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->script_debug(nullptr); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true.", "Can't send debug. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->set_lines_left(1); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true.", "Can't set lines left. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { EXPECT_EQ(p_d->get_lines_left(), 0); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0", "Can't get lines left. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->set_depth(1); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true.", "Can't set depth. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { EXPECT_EQ(p_d->get_depth(), 0); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0", "Can't get depth. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { EXPECT_FALSE(p_d->is_breakpoint(1, "a")); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: false", "Can't check breakpoint. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { EXPECT_FALSE(p_d->is_skipping_breakpoints()); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: false", "Can't check skipping breakpoint. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->insert_breakpoint(1, "a"); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true.", "Can't insert breakpoint. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->remove_breakpoint(1, "a"); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true.", "Can't remove breakpoint. No active debugger"},
	    {[](CoreBind::EngineDebugger *p_d) { p_d->clear_breakpoints(); }, "Condition \"!::EngineDebugger::get_script_debugger()\" is true.", "Can't clear breakpoints. No active debugger"},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call(bind());
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	ErrorCapture quiet;
	bind()->profiler_enable("anything", true);
	EXPECT_EQ(quiet.count(), 0u);
}

TEST_F(CoreBindDebuggerTest, CallsByNameReachTheActiveDebuggerWithTheirDefaults) {
	memnew(ScriptFacingDebugger);
	ScriptFacingDebugger *active = static_cast<ScriptFacingDebugger *>(::EngineDebugger::get_singleton());
	EXPECT_EQ(call_ok(bind(), "is_active"), Variant(true));
	call_ok(bind(), "debug");
	call_ok(bind(), "send_message", {"hello", Array()});
	call_ok(bind(), "script_debug", {Variant()}); // only the language given
	EXPECT_EQ(seen, (std::vector<std::string>{"debug true false", "message hello []", "debug true false"}));
	EXPECT_EQ(active->language_in_break, nullptr);

	call_ok(bind(), "set_depth", {4});
	call_ok(bind(), "set_lines_left", {5});
	EXPECT_EQ(call_ok(bind(), "get_depth"), Variant(4));
	EXPECT_EQ(call_ok(bind(), "get_lines_left"), Variant(5));
	call_ok(bind(), "set_depth", {-1});
	call_ok(bind(), "set_lines_left", {-1});

	call_ok(bind(), "insert_breakpoint", {7, StringName("res://a.vn")});
	EXPECT_EQ(call_ok(bind(), "is_breakpoint", {7, StringName("res://a.vn")}), Variant(true));
	EXPECT_EQ(call_ok(bind(), "is_breakpoint", {7, StringName("res://b.vn")}), Variant(false));
	call_ok(bind(), "remove_breakpoint", {7, StringName("res://a.vn")});
	EXPECT_EQ(call_ok(bind(), "is_breakpoint", {7, StringName("res://a.vn")}), Variant(false));
	call_ok(bind(), "insert_breakpoint", {8, StringName("res://a.vn")});
	call_ok(bind(), "clear_breakpoints");
	EXPECT_EQ(call_ok(bind(), "is_breakpoint", {8, StringName("res://a.vn")}), Variant(false));
	EXPECT_EQ(call_ok(bind(), "is_skipping_breakpoints"), Variant(false));

	seen.clear();
	for (int i = 0; i < 2049; i++) {
		bind()->line_poll();
	}
	EXPECT_EQ(seen, (std::vector<std::string>{"poll", "poll"}));
}

TEST_F(CoreBindDebuggerTest, ProfilersAreKeptWhileRegisteredAndNamesAreNotShared) {
	memnew(ScriptFacingDebugger);
	Ref<EngineProfiler> profiler(memnew(RecordingProfiler));
	bind()->register_profiler("mine", profiler);
	EXPECT_TRUE(bind()->has_profiler("mine"));
	EXPECT_FALSE(bind()->is_profiling("mine"));
	EXPECT_EQ(profiler->get_reference_count(), 2); // the script face keeps one

	{
		ErrorCapture capture;
		bind()->register_profiler("other", profiler);
		Ref<EngineProfiler> second(memnew(RecordingProfiler));
		bind()->register_profiler("mine", second);
		::EngineDebugger::register_profiler("engine", ::EngineDebugger::ProfilerCallbacks());
		bind()->register_profiler("engine", second);
		bind()->register_profiler("null", Ref<EngineProfiler>());
		EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"p_profiler->is_bound()\" is true.", "Condition \"profilers.has(p_name) || has_profiler(p_name)\" is true.", "Condition \"profilers.has(p_name) || has_profiler(p_name)\" is true.", "Condition \"p_profiler.is_null()\" is true."}));
		EXPECT_EQ(capture.reports[0].message, "Profiler already registered.");
		EXPECT_EQ(capture.reports[1].message, "Profiler name already in use: 'mine'.");
		EXPECT_FALSE(second->is_bound());
		EXPECT_FALSE(bind()->has_profiler("other"));

		// Engine registrations are not the script face's to remove.
		bind()->unregister_profiler("engine");
		EXPECT_EQ(capture.reports.back().message, "Profiler not registered: 'engine'.");
		EXPECT_TRUE(bind()->has_profiler("engine"));
	}

	bind()->profiler_enable("mine", true);
	EXPECT_TRUE(bind()->is_profiling("mine"));
	bind()->unregister_profiler("mine");
	EXPECT_EQ(seen, (std::vector<std::string>{"toggle on []", "toggle off []"}));
	EXPECT_FALSE(bind()->has_profiler("mine"));
	EXPECT_EQ(profiler->get_reference_count(), 1);
	bind()->register_profiler("mine", profiler);
	EXPECT_TRUE(bind()->has_profiler("mine"));
	bind()->unregister_profiler("mine");
}

TEST_F(CoreBindDebuggerTest, CapturesCallTheirCallableAndCheckItsAnswer) {
	memnew(ScriptFacingDebugger);
	CaptureTarget *target = memnew(CaptureTarget);
	bind()->register_message_capture("game", callable_mp(target, &CaptureTarget::handle));
	bind()->register_message_capture("odd", callable_mp(target, &CaptureTarget::not_bool));
	EXPECT_TRUE(bind()->has_capture("game"));

	Array data;
	data.push_back(1);
	bool captured = false;
	EXPECT_EQ(::EngineDebugger::get_singleton()->capture_parse("game", "mine", data, captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(::EngineDebugger::get_singleton()->capture_parse("game", "theirs", data, captured), OK);
	EXPECT_FALSE(captured);
	EXPECT_EQ(seen, (std::vector<std::string>{"capture mine [1]", "capture theirs [1]"}));
	{
		ErrorCapture capture;
		EXPECT_EQ(::EngineDebugger::get_singleton()->capture_parse("odd", "x", data, captured), FAILED);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"retval.get_type() != Variant::BOOL\" is true. Returning: FAILED");
		EXPECT_FALSE(captured);

		bind()->register_message_capture("game", callable_mp(target, &CaptureTarget::handle));
		EXPECT_EQ(capture.reports.back().message, "Capture already registered: 'game'.");
	}

	// The target is gone: the capture fails quietly.
	memdelete(target);
	{
		ErrorCapture capture;
		captured = true;
		EXPECT_EQ(::EngineDebugger::get_singleton()->capture_parse("game", "mine", data, captured), FAILED);
		EXPECT_EQ(capture.count(), 0u);
	}

	bind()->unregister_message_capture("odd");
	EXPECT_FALSE(bind()->has_capture("odd"));
	// Engine registrations stay.
	::EngineDebugger::register_message_capture("engine", ::EngineDebugger::CaptureCallback());
	ErrorCapture capture;
	bind()->unregister_message_capture("engine");
	EXPECT_EQ(capture.reports.back().message, "Capture not registered: 'engine'.");
	EXPECT_TRUE(bind()->has_capture("engine"));
}

TEST_F(CoreBindDebuggerTest, DestroyingTheScriptFaceUnregistersItsCaptures) {
	CoreBind::EngineDebugger *face = memnew(CoreBind::EngineDebugger);
	CaptureTarget *target = memnew(CaptureTarget);
	face->register_message_capture("short_lived", callable_mp(target, &CaptureTarget::handle));
	EXPECT_TRUE(::EngineDebugger::has_capture("short_lived"));
	memdelete(face);
	EXPECT_FALSE(::EngineDebugger::has_capture("short_lived"));
	memdelete(target);
}
