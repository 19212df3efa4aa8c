#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/memory.h"
#include "core/os/os.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the callbacks and the fake debugger saw, in order.
std::vector<std::string> events;

std::string array_text(const Array &p_array) {
	return u8(Variant(p_array).stringify());
}

void record_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	events.push_back(std::string(static_cast<const char *>(p_user)) + " toggle " + (p_enable ? "on " : "off ") + array_text(p_opts));
}

void record_add(void *p_user, const Array &p_data) {
	events.push_back(std::string(static_cast<const char *>(p_user)) + " add " + array_text(p_data));
}

void record_tick(void *p_user, double p_frame, double p_process, double p_physics, double p_physics_frame) {
	events.push_back(std::string(static_cast<const char *>(p_user)) + " tick " + std::to_string(p_frame) + " " + std::to_string(p_process) + " " + std::to_string(p_physics) + " " + std::to_string(p_physics_frame));
}

Error record_capture(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured) {
	events.push_back(std::string(static_cast<const char *>(p_user)) + " capture " + u8(p_msg) + " " + array_text(p_args) + (r_captured ? " preset" : ""));
	r_captured = true;
	return ERR_BUSY;
}

// An active debugger that records its traffic; it becomes the singleton.
class FakeDebugger : public EngineDebugger {
public:
	static inline int destroyed = 0;

	// Start-up makes its own script debugger; tests install one here.
	explicit FakeDebugger(bool p_install = true) {
		if (p_install) {
			singleton = this;
			script_debugger = memnew(ScriptDebugger);
		}
	}
	~FakeDebugger() override { destroyed++; }

	void poll_events(bool p_is_idle) override { events.push_back(p_is_idle ? "poll idle" : "poll"); }
	void send_message(const String &p_msg, const Array &p_data) override { events.push_back("message " + u8(p_msg) + " " + array_text(p_data)); }
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}
};

} // namespace

class EngineDebuggerTest : public ::testing::Test {
protected:
	TestOS os;
	EngineDebugger::PeerFactory saved_tcp = nullptr;
	EngineDebugger::RemoteDebuggerFactory saved_remote = nullptr;

	void SetUp() override {
		saved_tcp = EngineDebugger::get_tcp_peer_factory();
		saved_remote = EngineDebugger::get_remote_debugger_factory();
		EngineDebugger::deinitialize();
		events.clear();
		FakeDebugger::destroyed = 0;
	}
	void TearDown() override {
		EngineDebugger::deinitialize();
		EngineDebugger::set_remote_factories(saved_tcp, saved_remote);
	}

	static EngineDebugger::ProfilerCallbacks full_profiler(const char *p_name) {
		return EngineDebugger::ProfilerCallbacks(const_cast<char *>(p_name), record_toggle, record_add, record_tick);
	}
};

namespace {

Array numbers(int p_a, int p_b) {
	Array array;
	array.push_back(p_a);
	array.push_back(p_b);
	return array;
}

} // namespace

