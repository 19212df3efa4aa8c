#include "core/templates/sort_array.h"

#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace test_sort_array {

TEST(SortArrayTest, SortsLikeTheStandardSortAtEverySize) {
	std::mt19937 rng(7);
	SortArray<int> sorter;
	for (int n = 0; n <= 300; n++) {
		for (int modulo : {3, 1000}) { // many duplicates, then few
			std::vector<int> values(n);
			for (int &v : values) {
				v = int(rng() % modulo);
			}
			std::vector<int> expected = values;
			std::sort(expected.begin(), expected.end());
			sorter.sort(values.data(), n);
			ASSERT_EQ(values, expected) << n;
		}
	}
}

TEST(SortArrayTest, OrderedAndReversedInputsAroundTheInsertionThreshold) {
	SortArray<int> sorter;
	for (int n : {15, 16, 17, 33, 1000}) {
		std::vector<int> descending(n), ascending(n);
		for (int i = 0; i < n; i++) {
			descending[i] = n - i;
			ascending[i] = i + 1;
		}
		std::vector<int> values = descending;
		sorter.sort(values.data(), n);
		EXPECT_EQ(values, ascending) << n;
		sorter.sort(values.data(), n);
		EXPECT_EQ(values, ascending) << n;
	}
}

TEST(SortArrayTest, HeapSortFinishesRangesPastTheDepthLimit) {
	std::mt19937 rng(3);
	std::vector<int> values(500);
	for (int &v : values) {
		v = int(rng() % 100);
	}
	std::vector<int> expected = values;
	std::sort(expected.begin(), expected.end());
	SortArray<int> sorter;
	sorter.introsort(0, int64_t(values.size()), values.data(), 0);
	EXPECT_EQ(values, expected);
	EXPECT_EQ(SortArray<int>::depth_limit(1), 0);
	EXPECT_EQ(SortArray<int>::depth_limit(17), 8);
}

TEST(SortArrayTest, StringsSortByCodePoint) {
	String values[] = {"b", "B", "a", ""};
	SortArray<String>().sort(values, 4);
	EXPECT_EQ(values[0], "");
	EXPECT_EQ(values[1], "B");
	EXPECT_EQ(values[2], "a");
	EXPECT_EQ(values[3], "b");
}

struct AlwaysLess {
	bool operator()(int, int) const { return true; }
};

// No ordering can make the sort read or write outside the array (the
// sanitizer build checks the accesses); a broken one is reported.
TEST(SortArrayTest, BrokenOrderingsStayInsideTheArray) {
	std::vector<float> floats(200);
	std::mt19937 rng(11);
	for (size_t i = 0; i < floats.size(); i++) {
		floats[i] = (i % 5 == 0) ? NAN : float(rng() % 50);
	}
	{
		ErrorCapture capture;
		SortArray<float, SortArrayDefaultComparator<float>, false>().sort(floats.data(), int64_t(floats.size()));
		EXPECT_EQ(capture.count(), 0u);
	}
	std::vector<int> values(100);
	for (int i = 0; i < 100; i++) {
		values[i] = i;
	}
	ErrorCapture capture;
	SortArray<int, AlwaysLess>().sort(values.data(), int64_t(values.size()));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "bad comparison function; sorting will be broken");
	EXPECT_EQ(capture.reports[0].function, "unguarded_linear_insert");
	std::vector<int> sorted = values;
	std::sort(sorted.begin(), sorted.end());
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(sorted[i], i); // still a permutation
	}
}

} // namespace test_sort_array
