#include "main/frame_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

bool smoothing_on = false;
bool vsync_on = false;
double jitter = 0.5;

// Installs the test's answers for the smoothing flag, V-Sync and jitter fix.
class FrameClockTest : public ::testing::Test {
protected:
	void SetUp() override {
		smoothing_on = false;
		vsync_on = false;
		jitter = 0.5;
		RefreshSmoother::smoothing_enabled = [] { return smoothing_on; };
		RefreshSmoother::vsync_enabled = [] { return vsync_on; };
		FrameClock::jitter_fix = [] { return jitter; };
	}
};

TEST_F(FrameClockTest, TheSmootherPassesTimesThroughUnlessSmoothingAndVSyncAreBothOn) {
	const struct {
		bool smoothing;
		bool vsync;
	} cases[] = {{false, false}, {false, true}, {true, false}};
	for (const auto &c : cases) {
		smoothing_on = c.smoothing;
		vsync_on = c.vsync;
		RefreshSmoother smoother;
		for (int i = 0; i < 300; i++) {
			EXPECT_EQ(smoother.filter(16667), 16667);
		}
		EXPECT_EQ(smoother.frame_count, 0);
		EXPECT_EQ(smoother.estimated_hz, 0);
	}
}

TEST_F(FrameClockTest, ASteady60HzDisplayIsEstimatedThenSnappedWithACarry) {
	smoothing_on = vsync_on = true;
	RefreshSmoother smoother;
	// Three samples of 60 frames: the first sets the estimate, the third
	// makes it ready and its last frame is already snapped.
	for (int i = 0; i < 179; i++) {
		EXPECT_EQ(smoother.filter(16667), 16667) << i;
	}
	EXPECT_EQ(smoother.estimated_hz, 60);
	EXPECT_FALSE(smoother.estimate_ready);
	EXPECT_EQ(smoother.filter(16667), 16666);
	EXPECT_TRUE(smoother.estimate_ready);
	EXPECT_EQ(smoother.refresh_interval_usec, 16666);
	EXPECT_EQ(smoother.carry_usec, 1);
	// Each snapped frame leaves 1 us of carry until a whole interval is owed.
	int doubled = -1;
	for (int i = 0; i < 16666; i++) {
		const int64_t out = smoother.filter(16667);
		if (out != 16666) {
			EXPECT_EQ(out, 33332);
			EXPECT_EQ(smoother.carry_usec, 0);
			doubled = i;
			break;
		}
	}
	EXPECT_EQ(doubled, 16664); // the carry had reached 16665 us
}

TEST_F(FrameClockTest, SlowSamplesAndHugeOrTinyFramesAreNotEstimated) {
	smoothing_on = vsync_on = true;
	RefreshSmoother slow;
	for (int i = 0; i < 240; i++) {
		EXPECT_EQ(slow.filter(25000), 25000); // 40 Hz
	}
	EXPECT_EQ(slow.estimated_hz, 0);

	RefreshSmoother smoother;
	EXPECT_EQ(smoother.filter(2000000), 2000000);
	EXPECT_EQ(smoother.frame_count, 0); // not counted anywhere
	EXPECT_EQ(smoother.filter(500), 500);
	EXPECT_EQ(smoother.frame_count, 1); // counted by the check window only
	EXPECT_EQ(smoother.sample_frames, 0);
}

TEST_F(FrameClockTest, AFrozenEstimateStopsSnappingWhileTheRateDisagrees) {
	smoothing_on = vsync_on = true;
	RefreshSmoother smoother;
	for (int i = 0; i < 60 * 23; i++) {
		smoother.filter(16667);
	}
	EXPECT_TRUE(smoother.estimate_frozen);
	// A 30 Hz display: after the next check window snapping stops.
	for (int i = 0; i < 200; i++) {
		smoother.filter(33333);
	}
	EXPECT_EQ(smoother.estimated_hz, 60);
	EXPECT_FALSE(smoother.rate_matches);
	EXPECT_EQ(smoother.filter(33333), 33333);
}

