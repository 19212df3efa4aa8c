#pragma once

// Arrays built from fixed-size pages shared through a pool, so lists that are
// filled and emptied every frame (culling results) reuse memory instead of
// reallocating, and whole lists are merged by moving pages.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <cstring>
#include <new>
#include <type_traits>

template <typename T>
class PagedArrayPool {
	T **page_pool = nullptr;
	uint32_t pages_allocated = 0;

	uint32_t *available_page_pool = nullptr;
	uint32_t pages_available = 0;

	uint32_t page_size = 0;
	SpinLock spin_lock;

public:
	struct PageInfo {
		T *page = nullptr;
		uint32_t page_id = 0;
	};

	uint32_t alloc_page() {
		spin_lock.lock();
		if (unlikely(pages_available == 0)) {
			const uint32_t pages_used = pages_allocated;
			pages_allocated++;
			page_pool = static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * pages_allocated));
			available_page_pool = static_cast<uint32_t *>(Memory::realloc_static(available_page_pool, sizeof(uint32_t) * pages_allocated));
			page_pool[pages_used] = static_cast<T *>(Memory::alloc_static(sizeof(T) * page_size));
			available_page_pool[0] = pages_used;
			pages_available++;
		}
		pages_available--;
		const uint32_t page_id = available_page_pool[pages_available];
		spin_lock.unlock();
		return page_id;
	}

	T *get_page(uint32_t p_page_id) {
		spin_lock.lock();
		T *page = page_pool[p_page_id];
		spin_lock.unlock();
		return page;
	}

	void free_page(uint32_t p_page_id) {
		spin_lock.lock();
		available_page_pool[pages_available] = p_page_id;
		pages_available++;
		spin_lock.unlock();
	}

	uint32_t get_page_size_shift() const {
		uint32_t shift = 0;
		while ((1u << shift) < page_size) {
			shift++;
		}
		return shift;
	}
	uint32_t get_page_size_mask() const { return page_size - 1; }
	uint32_t get_pages_in_use() const { return pages_allocated - pages_available; }
	bool is_configured() const { return page_size > 0; }

	// p_page_size must be a power of two.
	void configure(uint32_t p_page_size) {
		ERR_FAIL_COND(page_pool != nullptr);
		ERR_FAIL_COND(p_page_size == 0 || (p_page_size & (p_page_size - 1)) != 0);
		page_size = p_page_size;
	}

	void reset() {
		ERR_FAIL_COND(pages_available < pages_allocated);
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(page_pool[i]);
		}
		if (page_pool) {
			Memory::free_static(page_pool);
			Memory::free_static(available_page_pool);
		}
		page_pool = nullptr;
		available_page_pool = nullptr;
		pages_allocated = 0;
		pages_available = 0;
	}

	explicit PagedArrayPool(uint32_t p_page_size = 4096) { configure(p_page_size); }
	PagedArrayPool(const PagedArrayPool &) = delete;
	PagedArrayPool &operator=(const PagedArrayPool &) = delete;

	~PagedArrayPool() {
		if (pages_available < pages_allocated) {
			// Freeing pages another array still points at would corrupt it.
			ERR_PRINT("Pages in use exist at exit in PagedArrayPool");
			return;
		}
		reset();
	}
};

// Elements must be trivially relocatable: merges move them with their pages.
template <typename T>
class PagedArray {
	PagedArrayPool<T> *page_pool = nullptr;

	T **page_data = nullptr;
	uint32_t *page_ids = nullptr;
	uint32_t max_pages_used = 0;
	uint32_t page_size_shift = 0;
	uint32_t page_size_mask = 0;
	uint64_t count = 0;

	void _grow_page_array() {
		const uint32_t new_max_pages = max_pages_used == 0 ? 1 : max_pages_used * 2;
		page_data = static_cast<T **>(Memory::realloc_static(page_data, sizeof(T *) * new_max_pages));
		page_ids = static_cast<uint32_t *>(Memory::realloc_static(page_ids, sizeof(uint32_t) * new_max_pages));
		max_pages_used = new_max_pages;
	}

