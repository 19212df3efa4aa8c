#include "servers/debugger/servers_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "tests/servers/display/minimal_display_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_servers_debugger {

template <typename... Values>
static Array arr(const Values &...p_values) {
	Array array;
	(array.push_back(Variant(p_values)), ...);
	return array;
}

// An active engine debugger that records what is sent.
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

class ForegroundServer : public test_display_server::MinimalDisplayServer {
public:
	std::vector<WindowID> raised;
	void window_move_to_foreground(WindowID p_window) override { raised.push_back(p_window); }
};

class ServersDebuggerTest : public testing::Test {
protected:
	MessageLog *log = nullptr;

	void SetUp() override {
		EngineDebugger::deinitialize();
		log = memnew(MessageLog);
		ServersDebugger::initialize();
		ASSERT_NE(ServersDebugger::get_singleton(), nullptr);
	}
	void TearDown() override {
		ServersDebugger::deinitialize();
		EngineDebugger::deinitialize();
	}
	Error capture(const char *p_command, bool &r_captured) {
		return log->capture_parse("servers", p_command, Array(), r_captured);
	}
	// One frame of the engine debugger: ticks every profiler that is on.
	void frame() { log->iteration(16000, 1000, 2000, 0.016); }
};

TEST(ServersDebuggerLifetimeTest, ExistsOnlyWhileTheEngineDebuggerIsActive) {
	EngineDebugger::deinitialize();
	ServersDebugger::initialize();
	EXPECT_EQ(ServersDebugger::get_singleton(), nullptr);
	ServersDebugger::deinitialize(); // nothing to destroy
	EXPECT_FALSE(EngineDebugger::has_capture("servers"));

	memnew(MessageLog);
	ServersDebugger::initialize();
	ASSERT_NE(ServersDebugger::get_singleton(), nullptr);
	EXPECT_TRUE(EngineDebugger::has_capture("servers"));
	EXPECT_TRUE(EngineDebugger::has_profiler("servers"));
	EXPECT_TRUE(EngineDebugger::has_profiler("visual"));
	ServersDebugger::deinitialize();
	EXPECT_EQ(ServersDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_capture("servers"));
	EXPECT_FALSE(EngineDebugger::has_profiler("servers"));
	EXPECT_FALSE(EngineDebugger::has_profiler("visual"));
	EngineDebugger::deinitialize();
}

