#include "core/object/message_queue.h"

#include "core/config/project_settings.h"
#include "core/string/print_string.h"
#include "tests/core/variant/test_callable_objects.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace test_message_queue {

using namespace callable_test;

class MessageQueueTest : public CallTargetTest {};

// Pushes a call of "record" with p_count arguments.
Error push_record(CallQueue &p_queue, const Callable &p_callable, int p_count) {
	Vector<Variant> values;
	values.resize(p_count);
	Vector<const Variant *> pointers;
	pointers.resize(p_count);
	for (int i = 0; i < p_count; i++) {
		values.write[i] = i;
		pointers.write[i] = &values[i];
	}
	return p_queue.push_callablep(p_callable, pointers.ptrw(), p_count);
}

TEST_F(MessageQueueTest, CallsRunInPushOrderWhenFlushed) {
	CallQueue queue;
	EXPECT_FALSE(queue.has_pending_messages());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(queue.get_allocated_bytes(), 0u);

	EXPECT_EQ(queue.push_callable(method("two"), "a", 1), OK);
	EXPECT_EQ(queue.push_callable(method("none")), OK);
	EXPECT_TRUE(queue.has_pending_messages());
	EXPECT_TRUE(target->calls.empty());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_FALSE(queue.has_pending_messages());
	ASSERT_EQ(target->calls.size(), 2u);
	EXPECT_EQ(target->calls[0], Array({"two", "a", 1}));
	EXPECT_EQ(target->calls[1], Array({"none"}));
}

TEST_F(MessageQueueTest, OneMessageMustFitOnAPage) {
	CallQueue queue;
	EXPECT_EQ(push_record(queue, method("record"), 169), OK);
	ErrorCapture capture;
	EXPECT_EQ(push_record(queue, method("record"), 170), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[0].message, "Message is too large to fit on a page (4096 bytes), consider passing less arguments.");
	queue.flush();
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0].size(), 170);
}

TEST_F(MessageQueueTest, PagesFillBeforeANewOneIsTaken) {
	CallQueue queue;
	// 170 notifications of 24 bytes fill one page.
	for (int i = 0; i < 170; i++) {
		EXPECT_EQ(queue.push_notification(target, 5), OK);
	}
	EXPECT_EQ(queue.get_allocated_bytes(), 4096u);
	EXPECT_EQ(queue.push_notification(target, 5), OK);
	EXPECT_EQ(queue.get_allocated_bytes(), 8192u);
	queue.flush();
	// Spare pages stay with the queue.
	EXPECT_EQ(queue.get_allocated_bytes(), 8192u);

	ErrorCapture capture;
	EXPECT_EQ(queue.push_notification(target, -1), ERR_INVALID_PARAMETER);
	// Codes beyond 16 bits would be delivered as another code.
	EXPECT_EQ(queue.push_notification(target, 70000), ERR_INVALID_PARAMETER);
	EXPECT_EQ(queue.push_notification(target, 32767), OK);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_notification > MAX_NOTIFICATION_CODE\" is true. Returning: ERR_INVALID_PARAMETER");
}

// Records the notifications it receives and the properties set on it.
class RecordingTarget : public Object {
	VNCLASS(RecordingTarget, Object);

protected:
	void _notification_in_chain(int p_what) override { log.push_back("notify " + String::num_int64(p_what)); }
	bool _set(const StringName &p_name, const Variant &p_value) override {
		log.push_back("set " + String(p_name) + " " + p_value.stringify());
		return true;
	}

public:
	std::vector<String> log;
};

// What the queue writes to standard output and standard error.
class StreamCapture {
	static inline StreamCapture *current = nullptr;
	PrintOSRouteFunc old_route;
	bool was_ready;

public:
	std::string out, err;

	StreamCapture() {
		current = this;
		old_route = print_os_route;
		print_os_route = [](PrintOSStream p_stream, const char *p_text) {
			(p_stream == PRINT_OS_STDERR ? current->err : current->out) += p_text;
		};
		was_ready = output_routing_ready.exchange(true);
	}
	~StreamCapture() {
		output_routing_ready = was_ready;
		print_os_route = old_route;
		current = nullptr;
	}
};

class MessageKindsTest : public ::testing::Test {
protected:
	RecordingTarget *target = nullptr;

	void SetUp() override {
		target = memnew(RecordingTarget);
		// Creation notifies too.
		target->log.clear();
	}
	void TearDown() override { memdelete_notnull(target); }

	Callable logger(const char *p_text) {
		std::vector<String> *log = &target->log;
		const String text = p_text;
		return function_callable([log, text](const Variant **, int, Callable::CallError &) -> Variant {
			log->push_back(text);
			return Variant();
		});
	}
};

