#include "core/debugger/remote_debugger.h"
#include "core/config/engine.h"
#include "core/debugger/script_debugger.h"
#include "core/object/script_instance.h"
#include "tests/core/debugger/test_remote_debugger_fixture.h"

#include <future>

namespace remote_debugger_test {

// A transport in memory: the test fills what the client "sent" and reads
// what the engine put.
class MemoryPeer : public RemoteDebuggerPeer {
public:
	bool connected = true;
	bool refuse = false;
	bool blocks = true;
	List<Array> incoming;
	std::vector<Array> sent;
	// Runs inside put_message, as a transport that works or reports there.
	std::function<void()> on_put;

	// Guards both lists for tests where another thread is in a break.
	std::recursive_mutex lists_mutex;

	bool is_peer_connected() override { return connected; }
	int get_max_message_size() const override { return 1 << 20; }
	bool has_message() override {
		std::lock_guard<std::recursive_mutex> lock(lists_mutex);
		return !incoming.is_empty();
	}
	Error put_message(const Array &p_arr) override {
		if (on_put) {
			on_put();
		}
		if (refuse) {
			return ERR_OUT_OF_MEMORY;
		}
		std::lock_guard<std::recursive_mutex> lock(lists_mutex);
		sent.push_back(p_arr);
		return OK;
	}
	Array get_message() override {
		std::lock_guard<std::recursive_mutex> lock(lists_mutex);
		Array out = incoming.front()->get();
		incoming.erase(incoming.front());
		return out;
	}
	void push(const Array &p_message) {
		std::lock_guard<std::recursive_mutex> lock(lists_mutex);
		incoming.push_back(p_message);
	}
	// The data of the first sent message with this name, or nil.
	Variant find_sent(const String &p_name) {
		std::lock_guard<std::recursive_mutex> lock(lists_mutex);
		for (const Array &m : sent) {
			if (String(m[0]) == p_name) {
				return m[2];
			}
		}
		return Variant();
	}
	void close() override { connected = false; }
	void poll() override {}
	bool can_block() const override { return blocks; }
};

class FakeInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &) override { return Variant(); }
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	Object *get_owner() override { return owner; }
};

// Two stack levels; level 0 has a script instance, level 1 has none.
class FakeLanguage : public ScriptLanguage {
public:
	FakeInstance instance;
	bool unequal_locals = false;

	String get_name() const override { return "Fake"; }
	String get_type() const override { return "FakeScript"; }
	String get_extension() const override { return "fake"; }
	String debug_get_error() const override { return "Breakpoint"; }
	int debug_get_stack_level_count() const override { return 2; }
	int debug_get_stack_level_line(int p_level) const override { return 10 + p_level; }
	String debug_get_stack_level_function(int p_level) const override { return p_level == 0 ? "inner" : "outer"; }
	String debug_get_stack_level_source(int p_level) const override { return p_level == 0 ? "res://in.fake" : "res://out.fake"; }
	void debug_get_stack_level_locals(int, List<String> *r_locals, List<Variant> *r_values, int, int) override {
		r_locals->push_back("a");
		r_values->push_back(40);
		if (unequal_locals) {
			r_locals->push_back("b");
		}
	}
	void debug_get_stack_level_members(int, List<String> *r_members, List<Variant> *r_values, int, int) override {
		r_members->push_back("m");
		r_values->push_back("member");
	}
	ScriptInstance *debug_get_stack_level_instance(int p_level) override { return p_level == 0 ? &instance : nullptr; }
	void debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int, int) override {
		r_globals->push_back("g");
		r_values->push_back(true);
	}
};

template <typename... Args>
Array arr(const Args &...p_args) {
	Array out;
	(out.push_back(Variant(p_args)), ...);
	return out;
}

Array msg(const String &p_name, const Array &p_data = Array(), int64_t p_thread = 1) {
	return arr(p_name, p_thread, p_data);
}

