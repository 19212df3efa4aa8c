#pragma once

// Hash map whose entries live in one dense array: insertion appends, setting
// an existing key replaces its value in place, and erasure moves the last
// entry into the freed place. Iteration is a walk over that array, so its
// order is observable and cheap. Lookup is linear probing over a power-of-two
// slot table that stores each key's 32-bit hash and its entry index.
//
// The capacity is the slot count; at most three quarters of it hold entries,
// and the entry array is sized to exactly that many. A new map records its
// capacity without allocating anything until the first insertion.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
// Defined with printing; declared here so containers stay below Variant.
bool is_print_verbose_enabled();
#include "core/templates/hashfuncs.h"

#include <new>
#include <type_traits>

template <typename TKey, typename TValue,
          typename Hasher = HashMapHasherDefault,
          typename Comparator = HashMapComparatorDefault<TKey>>
class DenseHashMap {
public:
	struct Entry {
		TKey key;
		TValue value;
	};

	// The largest slot count: its power-of-two rounding still fits 32 bits.
	static constexpr uint32_t MAX_CAPACITY = 1u << 31;
	static constexpr uint32_t MIN_RESERVE = 4;

private:
	// hash 0 marks an empty slot; keys hashing to 0 are stored as 1.
	struct Slot {
		uint32_t hash;
		uint32_t index;
	};
	static_assert(sizeof(Slot) == 8);

	Entry *entries = nullptr;
	Slot *slots = nullptr;
	uint32_t capacity = 0;
	uint32_t count = 0;

	static _FORCE_INLINE_ uint32_t _hash(const TKey &p_key) {
		const uint32_t hash = Hasher::hash(p_key);
		return hash == 0 ? 1 : hash;
	}

	// Entries allowed before the next insertion grows the table.
	static _FORCE_INLINE_ uint32_t _max_entries(uint32_t p_capacity) {
		return uint32_t((uint64_t(p_capacity) * 3) / 4);
	}

	_FORCE_INLINE_ uint32_t _mask() const { return capacity - 1; }

	// The slot holding p_key, or UINT32_MAX.
	uint32_t _find_slot(const TKey &p_key, uint32_t p_hash) const {
		if (slots == nullptr || count == 0) {
			return UINT32_MAX;
		}
		uint32_t pos = p_hash & _mask();
		while (slots[pos].hash != 0) {
			if (slots[pos].hash == p_hash && Comparator::compare(entries[slots[pos].index].key, p_key)) {
				return pos;
			}
			pos = (pos + 1) & _mask();
		}
		return UINT32_MAX;
	}

	void _place(uint32_t p_hash, uint32_t p_index) {
		uint32_t pos = p_hash & _mask();
		while (slots[pos].hash != 0) {
			pos = (pos + 1) & _mask();
		}
		slots[pos].hash = p_hash;
		slots[pos].index = p_index;
	}

	// Allocates both arrays for p_capacity and moves the entries over; the
	// dense order is kept.
	void _rebuild(uint32_t p_capacity) {
		Slot *new_slots = static_cast<Slot *>(Memory::alloc_static_zeroed(sizeof(Slot) * size_t(p_capacity)));
		CRASH_COND_MSG(new_slots == nullptr, "Out of memory in a hash table.");
		Entry *new_entries = static_cast<Entry *>(Memory::alloc_static(sizeof(Entry) * size_t(MAX(_max_entries(p_capacity), 1u))));
		CRASH_COND_MSG(new_entries == nullptr, "Out of memory in a hash table.");
		for (uint32_t i = 0; i < count; i++) {
			::new (&new_entries[i]) Entry(std::move(entries[i]));
			entries[i].~Entry();
		}
		if (entries != nullptr) {
			Memory::free_static(entries);
			Memory::free_static(slots);
		}
		entries = new_entries;
		slots = new_slots;
		capacity = p_capacity;
		for (uint32_t i = 0; i < count; i++) {
			_place(_hash(entries[i].key), i);
		}
	}

