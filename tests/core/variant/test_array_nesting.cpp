// Containers nested very deeply or reached by more than one path: releasing,
// comparing, hashing, printing and duplicating them stay bounded in stack
// and time.

#include "core/variant/array.h"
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

} // namespace test_array_nesting