class RemoteDebuggerTest : public testing::Test {
protected:
	DebuggerTestOS os;
	static inline Ref<MemoryPeer> memory_peer;
	EngineDebugger::PeerFactory saved_tcp = nullptr;
	EngineDebugger::RemoteDebuggerFactory saved_remote = nullptr;
	bool was_ready = false;

	static RemoteDebuggerPeer *make_memory_peer(const String &) { return memory_peer.ptr(); }

	void SetUp() override {
		Thread::make_main_thread();
		saved_tcp = EngineDebugger::get_tcp_peer_factory();
		saved_remote = EngineDebugger::get_remote_debugger_factory();
		EngineDebugger::deinitialize();
		EngineDebugger::set_remote_factories(RemoteDebugger::create_tcp_peer, RemoteDebugger::create);
		was_ready = output_routing_ready.exchange(true);
		// Time stands still, a few seconds after start: the first flush
		// starts a rate period that lasts the whole test.
		os.take_clock(5000000);
	}
	void TearDown() override {
		EngineDebugger::deinitialize();
		EngineDebugger::set_remote_factories(saved_tcp, saved_remote);
		output_routing_ready = was_ready;
		memory_peer = Ref<MemoryPeer>();
	}

	RemoteDebugger *start_in_memory() {
		memory_peer = Ref<MemoryPeer>::instantiate();
		EngineDebugger::register_uri_handler("mem://", make_memory_peer);
		EngineDebugger::initialize("mem://client", false, false, Vector<String>());
		RemoteDebugger *rd = static_cast<RemoteDebugger *>(EngineDebugger::get_singleton());
		if (rd != nullptr) {
			rd->flush_output();
			memory_peer->sent.clear(); // "set_pid"
		}
		return rd;
	}

	// Every sent message with this name, in order.
	std::vector<Array> sent_named(const String &p_name) {
		std::vector<Array> out;
		for (const Array &m : memory_peer->sent) {
			if (String(m[0]) == p_name) {
				out.push_back(m[2]);
			}
		}
		return out;
	}
};

TEST_F(RemoteDebuggerTest, OutputIsBatchedByKind) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	print_line("A");
	print_line("B");
	print_error("E");
	print_line("");
	print_line("C");
	print_rich_text_line("[b]R[/b]");
	rd->poll_events(false);
	const std::vector<Array> out = sent_named("output");
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(to_std(PackedStringArray(out[0][0])), (std::vector<String>{ "A\nB", "E", "\nC", "[b]R[/b]" }));
	EXPECT_EQ(to_std(PackedInt32Array(out[0][1])), (std::vector<int32_t>{ 0, 1, 0, 2 }));
}

TEST_F(RemoteDebuggerTest, StreamsPerformanceOnlyWhenTheEngineHasTheMonitors) {
	::Engine engine;
	ASSERT_NE(start_in_memory(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("performance"));
	EngineDebugger::deinitialize();

	Object monitors;
	engine.add_singleton(::Engine::Singleton("Performance", &monitors));
	ASSERT_NE(start_in_memory(), nullptr);
	EXPECT_TRUE(EngineDebugger::has_profiler("performance"));
	EXPECT_TRUE(EngineDebugger::is_profiling("performance"));
	EngineDebugger::deinitialize();
	// Released with the debugger, which unbinds it.
	EXPECT_FALSE(EngineDebugger::has_profiler("performance"));
}

TEST_F(RemoteDebuggerTest, OutputBeyondTheCharacterLimitIsCutThenDropped) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	String long_text;
	for (int i = 0; i < 40000; i++) {
		long_text += "x";
	}
	print_line(long_text);
	print_line("dropped");
	rd->flush_output();
	const std::vector<Array> out = sent_named("output");
	ASSERT_EQ(out.size(), 1u);
	const PackedStringArray texts = out[0][0];
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(texts[0], long_text.substr(0, 32768) + "[...]");
	EXPECT_EQ(texts[1], "[output overflow, print less text!]");
	EXPECT_EQ(to_std(PackedInt32Array(out[0][1])), (std::vector<int32_t>{ 0, 1 }));
}

