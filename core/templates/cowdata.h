#pragma once

// Copy-on-write array: one pointer to the elements of a heap block whose
// 24-byte header (reference count, capacity, size) sits right before them.
// Copies share the block; the first write makes it private to the writer.
// Elements are moved as raw bytes, so every element type must be trivially
// relocatable (true of all engine value types, String and Variant included).

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <atomic>
#include <initializer_list>
#include <type_traits>

template <typename T>
class CowData {
public:
	typedef int64_t Size;
	typedef uint64_t USize;
	static constexpr USize MAX_INT = INT64_MAX;

private:
	// Header in front of the elements; 8 bytes each:
	//   refcount  how many CowData share the block (atomic)
	//   capacity  allocated element slots
	//   size      live elements
	struct Header {
		std::atomic<uint64_t> refcount;
		USize capacity;
		USize size;
	};
	static_assert(sizeof(Header) == 24, "CowData header must stay 24 bytes");
	static_assert(std::atomic<uint64_t>::is_always_lock_free, "reference count must be lock free");

	// Elements start right after the header, rounded up for over-aligned types.
	static constexpr USize DATA_OFFSET = ((sizeof(Header) + alignof(T) - 1) / alignof(T)) * alignof(T);

	T *_ptr = nullptr;

	_FORCE_INLINE_ static Header *_header_of(T *p_ptr) {
		return reinterpret_cast<Header *>(reinterpret_cast<uint8_t *>(p_ptr) - DATA_OFFSET);
	}
	_FORCE_INLINE_ Header *_get_header() const { return _header_of(_ptr); }
	_FORCE_INLINE_ USize _get_capacity() const { return _ptr ? _get_header()->capacity : 0; }
	// Acquire pairs with the release of the last other holder's drop, so its
	// reads are done before this object writes.
	_FORCE_INLINE_ bool _is_shared() const { return _ptr && _get_header()->refcount.load(std::memory_order_acquire) > 1; }

	// Capacity for n elements when the current one, c, is too small: grow by half
	// (rounded up) so appends are amortised constant; never below 2.
	static USize _grow_capacity(USize p_capacity, USize p_needed) {
		USize grown = p_capacity + (p_capacity + 1) / 2;
		USize cap = MAX(grown, p_needed);
		return MAX(cap, USize(2));
	}

	// Capacity after shrinking to n elements: only below a quarter of the
	// capacity, so alternating small removals and additions do not reallocate.
	static USize _shrink_capacity(USize p_capacity, USize p_size) {
		if (p_size < p_capacity / 4) {
			USize cap = p_size + (p_size + 1) / 2;
			return MAX(cap, USize(2));
		}
		return p_capacity;
	}

	static bool _block_bytes(USize p_capacity, USize &r_bytes) {
		if (p_capacity > (SIZE_MAX - DATA_OFFSET) / sizeof(T)) {
			return false;
		}
		r_bytes = DATA_OFFSET + p_capacity * sizeof(T);
		return true;
	}

	// New private block of p_capacity slots holding no elements; null on failure.
	static T *_alloc_exact(USize p_capacity) {
		USize bytes;
		ERR_FAIL_COND_V_MSG(!_block_bytes(p_capacity, bytes), nullptr, "Requested array capacity overflows the address space.");
		void *mem_new = Memory::alloc_static(bytes, false);
		ERR_FAIL_NULL_V(mem_new, nullptr);
		Header *h = ::new (mem_new) Header;
		h->refcount.store(1, std::memory_order_relaxed);
		h->capacity = p_capacity;
		h->size = 0;
		return reinterpret_cast<T *>(static_cast<uint8_t *>(mem_new) + DATA_OFFSET);
	}

	// Resizes this object's private block in place.
	Error _realloc_exact(USize p_capacity) {
		USize bytes;
		ERR_FAIL_COND_V_MSG(!_block_bytes(p_capacity, bytes), ERR_OUT_OF_MEMORY, "Requested array capacity overflows the address space.");
		void *mem_new = Memory::realloc_static(_get_header(), bytes, false);
		ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
		_ptr = reinterpret_cast<T *>(static_cast<uint8_t *>(mem_new) + DATA_OFFSET);
		_get_header()->capacity = p_capacity;
		return OK;
	}

