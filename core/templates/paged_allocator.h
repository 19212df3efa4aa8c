#pragma once

// Fixed-size slots handed out from pages of page_size slots. Slots are never
// returned to the system while the allocator lives, so taking and giving back
// one costs a locked pointer pop or push.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <cstdio>
#include <new>
#include <typeinfo>
#include <utility>

// Pools and tables report slots still in use at exit while this is set.
inline bool leak_reports_enabled = true;

template <typename T, bool thread_safe = true, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
	T **page_pool = nullptr;
	// One array of page_size slot pointers per page; together they form one
	// stack of free slots: position n is entry (n % page_size) of array
	// (n / page_size).
	T ***available_pool = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;
	uint32_t page_shift = 0;
	uint32_t page_mask = 0;
	uint32_t page_size = 0;
	SpinLock spin_lock;

	static constexpr uint32_t _log2(uint32_t p_value) {
		uint32_t shift = 0;
		while ((1u << shift) < p_value) {
			shift++;
		}
		return shift;
	}

	void _lock() {
		if constexpr (thread_safe) {
			spin_lock.lock();
		}
	}

	void _unlock() {
		if constexpr (thread_safe) {
			spin_lock.unlock();
		}
	}

	void _add_page() {
		const uint32_t page = pages_allocated;
		pages_allocated++;
		page_pool = static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * pages_allocated));
		available_pool = static_cast<T ***>(Memory::realloc_static(available_pool, sizeof(T **) * pages_allocated));
		page_pool[page] = static_cast<T *>(Memory::alloc_static(sizeof(T) * page_size));
		available_pool[page] = static_cast<T **>(Memory::alloc_static(sizeof(T *) * page_size));
		// The stack is empty, so the new slots fill positions 0 .. page_size - 1.
		for (uint32_t i = 0; i < page_size; i++) {
			available_pool[0][i] = &page_pool[page][i];
		}
		allocs_available = page_size;
	}

public:
	// One slot; its bytes are unspecified and the caller writes the value.
	T *alloc() {
		_lock();
		if (unlikely(allocs_available == 0)) {
			_add_page();
		}
		allocs_available--;
		T *slot = available_pool[allocs_available >> page_shift][allocs_available & page_mask];
		_unlock();
		return slot;
	}

	void free(T *p_slot) {
		_lock();
		available_pool[allocs_available >> page_shift][allocs_available & page_mask] = p_slot;
		allocs_available++;
		_unlock();
	}

	template <typename... Args>
	T *new_allocation(Args &&...p_args) {
		return new (alloc()) T(std::forward<Args>(p_args)...);
	}

	void delete_allocation(T *p_slot) {
		p_slot->~T();
		free(p_slot);
	}

	// Allowed only while no page exists; p_page_size is a power of two.
	void configure(uint32_t p_page_size) {
		_lock();
		if (page_pool != nullptr) {
			_unlock();
			ERR_FAIL_COND(page_pool != nullptr);
		}
		page_size = p_page_size;
		page_mask = p_page_size - 1;
		page_shift = _log2(p_page_size);
		_unlock();
	}

	uint32_t get_pages_allocated() const { return pages_allocated; }
	uint32_t get_allocs_available() const { return allocs_available; }
	uint32_t get_page_size() const { return page_size; }

	// Constant initialisation, so a pool defined at namespace scope is usable
	// before any dynamic initialiser runs.
	constexpr PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE)
	    : page_mask(p_page_size - 1), page_size(p_page_size) {
		page_shift = _log2(p_page_size);
	}

	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;

	~PagedAllocator() {
		_lock();
		if (allocs_available < pages_allocated * page_size) {
			// Some slot is still in use: keep every page.
			if (leak_reports_enabled) {
				char text[256];
				snprintf(text, sizeof(text), "Pages in use exist at exit in PagedAllocator: %s", typeid(T).name());
				ERR_PRINT(text);
			}
			_unlock();
			return;
		}
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(page_pool[i]);
			Memory::free_static(available_pool[i]);
		}
		if (page_pool != nullptr) {
			Memory::free_static(page_pool);
			Memory::free_static(available_pool);
		}
		page_pool = nullptr;
		available_pool = nullptr;
		pages_allocated = 0;
		allocs_available = 0;
		_unlock();
	}
};