TEST_F(RemoteDebuggerTest, ErrorsBeyondTheLimitBecomeOneNotice) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	for (int i = 0; i < 402; i++) {
		ERR_PRINT("boom");
	}
	WARN_PRINT("still a warning");
	rd->flush_output();
	const std::vector<Array> errors = sent_named("error");
	ASSERT_EQ(errors.size(), 402u);
	EXPECT_EQ(String(errors[0][7]), "boom");
	EXPECT_EQ(bool(errors[0][9]), false);
	EXPECT_EQ(String(errors[399][7]), "boom");
	EXPECT_EQ(String(errors[400][7]), "TOO_MANY_ERRORS");
	EXPECT_EQ(String(errors[400][8]), "Too many errors! Ignoring errors for up to 1 second.");
	EXPECT_EQ(int(errors[400][6]), -1);
	EXPECT_EQ(String(errors[401][7]), "still a warning");
	EXPECT_EQ(bool(errors[401][9]), true);
	// Time of the report: 5 s after start.
	EXPECT_EQ(int(errors[0][2]), 5);
}

TEST_F(RemoteDebuggerTest, RefusedMessagesAreCountedAndReported) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	memory_peer->refuse = true;
	rd->send_message("lost", Array());
	rd->send_message("lost", Array());
	memory_peer->refuse = false;
	rd->flush_output();
	const std::vector<Array> errors = sent_named("error");
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(String(errors[0][7]), "TOO_MANY_MESSAGES");
	EXPECT_EQ(String(errors[0][8]), "Too many messages! 2 messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
	memory_peer->sent.clear();
	rd->flush_output();
	EXPECT_TRUE(memory_peer->sent.empty());

	// Disconnected: nothing is sent, and nothing counted.
	memory_peer->connected = false;
	rd->send_message("gone", Array());
	memory_peer->connected = true;
	rd->flush_output();
	EXPECT_TRUE(memory_peer->sent.empty());
}

TEST_F(RemoteDebuggerTest, SendingDoesNotHoldTheQueueLockAgainstPrintingThreads) {
	// A transport that reports from put_message takes the engine's print
	// lock; a thread that prints meanwhile holds that lock and needs the
	// debugger's queues. Sending must leave the queues free.
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	std::atomic<bool> printer_done = false;
	bool printer_was_blocked = false;
	std::thread printer;
	memory_peer->on_put = [&] {
		if (printer.joinable()) {
			return; // only the first message
		}
		printer = std::thread([&] {
			print_line("from another thread");
			printer_done = true;
		});
		printer_was_blocked = !wait_until([&] { return printer_done.load(); });
		if (!printer_was_blocked) {
			WARN_PRINT("transport note");
		}
	};
	print_line("queued first");
	rd->flush_output();
	// Joined once the flush has let go of whatever it held.
	ASSERT_TRUE(printer.joinable());
	printer.join();
	memory_peer->on_put = nullptr;
	EXPECT_FALSE(printer_was_blocked);
	rd->flush_output();
	const std::vector<Array> out = sent_named("output");
	ASSERT_EQ(out.size(), 2u);
	EXPECT_EQ(to_std(PackedStringArray(out[0][0])), (std::vector<String>{ "queued first" }));
	EXPECT_EQ(to_std(PackedStringArray(out[1][0])), (std::vector<String>{ "from another thread" }));
	// The transport's own report during the flush is not fed back.
	EXPECT_TRUE(sent_named("error").empty());
}

