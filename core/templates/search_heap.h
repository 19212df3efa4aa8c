#pragma once

// Binary heap of record pointers for best-first searches, on the heap steps
// of SortArray. The exact sift procedures decide which of several equally
// good records leaves first, and with it which of several equal-cost paths a
// search returns, so every path finder shares these.
//
// Records are ordered by `total_estimate`, then by `cost_so_far`: the front
// holds the lowest estimate and, among equal ones, the record farthest from
// the start. A NaN estimate compares as equal and falls through to the cost.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"

struct SearchRecordWorse {
	template <typename T>
	_FORCE_INLINE_ bool operator()(const T *p_a, const T *p_b) const {
		if (p_a->total_estimate > p_b->total_estimate) {
			return true;
		}
		if (p_a->total_estimate < p_b->total_estimate) {
			return false;
		}
		return p_a->cost_so_far < p_b->cost_so_far;
	}
};

template <typename T, typename Worse = SearchRecordWorse>
class SearchHeap {
	T **items = nullptr;
	uint32_t count = 0;
	uint32_t capacity = 0;

	void _grow() {
		const uint32_t new_capacity = capacity == 0 ? 2 : capacity * 2;
		CRASH_COND_MSG(new_capacity <= capacity, "Search heap capacity exhausted.");
		T **grown = static_cast<T **>(Memory::realloc_static(items, sizeof(T *) * size_t(new_capacity)));
		CRASH_COND_MSG(grown == nullptr, "Out of memory in a search heap.");
		items = grown;
		capacity = new_capacity;
	}

	// The sort's heap steps with the worse record as the lesser: the best
	// record sits at the root.
	typedef SortArray<T *, Worse> Steps;

public:
	SearchHeap() = default;
	SearchHeap(const SearchHeap &) = delete;
	SearchHeap &operator=(const SearchHeap &) = delete;
	~SearchHeap() {
		if (items != nullptr) {
			Memory::free_static(items);
		}
	}

	bool is_empty() const { return count == 0; }
	uint32_t size() const { return count; }
	T *front() const {
		CRASH_COND(count == 0);
		return items[0];
	}

	// Appends without ordering; the caller sifts once the record's scores
	// are written.
	uint32_t append(T *p_value) {
		if (count == capacity) {
			_grow();
		}
		items[count] = p_value;
		return count++;
	}

	// The slot of p_value, found by a scan from the front; UINT32_MAX if absent.
	uint32_t find(const T *p_value) const {
		for (uint32_t i = 0; i < count; i++) {
			if (items[i] == p_value) {
				return i;
			}
		}
		return UINT32_MAX;
	}

	void sift_up(uint32_t p_slot) {
		CRASH_BAD_UNSIGNED_INDEX(p_slot, count);
		Steps().push_heap(0, p_slot, 0, items[p_slot], items);
	}

	// Removes the front: the hole left at the root walks down along the
	// better child (the right one unless it is worse than the left), and the
	// former last record is sifted up from where the hole stops.
	void pop_front() {
		CRASH_COND(count == 0);
		const uint32_t len = count - 1;
		T *last = items[len];
		items[len] = items[0];
		Steps().adjust_heap(0, 0, len, last, items);
		count = len;
	}
};
