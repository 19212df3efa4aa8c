#pragma once

// Hash building blocks shared by the hash maps, String, StringName and
// Variant: MurmurHash3 (x86, 32-bit) steps with the engine seed, the djb2
// string hash and a 64-to-32-bit integer mix.

#include "core/typedefs.h"

#include <concepts>
#include <cstring>
#include <type_traits>

#define HASH_MURMUR3_SEED 0x7F07C65

inline constexpr uint32_t hash_rotl32(uint32_t p_x, int8_t p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

// MurmurHash3 finaliser.
inline constexpr uint32_t hash_fmix32(uint32_t p_h) {
	p_h ^= p_h >> 16;
	p_h *= 0x85ebca6b;
	p_h ^= p_h >> 13;
	p_h *= 0xc2b2ae35;
	p_h ^= p_h >> 16;
	return p_h;
}

// One MurmurHash3 block step; no length is mixed in.
inline constexpr uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xcc9e2d51;
	p_in = hash_rotl32(p_in, 15);
	p_in *= 0x1b873593;
	p_seed ^= p_in;
	p_seed = hash_rotl32(p_seed, 13);
	p_seed = p_seed * 5 + 0xe6546b64;
	return p_seed;
}

// Low word first, then the high word.
inline constexpr uint32_t hash_murmur3_one_64(uint64_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_seed = hash_murmur3_one_32(uint32_t(p_in & 0xFFFFFFFF), p_seed);
	return hash_murmur3_one_32(uint32_t(p_in >> 32), p_seed);
}

// Floats enter hashes with both zeros as 0 and every NaN as one value, so
// values that compare equal (or are both NaN) hash alike.
inline uint32_t hash_float_word(float p_in) {
	if (p_in == 0.0f) {
		return 0;
	}
	if (p_in != p_in) {
		return 0x7fc00000;
	}
	uint32_t bits;
	memcpy(&bits, &p_in, sizeof(bits));
	return bits;
}

inline uint64_t hash_double_word(double p_in) {
	if (p_in == 0.0) {
		return 0;
	}
	if (p_in != p_in) {
		return 0x7ff8000000000000ULL;
	}
	uint64_t bits;
	memcpy(&bits, &p_in, sizeof(bits));
	return bits;
}

inline uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_32(hash_float_word(p_in), p_seed);
}

inline uint32_t hash_murmur3_one_double(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_64(hash_double_word(p_in), p_seed);
}

inline uint32_t hash_murmur3_one_real(real_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	if constexpr (sizeof(real_t) == sizeof(double)) {
		return hash_murmur3_one_double(p_in, p_seed);
	} else {
		return hash_murmur3_one_float(float(p_in), p_seed);
	}
}

// MurmurHash3 x86 32-bit of a byte buffer (blocks read little-endian).
inline uint32_t hash_murmur3_buffer(const void *p_key, int p_length, uint32_t p_seed = HASH_MURMUR3_SEED) {
	const uint8_t *data = static_cast<const uint8_t *>(p_key);
	const int nblocks = p_length / 4;
	uint32_t h = p_seed;
	for (int i = 0; i < nblocks; i++) {
		const uint8_t *b = data + i * 4;
		const uint32_t k = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
		h = hash_murmur3_one_32(k, h);
	}
	const uint8_t *tail = data + nblocks * 4;
	uint32_t k1 = 0;
	switch (p_length & 3) {
	case 3:
		k1 ^= uint32_t(tail[2]) << 16;
		[[fallthrough]];
	case 2:
		k1 ^= uint32_t(tail[1]) << 8;
		[[fallthrough]];
	case 1:
		k1 ^= tail[0];
		k1 *= 0xcc9e2d51;
		k1 = hash_rotl32(k1, 15);
		k1 *= 0x1b873593;
		h ^= k1;
	}
	h ^= uint32_t(p_length);
	return hash_fmix32(h);
}

// 64-to-32-bit integer mix.
inline constexpr uint32_t hash_one_uint64(uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18);
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v + (v << 6);
	v = v ^ (v >> 22);
	return uint32_t(v);
}

// djb2 over bytes (taken unsigned) or over 32-bit code points.
inline uint32_t hash_djb2(const char *p_cstr) {
	const unsigned char *chr = reinterpret_cast<const unsigned char *>(p_cstr);
	uint32_t hash = 5381;
	uint32_t c;
	while ((c = *chr++)) {
		hash = ((hash << 5) + hash) + c;
	}
	return hash;
}

inline uint32_t hash_djb2(const char *p_chars, int64_t p_length) {
	uint32_t hash = 5381;
	for (int64_t i = 0; i < p_length; i++) {
		hash = ((hash << 5) + hash) + uint8_t(p_chars[i]);
	}
	return hash;
}

inline constexpr uint32_t hash_djb2_one_32(uint32_t p_in, uint32_t p_prev = 5381) {
	return ((p_prev << 5) + p_prev) + p_in;
}