TEST_F(RemoteDebuggerTest, MessagesOutsideABreakReachTheirCaptures) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	static std::vector<std::string> toggles;
	toggles.clear();
	EngineDebugger::ProfilerCallbacks callbacks;
	callbacks.toggle = [](void *, bool p_enable, const Array &p_opts) {
		toggles.push_back(std::string(p_enable ? "on " : "off ") + u8(Variant(p_opts).stringify()));
	};
	EngineDebugger::register_profiler("multiplayer:rpc", callbacks);

	ErrorCapture errors;
	memory_peer->incoming.push_back(arr("short", 1));
	memory_peer->incoming.push_back(arr("float_thread", 1.0, Array()));
	memory_peer->incoming.push_back(msg("breakpoint", arr("res://a.fake", "12", true)));
	memory_peer->incoming.push_back(msg("core:breakpoint", arr(7, 3, 1)));
	memory_peer->incoming.push_back(msg("breakpoint", arr("res://short.fake")));
	memory_peer->incoming.push_back(msg("set_skip_breakpoints", Array()));
	memory_peer->incoming.push_back(msg("set_ignore_error_breaks", arr(1)));
	memory_peer->incoming.push_back(msg("profiler:multiplayer:rpc", arr(true, arr(5))));
	memory_peer->incoming.push_back(msg("profiler:nobody", arr(true)));
	memory_peer->incoming.push_back(msg("nocapture:x", Array()));
	memory_peer->incoming.push_back(msg("unknown", Array()));
	memory_peer->incoming.push_back(msg("set_skip_breakpoints", arr(true), 99));
	rd->poll_events(false);

	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(sd->is_breakpoint(12, "res://a.fake"));
	EXPECT_TRUE(sd->is_breakpoint(3, StringName()));
	EXPECT_FALSE(sd->is_skipping_breakpoints()); // empty data, and a message for thread 99
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	EXPECT_EQ(toggles, (std::vector<std::string>{ "on [5]" }));
	EXPECT_EQ(errors.errors(), (std::vector<std::string>{
			"Condition \"cmd.size() != 3\" is true. Continuing.",
			"Condition \"cmd[1].get_type() != Variant::INT\" is true. Continuing.",
			"Condition \"p_data.size() < 3\" is true. Returning: true",
			"Condition \"p_data.is_empty()\" is true. Returning: true",
			"Condition \"!has_profiler(p_cmd)\" is true. Returning: ERR_UNAVAILABLE",
	}));
}

TEST_F(RemoteDebuggerTest, ScriptReloadsWaitForTheIdlePoll) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	struct ReloadLanguage : FakeLanguage {
		int all = 0;
		int some = 0;
		void reload_all_scripts() override { all++; }
		void reload_scripts(const Array &, bool) override { some++; }
	} lang;
	ASSERT_EQ(ScriptServer::register_language(&lang), OK);
	memory_peer->incoming.push_back(msg("reload_scripts", arr("not/a/resource", 5)));
	rd->poll_events(false);
	EXPECT_EQ(lang.some, 0);
	rd->poll_events(true);
	EXPECT_EQ(lang.some, 1);
	memory_peer->incoming.push_back(msg("reload_scripts", arr("x")));
	memory_peer->incoming.push_back(msg("reload_all_scripts"));
	rd->poll_events(true);
	rd->poll_events(true);
	EXPECT_EQ(lang.all, 1);
	EXPECT_EQ(lang.some, 1);
	ScriptServer::unregister_language(&lang);
}