	static void _copy_elements(T *p_dst, const T *p_src, USize p_count) {
		if constexpr (std::is_trivially_copyable_v<T>) {
			if (p_count) {
				memcpy((void *)p_dst, (const void *)p_src, p_count * sizeof(T));
			}
		} else {
			for (USize i = 0; i < p_count; i++) {
				::new (&p_dst[i]) T(p_src[i]);
			}
		}
	}

	static void _init_elements(T *p_dst, USize p_count) {
		if constexpr (std::is_trivially_default_constructible_v<T>) {
			if (p_count) {
				memset((void *)p_dst, 0, p_count * sizeof(T));
			}
		} else {
			for (USize i = 0; i < p_count; i++) {
				::new (&p_dst[i]) T();
			}
		}
	}

	static void _destroy_elements(T *p_ptr, USize p_from, USize p_to) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (USize i = p_from; i < p_to; i++) {
				p_ptr[i].~T();
			}
		}
	}

	// Drops this object's reference; the last one destroys the elements and frees the block.
	_FORCE_INLINE_ void _unref() {
		if (_ptr) {
			_release(_ptr);
			_ptr = nullptr;
		}
	}

	static void _release(T *p_ptr) {
		Header *h = _header_of(p_ptr);
		// A count of 1 is the caller's own reference: no other holder exists
		// to take one, so the sole owner frees without an atomic write.
		if (h->refcount.load(std::memory_order_acquire) == 1 || h->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
			_destroy_elements(p_ptr, 0, h->size);
			h->~Header();
			Memory::free_static(h, false);
		}
	}

	// Slow path of append_unfilled: a shared or full block.
	T *_append_unfilled_grow(USize p_count) {
		if (p_count == 0) {
			return _ptr;
		}
		if (!_ptr) {
			// A fresh block of exactly the size asked for, as a first resize makes.
			_ptr = _alloc_exact(MAX(p_count, USize(2)));
			CRASH_COND(_ptr == nullptr);
			_get_header()->size = p_count;
			return _ptr;
		}
		const USize old_size = USize(size());
		const USize new_size = old_size + p_count;
		const USize cap = _get_capacity();
		// Text grows by doubling: pieces arrive one by one, and a buffer
		// built this way is usually short-lived.
		Error err = _prepare_block(cap < new_size ? MAX(cap * 2, new_size) : cap);
		CRASH_COND(err);
		_get_header()->size = new_size;
		return _ptr + old_size;
	}

	// Shares p_from's block, unless it is being destroyed (count already 0).
	void _ref(const CowData &p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		_unref();
		if (!p_from._ptr) {
			return;
		}
		std::atomic<uint64_t> &rc = p_from._get_header()->refcount;
		uint64_t count = rc.load();
		while (count != 0) {
			if (rc.compare_exchange_weak(count, count + 1)) {
				_ptr = p_from._ptr;
				return;
			}
		}
	}

	// Replaces a shared block by a private one of p_capacity slots: the first
	// p_front elements, p_gap unwritten slots, then the last p_back elements.
	Error _copy_to_new_buffer(USize p_capacity, USize p_front, USize p_gap, USize p_back) {
		T *mem_new = _alloc_exact(p_capacity);
		if (!mem_new) {
			return ERR_OUT_OF_MEMORY;
		}
		const USize old_size = size();
		_copy_elements(mem_new, _ptr, p_front);
		_copy_elements(mem_new + p_front + p_gap, _ptr + old_size - p_back, p_back);
		_header_of(mem_new)->size = p_front + p_gap + p_back;
		_unref();
		_ptr = mem_new;
		return OK;
	}

	template <bool p_init>
	Error _resize(Size p_size);
	Error _prepare_block(USize p_capacity);