// Default hasher of the hash containers: types with a hash() member use it,
// integers mix their bits, pointers hash their address.
struct HashMapHasherDefault {
	template <typename T>
	requires requires(const T &p_v) {
		{ p_v.hash() } -> std::convertible_to<uint32_t>;
	}
	static uint32_t hash(const T &p_value) { return p_value.hash(); }

	template <typename T>
	requires(std::is_integral_v<T> || std::is_enum_v<T>) static uint32_t hash(T p_value) {
		if constexpr (sizeof(T) > 4) {
			return hash_one_uint64(uint64_t(p_value));
		} else {
			return hash_fmix32(uint32_t(p_value));
		}
	}

	template <typename T>
	static uint32_t hash(const T *p_pointer) { return hash_one_uint64(uint64_t(uintptr_t(p_pointer))); }

	static uint32_t hash(const char *p_cstr) { return hash_djb2(p_cstr); }
	static uint32_t hash(float p_value) { return hash_murmur3_one_float(p_value); }
	static uint32_t hash(double p_value) { return hash_murmur3_one_double(p_value); }
};

template <typename T>
struct HashMapComparatorDefault {
	static bool compare(const T &p_lhs, const T &p_rhs) { return p_lhs == p_rhs; }
};

// NaN keys find NaN keys.
template <>
struct HashMapComparatorDefault<float> {
	static bool compare(float p_lhs, float p_rhs) { return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs); }
};

template <>
struct HashMapComparatorDefault<double> {
	static bool compare(double p_lhs, double p_rhs) { return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs); }
};

// Prime capacities of the hash containers and their reciprocals for the
// division-free modulo.
constexpr uint32_t HASH_TABLE_SIZE_MAX = 29;

inline constexpr uint32_t hash_table_size_primes[HASH_TABLE_SIZE_MAX] = {
    5, 13, 23, 47, 97, 193, 389, 769, 1543, 3079, 6151, 12289, 24593, 49157, 98317, 196613, 393241, 786433,
    1572869, 3145739, 6291469, 12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

// floor(2^64 / prime) + 1 for each prime above.
inline constexpr uint64_t hash_table_size_primes_inv[HASH_TABLE_SIZE_MAX] = {
    0x3333333333333334ULL, 0x13B13B13B13B13B2ULL, 0x0B21642C8590B217ULL, 0x0572620AE4C415CAULL,
    0x02A3A0FD5C5F02A4ULL, 0x015390948F40FEADULL, 0x00A87917088E262CULL, 0x005538ED06533998ULL,
    0x002A791D5DBD4DD0ULL, 0x001548EACC5E1E6FULL, 0x000AA78F20EBBB3FULL, 0x00055538E425E9E1ULL,
    0x0002AA31DC80F3D5ULL, 0x0001554C72025D46ULL, 0x0000AAA4E3C04A29ULL, 0x00005554C71D5ED0ULL,
    0x00002AA9F8E672EBULL, 0x00001555538E390AULL, 0x00000AAAA871C793ULL, 0x00000555541C720FULL,
    0x000002AAAA4E38F1ULL, 0x00000155554C71C8ULL, 0x000000AAAAA238E4ULL, 0x000000555554C71DULL,
    0x0000002AAAAA071DULL, 0x000000155555338FULL, 0x0000000AAAAAA872ULL, 0x0000000555554B72ULL,
    0x00000002AAAAAA88ULL};

// High 64 bits of a 64x64 product from 32-bit halves; the path for compilers
// without a 128-bit integer, kept compiled so tests hold the fast one to it.
inline uint64_t hash_mul_high_64_portable(uint64_t p_a, uint64_t p_b) {
	const uint64_t a_lo = p_a & 0xFFFFFFFF, a_hi = p_a >> 32;
	const uint64_t b_lo = p_b & 0xFFFFFFFF, b_hi = p_b >> 32;
	const uint64_t lo_lo = a_lo * b_lo;
	const uint64_t hi_lo = a_hi * b_lo;
	const uint64_t lo_hi = a_lo * b_hi;
	const uint64_t hi_hi = a_hi * b_hi;
	const uint64_t cross = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFF) + lo_hi;
	return hi_hi + (hi_lo >> 32) + (cross >> 32);
}

inline uint64_t hash_mul_high_64(uint64_t p_a, uint64_t p_b) {
#if defined(__SIZEOF_INT128__)
	return uint64_t((__uint128_t(p_a) * __uint128_t(p_b)) >> 64);
#else
	return hash_mul_high_64_portable(p_a, p_b);
#endif
}

// p_n mod p_d for a 32-bit p_n, given p_inv = floor(2^64 / p_d) + 1.
inline uint32_t fastmod(uint32_t p_n, uint64_t p_inv, uint32_t p_d) {
	const uint64_t lowbits = p_inv * p_n;
	return uint32_t(hash_mul_high_64(lowbits, p_d));
}
