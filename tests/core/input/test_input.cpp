#include "core/input/input.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

int received = 0;

// Feeds a second event from another thread while the first is dispatched:
// the Input lock must not be held around the callback.
void dispatch_and_feed(const Ref<InputEvent> &p_event) {
	received++;
	if (p_event->get_device() == 1) {
		std::thread other([]() {
			Ref<InputEvent> second(memnew(InputEventMIDI));
			second->set_device(2);
			Input::get_singleton()->parse_input_event(second);
		});
		other.join();
	}
}

} // namespace

TEST(InputTest, IsTheSingletonForItsLifetime) {
	EXPECT_EQ(Input::get_singleton(), nullptr);
	{
		Input input;
		EXPECT_EQ(Input::get_singleton(), &input);
	}
	EXPECT_EQ(Input::get_singleton(), nullptr);
}

TEST(InputTest, ANullEventIsReported) {
	Input input;
	ErrorCapture capture;
	input.parse_input_event(Ref<InputEvent>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Required object \"rp_event\" is null.");
	EXPECT_EQ(capture.reports[0].function, "parse_input_event");
}

TEST(InputTest, DispatchRunsWithoutTheInputLock) {
	Input input;
	input.set_dispatch_callback(dispatch_and_feed);
	received = 0;
	Ref<InputEvent> first(memnew(InputEventMIDI));
	first->set_device(1);
	input.parse_input_event(first);
	EXPECT_EQ(received, 0); // buffered until the flush
	// The event fed during the dispatch is buffered and picked up by the running flush.
	input.flush_buffered_events();
	EXPECT_EQ(received, 2);
}