TEST_F(MessageKindsTest, CallsSetsAndNotificationsRunInPushOrder) {
	CallQueue queue;
	EXPECT_EQ(queue.push_notification(target, 12), OK);
	EXPECT_EQ(queue.push_set(target, "speed", 3), OK);
	EXPECT_EQ(queue.push_callable(logger("call")), OK);
	EXPECT_EQ(queue.push_set(target->get_instance_id(), "name", "x"), OK);
	EXPECT_EQ(queue.push_notification(target->get_instance_id(), 32767), OK);
	EXPECT_TRUE(target->log.empty());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(target->log, std::vector<String>({"notify 12", "set speed 3", "call", "set name x", "notify 32767"}));
}

TEST_F(MessageKindsTest, SetsOfVanishedTargetsOrWithoutANameAreDropped) {
	CallQueue queue;
	RecordingTarget *gone = memnew(RecordingTarget);
	queue.push_set(gone, "speed", 1);
	memdelete(gone);
	{
		ErrorCapture capture;
		EXPECT_EQ(queue.push_set(target, StringName(), 2), OK);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Method argument to Callable constructor must be a non-empty string.");
	}
	queue.push_set(target, "speed", 3);
	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(target->log, std::vector<String>({"set speed 3"}));
}

TEST_F(MessageKindsTest, TheCensusCountsEachKindWithoutRunningAnything) {
	CallQueue queue;
	RecordingTarget *gone = memnew(RecordingTarget);
	const Callable call = Callable(target, "none");
	queue.push_set(target, "speed", 1);
	queue.push_callp(target, "none", nullptr, 0);
	queue.push_set(target, "name", 1);
	queue.push_notification(target, 7);
	queue.push_set(target, "speed", 2);
	queue.push_notification(gone, 7);
	queue.push_set(gone, "speed", 2);
	memdelete(gone);
	StreamCapture streams;
	queue.print_statistics();
	EXPECT_EQ(streams.out,
	          "Object was deleted while awaiting a callback.\n"
	          "Object was deleted while awaiting a callback.\n"
	          "TOTAL PAGES: 1 (4096 bytes).\n"
	          "NULL count: 2.\n"
	          "SET speed: 2.\n"
	          "SET name: 1.\n"
	          "CALL " +
	              std::string(String(call).utf8().get_data()) + ": 1.\n"
	                                                            "NOTIFY 7: 1.\n");
	EXPECT_TRUE(target->log.empty());
	queue.flush();
	EXPECT_EQ(target->log, std::vector<String>({"set speed 1", "set name 1", "notify 7", "set speed 2"}));
}

