#include "main/frame_clock.h"

#include <cmath>

bool (*RefreshSmoother::smoothing_enabled)() = nullptr;
bool (*RefreshSmoother::vsync_enabled)() = nullptr;
double (*FrameClock::jitter_fix)() = nullptr;

void RefreshSmoother::_restart_votes() {
	votes_same = 0;
	votes_far_above = 0;
	votes_far_below = 0;
	votes_one_above = 0;
	votes_one_below = 0;
	estimate_ready = false;
}

void RefreshSmoother::_vote(int32_t p_rate) {
	const int32_t m = estimated_hz;
	if (m == 0) {
		if (p_rate < 50) {
			return;
		}
		estimated_hz = p_rate;
	}
	if (p_rate == estimated_hz) {
		const int32_t before = votes_same++;
		if (estimate_ready) {
			if (votes_same == 20) {
				estimate_frozen = true;
			}
		} else if (before >= 2) {
			estimate_ready = true;
			refresh_interval_usec = 1000000 / p_rate;
		}
	} else if (p_rate == m - 1) {
		const int32_t before = votes_one_below++;
		if (before >= 2 && before >= votes_same) {
			estimated_hz = p_rate;
			_restart_votes();
		}
	} else if (p_rate < m - 1) {
		const int32_t before = votes_far_below++;
		if (estimate_ready && votes_same > 10) {
			return;
		}
		if (before >= 2 && votes_same < votes_far_below / 8) {
			estimated_hz = m - 1;
			_restart_votes();
		}
	} else if (p_rate == m + 1) {
		const int32_t before = votes_one_above++;
		if (before >= 1 && before >= votes_same) {
			estimated_hz = p_rate;
			_restart_votes();
		}
	} else {
		const int32_t before = votes_far_above++;
		if (before >= 1 && before >= votes_same) {
			const int32_t half = (p_rate - m) / 2;
			estimated_hz = m + (half > 1 ? half : 1);
			_restart_votes();
		}
	}
}

int64_t RefreshSmoother::filter(int64_t p_elapsed_usec) {
	const int64_t d = p_elapsed_usec;
	if (smoothing_enabled == nullptr || !smoothing_enabled()) {
		return d;
	}
	if (d > 1000000 || vsync_enabled == nullptr || !vsync_enabled()) {
		return d;
	}
	total_usec += d;
	frame_count++;
	if (frame_count == check_end_frame) {
		if (estimate_ready) {
			const int64_t mean = (total_usec - check_start_usec) / 64;
			if (mean != 0) {
				const double ratio = (1000000.0 / double(mean)) / double(estimated_hz);
				rate_matches = ratio > 0.95 && ratio < 1.05;
			}
		}
		check_end_frame = frame_count + 64;
		check_start_usec = total_usec;
	}
	if (d < 1000 || !rate_matches) {
		return d;
	}
	if (!estimate_frozen) {
		sample_usec += d;
		sample_frames++;
		if (sample_frames == 60) {
			const int64_t mean = sample_usec / 60;
			sample_usec = 0;
			sample_frames = 0;
			if (mean > 0) {
				_vote(int32_t(std::lround(1000000.0 / double(mean))));
			}
		}
	}
	if (!estimate_ready) {
		return d;
	}
	const int64_t c = carry_usec + d;
	int64_t n = c / refresh_interval_usec;
	if (n < 1) {
		n = 1;
	}
	const int64_t result = n * refresh_interval_usec;
	carry_usec = c - result;
	return result;
}

FrameTiming FrameClock::next_frame(int32_t p_ticks_per_second, double p_physics_step) {
	const int64_t elapsed = current_ticks_usec - previous_ticks_usec;
	previous_ticks_usec = current_ticks_usec;
	const int64_t smoothed = smoother.filter(elapsed);
	const double slice = double(uint64_t(smoothed)) / 1000000.0;
	return schedule(p_ticks_per_second, p_physics_step, slice);
}

FrameTiming FrameClock::schedule(int32_t p_ticks_per_second, double p_physics_step, double p_frame_slice) {
	const double jitter = jitter_fix ? jitter_fix() : 0.5;
	const int32_t n = p_ticks_per_second > 0 ? p_ticks_per_second : 1;
	const double s = p_physics_step;
	double f = p_frame_slice;
	if (forced_fps > 0) {
		f = 1.0 / forced_fps;
	}
	const double requested = f + process_debt;

	// The range of step counts that keeps the recent totals as expected.
	int32_t lo = expected_steps[0];
	int32_t hi = lo + 1;
	bool resync = false;
	for (int k = 0; k < HISTORY - 1; k++) {
		const int32_t dk = expected_steps[k + 1] - recent_steps[k];
		if (dk > hi || dk + 1 < lo) {
			resync = true;
			break;
		}
		lo = MAX(lo, dk);
		hi = MIN(hi, dk + 1);
	}

	const double x = (step_backlog + requested) * n;
	int32_t steps = int32_t(std::floor(x));
	if (steps < lo) {
		const int32_t t = int32_t(std::floor(x + jitter));
		steps = MIN(lo, t);
		if (t < lo) {
			resync = true;
		}
	} else if (steps > hi) {
		const int32_t t = int32_t(std::floor(x - jitter));
		steps = MAX(hi, t);
		if (t > hi) {
			resync = true;
		}
	}
	if (steps < 0) {
		steps = 0;
	}

	for (int k = HISTORY - 1; k >= 1; k--) {
		recent_steps[k] = recent_steps[k - 1] + steps;
	}
	recent_steps[0] = steps;
	step_backlog += requested - s * steps;

	if (resync) {
		for (int k = 0; k < HISTORY; k++) {
			if (expected_steps[k] > recent_steps[k]) {
				expected_steps[k] = recent_steps[k];
			} else if (expected_steps[k] < recent_steps[k] - 1) {
				expected_steps[k] = recent_steps[k] - 1;
			}
		}
	}

	double delta = requested;
	double lo_avg = expected_steps[0];
	double hi_avg = lo_avg + 1;
	int stopped_at = HISTORY;
	for (int k = 1; k < HISTORY; k++) {
		const double a = double(expected_steps[k]) / (k + 1);
		if (a > hi_avg) {
			stopped_at = k;
			break;
		}
		lo_avg = MAX(lo_avg, a);
		const double b = double(expected_steps[k] + 1) / (k + 1);
		if (b < lo_avg) {
			stopped_at = k;
			break;
		}
		hi_avg = MIN(hi_avg, b);
	}
	if (stopped_at > 3) {
		if (requested < s * lo_avg) {
			delta = s * lo_avg;
		} else if (requested > s * hi_avg) {
			delta = s * hi_avg;
		}
	}

	if (delta < requested - s * jitter) {
		delta = requested - s * jitter;
	} else if (delta > requested + s * jitter) {
		delta = requested + s * jitter;
	}

	// Keeps the backlog after this frame between 0 and one step.
	const double base = requested - step_backlog;
	if (delta < base) {
		delta = base;
	} else if (delta > base + s) {
		delta = base + s;
	}

	const float eighth = float(f) / 8.0f;
	const float minimum = eighth > 0.000001f ? eighth : 0.000001f;
	if (delta < minimum) {
		delta = minimum;
	}

	step_backlog = delta - base;
	if (step_backlog > s) {
		const int32_t extra = int32_t(std::floor(step_backlog * n));
		steps += extra;
		step_backlog -= s * extra;
	}
	process_debt = requested - delta;

	FrameTiming timing;
	timing.process_delta = delta;
	timing.physics_step_count = steps;
	timing.physics_fraction = step_backlog / s;
	return timing;
}
