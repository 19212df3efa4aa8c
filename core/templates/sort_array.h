#pragma once

// Introsort over a plain array: median-of-three quicksort steps under a depth
// limit of 2 * floor(log2 n), heap sort for a range that exceeds the limit,
// and one insertion pass over the whole array at the end (ranges of 16 or
// fewer elements are left to it). Not stable.
//
// The comparator is a strict "less than". A comparator that is no strict weak
// ordering (NaN floats, a script callback) cannot make the sort leave the
// array; with p_validate it is reported when caught in the final pass.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <utility>

template <typename T>
struct SortArrayDefaultComparator {
	_FORCE_INLINE_ bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};

template <typename T, typename Comparator = SortArrayDefaultComparator<T>, bool p_validate = true>
class SortArray {
	static constexpr int64_t INTROSORT_THRESHOLD = 16;

public:
	Comparator compare;

	// Index of the median of a[p_first], a[p_mid], a[p_last].
	int64_t median_of_3_index(int64_t p_first, int64_t p_mid, int64_t p_last, const T *p_array) const {
		const T &a = p_array[p_first];
		const T &b = p_array[p_mid];
		const T &c = p_array[p_last];
		if (compare(a, b)) {
			if (compare(b, c)) {
				return p_mid;
			}
			return compare(a, c) ? p_last : p_first;
		}
		if (compare(a, c)) {
			return p_first;
		}
		return compare(b, c) ? p_last : p_mid;
	}

	// Hoare-style partition around the element at p_pivot. The pivot value is
	// followed through the swaps; the scans stop at the pivot's starting
	// index, and the right scan also at p_first, so no comparator can carry
	// them out of the range.
	int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) const {
		int64_t x = p_pivot; // where the pivot value stands now
		int64_t i = p_first;
		while (i != p_pivot && compare(p_array[i], p_array[x])) {
			i++;
		}
		int64_t j = p_last;
		while (true) {
			j--;
			while (j != p_pivot && j > p_first && compare(p_array[x], p_array[j])) {
				j--;
			}
			if (j == p_pivot ? i >= p_pivot : i >= j) {
				return i;
			}
			SWAP(p_array[i], p_array[j]);
			if (x == i) {
				x = j;
			} else if (x == j) {
				x = i;
			}
			i++;
			while (i != p_pivot && compare(p_array[i], p_array[x])) {
				i++;
			}
		}
	}

	// Sifts p_value down from p_hole within the heap of p_len elements at
	// p_heap, then back up to where it belongs.
	void adjust_heap(int64_t p_hole, int64_t p_len, T p_value, T *p_heap) const {
		const int64_t top = p_hole;
		int64_t child = 2 * p_hole + 2;
		while (child < p_len) {
			if (compare(p_heap[child], p_heap[child - 1])) {
				child--;
			}
			p_heap[p_hole] = std::move(p_heap[child]);
			p_hole = child;
			child = 2 * child + 2;
		}
		if (child == p_len) {
			p_heap[p_hole] = std::move(p_heap[p_len - 1]);
			p_hole = p_len - 1;
		}
		while (p_hole > top && compare(p_heap[(p_hole - 1) / 2], p_value)) {
			p_heap[p_hole] = std::move(p_heap[(p_hole - 1) / 2]);
			p_hole = (p_hole - 1) / 2;
		}
		p_heap[p_hole] = std::move(p_value);
	}

	void heap_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		T *heap = p_array + p_first;
		int64_t len = p_last - p_first;
		if (len < 2) {
			return;
		}
		for (int64_t k = (len - 2) / 2; k >= 0; k--) {
			adjust_heap(k, len, std::move(heap[k]), heap);
		}
		while (len > 1) {
			len--;
			T value = std::move(heap[len]);
			heap[len] = std::move(heap[0]);
			adjust_heap(0, len, std::move(value), heap);
		}
	}

	void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				heap_sort(p_first, p_last, p_array);
				return;
			}
			p_max_depth--;
			const int64_t mid = p_first + (p_last - p_first) / 2;
			const int64_t cut = partitioner(p_first, p_last, median_of_3_index(p_first, mid, p_last - 1, p_array), p_array);
			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// Moves a[p_last] down past every greater element before it. Relies on
	// a smaller-or-equal element standing in front; one that does not is a
	// broken comparator, and the element stops at the front of the range.
	void unguarded_linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
		T value = std::move(p_array[p_last]);
		int64_t next = p_last;
		while (compare(value, p_array[next - 1])) {
			if (next - 1 == p_first) {
				if constexpr (p_validate) {
					ERR_PRINT("bad comparison function; sorting will be broken");
				}
				break;
			}
			p_array[next] = std::move(p_array[next - 1]);
			next--;
		}
		p_array[next] = std::move(value);
	}

	void linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
		if (compare(p_array[p_last], p_array[p_first])) {
			T value = std::move(p_array[p_last]);
			for (int64_t k = p_last; k > p_first; k--) {
				p_array[k] = std::move(p_array[k - 1]);
			}
			p_array[p_first] = std::move(value);
		} else {
			unguarded_linear_insert(p_first, p_last, p_array);
		}
	}

	void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			for (int64_t i = p_first + 1; i < p_first + INTROSORT_THRESHOLD; i++) {
				linear_insert(p_first, i, p_array);
			}
			for (int64_t i = p_first + INTROSORT_THRESHOLD; i < p_last; i++) {
				unguarded_linear_insert(p_first, i, p_array);
			}
		} else {
			for (int64_t i = p_first + 1; i < p_last; i++) {
				linear_insert(p_first, i, p_array);
			}
		}
	}

	// 2 * floor(log2 p_len); 0 for p_len <= 1.
	static int64_t depth_limit(int64_t p_len) {
		int64_t halvings = 0;
		for (int64_t n = p_len; n > 1; n >>= 1) {
			halvings++;
		}
		return halvings * 2;
	}

	void sort_range(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first < 2) {
			return;
		}
		introsort(p_first, p_last, p_array, depth_limit(p_last - p_first));
		final_insertion_sort(p_first, p_last, p_array);
	}

	void sort(T *p_array, int64_t p_len) const { sort_range(0, p_len, p_array); }
};
