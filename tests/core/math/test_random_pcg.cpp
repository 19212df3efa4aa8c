#include "core/math/random_pcg.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_random_pcg {

constexpr uint64_t DEFAULT_INCREMENT = 0x280AF6FDEECF029FULL;

// The state one step before p_state, so a test can place a chosen output next.
uint64_t state_before(uint64_t p_state) {
	uint64_t inverse = PCG32Generator::MULTIPLIER; // Newton iteration for the 2-adic inverse.
	for (int i = 0; i < 5; i++) {
		inverse *= 2 - PCG32Generator::MULTIPLIER * inverse;
	}
	return (p_state - DEFAULT_INCREMENT) * inverse;
}

// A state whose output is 0xFFFFFFFF and whose predecessor's output has its
// top bit set: the predecessor makes randf() return exactly 1.
uint64_t state_drawing_one() {
	// Rotation 0 (bits 59-63 clear) and bits 27..58 of s ^ (s >> 18) all set.
	const uint64_t all_ones_output = ((1ULL << 18) - 1) << 41;
	for (uint64_t low = 0; low < (1ULL << 27); low++) {
		PCG32Generator g;
		uint64_t before = state_before(all_ones_output | low);
		g.set_state(before);
		if (g.randi() & 0x80000000u) {
			return before;
		}
	}
	return 0;
}

struct FloatArray {
	std::vector<float> values;
	bool is_empty() const { return values.empty(); }
	const float *ptr() const { return values.data(); }
	size_t size() const { return values.size(); }
};

TEST(PCG32GeneratorTest, DefaultsMatchThePublishedGenerator) {
	PCG32Generator g;
	EXPECT_EQ(g.get_state(), 0xA81D966E14D85C11ULL);
	EXPECT_EQ(g.get_seed(), 0xA7323897838D73DBULL);
	EXPECT_EQ(g.get_stream(), 0x14057B7EF767814FULL);
	EXPECT_EQ(g.randi(), 3161026589u);
	EXPECT_EQ(g.randi(), 2668139190u);
	EXPECT_EQ(g.randi(), 4134715227u);
}

TEST(PCG32GeneratorTest, SeedZeroGivesKnownSequence) {
	PCG32Generator g;
	g.seed(0);
	EXPECT_EQ(g.get_state(), 0x8C63D050560A5992ULL);
	EXPECT_EQ(g.get_seed(), 0u);
	EXPECT_EQ(g.randi(), 881477183u);
	EXPECT_EQ(g.randi(), 1327520283u);
	EXPECT_EQ(g.randi(), 692503688u);
}

TEST(PCG32GeneratorTest, StatesReplayAndCopiesContinueTogether) {
	PCG32Generator a(1234);
	PCG32Generator b(1234);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(a.randi(), b.randi());
	}

	uint64_t saved = a.get_state();
	uint32_t first = a.randi();
	uint32_t second = a.randi();
	a.set_state(saved);
	EXPECT_EQ(a.get_seed(), 1234u);
	EXPECT_EQ(a.randi(), first);
	PCG32Generator copy = a;
	EXPECT_EQ(copy.randi(), second);
	EXPECT_EQ(a.randi(), second);

	// Seeding after a state change recomputes the state from the seed.
	a.set_state(99);
	a.seed(1234);
	EXPECT_EQ(a.get_state(), PCG32Generator(1234).get_state());
}

TEST(PCG32GeneratorTest, IntegerRangesIncludeBothEndsInEitherOrder) {
	PCG32Generator g;
	uint64_t before = g.get_state();
	EXPECT_EQ(g.randi_range(5, 5), 5);
	EXPECT_EQ(g.get_state(), before);

	for (int i = 0; i < 64; i++) {
		PCG32Generator up = g;
		PCG32Generator down = g;
		int32_t v = up.randi_range(1, 10);
		EXPECT_EQ(down.randi_range(10, 1), v);
		EXPECT_EQ(up.get_state(), down.get_state());
		EXPECT_GE(v, 1);
		EXPECT_LE(v, 10);
		g.randi();
	}

	// Small ranges reach both ends.
	bool seen[3] = {};
	for (int i = 0; i < 200; i++) {
		int32_t v = g.randi_range(-1, 1);
		ASSERT_GE(v, -1);
		ASSERT_LE(v, 1);
		seen[v + 1] = true;
	}
	EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

	// The whole 32-bit range takes exactly one raw step.
	PCG32Generator raw = g;
	uint32_t draw = raw.randi();
	EXPECT_EQ(g.randi_range(INT32_MIN, INT32_MAX), int32_t(uint32_t(INT32_MIN) + draw));
	EXPECT_EQ(g.get_state(), raw.get_state());
}

TEST(PCG32GeneratorTest, UnitFloatsUseTheLeadingZerosOfTheFirstDraw) {
	PCG32Generator g(77);
	for (int i = 0; i < 32; i++) {
		PCG32Generator raw = g;
		uint32_t first = raw.randi();
		uint32_t second = raw.randi();
		float expected = std::ldexp(float(second | 0x80000001u), -32 - std::countl_zero(first));
		EXPECT_EQ(g.randf(), expected);
		EXPECT_EQ(g.get_state(), raw.get_state());
	}

	// Three steps for the double form.
	PCG32Generator raw = g;
	raw.randi();
	raw.randi();
	raw.randi();
	double d = g.randf64();
	EXPECT_GE(d, 0.0);
	EXPECT_LE(d, 1.0);
	EXPECT_EQ(g.get_state(), raw.get_state());
}

