#pragma once

// Introsort over a plain array: quicksort with median-of-three pivots, heap
// sort once the depth limit is spent, and a closing insertion sort over the
// small ranges the quicksort leaves. Every scan is bounded, so an
// inconsistent ordering (a compare function that contradicts itself, or
// values without a mutual order, such as NaN floats) ends with every element
// still present instead of running off the array; Validate only decides
// whether that is reported.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <utility>

template <typename T>
struct SortArrayDefaultComparator {
	_FORCE_INLINE_ bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};

template <typename T, typename Comparator = SortArrayDefaultComparator<T>, bool Validate = true>
class SortArray {
	enum {
		// Ranges of at most this many elements are left to the insertion sort.
		INTROSORT_THRESHOLD = 16
	};

public:
	Comparator compare;

	// Index of the median of a[p_first], a[p_mid] and a[p_last].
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

	// Splits [p_first, p_last) around the pivot at p_pivot; the pivot value
	// is followed through the exchanges so the scans always compare against
	// the same value.
	int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) const {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;
		const T *pivot = &p_array[p_pivot];

		while (true) {
			while (p_first != p_pivot && compare(p_array[p_first], *pivot)) {
				if (unlikely(p_first == unmodified_last - 1)) {
					if constexpr (Validate) {
						ERR_PRINT("bad comparison function; sorting will be broken");
					}
					break;
				}
				p_first++;
			}
			p_last--;
			while (p_last != p_pivot && compare(*pivot, p_array[p_last])) {
				if (unlikely(p_last == unmodified_first)) {
					if constexpr (Validate) {
						ERR_PRINT("bad comparison function; sorting will be broken");
					}
					break;
				}
				p_last--;
			}

			if (!(p_first < p_last)) {
				return p_first;
			}

			std::swap(p_array[p_first], p_array[p_last]);
			if (pivot == &p_array[p_first]) {
				pivot = &p_array[p_last];
			} else if (pivot == &p_array[p_last]) {
				pivot = &p_array[p_first];
			}
			p_first++;
		}
	}

	void push_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_top_index, T p_value, T *p_array) const {
		int64_t parent = (p_hole_idx - 1) / 2;
		while (p_hole_idx > p_top_index && compare(p_array[p_first + parent], p_value)) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
			p_hole_idx = parent;
			parent = (p_hole_idx - 1) / 2;
		}
		p_array[p_first + p_hole_idx] = std::move(p_value);
	}

	void adjust_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_len, T p_value, T *p_array) const {
		const int64_t top_index = p_hole_idx;
		int64_t second_child = 2 * p_hole_idx + 2;
		while (second_child < p_len) {
			if (compare(p_array[p_first + second_child], p_array[p_first + (second_child - 1)])) {
				second_child--;
			}
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + second_child]);
			p_hole_idx = second_child;
			second_child = 2 * (second_child + 1);
		}
		if (second_child == p_len) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (second_child - 1)]);
			p_hole_idx = second_child - 1;
		}
		push_heap(p_first, p_hole_idx, top_index, std::move(p_value), p_array);
	}

	void make_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		const int64_t len = p_last - p_first;
		if (len < 2) {
			return;
		}
		for (int64_t parent = (len - 2) / 2;; parent--) {
			T value = p_array[p_first + parent];
			adjust_heap(p_first, parent, len, std::move(value), p_array);
			if (parent == 0) {
				return;
			}
		}
	}

	void sort_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		while (p_last - p_first > 1) {
			p_last--;
			T value = std::move(p_array[p_last]);
			p_array[p_last] = std::move(p_array[p_first]);
			adjust_heap(p_first, 0, p_last - p_first, std::move(value), p_array);
		}
	}

	void heap_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		make_heap(p_first, p_last, p_array);
		sort_heap(p_first, p_last, p_array);
	}

	void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				heap_sort(p_first, p_last, p_array);
				return;
			}
			p_max_depth--;
			const int64_t pivot = median_of_3_index(p_first, p_first + (p_last - p_first) / 2, p_last - 1, p_array);
			const int64_t cut = partitioner(p_first, p_last, pivot, p_array);
			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// Shifts p_value down from p_last while it is less than its left
	// neighbour; the guard stops at the array's start.
	void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array) const {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			if (unlikely(next == 0)) {
				if constexpr (Validate) {
					ERR_PRINT("bad comparison function; sorting will be broken");
				}
				break;
			}
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	void linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
		T value = p_array[p_last];
		if (compare(value, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(value);
		} else {
			unguarded_linear_insert(p_last, std::move(value), p_array);
		}
	}

	void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	void unguarded_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		for (int64_t i = p_first; i != p_last; i++) {
			unguarded_linear_insert(i, T(p_array[i]), p_array);
		}
	}

	void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			unguarded_insertion_sort(p_first + INTROSORT_THRESHOLD, p_last, p_array);
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	// 2 x floor(log2 n): 0 for one element, 2 for two or three, 4 for four
	// to seven.
	static int64_t depth_limit(int64_t p_size) {
		int64_t depth = 0;
		while (p_size > 1) {
			p_size >>= 1;
			depth++;
		}
		return depth * 2;
	}

	void sort_range(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first == p_last) {
			return;
		}
		introsort(p_first, p_last, p_array, depth_limit(p_last - p_first));
		final_insertion_sort(p_first, p_last, p_array);
	}

	void sort(T *p_array, int64_t p_len) const {
		sort_range(0, p_len, p_array);
	}
};
