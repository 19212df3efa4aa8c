#include "servers/audio/safe_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace test_safe_list {

static std::vector<int> released;
static void record_release(int p_value) {
	released.push_back(p_value);
}

static std::vector<int> contents(const SafeList<int> &p_list) {
	std::vector<int> out;
	for (SafeList<int>::Iterator it = p_list.begin(); it.is_valid(); ++it) {
		out.push_back(*it);
	}
	return out;
}

static void fill(SafeList<int> &r_list, int p_count) {
	for (int i = 1; i <= p_count; i++) {
		r_list.insert(i);
	}
}

TEST(SafeListTest, InsertionsComeFirstAndWalksSeeThemNewestFirst) {
	SafeList<int> list;
	EXPECT_TRUE(list.is_empty());
	fill(list, 3);
	EXPECT_EQ(contents(list), (std::vector<int>{3, 2, 1}));
	ASSERT_NE(list.find(2), nullptr);
	EXPECT_EQ(list.find(2)->val, 2);
	EXPECT_EQ(list.find(7), nullptr);
	EXPECT_EQ(list.get_active_iterator_count(), 0u);
}

TEST(SafeListTest, ErasedValuesLeaveTheWalkAndAreReleasedOnlyAtCleanup) {
	struct Case {
		int erased;
		std::vector<int> left;
	};
	const Case cases[] = {
	    {4, {3, 2, 1}},    // first
	    {2, {4, 3, 1}},    // middle
	    {1, {4, 3, 2}},    // last
	    {9, {4, 3, 2, 1}}, // not held: unchanged, nothing released
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.erased);
		released.clear();
		SafeList<int> list;
		fill(list, 4);
		list.erase(c.erased, &record_release);
		EXPECT_EQ(contents(list), c.left);
		EXPECT_TRUE(released.empty());
		list.maybe_cleanup();
		EXPECT_EQ(released, c.erased == 9 ? std::vector<int>{} : std::vector<int>{c.erased});
	}
}

TEST(SafeListTest, AWalkInProgressKeepsErasedNodesAliveAndContinuesPastThem) {
	released.clear();
	SafeList<int> list;
	fill(list, 4); // 4 3 2 1
	std::vector<int> seen;
	{
		SafeList<int>::Iterator it = list.begin();
		seen.push_back(*it); // 4
		++it;                // on 3
		list.erase(3, &record_release);
		list.maybe_cleanup();
		EXPECT_TRUE(released.empty()) << "freed under a walk";
		for (; it.is_valid(); ++it) {
			seen.push_back(*it);
		}
	}
	EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
	list.maybe_cleanup();
	EXPECT_EQ(released, std::vector<int>{3});
	EXPECT_EQ(contents(list), (std::vector<int>{4, 2, 1}));
}

TEST(SafeListTest, DestroyingTheListReleasesTheGraveyardOnly) {
	released.clear();
	{
		SafeList<int> list;
		fill(list, 3);
		list.erase(2, &record_release);
	}
	EXPECT_EQ(released, std::vector<int>{2});
}

// The first node is erased while another thread keeps inserting in front of
// it: the erase retries and no insertion is lost.
TEST(SafeListTest, ErasingTheFirstNodeWhileAnotherThreadInsertsLosesNothing) {
	released.clear();
	SafeList<int> list;
	const int kept = 2000;
	const int erased = 200;
	std::thread inserter([&] {
		for (int i = 0; i < kept; i++) {
			list.insert(1000000 + i);
		}
	});
	for (int i = 0; i < erased; i++) {
		list.insert(i);
		list.erase(i, &record_release);
	}
	inserter.join();
	list.maybe_cleanup();
	std::vector<int> left = contents(list);
	std::sort(left.begin(), left.end());
	ASSERT_EQ(left.size(), size_t(kept));
	for (int i = 0; i < kept; i++) {
		EXPECT_EQ(left[i], 1000000 + i);
	}
	std::sort(released.begin(), released.end());
	ASSERT_EQ(released.size(), size_t(erased));
	EXPECT_EQ(released.front(), 0);
	EXPECT_EQ(released.back(), erased - 1);
	for (int value : left) {
		list.erase(value);
	}
	list.maybe_cleanup();
	EXPECT_TRUE(list.is_empty());
}

} // namespace test_safe_list
