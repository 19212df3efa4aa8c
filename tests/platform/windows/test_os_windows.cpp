#include "platform/windows/os_windows.h"

#include "core/os/thread.h"
#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include "platform/windows/win32/win32_file.h"
#include "platform/windows/win32/win32_system.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace test_os_windows {

using windows_test_environment::os;
using windows_test_environment::run;

TEST(OSWindowsTest, IdentityAndFeatures) {
	EXPECT_EQ(OS::get_singleton(), os);
	EXPECT_EQ(u8(os->get_name()), "Windows");
	EXPECT_EQ(u8(os->get_distribution_name()), "Windows");
	EXPECT_EQ(u8(os->get_version()), "10.0.19045");
	EXPECT_TRUE(os->has_feature("pc"));
	EXPECT_FALSE(os->has_feature("system_fonts")); // no DirectWrite here
	EXPECT_EQ(u8(os->get_engine_dir_name()), "Vantor");
	EXPECT_EQ(os->get_process_id(), int64_t(getpid()));
	EXPECT_TRUE(os->get_platform_cmdline_args().is_empty());
	EXPECT_TRUE(os->request_permission("anything"));
	EXPECT_FALSE(os->is_disable_crash_handler());
	os->disable_crash_handler();
	EXPECT_TRUE(os->is_disable_crash_handler());
}

TEST(OSWindowsTest, StructureSizesMatchTheSystemLayouts) {
	EXPECT_EQ(sizeof(RTL_OSVERSIONINFOEXW), 284u);
	EXPECT_EQ(sizeof(OSVERSIONINFOW), 276u);
	EXPECT_EQ(sizeof(WIN32_FIND_DATAW), 592u);
	RTL_OSVERSIONINFOEXW info = {};
	info.dwOSVersionInfoSize = 5; // neither known size
	EXPECT_EQ(RtlGetVersion(&info), STATUS_INVALID_PARAMETER);
}

TEST(OSWindowsTest, EntropyComesFromTheSystem) {
	uint8_t a[32] = {}, b[32] = {};
	ASSERT_EQ(os->get_entropy(a, 32), OK);
	ASSERT_EQ(os->get_entropy(b, 32), OK);
	EXPECT_NE(memcmp(a, b, 32), 0);
}

