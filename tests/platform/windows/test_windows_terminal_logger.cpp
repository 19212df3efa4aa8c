#include "platform/windows/windows_terminal_logger.h"

#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace test_windows_terminal_logger {

using windows_test_environment::run;

// Everything written to file descriptor p_fd while p_body runs.
template <typename F>
static std::string capture_fd(int p_fd, F p_body) {
	fflush(nullptr);
	char name[] = "/tmp/vantor_logger_XXXXXX";
	const int file = mkstemp(name);
	const int saved = dup(p_fd);
	dup2(file, p_fd);
	p_body();
	dup2(saved, p_fd);
	close(saved);
	std::string out;
	lseek(file, 0, SEEK_SET);
	char buffer[4096];
	ssize_t n;
	while ((n = read(file, buffer, sizeof(buffer))) > 0) {
		out.append(buffer, size_t(n));
	}
	close(file);
	unlink(name);
	return out;
}

static void log(WindowsTerminalLogger &p_logger, bool p_err, const char *p_format, ...) VN_PRINTF_FORMAT(3, 4);
static void log(WindowsTerminalLogger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.logv(p_format, list, p_err);
	va_end(list);
}

TEST(WindowsTerminalLoggerTest, LinesEndInOneCarriageReturnAndLineFeed) {
	WindowsTerminalLogger logger;
	struct Case {
		const char *text;
		const char *written;
	};
	const Case cases[] = {
	    {"a\nb", "a\r\nb"},
	    {"a\r\nb\n", "a\r\nb\r\n"},
	    {"\n\n", "\r\n\r\n"},
	    {"", ""},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(capture_fd(1, [&] { log(logger, false, "%s", c.text); }), c.written) << c.text;
		EXPECT_EQ(capture_fd(2, [&] { log(logger, true, "%s", c.text); }), c.written) << c.text;
	}
}

TEST(WindowsTerminalLoggerTest, LongMessagesAreWrittenWhole) {
	WindowsTerminalLogger logger;
	for (size_t length : {size_t(1023), size_t(1024), size_t(5000)}) {
		const std::string text(length, 'x');
		EXPECT_EQ(capture_fd(1, [&] { log(logger, false, "%s", text.c_str()); }), text) << length;
	}
}

TEST(WindowsTerminalLoggerTest, RedirectedReportsArePlainTwoLineText) {
	WindowsTerminalLogger logger;
	const std::string out = capture_fd(2, [&] { capture_fd(1, [&] { logger.log_error("fn", "file.cpp", 12, "code", "why", false, Logger::ERROR_TYPE_WARNING); }); });
	EXPECT_EQ(out, "WARNING: why\r\n   at: fn (file.cpp:12)\r\n");
}

// Run by the next test inside a pseudo-terminal.
TEST(WindowsTerminalLoggerChild, DISABLED_ReportsOnAConsole) {
	WindowsTerminalLogger logger;
	logger.log_error("fn", "file.cpp", 12, "code", "why", false, Logger::ERROR_TYPE_WARNING);
	logger.log_error("fn", "file.cpp", 13, "code", "", false, Logger::ERROR_TYPE_WARNING);
	logger.log_error("fn", "file.cpp", 14, "code", "bad", false, Logger::ErrorType(7));
}

TEST(WindowsTerminalLoggerTest, ConsoleReportsAreColouredAndRestoreTheAttributes) {
	const std::string self = run("readlink /proc/" + std::to_string(getpid()) + "/exe");
	const std::string command = "ASAN_OPTIONS=detect_leaks=0 script -qec \"" + self.substr(0, self.size() - 1) + " --gtest_also_run_disabled_tests --gtest_filter=WindowsTerminalLoggerChild.* --gtest_brief=1\" /dev/null";
	const std::string out = run(command);
	const std::string warning = "\x1b[0;93mWARNING:\x1b[0;33m why\r\r\n\x1b[0;90m     at: (file.cpp:12)\r\r\n\x1b[0m";
	const std::string warning_code = "\x1b[0;93mWARNING:\x1b[0;33m code\r\r\n\x1b[0;90m     at: fn (file.cpp:13)\r\r\n\x1b[0m";
	const std::string unknown = "\x1b[0;91mUNKNOWN ERROR:\x1b[0;31m bad\r\r\n\x1b[0;90m           at: (file.cpp:14)\r\r\n\x1b[0m";
	EXPECT_NE(out.find(warning), std::string::npos) << out;
	EXPECT_NE(out.find(warning_code), std::string::npos) << out;
	EXPECT_NE(out.find(unknown), std::string::npos) << out;
}

} // namespace test_windows_terminal_logger
