#include "core/error/error_macros.h"

#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

int fail_cond_v(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, -1);
	return p_size;
}

void fail_null(const int *p_ptr) {
	ERR_FAIL_NULL(p_ptr);
}

int loop_continue() {
	int seen = 0;
	for (int i = 0; i < 3; i++) {
		ERR_CONTINUE(i == 1);
		seen++;
	}
	return seen;
}

int fail_index_with_string(int p_index, int p_size) {
	ERR_FAIL_INDEX_V_MSG(p_index, p_size, -1, String("bad ") + String::num_int64(p_index));
	return p_index;
}

void fail_cond_with_string(bool p_bad) {
	ERR_FAIL_COND_MSG(p_bad, String(U"caf\u00e9"));
}

size_t handler_list_length(ErrorHandlerEntry *p_head) {
	size_t n = 0;
	for (ErrorHandlerEntry *e = p_head; e; e = e->next) {
		n++;
	}
	return n;
}

} // namespace

TEST(ErrorMacrosTest, ChecksComposeTheirSentences) {
	ErrorCapture capture;
	EXPECT_EQ(fail_cond_v(-2), -1);
	EXPECT_EQ(fail_cond_v(4), 4);
	fail_null(nullptr);
	EXPECT_EQ(loop_continue(), 2);
	WARN_PRINT("plain warning");

	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_size < 0\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[0].function, "fail_cond_v");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"p_ptr\" is null.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"i == 1\" is true. Continuing.");
	EXPECT_EQ(capture.reports[3].error, "plain warning");
	EXPECT_EQ(capture.reports[3].type, ERR_HANDLER_WARNING);
}

TEST(ErrorMacrosTest, RegisteringTwiceLinksOnceAtTheHead) {
	ErrorCapture first;
	ErrorCapture second;
	ErrorHandlerEntry extra;
	extra.handler = [](void *, const char *, const char *, int, const char *, const char *, bool, int) {};
	register_error_handler(&extra);
	register_error_handler(&extra);
	ERR_PRINT("once");
	EXPECT_EQ(first.count(), 1u);
	EXPECT_EQ(second.count(), 1u);
	EXPECT_EQ(handler_list_length(&extra), 3u); // extra, second, first
	unregister_error_handler(&extra);
	unregister_error_handler(&extra); // not in the list: ignored
	ERR_PRINT("twice");
	EXPECT_EQ(first.count(), 2u);
}

TEST(ErrorMacrosTest, ConcurrentRegistrationNeverLinksAnEntryTwice) {
	ErrorCapture capture;
	ErrorHandlerEntry shared;
	shared.handler = [](void *, const char *, const char *, int, const char *, const char *, bool, int) {};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&shared] {
			for (int i = 0; i < 500; i++) {
				register_error_handler(&shared);
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	// The list must still end (no cycle) and hold shared once, at the head.
	EXPECT_EQ(handler_list_length(&shared), 2u);
	unregister_error_handler(&shared);
	ERR_PRINT("after");
	EXPECT_EQ(capture.count(), 1u);
}

TEST(ErrorMacrosTest, IndexReportsComposeTheirSentence) {
	struct Case {
		int64_t index, size;
		const char *index_str, *size_str;
		bool fatal;
		const char *expected;
	};
	const Case cases[] = {
		{ 5, 3, "p_index", "size()", true, "FATAL: Index p_index = 5 is out of bounds (size() = 3)." },
		{ -1, 0, "p_index", "size()", false, "Index p_index = -1 is out of bounds (size() = 0)." },
		{ INT64_MIN, INT64_MAX, "i", "n", false, "Index i = -9223372036854775808 is out of bounds (n = 9223372036854775807)." },
		{ 7, 2, nullptr, "count", false, "Index  = 7 is out of bounds (count = 2)." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		report_index_error("fn", "file.cpp", 10, c.index, c.size, c.index_str, c.size_str, "", false, c.fatal);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.expected);
		EXPECT_EQ(capture.reports[0].message, "");
		EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_ERROR);
	}
}

