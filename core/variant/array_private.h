#pragma once

// The shared record behind every handle of one array; only the Array
// implementation files see it.

#include "core/templates/hash_map.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

// Frees a container record whose last reference is gone. A record released
// while another is being freed waits in a per-thread queue instead, so
// releasing a structure nested to any depth uses constant stack.
void container_release(void *p_record, void (*p_free)(void *));

// One recursive operation over containers (hash, equality, text form, deep
// duplication) remembers its result for every container record it meets
// that more than one handle holds, by record and depth (and, for a pair, the
// other record). A structure reaching one container by several paths then
// costs time linear in its records and the depth limit instead of growing
// exponentially, and each result is exactly what the plain recursion gives
// at that depth, recursion cuts and their reports included (each reported
// once). A record held by one handle can be reached by one path only.
struct ContainerMemoKey {
	const void *first = nullptr;
	const void *second = nullptr;
	int depth = 0;
	// What else the result depends on (the deep duplication mode).
	int variant = 0;

	bool operator==(const ContainerMemoKey &p_other) const {
		return first == p_other.first && second == p_other.second && depth == p_other.depth && variant == p_other.variant;
	}
	static uint32_t hash(const ContainerMemoKey &p_key) {
		uint32_t h = hash_murmur3_one_64(uint64_t(uintptr_t(p_key.first)));
		h = hash_murmur3_one_64(uint64_t(uintptr_t(p_key.second)), h);
		h = hash_murmur3_one_32(uint32_t(p_key.depth), h);
		return hash_fmix32(hash_murmur3_one_32(uint32_t(p_key.variant), h));
	}
};

// The results of the operation running on this thread whose results are of
// type T (uint32_t hash, bool equality, String text, Variant duplicate).
template <typename T>
class ContainerMemo {
	HashMap<ContainerMemoKey, T, ContainerMemoKey> _results;
	// Shared records being worked out now, on the current path.
	HashMap<const void *, uint32_t> _in_progress;
	static inline thread_local ContainerMemo *_active = nullptr;

	ContainerMemo() { _active = this; }
	~ContainerMemo() { _active = nullptr; }

public:
	// p_compute's result for p_key, worked out once per operation when
	// p_shared (the record has other handles).
	template <typename Compute>
	static T get(const ContainerMemoKey &p_key, bool p_shared, const Compute &p_compute) {
		if (_active == nullptr) {
			// The outermost call of the operation owns the results.
			ContainerMemo scope;
			return get(p_key, p_shared, p_compute);
		}
		if (!p_shared) {
			return p_compute();
		}
		if (const T *found = _active->_results.getptr(p_key)) {
			return *found;
		}
		_active->_in_progress[p_key.first]++;
		T result = p_compute();
		_active->_in_progress[p_key.first]--;
		_active->_results.insert(p_key, result);
		return result;
	}

	// True when p_key was worked out already in this operation while its
	// record is also being worked out on the current path: the structure
	// holds itself more than once, and repeating the result would double
	// its size at every level.
	static bool repeats_in_cycle(const ContainerMemoKey &p_key) {
		if (_active == nullptr || !_active->_results.has(p_key)) {
			return false;
		}
		const uint32_t *count = _active->_in_progress.getptr(p_key.first);
		return count != nullptr && *count > 0;
	}
};

class ArrayPrivate {
public:
	SafeRefCount refcount;
	Vector<Variant> array;
	// Non-null: the array is read-only and this is its scratch slot, which
	// every mutable read fills.
	Variant *read_only = nullptr;
	ContainerTypeValidate typed;

	~ArrayPrivate() {
		if (read_only) {
			memdelete(read_only);
		}
	}
};
