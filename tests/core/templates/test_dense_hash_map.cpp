#include "core/templates/dense_hash_map.h"

#include "core/string/print_string.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace test_dense_hash_map {

// Keys that all land in a few slots, so probe runs wrap and shift.
struct CollidingHasher {
	static uint32_t hash(int64_t p_key) { return uint32_t(p_key % 3) * 7 + 5; }
};

template <typename TMap>
std::vector<int64_t> keys_of(const TMap &p_map) {
	std::vector<int64_t> keys;
	for (const auto &entry : p_map) {
		keys.push_back(entry.key);
	}
	return keys;
}

// Model of the dense order: appends, in-place replacement, and the last
// entry moving into an erased place.
struct DenseModel {
	std::vector<std::pair<int64_t, int>> entries;

	void insert(int64_t p_key, int p_value) {
		for (auto &e : entries) {
			if (e.first == p_key) {
				e.second = p_value;
				return;
			}
		}
		entries.push_back({p_key, p_value});
	}
	bool erase(int64_t p_key) {
		for (size_t i = 0; i < entries.size(); i++) {
			if (entries[i].first == p_key) {
				entries[i] = entries.back();
				entries.pop_back();
				return true;
			}
		}
		return false;
	}
};

template <typename TMap>
void check_against_model(TMap &p_map, const DenseModel &p_model, int64_t p_key_range) {
	ASSERT_EQ(p_map.size(), p_model.entries.size());
	size_t i = 0;
	for (const auto &entry : p_map) {
		EXPECT_EQ(entry.key, p_model.entries[i].first);
		EXPECT_EQ(entry.value, p_model.entries[i].second);
		i++;
	}
	for (int64_t k = 0; k < p_key_range; k++) {
		const int *v = p_map.getptr(k);
		auto it = std::find_if(p_model.entries.begin(), p_model.entries.end(), [k](const auto &e) { return e.first == k; });
		if (it == p_model.entries.end()) {
			EXPECT_EQ(v, nullptr) << "key " << k;
		} else {
			ASSERT_NE(v, nullptr) << "key " << k;
			EXPECT_EQ(*v, it->second);
		}
	}
}

template <typename TMap>
void run_random_operations(uint32_t p_seed, int64_t p_key_range) {
	TMap map(4);
	DenseModel model;
	std::mt19937 rng(p_seed);
	for (int step = 0; step < 3000; step++) {
		const int64_t key = int64_t(rng() % uint32_t(p_key_range));
		if (rng() % 3 == 0) {
			EXPECT_EQ(map.erase(key), model.erase(key));
		} else {
			map.insert(key, step);
			model.insert(key, step);
		}
		if (step % 97 == 0) {
			check_against_model(map, model, p_key_range);
		}
	}
	check_against_model(map, model, p_key_range);
	EXPECT_LE(uint64_t(map.size()) * 4, uint64_t(map.get_capacity()) * 3);
}

TEST(DenseHashMapTest, MatchesDenseOrderModelUnderRandomOperations) {
	run_random_operations<DenseHashMap<int64_t, int>>(1, 200);
	run_random_operations<DenseHashMap<int64_t, int>>(2, 40);
	// Heavy collisions exercise the backward shift of erased slots.
	run_random_operations<DenseHashMap<int64_t, int, CollidingHasher>>(3, 60);
}

TEST(DenseHashMapTest, GrowsAtThreeQuartersAndOnlyAllocatesOnFirstInsert) {
	DenseHashMap<int64_t, int> map(16);
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_FALSE(map.has_storage());
	for (int i = 0; i < 12; i++) {
		map.insert(i, i);
	}
	EXPECT_TRUE(map.has_storage());
	EXPECT_EQ(map.get_capacity(), 16u);
	map.insert(12, 12);
	EXPECT_EQ(map.get_capacity(), 32u);
	EXPECT_EQ(keys_of(map), std::vector<int64_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(DenseHashMapTest, ReserveSetsCapacityOutrightOnlyBeforeStorage) {
	DenseHashMap<int64_t, int> map(16);
	map.reserve(5);
	EXPECT_EQ(map.get_capacity(), 8u);
	map.reserve(3);
	EXPECT_EQ(map.get_capacity(), 4u);
	map.reserve(1);
	EXPECT_EQ(map.get_capacity(), 4u);

	for (int i = 0; i < 3; i++) {
		map.insert(i, i);
	}
	map.reserve(2);
	EXPECT_EQ(map.get_capacity(), 4u);
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 128u);
	EXPECT_EQ(keys_of(map), std::vector<int64_t>({0, 1, 2}));
	EXPECT_EQ(*map.getptr(2), 2);
}

TEST(DenseHashMapTest, ReservingBelowTheSizeWarnsOnlyWhenVerbose) {
	DenseHashMap<int64_t, int> map(4);
	for (int i = 0; i < 10; i++) {
		map.insert(i, i);
	}
	ErrorCapture capture;
	map.reserve(5);
	EXPECT_EQ(capture.count(), 0u);
	const PrintVerboseQueryFunc previous = print_verbose_query;
	print_verbose_query = []() { return true; };
	map.reserve(5);
	map.reserve(10);
	print_verbose_query = previous;
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(map.get_capacity(), 16u);
}

TEST(DenseHashMapTest, ClearKeepsCapacityAndResetReleasesStorage) {
	DenseHashMap<int64_t, int> map(4);
	for (int i = 0; i < 10; i++) {
		map.insert(i, i);
	}
	const uint32_t grown = map.get_capacity();
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), grown);
	EXPECT_FALSE(map.has(3));
	map.insert(7, 1);
	EXPECT_EQ(keys_of(map), std::vector<int64_t>({7}));
	map.reset();
	EXPECT_FALSE(map.has_storage());
	EXPECT_FALSE(map.has(7));
}

} // namespace test_dense_hash_map