public:
	void operator=(const CowData<T> &p_from) { _ref(p_from); }
	void operator=(CowData<T> &&p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		_unref();
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}

	_FORCE_INLINE_ T *ptrw() {
		if (_is_shared()) {
			CRASH_COND(_copy_on_write());
		}
		return _ptr;
	}
	_FORCE_INLINE_ const T *ptr() const { return _ptr; }

	_FORCE_INLINE_ Size size() const { return _ptr ? Size(_get_header()->size) : 0; }
	_FORCE_INLINE_ USize capacity() const { return _get_capacity(); }
	_FORCE_INLINE_ void clear() { _unref(); }
	_FORCE_INLINE_ bool is_empty() const { return _ptr == nullptr || _get_header()->size == 0; }
	// Number of CowData objects sharing the block (0 when empty).
	_FORCE_INLINE_ uint64_t refcount() const { return _ptr ? _get_header()->refcount.load() : 0; }

	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) {
		ERR_FAIL_INDEX(p_index, size());
		if (_is_shared()) {
			CRASH_COND(_copy_on_write());
		}
		_ptr[p_index] = p_elem;
	}

	_FORCE_INLINE_ T &get_m(Size p_index) {
		CRASH_BAD_INDEX(p_index, size());
		return ptrw()[p_index];
	}

	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	// New elements are zero bytes for plain types, default-constructed otherwise.
	// Running out of memory is fatal: callers rely on the size they asked for.
	// Without p_fatal (sizes that come from scripts) the failure is reported
	// and returned instead, the array unchanged.
	template <bool p_fatal = true>
	Error resize(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		Error err = _resize<true>(p_size);
		if constexpr (p_fatal) {
			CRASH_COND(err);
		}
		return err;
	}
	// Leaves new elements unwritten; only for types without construction.
	template <bool p_fatal = true>
	Error resize_unfilled(Size p_size) {
		static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>, "unfilled resize needs a plain element type");
		// Hot path of text building: a private block growing within its capacity.
		if (_ptr && p_size >= size() && USize(p_size) <= _get_header()->capacity && !_is_shared()) {
			_get_header()->size = USize(p_size);
			return OK;
		}
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		Error err = _resize<false>(p_size);
		if constexpr (p_fatal) {
			CRASH_COND(err);
		}
		return err;
	}

	Error reserve(USize p_min_capacity);

	// Adds p_count unwritten elements at the end and returns the first; the
	// hot path of text building (a private block with room) only bumps the size.
	_FORCE_INLINE_ T *append_unfilled(USize p_count) {
		static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>, "unfilled append needs a plain element type");
		if (likely(_ptr != nullptr)) {
			Header *h = _get_header();
			const USize old_size = h->size;
			if (likely(h->capacity - old_size >= p_count && h->refcount.load(std::memory_order_acquire) == 1)) {
				h->size = old_size + p_count;
				return _ptr + old_size;
			}
		}
		return _append_unfilled_grow(p_count);
	}

	Error insert(Size p_pos, const T &p_val);
	Error insert(Size p_pos, T &&p_val);
	void remove_at(Size p_index);

	Error _copy_on_write();

	Size find(const T &p_val, Size p_from = 0) const {
		const Size s = size();
		if (p_from < 0) {
			return -1;
		}
		for (Size i = p_from; i < s; i++) {
			if (_ptr[i] == p_val) {
				return i;
			}
		}
		return -1;
	}
	Size rfind(const T &p_val, Size p_from = -1) const {
		const Size s = size();
		if (p_from < 0) {
			p_from = s + p_from;
		}
		if (p_from < 0 || p_from >= s) {
			p_from = s - 1;
		}
		for (Size i = p_from; i >= 0; i--) {
			if (_ptr[i] == p_val) {
				return i;
			}
		}
		return -1;
	}
	Size count(const T &p_val) const {
		Size amount = 0;
		for (Size i = 0; i < size(); i++) {
			if (_ptr[i] == p_val) {
				amount++;
			}
		}
		return amount;
	}

	_FORCE_INLINE_ CowData() {}
	_FORCE_INLINE_ ~CowData() { _unref(); }
	_FORCE_INLINE_ CowData(const CowData<T> &p_from) { _ref(p_from); }
	_FORCE_INLINE_ CowData(CowData<T> &&p_from) {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	CowData(std::initializer_list<T> p_init);
};

template <typename T>
Error CowData<T>::_copy_on_write() {
	if (!_is_shared()) {
		return OK;
	}
	// Same capacity as the shared block, so the writer's growth plan is unchanged.
	return _copy_to_new_buffer(_get_header()->capacity, _get_header()->size, 0, 0);
}