TEST_F(MessageKindsTest, AFullQueueNamesTheRefusedMessage) {
	CallQueue queue(nullptr, 1, "Try a bigger queue.");
	for (int i = 0; i < 170; i++) {
		ASSERT_EQ(queue.push_notification(target, 1), OK);
	}
	const String id = String::num_int64(int64_t(uint64_t(target->get_instance_id())));
	struct Case {
		std::function<Error(CallQueue &, RecordingTarget *)> push;
		String line;
	};
	const Case cases[] = {
	    {[](CallQueue &q, RecordingTarget *t) { return q.push_set(t, "speed", 1); }, "Failed set: RecordingTarget: speed target ID: " + id + ". Message queue out of memory. Try a bigger queue."},
	    {[](CallQueue &q, RecordingTarget *t) { return q.push_notification(t, 9); }, "Failed notification: 9 target ID: " + id + ". Message queue out of memory. Try a bigger queue."},
	    {[](CallQueue &q, RecordingTarget *t) { return q.push_call(t, "none"); }, "Failed method: " + String(Callable(target, "none")) + ". Message queue out of memory. Try a bigger queue."},
	};
	for (const Case &c : cases) {
		StreamCapture streams;
		EXPECT_EQ(c.push(queue, target), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(streams.err.rfind(c.line.utf8().get_data(), 0), 0u) << streams.err;
		// The census follows on standard output.
		EXPECT_NE(streams.out.find("NOTIFY 1: 170.\n"), std::string::npos) << streams.out;
	}
	queue.flush();
	EXPECT_EQ(target->log.size(), 170u);
}

TEST_F(MessageKindsTest, ACensusDuringAFlushSkipsWhatAlreadyRan) {
	CallQueue queue(nullptr, 1);
	CallQueue *q = &queue;
	RecordingTarget *t = target;
	StreamCapture streams;
	queue.push_callable(logger("first"));
	// Fills the page from inside the flush; the refused push prints the
	// census while "first" and this call are already gone.
	queue.push_callable(function_callable([q, t](const Variant **, int, Callable::CallError &) -> Variant {
		while (q->push_notification(t, 4) == OK) {
		}
		return Variant();
	}));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_NE(streams.out.find("NULL count: 0.\nNOTIFY 4: 168.\n"), std::string::npos) << streams.out;
	EXPECT_EQ(streams.out.find("CALL"), std::string::npos) << streams.out;
	EXPECT_EQ(target->log.size(), 1u + 168u);
}

TEST(MessageQueueSizeTest, TheMainQueueTakesItsPageLimitFromTheSetting) {
	if (MessageQueue::get_main_queue() != nullptr) {
		GTEST_SKIP() << "a main queue already exists";
	}
	struct Case {
		Variant setting;
		uint32_t pages;
	};
	const Case cases[] = {
	    {1, 256},
	    {"2", 512},
	    {true, 256},
	    {1.9, 256},
	    // No room at all still leaves the first page.
	    {0, 1},
	    {-5, 1},
	    {Array(), 1},
	};
	RecordingTarget *target = memnew(RecordingTarget);
	for (const Case &c : cases) {
		ProjectSettings settings;
		settings.set_setting("memory/limits/message_queue/max_size_mb", c.setting);
		MessageQueue queue;
		StreamCapture streams;
		while (queue.push_notification(target, 1) == OK) {
		}
		EXPECT_EQ(queue.get_allocated_bytes(), c.pages * 4096u) << c.setting.stringify().utf8().get_data();
		EXPECT_NE(streams.err.find("Try increasing 'memory/limits/message_queue/max_size_mb' in project settings."), std::string::npos);
	}
	{
		ProjectSettings settings;
		MessageQueue queue;
		EXPECT_EQ(settings.get_setting("memory/limits/message_queue/max_size_mb"), Variant(32));
	}
	memdelete(target);
}

TEST_F(MessageQueueTest, AFullQueueRefusesUntilFlushed) {
	CallQueue queue(nullptr, 1, "Try a bigger queue.");
	for (int i = 0; i < 170; i++) {
		ASSERT_EQ(queue.push_notification(target, 1), OK);
	}
	EXPECT_EQ(queue.push_callable(method("none")), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(queue.push_notification(target, 1), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(queue.push_callable(method("none")), OK);
	queue.flush();
	EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(MessageQueueTest, MessagesPushedDuringAFlushRunInTheSameFlush) {
	CallQueue queue;
	std::vector<int> order;
	CallQueue *q = &queue;
	const Callable nested = function_callable([&order, q](const Variant **, int, Callable::CallError &) -> Variant {
		order.push_back(1);
		EXPECT_EQ(q->flush(), ERR_BUSY);
		q->push_callable(function_callable([&order](const Variant **, int, Callable::CallError &) -> Variant {
			order.push_back(3);
			return Variant();
		}));
		return Variant();
	});
	queue.push_callable(nested);
	queue.push_callable(function_callable([&order](const Variant **, int, Callable::CallError &) -> Variant {
		order.push_back(2);
		return Variant();
	}));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
	EXPECT_FALSE(queue.has_pending_messages());
}

TEST_F(MessageQueueTest, VanishedTargetsAreDroppedSilently) {
	CallQueue queue;
	queue.push_callablep(method("none"), nullptr, 0, true);
	queue.push_notification(target, 3);
	memdelete(target);
	target = nullptr;
	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(MessageQueueTest, FailedCallsAreReportedWhenAsked) {
	CallQueue queue;
	queue.push_callablep(method("none"), nullptr, 0, false);
	const Variant extra = 1;
	const Variant *args[1] = {&extra};
	queue.push_callablep(method("none"), args, 1, false);
	queue.push_callablep(method("none"), args, 1, true);
	ErrorCapture capture;
	queue.flush();
	EXPECT_EQ(target->calls.size(), 1u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Error calling deferred method: 'CallTarget::none': Method expected 0 argument(s), but called with 1.");
	EXPECT_EQ(capture.reports[0].function, "_call_function");
}

TEST_F(MessageQueueTest, DiscardedMessagesReleaseTheirArguments) {
	Array shared({1});
	{
		CallQueue queue;
		queue.push_callable(method("one"), shared);
		queue.push_callable(method("record"), shared, shared);
	}
	// Only this handle is left: the queue destroyed its copies unrun.
	EXPECT_TRUE(target->calls.empty());
	Array probe = shared;
	probe.push_back(2);
	EXPECT_EQ(shared.size(), 2);
}

TEST(MainMessageQueueTest, OneMainQueueAndPerThreadOverrides) {
	if (MessageQueue::get_main_queue() != nullptr) {
		GTEST_SKIP() << "a main queue already exists";
	}
	{
		MessageQueue main_queue;
		EXPECT_EQ(MessageQueue::get_main_queue(), &main_queue);
		EXPECT_EQ(MessageQueue::get_current_queue(), &main_queue);
		{
			ErrorCapture capture;
			MessageQueue second;
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, "A MessageQueue singleton already exists.");
			EXPECT_EQ(MessageQueue::get_main_queue(), &main_queue);
		}
		EXPECT_EQ(MessageQueue::get_main_queue(), &main_queue);

		CallQueue own;
		MessageQueue::set_thread_override(&own);
		EXPECT_EQ(MessageQueue::get_current_queue(), &own);
		EXPECT_EQ(MessageQueue::get_main_queue(), &main_queue);
		MessageQueue::set_thread_override(nullptr);
		EXPECT_EQ(MessageQueue::get_current_queue(), &main_queue);
	}
	EXPECT_EQ(MessageQueue::get_main_queue(), nullptr);
}

} // namespace test_message_queue
