#include "core/os/memory.h"

#include <cstdlib>

void *operator new(size_t p_size, const char *p_description) {
	(void)p_description;
	void *mem = Memory::alloc_static(p_size, false);
	// Constructing into null would corrupt memory; an object that cannot be
	// made leaves nothing sound to continue with.
	CRASH_COND_MSG(mem == nullptr, "Out of memory while constructing an object.");
	return mem;
}

void operator delete(void *p_mem, const char *p_description) {
	(void)p_description;
	// Only reached if a constructor could unwind, which engine code cannot.
	Memory::free_static(p_mem, false);
}

// A padded size past the address space is a failed allocation like any other.
static inline bool memory_pad_overflows(size_t p_bytes, bool p_pad_align) {
	return p_pad_align && p_bytes > SIZE_MAX - Memory::PAD_SIZE;
}

void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	void *mem = memory_pad_overflows(p_bytes, p_pad_align) ? nullptr : malloc(p_bytes + (p_pad_align ? PAD_SIZE : 0));
	ERR_FAIL_NULL_V(mem, nullptr);

	if (p_pad_align) {
		uint8_t *s8 = static_cast<uint8_t *>(mem);
		*reinterpret_cast<uint64_t *>(s8) = p_bytes;
		return s8 + PAD_SIZE;
	}
	return mem;
}

void *Memory::alloc_static_zeroed(size_t p_bytes, bool p_pad_align) {
	void *mem = memory_pad_overflows(p_bytes, p_pad_align) ? nullptr : calloc(1, p_bytes + (p_pad_align ? PAD_SIZE : 0));
	// Reported under the name of the plain form, like every fresh allocation.
	if (unlikely(mem == nullptr)) {
		report_error_brief("alloc_static", __FILE__, __LINE__, "Parameter \"mem\" is null.");
		return nullptr;
	}
	if (p_pad_align) {
		uint8_t *s8 = static_cast<uint8_t *>(mem);
		*reinterpret_cast<uint64_t *>(s8) = p_bytes;
		return s8 + PAD_SIZE;
	}
	return mem;
}

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}

	if (p_pad_align) {
		uint8_t *block = static_cast<uint8_t *>(p_memory) - PAD_SIZE;
		if (p_bytes == 0) {
			free(block);
			return nullptr;
		}
		// The header is written only on success: a failed call leaves the
		// caller's block exactly as it was, size word included.
		uint8_t *mem = memory_pad_overflows(p_bytes, true) ? nullptr : static_cast<uint8_t *>(realloc(block, p_bytes + PAD_SIZE));
		ERR_FAIL_NULL_V(mem, nullptr);
		*reinterpret_cast<uint64_t *>(mem) = p_bytes;
		return mem + PAD_SIZE;
	}

	void *mem = realloc(p_memory, p_bytes);
	ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
	return mem;
}

void Memory::free_static(void *p_ptr, bool p_pad_align) {
	ERR_FAIL_NULL(p_ptr);
	uint8_t *mem = static_cast<uint8_t *>(p_ptr);
	if (p_pad_align) {
		mem -= PAD_SIZE;
	}
	free(mem);
}

void *Memory::alloc_static_aligned(size_t p_bytes, size_t p_alignment) {
	DEV_ASSERT(p_alignment != 0 && (p_alignment & (p_alignment - 1)) == 0);
	if (unlikely(p_bytes > SIZE_MAX - p_alignment - sizeof(uint32_t) + 1)) {
		return nullptr;
	}
	// Slack of alignment - 1 bytes plus the 4-byte offset word.
	void *p1 = malloc(p_bytes + p_alignment - 1 + sizeof(uint32_t));
	if (p1 == nullptr) {
		return nullptr;
	}
	const uintptr_t start = reinterpret_cast<uintptr_t>(p1);
	const uintptr_t aligned = (start + p_alignment - 1 + sizeof(uint32_t)) & ~(uintptr_t)(p_alignment - 1);
	void *p2 = reinterpret_cast<void *>(aligned);
	const uint32_t offset = uint32_t(aligned - start);
	memcpy(static_cast<uint8_t *>(p2) - sizeof(uint32_t), &offset, sizeof(offset));
	return p2;
}

void Memory::free_static_aligned(void *p_memory) {
	ERR_FAIL_NULL(p_memory);
	uint32_t offset;
	memcpy(&offset, static_cast<uint8_t *>(p_memory) - sizeof(uint32_t), sizeof(offset));
	free(static_cast<uint8_t *>(p_memory) - offset);
}
