// Script loggers: registered through the script-facing OS, they receive
// every line and error report the engine logs.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace test_object_call;

namespace test_logger_bind {

struct Received {
	std::string logger;
	std::string text;
	bool error = false;
	int type = -1;
};

// Records what reaches it into a shared list; p_on_message runs inside the
// call, as a script's own code would.
class ListLogger : public CoreBind::Logger {
public:
	std::string name;
	std::vector<Received> *received = nullptr;
	std::atomic<int> calls{0};
	std::function<void()> on_message;

	void log_message(const String &p_message, bool p_error) override {
		calls.fetch_add(1);
		if (received) {
			received->push_back({name, u8(p_message), p_error});
		}
		if (on_message) {
			on_message();
		}
	}
	void log_error(const String &p_function, const String &p_file, int32_t p_line, const String &p_code, const String &p_rationale, bool p_editor_notify, ErrorType p_type, const TypedArray<Ref<ScriptBacktrace>> &p_script_backtraces) override {
		VN_UNUSED(p_file);
		VN_UNUSED(p_line);
		VN_UNUSED(p_rationale);
		VN_UNUSED(p_editor_notify);
		calls.fetch_add(1);
		EXPECT_TRUE(p_script_backtraces.is_typed());
		if (received) {
			received->push_back({name, u8(p_function + ":" + p_code), true, int(p_type)});
		}
	}
};

class LoggerBindTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;
	std::vector<Received> received;

	void SetUp() override {
		// Only the loggers a test adds: nothing goes to the console.
		os.set_logger(memnew(CompositeLogger(Vector<::Logger *>())));
		register_core_types();
	}
	void TearDown() override { unregister_core_types(); }

	static Object *bind() { return CoreBind::OS::get_singleton(); }

	Ref<ListLogger> make(const char *p_name) {
		Ref<ListLogger> logger = memnew(ListLogger);
		logger->name = p_name;
		logger->received = &received;
		return logger;
	}

	std::vector<std::string> order() const {
		std::vector<std::string> names;
		for (const Received &r : received) {
			names.push_back(r.logger);
		}
		return names;
	}
};

TEST_F(LoggerBindTest, MisuseIsReportedAndChangesNothing) {
	Ref<ListLogger> logger = make("a");
	{
		ErrorCapture capture;
		call_ok(bind(), "remove_logger", {logger});
		call_ok(bind(), "add_logger", {Variant()});
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].message, "Could not remove logger, as it hasn't been added.");
	}
	call_ok(bind(), "add_logger", {logger});
	{
		ErrorCapture capture;
		call_ok(bind(), "add_logger", {logger});
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Could not add logger, as it has already been added.");
	}
	received.clear(); // the report itself reached the logger
	os.print("once\n");
	EXPECT_EQ(order(), std::vector<std::string>({"a"}));
	EXPECT_EQ(received[0].text, "once\n");
}

TEST_F(LoggerBindTest, RemovingOneKeepsTheOrderOfTheOthers) {
	Ref<ListLogger> a = make("a"), b = make("b"), c = make("c");
	for (const Ref<ListLogger> &logger : {a, b, c}) {
		call_ok(bind(), "add_logger", {logger});
	}
	call_ok(bind(), "remove_logger", {b});
	os.printerr("line\n");
	EXPECT_EQ(order(), std::vector<std::string>({"a", "c"}));
	EXPECT_TRUE(received[0].error);
}

TEST_F(LoggerBindTest, LongLinesArriveWhole) {
	Ref<ListLogger> logger = make("a");
	call_ok(bind(), "add_logger", {logger});
	for (int length : {1023, 1024, 5000}) {
		received.clear();
		const std::string text(size_t(length), 'x');
		os.print("%s", text.c_str());
		ASSERT_EQ(received.size(), 1u);
		EXPECT_EQ(received[0].text, text) << length;
	}
}

TEST_F(LoggerBindTest, ErrorReportsCarryTheirTypeAndObeyTheSwitches) {
	Ref<ListLogger> logger = make("a");
	call_ok(bind(), "add_logger", {logger});
	os.print_error("func", "file.cpp", 12, "code", "why", false, ::Logger::ERROR_TYPE_WARNING);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].text, "func:code");
	EXPECT_EQ(received[0].type, int(CoreBind::Logger::ERROR_TYPE_WARNING));

	struct Case {
		bool print_lines, print_errors;
		size_t expected; // of: a line, an error line, an error report
	};
	const Case cases[] = {
	    {true, true, 3},
	    {false, true, 2},
	    {true, false, 1},
	    {false, false, 0},
	};
	for (const Case &c : cases) {
		received.clear();
		print_to_stdout_enabled = c.print_lines;
		print_error_messages_enabled = c.print_errors;
		os.print("line\n");
		os.printerr("error line\n");
		os.print_error("func", "file.cpp", 1, "code", "", false, ::Logger::ERROR_TYPE_ERROR);
		print_to_stdout_enabled = true;
		print_error_messages_enabled = true;
		EXPECT_EQ(received.size(), c.expected) << c.print_lines << c.print_errors;
	}
}

