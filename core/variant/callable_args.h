#pragma once

// The array of argument pointers a call passes on: on the stack up to
// STACK_COUNT pointers, on the heap beyond. A stack array sized by the caller
// could overflow the stack for a huge argument list.

#include "core/os/memory.h"

class Variant;

class CallArgumentPointers {
	static constexpr int STACK_COUNT = 32;

	const Variant *stack[STACK_COUNT];
	const Variant **heap = nullptr;
	const Variant **pointers = stack;

public:
	explicit CallArgumentPointers(int p_count) {
		if (p_count > STACK_COUNT) {
			heap = static_cast<const Variant **>(Memory::alloc_static(sizeof(const Variant *) * size_t(p_count)));
			CRASH_COND_MSG(heap == nullptr, "Out of memory");
			pointers = heap;
		}
	}
	~CallArgumentPointers() {
		if (heap) {
			Memory::free_static(heap);
		}
	}
	CallArgumentPointers(const CallArgumentPointers &) = delete;
	CallArgumentPointers &operator=(const CallArgumentPointers &) = delete;

	_FORCE_INLINE_ const Variant **ptr() { return pointers; }
	_FORCE_INLINE_ const Variant *&operator[](int p_index) { return pointers[p_index]; }
};
