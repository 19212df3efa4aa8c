#pragma once

// Array-backed hash map: the entries lie densely in one array in insertion
// order, and a power-of-two table of (hash, entry index) slots finds them by
// linear probing with displacement placement. Lookups touch one 8-byte slot
// per probe and then one entry, and iteration is a walk over a plain array,
// which suits tables that are filled once and read often (the method tables
// of the built-in types). Erasing moves the last entry into the hole, so
// insertion order holds only for maps that never erase.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"

#include <new>
#include <type_traits>

template <typename TKey, typename TValue,
          typename Hasher = HashMapHasherDefault,
          typename Comparator = HashMapComparatorDefault<TKey>>
class AHashMap {
public:
	// Slot of the probing table: hash 0 marks a free slot.
	struct Metadata {
		uint32_t hash;
		uint32_t element_idx;
	};
	static_assert(sizeof(Metadata) == 8);

	static constexpr uint32_t INITIAL_CAPACITY = 16; // slots at the first insert
	static constexpr uint32_t MIN_CAPACITY = 4; // smallest slot count reserve sets
	static constexpr uint32_t EMPTY_HASH = 0;
	static constexpr uint32_t MAX_CAPACITY = uint32_t(1) << 31;

	typedef KeyValue<TKey, TValue> MapKeyValue;

private:
	// Layout: entries, slots, then the two counters in one word (24 bytes).
	MapKeyValue *_elements = nullptr;
	Metadata *_metadata = nullptr;
	uint32_t _capacity_mask = INITIAL_CAPACITY - 1; // slot count - 1
	uint32_t _size = 0;

	// Entry room is three quarters of the slot count.
	static _FORCE_INLINE_ uint32_t _element_capacity(uint32_t p_mask) { return ((p_mask + 1) / 4) * 3; }

	static _FORCE_INLINE_ uint32_t _hash(const TKey &p_key) {
		const uint32_t hash = Hasher::hash(p_key);
		return unlikely(hash == EMPTY_HASH) ? EMPTY_HASH + 1 : hash;
	}

	_FORCE_INLINE_ uint32_t _probe_length(uint32_t p_pos, uint32_t p_hash) const {
		return (p_pos - (p_hash & _capacity_mask)) & _capacity_mask;
	}

	// Slot position of the key, or -1.
	_FORCE_INLINE_ int64_t _lookup_pos(const TKey &p_key, uint32_t p_hash) const {
		if (unlikely(_elements == nullptr)) {
			return -1;
		}
		uint32_t pos = p_hash & _capacity_mask;
		uint32_t distance = 0;
		while (true) {
			const Metadata &slot = _metadata[pos];
			if (slot.hash == p_hash && Comparator::compare(_elements[slot.element_idx].key, p_key)) {
				return pos;
			}
			if (slot.hash == EMPTY_HASH || distance > _probe_length(pos, slot.hash)) {
				return -1;
			}
			pos = (pos + 1) & _capacity_mask;
			distance++;
		}
	}

	// Displacement placement: the pair in hand takes the slot of a resident
	// nearer its home, which then moves on.
	void _place(uint32_t p_hash, uint32_t p_element_idx) {
		Metadata carried = {p_hash, p_element_idx};
		uint32_t pos = p_hash & _capacity_mask;
		uint32_t distance = 0;
		while (_metadata[pos].hash != EMPTY_HASH) {
			const uint32_t existing = _probe_length(pos, _metadata[pos].hash);
			if (existing < distance) {
				SWAP(carried, _metadata[pos]);
				distance = existing;
			}
			pos = (pos + 1) & _capacity_mask;
			distance++;
		}
		_metadata[pos] = carried;
	}

