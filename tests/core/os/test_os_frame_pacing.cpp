#include "core/os/os.h"

#include "core/config/engine.h"
#include "tests/core/os/test_os_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs frames of p_work_usec each on the controlled clock; returns the sleep
// of every frame (0 when it did not sleep).
std::vector<uint64_t> run_frames(TestOS &p_os, int p_frames, uint64_t p_work_usec, bool p_can_draw = true) {
	std::vector<uint64_t> sleeps;
	for (int i = 0; i < p_frames; i++) {
		p_os.controlled_ticks_usec += p_work_usec;
		const uint64_t before = p_os.get_ticks_usec();
		p_os.add_frame_delay(p_can_draw, false);
		sleeps.push_back(p_os.get_ticks_usec() - before);
	}
	return sleeps;
}

} // namespace

TEST(OSFramePacingTest, FrameDelayAddsTheFixedDelayToTheDynamicOne) {
	const struct {
		uint32_t frame_delay_msec;
		int max_fps;
		bool low_processor;
		int32_t sleep_usec;
		bool can_draw;
		uint64_t expected;
	} cases[] = {
	    {2, 0, false, 10000, true, 2000},
	    {0, 0, false, 10000, true, 0},
	    {0, 0, false, 10000, false, 10000}, // cannot draw: sleep as in low processor mode
	    {0, 0, true, 6000, true, 6000},
	    {0, 60, false, 10000, true, 16666},
	    {0, 60, true, 20000, true, 20000}, // the longer of the two
	    {0, 200, false, 10000, false, 10000},
	    {3, 50, false, 10000, true, 23000},
	    {0, -5, false, 10000, true, 0},              // no cap
	    {0, 0, true, -1, true, 0},                   // a negative sleep is no sleep
	    {5000000, 0, false, 0, true, 5000000000ull}, // wider than 32 bits
	};
	for (const auto &c : cases) {
		TestOS os;
		Engine engine;
		engine.set_frame_delay(c.frame_delay_msec);
		engine.set_max_fps(c.max_fps);
		os.set_low_processor_usage_mode(c.low_processor);
		os.set_low_processor_usage_mode_sleep_usec(c.sleep_usec);
		EXPECT_EQ(os.get_frame_delay(c.can_draw), c.expected) << c.frame_delay_msec << " ms, " << c.max_fps << " fps, sleep " << c.sleep_usec;
	}
}

TEST(OSFramePacingTest, WithoutACapOrSleepNothingWaits) {
	TestOS os;
	Engine engine;
	os.take_clock(1000000);
	run_frames(os, 5, 1000);
	EXPECT_TRUE(os.delays.empty());
}

TEST(OSFramePacingTest, FramesLandOnTheCappedRate) {
	TestOS os;
	Engine engine;
	engine.set_max_fps(100); // 10000 us per frame
	os.take_clock(1000000);
	// The first frames find the deadline behind the clock and pull it up.
	EXPECT_EQ(run_frames(os, 3, 3000), (std::vector<uint64_t>{0, 0, 4000}));
	// From then on each frame sleeps what its work left of the 10000.
	EXPECT_EQ(run_frames(os, 5, 3000), (std::vector<uint64_t>(5, 7000)));
}

TEST(OSFramePacingTest, AStallIsNotCaughtUp) {
	TestOS os;
	Engine engine;
	engine.set_max_fps(100);
	os.take_clock(1000000);
	run_frames(os, 5, 3000);

	os.controlled_ticks_usec += 1000000; // one second without frames
	// At most one frame of debt carries over: one frame runs early, then the rate holds.
	EXPECT_EQ(run_frames(os, 6, 3000), (std::vector<uint64_t>{0, 0, 4000, 7000, 7000, 7000}));
}

TEST(OSFramePacingTest, AnEarlyFrameBanksAtMostOneFrame) {
	TestOS os;
	Engine engine;
	engine.set_max_fps(100);
	os.take_clock(1000000);
	run_frames(os, 5, 3000);
	// The deadline never runs more than one frame ahead of the clock.
	const std::vector<uint64_t> sleeps = run_frames(os, 3, 0);
	for (uint64_t sleep : sleeps) {
		EXPECT_LE(sleep, 10000u);
	}
}

TEST(OSFramePacingTest, LowProcessorModePacesWithItsSleep) {
	TestOS os;
	Engine engine;
	os.set_low_processor_usage_mode(true);
	os.set_low_processor_usage_mode_sleep_usec(20000);
	os.take_clock(5000000);
	run_frames(os, 3, 5000);
	EXPECT_EQ(run_frames(os, 4, 5000), (std::vector<uint64_t>(4, 15000)));
}

TEST(OSFramePacingTest, TheFixedDelaySleepsEveryFrameFirst) {
	TestOS os;
	Engine engine;
	engine.set_frame_delay(5);
	os.take_clock(0);
	run_frames(os, 3, 100);
	EXPECT_EQ(os.delays, (std::vector<uint32_t>{5000, 5000, 5000}));
}

TEST(OSFramePacingTest, LongFixedDelaysAreSleptInPieces) {
	TestOS os;
	Engine engine;
	engine.set_frame_delay(4294968); // 4294968000 us: just over 32 bits
	os.take_clock(0);
	os.add_frame_delay(true, false);
	EXPECT_EQ(os.delays, (std::vector<uint32_t>{UINT32_MAX, 4294968000u - UINT32_MAX}));
}

TEST(OSFramePacingTest, EarlyWakeupsDoNotPushTheDeadlineAhead) {
	// A platform sleep that returns at once: the clock stands at 5000 us.
	struct FrozenOS : TestOS {
		void delay_usec(uint32_t p_usec) const override { delays.push_back(p_usec); }
	} os;
	Engine engine;
	engine.set_max_fps(100);
	os.take_clock(5000);
	os.add_frame_delay(true, false);
	os.add_frame_delay(true, false);
	// The first frame leaves the deadline at 10000; pulled to 5000 + 10000 it would ask for 20000.
	EXPECT_EQ(os.delays, (std::vector<uint32_t>{5000, 15000}));
}
