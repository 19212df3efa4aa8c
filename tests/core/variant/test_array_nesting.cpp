// Containers nested very deeply or reached by more than one path: releasing,
// comparing, hashing, printing and duplicating them stay bounded in stack
// and time.

#include "core/variant/array.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_array_nesting {

// Each level holds the previous one: Arrays and Dictionaries alternate, with
// a counted object at the bottom.
Variant nest_mixed(int p_levels, const Variant &p_bottom) {
	Variant current = p_bottom;
	for (int i = 0; i < p_levels; i++) {
		if (i % 2 == 0) {
			Array level;
			level.push_back(current);
			current = level;
		} else {
			Dictionary level;
			level[i] = current;
			current = level;
		}
	}
	return current;
}

TEST(ContainerNestingTest, ReleasingAMillionNestedLevelsFreesEveryLevel) {
	const int destroyed = TestResource::destroyed;
	struct Case {
		const char *name;
		int levels;
		// Releases the structure held by the variant.
		void (*release)(Variant &);
	};
	// Far past what recursive destruction survives (about 100,000 levels in
	// a release build, 30,000 under the sanitizers).
	const Case cases[] = {
		{ "variant cleared", 1000000, [](Variant &r_value) { r_value = Variant(); } },
		{ "array cleared", 200000, [](Variant &r_value) {
			 Array outer = r_value;
			 r_value = Variant();
			 outer.clear();
		 } },
		{ "dictionary erased", 200000, [](Variant &r_value) {
			 Dictionary outer;
			 outer["nest"] = r_value;
			 r_value = Variant();
			 outer.erase("nest");
		 } },
	};
	int expected = destroyed;
	for (const Case &c : cases) {
		Variant nested = nest_mixed(c.levels, Ref<TestResource>::instantiate());
		EXPECT_EQ(TestResource::destroyed, expected) << c.name;
		c.release(nested);
		expected++;
		EXPECT_EQ(TestResource::destroyed, expected) << c.name;
	}
}

// Many records wait at once while a wide level is freed; one still held
// elsewhere survives.
TEST(ContainerNestingTest, ReleasingAWideLevelFreesAllButTheHeldChild) {
	const int destroyed = TestResource::destroyed;
	Array kept;
	{
		Array root;
		for (int i = 0; i < 100; i++) {
			root.push_back(nest_mixed(3, Ref<TestResource>::instantiate()));
		}
		kept = root[7];
	}
	EXPECT_EQ(TestResource::destroyed, destroyed + 99);
	ASSERT_EQ(kept.size(), 1);
	kept = Array();
	EXPECT_EQ(TestResource::destroyed, destroyed + 100);
}

// An Array holding itself twice: every operation would otherwise walk 2^100
// paths before the depth limit stops it.
struct SelfTwice {
	Array array;
	SelfTwice() {
		array.push_back(array);
		array.push_back(array);
	}
	~SelfTwice() { array.clear(); }
};

TEST(ContainerSharingTest, SelfContainedTwiceFinishesWithTheCutResults) {
	SelfTwice twice;
	ErrorCapture capture;

	// Each of the two copies at the last level meets the cut once.
	const uint32_t hash = twice.array.hash();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	EXPECT_EQ(capture.reports[0].function, "recursive_hash");
	// The level below the cut hashes two zeros.
	uint32_t expected = 0;
	for (int depth = 100; depth >= 0; depth--) {
		uint32_t h = hash_murmur3_one_32(Variant::ARRAY);
		h = hash_murmur3_one_32(expected, h);
		h = hash_murmur3_one_32(expected, h);
		expected = hash_fmix32(h);
	}
	EXPECT_EQ(hash, expected);

	// The full text would double at each level: below the first copy, the
	// second one at every level prints as the cut.
	const String text = Variant(twice.array).stringify();
	ASSERT_EQ(capture.count(), 2u + 2u + 100u);
	for (size_t i = 2; i < capture.count(); i++) {
		EXPECT_EQ(capture.reports[i].message, "Maximum array recursion reached!");
		EXPECT_EQ(capture.reports[i].function, "stringify");
	}
	String expected_text = "[[...], [...]]";
	for (int depth = 99; depth >= 0; depth--) {
		expected_text = "[" + expected_text + ", [...]]";
	}
	EXPECT_EQ(text, expected_text);

	SelfTwice other;
	const size_t before = capture.count();
	EXPECT_TRUE(twice.array == other.array);
	ASSERT_GT(capture.count(), before);
	EXPECT_EQ(capture.reports.back().error, "Max recursion reached");
	EXPECT_EQ(capture.reports.back().function, "recursive_equal");
}

// Without a cycle every path is printed in full, as before.
TEST(ContainerSharingTest, SharedContainersWithoutCyclesPrintInFull) {
	const Array leaf({ 1 });
	Dictionary entry;
	entry["leaf"] = leaf;
	const Array both({ leaf, entry, leaf, entry });
	ErrorCapture capture;
	EXPECT_EQ(Variant(both).stringify(), "[[1], { \"leaf\": [1] }, [1], { \"leaf\": [1] }]");
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ContainerSharingTest, DeepDuplicateOfSharedContainersKeepsTheLevels) {
	SelfTwice twice;
	ErrorCapture capture;
	const Array copy = twice.array.duplicate(true);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	EXPECT_EQ(capture.reports[0].function, "recursive_duplicate");
	// 101 levels of two elements each, then the empty arrays of the cut.
	Array level = copy;
	int depth = 0;
	while (!level.is_empty()) {
		ASSERT_EQ(level.size(), 2);
		EXPECT_FALSE(level.is_shared_with(twice.array));
		level = level[1];
		depth++;
	}
	EXPECT_EQ(depth, 101);
	const Array cut = Array(copy[0]);
	EXPECT_EQ(cut.size(), 2);

	// Dictionaries reaching one dictionary by both entries.
	Dictionary shared;
	shared["leaf"] = 1;
	Dictionary both;
	both["a"] = shared;
	both["b"] = shared;
	for (int i = 0; i < 150; i++) {
		Dictionary next;
		next["a"] = both;
		next["b"] = both;
		both = next;
	}
	const Dictionary both_copy = both.duplicate(true);
	EXPECT_TRUE(both_copy == both);
	EXPECT_EQ(both_copy.hash(), both.hash());
	EXPECT_EQ(int(Dictionary(Dictionary(both_copy["a"])["b"])["a"].get_type()), int(Variant::DICTIONARY));
}

} // namespace test_array_nesting
