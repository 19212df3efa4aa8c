#include "core/templates/hash_map.h"

#include "core/templates/a_hash_map.h"
#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace test_hash_map {

// Sends every key to one of a few homes, so probe chains are long.
struct CollidingHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key % 3); }
};

template <typename K, typename V, typename H, typename C, typename S>
std::vector<K> keys_in_order(const HashMap<K, V, H, C, S> &p_map) {
	std::vector<K> keys;
	for (const KeyValue<K, V> &kv : p_map) {
		keys.push_back(kv.key);
	}
	return keys;
}

TEST(HashMapTest, GrowsAtThreeQuartersAndKeepsInsertionOrder) {
	HashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 23u);
	std::vector<int> expected;
	for (int i = 0; i < 17; i++) {
		const int key = (i * 7919) % 1000;
		map.insert(key, i);
		expected.push_back(key);
	}
	EXPECT_EQ(map.get_capacity(), 23u);
	map.insert(5000, 17);
	expected.push_back(5000);
	EXPECT_EQ(map.get_capacity(), 47u);
	EXPECT_EQ(keys_in_order(map), expected);
	EXPECT_TRUE(map._validate());

	// 47 slots hold 35; the 36th grows to 97, whose 73rd grows to 193.
	for (int i = 18; i < 35; i++) {
		map.insert(10000 + i, i);
	}
	EXPECT_EQ(map.get_capacity(), 47u);
	map.insert(20000, 0);
	EXPECT_EQ(map.get_capacity(), 97u);
	for (int i = 36; i < 72; i++) {
		map.insert(30000 + i, i);
	}
	EXPECT_EQ(map.get_capacity(), 97u);
	map.insert(40000, 0);
	EXPECT_EQ(map.get_capacity(), 193u);
	EXPECT_TRUE(map._validate());
}

TEST(HashMapTest, AssigningAnExistingKeyKeepsItsPlace) {
	HashMap<String, int> map;
	map["b"] = 1;
	map["a"] = 2;
	map["c"] = 3;
	map.insert("b", 10);
	map["a"] = 20;
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(keys_in_order(map), (std::vector<String>{"b", "a", "c"}));
	EXPECT_EQ(map.get("b"), 10);
	EXPECT_EQ(map.get("a"), 20);

	// Erased and added again: it moves to the end.
	map.erase("b");
	map["b"] = 5;
	EXPECT_EQ(keys_in_order(map), (std::vector<String>{"a", "c", "b"}));
}

TEST(HashMapTest, KeyHashingToZeroIsStoredAndFound) {
	struct ZeroHasher {
		static uint32_t hash(int) { return 0; }
	};
	HashMap<int, int, ZeroHasher> map;
	for (int i = 0; i < 10; i++) {
		map.insert(i, i * i);
	}
	for (int i = 0; i < 10; i++) {
		ASSERT_NE(map.getptr(i), nullptr);
		EXPECT_EQ(*map.getptr(i), i * i);
	}
	EXPECT_FALSE(map.has(10));
	EXPECT_TRUE(map._validate());
}

// A lookup with its own match finds what getptr finds, along long probe
// chains and for a hash of zero, and misses when the match refuses.
TEST(HashMapTest, GetptrMatchingAgreesWithGetptr) {
	HashMap<int, int, CollidingHasher> map;
	for (int i = 0; i < 30; i++) {
		map.insert(i, i * 10);
	}
	map.erase(4);
	for (int key = -1; key < 32; key++) {
		const uint32_t hash = CollidingHasher::hash(key);
		const int *matched = map.getptr_matching(hash, [key](int p_resident) { return p_resident == key; });
		EXPECT_EQ(matched, map.getptr(key)) << key;
		const HashMap<int, int, CollidingHasher> &const_map = map;
		EXPECT_EQ(const_map.getptr_matching(hash, [key](int p_resident) { return p_resident == key; }), map.getptr(key)) << key;
		EXPECT_EQ(map.getptr_matching(hash, [](int) { return false; }), nullptr) << key;
	}
	const HashMap<int, int> empty;
	EXPECT_EQ(empty.getptr_matching(0, [](int) { return true; }), nullptr);
}

