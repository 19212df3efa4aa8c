#include "core/error/error_macros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captured {
	std::string function, error, message;
	int type = -1;
};

struct CaptureHandler {
	ErrorHandlerEntry entry;
	std::vector<Captured> reports;
	CaptureHandler() {
		entry.handler = [](void *ud, const char *fn, const char *, int, const char *err, const char *msg, bool, int type) {
			static_cast<CaptureHandler *>(ud)->reports.push_back({ fn, err, msg, type });
		};
		entry.userdata = this;
		output_routing_ready = true;
		register_error_handler(&entry);
	}
	~CaptureHandler() {
		unregister_error_handler(&entry);
		output_routing_ready = false;
	}
};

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

} // namespace

TEST(ErrorMacrosTest, ChecksComposeTheirSentences) {
	CaptureHandler capture;
	EXPECT_EQ(fail_cond_v(-2), -1);
	EXPECT_EQ(fail_cond_v(4), 4);
	fail_null(nullptr);
	EXPECT_EQ(loop_continue(), 2);
	WARN_PRINT("plain warning");

	ASSERT_EQ(capture.reports.size(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_size < 0\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[0].function, "fail_cond_v");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"p_ptr\" is null.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"i == 1\" is true. Continuing.");
	EXPECT_EQ(capture.reports[3].error, "plain warning");
	EXPECT_EQ(capture.reports[3].type, ERR_HANDLER_WARNING);
}

TEST(ErrorMacrosTest, RegisteringTwiceLinksOnceAtTheHead) {
	CaptureHandler first;
	CaptureHandler second;
	register_error_handler(&first.entry);
	register_error_handler(&first.entry);
	EXPECT_EQ(first.entry.next, &second.entry);
	EXPECT_EQ(second.entry.next, nullptr);
	ERR_PRINT("once");
	EXPECT_EQ(first.reports.size(), 1u);
	EXPECT_EQ(second.reports.size(), 1u);
	unregister_error_handler(&first.entry);
}

TEST(ErrorMacrosTest, BeforeRoutingReportsTakeTheFallbackOnly) {
	CaptureHandler capture;
	output_routing_ready = false;
	testing::internal::CaptureStderr();
	report_error("alloc_static", "core/os/memory.cpp", 12, "Parameter \"mem\" is null.", "");
	report_error(nullptr, nullptr, 0, "text", "message wins", false, 77);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "ERROR: Parameter \"mem\" is null.\n   at: alloc_static (core/os/memory.cpp:12)\nUNKNOWN ERROR: message wins\n");
	EXPECT_TRUE(capture.reports.empty());
}
