#pragma once

// Turns the wall-clock time between two frames into the frame's process
// step, its count of fixed-rate physics steps and the interpolation fraction.
// Physics keeps pace with real time while the step count per frame stays
// steady: the totals of the last 12 frames are held at their expected values
// as long as that stays within the jitter fix of what real time asks for.

#include "core/typedefs.h"

// Snaps measured frame times to whole display refresh intervals while delta
// smoothing and V-Sync are on, once a refresh rate has been estimated.
struct RefreshSmoother {
	int64_t refresh_interval_usec = 16666;
	int64_t carry_usec = 0; // may go negative
	int64_t total_usec = 0;
	int64_t frame_count = 0;
	int64_t check_end_frame = 64;
	int64_t check_start_usec = 0;
	bool rate_matches = true;
	int32_t estimated_hz = 0; // 0: no estimate yet
	int32_t votes_same = 0;
	int32_t votes_far_above = 0;
	int32_t votes_far_below = 0;
	int32_t votes_one_above = 0;
	int32_t votes_one_below = 0;
	bool estimate_ready = false;
	bool estimate_frozen = false;
	int64_t sample_usec = 0;
	int32_t sample_frames = 0;

	// What the smoother asks of the run time: the OS delta-smoothing flag and
	// whether the main window's V-Sync mode is plain "enabled".
	static bool (*smoothing_enabled)();
	static bool (*vsync_enabled)();

	int64_t filter(int64_t p_elapsed_usec);

private:
	void _vote(int32_t p_rate);
	void _restart_votes();
};

struct FrameTiming {
	double process_delta = 0.0; // seconds
	int32_t physics_step_count = 0;
	double physics_fraction = 0.0; // of one physics step, 0 to 1
};

struct FrameClock {
	static constexpr int HISTORY = 12;

	RefreshSmoother smoother;
	int64_t previous_ticks_usec = 0;
	int64_t current_ticks_usec = 0;
	double step_backlog = 0.0; // seconds advanced but not covered by physics steps
	double process_debt = 0.0; // seconds requested but not yet handed out
	int32_t recent_steps[HISTORY] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
	int32_t expected_steps[HISTORY] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
	int32_t forced_fps = 0; // -1: none

	// The physics jitter fix in effect (the engine's setting), read per frame.
	static double (*jitter_fix)();

	void start(int64_t p_now_usec) { previous_ticks_usec = current_ticks_usec = p_now_usec; }
	void set_current_ticks(int64_t p_now_usec) { current_ticks_usec = p_now_usec; }
	// A rate of 0 or below other than -1 would give a non-finite frame
	// slice; it is taken as none.
	void set_forced_fps(int32_t p_fps) { forced_fps = p_fps > 0 ? p_fps : -1; }

	FrameTiming next_frame(int32_t p_ticks_per_second, double p_physics_step);
	// The frame loop's name for next_frame.
	FrameTiming advance(double p_physics_step, int32_t p_ticks_per_second) { return next_frame(p_ticks_per_second, p_physics_step); }
	FrameTiming schedule(int32_t p_ticks_per_second, double p_physics_step, double p_frame_slice);
};

// The synchroniser the main loop owns goes by this name as well.
typedef FrameClock FrameTimeSync;