TEST(HashMapTest, ErasureUpdatesListEndsAndKeepsChainsFindable) {
	HashMap<int, int, CollidingHasher> map;
	for (int i = 0; i < 15; i++) {
		map.insert(i, i);
	}
	EXPECT_TRUE(map.erase(0)); // first
	EXPECT_EQ(map.begin()->key, 1);
	EXPECT_TRUE(map.erase(14)); // last
	EXPECT_EQ(map.last()->key, 13);
	EXPECT_TRUE(map.erase(7)); // middle of a chain
	EXPECT_FALSE(map.erase(7));
	for (int i = 1; i < 14; i++) {
		EXPECT_EQ(map.has(i), i != 7) << i;
	}
	EXPECT_TRUE(map._validate());

	HashMap<int, int> single;
	single.insert(1, 1);
	EXPECT_TRUE(single.erase(1));
	EXPECT_EQ(single.size(), 0u);
	EXPECT_EQ(single.begin(), single.end());
	EXPECT_EQ(single.last(), single.end());
}

TEST(HashMapTest, ClearKeepsCapacity) {
	HashMap<int, int> map;
	for (int i = 0; i < 30; i++) {
		map.insert(i, i);
	}
	const uint32_t capacity = map.get_capacity();
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), capacity);
	EXPECT_FALSE(map.has(3));
	for (int i = 0; i < 30; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.get_capacity(), capacity);
	EXPECT_TRUE(map._validate());
}