TEST_F(ServersDebuggerTest, CaptureCommands) {
	ForegroundServer display;
	bool captured = false;
	EXPECT_EQ(capture("memory", captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(capture("draw", captured), OK);
	EXPECT_EQ(capture("foreground", captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(display.raised, std::vector<DisplayServer::WindowID>{DisplayServer::MAIN_WINDOW_ID});
	EXPECT_EQ(capture("Memory", captured), OK);
	EXPECT_FALSE(captured);
	EXPECT_EQ(log->messages, (std::vector<std::string>{"servers:memory_usage [0]", "servers:drawn []"}));
}

TEST_F(ServersDebuggerTest, ForegroundSkipsTheNextServersFrame) {
	log->profiler_enable("servers", true);
	bool captured = false;
	capture("foreground", captured);
	frame();
	EXPECT_TRUE(log->messages.empty());
	frame();
	ASSERT_EQ(log->messages.size(), 1u);
	EXPECT_EQ(log->messages[0].rfind("servers:profile_frame ", 0), 0u) << log->messages[0];
}

TEST_F(ServersDebuggerTest, ServerTimingsStayListedFromFrameToFrame) {
	log->profiler_enable("servers", true);
	EngineDebugger::profiler_add_frame_data("servers", arr("physics_2d", "flush_queries", 0.0012));
	EngineDebugger::profiler_add_frame_data("servers", arr("physics_3d", "step"));
	EngineDebugger::profiler_add_frame_data("servers", arr("physics_3d", 5, "7.5", "last"));
	frame();
	frame();
	log->profiler_enable("servers", false);
	ASSERT_EQ(log->messages.size(), 3u);
	EXPECT_EQ(log->messages[0], "servers:profile_frame [0, 0.016, 0.001, 0.002, 0.016, 0.0, 2, &\"physics_2d\", 2, &\"flush_queries\", 0.0012, &\"physics_3d\", 2, &\"\", 7.5, 0]");
	// Servers that reported nothing this frame still stand, with no functions.
	EXPECT_EQ(log->messages[1], "servers:profile_frame [0, 0.016, 0.001, 0.002, 0.016, 0.0, 2, &\"physics_2d\", 0, &\"physics_3d\", 0, 0]");
	EXPECT_EQ(log->messages[2], "servers:profile_total [0, 0.016, 0.001, 0.002, 0.016, 0.0, 0, 0]");
}

TEST(ServersScriptsProfilerTest, TheFrameFunctionLimitComesFromTheFirstOption) {
	ServersDebugger::ScriptsProfiler profiler;
	EXPECT_EQ(profiler.get_frame_function_limit(), 16);
	EXPECT_EQ(profiler.get_record_capacity(), 16384);
	const struct {
		Array options;
		int limit;
	} steps[] = {
	    {arr(0), 0},
	    {arr(64, true), 64},
	    {arr("x"), 64}, // not an int: unchanged
	    {arr(-5), 0},
	    {arr(200), 200},
	    {Array(), 200}, // no option: unchanged
	};
	for (const auto &step : steps) {
		profiler.toggle(true, step.options);
		EXPECT_EQ(profiler.get_frame_function_limit(), step.limit) << u8(Variant(step.options).stringify());
	}
}

TEST_F(ServersDebuggerTest, VisualProfilerReportsHardwareOnEveryToggle) {
	log->profiler_enable("visual", true);
	frame(); // no timed areas: nothing
	log->profiler_enable("visual", false);
	EXPECT_EQ(log->messages, (std::vector<std::string>{"visual:hardware_info [\"\", \"\"]", "visual:hardware_info [\"\", \"\"]"}));
}

TEST(ServersProfilerFrameTest, SerializedLayout) {
	ServersDebugger::ServersProfilerFrame empty;
	EXPECT_EQ(empty.serialize().size(), 8);

	ServersDebugger::ServersProfilerFrame frame;
	frame.frame_number = int(uint32_t(2147483648u));
	frame.frame_time = 0.5;
	ServersDebugger::ServerInfo server;
	server.name = "physics_2d";
	server.functions.push_back({StringName("a"), 0.25});
	server.functions.push_back({StringName("b"), 0.125});
	frame.servers_info.push_back(server);
	ServersDebugger::ScriptFunctionInfo function;
	function.sig_id = 3;
	function.call_count = 9;
	function.self_time = 1.0;
	function.total_time = 2.0;
	function.internal_time = 0.5;
	frame.script_functions.push_back(function);
	const Array array = frame.serialize();
	ASSERT_EQ(array.size(), 19);
	EXPECT_EQ(u8(Variant(array).stringify()), "[-2147483648, 0.5, 0.0, 0.0, 0.0, 0.0, 1, &\"physics_2d\", 4, &\"a\", 0.25, &\"b\", 0.125, 5, 3, 9, 1.0, 2.0, 0.5]");
}

TEST(ServersResourceUsageTest, LargestFirstThenLowestId) {
	ServersDebugger::ResourceUsage usage;
	EXPECT_EQ(u8(Variant(usage.serialize()).stringify()), "[0]");
	usage.infos.push_back({"res://a.png", "64x64 RGBA8", "Texture2D", RID::from_uint64(7), 4096});
	usage.infos.push_back({"res://b.png", "64x64 RGBA8", "Texture2D", RID::from_uint64(3), 4096});
	usage.infos.push_back({"res://m.mesh", "12 Vertices", "Mesh", RID::from_uint64(9), 8192});
	usage.infos.push_back({"", "0 Vertices", "Mesh", RID::from_uint64(1), -5});
	usage.sort();
	EXPECT_EQ(u8(Variant(usage.serialize()).stringify()),
	          "[16, \"res://m.mesh\", \"12 Vertices\", \"Mesh\", 8192, \"res://b.png\", \"64x64 RGBA8\", \"Texture2D\", 4096, "
	          "\"res://a.png\", \"64x64 RGBA8\", \"Texture2D\", 4096, \"\", \"0 Vertices\", \"Mesh\", -5]");
}

} // namespace test_servers_debugger