TEST_F(LoggerBindTest, ALoggerThatPrintsIsNotCalledAgainForItsOwnLine) {
	Ref<ListLogger> logger = make("a");
	TestOS *platform = &os;
	logger->on_message = [platform] { platform->print("from inside\n"); };
	call_ok(bind(), "add_logger", {logger});
	os.print("outer\n");
	// Without a guard the logger would be fed its own line forever.
	EXPECT_EQ(order(), std::vector<std::string>({"a"}));
	os.print("next\n");
	EXPECT_EQ(received.size(), 2u);
}

TEST_F(LoggerBindTest, ALoggerMayRemoveItselfWhileItIsCalled) {
	Ref<ListLogger> first = make("first"), second = make("second");
	call_ok(bind(), "add_logger", {first});
	call_ok(bind(), "add_logger", {second});
	ListLogger *raw = first.ptr();
	first->on_message = [raw] {
		Ref<CoreBind::Logger> self(raw);
		CoreBind::OS::get_singleton()->remove_logger(self);
	};
	first.unref(); // the list held the last reference
	os.print("line\n");
	EXPECT_EQ(order(), std::vector<std::string>({"first", "second"}));
	os.print("again\n");
	EXPECT_EQ(order(), std::vector<std::string>({"first", "second", "second"}));
}

TEST_F(LoggerBindTest, DroppedLoggersKeepWorkingUntilRemovedAndTheOsReleasesThem) {
	Ref<ListLogger> logger = make("a");
	std::atomic<int> *calls = &logger->calls;
	call_ok(bind(), "add_logger", {logger});
	ListLogger *raw = logger.ptr();
	logger.unref();
	os.print("kept\n");
	EXPECT_EQ(calls->load(), 1);
	Ref<ListLogger> again(raw);
	EXPECT_EQ(again->get_reference_count(), 2);
	// The bridge stays with the platform, empty, when the script OS goes.
	CoreBind::OS::LoggerBind *bridge = CoreBind::OS::get_singleton()->get_logger_bind();
	unregister_core_types();
	EXPECT_EQ(again->get_reference_count(), 1);
	EXPECT_EQ(bridge->size(), 0);
	os.print("after\n");
	EXPECT_EQ(calls->load(), 1);
	register_core_types();
}

TEST_F(LoggerBindTest, LoggersChangeWhileOtherThreadsLog) {
	Ref<ListLogger> steady = make("steady");
	steady->received = nullptr;
	call_ok(bind(), "add_logger", {steady});
	CoreBind::OS *script_os = CoreBind::OS::get_singleton();
	std::atomic<bool> stop{false};
	std::vector<std::thread> printers;
	for (int t = 0; t < 2; t++) {
		printers.emplace_back([&] {
			while (!stop.load()) {
				os.print("busy\n");
			}
		});
	}
	for (int i = 0; i < 300; i++) {
		Ref<ListLogger> passing = make("passing");
		passing->received = nullptr;
		script_os->add_logger(Ref<CoreBind::Logger>(passing.ptr()));
		script_os->remove_logger(Ref<CoreBind::Logger>(passing.ptr()));
	}
	stop = true;
	for (std::thread &printer : printers) {
		printer.join();
	}
	EXPECT_EQ(script_os->get_logger_bind()->size(), 1);
	const int seen = steady->calls.load();
	os.print("last\n");
	EXPECT_EQ(steady->calls.load(), seen + 1);
}

// Counts the lines that reach it.
class CountingLogger : public ::Logger {
public:
	std::atomic<int> *count;
	explicit CountingLogger(std::atomic<int> *p_count)
	    : count(p_count) {}
	void logv(const char *, va_list, bool) override { count->fetch_add(1); }
};

TEST(CompositeLoggerTest, LoggersAddedWhileAnotherThreadLogsAllTakeEffect) {
	std::atomic<int> count{0};
	CompositeLogger composite{Vector<::Logger *>()};
	std::atomic<bool> stop{false};
	std::thread writer([&] {
		while (!stop.load()) {
			composite.logf_error("busy\n");
		}
	});
	for (int i = 0; i < 200; i++) {
		composite.add_logger(memnew(CountingLogger(&count)));
	}
	stop = true;
	writer.join();
	count = 0;
	composite.logf_error("last\n");
	EXPECT_EQ(count.load(), 200);
}

} // namespace test_logger_bind