TEST_F(EngineDebuggerTest, ProfilerRegistryKeepsTheFirstEntryAndDrivesCallbacks) {
	EngineDebugger::register_profiler("a", full_profiler("a"));
	{
		ErrorCapture capture;
		EngineDebugger::register_profiler("a", full_profiler("other"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"profilers.has(p_name)\" is true.");
		EXPECT_EQ(capture.reports[0].message, "Profiler already registered: 'a'.");
	}
	EXPECT_TRUE(EngineDebugger::has_profiler("a"));
	EXPECT_FALSE(EngineDebugger::is_profiling("a"));

	FakeDebugger *debugger = memnew(FakeDebugger);
	debugger->profiler_enable("a", true, numbers(1, 2));
	EXPECT_TRUE(EngineDebugger::is_profiling("a"));
	EngineDebugger::profiler_add_frame_data("a", numbers(3, 4));
	debugger->profiler_enable("a", false);
	EXPECT_FALSE(EngineDebugger::is_profiling("a"));
	// The first registration's user data answers: the refused one left no trace.
	EXPECT_EQ(events, (std::vector<std::string>{"a toggle on [1, 2]", "a add [3, 4]", "a toggle off []"}));
}

TEST_F(EngineDebuggerTest, ProfilerWithoutCallbacksStillFollowsEnable) {
	EngineDebugger::register_profiler("bare", EngineDebugger::ProfilerCallbacks());
	EngineDebugger::register_profiler("ticking", EngineDebugger::ProfilerCallbacks(const_cast<char *>("ticking"), nullptr, nullptr, record_tick));
	FakeDebugger *debugger = memnew(FakeDebugger);
	debugger->profiler_enable("bare", true);
	EngineDebugger::profiler_add_frame_data("bare", numbers(1, 1));
	EXPECT_TRUE(EngineDebugger::is_profiling("bare"));

	debugger->iteration(1000, 0, 0, 0.5);
	EXPECT_EQ(events, (std::vector<std::string>{"poll idle"})); // "ticking" is not active yet
	debugger->profiler_enable("ticking", true);
	debugger->iteration(1000, 0, 0, 0.5);
	EXPECT_EQ(events.size(), 3u);
	EXPECT_EQ(events[1], "ticking tick 0.001000 0.000000 0.000000 0.500000");
	debugger->profiler_enable("ticking", false);
	debugger->iteration(1000, 0, 0, 0.5);
	EXPECT_EQ(events.size(), 4u);
	EXPECT_EQ(events.back(), "poll idle");
}

TEST_F(EngineDebuggerTest, UnregisterSwitchesOnlyAnActiveProfilerOff) {
	EngineDebugger::register_profiler("on", full_profiler("on"));
	EngineDebugger::register_profiler("off", full_profiler("off"));
	FakeDebugger *debugger = memnew(FakeDebugger);
	debugger->profiler_enable("on", true, numbers(5, 6));
	events.clear();

	EngineDebugger::unregister_profiler("off");
	EXPECT_TRUE(events.empty());
	EngineDebugger::unregister_profiler("on");
	EXPECT_EQ(events, (std::vector<std::string>{"on toggle off []"}));
	EXPECT_FALSE(EngineDebugger::has_profiler("on"));
	EXPECT_FALSE(EngineDebugger::is_profiling("on"));
	// The name is free again.
	EngineDebugger::register_profiler("on", full_profiler("on"));
	EXPECT_TRUE(EngineDebugger::has_profiler("on"));
}

TEST_F(EngineDebuggerTest, UnknownNamesAreReportedAndChangeNothing) {
	FakeDebugger *debugger = memnew(FakeDebugger);
	struct Case {
		void (*call)(EngineDebugger *);
		const char *error;
		const char *message;
	};
	const Case cases[] = {
	    {[](EngineDebugger *) { EngineDebugger::unregister_profiler("nope"); }, "Condition \"!profilers.has(p_name)\" is true.", "Profiler not registered: 'nope'."},
	    {[](EngineDebugger *p_d) { p_d->profiler_enable("nope", true); }, "Condition \"!profilers.has(p_name)\" is true.", "Can't change profiler state, no profiler: 'nope'."},
	    {[](EngineDebugger *) { EngineDebugger::profiler_add_frame_data("nope", Array()); }, "Condition \"!profilers.has(p_name)\" is true.", "Can't add frame data, no profiler: 'nope'."},
	    {[](EngineDebugger *) { EngineDebugger::unregister_message_capture("nope"); }, "Condition \"!captures.has(p_name)\" is true.", "Capture not registered: 'nope'."},
	    {[](EngineDebugger *p_d) {
		     bool captured = true;
		     EXPECT_EQ(p_d->capture_parse("nope", "m", Array(), captured), ERR_UNCONFIGURED);
		     EXPECT_FALSE(captured);
	     },
	     "Condition \"!captures.has(p_name)\" is true. Returning: ERR_UNCONFIGURED", "Capture not registered: 'nope'."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call(debugger);
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	ErrorCapture quiet;
	EXPECT_FALSE(EngineDebugger::has_profiler("nope"));
	EXPECT_FALSE(EngineDebugger::is_profiling("nope"));
	EXPECT_FALSE(EngineDebugger::has_capture("nope"));
	EXPECT_EQ(quiet.count(), 0u);
	EXPECT_EQ(events, std::vector<std::string>{});
}

TEST_F(EngineDebuggerTest, CapturesParseThroughTheRegisteredFunction) {
	EngineDebugger::register_message_capture("scene", EngineDebugger::CaptureCallback(const_cast<char *>("scene"), record_capture));
	{
		ErrorCapture capture;
		EngineDebugger::register_message_capture("scene", EngineDebugger::CaptureCallback(const_cast<char *>("other"), record_capture));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"captures.has(p_name)\" is true.");
		EXPECT_EQ(capture.reports[0].message, "Capture already registered: 'scene'.");
	}
	EXPECT_TRUE(EngineDebugger::has_capture("scene"));
	FakeDebugger *debugger = memnew(FakeDebugger);
	bool captured = true; // reset before the capture runs
	EXPECT_EQ(debugger->capture_parse("scene", "inspect", numbers(7, 8), captured), ERR_BUSY);
	EXPECT_TRUE(captured);
	EXPECT_EQ(events, (std::vector<std::string>{"scene capture inspect [7, 8]"}));
	EngineDebugger::unregister_message_capture("scene");
	EXPECT_FALSE(EngineDebugger::has_capture("scene"));
}

TEST_F(EngineDebuggerTest, IterationTicksActiveProfilersInOrderThenPollsIdle) {
	for (const char *name : {"first", "second", "third"}) {
		EngineDebugger::register_profiler(name, full_profiler(name));
	}
	FakeDebugger *debugger = memnew(FakeDebugger);
	debugger->profiler_enable("third", true);
	debugger->profiler_enable("first", true);
	events.clear();
	debugger->iteration(16000, 2500, 1000000, 1.0 / 60.0);
	EXPECT_EQ(events, (std::vector<std::string>{"first tick 0.016000 0.002500 1.000000 0.016667", "third tick 0.016000 0.002500 1.000000 0.016667", "poll idle"}));
	EXPECT_DOUBLE_EQ(debugger->get_frame_time(), 0.016);
	EXPECT_DOUBLE_EQ(debugger->get_process_time(), 0.0025);
	EXPECT_DOUBLE_EQ(debugger->get_physics_time(), 1.0);
	EXPECT_DOUBLE_EQ(debugger->get_physics_frame_time(), 1.0 / 60.0);
}

TEST_F(EngineDebuggerTest, LinePollPollsOnTheFirstAndEvery2048thCall) {
	FakeDebugger *debugger = memnew(FakeDebugger);
	std::vector<uint32_t> polled_at;
	for (uint32_t call = 1; call <= 4097; call++) {
		const size_t before = events.size();
		debugger->line_poll();
		if (events.size() != before) {
			EXPECT_EQ(events.back(), "poll");
			polled_at.push_back(call);
		}
	}
	EXPECT_EQ(polled_at, (std::vector<uint32_t>{1, 2049, 4097}));
	EXPECT_EQ(debugger->get_line_poll_count(), 4097u);
}

TEST_F(EngineDebuggerTest, DeinitializeSwitchesProfilersOffFlushesThenEmptiesRegistries) {
	EngineDebugger::register_profiler("on", full_profiler("on"));
	EngineDebugger::register_profiler("off", full_profiler("off"));
	EngineDebugger::register_message_capture("c", EngineDebugger::CaptureCallback(nullptr, record_capture));
	EngineDebugger::register_uri_handler("x://", [](const String &) -> RemoteDebuggerPeer * { return nullptr; });
	FakeDebugger *debugger = memnew(FakeDebugger);
	debugger->profiler_enable("on", true);
	events.clear();

	EngineDebugger::deinitialize();
	EXPECT_EQ(events, (std::vector<std::string>{"on toggle off []", "poll"}));
	EXPECT_EQ(FakeDebugger::destroyed, 1);
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_FALSE(EngineDebugger::has_profiler("on"));
	EXPECT_FALSE(EngineDebugger::has_capture("c"));
	EXPECT_FALSE(EngineDebugger::has_uri_handler("x://"));

	// Without a debugger the registries are still emptied.
	EngineDebugger::register_profiler("p", full_profiler("p"));
	EngineDebugger::register_message_capture("c", EngineDebugger::CaptureCallback(nullptr, record_capture));
	EngineDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));
	EXPECT_FALSE(EngineDebugger::has_capture("c"));
	EXPECT_EQ(FakeDebugger::destroyed, 1);
}

