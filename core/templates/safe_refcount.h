#pragma once

// Atomic counters and flags shared between threads. Reference counts use
// "increment unless zero" so that a record already on its way to being freed
// is never revived by another thread.

#include "core/typedefs.h"

#include <atomic>
#include <type_traits>

template <typename T>
class SafeNumeric {
	static_assert(std::is_integral_v<T>, "SafeNumeric holds integers");
	std::atomic<T> value;

public:
	explicit constexpr SafeNumeric(T p_value = 0)
	    : value(p_value) {}

	_FORCE_INLINE_ void set(T p_value) { value.store(p_value, std::memory_order_release); }
	_FORCE_INLINE_ T get() const { return value.load(std::memory_order_acquire); }

	// Each returns the value after the change.
	_FORCE_INLINE_ T increment() { return value.fetch_add(1, std::memory_order_acq_rel) + 1; }
	_FORCE_INLINE_ T decrement() { return value.fetch_sub(1, std::memory_order_acq_rel) - 1; }
	_FORCE_INLINE_ T add(T p_value) { return value.fetch_add(p_value, std::memory_order_acq_rel) + p_value; }
	_FORCE_INLINE_ T sub(T p_value) { return value.fetch_sub(p_value, std::memory_order_acq_rel) - p_value; }

	// Increments unless the value is 0; returns the new value, or 0 when it
	// was 0 and stays so.
	T conditional_increment() {
		T current = value.load(std::memory_order_acquire);
		while (current != 0) {
			if (value.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return current + 1;
			}
		}
		return 0;
	}

	// Raises the value to p_value when it is lower; returns the value after.
	T exchange_if_greater(T p_value) {
		T current = value.load(std::memory_order_acquire);
		while (current < p_value) {
			if (value.compare_exchange_weak(current, p_value, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return p_value;
			}
		}
		return current;
	}
};

class SafeFlag {
	std::atomic<bool> flag;

public:
	explicit constexpr SafeFlag(bool p_value = false)
	    : flag(p_value) {}

	_FORCE_INLINE_ bool is_set() const { return flag.load(std::memory_order_acquire); }
	_FORCE_INLINE_ void set() { flag.store(true, std::memory_order_release); }
	_FORCE_INLINE_ void clear() { flag.store(false, std::memory_order_release); }
	_FORCE_INLINE_ void set_to(bool p_value) { flag.store(p_value, std::memory_order_release); }
};

// Reference count of a shared record; starts at 1 for its creator.
class SafeRefCount {
	SafeNumeric<uint32_t> count{1};

public:
	_FORCE_INLINE_ void init(uint32_t p_value = 1) { count.set(p_value); }

	// Takes a reference unless the count already dropped to 0.
	_FORCE_INLINE_ bool ref() { return count.conditional_increment() != 0; }
	// The same, returning the new count (0 when the reference failed).
	_FORCE_INLINE_ uint32_t refval() { return count.conditional_increment(); }

	// True when this call released the last reference.
	_FORCE_INLINE_ bool unref() { return count.decrement() == 0; }
	_FORCE_INLINE_ uint32_t unrefval() { return count.decrement(); }

	_FORCE_INLINE_ uint32_t get() const { return count.get(); }
};

static_assert(sizeof(SafeRefCount) == 4, "a reference count is one 32-bit word");
