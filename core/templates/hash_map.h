#pragma once

// Insertion-ordered hash map: open addressing over stored 32-bit hashes with
// displacement placement and backward-shift erasure, prime capacities, and
// one heap element per entry linked in insertion order. Elements never move,
// so pointers to keys and values stay valid until their entry is erased.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
// Defined with printing; declared here so containers stay below Variant.
bool is_print_verbose_enabled();
#include "core/templates/hashfuncs.h"

#include <new>

template <typename TKey, typename TValue>
struct KeyValue {
	const TKey key;
	TValue value;

	KeyValue(const TKey &p_key, const TValue &p_value)
	    : key(p_key), value(p_value) {}
};

// Layout: next, previous, key, value.
template <typename TKey, typename TValue>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<TKey, TValue> data;

	HashMapElement(const TKey &p_key, const TValue &p_value)
	    : data(p_key, p_value) {}
};

// Where a map's elements live. The default takes each one from the heap.
struct HashMapHeapElements {
	template <typename E, typename K, typename V>
	_FORCE_INLINE_ E *create(const K &p_key, const V &p_value) { return memnew(E(p_key, p_value)); }
	template <typename E>
	_FORCE_INLINE_ void destroy(E *p_element) { memdelete(p_element); }
	void release() {}
};

// Elements carved from chunks the map owns: one allocation per chunk, an
// erased element's memory reused by the next insertion, chunks freed with
// the map. One map's entries sit together in insertion order, so large maps
// touch fewer cache lines and pages than with one heap block per entry.
// Memory of erased entries returns to the system only with the map.
class HashMapPooledElements {
	// A cache line, and chunks start on one: a 64-byte element (a Variant
	// key and value) then fills exactly one line.
	struct alignas(64) Chunk {
		Chunk *next;
		uint32_t capacity;
		uint32_t used;
	};
	static constexpr uint32_t MIN_CHUNK = 8;
	// 4096 elements of 64 bytes: 256 KiB, the largest single allocation.
	static constexpr uint32_t MAX_CHUNK = 4096;

	Chunk *_chunks = nullptr;
	// Erased elements, linked through their first word.
	void *_free = nullptr;
	uint32_t _total = 0;

	template <typename E>
	E *_take() {
		if (_free) {
			void *slot = _free;
			_free = *static_cast<void **>(slot);
			return static_cast<E *>(slot);
		}
		if (_chunks == nullptr || _chunks->used == _chunks->capacity) {
			// Each chunk as large as all before it, so the count of chunks
			// grows with the logarithm of the size up to the cap.
			const uint32_t capacity = CLAMP(_total, MIN_CHUNK, MAX_CHUNK);
			Chunk *chunk = static_cast<Chunk *>(Memory::alloc_static_aligned(sizeof(Chunk) + sizeof(E) * capacity, alignof(Chunk)));
			chunk->next = _chunks;
			chunk->capacity = capacity;
			chunk->used = 0;
			_chunks = chunk;
			_total += capacity;
		}
		E *elements = reinterpret_cast<E *>(_chunks + 1);
		return &elements[_chunks->used++];
	}

public:
	template <typename E, typename K, typename V>
	_FORCE_INLINE_ E *create(const K &p_key, const V &p_value) {
		static_assert(sizeof(E) >= sizeof(void *) && alignof(E) <= alignof(Chunk));
		return new (_take<E>()) E(p_key, p_value);
	}

	template <typename E>
	_FORCE_INLINE_ void destroy(E *p_element) {
		p_element->~E();
		*reinterpret_cast<void **>(p_element) = _free;
		_free = p_element;
	}

	// Frees every chunk; every element has been destroyed.
	void release() {
		while (_chunks) {
			Chunk *next = _chunks->next;
			Memory::free_static_aligned(_chunks);
			_chunks = next;
		}
		_free = nullptr;
		_total = 0;
	}

	HashMapPooledElements() = default;
	// A copied map builds its own elements.
	HashMapPooledElements(const HashMapPooledElements &) {}
	HashMapPooledElements &operator=(const HashMapPooledElements &) { return *this; }
};

