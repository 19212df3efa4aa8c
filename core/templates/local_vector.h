#pragma once

// LocalVector: a plain growable array with no copy-on-write. Grows by half
// (at least to 2); an index past the count is fatal. Used for tables that are
// filled once and then only read.

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <new>
#include <utility>

// The OS singleton's verbose switch (print_string.h), declared here so the
// container does not pull in printing.
bool is_print_verbose_enabled();

template <typename T>
class LocalVector {
	uint32_t count = 0;
	uint32_t capacity = 0;
	T *data = nullptr;

public:
	_FORCE_INLINE_ uint32_t size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }
	_FORCE_INLINE_ T *ptr() { return data; }
	_FORCE_INLINE_ const T *ptr() const { return data; }

	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity; }

	// Grows to the largest of half as much again, p_size and 2. A request
	// below the count is likely a mistake and is named under verbose output.
	void reserve(uint32_t p_size) {
		if (p_size > capacity) {
			const uint32_t grown = capacity + (capacity + 1) / 2;
			const uint32_t new_capacity = MAX(MAX(grown, p_size), 2u);
			T *old = data;
			data = static_cast<T *>(alloc_static(sizeof(T) * new_capacity));
			CRASH_COND_MSG(!data, "Out of memory");
			for (uint32_t i = 0; i < count; i++) {
				new (&data[i]) T(std::move(old[i]));
				old[i].~T();
			}
			if (old) {
				free_static(old);
			}
			capacity = new_capacity;
		} else if (p_size < count && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	void push_back(const T &p_elem) {
		if (count == capacity) {
			reserve(count + 1);
		}
		new (&data[count++]) T(p_elem);
	}

	// New elements are value-initialised; elements past p_size are destroyed.
	void resize(uint32_t p_size) {
		if (p_size < count) {
			for (uint32_t i = p_size; i < count; i++) {
				data[i].~T();
			}
		} else if (p_size > count) {
			reserve(p_size);
			for (uint32_t i = count; i < p_size; i++) {
				new (&data[i]) T();
			}
		}
		count = p_size;
	}

	// Destroys the elements and keeps the storage.
	void clear() {
		for (uint32_t i = 0; i < count; i++) {
			data[i].~T();
		}
		count = 0;
	}

	// Destroys the elements and frees the storage.
	void reset() {
		clear();
		if (data) {
			free_static(data);
			data = nullptr;
		}
		capacity = 0;
	}

	_FORCE_INLINE_ T &operator[](uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	_FORCE_INLINE_ const T &operator[](uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	T *begin() { return data; }
	T *end() { return data + count; }
	const T *begin() const { return data; }
	const T *end() const { return data + count; }

	// Constant-initialised, so tables can be filled before dynamic initialisers run.
	constexpr LocalVector() {}
	LocalVector(const LocalVector &) = delete;
	LocalVector &operator=(const LocalVector &) = delete;
	LocalVector(LocalVector &&p_from)
	    : count(p_from.count), capacity(p_from.capacity), data(p_from.data) {
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
	}
	LocalVector &operator=(LocalVector &&p_from) {
		if (this != &p_from) {
			reset();
			std::swap(count, p_from.count);
			std::swap(capacity, p_from.capacity);
			std::swap(data, p_from.data);
		}
		return *this;
	}
	~LocalVector() { reset(); }
};
