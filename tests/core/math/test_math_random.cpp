#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace test_math_random {

TEST(MathRandomTest, GlobalGeneratorFollowsItsSeed) {
	Math::seed(0);
	EXPECT_EQ(Math::rand(), 881477183u);
	EXPECT_EQ(Math::rand(), 1327520283u);
	Math::seed(0);
	EXPECT_EQ(Math::rand(), 881477183u);

	// Seeding with the default seed restores the start-up sequence.
	Math::seed(12047754176567800795ULL);
	EXPECT_EQ(Math::rand(), 3161026589u);
	EXPECT_EQ(Math::rand(), 2668139190u);
	EXPECT_EQ(Math::rand(), 4134715227u);
}

TEST(MathRandomTest, RandFromSeedLeavesTheGlobalGeneratorAlone) {
	Math::seed(42);
	uint32_t expected_next = PCG32Generator(42).randi();
	for (uint64_t s : { 0ULL, 1ULL, 99ULL, 0xFFFFFFFFFFFFFFFFULL }) {
		// The first output comes from the state s * multiplier + 10116158231463745938.
		PCG32Generator g;
		g.set_state(s * PCG32Generator::MULTIPLIER + 10116158231463745938ULL);
		EXPECT_EQ(Math::rand_from_seed(s), g.randi());
	}
	EXPECT_EQ(Math::rand_from_seed(0), 881477183u);
	EXPECT_EQ(Math::rand(), expected_next);
}

TEST(MathRandomTest, Ranges) {
	Math::seed(7);
	PCG32Generator mirror(7);
	EXPECT_EQ(Math::random(5, 5), 5);
	for (int i = 0; i < 100; i++) {
		int32_t v = Math::random(7, 3);
		EXPECT_GE(v, 3);
		EXPECT_LE(v, 7);
		EXPECT_EQ(v, mirror.randi_range(7, 3));
	}
	uint32_t raw = mirror.randi();
	EXPECT_EQ(Math::random(INT32_MIN, INT32_MAX), int32_t(uint32_t(INT32_MIN) + raw));

	for (int i = 0; i < 100; i++) {
		double d = Math::random(-2.0, 3.0);
		EXPECT_GE(d, -2.0);
		EXPECT_LE(d, 3.0);
		float f = Math::random(1.0f, 0.5f);
		EXPECT_GE(f, 0.5f);
		EXPECT_LE(f, 1.0f);
		EXPECT_TRUE(std::isfinite(Math::randfn(0.0, 1.0)));
	}
}

TEST(MathRandomTest, SharedGeneratorStaysConsistentAcrossThreads) {
	// Every raw output is drawn exactly once: the sequence drawn by four
	// threads together equals a single-threaded replay of the same length.
	Math::seed(2024);
	const int per_thread = 2000;
	std::vector<std::vector<uint32_t>> drawn(4);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&drawn, t]() {
			for (int i = 0; i < per_thread; i++) {
				drawn[t].push_back(Math::rand());
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	std::vector<uint32_t> all;
	for (const std::vector<uint32_t> &d : drawn) {
		all.insert(all.end(), d.begin(), d.end());
	}
	std::vector<uint32_t> replay;
	PCG32Generator g(2024);
	for (int i = 0; i < 4 * per_thread; i++) {
		replay.push_back(g.randi());
	}
	std::sort(all.begin(), all.end());
	std::sort(replay.begin(), replay.end());
	EXPECT_EQ(all, replay);
	EXPECT_EQ(Math::rand(), g.randi());
}

TEST(MathRandomTest, Ease) {
	struct Case {
		double x, curve, expected;
	};
	const Case cases[] = {
		{ 0.5, 1.0, 0.5 },
		{ 2.0, 2.0, 1.0 },
		{ -1.0, 2.0, 0.0 },
		{ 0.25, -2.0, 0.125 },
		{ 0.75, -2.0, 0.875 },
		{ 0.5, 2.0, 0.25 },
		{ 0.5, 0.5, 0.75 },
		{ 0.3, 0.0, 0.0 },
		{ 0.3, NAN, 0.0 },
	};
	for (const Case &c : cases) {
		EXPECT_DOUBLE_EQ(Math::ease(c.x, c.curve), c.expected) << c.x << " " << c.curve;
	}
}

TEST(MathRandomTest, SnappingAndDecimals) {
	EXPECT_EQ(Math::snapped(7.0, 5.0), 5.0);
	EXPECT_EQ(Math::snapped(7.5, 5.0), 10.0);
	EXPECT_EQ(Math::snapped(3.3, 0.0), 3.3);

	struct Case {
		double step;
		int decimals;
	};
	const Case cases[] = {
		{ 0.01, 2 },
		{ 1.0, 0 },
		{ 0.5, 1 },
		{ 0.001, 3 },
		{ 2.25, 1 },
		{ -0.05, 2 },
		{ 1e-9, 9 },
		{ 1e-12, 0 },
		{ 0.0, 0 },
		// No 32-bit integer part to take away: 0 instead of an invalid conversion.
		{ 3e9 + 0.5, 0 },
		{ INFINITY, 0 },
		{ -INFINITY, 0 },
		{ NAN, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.decimals) << c.step;
	}
	EXPECT_EQ(Math::range_step_decimals(0.0), 16);
	EXPECT_EQ(Math::range_step_decimals(-1.0), 16);
	EXPECT_EQ(Math::range_step_decimals(0.01), 2);
}

} // namespace test_math_random
