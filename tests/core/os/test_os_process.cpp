// Real child processes through the script face of the OS: /bin/sh commands
// with their output and exit codes, background processes, and kill. Every
// wait for a child is bounded.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/register_core_types.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/os/test_os_process.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace test_object_call;

namespace test_os_process {

class OSProcessTest : public ::testing::Test {
protected:
	ProcessTestOS os;
	::Engine engine;
	Object *bind = nullptr;

	void SetUp() override {
		register_core_types();
		bind = ::Engine::get_singleton()->get_singleton_object("OS");
		ASSERT_NE(bind, nullptr);
	}
	void TearDown() override { unregister_core_types(); }

	Variant call(const char *p_method, const std::vector<Variant> &p_args) { return call_ok(bind, p_method, p_args); }

	// Polls until the child is gone; false when it outlives the bound.
	bool wait_for_exit(int64_t p_pid) {
		for (int i = 0; i < 2000; i++) {
			if (!bool(call("is_process_running", { p_pid }))) {
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}
};

PackedStringArray sh(const char *p_script, std::initializer_list<const char *> p_extra = {}) {
	PackedStringArray arguments = { "-c", p_script };
	for (const char *argument : p_extra) {
		arguments.push_back(argument);
	}
	return arguments;
}

TEST_F(OSProcessTest, ExecuteReturnsTheExitCodeAndOneOutputEntry) {
	struct Case {
		const char *name;
		PackedStringArray arguments;
		bool read_stderr;
		int64_t exit_code;
		const char *output;
	};
	const Case cases[] = {
		{ "output and exit code", sh("echo hello; exit 3"), false, 3, "hello\n" },
		{ "stderr left out", sh("echo out; echo err >&2"), false, 0, "out\n" },
		{ "stderr read too", sh("echo out; echo err >&2"), true, 0, "out\nerr\n" },
		{ "arguments pass unchanged", sh("printf '%s|' \"$@\"", { "sh", "a b", "c\"d", "" }), false, 0, "a b|c\"d||" },
		{ "multi-byte text", sh("printf 'gr\\303\\274n'"), false, 0, "gr\xC3\xBCn" },
		{ "a failing command", sh("exit 42"), false, 42, "" },
	};
	for (const Case &c : cases) {
		Array output = { "earlier" };
		EXPECT_EQ(int64_t(call("execute", { "/bin/sh", c.arguments, output, c.read_stderr })), c.exit_code) << c.name;
		ASSERT_EQ(output.size(), 2) << c.name;
		EXPECT_EQ(output[1], Variant(String::utf8(c.output))) << c.name;
	}
	// Without an output array the child still runs to its end.
	EXPECT_EQ(int64_t(call("execute", { "/bin/sh", sh("exit 7") })), 7);
}

TEST_F(OSProcessTest, AProgramThatCannotStartIsAFailure) {
	ErrorCapture capture;
	Array output;
	EXPECT_EQ(int64_t(call("execute", { "/no/such/program", PackedStringArray(), output })), -1);
	EXPECT_EQ(int64_t(call("create_process", { "/no/such/program", PackedStringArray() })), -1);
	EXPECT_TRUE(Dictionary(call("execute_with_pipe", { "/no/such/program", PackedStringArray() })).is_empty());
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Could not create child process: /no/such/program");
}

TEST_F(OSProcessTest, PipesCarryStdinStdoutAndStderrApart) {
	ClassDB::register_class<TestPipeAccess>();
	const Dictionary pipes = call("execute_with_pipe", { "/bin/sh", sh("read line; echo got:$line; echo warned >&2; read rest; exit 4") });
	EXPECT_EQ(pipes.keys(), (Array{ "stdio", "stderr", "pid" }));
	Object *stdio = Object::cast_to<Object>(pipes["stdio"].get_validated_object());
	Object *stderr_pipe = Object::cast_to<Object>(pipes["stderr"].get_validated_object());
	ASSERT_NE(stdio, nullptr);
	ASSERT_NE(stderr_pipe, nullptr);
	const int64_t pid = pipes["pid"];
	ASSERT_GT(pid, 0);

	EXPECT_TRUE(bool(call_ok(stdio, "store_string", { "hello\n" })));
	EXPECT_EQ(call_ok(stdio, "get_line"), Variant("got:hello"));
	EXPECT_EQ(call_ok(stderr_pipe, "get_line"), Variant("warned"));
	EXPECT_TRUE(bool(call("is_process_running", { pid }))); // waiting for the second line
	EXPECT_TRUE(bool(call_ok(stdio, "store_string", { "bye\n" })));
	ASSERT_TRUE(wait_for_exit(pid));
	EXPECT_EQ(int64_t(call("get_process_exit_code", { pid })), 4);
	// The child is gone: reading its output pipe ends.
	EXPECT_EQ(call_ok(stdio, "get_line"), Variant(""));
	EXPECT_TRUE(bool(call_ok(stdio, "eof_reached")));
}

TEST_F(OSProcessTest, TheChildSeesTheEnvironmentSetThroughTheOS) {
	call("set_environment", { "VANTOR_CHILD_VALUE", "seen by the child" });
	Array output;
	EXPECT_EQ(int64_t(call("execute", { "/bin/sh", sh("printf %s \"$VANTOR_CHILD_VALUE\""), output })), 0);
	EXPECT_EQ(output, (Array{ "seen by the child" }));
	call("unset_environment", { "VANTOR_CHILD_VALUE" });
}

TEST_F(OSProcessTest, CreatedProcessesRunOnAndLeaveTheirExitCode) {
	const int64_t pid = call("create_process", { "/bin/sh", sh("exit 5") });
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(wait_for_exit(pid));
	EXPECT_EQ(int64_t(call("get_process_exit_code", { pid })), 5);
	// Asked again after the child is reaped: the same answer.
	EXPECT_FALSE(bool(call("is_process_running", { pid })));
	EXPECT_EQ(int64_t(call("get_process_exit_code", { pid })), 5);
}

TEST_F(OSProcessTest, KillEndsARunningProcess) {
	const int64_t pid = call("create_process", { "/bin/sh", sh("sleep 30") });
	ASSERT_GT(pid, 0);
	EXPECT_TRUE(bool(call("is_process_running", { pid })));
	EXPECT_EQ(int64_t(call("get_process_exit_code", { pid })), -1); // still running
	EXPECT_EQ(int64_t(call("kill", { pid })), OK);
	EXPECT_TRUE(wait_for_exit(pid));
	EXPECT_EQ(int64_t(call("get_process_exit_code", { pid })), -1); // ended by a signal
}

TEST_F(OSProcessTest, SeveralChildrenAtOnceKeepTheirOwnResults) {
	std::vector<int64_t> pids;
	for (int i = 0; i < 4; i++) {
		const String script = "exit " + String::num_int64(10 + i);
		pids.push_back(call("create_process", { "/bin/sh", PackedStringArray{ "-c", script } }));
		ASSERT_GT(pids.back(), 0);
	}
	for (int i = 3; i >= 0; i--) {
		ASSERT_TRUE(wait_for_exit(pids[i]));
		EXPECT_EQ(int64_t(call("get_process_exit_code", { pids[i] })), 10 + i);
	}
}

} // namespace test_os_process