TEST_F(FrameClockTest, StepCountsFollowTheFrameRate) {
	const struct {
		double slice;
		int lowest;
		int highest;
		int pair_sum; // steps of any two frames in a row
	} cases[] = {
	    {1.0 / 60.0, 1, 1, 2},
	    {1.0 / 120.0, 0, 1, 1}, // alternating
	    {1.0 / 30.0, 2, 2, 4},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.slice);
		FrameClock clock;
		std::vector<int> steps;
		for (int i = 0; i < 40; i++) {
			steps.push_back(clock.schedule(60, 1.0 / 60.0, c.slice).physics_step_count);
		}
		// The first frames settle the history; from then on the pattern holds.
		for (size_t i = 20; i + 1 < steps.size(); i++) {
			EXPECT_GE(steps[i], c.lowest);
			EXPECT_LE(steps[i], c.highest);
			EXPECT_EQ(steps[i] + steps[i + 1], c.pair_sum);
		}
	}
}

TEST_F(FrameClockTest, AForcedRateReplacesTheMeasuredSliceAndBadRatesMeanNone) {
	const struct {
		int32_t forced;
		int32_t stored;
		double delta;
	} cases[] = {
	    {30, 30, 1.0 / 30.0},
	    {-1, -1, 0.005},
	    {0, -1, 0.005}, // would divide by zero
	    {-7, -1, 0.005},
	};
	for (const auto &c : cases) {
		jitter = 0.0;
		FrameClock clock;
		clock.set_forced_fps(c.forced);
		EXPECT_EQ(clock.forced_fps, c.stored);
		const FrameTiming timing = clock.schedule(60, 1.0 / 60.0, 0.005);
		EXPECT_TRUE(std::isfinite(timing.process_delta));
		EXPECT_NEAR(timing.process_delta, c.delta, 1e-12);
	}
}

TEST_F(FrameClockTest, NextFrameMeasuresFromThePreviousTicks) {
	FrameClock clock;
	clock.start(1000000);
	clock.set_current_ticks(1016667);
	clock.set_forced_fps(-1);
	const FrameTiming timing = clock.next_frame(60, 1.0 / 60.0);
	EXPECT_EQ(clock.previous_ticks_usec, 1016667);
	EXPECT_NEAR(timing.process_delta, 0.016667, 0.016667 * 0.5 + 1e-9);
	EXPECT_GE(timing.physics_step_count, 0);
}

// Synthetic traces: steady rates with jitter and occasional stalls. Whatever
// comes, the backlog stays within one step, the fraction within [0, 1], and
// the steps plus backlog account for all the time handed out.
TEST_F(FrameClockTest, TracesKeepTheBacklogWithinOneStepAndAccountForAllTime) {
	const struct {
		double hz;
		double jitter_fix;
		int stall_every;
	} cases[] = {
	    {60, 0.5, 0},
	    {144, 0.5, 0},
	    {60, 0.0, 97},
	    {144, 2.0, 53},
	    {30, 0.5, 31},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.hz);
		jitter = c.jitter_fix;
		FrameClock clock;
		const double step = 1.0 / 60.0;
		double handed_out = 0.0;
		int64_t steps = 0;
		uint32_t noise = 12345;
		for (int frame = 1; frame <= 5000; frame++) {
			noise = noise * 1664525u + 1013904223u;
			double slice = 1.0 / c.hz * (0.9 + 0.2 * (noise >> 8) / double(1 << 24));
			if (c.stall_every && frame % c.stall_every == 0) {
				slice += 0.25;
			}
			const FrameTiming timing = clock.schedule(60, step, slice);
			ASSERT_GE(timing.physics_step_count, 0);
			ASSERT_GE(clock.step_backlog, -1e-9);
			ASSERT_LE(clock.step_backlog, step + 1e-9);
			ASSERT_GE(timing.physics_fraction, -1e-9);
			ASSERT_LE(timing.physics_fraction, 1.0 + 1e-9);
			handed_out += timing.process_delta;
			steps += timing.physics_step_count;
		}
		EXPECT_NEAR(handed_out, steps * step + clock.step_backlog, 1e-6);
	}
}

} // namespace
