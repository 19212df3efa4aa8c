#pragma once

// A seeded random number generator object: one PCG32 stream, randomized from
// the clock when created.

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class RandomNumberGenerator : public RefCounted {
	VNCLASS(RandomNumberGenerator, RefCounted);

	PCG32Generator randbase;

protected:
	static void _bind_methods();

public:
	void set_seed(uint64_t p_seed) { randbase.seed(p_seed); }
	// Not const, as scripts have always seen it.
	uint64_t get_seed() { return randbase.get_seed(); }
	// Replaces the stream position only; the seed and increment stay.
	void set_state(uint64_t p_state) { randbase.set_state(p_state); }
	uint64_t get_state() const { return randbase.get_state(); }

	void randomize() { randbase.randomize(); }

	uint32_t randi() { return randbase.randi(); }
	float randf() { return randbase.randf(); }
	float randfn(float p_mean = 0.0f, float p_deviation = 1.0f) { return randbase.randfn(p_mean, p_deviation); }
	float randf_range(float p_from, float p_to) { return randbase.randf_range(p_from, p_to); }
	int32_t randi_range(int32_t p_from, int32_t p_to) { return randbase.randi_range(p_from, p_to); }
	int64_t rand_weighted(const Vector<float> &p_weights) { return randbase.rand_weighted(p_weights); }

	RandomNumberGenerator() { randbase.randomize(); }
};
