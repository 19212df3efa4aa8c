#include "core/variant/dictionary.h"

#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_dictionary_range {

TEST(DictionaryRangeTest, EmptyDictionary) {
	const Dictionary empty;
	EXPECT_TRUE(empty.begin() == empty.end());
	EXPECT_EQ(empty.get_key_list().size(), 0u);
	EXPECT_EQ(empty.get_value_at_index(0).get_type(), Variant::NIL);
}

TEST(DictionaryRangeTest, EntriesInInsertionOrder) {
	Dictionary d;
	d["a"] = 1;
	d["b"] = 2;
	const LocalVector<Variant> keys = d.get_key_list();
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(String(keys[0]), "a");
	EXPECT_EQ(String(keys[1]), "b");
	// One allocation, sized for the entries.
	EXPECT_EQ(keys.get_capacity(), 2u);

	struct Case {
		int index;
		Variant value;
	};
	const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, Variant() }, { -1, Variant() } };
	for (const Case &c : cases) {
		EXPECT_TRUE(d.get_value_at_index(c.index).hash_compare(c.value)) << c.index;
	}

	int visited = 0;
	for (const KeyValue<Variant, Variant> &entry : d) {
		EXPECT_TRUE(entry.key.hash_compare(keys[uint32_t(visited)]));
		visited++;
	}
	EXPECT_EQ(visited, 2);
}

TEST(LocalVectorTest, ReserveGrowsByHalfAtLeast) {
	LocalVector<Variant> v;
	v.reserve(1);
	EXPECT_EQ(v.get_capacity(), 2u);
	v.reserve(2);
	EXPECT_EQ(v.get_capacity(), 2u);
	v.reserve(3);
	EXPECT_EQ(v.get_capacity(), 3u);

	LocalVector<Variant> four;
	four.reserve(4);
	four.reserve(10);
	EXPECT_EQ(four.get_capacity(), 10u);
	LocalVector<Variant> eight;
	eight.reserve(8);
	eight.push_back("kept");
	eight.reserve(10);
	EXPECT_EQ(eight.get_capacity(), 12u);
	EXPECT_EQ(String(eight[0]), "kept");
}

TEST(LocalVectorTest, ReservingBelowTheCountWarnsOnlyWhenVerbose) {
	LocalVector<Variant> v;
	for (int i = 0; i < 5; i++) {
		v.push_back(i);
	}
	const uint32_t capacity = v.get_capacity();
	ErrorCapture capture;
	v.reserve(2);
	EXPECT_EQ(capture.count(), 0u);
	{
		VerboseOverride verbose;
		v.reserve(2);
	}
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports[0].function, "reserve");
	EXPECT_EQ(v.get_capacity(), capacity);
	EXPECT_EQ(v.size(), 5u);
}

TEST(LocalVectorTest, MovingHandsTheBlockOver) {
	LocalVector<Variant> from;
	from.push_back("x");
	LocalVector<Variant> to(std::move(from));
	EXPECT_EQ(from.size(), 0u);
	EXPECT_EQ(from.get_capacity(), 0u);
	ASSERT_EQ(to.size(), 1u);
	LocalVector<Variant> other;
	other.push_back(1);
	other = std::move(to);
	ASSERT_EQ(other.size(), 1u);
	EXPECT_EQ(String(other[0]), "x");
}

} // namespace test_dictionary_range