template <typename TKey, typename TValue,
          typename Hasher = HashMapHasherDefault,
          typename Comparator = HashMapComparatorDefault<TKey>,
          typename ElementStore = HashMapHeapElements>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75f;
	static constexpr uint32_t EMPTY_HASH = 0;

	typedef HashMapElement<TKey, TValue> Element;

private:
	Element **_elements = nullptr;
	uint32_t *_hashes = nullptr;
	Element *_head_element = nullptr;
	Element *_tail_element = nullptr;
	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;
	[[no_unique_address]] ElementStore _store;

	static _FORCE_INLINE_ uint32_t _hash(const TKey &p_key) {
		return _stored_hash(Hasher::hash(p_key));
	}

	// A key hashed by contents its holders may change while it is stored (a
	// container used as a key). Such a key may no longer hash to its slot;
	// a lookup of it then misses, and the whole-structure check accepts it.
	static bool _key_may_change(const TKey &p_key) {
		if constexpr (requires { Hasher::key_may_change(p_key); }) {
			return Hasher::key_may_change(p_key);
		} else {
			return false;
		}
	}

	static _FORCE_INLINE_ uint32_t _home(uint32_t p_hash, uint32_t p_capacity_idx) {
		return fastmod(p_hash, hash_table_size_primes_inv[p_capacity_idx], hash_table_size_primes[p_capacity_idx]);
	}

	_FORCE_INLINE_ uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity_idx) const {
		const uint32_t home = _home(p_hash, p_capacity_idx);
		return p_pos >= home ? p_pos - home : p_pos + hash_table_size_primes[p_capacity_idx] - home;
	}

	// p_match tells whether a resident key is the one sought.
	template <typename Match>
	_FORCE_INLINE_ bool _find_pos(uint32_t p_hash, const Match &p_match, uint32_t &r_pos) const {
		if (_elements == nullptr || _size == 0) {
			return false;
		}
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		uint32_t pos = _home(p_hash, _capacity_idx);
		uint32_t distance = 0;
		while (true) {
			// A match first: the hit at the first probe then costs no
			// probe-length arithmetic. p_hash is never the empty mark.
			const uint32_t resident = _hashes[pos];
			if (resident == p_hash && p_match(_elements[pos]->data.key)) {
				r_pos = pos;
				return true;
			}
			if (resident == EMPTY_HASH || distance > _get_probe_length(pos, resident, _capacity_idx)) {
				return false;
			}
			pos++;
			if (pos == capacity) {
				pos = 0;
			}
			distance++;
		}
	}

	bool _lookup_pos_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		return _find_pos(
		    p_hash, [&p_key](const TKey &p_resident) { return Comparator::compare(p_resident, p_key); }, r_pos);
	}

	// Displacement placement: the pair in hand takes the slot of a resident
	// nearer its home, which then moves on.
	void _place(uint32_t p_hash, Element *p_element) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		uint32_t hash = p_hash;
		Element *element = p_element;
		uint32_t pos = _home(hash, _capacity_idx);
		uint32_t distance = 0;
		while (_hashes[pos] != EMPTY_HASH) {
			const uint32_t existing = _get_probe_length(pos, _hashes[pos], _capacity_idx);
			if (existing < distance) {
				SWAP(hash, _hashes[pos]);
				SWAP(element, _elements[pos]);
				distance = existing;
			}
			pos++;
			if (pos == capacity) {
				pos = 0;
			}
			distance++;
		}
		_hashes[pos] = hash;
		_elements[pos] = element;
		_size++;
	}

	// Both arrays in one block, the hashes after the pointers: one
	// allocation and one free per table instead of two.
	void _allocate_arrays() {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		_elements = static_cast<Element **>(Memory::alloc_static((sizeof(Element *) + sizeof(uint32_t)) * capacity));
		_hashes = reinterpret_cast<uint32_t *>(_elements + capacity);
		memset(_hashes, 0, sizeof(uint32_t) * capacity);
	}

	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		const uint32_t old_capacity = hash_table_size_primes[_capacity_idx];
		_capacity_idx = MAX(p_new_capacity_idx, MIN_CAPACITY_INDEX);

		Element **old_elements = _elements;
		uint32_t *old_hashes = _hashes;
		_allocate_arrays();
		_size = 0;
		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_place(old_hashes[i], old_elements[i]);
		}
		Memory::free_static(old_elements);
	}

	// A copy is sized to the entries, not to the source's capacity: a map
	// that once held millions and now holds ten copies in the time of ten.
	void _copy_entries_of(const HashMap &p_other) {
		if (p_other._size == 0) {
			return;
		}
		uint32_t idx = _capacity_idx;
		while (float(hash_table_size_primes[idx]) * MAX_OCCUPANCY < float(p_other._size)) {
			idx++;
		}
		reserve(hash_table_size_primes[idx]);
		for (const Element *E = p_other._head_element; E; E = E->next) {
			_insert_absent(E->data.key, E->data.value, _hash(E->data.key));
		}
	}

	void _destroy_elements() {
		Element *current = _tail_element;
		while (current) {
			Element *prev = current->prev;
			_store.destroy(current);
			current = prev;
		}
		_head_element = nullptr;
		_tail_element = nullptr;
	}

	Element *_insert_absent(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
		if (unlikely(_elements == nullptr)) {
			_allocate_arrays();
		}
		if (float(hash_table_size_primes[_capacity_idx]) * MAX_OCCUPANCY < float(_size + 1)) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_idx + 1);
		}
		Element *element = _store.template create<Element>(p_key, p_value);
		if (_tail_element == nullptr) {
			_head_element = element;
		} else {
			_tail_element->next = element;
			element->prev = _tail_element;
		}
		_tail_element = element;
		_place(p_hash, element);
		DEV_ASSERT(_validate());
		return element;
	}

	// Empties a slot by the backward shift and hands back its element,
	// still in the order list.
	Element *_unslot_at(uint32_t p_pos) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		uint32_t pos = p_pos;
		uint32_t next_pos = pos + 1 == capacity ? 0 : pos + 1;
		while (_hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, _hashes[next_pos], _capacity_idx) != 0) {
			SWAP(_hashes[next_pos], _hashes[pos]);
			SWAP(_elements[next_pos], _elements[pos]);
			pos = next_pos;
			next_pos = pos + 1 == capacity ? 0 : pos + 1;
		}
		_hashes[pos] = EMPTY_HASH;
		_size--;
		return _elements[pos];
	}

	void _erase_at(uint32_t p_pos) {
		Element *element = _unslot_at(p_pos);
		if (_head_element == element) {
			_head_element = element->next;
		}
		if (_tail_element == element) {
			_tail_element = element->prev;
		}
		if (element->prev) {
			element->prev->next = element->next;
		}
		if (element->next) {
			element->next->prev = element->prev;
		}
		_store.destroy(element);
		DEV_ASSERT(_validate());
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_size_primes[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Finds the slot of a key; true and the slot when present.
	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (_elements == nullptr || _size == 0) {
			return false;
		}
		return _lookup_pos_with_hash(p_key, _hash(p_key), r_pos);
	}

	// Assigns the value of a present key (keeping its place) or appends a
	// new entry; null when refused at the capacity limit.
	Element *_insert(const TKey &p_key, const TValue &p_value) {
		const uint32_t hash = _hash(p_key);
		uint32_t pos = 0;
		if (_lookup_pos_with_hash(p_key, hash, pos)) {
			_elements[pos]->data.value = p_value;
			return _elements[pos];
		}
		return _insert_absent(p_key, p_value, hash);
	}

	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		_destroy_elements();
		memset(_hashes, 0, sizeof(uint32_t) * hash_table_size_primes[_capacity_idx]);
		_size = 0;
	}

	bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	// A hash from Hasher as the slots store it (never the empty mark).
	static _FORCE_INLINE_ uint32_t _stored_hash(uint32_t p_hash) {
		return unlikely(p_hash == EMPTY_HASH) ? EMPTY_HASH + 1 : p_hash;
	}

	// The value of the key of hash p_hash (as Hasher gives it) that p_match
	// accepts, where p_match agrees with Comparator for the sought key: lets
	// a caller compare one kind of key inline, without the general compare.
	template <typename Match>
	_FORCE_INLINE_ TValue *getptr_matching(uint32_t p_hash, const Match &p_match) {
		uint32_t pos = 0;
		if (_find_pos(_stored_hash(p_hash), p_match, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	template <typename Match>
	_FORCE_INLINE_ const TValue *getptr_matching(uint32_t p_hash, const Match &p_match) const {
		return const_cast<HashMap *>(this)->getptr_matching(p_hash, p_match);
	}

	const TValue &get(const TKey &p_key) const {
		const TValue *value = getptr(p_key);
		CRASH_COND_MSG(value == nullptr, "HashMap key not found.");
		return *value;
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return false;
		}
		_erase_at(pos);
		return true;
	}

	// Gives the entry of p_old_key the key p_new_key, keeping its value and
	// its place in the iteration order; false when p_old_key is absent or
	// p_new_key is taken by another entry.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		if (Comparator::compare(p_old_key, p_new_key)) {
			return has(p_old_key);
		}
		uint32_t pos = 0;
		if (has(p_new_key) || !_lookup_pos(p_old_key, pos)) {
			return false;
		}
		Element *old_element = _unslot_at(pos);
		Element *element = _store.template create<Element>(p_new_key, old_element->data.value);
		element->prev = old_element->prev;
		element->next = old_element->next;
		(element->prev ? element->prev->next : _head_element) = element;
		(element->next ? element->next->prev : _tail_element) = element;
		_store.destroy(old_element);
		_place(_hash(p_new_key), element);
		DEV_ASSERT(_validate());
		return true;
	}

	// Raises the capacity so that it holds at least p_new_capacity slots.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_idx = _capacity_idx;
		while (hash_table_size_primes[new_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}
		if (new_idx == _capacity_idx) {
			if (p_new_capacity < _size && is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}
		if (_elements == nullptr) {
			_capacity_idx = new_idx;
			return;
		}
		_resize_and_rehash(new_idx);
	}

	// Whole-structure consistency: slots, probe paths and the order list.
	// For tests and expensive checks; linear in the capacity.
	bool _validate() const {
		uint32_t listed = 0;
		const Element *prev = nullptr;
		for (const Element *E = _head_element; E; E = E->next) {
			if (E->prev != prev) {
				return false;
			}
			uint32_t pos = 0;
			if (!_key_may_change(E->data.key) && (!_lookup_pos(E->data.key, pos) || _elements[pos] != E)) {
				return false;
			}
			prev = E;
			listed++;
		}
		if (prev != _tail_element || listed != _size) {
			return false;
		}
		if (_elements == nullptr) {
			return _size == 0;
		}
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		uint32_t occupied = 0;
		for (uint32_t pos = 0; pos < capacity; pos++) {
			if (_hashes[pos] == EMPTY_HASH) {
				continue;
			}
			occupied++;
			const TKey &key = _elements[pos]->data.key;
			if (!_key_may_change(key) && _hashes[pos] != _hash(key)) {
				return false;
			}
			// Every slot between the home and this one is occupied by a
			// resident at least as far from its own home.
			const uint32_t length = _get_probe_length(pos, _hashes[pos], _capacity_idx);
			for (uint32_t k = 0; k < length; k++) {
				const uint32_t on_path = (pos + capacity - length + k) % capacity;
				if (_hashes[on_path] == EMPTY_HASH || _get_probe_length(on_path, _hashes[on_path], _capacity_idx) < k) {
					return false;
				}
			}
		}
		return occupied == _size;
	}

	// Iteration in insertion order.

	struct Iterator {
		Element *E = nullptr;

		_FORCE_INLINE_ KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ Iterator &operator++() {
			E = E->next;
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			E = E->prev;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }
	};

	struct ConstIterator {
		const Element *E = nullptr;

		_FORCE_INLINE_ const KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ const KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			E = E->next;
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			E = E->prev;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator{_head_element}; }
	_FORCE_INLINE_ Iterator end() { return Iterator{nullptr}; }
	_FORCE_INLINE_ Iterator last() { return Iterator{_tail_element}; }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator{_head_element}; }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator{nullptr}; }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator{_tail_element}; }

	Iterator find(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return Iterator{_elements[pos]};
		}
		return end();
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return ConstIterator{_elements[pos]};
		}
		return end();
	}

	Iterator insert(const TKey &p_key, const TValue &p_value) {
		return Iterator{_insert(p_key, p_value)};
	}

	// The value of the key, inserting it with a default value when absent.
	// Refused at the capacity limit: a fatal report, since a reference must
	// be returned.
	TValue &operator[](const TKey &p_key) {
		const uint32_t hash = _hash(p_key);
		uint32_t pos = 0;
		if (_lookup_pos_with_hash(p_key, hash, pos)) {
			return _elements[pos]->data.value;
		}
		Element *element = _insert_absent(p_key, TValue(), hash);
		CRASH_COND_MSG(element == nullptr, "Hash table maximum capacity reached.");
		return element->data.value;
	}

	// Relinks the insertion-order list; no slot moves. p_less is a strict
	// weak order over elements. Stable merge sort after the sorted prefix.
	template <typename Less>
	void sort_elements(const Less &p_less) {
		if (_size < 2) {
			return;
		}
		Element *prefix_end = _head_element;
		while (prefix_end->next && !p_less(*prefix_end->next, *prefix_end)) {
			prefix_end = prefix_end->next;
		}
		if (prefix_end->next == nullptr) {
			return;
		}
		Element *rest = prefix_end->next;
		prefix_end->next = nullptr;
		rest->prev = nullptr;
		rest = _merge_sort(rest, p_less);
		Element *head = _merge(_head_element, rest, p_less);

		// Rebuild the backward links and the list ends.
		head->prev = nullptr;
		Element *tail = head;
		while (tail->next) {
			tail->next->prev = tail;
			tail = tail->next;
		}
		_head_element = head;
		_tail_element = tail;
	}

