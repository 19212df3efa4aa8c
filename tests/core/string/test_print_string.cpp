#include "core/string/print_string.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct OSLine {
	PrintOSStream stream;
	std::string text;
};

struct HandledPrint {
	std::string text;
	bool error;
	bool rich;
};

// Stands in for the OS singleton and registers one print handler; routing
// is on for its lifetime.
class PrintCapture {
	static inline PrintCapture *current = nullptr;
	PrintOSRouteFunc old_route;
	bool was_ready;

public:
	PrintHandlerEntry entry;
	std::vector<OSLine> os;
	std::vector<HandledPrint> handled;
	// Called from inside the handler, to test re-entry.
	void (*nested)(const String &) = nullptr;

	PrintCapture() {
		current = this;
		old_route = print_os_route;
		print_os_route = [](PrintOSStream p_stream, const char *p_text) {
			current->os.push_back({ p_stream, p_text });
		};
		entry.handler = [](void *p_ud, const String &p_text, bool p_error, bool p_rich) {
			PrintCapture *self = static_cast<PrintCapture *>(p_ud);
			self->handled.push_back({ p_text.utf8().get_data(), p_error, p_rich });
			if (self->nested) {
				self->nested("inner");
			}
		};
		entry.userdata = this;
		add_print_handler(&entry);
		was_ready = output_routing_ready.exchange(true);
	}
	~PrintCapture() {
		output_routing_ready = was_ready;
		remove_print_handler(&entry);
		print_os_route = old_route;
		current = nullptr;
	}
	PrintCapture(const PrintCapture &) = delete;
	PrintCapture &operator=(const PrintCapture &) = delete;
};

// Restores a print switch when the test ends.
class SwitchGuard {
	std::atomic<bool> &flag;
	bool old;

public:
	SwitchGuard(std::atomic<bool> &p_flag, bool p_value) :
			flag(p_flag), old(p_flag.exchange(p_value)) {}
	~SwitchGuard() { flag = old; }
};

const std::string ESC = "\x1b";

std::string rich_os_text(const char *p_markup) {
	PrintCapture capture;
	print_rich_text_line(String::utf8(p_markup));
	return capture.os.empty() ? "<nothing>" : capture.os[0].text;
}

} // namespace

TEST(PrintStringTest, EachFunctionReachesItsOSStreamAndTheHandlers) {
	PrintCapture capture;
	print_text_line("out");
	print_error_text("err");
	print_raw_text("raw");
	print_rich_text_line("[b]Hi[/b]");
	print_line(String::utf8("caf\xc3\xa9"));

	ASSERT_EQ(capture.os.size(), 5u);
	const OSLine expected_os[] = {
		{ PRINT_OS_STDOUT, "out\n" },
		{ PRINT_OS_STDERR, "err\n" },
		{ PRINT_OS_STDOUT, "raw" }, // no line end added
		{ PRINT_OS_RICH, ESC + "[1mHi" + ESC + "[22m" + ESC + "[0m\n" },
		{ PRINT_OS_STDOUT, "caf\xc3\xa9\n" },
	};
	for (size_t i = 0; i < capture.os.size(); i++) {
		EXPECT_EQ(capture.os[i].stream, expected_os[i].stream) << i;
		EXPECT_EQ(capture.os[i].text, expected_os[i].text) << i;
	}

	// Raw text is not handed to the handlers; rich text keeps its markup.
	ASSERT_EQ(capture.handled.size(), 4u);
	const HandledPrint expected_handled[] = {
		{ "out", false, false },
		{ "err", true, false },
		{ "[b]Hi[/b]", false, true },
		{ "caf\xc3\xa9", false, false },
	};
	for (size_t i = 0; i < capture.handled.size(); i++) {
		EXPECT_EQ(capture.handled[i].text, expected_handled[i].text) << i;
		EXPECT_EQ(capture.handled[i].error, expected_handled[i].error) << i;
		EXPECT_EQ(capture.handled[i].rich, expected_handled[i].rich) << i;
	}
}