template <typename T>
template <bool p_init>
Error CowData<T>::_resize(Size p_size) {
	const Size current_size = size();
	if (p_size == current_size) {
		return OK; // even a shared block stays shared
	}
	if (p_size == 0) {
		_unref();
		return OK;
	}

	const USize new_size = USize(p_size);
	const USize cap = _get_capacity();
	const bool shared = _is_shared();
	if (p_size > current_size) {
		Error err = _prepare_block(cap < new_size ? _grow_capacity(cap, new_size) : cap);
		if (err) {
			return err;
		}
		if constexpr (p_init) {
			_init_elements(_ptr + current_size, new_size - USize(current_size));
		}
		_get_header()->size = new_size;
		return OK;
	}

	// Shrinking to a non-zero size implies a block; saying so lets the
	// optimiser drop the null path it otherwise warns about.
	if (_ptr == nullptr) {
		return OK;
	}
	const USize target = _shrink_capacity(cap, new_size);
	if (shared) {
		return _copy_to_new_buffer(target, new_size, 0, 0);
	}
	_destroy_elements(_ptr, new_size, USize(current_size));
	_get_header()->size = new_size;
	return target != cap ? _realloc_exact(target) : OK;
}

// Makes the block private (when shared) with at least p_capacity slots.
template <typename T>
Error CowData<T>::_prepare_block(USize p_capacity) {
	if (!_ptr) {
		_ptr = _alloc_exact(p_capacity);
		return _ptr ? OK : ERR_OUT_OF_MEMORY;
	}
	if (_is_shared()) {
		return _copy_to_new_buffer(p_capacity, USize(size()), 0, 0);
	}
	return p_capacity != _get_capacity() ? _realloc_exact(p_capacity) : OK;
}

template <typename T>
Error CowData<T>::reserve(USize p_min_capacity) {
	ERR_FAIL_COND_V_MSG(p_min_capacity > MAX_INT, ERR_INVALID_PARAMETER, "Requested capacity is beyond the largest array.");
	const USize cap = _get_capacity();
	if (cap >= p_min_capacity) {
		return OK; // reserve never shrinks, so a capacity below the size is harmless
	}
	Error err = _prepare_block(_grow_capacity(cap, p_min_capacity));
	CRASH_COND(err);
	return OK;
}

template <typename T>
Error CowData<T>::insert(Size p_pos, T &&p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
	// Appending to a private block with room: nothing moves.
	if (p_pos == new_size - 1 && _ptr && _get_capacity() >= USize(new_size) && !_is_shared()) {
		::new (&_ptr[p_pos]) T(std::move(p_val));
		_get_header()->size = USize(new_size);
		return OK;
	}

	const USize old_size = USize(size());
	const USize cap = _get_capacity();
	const USize target = cap < USize(new_size) ? _grow_capacity(cap, USize(new_size)) : cap;
	Error err;
	if (_is_shared()) {
		err = _copy_to_new_buffer(target, USize(p_pos), 1, old_size - USize(p_pos));
	} else {
		err = _prepare_block(target);
		if (!err) {
			// Raw byte move: elements are trivially relocatable.
			memmove((void *)(_ptr + p_pos + 1), (const void *)(_ptr + p_pos), (old_size - USize(p_pos)) * sizeof(T));
		}
	}
	CRASH_COND(err);
	::new (&_ptr[p_pos]) T(std::move(p_val));
	_get_header()->size = USize(new_size);
	return OK;
}

template <typename T>
Error CowData<T>::insert(Size p_pos, const T &p_val) {
	T copy(p_val); // p_val may live inside this array
	return insert(p_pos, std::move(copy));
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	const Size prev_size = size();
	ERR_FAIL_INDEX(p_index, prev_size);

	if (prev_size == 1) {
		_unref();
		return;
	}
	const USize new_size = USize(prev_size - 1);
	const USize cap = _get_capacity();
	const USize target = _shrink_capacity(cap, new_size);
	Error err = OK;
	if (!_is_shared()) {
		_destroy_elements(_ptr, USize(p_index), USize(p_index) + 1);
		memmove((void *)(_ptr + p_index), (const void *)(_ptr + p_index + 1), (new_size - USize(p_index)) * sizeof(T));
		_get_header()->size = new_size;
		if (target != cap) {
			err = _realloc_exact(target);
		}
	} else {
		err = _copy_to_new_buffer(target, USize(p_index), 0, new_size - USize(p_index));
	}
	CRASH_COND(err);
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	if (p_init.size() == 0) {
		return;
	}
	_ptr = _alloc_exact(p_init.size());
	CRASH_COND(_ptr == nullptr);
	_copy_elements(_ptr, p_init.begin(), p_init.size());
	_get_header()->size = p_init.size();
}
