#pragma once

// The engine's one allocation layer: a thin wrapper over the C heap that adds
// an optional 16-byte size header, an aligned form, and failure reports.
// It keeps no state, so it works before start-up and after tear-down.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <new>
#include <type_traits>

class Memory {
public:
	// Bytes in front of a padded block: word 0 = requested size, word 1 = element count.
	static constexpr size_t PAD_SIZE = 16;
	static constexpr size_t PAD_SIZE_OFFSET = 16; // distance of word 0 before the caller's pointer
	static constexpr size_t PAD_COUNT_OFFSET = 8; // distance of word 1 before the caller's pointer

	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	static void *alloc_static_zeroed(size_t p_bytes, bool p_pad_align = false);
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);

	// p_alignment must be a power of two.
	static void *alloc_static_aligned(size_t p_bytes, size_t p_alignment);
	static void free_static_aligned(void *p_memory);

	// Header words of a padded block.
	static uint64_t *get_size_word(void *p_ptr) { return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_ptr) - PAD_SIZE_OFFSET); }
	static uint64_t *get_count_word(void *p_ptr) { return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_ptr) - PAD_COUNT_OFFSET); }
};

// The layer's operations under their plain names.
inline void *alloc_static(size_t p_bytes, bool p_pad_align = false) { return Memory::alloc_static(p_bytes, p_pad_align); }
inline void *alloc_static_zeroed(size_t p_bytes, bool p_pad_align = false) { return Memory::alloc_static_zeroed(p_bytes, p_pad_align); }
inline void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false) { return Memory::realloc_static(p_memory, p_bytes, p_pad_align); }
inline void free_static(void *p_ptr, bool p_pad_align = false) { Memory::free_static(p_ptr, p_pad_align); }
inline void *alloc_static_aligned(size_t p_bytes, size_t p_alignment) { return Memory::alloc_static_aligned(p_bytes, p_alignment); }
inline void free_static_aligned(void *p_memory) { Memory::free_static_aligned(p_memory); }

// Allocation policy of the node-based containers.
class DefaultAllocator {
public:
	static void *alloc(size_t p_bytes) { return Memory::alloc_static(p_bytes, false); }
	static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// Placement form behind memnew: a failed allocation has been reported by the
// allocator already; constructing into null would be undefined, so stop here.
void *operator new(size_t p_size, const char *p_description);
void operator delete(void *p_mem, const char *p_description);

// Engine objects get two extra steps around construction and destruction.
// They are defined by the object model; detecting the base by type keeps this
// header free of it.
class Object;
void postinitialize_handler(Object *p_object);
bool predelete_handler(Object *p_object);

template <typename T>
inline constexpr bool is_engine_object_v = std::is_base_of_v<Object, T>;

template <typename T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	if constexpr (is_engine_object_v<T>) {
		postinitialize_handler(p_obj);
	}
	return p_obj;
}

// memnew(Type) or memnew(Type(args...)).
#define memnew(m_class) _post_initialize(::new ("") m_class)

// Allocates through the engine allocator, stopping on failure like memnew.
#define memnew_allocator(m_class, m_allocator) _post_initialize(::new (memnew_allocator_alloc<m_allocator>(sizeof(m_class))) m_class)
#define memnew_placement(m_placement, m_class) _post_initialize(::new (m_placement) m_class)

template <typename A>
inline void *memnew_allocator_alloc(size_t p_size) {
	void *mem = A::alloc(p_size);
	CRASH_COND_MSG(mem == nullptr, "Out of memory while constructing an object.");
	return mem;
}

template <typename T>
inline bool _predelete(T *p_obj) {
	if constexpr (is_engine_object_v<T>) {
		return predelete_handler(p_obj);
	} else {
		(void)p_obj;
		return true;
	}
}

template <typename T>
void memdelete(T *p_class) {
	if (!_predelete(p_class)) {
		return; // deletion cancelled by the object itself
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if (!_predelete(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

#define memdelete_notnull(m_v) \
	{                          \
		if (m_v) {             \
			memdelete(m_v);    \
		}                      \
	}

// Array of p_elements constructed in place after a 16-byte header holding
// the byte size (word 0) and the element count (word 1).
template <typename T>
T *memnew_arr_template(size_t p_elements) {
	ERR_FAIL_COND_V_MSG(p_elements > (SIZE_MAX - Memory::PAD_SIZE) / sizeof(T), nullptr, "Array element count overflows the address space.");
	const size_t len = sizeof(T) * p_elements;
	void *mem = Memory::alloc_static(len, true);
	T *failptr = nullptr;
	ERR_FAIL_NULL_V(mem, failptr);

	*Memory::get_count_word(mem) = p_elements;
	T *elems = static_cast<T *>(mem);
	if constexpr (!std::is_trivially_default_constructible_v<T>) {
		for (size_t i = 0; i < p_elements; i++) {
			::new (&elems[i]) T;
		}
	}
	return elems;
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

// Element count of an array made by memnew_arr_template.
template <typename T>
size_t memarr_len(const T *p_class) {
	return *Memory::get_count_word(const_cast<T *>(p_class));
}

template <typename T>
void memdelete_arr(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		const uint64_t elem_count = *Memory::get_count_word(p_class);
		for (uint64_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(p_class, true);
}