TEST(HashMapTest, ReserveRaisesTheCapacityIndex) {
	HashMap<int, int> map;
	map.reserve(10);
	EXPECT_EQ(map.get_capacity(), 23u);
	map.reserve(24);
	EXPECT_EQ(map.get_capacity(), 47u);
	// Before the first insertion only the index moves; the arrays then
	// come at that size.
	map.insert(1, 1);
	EXPECT_EQ(map.get_capacity(), 47u);

	HashMap<int, int> filled;
	for (int i = 0; i < 10; i++) {
		filled.insert(i, i);
	}
	filled.reserve(100);
	EXPECT_EQ(filled.get_capacity(), 193u);
	EXPECT_EQ(keys_in_order(filled), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
	EXPECT_TRUE(filled._validate());
}

// Both hash maps share the reserve warning; each keeps its own slot count.
template <typename Map>
struct ReserveWarningTest : ::testing::Test {};

struct HashMapSlots {
	typedef HashMap<int, int> Map;
	static constexpr uint32_t SLOTS_FOR_TEN = 23;
};

struct AHashMapSlots {
	typedef AHashMap<int, int> Map;
	static constexpr uint32_t SLOTS_FOR_TEN = 16;
};

typedef ::testing::Types<HashMapSlots, AHashMapSlots> ReserveWarningMaps;
TYPED_TEST_SUITE(ReserveWarningTest, ReserveWarningMaps);

TYPED_TEST(ReserveWarningTest, ReservingBelowTheSizeWarnsOnlyWhenVerbose) {
	typename TypeParam::Map map(4);
	for (int i = 0; i < 10; i++) {
		map.insert(i, i);
	}
	ErrorCapture capture;
	map.reserve(5);
	EXPECT_EQ(capture.count(), 0u);
	{
		VerboseOverride verbose;
		map.reserve(5);
		// Exactly the size is no mistake.
		map.reserve(10);
	}
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(map.get_capacity(), TypeParam::SLOTS_FOR_TEN);
}

TEST(HashMapTest, CopiesHaveTheSameEntriesInTheSameOrder) {
	HashMap<int, String> map;
	for (int i = 0; i < 40; i++) {
		map.insert(i * 13 % 40, String::num_int64(i));
	}
	HashMap<int, String> copy(map);
	EXPECT_EQ(keys_in_order(copy), keys_in_order(map));
	EXPECT_GE(float(copy.get_capacity()) * 0.75f, float(map.size()));
	HashMap<int, String> assigned;
	assigned.insert(1000, "x");
	assigned = map;
	EXPECT_EQ(keys_in_order(assigned), keys_in_order(map));
	EXPECT_FALSE(assigned.has(1000));
	for (const KeyValue<int, String> &kv : map) {
		EXPECT_EQ(assigned.get(kv.key), kv.value);
	}
	assigned = assigned;
	EXPECT_EQ(assigned.size(), map.size());
}

// A copy costs what the entries cost: a map that once held many entries
// copies into a table sized for the few it holds now.
TEST(HashMapTest, CopiesAreSizedToTheEntriesNotTheSourceCapacity) {
	HashMap<int, int> map;
	// Few enough for the expensive checks, which validate the whole table
	// at each change.
	for (int i = 0; i < 3000; i++) {
		map.insert(i, i);
	}
	for (int i = 10; i < 3000; i++) {
		map.erase(i);
	}
	HashMap<int, int> fresh;
	for (int i = 0; i < 10; i++) {
		fresh.insert(i, i);
	}
	HashMap<int, int> copy(map);
	HashMap<int, int> assigned;
	assigned = map;
	for (const HashMap<int, int> *target : {&copy, &assigned}) {
		EXPECT_EQ(target->get_capacity(), fresh.get_capacity());
		EXPECT_EQ(keys_in_order(*target), keys_in_order(map));
		EXPECT_TRUE(target->_validate());
	}
	HashMap<int, int> empty;
	HashMap<int, int> empty_copy(empty);
	EXPECT_TRUE(empty_copy.is_empty());
	EXPECT_EQ(empty_copy.get_capacity(), empty.get_capacity());
}

TEST(HashMapTest, ElementsDoNotMoveWhenTheMapGrows) {
	HashMap<int, int> map;
	map.insert(1, 100);
	int *value = map.getptr(1);
	for (int i = 2; i < 500; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(value, map.getptr(1));
	EXPECT_EQ(*value, 100);
}

TEST(HashMapTest, SortRelinksStablyAfterTheSortedPrefix) {
	HashMap<int, int> map;
	// Values 1, 2 form a sorted prefix; ties keep insertion order.
	const int values[] = {1, 2, 9, 3, 2, 7, 3, 0};
	for (int i = 0; i < 8; i++) {
		map.insert(i, values[i]);
	}
	map.sort_elements([](const HashMapElement<int, int> &a, const HashMapElement<int, int> &b) { return a.data.value < b.data.value; });
	EXPECT_EQ(keys_in_order(map), (std::vector<int>{7, 0, 1, 4, 3, 6, 5, 2}));
	EXPECT_TRUE(map._validate());
	EXPECT_EQ(map.last()->key, 2);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(map.get(i), values[i]);
	}
}

TEST(HashMapTest, RandomOperationsAgreeWithStandardMap) {
	std::mt19937 rng(7);
	HashMap<int, int, CollidingHasher> colliding;
	HashMap<int, int> map;
	HashMap<int, int, HashMapHasherDefault, HashMapComparatorDefault<int>, HashMapPooledElements> pooled;
	std::unordered_map<int, int> model;
	std::vector<int> order;
	for (int step = 0; step < 4000; step++) {
		const int key = int(rng() % 300);
		const int op = int(rng() % 3);
		if (op < 2) {
			const int value = int(rng());
			map.insert(key, value);
			colliding.insert(key, value);
			pooled.insert(key, value);
			if (!model.count(key)) {
				order.push_back(key);
			}
			model[key] = value;
		} else {
			const bool present = model.erase(key) > 0;
			EXPECT_EQ(map.erase(key), present);
			EXPECT_EQ(colliding.erase(key), present);
			EXPECT_EQ(pooled.erase(key), present);
			if (present) {
				order.erase(std::find(order.begin(), order.end(), key));
			}
		}
		if (step % 500 == 0) {
			ASSERT_TRUE(map._validate());
			ASSERT_TRUE(colliding._validate());
			ASSERT_TRUE(pooled._validate());
		}
	}
	ASSERT_EQ(map.size(), model.size());
	EXPECT_EQ(keys_in_order(map), order);
	EXPECT_EQ(keys_in_order(colliding), order);
	EXPECT_EQ(keys_in_order(pooled), order);
	for (const auto &entry : model) {
		ASSERT_NE(map.getptr(entry.first), nullptr);
		EXPECT_EQ(*map.getptr(entry.first), entry.second);
		ASSERT_NE(pooled.getptr(entry.first), nullptr);
		EXPECT_EQ(*pooled.getptr(entry.first), entry.second);
	}
	EXPECT_TRUE(map._validate());
	EXPECT_TRUE(colliding._validate());
}

// Values that count how many of them are alive.
struct Counted {
	static inline int64_t live = 0;
	int value = 0;
	Counted() { live++; }
	Counted(int p_value) :
			value(p_value) { live++; }
	Counted(const Counted &p_other) :
			value(p_other.value) { live++; }
	Counted &operator=(const Counted &) = default;
	~Counted() { live--; }
};

// Pooled elements are built and destroyed exactly like heap ones, erased
// slots are reused, and pointers stay put while the pool grows.
TEST(HashMapTest, PooledElementsLiveAsLongAsTheirEntries) {
	typedef HashMap<int, Counted, HashMapHasherDefault, HashMapComparatorDefault<int>, HashMapPooledElements> PooledMap;
	const int64_t live = Counted::live;
	{
		PooledMap map;
		std::vector<const Counted *> places;
		for (int i = 0; i < 1000; i++) {
			places.push_back(&map.insert(i, Counted(i))->value);
		}
		EXPECT_EQ(Counted::live, live + 1000);
		for (int i = 0; i < 1000; i++) {
			ASSERT_EQ(map.getptr(i), places[size_t(i)]);
		}
		EXPECT_TRUE(map.erase(10));
		EXPECT_EQ(Counted::live, live + 999);
		// The erased element's memory holds the next entry.
		EXPECT_EQ(&map.insert(5000, Counted(1))->value, places[10]);

		PooledMap copy(map);
		EXPECT_EQ(Counted::live, live + 2000);
		EXPECT_EQ(keys_in_order(copy), keys_in_order(map));
		copy.clear();
		EXPECT_EQ(Counted::live, live + 1000);
		copy.insert(1, Counted(1));
		copy = map;
		EXPECT_EQ(Counted::live, live + 2000);
	}
	EXPECT_EQ(Counted::live, live);
}

// Keys whose hash follows contents changed after insertion: the map keeps
// working, the lookup of a changed key misses, and the whole-structure
// check accepts such keys.
TEST(HashMapTest, KeysDeclaredChangeableMayStopHashingToTheirSlot) {
	struct Box {
		int *contents;
		bool operator==(const Box &p_other) const { return *contents == *p_other.contents; }
	};
	struct BoxHasher {
		static uint32_t hash(const Box &p_box) { return hash_murmur3_one_32(uint32_t(*p_box.contents)); }
		static bool key_may_change(const Box &) { return true; }
	};
	struct FixedBoxHasher {
		static uint32_t hash(const Box &p_box) { return BoxHasher::hash(p_box); }
	};
	std::vector<int> contents(60);
	HashMap<Box, int, BoxHasher> changeable;
	HashMap<Box, int, FixedBoxHasher> fixed;
	for (int i = 0; i < 60; i++) {
		contents[size_t(i)] = i;
		changeable.insert(Box{ &contents[size_t(i)] }, i);
		fixed.insert(Box{ &contents[size_t(i)] }, i);
	}
	contents[7] = 1000;
	EXPECT_FALSE(changeable.has(Box{ &contents[7] }));
	EXPECT_TRUE(changeable._validate());
	// Without the declaration the check reports the moved key.
	EXPECT_FALSE(fixed._validate());
	int other = 8;
	EXPECT_TRUE(changeable.erase(Box{ &other }));
	EXPECT_EQ(changeable.size(), 59u);
	EXPECT_TRUE(changeable._validate());
}

} // namespace test_hash_map