private:
	// Takes the head of the second list only when it is less than the head
	// of the first, which keeps equal keys in their previous order.
	template <typename Less>
	static Element *_merge(Element *p_first, Element *p_second, const Less &p_less) {
		Element *head = nullptr;
		Element **link = &head;
		while (p_first && p_second) {
			if (p_less(*p_second, *p_first)) {
				*link = p_second;
				p_second = p_second->next;
			} else {
				*link = p_first;
				p_first = p_first->next;
			}
			link = &(*link)->next;
		}
		*link = p_first ? p_first : p_second;
		return head;
	}

	template <typename Less>
	static Element *_merge_sort(Element *p_list, const Less &p_less) {
		if (p_list == nullptr || p_list->next == nullptr) {
			return p_list;
		}
		// The slow pointer stops at the middle, so the first half holds
		// ceil(n / 2) entries.
		Element *slow = p_list;
		Element *fast = p_list->next;
		while (fast && fast->next) {
			slow = slow->next;
			fast = fast->next->next;
		}
		Element *second = slow->next;
		slow->next = nullptr;
		return _merge(_merge_sort(p_list, p_less), _merge_sort(second, p_less), p_less);
	}

public:
	HashMap() = default;

	explicit HashMap(uint32_t p_initial_capacity) {
		reserve(p_initial_capacity);
	}

	HashMap(const HashMap &p_other) {
		_copy_entries_of(p_other);
	}

	HashMap &operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		if (_elements != nullptr && _size > 0) {
			clear();
		}
		_copy_entries_of(p_other);
		return *this;
	}

	~HashMap() {
		_destroy_elements();
		_store.release();
		if (_elements != nullptr) {
			Memory::free_static(_elements);
		}
	}
};