TEST_F(RemoteDebuggerTest, BreakLoopAnswersAndResumes) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	FakeLanguage lang;
	Object owner;
	lang.instance.owner = &owner;
	ErrorCapture errors;
	memory_peer->incoming.push_back(msg("get_stack_dump"));
	memory_peer->incoming.push_back(msg("get_stack_frame_vars", arr(0)));
	memory_peer->incoming.push_back(msg("evaluate", arr("a + 2", 0)));
	// Short or malformed requests are reported and the break goes on.
	memory_peer->incoming.push_back(msg("get_stack_frame_vars", Array()));
	memory_peer->incoming.push_back(msg("evaluate", arr("a")));
	memory_peer->incoming.push_back(msg("breakpoint", arr("res://in.fake", 4)));
	memory_peer->incoming.push_back(arr("step", 1, 5));
	memory_peer->incoming.push_back(msg("nocapture:x"));
	memory_peer->incoming.push_back(msg("what"));
	memory_peer->incoming.push_back(msg("next"));
	EngineDebugger::get_script_debugger()->enter_break(&lang, true, false);

	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_EQ(sd->get_depth(), 0);
	EXPECT_EQ(sd->get_lines_left(), 1);

	// The reports raised meanwhile go out as "error" messages too.
	std::vector<Array> answers;
	std::vector<String> names;
	for (const Array &m : memory_peer->sent) {
		if (String(m[0]) != "error") {
			answers.push_back(m);
			names.push_back(m[0]);
		}
	}
	ASSERT_EQ(names, (std::vector<String>{ "debug_enter", "stack_dump", "stack_frame_vars", "stack_frame_var", "stack_frame_var", "stack_frame_var", "stack_frame_var", "evaluation_return", "evaluation_return", "debug_exit" }));
	EXPECT_EQ(Array(answers[0][2]), arr(true, "Breakpoint", true, 1));
	EXPECT_EQ(Array(answers[1][2]), arr(6, "res://in.fake", 10, "inner", "res://out.fake", 11, "outer"));
	EXPECT_EQ(Array(answers[2][2]), arr(4));
	EXPECT_EQ(Array(answers[3][2]), arr("a", 0, int(Variant::INT), 40));
	EXPECT_EQ(Array(answers[4][2]), arr("self", 1, int(Variant::OBJECT), &owner));
	EXPECT_EQ(Array(answers[5][2]), arr("m", 1, int(Variant::STRING), "member"));
	EXPECT_EQ(Array(answers[6][2]), arr("g", 2, int(Variant::BOOL), true));
	EXPECT_EQ(Array(answers[7][2]), arr("a + 2", 3, int(Variant::INT), 42));
	EXPECT_EQ(Array(answers[8][2]), arr("a", 3, int(Variant::NIL), Variant()));

	std::vector<std::string> expected = {
		"Condition \"cmd[2].get_type() != Variant::ARRAY\" is true. Continuing.",
		"Condition \"p_data.size() != 1\" is true.",
		"Evaluation needs an expression, a stack level and a break language.",
		"Condition \"p_data.size() < 3\" is true. Returning: true",
		"Condition \"_try_capture(command, data, captured) != OK\" is true. Continuing.",
		"Unknown message received from debugger: what.",
	};
	EXPECT_EQ(errors.errors(), expected);

	// A level without an instance ends the break at the evaluation.
	memory_peer->incoming.clear();
	memory_peer->sent.clear();
	memory_peer->incoming.push_back(msg("evaluate", arr("a", 1)));
	sd->set_depth(7);
	errors.reports.clear();
	sd->enter_break(&lang, true, false);
	ASSERT_EQ(memory_peer->sent.size(), 2u);
	EXPECT_EQ(errors.count(), 0u);
	EXPECT_EQ(String(memory_peer->sent[1][0]), "debug_exit");
	EXPECT_EQ(sd->get_depth(), 7);
}

TEST_F(RemoteDebuggerTest, AWaitingBreakKeepsTheWindowsAnswering) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	FakeLanguage lang;
	static int drops;
	drops = 0;
	// The client answers after the second wait; a debugger that never lets
	// the windows in would spin, so the peer gives up after fifty.
	RemoteDebugger::set_drop_window_events_func(+[] {
		if (++drops == 2) {
			memory_peer->push(msg("continue"));
		} else if (drops > 50) {
			memory_peer->connected = false;
		}
	});
	EngineDebugger::get_script_debugger()->enter_break(&lang, true, false);
	RemoteDebugger::set_drop_window_events_func(nullptr);
	EXPECT_EQ(drops, 2);
	EXPECT_EQ(sent_named("debug_enter").size(), 1u);
	EXPECT_EQ(sent_named("debug_exit").size(), 1u);
}