TEST(ErrorMacrosTest, StringFormsPassUtf8Text) {
	ErrorCapture capture;
	report_error_brief_string("f", "x.cpp", 1, String(U"\u00e9t\u00e9"));
	report_error_message_string("f", "x.cpp", 2, "err", String("msg"));
	report_error_strings("f", "x.cpp", 3, String("e"), String(), false, ERR_HANDLER_SCRIPT);
	report_index_error_message_string("f", "x.cpp", 4, 3, 3, "p_index", "size()", String("why"));
	EXPECT_EQ(fail_index_with_string(9, 2), -1);
	fail_cond_with_string(true);

	ASSERT_EQ(capture.count(), 6u);
	EXPECT_EQ(capture.reports[0].error, "\xc3\xa9t\xc3\xa9");
	EXPECT_EQ(capture.reports[0].message, "");
	EXPECT_EQ(capture.reports[1].message, "msg");
	EXPECT_EQ(capture.reports[2].message, ""); // an empty String is "", never null
	EXPECT_EQ(capture.reports[2].type, ERR_HANDLER_SCRIPT);
	EXPECT_EQ(capture.reports[3].error, "Index p_index = 3 is out of bounds (size() = 3).");
	EXPECT_EQ(capture.reports[3].message, "why");
	EXPECT_EQ(capture.reports[4].error, "Index p_index = 9 is out of bounds (p_size = 2).");
	EXPECT_EQ(capture.reports[4].message, "bad 9");
	EXPECT_EQ(capture.reports[5].error, "Condition \"p_bad\" is true.");
	EXPECT_EQ(capture.reports[5].message, "caf\xc3\xa9");
}

TEST(ErrorMacrosTest, BeforeRoutingReportsTakeTheFallbackOnly) {
	ErrorCapture capture;
	output_routing_ready = false;
	testing::internal::CaptureStderr();
	report_error("alloc_static", "core/os/memory.cpp", 12, "Parameter \"mem\" is null.", "");
	report_error(nullptr, nullptr, 0, "text", "message wins", false, 77);
	report_error("f", nullptr, 0, "only error", nullptr, false, ERR_HANDLER_SHADER);
	report_error("g", "g.cpp", 3, "warned", "", false, ERR_HANDLER_WARNING);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err,
			"ERROR: Parameter \"mem\" is null.\n   at: alloc_static (core/os/memory.cpp:12)\n"
			"UNKNOWN ERROR: message wins\n"
			"SHADER ERROR: only error\n"
			"WARNING: warned\n   at: g (g.cpp:3)\n");
	EXPECT_TRUE(capture.reports.empty());
}

namespace {

struct Reentrant {
	ErrorHandlerEntry entry;
	int calls = 0;
};

} // namespace

TEST(ErrorMacrosTest, ReportFromInsideAHandlerGoesToStderrOnly) {
	ErrorCapture outer_seen; // registered first, so called after the reentrant one
	Reentrant r;
	r.entry.userdata = &r;
	r.entry.handler = [](void *p_ud, const char *, const char *, int, const char *, const char *, bool, int) {
		static_cast<Reentrant *>(p_ud)->calls++;
		report_error("inner", "in.cpp", 5, "inner error", "");
	};
	register_error_handler(&r.entry);
	testing::internal::CaptureStderr();
	report_error("outer", "out.cpp", 1, "outer error", "");
	const std::string err = testing::internal::GetCapturedStderr();
	unregister_error_handler(&r.entry);

	EXPECT_EQ(r.calls, 1);
	ASSERT_EQ(outer_seen.count(), 1u);
	EXPECT_EQ(outer_seen.reports[0].error, "outer error");
	EXPECT_NE(err.find("While attempting to print an error, another error was printed:\nERROR: inner error\n   at: inner (in.cpp:5)\n"), std::string::npos) << err;
}

static bool other_thread_can_lock() {
	bool locked = false;
	std::thread([&locked] {
		locked = global_lock.try_lock();
		if (locked) {
			global_lock.unlock();
		}
	}).join();
	return locked;
}

TEST(ErrorMacrosTest, GlobalLockIsRecursiveAndExclusive) {
	global_lock.lock();
	EXPECT_TRUE(global_lock.try_lock()); // the same thread again
	{
		ErrorCapture capture; // registration takes it once more
		ERR_PRINT("x");
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_FALSE(other_thread_can_lock());
	global_lock.unlock();
	EXPECT_FALSE(other_thread_can_lock());
	global_lock.unlock();
	EXPECT_TRUE(other_thread_can_lock());
}

TEST(ErrorMacrosDeathTest, FatalIndexFlushesAndStops) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	auto crash = [](int64_t p_index) {
		CRASH_BAD_INDEX(p_index, 3);
	};
	EXPECT_DEATH(crash(5), "FATAL: Index p_index = 5 is out of bounds \\(3 = 3\\)\\.");
}

TEST(ErrorMacrosTest, GlobalLockWorksWithTheScopedLock) {
	{
		MutexLock<GlobalLock> lock(global_lock);
		EXPECT_TRUE(global_lock.try_lock());
		global_lock.unlock();
	}
	EXPECT_TRUE(other_thread_can_lock()); // released at the end of the scope
}
