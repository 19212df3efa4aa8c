#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace test_hashfuncs {

TEST(HashFuncsTest, IntegerMixMatchesWorkedValues) {
	EXPECT_EQ(hash_one_uint64(0), 720020139u);
	EXPECT_EQ(hash_one_uint64(1), 357654460u);
}

TEST(HashFuncsTest, MurmurStepsMatchWorkedValues) {
	EXPECT_EQ(hash_murmur3_one_64(0), 546098158u);
	EXPECT_EQ(hash_murmur3_one_32(0), 873697370u);
	// Type codes of Array and Dictionary mixed into the seed.
	EXPECT_EQ(hash_murmur3_one_32(28), 0x4516F40Eu);
	EXPECT_EQ(hash_murmur3_one_32(27), 0x176E7B6Du);
	EXPECT_EQ(hash_fmix32(0x4516F40E), 4100093049u);
	EXPECT_EQ(hash_fmix32(0x176E7B6D), 0xA0C1B158u);
	EXPECT_EQ(hash_murmur3_one_double(1.0), 3617861189u);
	// Vector2(1, 2): chain of the float words, then the finaliser.
	EXPECT_EQ(hash_fmix32(hash_murmur3_one_float(2.0f, hash_murmur3_one_float(1.0f))), 4195279070u);
}

TEST(HashFuncsTest, ZerosAndNaNsEnterHashesAsOneValue) {
	EXPECT_EQ(hash_murmur3_one_double(0.0), hash_murmur3_one_double(-0.0));
	EXPECT_EQ(hash_murmur3_one_double(0.0), 546098158u);
	EXPECT_EQ(hash_murmur3_one_float(0.0f), hash_murmur3_one_float(-0.0f));

	const double quiet = std::numeric_limits<double>::quiet_NaN();
	double payload_nan;
	const uint64_t bits = 0x7FF0000000000123ULL;
	memcpy(&payload_nan, &bits, sizeof(bits));
	ASSERT_TRUE(std::isnan(payload_nan));
	EXPECT_EQ(hash_murmur3_one_double(quiet), hash_murmur3_one_double(payload_nan));
	EXPECT_EQ(hash_murmur3_one_double(-quiet), hash_murmur3_one_double(quiet));
	EXPECT_EQ(hash_double_word(quiet), 0x7FF8000000000000ULL);

	float float_payload_nan;
	const uint32_t float_bits = 0xFFC00042u;
	memcpy(&float_payload_nan, &float_bits, sizeof(float_bits));
	EXPECT_EQ(hash_float_word(float_payload_nan), 0x7FC00000u);
	EXPECT_NE(hash_float_word(1.0f), hash_float_word(-1.0f));
}

TEST(HashFuncsTest, BufferHashIsMurmur3X86) {
	struct Case {
		const char *data;
		uint32_t seed;
		uint32_t expected;
	};
	// Published MurmurHash3_x86_32 vectors, covering every tail length.
	const Case cases[] = {
	    {"", 0, 0},
	    {"", 1, 0x514E28B7},
	    {"", 0xffffffff, 0x81F16F39},
	    {"a", 0x9747b28c, 0x7FA09EA6},
	    {"ab", 0x9747b28c, 0x74875592},
	    {"abc", 0x9747b28c, 0xC84A62DD},
	    {"abcd", 0x9747b28c, 0xF0478627},
	    {"aaaa", 0x9747b28c, 0x5A97808A},
	    {"Hello, world!", 0x9747b28c, 0x24884CBA},
	    {"The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(hash_murmur3_buffer(c.data, int(strlen(c.data)), c.seed), c.expected) << c.data;
	}
	const uint8_t zeros[4] = {0, 0, 0, 0};
	EXPECT_EQ(hash_murmur3_buffer(zeros, 4, 0), 0x2362F9DEu);
}

TEST(HashFuncsTest, Djb2OverBytes) {
	EXPECT_EQ(hash_djb2(""), 5381u);
	EXPECT_EQ(hash_djb2("abc"), 193485963u);
	// Bytes are unsigned: 0xE9 adds 233, not -23.
	EXPECT_EQ(hash_djb2("\xE9"), 5381u * 33 + 233);
	EXPECT_EQ(hash_djb2_one_32('c', hash_djb2_one_32('b', hash_djb2_one_32('a'))), hash_djb2("abc"));
	// The counted form reads exactly its length, a 0 byte included.
	EXPECT_EQ(hash_djb2("abcd", 3), 193485963u);
	EXPECT_EQ(hash_djb2("\xE9", 1), hash_djb2("\xE9"));
	EXPECT_EQ(hash_djb2("a\0b", 3), 193482728u);
	EXPECT_EQ(hash_djb2("abc", 0), 5381u);
}

TEST(HashFuncsTest, FastModEqualsModuloForEveryPrime) {
	std::mt19937 rng(12345);
	for (uint32_t idx = 0; idx < HASH_TABLE_SIZE_MAX; idx++) {
		const uint32_t prime = hash_table_size_primes[idx];
		const uint64_t inv = hash_table_size_primes_inv[idx];
		const uint32_t edges[] = {0, 1, prime - 1, prime, prime + 1, UINT32_MAX, UINT32_MAX - 1, 0x80000000u};
		for (uint32_t n : edges) {
			ASSERT_EQ(fastmod(n, inv, prime), n % prime) << "prime " << prime << " n " << n;
		}
		for (int i = 0; i < 20000; i++) {
			const uint32_t n = rng();
			ASSERT_EQ(fastmod(n, inv, prime), n % prime) << "prime " << prime << " n " << n;
		}
	}
}

TEST(HashFuncsTest, WideMultiplyMatchesPortablePath) {
	std::mt19937_64 rng(99);
	const uint64_t edges[] = {0, 1, UINT32_MAX, uint64_t(UINT32_MAX) + 1, UINT64_MAX, UINT64_MAX - 1, 0x8000000000000000ULL};
	for (uint64_t a : edges) {
		for (uint64_t b : edges) {
			ASSERT_EQ(hash_mul_high_64(a, b), hash_mul_high_64_portable(a, b)) << a << " * " << b;
		}
	}
	for (int i = 0; i < 100000; i++) {
		const uint64_t a = rng(), b = rng();
		ASSERT_EQ(hash_mul_high_64(a, b), hash_mul_high_64_portable(a, b)) << a << " * " << b;
	}
}

TEST(HashFuncsTest, DefaultComparatorMatchesNaNWithNaN) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_TRUE(HashMapComparatorDefault<double>::compare(nan, nan));
	EXPECT_TRUE(HashMapComparatorDefault<double>::compare(0.0, -0.0));
	EXPECT_FALSE(HashMapComparatorDefault<double>::compare(nan, 1.0));
	EXPECT_TRUE(HashMapComparatorDefault<float>::compare(std::nanf(""), std::nanf("")));
	EXPECT_EQ(HashMapHasherDefault::hash(nan), HashMapHasherDefault::hash(-nan));
	EXPECT_EQ(HashMapHasherDefault::hash(0.0), HashMapHasherDefault::hash(-0.0));
}

} // namespace test_hashfuncs