	uint32_t _pages_used() const { return uint32_t((count + page_size_mask) >> page_size_shift); }

public:
	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return page_data[p_index >> page_size_shift][p_index & page_size_mask];
	}
	_FORCE_INLINE_ T &operator[](uint64_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return page_data[p_index >> page_size_shift][p_index & page_size_mask];
	}

	_FORCE_INLINE_ void push_back(const T &p_value) {
		ERR_FAIL_NULL(page_pool);
		const uint32_t remainder = uint32_t(count & page_size_mask);
		if (unlikely(remainder == 0)) {
			const uint32_t page_count = _pages_used();
			if (page_count == max_pages_used) {
				_grow_page_array();
			}
			const uint32_t page_id = page_pool->alloc_page();
			page_data[page_count] = page_pool->get_page(page_id);
			page_ids[page_count] = page_id;
		}
		T *page = page_data[count >> page_size_shift];
		::new (&page[remainder]) T(p_value);
		count++;
	}

	_FORCE_INLINE_ void pop_back() {
		ERR_FAIL_COND(count == 0);
		if constexpr (!std::is_trivially_destructible_v<T>) {
			page_data[(count - 1) >> page_size_shift][(count - 1) & page_size_mask].~T();
		}
		count--;
		if ((count & page_size_mask) == 0) {
			const uint32_t page = _pages_used();
			page_pool->free_page(page_ids[page]);
		}
	}

	// Moves the last element into p_index (order is not kept).
	void remove_at_unordered(uint64_t p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		(*this)[p_index] = (*this)[count - 1];
		pop_back();
	}

	void clear() {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (uint64_t i = 0; i < count; i++) {
				page_data[i >> page_size_shift][i & page_size_mask].~T();
			}
		}
		const uint32_t pages = _pages_used();
		for (uint32_t i = 0; i < pages; i++) {
			page_pool->free_page(page_ids[i]);
		}
		count = 0;
	}

	// Clears and releases the page tables.
	void reset() {
		clear();
		if (page_data) {
			Memory::free_static(page_data);
			Memory::free_static(page_ids);
		}
		page_data = nullptr;
		page_ids = nullptr;
		max_pages_used = 0;
	}

	// Moves whole pages of p_array onto this one; p_array ends empty.
	void merge_unordered(PagedArray<T> &p_array) {
		ERR_FAIL_COND(page_pool != p_array.page_pool);

		uint32_t remainder = uint32_t(count & page_size_mask);
		T *remainder_page = nullptr;
		uint32_t remainder_page_id = 0;
		if (remainder > 0) {
			const uint32_t last_page = _pages_used() - 1;
			remainder_page = page_data[last_page];
			remainder_page_id = page_ids[last_page];
			count -= remainder;
		}

		uint32_t src_pages = p_array._pages_used();
		const uint64_t page_size = uint64_t(page_size_mask) + 1;
		for (uint32_t i = 0; i < src_pages; i++) {
			const uint32_t page_count = _pages_used();
			if (page_count == max_pages_used) {
				_grow_page_array();
			}
			page_data[page_count] = p_array.page_data[i];
			page_ids[page_count] = p_array.page_ids[i];
			const uint64_t take = MIN(p_array.count, page_size);
			count += take;
			p_array.count -= take;
		}
		p_array.count = 0;

		if (remainder_page) {
			// Top up a partial last page from the end of the detached one.
			while ((count & page_size_mask) != 0 && remainder > 0) {
				remainder--;
				T *dst = page_data[count >> page_size_shift];
				memcpy(static_cast<void *>(&dst[count & page_size_mask]), static_cast<const void *>(&remainder_page[remainder]), sizeof(T));
				count++;
			}
			if (remainder == 0) {
				page_pool->free_page(remainder_page_id);
			} else {
				const uint32_t page_count = _pages_used();
				if (page_count == max_pages_used) {
					_grow_page_array();
				}
				page_data[page_count] = remainder_page;
				page_ids[page_count] = remainder_page_id;
				count += remainder;
			}
		}
	}

	_FORCE_INLINE_ uint64_t size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }

	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		ERR_FAIL_COND(max_pages_used > 0);
		page_pool = p_page_pool;
		page_size_mask = page_pool->get_page_size_mask();
		page_size_shift = page_pool->get_page_size_shift();
	}
	PagedArrayPool<T> *get_page_pool() const { return page_pool; }

	PagedArray() = default;
	// Pages change hands; the source is left empty, without a pool.
	PagedArray(PagedArray &&p_from)
	    : page_pool(p_from.page_pool), page_data(p_from.page_data), page_ids(p_from.page_ids), max_pages_used(p_from.max_pages_used), page_size_shift(p_from.page_size_shift), page_size_mask(p_from.page_size_mask), count(p_from.count) {
		p_from.page_pool = nullptr;
		p_from.page_data = nullptr;
		p_from.page_ids = nullptr;
		p_from.max_pages_used = 0;
		p_from.count = 0;
	}
	PagedArray(const PagedArray &) = delete;
	PagedArray &operator=(const PagedArray &) = delete;
	~PagedArray() { reset(); }
};
