#include "platform/windows/os_windows.h"

#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include "platform/windows/win32/win32_console.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace test_program_entry {

// Runs the engine's executable with p_args (already shell-quoted) and
// returns its exit code; its standard error goes into r_err.
static int run_executable(const std::string &p_args, std::string &r_err) {
	const std::string command = std::string("cd /tmp && ASAN_OPTIONS=detect_leaks=0 timeout 60 '") + VANTOR_EXECUTABLE + "' " + p_args + " 2>&1 >/dev/null";
	FILE *pipe = popen(command.c_str(), "r");
	char buffer[4096];
	size_t n;
	r_err.clear();
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		r_err.append(buffer, n);
	}
	const int status = pclose(pipe);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramEntryTest, TheTestOptionIsRefusedOnlyBeforeTheSeparator) {
	const std::string refusal = "`--test` was specified on the command line, but this Vantor binary was compiled without support for unit tests. Aborting.";
	struct Case {
		const char *args;
		bool refused;
	};
	const Case cases[] = {
	    {"--test", true},
	    {"--verbose --test", true},
	    {"-- --test", false},
	    {"++ --test", false},
	    {"--tests", false},
	    {"--test-x", false},
	};
	for (const Case &c : cases) {
		std::string err;
		const int code = run_executable(c.args, err);
		EXPECT_EQ(err.find(refusal) != std::string::npos, c.refused) << c.args << "\n"
		                                                             << err;
		if (c.refused) {
			EXPECT_EQ(code, 1) << c.args;
			EXPECT_NE(err.find("at: test_entrypoint (main/main:964)"), std::string::npos) << err;
		}
	}
}

TEST(CommandLineTest, ArgumentsSurviveQuotingAndParsing) {
	// Embedded quotes, trailing backslashes and empty arguments come back
	// exactly as they were given.
	const char *const arguments[] = {"plain", "two words", "", "quote\"inside", "trailing\\", "trailing space\\", "back\\\\\"slash", "\\\\server\\share", "tab\there", "é ü", "\"", "\\"};
	Vector<String> args;
	for (const char *arg : arguments) {
		args.push_back(String::utf8(arg));
	}
	const String line = OS_Windows::build_command_line("C:/bin/program", args);
	int count = 0;
	LPWSTR *argv = CommandLineToArgvW((LPCWSTR)line.utf16().get_data(), &count);
	ASSERT_NE(argv, nullptr);
	ASSERT_EQ(count, int(std::size(arguments)) + 1) << u8(line);
	EXPECT_EQ(u8(String::utf16((const char16_t *)argv[0])), "C:\\bin\\program");
	for (int i = 1; i < count; i++) {
		EXPECT_EQ(u8(String::utf16((const char16_t *)argv[i])), arguments[i - 1]) << u8(line);
	}
	LocalFree(argv);
}

TEST(CommandLineTest, ParsingFollowsTheBackslashAndQuoteRules) {
	struct Case {
		const char16_t *line;
		std::vector<std::string> args;
	};
	const Case cases[] = {
	    {u"prog a b", {"prog", "a", "b"}},
	    {u"\"C:\\a b\\prog.exe\" x", {"C:\\a b\\prog.exe", "x"}},
	    {u"p \"a b\" c", {"p", "a b", "c"}},
	    {u"p a\\\\\\\"b", {"p", "a\\\"b"}},
	    {u"p a\\\\\"b c\"", {"p", "a\\b c"}},
	    {u"p a\\b", {"p", "a\\b"}},
	    {u"p \"\" x", {"p", "", "x"}},
	    {u"p \"a\"\"b\"", {"p", "a\"b"}},
	    {u"p   \t a  ", {"p", "a"}},
	};
	for (const Case &c : cases) {
		int count = 0;
		LPWSTR *argv = CommandLineToArgvW(c.line, &count);
		ASSERT_NE(argv, nullptr);
		std::vector<std::string> got;
		for (int i = 0; i < count; i++) {
			got.push_back(u8(String::utf16((const char16_t *)argv[i])));
		}
		EXPECT_EQ(got, c.args) << u8(String::utf16(c.line));
		LocalFree(argv);
	}
}

TEST(CommandLineTest, TheRunningProcessCommandLineParsesToItsArguments) {
	int count = 0;
	LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &count);
	ASSERT_NE(argv, nullptr);
	ASSERT_GE(count, 1);
	// The program is named by its drive form.
	EXPECT_EQ(u8(String::utf16((const char16_t *)argv[0])).rfind("C:\\", 0), 0u);
	EXPECT_EQ(count, testing::internal::GetArgvs().size());
	for (int i = 1; i < count; i++) {
		EXPECT_EQ(u8(String::utf16((const char16_t *)argv[i])), testing::internal::GetArgvs()[i]);
	}
	LocalFree(argv);
}

} // namespace test_program_entry
