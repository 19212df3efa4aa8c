#include "core/math/math_funcs.h"
#include "core/math/random_number_generator.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_random_number_generator {

// An OS whose clock and tick counter stand still.
class FrozenClockOS : public TestOS {
public:
	double frozen_unix_time = 1700000000.5;
	double get_unix_time() const override { return frozen_unix_time; }
};

constexpr uint64_t DEFAULT_STATE = 0xA81D966E14D85C11ULL;
constexpr uint64_t DEFAULT_STREAM = 1442695040888963407ULL;

TEST(RandomNumberGeneratorTest, NewGeneratorsStartRandomizedFromTheClock) {
	FrozenClockOS os;
	os.take_clock(250);
	RandomNumberGenerator a;
	RandomNumberGenerator b;
	// Both begin from the default state, so equal readings give equal seeds.
	EXPECT_EQ(a.get_seed(), (1700000000ULL + 250ULL) * DEFAULT_STATE + DEFAULT_STREAM);
	EXPECT_EQ(a.get_seed(), b.get_seed());
	EXPECT_EQ(a.randi(), b.randi());

	os.take_clock(251);
	RandomNumberGenerator c;
	EXPECT_NE(c.get_seed(), a.get_seed());

	// Randomizing again starts from the current state.
	uint64_t state = a.get_state();
	a.randomize();
	EXPECT_EQ(a.get_seed(), (1700000000ULL + 251ULL) * state + DEFAULT_STREAM);
}

TEST(RandomNumberGeneratorTest, SeedAndStateRestoreAStreamPosition) {
	FrozenClockOS os;
	RandomNumberGenerator rng;
	rng.set_seed(0);
	EXPECT_EQ(rng.get_state(), 0x8C63D050560A5992ULL);
	EXPECT_EQ(rng.randi(), 881477183u);

	rng.set_seed(99);
	rng.randi();
	uint64_t state = rng.get_state();
	float f = rng.randf();
	int32_t r = rng.randi_range(-5, 5);
	float g = rng.randfn();
	float h = rng.randf_range(2.0f, 3.0f);

	RandomNumberGenerator other;
	other.set_seed(99);
	other.set_state(state);
	EXPECT_EQ(other.get_seed(), 99u);
	EXPECT_EQ(other.randf(), f);
	EXPECT_EQ(other.randi_range(-5, 5), r);
	EXPECT_EQ(other.randfn(), g);
	EXPECT_EQ(other.randf_range(2.0f, 3.0f), h);

	// Setting the state first and the seed second leaves the seeded state.
	other.set_state(state);
	other.set_seed(0);
	EXPECT_EQ(other.get_state(), 0x8C63D050560A5992ULL);
}

TEST(RandomNumberGeneratorTest, WeightedChoiceTakesAFloatArray) {
	FrozenClockOS os;
	RandomNumberGenerator rng;
	Vector<float> weights;
	{
		ErrorCapture capture;
		EXPECT_EQ(rng.rand_weighted(weights), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Weights array is empty.");
	}
	weights.push_back(0.0f);
	weights.push_back(5.0f);
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(rng.rand_weighted(weights), 1);
	}
}

TEST(RandomNumberGeneratorTest, GlobalRandomizeReadsTheClock) {
	FrozenClockOS os;
	os.take_clock(7);
	Math::seed(12047754176567800795ULL);
	Math::randomize();
	PCG32Generator expected((1700000000ULL + 7ULL) * DEFAULT_STATE + DEFAULT_STREAM);
	EXPECT_EQ(Math::rand(), expected.randi());
}

} // namespace test_random_number_generator
