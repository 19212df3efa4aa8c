#include "core/object/message_queue.h"

#include "tests/core/variant/test_callable_objects.h"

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
	EXPECT_EQ(target->calls[0], Array({ "two", "a", 1 }));
	EXPECT_EQ(target->calls[1], Array({ "none" }));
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

// Records the notifications it receives.
class NotifiedTarget : public Object {
	VNCLASS(NotifiedTarget, Object);

protected:
	void _notification_in_chain(int p_what) override { received.push_back(p_what); }

public:
	std::vector<int> received;
};

TEST(MessageQueueNotificationTest, NotificationsArriveWithTheirCode) {
	NotifiedTarget *target = memnew(NotifiedTarget);
	target->received.clear();
	CallQueue queue;
	queue.push_notification(target, 12);
	queue.push_notification(target->get_instance_id(), 32767);
	EXPECT_TRUE(target->received.empty());
	queue.flush();
	EXPECT_EQ(target->received, std::vector<int>({ 12, 32767 }));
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
	EXPECT_EQ(order, std::vector<int>({ 1, 2, 3 }));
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
	const Variant *args[1] = { &extra };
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
	Array shared({ 1 });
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
