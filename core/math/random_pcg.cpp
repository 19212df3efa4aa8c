#include "core/math/random_pcg.h"

void PCG32Generator::randomize_from(double p_unix_time, uint64_t p_ticks_usec) {
	// Clock values before 1970 or beyond 2^64 seconds saturate instead of
	// overflowing the conversion.
	uint64_t seconds = 0;
	if (p_unix_time >= 18446744073709551616.0) {
		seconds = UINT64_MAX;
	} else if (p_unix_time > 0.0) {
		seconds = uint64_t(p_unix_time);
	}
	seed((seconds + p_ticks_usec) * state + DEFAULT_STREAM);
}

float PCG32Generator::randfn(float p_mean, float p_deviation) {
	float u1 = randf();
	float u2 = randf();
	float angle = u2 * 6.2831855f;
	if (double(u1) < 0.00001) {
		// Never take the logarithm of 0.
		u1 = float(double(u1) + 0.00001);
	}
	float c = cosf(angle);
	float l = logf(u1);
	double radius = sqrt(-2.0 * double(l));
	return float(double(p_mean) + double(p_deviation) * (radius * double(c)));
}

double PCG32Generator::randfn(double p_mean, double p_deviation) {
	double u1 = randf64();
	double u2 = randf64();
	double angle = u2 * 6.283185307179586;
	if (u1 < 0.00001) {
		u1 += 0.00001;
	}
	return p_mean + p_deviation * (cos(angle) * sqrt(-2.0 * log(u1)));
}

int64_t PCG32Generator::_rand_weighted(const float *p_weights, int64_t p_count) {
	float sum = 0.0f;
	for (int64_t i = 0; i < p_count; i++) {
		sum += p_weights[i];
	}

	float remaining = sum * randf();
	for (int64_t i = 0; i < p_count; i++) {
		remaining -= p_weights[i];
		if (remaining < 0) {
			return i;
		}
	}

	// Rounding left a remainder: take the last index that can be chosen at all.
	for (int64_t i = p_count - 1; i >= 0; i--) {
		if (p_weights[i] > 0) {
			return i;
		}
	}
	return -1;
}

// --- The global generator ---------------------------------------------------------

#include "core/math/math_funcs.h"
#include "core/os/mutex.h"

namespace {

constinit PCG32Generator global_generator;
constinit BinaryMutex global_generator_lock;

} // namespace

void Math::seed(uint64_t p_seed) {
	MutexLock lock(global_generator_lock);
	global_generator.seed(p_seed);
}

void Math::randomize() {
	MutexLock lock(global_generator_lock);
	global_generator.randomize();
}

uint32_t Math::rand() {
	MutexLock lock(global_generator_lock);
	return global_generator.randi();
}

uint32_t Math::rand_from_seed(uint64_t p_seed) {
	PCG32Generator generator(p_seed);
	return generator.randi();
}

double Math::random(double p_from, double p_to) {
	MutexLock lock(global_generator_lock);
	return global_generator.randf_range(p_from, p_to);
}

float Math::random(float p_from, float p_to) {
	MutexLock lock(global_generator_lock);
	return global_generator.randf_range(p_from, p_to);
}

int32_t Math::random(int32_t p_from, int32_t p_to) {
	MutexLock lock(global_generator_lock);
	return global_generator.randi_range(p_from, p_to);
}

double Math::randfn(double p_mean, double p_deviation) {
	MutexLock lock(global_generator_lock);
	return global_generator.randfn(p_mean, p_deviation);
}
