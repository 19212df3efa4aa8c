#include "platform/windows/os_windows.h"

#include "core/io/file_access.h"
#include "core/variant/dictionary.h"
#include "drivers/windows/file_access_windows_pipe.h"
#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace test_os_windows_process {

using windows_test_environment::os;

static Vector<String> args(std::initializer_list<const char *> p_args) {
	Vector<String> out;
	for (const char *arg : p_args) {
		out.push_back(String::utf8(arg));
	}
	return out;
}

// Polls until the child ends; at most five seconds.
static bool wait_until_ended(int64_t p_pid) {
	for (int i = 0; i < 500; i++) {
		if (!os->is_process_running(p_pid)) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return false;
}

TEST(OSWindowsProcessTest, ArgumentsReachTheChildExactly) {
	// Embedded quotes, trailing backslashes, empty arguments and spaces.
	const char *const tricky[] = {"plain", "two words", "", "quote\"inside", "trailing\\", "with space\\", "a\\\\\"b", "é", "semi;colon", "\""};
	Vector<String> arguments = args({"-c", "import sys, json; print(json.dumps(sys.argv[1:]))"});
	for (const char *arg : tricky) {
		arguments.push_back(String::utf8(arg));
	}
	String output;
	int code = -1;
	ASSERT_EQ(os->execute("python3", arguments, &output, &code), OK);
	EXPECT_EQ(code, 0);
	// Python compares what it printed with the arguments given again.
	String check;
	Vector<String> verify = args({"-c", "import sys, json; print(json.loads(sys.argv[1]) == sys.argv[2:])"});
	verify.push_back(output.strip_edges());
	for (const char *arg : tricky) {
		verify.push_back(String::utf8(arg));
	}
	ASSERT_EQ(os->execute("python3", verify, &check, &code), OK);
	EXPECT_EQ(u8(check), "True\n") << u8(output);
}

TEST(OSWindowsProcessTest, ExecuteCollectsOutputAndExitCode) {
	struct Case {
		const char *script;
		bool read_stderr;
		const char *output;
		int code;
	};
	const Case cases[] = {
	    {"printf 'a\\nb'; exit 3", false, "a\nb", 3},
	    {"echo out; echo err >&2", true, "out\nerr\n", 0},
	    {"echo out; echo err >&2", false, "out\n", 0},
	    {"printf ''", false, "", 0},
	};
	for (const Case &c : cases) {
		String output;
		int code = -1;
		ASSERT_EQ(os->execute("/bin/sh", args({"-c", c.script}), &output, &code, c.read_stderr), OK) << c.script;
		EXPECT_EQ(u8(output), c.output) << c.script;
		EXPECT_EQ(code, c.code) << c.script;
	}
	int code = -1;
	EXPECT_EQ(os->execute("/bin/sh", args({"-c", "exit 5"}), nullptr, &code), OK);
	EXPECT_EQ(code, 5);
}

TEST(OSWindowsProcessTest, ChildrenInheritOnlyTheirStandardStreams) {
	String output;
	ASSERT_EQ(os->execute("python3", args({"-c", "import os; print(sorted(int(f) for f in os.listdir('/proc/self/fd')))"}), &output), OK);
	EXPECT_EQ(u8(output), "[0, 1, 2, 3]\n"); // 3 is the listing's own descriptor
}

TEST(OSWindowsProcessTest, MissingProgramsCannotBeStarted) {
	ErrorCapture capture;
	EXPECT_EQ(os->execute("/surely/missing/program", args({"x y"})), ERR_CANT_FORK);
	EXPECT_EQ(os->create_process("/surely/missing/program", Vector<String>()), ERR_CANT_FORK);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"ret == 0\" is true. Returning: ERR_CANT_FORK");
	EXPECT_EQ(capture.reports[0].message, "Could not create child process: \"\\surely\\missing\\program\" \"x y\"");
	EXPECT_TRUE(os->execute_with_pipe("/surely/missing/program", Vector<String>()).is_empty());
}

TEST(OSWindowsProcessTest, StartedChildrenAreTrackedUntilKilled) {
	int64_t pid = 0;
	ASSERT_EQ(os->create_process("/bin/sh", args({"-c", "exit 7"}), &pid), OK);
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(wait_until_ended(pid));
	EXPECT_EQ(os->get_process_exit_code(pid), 7);
	EXPECT_EQ(os->kill(pid), FAILED); // already ended: nothing to terminate
	EXPECT_EQ(os->get_process_exit_code(pid), -1);

	ASSERT_EQ(os->create_process("/bin/sleep", args({"30"}), &pid), OK);
	EXPECT_TRUE(os->is_process_running(pid));
	EXPECT_EQ(os->get_process_exit_code(pid), -1);
	EXPECT_EQ(os->kill(pid), OK);
	EXPECT_FALSE(os->is_process_running(pid));
	EXPECT_EQ(os->get_process_exit_code(pid), -1);
	EXPECT_FALSE(os->is_process_running(999999999));
}

// Reads exactly p_length bytes from a blocking pipe: a pipe read returns
// what has arrived so far.
static std::string read_exactly(const Ref<FileAccess> &p_pipe, int p_length) {
	std::string out;
	uint8_t buffer[64];
	while (int(out.size()) < p_length) {
		const int64_t n = p_pipe->get_buffer(buffer, uint64_t(p_length - int(out.size())));
		if (n <= 0) {
			break;
		}
		out.append((const char *)buffer, size_t(n));
	}
	return out;
}

TEST(OSWindowsProcessTest, PipesConnectToTheChildStreams) {
	Dictionary pipes = os->execute_with_pipe("python3", args({"-c", "import sys; line = sys.stdin.readline(); print(line.upper(), end=''); print('err', file=sys.stderr)"}));
	ASSERT_FALSE(pipes.is_empty());
	Ref<FileAccess> io = pipes["stdio"];
	Ref<FileAccess> err = pipes["stderr"];
	const int64_t pid = pipes["pid"];
	ASSERT_TRUE(io.is_valid() && err.is_valid());
	io->store_string("hello\n");
	EXPECT_EQ(io->get_error(), OK);
	EXPECT_EQ(read_exactly(io, 6), "HELLO\n");
	EXPECT_EQ(read_exactly(err, 4), "err\n");
	ErrorCapture capture;
	EXPECT_FALSE(err->store_8(1)); // no write end
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Pipe must be opened before use.");
	ASSERT_TRUE(wait_until_ended(pid));
	EXPECT_EQ(os->get_process_exit_code(pid), 0);
	os->kill(pid);
}

} // namespace test_os_windows_process
