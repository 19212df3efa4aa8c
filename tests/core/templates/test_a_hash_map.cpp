#include "core/templates/a_hash_map.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace test_a_hash_map {

// Few distinct hashes, one of them 0, so probe runs, displacement and the
// reserved empty hash are all exercised.
struct CrowdedHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key % 7) * 0x10000u; }
};

struct LiveCount {
	static inline int64_t live = 0;
	int value = 0;
	LiveCount() { live++; }
	LiveCount(int p_value)
	    : value(p_value) { live++; }
	LiveCount(const LiveCount &p_other)
	    : value(p_other.value) { live++; }
	LiveCount &operator=(const LiveCount &) = default;
	~LiveCount() { live--; }
};

TEST(AHashMapTest, GrowsOnceAtTheThirteenthEntryAndKeepsOrder) {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	AHashMap<StringName, int> map;
	EXPECT_EQ(map.get_capacity(), 16u);
	std::vector<StringName> keys;
	for (int i = 0; i < 13; i++) {
		keys.push_back(StringName(String("method_") + String::num_int64(i)));
		map.insert(keys.back(), i);
		EXPECT_EQ(map.get_capacity(), i < 12 ? 16u : 32u) << i;
	}
	ASSERT_EQ(map.size(), 13u);
	int position = 0;
	for (const KeyValue<StringName, int> &E : map) {
		EXPECT_EQ(E.key, keys[position]);
		EXPECT_EQ(E.value, position);
		position++;
	}
	for (int i = 0; i < 13; i++) {
		ASSERT_NE(map.getptr(keys[i]), nullptr);
		EXPECT_EQ(*map.getptr(keys[i]), i);
		EXPECT_EQ(map.get_index(keys[i]), i);
	}
	EXPECT_FALSE(map.has(StringName()));
	EXPECT_FALSE(map.has(StringName("absent")));
}

TEST(AHashMapTest, InsertingAnExistingKeyReplacesTheValueInPlace) {
	AHashMap<int, String> map;
	map.insert(1, "a");
	map.insert(2, "b");
	map.insert(1, "c");
	ASSERT_EQ(map.size(), 2u);
	EXPECT_EQ(map.get_by_index(0).key, 1);
	EXPECT_EQ(map.get_by_index(0).value, "c");
	map[3] = "d";
	EXPECT_EQ(map[3], "d");
	EXPECT_EQ(map[4], "");
	EXPECT_EQ(map.size(), 4u);
}

TEST(AHashMapTest, MatchesAReferenceMapUnderRandomOperations) {
	std::mt19937 rng(12345);
	AHashMap<int, int, CrowdedHasher> map;
	std::unordered_map<int, int> reference;
	for (int step = 0; step < 20000; step++) {
		const int key = int(rng() % 300);
		switch (rng() % 4) {
		case 0:
		case 1:
			map.insert(key, step);
			reference[key] = step;
			break;
		case 2:
			EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
			break;
		default: {
			const int *found = map.getptr(key);
			const auto it = reference.find(key);
			ASSERT_EQ(found != nullptr, it != reference.end()) << key;
			if (found) {
				EXPECT_EQ(*found, it->second);
			}
		}
		}
		ASSERT_EQ(map.size(), reference.size());
	}
	size_t visited = 0;
	for (const KeyValue<int, int> &E : map) {
		ASSERT_EQ(reference.count(E.key), 1u);
		EXPECT_EQ(reference[E.key], E.value);
		visited++;
	}
	EXPECT_EQ(visited, reference.size());
	for (const auto &pair : reference) {
		EXPECT_EQ(map.get(pair.first), pair.second);
	}
}

TEST(AHashMapTest, ErasingMovesTheLastEntryIntoTheHole) {
	AHashMap<int, int> map;
	for (int i = 0; i < 5; i++) {
		map.insert(i, i * 10);
	}
	EXPECT_TRUE(map.erase(1));
	EXPECT_FALSE(map.erase(1));
	ASSERT_EQ(map.size(), 4u);
	EXPECT_EQ(map.get_by_index(1).key, 4);
	EXPECT_EQ(map.get_index(4), 1);
	EXPECT_EQ(map.get(4), 40);
	EXPECT_EQ(map.get(3), 30);
}