	void _erase_slot(uint32_t p_pos) {
		const uint32_t index = slots[p_pos].index;
		// Backward shift: pull later members of the probe run into the hole.
		uint32_t hole = p_pos;
		uint32_t next = (hole + 1) & _mask();
		while (slots[next].hash != 0) {
			const uint32_t home = slots[next].hash & _mask();
			// The member may move when the hole lies on its way from home.
			if (((next - home) & _mask()) >= ((next - hole) & _mask())) {
				slots[hole] = slots[next];
				hole = next;
			}
			next = (next + 1) & _mask();
		}
		slots[hole].hash = 0;

		const uint32_t last = count - 1;
		if (index != last) {
			// The last entry fills the gap; repoint the slot that names it.
			uint32_t pos = _hash(entries[last].key) & _mask();
			while (slots[pos].index != last || slots[pos].hash == 0) {
				pos = (pos + 1) & _mask();
			}
			slots[pos].index = index;
			entries[index] = std::move(entries[last]);
		}
		entries[last].~Entry();
		count = last;
	}

public:
	explicit DenseHashMap(uint32_t p_initial_capacity = 16)
	    : capacity(next_power_of_2(MAX(p_initial_capacity, MIN_RESERVE))) {}

	DenseHashMap(const DenseHashMap &) = delete;
	DenseHashMap &operator=(const DenseHashMap &) = delete;

	~DenseHashMap() { reset(); }

	uint32_t size() const { return count; }
	bool is_empty() const { return count == 0; }
	uint32_t get_capacity() const { return capacity; }
	bool has_storage() const { return entries != nullptr; }

	TValue *getptr(const TKey &p_key) {
		const uint32_t pos = _find_slot(p_key, _hash(p_key));
		return pos == UINT32_MAX ? nullptr : &entries[slots[pos].index].value;
	}
	const TValue *getptr(const TKey &p_key) const {
		const uint32_t pos = _find_slot(p_key, _hash(p_key));
		return pos == UINT32_MAX ? nullptr : &entries[slots[pos].index].value;
	}
	bool has(const TKey &p_key) const { return getptr(p_key) != nullptr; }

	// Replaces the value of an existing key in place; appends a new key.
	void insert(const TKey &p_key, const TValue &p_value) {
		const uint32_t hash = _hash(p_key);
		const uint32_t pos = _find_slot(p_key, hash);
		if (pos != UINT32_MAX) {
			entries[slots[pos].index].value = p_value;
			return;
		}
		if (entries == nullptr) {
			_rebuild(capacity);
		} else if (count >= _max_entries(capacity)) {
			CRASH_COND_MSG(capacity >= MAX_CAPACITY, "Hash table capacity exhausted.");
			_rebuild(capacity * 2);
		}
		::new (&entries[count]) Entry{p_key, p_value};
		_place(hash, count);
		count++;
	}

	bool erase(const TKey &p_key) {
		const uint32_t pos = _find_slot(p_key, _hash(p_key));
		if (pos == UINT32_MAX) {
			return false;
		}
		_erase_slot(pos);
		return true;
	}

	// Before any storage exists the capacity is set outright (also downwards),
	// to the power of two at or above MAX(p_new_capacity, 4). Later it only
	// grows, to the power of two at or above p_new_capacity. Callers keep
	// p_new_capacity at or below MAX_CAPACITY.
	void reserve(uint32_t p_new_capacity) {
		DEV_ASSERT(p_new_capacity <= MAX_CAPACITY);
		if (entries == nullptr) {
			capacity = next_power_of_2(MAX(p_new_capacity, MIN_RESERVE));
			return;
		}
		if (capacity < p_new_capacity) {
			_rebuild(next_power_of_2(p_new_capacity));
			return;
		}
		if (p_new_capacity < count && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	// Empties the map, keeping its storage and capacity.
	void clear() {
		if (entries == nullptr) {
			return;
		}
		for (uint32_t i = 0; i < count; i++) {
			entries[i].~Entry();
		}
		memset(static_cast<void *>(slots), 0, sizeof(Slot) * size_t(capacity));
		count = 0;
	}

	// Empties the map and releases its storage; the capacity stays recorded.
	void reset() {
		clear();
		if (entries != nullptr) {
			Memory::free_static(entries);
			Memory::free_static(slots);
			entries = nullptr;
			slots = nullptr;
		}
	}

	// Dense access, in element order.
	Entry *begin() { return entries; }
	Entry *end() { return entries + count; }
	const Entry *begin() const { return entries; }
	const Entry *end() const { return entries + count; }
	const Entry &get_entry(uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return entries[p_index];
	}
};