TEST(PCG32GeneratorTest, ZeroFirstDrawReturnsZeroAfterOneStep) {
	PCG32Generator g;
	g.set_state(0); // Output of state 0 is 0.
	EXPECT_EQ(g.randf(), 0.0f);
	EXPECT_EQ(g.get_state(), DEFAULT_INCREMENT);

	g.set_state(0);
	EXPECT_EQ(g.randf64(), 0.0);
	EXPECT_EQ(g.get_state(), DEFAULT_INCREMENT);
}

TEST(PCG32GeneratorTest, LargestMantissaRoundsUpToExactlyOne) {
	uint64_t state = state_drawing_one();
	ASSERT_NE(state, 0u);
	PCG32Generator g;
	g.set_state(state);
	EXPECT_EQ(g.randf(), 1.0f);
}

TEST(PCG32GeneratorTest, GaussianDrawsAvoidTheLogarithmOfZero) {
	PCG32Generator g;
	g.set_state(0); // First uniform draw 0.
	float v = g.randfn(0.0f, 1.0f);
	EXPECT_TRUE(std::isfinite(v));
	g.set_state(0);
	EXPECT_TRUE(std::isfinite(g.randfn(0.0, 1.0)));

	// A first uniform draw of exactly 1 gives the mean unchanged.
	g.set_state(state_drawing_one());
	EXPECT_EQ(g.randfn(3.5f, 2.0f), 3.5f);

	// Mean and spread of many draws.
	PCG32Generator s(5);
	double sum = 0.0, sum_sq = 0.0;
	const int n = 20000;
	for (int i = 0; i < n; i++) {
		double x = s.randfn(10.0f, 2.0f);
		sum += x;
		sum_sq += x * x;
	}
	double mean = sum / n;
	double deviation = std::sqrt(sum_sq / n - mean * mean);
	EXPECT_NEAR(mean, 10.0, 0.1);
	EXPECT_NEAR(deviation, 2.0, 0.1);
}

TEST(PCG32GeneratorTest, FloatRangesScaleTheUnitDraw) {
	PCG32Generator g(3);
	for (int i = 0; i < 100; i++) {
		float f = g.randf_range(5.0f, -5.0f);
		EXPECT_GE(f, -5.0f);
		EXPECT_LE(f, 5.0f);
		double d = g.randf_range(-1.0, 1.0);
		EXPECT_GE(d, -1.0);
		EXPECT_LE(d, 1.0);
	}
}

TEST(PCG32GeneratorTest, WeightedChoice) {
	PCG32Generator g(11);
	{
		ErrorCapture capture;
		uint64_t before = g.get_state();
		EXPECT_EQ(g.rand_weighted(FloatArray{}), -1);
		EXPECT_EQ(g.get_state(), before);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
		EXPECT_EQ(capture.reports[0].message, "Weights array is empty.");
	}

	struct Case {
		std::vector<float> weights;
		int64_t only_result;
	};
	const Case cases[] = {
		{ { 0.0f, 5.0f }, 1 },
		{ { 1.0f, 0.0f, 0.0f }, 0 },
		{ { 0.0f, 0.0f, 0.0f }, -1 },
		{ { -1.0f, 0.0f }, -1 },
		{ { NAN, 2.0f }, 1 }, // A NaN sum never passes the running test.
	};
	for (const Case &c : cases) {
		for (int i = 0; i < 50; i++) {
			PCG32Generator raw = g;
			raw.randf();
			EXPECT_EQ(g.rand_weighted(FloatArray{ c.weights }), c.only_result);
			EXPECT_EQ(g.get_state(), raw.get_state()); // Exactly one unit draw.
		}
	}

	// Even a draw of exactly 1 picks the only positive weight.
	g.set_state(state_drawing_one());
	EXPECT_EQ(g.rand_weighted(FloatArray{ { 1.0f, 0.0f, 0.0f } }), 0);

	// Two weights of -1: index 0 for draws above one half, else -1.
	for (int i = 0; i < 50; i++) {
		PCG32Generator raw = g;
		float draw = raw.randf();
		EXPECT_EQ(g.rand_weighted(FloatArray{ { -1.0f, -1.0f } }), draw > 0.5f ? 0 : -1);
	}

	// Frequencies follow the weights.
	int counts[3] = {};
	FloatArray weights{ { 1.0f, 2.0f, 1.0f } };
	for (int i = 0; i < 8000; i++) {
		counts[g.rand_weighted(weights)]++;
	}
	EXPECT_NEAR(counts[1] / 8000.0, 0.5, 0.03);
	EXPECT_NEAR(counts[0] / 8000.0, 0.25, 0.03);
}

TEST(PCG32GeneratorTest, RandomizeSeedsFromTheClockAndTheState) {
	PCG32Generator a;
	PCG32Generator b;
	uint64_t state = a.get_state();
	a.randomize_from(1700000000.75, 123456);
	EXPECT_EQ(a.get_seed(), (1700000000ULL + 123456ULL) * state + 1442695040888963407ULL);
	b.randomize_from(1700000000.25, 123456);
	EXPECT_EQ(a.get_seed(), b.get_seed()); // Same second, same tick.

	// Readings outside the unsigned range saturate instead of overflowing.
	PCG32Generator c;
	c.randomize_from(-5.0, 7);
	EXPECT_EQ(c.get_seed(), 7ULL * state + 1442695040888963407ULL);
	PCG32Generator d;
	d.randomize_from(NAN, 0);
	EXPECT_EQ(d.get_seed(), 1442695040888963407ULL);
	PCG32Generator e;
	e.randomize_from(1e30, 1);
	EXPECT_EQ(e.get_seed(), (UINT64_MAX + 1ULL) * state + 1442695040888963407ULL);
}

} // namespace test_random_pcg
