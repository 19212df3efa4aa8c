#pragma once

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// One-byte lock for very short critical sections (pool pops, table lookups).
// Nothing that can block or call out may run while it is held.
class SpinLock {
	std::atomic<uint8_t> locked{0};

	static inline void _pause() {
#if defined(__x86_64__) || defined(__i386__)
		_mm_pause();
#elif defined(_MSC_VER) && defined(_M_ARM64)
		__yield();
#elif defined(__aarch64__)
		__asm__ __volatile__("yield");
#endif
	}

public:
	void lock() {
		for (;;) {
			uint8_t expected = 0;
			if (locked.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
				return;
			}
			while (locked.load(std::memory_order_relaxed) != 0) {
				_pause();
			}
		}
	}

	void unlock() {
		locked.store(0, std::memory_order_release);
	}
};

static_assert(sizeof(SpinLock) == 1);