	bool _allocate(uint32_t p_slot_count) {
		_capacity_mask = p_slot_count - 1;
		_metadata = static_cast<Metadata *>(Memory::alloc_static_zeroed(sizeof(Metadata) * p_slot_count));
		ERR_FAIL_NULL_V(_metadata, false);
		_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * _element_capacity(_capacity_mask)));
		if (_elements == nullptr) {
			Memory::free_static(_metadata);
			_metadata = nullptr;
			ERR_FAIL_V_MSG(false, "Out of memory for the hash map's entries.");
		}
		return true;
	}

	// New slot table of p_slot_count slots (a power of two); entries keep
	// their indices.
	bool _resize_and_rehash(uint32_t p_slot_count) {
		MapKeyValue *old_elements = _elements;
		Metadata *old_metadata = _metadata;
		const uint32_t old_mask = _capacity_mask;
		if (!_allocate(p_slot_count)) {
			_elements = old_elements;
			_metadata = old_metadata;
			_capacity_mask = old_mask;
			return false;
		}
		for (uint32_t i = 0; i < _size; i++) {
			::new (&_elements[i]) MapKeyValue(std::move(old_elements[i]));
			old_elements[i].~MapKeyValue();
		}
		for (uint32_t i = 0; i <= old_mask; i++) {
			if (old_metadata[i].hash != EMPTY_HASH) {
				_place(old_metadata[i].hash, old_metadata[i].element_idx);
			}
		}
		Memory::free_static(old_elements);
		Memory::free_static(old_metadata);
		return true;
	}

	MapKeyValue *_insert_absent(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
		if (unlikely(_elements == nullptr)) {
			if (!_allocate(_capacity_mask + 1)) {
				return nullptr;
			}
		} else if (_size >= _element_capacity(_capacity_mask)) {
			ERR_FAIL_COND_V_MSG(_capacity_mask + 1 >= MAX_CAPACITY, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			if (!_resize_and_rehash((_capacity_mask + 1) * 2)) {
				return nullptr;
			}
		}
		::new (&_elements[_size]) MapKeyValue(p_key, p_value);
		_place(p_hash, _size);
		return &_elements[_size++];
	}

	void _destroy_all() {
		if constexpr (!std::is_trivially_destructible_v<MapKeyValue>) {
			for (uint32_t i = 0; i < _size; i++) {
				_elements[i].~MapKeyValue();
			}
		}
		_size = 0;
	}

	void _copy_from(const AHashMap &p_other) {
		if (p_other._size == 0) {
			return;
		}
		reserve(p_other.get_capacity());
		for (uint32_t i = 0; i < p_other._size; i++) {
			insert(p_other._elements[i].key, p_other._elements[i].value);
		}
	}

public:
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }
	// Slot count (a power of two).
	_FORCE_INLINE_ uint32_t get_capacity() const { return _capacity_mask + 1; }
	// Storage is allocated by the first insertion.
	_FORCE_INLINE_ bool has_storage() const { return _elements != nullptr; }

	bool has(const TKey &p_key) const { return _lookup_pos(p_key, _hash(p_key)) >= 0; }

	TValue *getptr(const TKey &p_key) {
		const int64_t pos = _lookup_pos(p_key, _hash(p_key));
		return pos < 0 ? nullptr : &_elements[_metadata[pos].element_idx].value;
	}
	const TValue *getptr(const TKey &p_key) const {
		const int64_t pos = _lookup_pos(p_key, _hash(p_key));
		return pos < 0 ? nullptr : &_elements[_metadata[pos].element_idx].value;
	}

	const TValue &get(const TKey &p_key) const {
		const TValue *value = getptr(p_key);
		CRASH_COND_MSG(value == nullptr, "AHashMap key not found.");
		return *value;
	}
	TValue &get(const TKey &p_key) {
		TValue *value = getptr(p_key);
		CRASH_COND_MSG(value == nullptr, "AHashMap key not found.");
		return *value;
	}

	// Insertion index of the key's entry, or -1.
	int64_t get_index(const TKey &p_key) const {
		const int64_t pos = _lookup_pos(p_key, _hash(p_key));
		return pos < 0 ? -1 : int64_t(_metadata[pos].element_idx);
	}
	_FORCE_INLINE_ MapKeyValue &get_by_index(uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}
	_FORCE_INLINE_ const MapKeyValue &get_by_index(uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _elements[p_index];
	}

	// An existing key keeps its place and takes the new value. Null when
	// the table cannot grow (reported).
	MapKeyValue *insert(const TKey &p_key, const TValue &p_value) {
		const uint32_t hash = _hash(p_key);
		const int64_t pos = _lookup_pos(p_key, hash);
		if (pos >= 0) {
			MapKeyValue &entry = _elements[_metadata[pos].element_idx];
			entry.value = p_value;
			return &entry;
		}
		return _insert_absent(p_key, p_value, hash);
	}

	// For keys known to be absent: skips the lookup.
	MapKeyValue *insert_new(const TKey &p_key, const TValue &p_value) {
		DEV_ASSERT(!has(p_key));
		return _insert_absent(p_key, p_value, _hash(p_key));
	}

	// The value of the key, inserting a default value when absent.
	TValue &operator[](const TKey &p_key) {
		const uint32_t hash = _hash(p_key);
		const int64_t pos = _lookup_pos(p_key, hash);
		if (pos >= 0) {
			return _elements[_metadata[pos].element_idx].value;
		}
		MapKeyValue *entry = _insert_absent(p_key, TValue(), hash);
		CRASH_COND_MSG(entry == nullptr, "Hash table maximum capacity reached.");
		return entry->value;
	}

	bool erase(const TKey &p_key) {
		int64_t found = _lookup_pos(p_key, _hash(p_key));
		if (found < 0) {
			return false;
		}
		uint32_t pos = uint32_t(found);
		const uint32_t element_idx = _metadata[pos].element_idx;

		// Backward shift: later residents of the run move one slot nearer home.
		uint32_t next = (pos + 1) & _capacity_mask;
		while (_metadata[next].hash != EMPTY_HASH && _probe_length(next, _metadata[next].hash) != 0) {
			_metadata[pos] = _metadata[next];
			pos = next;
			next = (next + 1) & _capacity_mask;
		}
		_metadata[pos] = {EMPTY_HASH, 0};

		// Keep the entries dense: the last one fills the hole.
		const uint32_t last = _size - 1;
		_elements[element_idx].~MapKeyValue();
		if (element_idx != last) {
			const uint32_t last_hash = _hash(_elements[last].key);
			uint32_t slot = last_hash & _capacity_mask;
			while (_metadata[slot].element_idx != last || _metadata[slot].hash != last_hash) {
				slot = (slot + 1) & _capacity_mask;
			}
			_metadata[slot].element_idx = element_idx;
			::new (&_elements[element_idx]) MapKeyValue(std::move(_elements[last]));
			_elements[last].~MapKeyValue();
		}
		_size--;
		return true;
	}

	// Sets the slot count to the power of two at or above p_new_capacity
	// (three quarters of it hold entries). Before any storage exists this is
	// outright, also downwards, with at least MIN_CAPACITY slots; later the
	// table only grows.
	void reserve(uint32_t p_new_capacity) {
		ERR_FAIL_COND_MSG(p_new_capacity > MAX_CAPACITY, "Hash table maximum capacity reached.");
		if (_elements == nullptr) {
			_capacity_mask = next_power_of_2(MAX(p_new_capacity, MIN_CAPACITY)) - 1;
			return; // Allocated at the first insert.
		}
		if (p_new_capacity > _capacity_mask + 1) {
			_resize_and_rehash(next_power_of_2(p_new_capacity));
			return;
		}
		if (p_new_capacity < _size && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	// Removes every entry and keeps the storage.
	void clear() {
		if (_elements == nullptr) {
			return;
		}
		_destroy_all();
		memset(static_cast<void *>(_metadata), 0, sizeof(Metadata) * (_capacity_mask + 1));
	}

	// Removes every entry and frees the storage.
	void reset() {
		if (_elements != nullptr) {
			_destroy_all();
			Memory::free_static(_elements);
			Memory::free_static(_metadata);
			_elements = nullptr;
			_metadata = nullptr;
		}
		_capacity_mask = INITIAL_CAPACITY - 1;
	}

	// Iteration in entry order.
	_FORCE_INLINE_ MapKeyValue *begin() { return _elements; }
	_FORCE_INLINE_ MapKeyValue *end() { return _elements + _size; }
	_FORCE_INLINE_ const MapKeyValue *begin() const { return _elements; }
	_FORCE_INLINE_ const MapKeyValue *end() const { return _elements + _size; }

	AHashMap() = default;
	// Slot count of the storage the first insertion allocates (see reserve).
	explicit AHashMap(uint32_t p_initial_capacity) { reserve(p_initial_capacity); }
	AHashMap(const AHashMap &p_other) { _copy_from(p_other); }
	AHashMap(AHashMap &&p_other)
	    : _elements(p_other._elements), _metadata(p_other._metadata), _capacity_mask(p_other._capacity_mask), _size(p_other._size) {
		p_other._elements = nullptr;
		p_other._metadata = nullptr;
		p_other._capacity_mask = INITIAL_CAPACITY - 1;
		p_other._size = 0;
	}
	AHashMap &operator=(const AHashMap &p_other) {
		if (this != &p_other) {
			reset();
			_copy_from(p_other);
		}
		return *this;
	}
	AHashMap &operator=(AHashMap &&p_other) {
		if (this != &p_other) {
			reset();
			SWAP(_elements, p_other._elements);
			SWAP(_metadata, p_other._metadata);
			SWAP(_capacity_mask, p_other._capacity_mask);
			SWAP(_size, p_other._size);
		}
		return *this;
	}
	~AHashMap() { reset(); }
};
