#pragma once

// LocalVector: a plain growable array with no copy-on-write. Grows by half
// (at least to 2); an index past the count is fatal. Used for tables that are
// filled once and then only read.

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <new>
#include <utility>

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

	void reserve(uint32_t p_size) {
		if (p_size <= capacity) {
			return;
		}
		T *grown = static_cast<T *>(alloc_static(sizeof(T) * p_size));
		CRASH_COND_MSG(!grown, "Out of memory");
		for (uint32_t i = 0; i < count; i++) {
			new (&grown[i]) T(std::move(data[i]));
			data[i].~T();
		}
		if (data) {
			free_static(data);
		}
		data = grown;
		capacity = p_size;
	}

	void push_back(const T &p_elem) {
		if (count == capacity) {
			const uint32_t grown = capacity + (capacity + 1) / 2;
			reserve(MAX(MAX(count + 1, grown), 2u));
		}
		new (&data[count++]) T(p_elem);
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
	~LocalVector() { reset(); }
};
