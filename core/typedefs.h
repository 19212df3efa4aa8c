#pragma once

// Basic definitions every engine file may rely on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/error/error_list.h"

// Math value types use 32-bit float components.
typedef float real_t;

#if defined(__GNUC__) || defined(__clang__)
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#define _FORCE_INLINE_ __attribute__((always_inline)) inline
#define _NO_INLINE_ __attribute__((noinline))
#define FUNCTION_STR __FUNCTION__
#else
#define likely(x) x
#define unlikely(x) x
#define _FORCE_INLINE_ inline
#define _NO_INLINE_
#define FUNCTION_STR __FUNCTION__
#endif

#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

#define VN_UNUSED(m_x) (void)(m_x)

template <typename T>
constexpr const T &MIN(const T &p_a, const T &p_b) { return p_a < p_b ? p_a : p_b; }
template <typename T>
constexpr const T &MAX(const T &p_a, const T &p_b) { return p_a > p_b ? p_a : p_b; }
template <typename T>
constexpr T CLAMP(const T &p_v, const T &p_lo, const T &p_hi) { return p_v < p_lo ? p_lo : (p_v > p_hi ? p_hi : p_v); }
template <typename T>
constexpr T ABS(T p_v) { return p_v < T(0) ? -p_v : p_v; }
template <typename T>
constexpr int SIGN(T p_v) { return p_v > T(0) ? 1 : (p_v < T(0) ? -1 : 0); }

// The bytes of a 2-, 4- or 8-byte integer in reverse order.
template <typename T>
constexpr T BSWAP(T p_value) {
	static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
	if constexpr (sizeof(T) == 2) {
		return T(__builtin_bswap16(uint16_t(p_value)));
	} else if constexpr (sizeof(T) == 4) {
		return T(__builtin_bswap32(uint32_t(p_value)));
	} else {
		return T(__builtin_bswap64(uint64_t(p_value)));
	}
}

template <typename T>
inline void SWAP(T &p_a, T &p_b) {
	T tmp = std::move(p_a);
	p_a = std::move(p_b);
	p_b = std::move(tmp);
}

// Smallest power of two >= p_x (0 gives 0).
static constexpr uint32_t next_power_of_2(uint32_t p_x) {
	if (p_x == 0) {
		return 0;
	}
	--p_x;
	p_x |= p_x >> 1;
	p_x |= p_x >> 2;
	p_x |= p_x >> 4;
	p_x |= p_x >> 8;
	p_x |= p_x >> 16;
	return ++p_x;
}

// 1 + the index of the highest set bit among bits 0..30 (0 for 0), so
// 1 << nearest_shift(v) is the smallest power of two above v.
static constexpr uint32_t nearest_shift(uint32_t p_number) {
	for (int i = 30; i >= 0; i--) {
		if (p_number & (1u << i)) {
			return uint32_t(i) + 1;
		}
	}
	return 0;
}

