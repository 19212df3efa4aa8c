#include "core/math/math_funcs.h"
#include "core/math/random_number_generator.h"

#include "tests/core/math/test_bound_methods.h"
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

// --- As scripts see it ---

using namespace test_bound_methods;

class RandomNumberGeneratorScriptTest : public ::testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<RandomNumberGenerator>(); }
};

TEST_F(RandomNumberGeneratorScriptTest, MethodTableAndPropertiesAsBound) {
	const Variant::Type I = Variant::INT, F = Variant::FLOAT, N = Variant::NIL;
	expect_method_table("RandomNumberGenerator", {
		{ "set_seed", N, { I }, {}, false },
		{ "get_seed", I, {}, {}, false },
		{ "set_state", N, { I }, {}, false },
		{ "get_state", I, {}, {}, true },
		{ "randi", I, {}, {}, false },
		{ "randf", F, {}, {}, false },
		{ "randfn", F, { F, F }, { 0.0, 1.0 }, false },
		{ "randf_range", F, { F, F }, {}, false },
		{ "randi_range", I, { I, I }, {}, false },
		{ "rand_weighted", I, { Variant::PACKED_FLOAT32_ARRAY }, {}, false },
		{ "randomize", N, {}, {}, false },
	});
	List<PropertyInfo> properties;
	ClassDB::get_property_list("RandomNumberGenerator", &properties, true);
	ASSERT_EQ(properties.size(), 2);
	const char *const names[] = { "seed", "state" };
	int i = 0;
	for (const PropertyInfo &info : properties) {
		EXPECT_EQ(info.name, names[i]);
		EXPECT_EQ(info.type, Variant::INT);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		bool recorded = false;
		const Variant default_value = ClassDB::get_property_default_value("RandomNumberGenerator", names[i], &recorded);
		EXPECT_TRUE(recorded);
		EXPECT_EQ(default_value, Variant(0));
		i++;
	}
}

TEST_F(RandomNumberGeneratorScriptTest, CreationByNameRandomizes) {
	FrozenClockOS os;
	os.take_clock(250);
	Ref<RandomNumberGenerator> rng(Object::cast_to<RandomNumberGenerator>(ClassDB::instantiate("RandomNumberGenerator")));
	ASSERT_TRUE(rng.is_valid());
	const uint64_t seed = (1700000000ULL + 250ULL) * DEFAULT_STATE + DEFAULT_STREAM;
	// Seen by scripts as a signed 64-bit int.
	EXPECT_EQ(rng->get("seed"), Variant(int64_t(seed)));
	EXPECT_NE(rng->get_state(), DEFAULT_STATE);
}

TEST_F(RandomNumberGeneratorScriptTest, CallsConvertArgumentsAndResults) {
	FrozenClockOS os;
	Ref<RandomNumberGenerator> rng(memnew(RandomNumberGenerator));
	Object *object = rng.ptr();

	// A negative int is the unsigned seed of the same bits.
	call_ok(object, "set_seed", { -1 });
	EXPECT_EQ(rng->get_seed(), UINT64_MAX);
	EXPECT_EQ(call_ok(object, "get_seed", {}), Variant(-1));

	rng->set("seed", 0);
	EXPECT_EQ(call_ok(object, "get_state", {}), Variant(int64_t(0x8C63D050560A5992ULL)));
	const int64_t first_draws[] = { 881477183, 1327520283, 692503688 };
	for (int64_t expected : first_draws) {
		EXPECT_EQ(call_ok(object, "randi", {}), Variant(expected));
	}

	// The state property replays a stream position.
	const Variant state = rng->get("state");
	const Variant draw = call_ok(object, "randi", {});
	rng->set("state", state);
	EXPECT_EQ(call_ok(object, "randi", {}), draw);
	EXPECT_EQ(rng->get_seed(), 0u);

	// Ints keep their low 32 bits; floats are rounded to single precision.
	const int64_t high = int64_t(1) << 32;
	EXPECT_EQ(call_ok(object, "randi_range", { high + 5, high + 5 }), Variant(5));
	EXPECT_EQ(call_ok(object, "randi_range", { -2, high - 2 }), Variant(-2));
	const Variant narrowed = call_ok(object, "randf_range", { 0.1, 0.1 });
	EXPECT_EQ(narrowed.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(narrowed), double(0.1f));
	EXPECT_EQ(double(call_ok(object, "randfn", { 0.3, 0.0 })), double(0.3f));

	EXPECT_EQ(call_ok(object, "rand_weighted", { PackedFloat32Array{ 0.0f, 5.0f } }), Variant(1));
	ErrorCapture capture;
	const uint64_t before = rng->get_state();
	EXPECT_EQ(call_ok(object, "rand_weighted", { PackedFloat32Array() }), Variant(-1));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(rng->get_state(), before);
}

} // namespace test_random_number_generator