TEST(PrintStringTest, RichMarkupBecomesAnsiSequences) {
	struct Case {
		const char *markup;
		std::string expected;
	} cases[] = {
		{ "", "" },
		{ "plain", "plain" },
		{ "a[x]b", "a[x]b" },
		{ "a[b", "a[b" },
		{ "a]b", "a]b" },
		{ "[[b]x", "[" + ESC + "[1mx" },
		{ "[i]1[/i][u]2[/u][s]3[/s]", ESC + "[3m1" + ESC + "[23m" + ESC + "[4m2" + ESC + "[24m" + ESC + "[9m3" + ESC + "[29m" },
		{ "[code]c[/code]", ESC + "[2mc" + ESC + "[22m" },
		{ "[indent]a[/indent]", "    a" },
		{ "[url]x[/url]", "x" },
		{ "[center]c[/center][right]r[/right]", "\n\t\t\tc\n\t\t\t\t\t\tr" },
		{ "[color=red]x[/color]", ESC + "[91mx" + ESC + "[39m" },
		{ "[bgcolor=lime]x[/bgcolor]", ESC + "[102mx" + ESC + "[49m" },
		{ "[fgcolor=pink]x[/fgcolor]", ESC + "[38;5;218;48;5;218mx" + ESC + "[39;49m" },
		{ "[color=gray][bgcolor=orange][fgcolor=black]", ESC + "[90m" + ESC + "[48;5;208m" + ESC + "[30;40m" },
		{ "[Color=red]x", "[Color=red]x" }, // tags are case-sensitive
		{ "[B]", "[B]" },
		{ "[color=#ff0000]", ESC + "[38;2;255;0;0m" },
		{ "[bgcolor=#00ff00]", ESC + "[48;2;0;255;0m" },
		{ "[fgcolor=#0000ff]", ESC + "[38;2;0;0;255;48;2;0;0;255m" },
		{ "[color=no such colour]", ESC + "[38;2;0;0;0m" }, // opaque black by default
		{ "[color=web_maroon]", ESC + "[38;2;128;0;0m" }, // Color's own named colours
		{ "[bgcolor=Alice Blue]", ESC + "[48;2;240;248;255m" },
		{ "\xc3\xa9[b]\xc3\xa9", "\xc3\xa9" + ESC + "[1m\xc3\xa9" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(rich_os_text(c.markup), c.expected + ESC + "[0m\n") << c.markup;
	}
}

TEST(PrintStringTest, SwitchesSilenceLineAndRichPrinting) {
	PrintCapture capture;
	{
		SwitchGuard off(print_to_stdout_enabled, false);
		print_text_line("a");
		print_rich_text_line("b");
		print_raw_text("raw");
		print_error_text("err");
	}
	{
		SwitchGuard off(print_error_messages_enabled, false);
		print_error_text("silent");
		print_text_line("line");
	}
	ASSERT_EQ(capture.os.size(), 3u);
	EXPECT_EQ(capture.os[0].text, "raw");
	EXPECT_EQ(capture.os[1].text, "err\n");
	EXPECT_EQ(capture.os[2].text, "line\n");
	ASSERT_EQ(capture.handled.size(), 2u);
	EXPECT_EQ(capture.handled[0].text, "err");
	EXPECT_EQ(capture.handled[1].text, "line");
}

TEST(PrintStringTest, BeforeRoutingEverythingGoesToStandardOutput) {
	PrintCapture capture;
	output_routing_ready = false;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_text_line("a");
	print_error_text("b");
	print_raw_text("c");
	print_rich_text_line("[b]d");
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "a\nb\nc\n" + ESC + "[1md" + ESC + "[0m\n");
	EXPECT_EQ(err, "");
	EXPECT_TRUE(capture.os.empty());
	EXPECT_TRUE(capture.handled.empty());
}