TEST(OSWindowsTest, PathFormsOfTheLayer) {
	struct Case {
		const char16_t *path;
		bool found;
		DWORD error;
	};
	const Case cases[] = {
	    {u"\\\\?\\C:\\tmp", true, 0},
	    {u"C:/tmp", true, 0},
	    {u"c:\\tmp\\", true, 0},
	    {u"/tmp", true, 0},
	    {u"\\tmp", true, 0},
	    {u"D:\\tmp", false, ERROR_PATH_NOT_FOUND},
	    {u"\\\\server\\share\\x", false, ERROR_BAD_NETPATH},
	    {u"C:\\surely\\missing", false, ERROR_FILE_NOT_FOUND},
	};
	for (const Case &c : cases) {
		SetLastError(0);
		const DWORD attributes = GetFileAttributesW(c.path);
		EXPECT_EQ(attributes != INVALID_FILE_ATTRIBUTES, c.found) << u8(String::utf16(c.path));
		if (c.found) {
			EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
		} else {
			EXPECT_EQ(GetLastError(), c.error) << u8(String::utf16(c.path));
		}
	}
	// Creating a file that exists fails with the file-exists code.
	windows_test_environment::TempDir temp;
	const Char16String file = String::utf8(temp.file("x").c_str()).utf16();
	HANDLE handle = CreateFileW((LPCWSTR)file.get_data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
	ASSERT_NE(handle, INVALID_HANDLE_VALUE);
	CloseHandle(handle);
	EXPECT_EQ(CreateFileW((LPCWSTR)file.get_data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr), INVALID_HANDLE_VALUE);
	EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
}

TEST(OSWindowsTest, TicksFollowTheMonotonicClock) {
	timespec before;
	clock_gettime(CLOCK_MONOTONIC, &before);
	const uint64_t t0 = os->get_ticks_usec();
	os->delay_usec(20000);
	const uint64_t t1 = os->get_ticks_usec();
	timespec after;
	clock_gettime(CLOCK_MONOTONIC, &after);
	const int64_t wall = (after.tv_sec - before.tv_sec) * 1000000 + (after.tv_nsec - before.tv_nsec) / 1000;
	EXPECT_GE(t1 - t0, 20000u);
	EXPECT_LE(int64_t(t1 - t0), wall + 1);
}

TEST(OSWindowsTest, ShortDelaysSleepOneMillisecond) {
	for (uint32_t usec : {0u, 999u, 1999u}) {
		const uint64_t start = os->get_ticks_usec();
		os->delay_usec(usec);
		const uint64_t slept = os->get_ticks_usec() - start;
		EXPECT_GE(slept, 1000u) << usec;
		EXPECT_LT(slept, 100000u) << usec;
	}
}

TEST(OSWindowsTest, TimeZoneAgreesWithPythonZoneinfo) {
	const char *saved = getenv("TZ");
	const std::string saved_tz = saved ? saved : "";
	setenv("TZ", "Europe/Berlin", 1);
	tzset();
	const OS::TimeZoneInfo info = os->get_time_zone_info();
	const std::string expected = run("python3 -c \"import datetime, zoneinfo; n = datetime.datetime.now(zoneinfo.ZoneInfo('Europe/Berlin')); print(int(n.utcoffset().total_seconds() // 60), n.tzname(), bool(n.dst()), end='')\"");
	const OS::DateTime local = os->get_datetime(false);
	const std::string got = std::to_string(info.bias) + " " + u8(info.name) + " " + (local.dst ? "True" : "False");
	if (saved) {
		setenv("TZ", saved_tz.c_str(), 1);
	} else {
		unsetenv("TZ");
	}
	tzset();
	EXPECT_EQ(got, expected);
	EXPECT_FALSE(os->get_datetime(true).dst);
}

TEST(OSWindowsTest, UnixTimeAndDateAgreeWithTheSystemClock) {
	const double now = double(time(nullptr));
	EXPECT_NEAR(os->get_unix_time(), now, 2.0);
	const OS::DateTime utc = os->get_datetime(true);
	const time_t t = time(nullptr);
	tm parts = {};
	gmtime_r(&t, &parts);
	EXPECT_EQ(utc.year, parts.tm_year + 1900);
	EXPECT_EQ(utc.month, parts.tm_mon + 1);
	EXPECT_EQ(utc.weekday, parts.tm_wday);
}

TEST(OSWindowsTest, EnvironmentRoundTripsAndRefusesBadNames) {
	os->set_environment("VANTOR_TEST_VAR", String::utf8("wert é"));
	EXPECT_TRUE(os->has_environment("VANTOR_TEST_VAR"));
	EXPECT_EQ(u8(os->get_environment("VANTOR_TEST_VAR")), "wert é");
	EXPECT_EQ(std::string(getenv("VANTOR_TEST_VAR")), "wert é"); // children see it
	os->unset_environment("VANTOR_TEST_VAR");
	EXPECT_FALSE(os->has_environment("VANTOR_TEST_VAR"));
	EXPECT_EQ(u8(os->get_environment("VANTOR_TEST_VAR")), "");

	ErrorCapture capture;
	os->set_environment("A=B", "x");
	os->unset_environment("");
	os->set_environment("LONG", String("x").repeat(32767));
	ASSERT_EQ(capture.reports.size(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Invalid environment variable name 'A=B', cannot be empty or include '='.");
	EXPECT_EQ(capture.reports[1].message, "Invalid environment variable name '', cannot be empty or include '='.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"var.length() + value.length() + 2 > 32767\" is true.");
	EXPECT_EQ(capture.reports[2].message, "Invalid definition for environment variable 'LONG', cannot exceed 32767 characters.");
	EXPECT_FALSE(os->has_environment("A"));
}

TEST(OSWindowsTest, UserFoldersComeFromTheSeededEnvironment) {
	// APPDATA and LOCALAPPDATA exist, in the drive form of the XDG folders.
	ASSERT_TRUE(os->has_environment("APPDATA"));
	ASSERT_TRUE(os->has_environment("LOCALAPPDATA"));
	EXPECT_EQ(u8(os->get_config_path()), u8(os->get_environment("APPDATA").replace("\\", "/")));
	EXPECT_EQ(u8(os->get_data_path()), u8(os->get_config_path()));
	EXPECT_EQ(u8(os->get_user_data_dir("Vantor/app_userdata/x")), u8(os->get_data_path()) + "/Vantor/app_userdata/x");
	const std::string temp = u8(os->get_temp_dir());
	EXPECT_EQ(temp.rfind("C:/", 0), 0u);
	EXPECT_NE(temp.back(), '/');
	const std::string exe = u8(os->get_executable_path());
	EXPECT_EQ(exe.substr(exe.size() - std::string("platform_tests").size()), "platform_tests");
	EXPECT_EQ(exe.rfind("C:/", 0), 0u);
	EXPECT_EQ(u8(os->get_cwd()), "C:" + std::filesystem::current_path().string());
}

TEST(OSWindowsTest, ThreadsAreNamedThroughTheSystemCall) {
	std::string seen;
	std::thread worker([&seen] {
		EXPECT_EQ(Thread::set_name(String::utf8("vantor worker")), OK);
		char name[16] = {};
		pthread_getname_np(pthread_self(), name, sizeof(name));
		seen = name;
		EXPECT_EQ(Thread::set_name(""), OK);
	});
	worker.join();
	EXPECT_EQ(seen, "vantor worker");
}

TEST(OSWindowsTest, SystemErrorTextsAreOneLine) {
	EXPECT_EQ(u8(format_system_error(2)), "Error 2: The system cannot find the file specified.");
	EXPECT_EQ(u8(format_system_error(123456)), "Error 123456: ");
}

TEST(OSWindowsTest, MissingLibrariesReportTheSystemText) {
	void *handle = nullptr;
	ErrorCapture capture;
	EXPECT_EQ(os->open_dynamic_library("/tmp/surely_missing_library.so", handle), ERR_CANT_OPEN);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_library_handle\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Can't open dynamic library: /tmp/surely_missing_library.so. Error: Error 126: The specified module could not be found..");
	// The C library itself opens, and its symbols resolve.
	ASSERT_EQ(os->open_dynamic_library("libc.so.6", handle), OK);
	void *symbol = nullptr;
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "getpid", symbol), OK);
	EXPECT_NE(symbol, nullptr);
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "no_such_symbol_here", symbol, true), ERR_CANT_RESOLVE);
	EXPECT_EQ(capture.reports.size(), 1u); // optional symbols are not reported
	EXPECT_EQ(os->close_dynamic_library(handle), OK);
}

} // namespace test_os_windows