TEST_F(RemoteDebuggerTest, BreaksThatDoNotStart) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	ErrorCapture errors;

	sd->set_skip_breakpoints(true);
	rd->debug(true, false);
	sd->set_skip_breakpoints(false);
	sd->set_ignore_error_breaks(true);
	rd->debug(true, true);
	sd->set_ignore_error_breaks(false);
	memory_peer->blocks = false;
	rd->debug(true, false);
	memory_peer->blocks = true;
	EXPECT_TRUE(memory_peer->sent.empty());
	EXPECT_EQ(errors.count(), 0u);

	memory_peer->connected = false;
	rd->debug(true, false);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.reports[0].message, "Script Debugger failed to connect, but being used anyway.");
	memory_peer->connected = true;

	// A client's "break" without a break language; "break" again ends it.
	memory_peer->incoming.push_back(msg("break"));
	memory_peer->incoming.push_back(msg("get_stack_dump"));
	memory_peer->incoming.push_back(msg("get_stack_frame_vars", arr(0)));
	memory_peer->incoming.push_back(msg("break"));
	rd->poll_events(false);
	ASSERT_EQ(memory_peer->sent.size(), 4u);
	EXPECT_EQ(Array(memory_peer->sent[0][2]), arr(true, "", false, 1));
	EXPECT_EQ(Array(memory_peer->sent[1][2]), arr(0));
	EXPECT_EQ(Array(memory_peer->sent[2][2]), arr(0));
	EXPECT_EQ(String(memory_peer->sent[3][0]), "debug_exit");
	EXPECT_EQ(errors.reports.back().error, "Got break when already broke!");
}

TEST_F(RemoteDebuggerTest, ABreakOnAnotherThreadTakesOnlyItsOwnMessages) {
	RemoteDebugger *rd = start_in_memory();
	ASSERT_NE(rd, nullptr);
	FakeLanguage lang;
	std::atomic<bool> resumed = false;
	std::thread worker([&] {
		EngineDebugger::get_script_debugger()->enter_break(&lang, true, false);
		resumed = true;
	});
	ASSERT_TRUE(wait_until([&] { return memory_peer->find_sent("debug_enter").get_type() == Variant::ARRAY; }));
	const Array enter = memory_peer->find_sent("debug_enter");
	const int64_t worker_id = enter[3];
	EXPECT_NE(worker_id, 1);

	// Addressed to the main thread: waits in its queue, the worker stays.
	memory_peer->push(msg("set_skip_breakpoints", arr(true)));
	memory_peer->push(msg("get_stack_dump", Array(), worker_id));
	ASSERT_TRUE(wait_until([&] { return memory_peer->find_sent("stack_dump").get_type() == Variant::ARRAY; }));
	EXPECT_FALSE(resumed);
	rd->poll_events(false); // the main thread is not in a break
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->is_skipping_breakpoints());
	EXPECT_FALSE(resumed);

	memory_peer->push(msg("continue", Array(), worker_id));
	worker.join();
	EXPECT_TRUE(resumed);
	EXPECT_EQ(memory_peer->find_sent("debug_exit"), Variant(Array()));
}

TEST_F(RemoteDebuggerTest, ServesAPythonClientOverTCP) {
	DebugClient client({ "until:set_pid", "until:output", R"(send:["break", 1, []])", "until:debug_enter", R"(send:["get_stack_dump", 1, []])", "until:stack_dump", R"(send:["continue", 1, []])", "until:debug_exit", "close" });
	ASSERT_GT(client.port, 0);
	EngineDebugger::initialize(client.uri(), false, false, Vector<String>());
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(EngineDebugger::get_singleton());
	ASSERT_NE(rd, nullptr);
	print_line("hello client");
	// Polls as the main loop does until the client hangs up.
	EXPECT_TRUE(wait_until([&] {
		rd->poll_events(true);
		return !rd->is_peer_connected();
	}));
	EXPECT_EQ(client.line(), R"(["set_pid", 1, [-1]])");
	EXPECT_EQ(client.line(), R"(["output", 1, [["hello client"], [0]]])");
	EXPECT_EQ(client.line(), R"(["debug_enter", 1, [true, "", false, 1]])");
	EXPECT_EQ(client.line(), R"(["stack_dump", 1, [0]])");
	EXPECT_EQ(client.line(), R"(["debug_exit", 1, []])");
}

} // namespace remote_debugger_test