TEST_F(EngineDebuggerTest, UriHandlersAreRegisteredOncePerScheme) {
	EngineDebugger::register_uri_handler("ws://", [](const String &) -> RemoteDebuggerPeer * { return nullptr; });
	ErrorCapture capture;
	EngineDebugger::register_uri_handler("ws://", [](const String &) -> RemoteDebuggerPeer * { return nullptr; });
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"protocols.has(p_protocol)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Protocol handler already registered: 'ws://'.");
	EXPECT_TRUE(EngineDebugger::has_uri_handler("ws://"));
}

namespace {

RemoteDebuggerPeer *const fake_peer = reinterpret_cast<RemoteDebuggerPeer *>(uintptr_t(0x40)); // passed on, never used
std::vector<std::string> made_for;
RemoteDebuggerPeer *peer_seen = nullptr;

RemoteDebuggerPeer *make_peer(const String &p_uri) {
	made_for.push_back(u8(p_uri));
	return fake_peer;
}

RemoteDebuggerPeer *refuse_peer(const String &p_uri) {
	made_for.push_back(u8(p_uri));
	return nullptr;
}

EngineDebugger *make_remote(RemoteDebuggerPeer *p_peer) {
	peer_seen = p_peer;
	return memnew(FakeDebugger(false));
}

void focus_hook() {}

} // namespace