TEST(AHashMapTest, CopiesMovesAndResetsOwnTheirEntries) {
	LiveCount::live = 0;
	{
		AHashMap<int, LiveCount> map;
		for (int i = 0; i < 40; i++) {
			map.insert(i, LiveCount(i));
		}
		EXPECT_EQ(LiveCount::live, 40);
		AHashMap<int, LiveCount> copy = map;
		EXPECT_EQ(LiveCount::live, 80);
		EXPECT_EQ(copy.get(39).value, 39);
		AHashMap<int, LiveCount> moved = std::move(copy);
		EXPECT_EQ(LiveCount::live, 80);
		EXPECT_EQ(copy.size(), 0u);
		EXPECT_EQ(moved.get(7).value, 7);
		moved.erase(7);
		EXPECT_EQ(LiveCount::live, 79);
		map.clear();
		EXPECT_EQ(LiveCount::live, 39);
		EXPECT_EQ(map.get_capacity(), 64u); // storage kept
		map.reset();
		EXPECT_EQ(map.get_capacity(), 16u);
		map = moved;
		EXPECT_EQ(LiveCount::live, 78);
	}
	EXPECT_EQ(LiveCount::live, 0);
}

TEST(AHashMapTest, ReserveSetsTheSlotCountOutrightOnlyBeforeStorage) {
	AHashMap<int, int> map;
	const struct {
		uint32_t request, capacity;
	} before_storage[] = {{5, 8}, {3, 4}, {1, 4}, {16, 16}, {17, 32}};
	for (const auto &c : before_storage) {
		map.reserve(c.request);
		EXPECT_EQ(map.get_capacity(), c.capacity) << c.request;
	}
	EXPECT_FALSE(map.has_storage());

	map.reserve(4);
	for (int i = 0; i < 3; i++) {
		map.insert(i, i);
	}
	EXPECT_TRUE(map.has_storage());
	EXPECT_EQ(map.get_capacity(), 4u);
	map.reserve(2); // never shrinks once allocated
	EXPECT_EQ(map.get_capacity(), 4u);
	map.insert(3, 3); // a fourth entry passes three quarters
	EXPECT_EQ(map.get_capacity(), 8u);
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 128u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(map.get_by_index(uint32_t(i)).key, i);
		EXPECT_EQ(map.get(i), i);
	}
	// A sized map allocates nothing before its first insertion either.
	const AHashMap<int, int> sized(4);
	EXPECT_EQ(sized.get_capacity(), 4u);
	EXPECT_FALSE(sized.has_storage());
}

// Erasures keep the entries dense: the last one moves into the hole, so the
// order is that of a vector with swap-remove, also through growth from the
// smallest table.
TEST(AHashMapTest, EntryOrderFollowsAppendAndSwapRemove) {
	std::mt19937 rng(99);
	AHashMap<int, int, CrowdedHasher> map(4);
	std::vector<std::pair<int, int>> model;
	for (int step = 0; step < 3000; step++) {
		const int key = int(rng() % 60);
		auto it = std::find_if(model.begin(), model.end(), [key](const auto &e) { return e.first == key; });
		if (rng() % 3 == 0) {
			const bool present = it != model.end();
			if (present) {
				*it = model.back();
				model.pop_back();
			}
			EXPECT_EQ(map.erase(key), present);
		} else {
			map.insert(key, step);
			if (it != model.end()) {
				it->second = step;
			} else {
				model.push_back({key, step});
			}
		}
	}
	ASSERT_EQ(map.size(), model.size());
	for (uint32_t i = 0; i < map.size(); i++) {
		EXPECT_EQ(map.get_by_index(i).key, model[i].first);
		EXPECT_EQ(map.get_by_index(i).value, model[i].second);
	}
	EXPECT_LE(uint64_t(map.size()) * 4, uint64_t(map.get_capacity()) * 3);
}

} // namespace test_a_hash_map
