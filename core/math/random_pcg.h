#pragma once

// Seeded pseudo-random numbers: one stream of the PCG32 generator (XSH-RR
// output over a 64-bit congruential state) and the draws built on its 32-bit
// step. A plain value: copying it copies the stream position.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <bit>
#include <cmath>

class PCG32Generator {
	// Field order is part of the value: state, increment, seed, stream.
	uint64_t state = 0;
	uint64_t increment = 0;
	uint64_t last_seed = 0;
	uint64_t stream = 0;

	int64_t _rand_weighted(const float *p_weights, int64_t p_count);

public:
	static constexpr uint64_t DEFAULT_SEED = 0xA7323897838D73DBULL;
	static constexpr uint64_t DEFAULT_STREAM = 0x14057B7EF767814FULL;
	static constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;

	// Constant-initialised, so a generator at namespace scope is ready before
	// any dynamic initialiser runs.
	constexpr PCG32Generator(uint64_t p_seed = DEFAULT_SEED, uint64_t p_stream = DEFAULT_STREAM) :
			stream(p_stream) {
		seed(p_seed);
	}

	// Published PCG32 seeding: initial state p_seed on sequence `stream`.
	constexpr void seed(uint64_t p_seed) {
		increment = stream * 2 + 1;
		last_seed = p_seed;
		state = (increment + p_seed) * MULTIPLIER + increment;
	}
	// Reseeds from the system clock and the microsecond tick counter (both
	// read as 0 while no OS exists).
	void randomize();
	// Reseeds from clock readings: p_unix_time in seconds since 1970,
	// p_ticks_usec in microseconds since start-up.
	void randomize_from(double p_unix_time, uint64_t p_ticks_usec);

	uint64_t get_seed() const { return last_seed; }
	uint64_t get_state() const { return state; }
	void set_state(uint64_t p_state) { state = p_state; }
	uint64_t get_stream() const { return stream; }

	// One generator step; the output comes from the state before the step.
	_FORCE_INLINE_ uint32_t randi() {
		uint64_t old = state;
		state = old * MULTIPLIER + (increment | 1);
		uint32_t xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
		uint32_t rot = uint32_t(old >> 59);
		return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31));
	}

	// Uniform in [0, p_bound) by rejection of the biased low outputs; p_bound >= 1.
	_FORCE_INLINE_ uint32_t randi_bounded(uint32_t p_bound) {
		uint32_t threshold = (0u - p_bound) % p_bound;
		for (;;) {
			uint32_t r = randi();
			if (r >= threshold) {
				return r % p_bound;
			}
		}
	}

	// Uniform in [0, 1]: the leading zeros of one draw pick the binary
	// exponent, a second draw the mantissa. Non-zero results are >= 2^-32.
	_FORCE_INLINE_ float randf() {
		uint32_t first = randi();
		if (first == 0) {
			return 0.0f;
		}
		uint32_t mantissa = randi() | 0x80000001u;
		return ldexpf(float(mantissa), -32 - std::countl_zero(first));
	}

	_FORCE_INLINE_ double randf64() {
		uint32_t first = randi();
		if (first == 0) {
			return 0.0;
		}
		uint64_t high = randi();
		uint64_t low = randi();
		uint64_t mantissa = ((high << 32) | low) | 0x8000000000000001ULL;
		return ldexp(double(mantissa), -64 - std::countl_zero(first));
	}

	// Box-Muller: one normal deviate from two uniform draws.
	float randfn(float p_mean, float p_deviation);
	double randfn(double p_mean, double p_deviation);

	// Both ends included, in either order.
	int32_t randi_range(int32_t p_from, int32_t p_to) {
		if (p_from == p_to) {
			return p_from;
		}
		uint32_t span = p_from > p_to ? uint32_t(p_from) - uint32_t(p_to) : uint32_t(p_to) - uint32_t(p_from);
		uint32_t d = span == 0xFFFFFFFFu ? randi() : randi_bounded(span + 1);
		return int32_t(uint32_t(MIN(p_from, p_to)) + d);
	}

	float randf_range(float p_from, float p_to) {
		return p_from + (p_to - p_from) * randf();
	}
	double randf_range(double p_from, double p_to) {
		return p_from + (p_to - p_from) * randf64();
	}

	// An index drawn with probability proportional to its weight, or -1.
	// Takes any float array with is_empty(), ptr() and size().
	template <typename TArray>
	int64_t rand_weighted(const TArray &p_weights) {
		ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
		return _rand_weighted(p_weights.ptr(), int64_t(p_weights.size()));
	}
};

// Four 64-bit fields, no padding.
static_assert(sizeof(PCG32Generator) == 32);