TEST(PrintStringTest, ReentrantPrintTakesTheFallbackWithTheGuardLine) {
	const std::string guard = "While attempting to print an error, another error was printed:\n";
	struct Case {
		void (*nested)(const String &);
		std::string expected_out;
		std::string expected_err;
	} cases[] = {
		{ print_text_line, guard + "inner\n", "" },
		{ print_rich_text_line, guard + "inner" + ESC + "[0m\n", "" },
		{ print_error_text, "", guard + "inner\n" },
		{ print_raw_text, "", guard + "inner\n" },
	};
	for (const Case &c : cases) {
		PrintCapture capture;
		capture.nested = c.nested;
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		print_text_line("outer");
		const std::string out = testing::internal::GetCapturedStdout();
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(out, c.expected_out);
		EXPECT_EQ(err, c.expected_err);
		// The inner text reached neither the OS nor the handlers.
		ASSERT_EQ(capture.os.size(), 1u);
		EXPECT_EQ(capture.os[0].text, "outer\n");
		EXPECT_EQ(capture.handled.size(), 1u);
	}
}

TEST(PrintStringTest, NewestHandlerFirstAndUnknownRemovalReported) {
	PrintCapture first;
	PrintCapture second; // linked later, so called first
	std::vector<int> order;
	PrintHandlerEntry a;
	a.handler = [](void *p_ud, const String &, bool, bool) { static_cast<std::vector<int> *>(p_ud)->push_back(1); };
	a.userdata = &order;
	PrintHandlerEntry b = a;
	b.handler = [](void *p_ud, const String &, bool, bool) { static_cast<std::vector<int> *>(p_ud)->push_back(2); };
	add_print_handler(&a);
	add_print_handler(&b);
	print_text_line("x");
	EXPECT_EQ(order, (std::vector<int>{ 2, 1 }));

	remove_print_handler(&a);
	print_text_line("y");
	EXPECT_EQ(order, (std::vector<int>{ 2, 1, 2 }));
	remove_print_handler(&b);

	ErrorCapture errors;
	remove_print_handler(&a);
	ASSERT_EQ(errors.reports.size(), 1u);
	EXPECT_EQ(errors.reports[0].function, "remove_print_handler");
	EXPECT_EQ(errors.reports[0].file, "core/string/print_string.cpp");
	EXPECT_EQ(errors.reports[0].error, "Parameter \"l\" is null.");
	print_text_line("z");
	EXPECT_EQ(order.size(), 3u);
	EXPECT_EQ(first.handled.size(), 3u);
}

TEST(PrintStringTest, WithoutOSRouteTheStandardStreamsServe) {
	PrintCapture capture;
	print_os_route = nullptr;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_text_line("a");
	print_error_text("b");
	print_raw_text("c");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nc");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "b\n");
	EXPECT_EQ(capture.handled.size(), 2u);
}

TEST(PrintStringTest, VerboseFollowsTheOSFlag) {
	PrintCapture capture;
	PrintVerboseQueryFunc old = print_verbose_query;
	print_verbose_query = nullptr;
	EXPECT_FALSE(is_print_verbose_enabled());
	print_verbose("hidden");
	print_verbose_query = [] { return true; };
	EXPECT_TRUE(is_print_verbose_enabled());
	print_verbose("shown");
	print_verbose_query = old;
	ASSERT_EQ(capture.handled.size(), 1u);
	EXPECT_EQ(capture.handled[0].text, "shown");
}

TEST(PrintStringTest, ConcurrentPrintsAllReachTheHandlers) {
	int count = 0;
	PrintHandlerEntry entry;
	entry.handler = [](void *p_ud, const String &, bool, bool) { ++*static_cast<int *>(p_ud); };
	entry.userdata = &count;
	add_print_handler(&entry);
	PrintOSRouteFunc old_route = print_os_route;
	print_os_route = [](PrintOSStream, const char *) {};
	const bool was_ready = output_routing_ready.exchange(true);

	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([] {
			for (int i = 0; i < 250; i++) {
				print_text_line("line");
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	output_routing_ready = was_ready;
	print_os_route = old_route;
	remove_print_handler(&entry);
	EXPECT_EQ(count, 1000); // handlers run under the global lock
}