class DebuggerStartTest : public EngineDebuggerTest {
protected:
	void SetUp() override {
		EngineDebuggerTest::SetUp();
		made_for.clear();
		peer_seen = nullptr;
		EngineDebugger::set_remote_factories(make_peer, make_remote);
	}
};

TEST_F(DebuggerStartTest, NoDebuggerForEmptyOrSchemelessUris) {
	for (const char *uri : {"", "localhost:6007", "local:/"}) {
		ErrorCapture capture;
		EngineDebugger::initialize(uri, true, true, Vector<String>{"a:1"});
		EXPECT_EQ(capture.count(), 0u) << uri;
		EXPECT_FALSE(EngineDebugger::is_active()) << uri;
		EXPECT_EQ(EngineDebugger::get_singleton(), nullptr) << uri;
		EXPECT_TRUE(EngineDebugger::has_uri_handler("tcp://")) << uri;
		EXPECT_TRUE(made_for.empty()) << uri;
		EngineDebugger::deinitialize();
	}
}

TEST_F(DebuggerStartTest, SecondStartReportsTheTcpHandlerAndGoesOn) {
	EngineDebugger::initialize("", false, false, Vector<String>());
	ErrorCapture capture;
	EngineDebugger::initialize("tcp://127.0.0.1:6007", false, false, Vector<String>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Protocol handler already registered: 'tcp://'.");
	EXPECT_TRUE(EngineDebugger::is_active());
}

TEST_F(DebuggerStartTest, UnknownSchemesAreRefused) {
	// "local://" with anything after it is an ordinary scheme nobody serves.
	for (const char *uri : {"local://game", "ws://127.0.0.1:1", "tcp:/x://y"}) {
		ErrorCapture capture;
		EngineDebugger::initialize(uri, false, false, Vector<String>());
		ASSERT_EQ(capture.count(), 1u) << uri;
		EXPECT_EQ(capture.reports[0].error, "Parameter \"create_fn\" is null.");
		const std::string text(uri);
		EXPECT_EQ(capture.reports[0].message, "Invalid protocol: " + text.substr(0, text.find("://") + 3) + ".");
		EXPECT_FALSE(EngineDebugger::is_active());
		EngineDebugger::deinitialize();
	}
	EXPECT_TRUE(made_for.empty());
}

TEST_F(DebuggerStartTest, RemoteUriMakesTheDebuggerOverTheHandlersTransport) {
	EngineDebugger::register_uri_handler("ws://", make_peer);
	EngineDebugger::initialize("ws://127.0.0.1:6007/path", true, false, Vector<String>(), focus_hook);
	EXPECT_EQ(made_for, std::vector<std::string>{"ws://127.0.0.1:6007/path"});
	EXPECT_EQ(peer_seen, fake_peer);
	ASSERT_TRUE(EngineDebugger::is_active());
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->is_skipping_breakpoints());
	EXPECT_FALSE(EngineDebugger::get_script_debugger()->is_ignoring_error_breaks());
	EXPECT_EQ(EngineDebugger::get_focus_release_hook(), focus_hook);
	const std::string pid = std::to_string(OS::get_singleton()->get_process_id());
	EXPECT_EQ(events, std::vector<std::string>{"message set_pid [" + pid + "]"});
}

TEST_F(DebuggerStartTest, TransportThatCannotBeMadeStartsNothingSilently) {
	EngineDebugger::set_remote_factories(refuse_peer, make_remote);
	ErrorCapture capture;
	EngineDebugger::initialize("tcp://127.0.0.1:1", false, false, Vector<String>());
	EXPECT_EQ(made_for, std::vector<std::string>{"tcp://127.0.0.1:1"});
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(peer_seen, nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());
}

TEST_F(DebuggerStartTest, BreakpointsSplitAtTheLastColon) {
	ErrorCapture capture;
	EngineDebugger::initialize("tcp://127.0.0.1:6007", false, true, Vector<String>{"res://a:b.vn:12", "nocolon", "res://c.vn:x", "d.vn:7"});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"sp == -1\" is true. Continuing.");
	EXPECT_EQ(capture.reports[0].message, "Invalid breakpoint: 'nocolon', expected file:line format.");
	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	ASSERT_NE(script, nullptr);
	EXPECT_TRUE(script->is_ignoring_error_breaks());
	EXPECT_TRUE(script->is_breakpoint(12, "res://a:b.vn"));
	EXPECT_TRUE(script->is_breakpoint(0, "res://c.vn")); // no digits: line 0
	EXPECT_TRUE(script->is_breakpoint(7, "d.vn"));
	EXPECT_EQ(script->get_breakpoints().size(), 3u);
	EXPECT_EQ(EngineDebugger::get_focus_release_hook(), nullptr);
}

TEST(DebuggerStartOptionsTest, CommandLineOptionsReachTheStartOptions) {
	struct Case {
		std::vector<const char *> args;
		Error result;
		const char *uri;
		bool skip;
		bool ignore;
		bool profiling;
		std::vector<std::string> breakpoints;
	};
	const Case cases[] = {
	    {{}, OK, "", false, false, false, {}},
	    {{"--path", "game", "-d"}, OK, "local://", false, false, false, {}},
	    {{"--debug", "--skip-breakpoints", "--ignore-error-breaks", "--profiling"}, OK, "local://", true, true, true, {}},
	    {{"-b", "res://a.vn:3,res://b.vn:9", "-d"}, OK, "local://", false, false, false, {"res://a.vn:3", "res://b.vn:9"}},
	    {{"--breakpoints", "x.vn:1"}, OK, "", false, false, false, {"x.vn:1"}},
	    {{"-d", "-b"}, ERR_INVALID_PARAMETER, "local://", false, false, false, {}},
	    // No remote debugging in this runtime, whatever the address.
	    {{"--remote-debug", "tcp://127.0.0.1:6007"}, ERR_UNAVAILABLE, "", false, false, false, {}},
	    {{"-d", "--remote-debug"}, ERR_UNAVAILABLE, "local://", false, false, false, {}},
	};
	for (const Case &c : cases) {
		Vector<String> args;
		for (const char *arg : c.args) {
			args.push_back(arg);
		}
		EngineDebugger::StartOptions options;
		ErrorCapture errors;
		EXPECT_EQ(EngineDebugger::parse_start_options(args, options), c.result) << args.size();
		EXPECT_EQ(errors.count(), c.result == ERR_UNAVAILABLE ? 1u : 0u);
		EXPECT_EQ(options.uri, c.uri);
		EXPECT_EQ(options.skip_breakpoints, c.skip);
		EXPECT_EQ(options.ignore_error_breaks, c.ignore);
		EXPECT_EQ(options.profiling, c.profiling);
		EXPECT_EQ(to_std(options.breakpoints).size(), c.breakpoints.size());
		for (size_t i = 0; i < c.breakpoints.size() && i < size_t(options.breakpoints.size()); i++) {
			EXPECT_EQ(u8(options.breakpoints[i]), c.breakpoints[i]);
		}
	}
}
