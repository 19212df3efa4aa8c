#include "core/os/memory.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

// Let the sanitizer heap return null like the plain heap, so the failure
// paths of the allocator can be exercised.
extern "C" const char *__asan_default_options() {
	return "allocator_may_return_null=1";
}

namespace {

// Larger than any heap will grant, small enough not to overflow size_t.
constexpr size_t IMPOSSIBLE_BYTES = size_t(1) << 62;

struct Tracked {
	static inline int constructed = 0;
	static inline int destroyed = 0;
	int value = 7;
	char pad[44] = {};
	Tracked() { constructed++; }
	~Tracked() { destroyed++; }
};
static_assert(sizeof(Tracked) == 48);

struct WithArgs {
	int a;
	int b;
	WithArgs(int p_a, int p_b) :
			a(p_a), b(p_b) {}
};

} // namespace

TEST(MemoryTest, PaddedBlockCarriesRequestedSizeInWordZero) {
	void *p = Memory::alloc_static(40, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_size_word(p), 40u);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
	memset(p, 0xAB, 40);

	p = Memory::realloc_static(p, 200, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_size_word(p), 200u);
	EXPECT_EQ(static_cast<uint8_t *>(p)[39], 0xAB); // content kept
	Memory::free_static(p, true);
}

TEST(MemoryTest, ZeroedBlockStartsZeroed) {
	for (bool pad : { false, true }) {
		uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static_zeroed(64, pad));
		ASSERT_NE(p, nullptr);
		for (int i = 0; i < 64; i++) {
			ASSERT_EQ(p[i], 0) << "pad " << pad << " byte " << i;
		}
		if (pad) {
			EXPECT_EQ(*Memory::get_size_word(p), 64u);
			EXPECT_EQ(*Memory::get_count_word(p), 0u);
		}
		Memory::free_static(p, pad);
	}
}

TEST(MemoryTest, ReallocOfNullAllocates) {
	void *p = Memory::realloc_static(nullptr, 24, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_size_word(p), 24u);
	Memory::free_static(p, true);

	p = Memory::realloc_static(nullptr, 24, false);
	ASSERT_NE(p, nullptr);
	Memory::free_static(p, false);
}

TEST(MemoryTest, ReallocToZeroFreesWithoutReport) {
	ErrorCapture capture;
	void *p = Memory::alloc_static(32, true);
	EXPECT_EQ(Memory::realloc_static(p, 0, true), nullptr);

	void *q = Memory::alloc_static(32, false);
	void *r = Memory::realloc_static(q, 0, false);
	if (r) {
		Memory::free_static(r, false); // whatever the heap handed back for size 0
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(MemoryTest, FailuresAreReportedAndReturnNull) {
	ErrorCapture capture;
	EXPECT_EQ(Memory::alloc_static(IMPOSSIBLE_BYTES, false), nullptr);
	EXPECT_EQ(Memory::alloc_static_zeroed(IMPOSSIBLE_BYTES, true), nullptr);

	void *padded = Memory::alloc_static(8, true);
	EXPECT_EQ(Memory::realloc_static(padded, IMPOSSIBLE_BYTES, true), nullptr);
	EXPECT_EQ(*Memory::get_size_word(padded), 8u); // a failed call leaves the header alone
	void *plain = Memory::alloc_static(8, false);
	static_cast<uint8_t *>(plain)[0] = 42;
	EXPECT_EQ(Memory::realloc_static(plain, IMPOSSIBLE_BYTES, false), nullptr);
	EXPECT_EQ(static_cast<uint8_t *>(plain)[0], 42); // old block untouched and still ours

	Memory::free_static(nullptr, true);

	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "alloc_static", "Parameter \"mem\" is null." },
		{ "alloc_static", "Parameter \"mem\" is null." },
		{ "realloc_static", "Parameter \"mem\" is null." },
		{ "realloc_static", "Condition \"mem == nullptr && p_bytes > 0\" is true. Returning: nullptr" },
		{ "free_static", "Parameter \"p_ptr\" is null." },
	};
	ASSERT_EQ(capture.count(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(capture.reports[i].function, expected[i].first) << i;
		EXPECT_EQ(capture.reports[i].error, expected[i].second) << i;
		EXPECT_EQ(capture.reports[i].type, ERR_HANDLER_ERROR);
		EXPECT_EQ(capture.reports[i].file, "core/os/memory.cpp");
	}
	Memory::free_static(padded, true);
	Memory::free_static(plain, false);
}

TEST(MemoryTest, AlignedBlocksStoreTheirOffset) {
	for (size_t alignment : { 4u, 16u, 64u, 256u }) {
		for (size_t bytes : { 1u, 100u, 4096u }) {
			uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static_aligned(bytes, alignment));
			ASSERT_NE(p, nullptr);
			EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
			uint32_t offset;
			memcpy(&offset, p - 4, 4);
			// At least the offset word, at most the slack before it.
			EXPECT_GE(offset, 4u);
			EXPECT_LE(offset, alignment + 3);
			memset(p, 0x5A, bytes); // the whole request is usable (ASan checks the bounds)
			Memory::free_static_aligned(p);
		}
	}
}

TEST(MemoryTest, ArrayBlockHoldsByteSizeAndCountThenElements) {
	Tracked::constructed = Tracked::destroyed = 0;
	Tracked *arr = memnew_arr(Tracked, 5);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(*Memory::get_size_word(arr), 240u);
	EXPECT_EQ(*Memory::get_count_word(arr), 5u);
	EXPECT_EQ(memarr_len(arr), 5u);
	EXPECT_EQ(Tracked::constructed, 5);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(arr[i].value, 7);
	}
	memdelete_arr(arr);
	EXPECT_EQ(Tracked::destroyed, 5);
}

TEST(MemoryTest, EmptyArrayIsStillABlock) {
	Tracked::constructed = Tracked::destroyed = 0;
	Tracked *arr = memnew_arr(Tracked, 0);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(memarr_len(arr), 0u);
	memdelete_arr(arr); // ASan would flag a leak or a bad free
	EXPECT_EQ(Tracked::constructed, 0);
	EXPECT_EQ(Tracked::destroyed, 0);
}

TEST(MemoryTest, FailedArrayAllocationReportsAndGivesNull) {
	ErrorCapture capture;
	EXPECT_EQ(memnew_arr(uint8_t, IMPOSSIBLE_BYTES), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "alloc_static");
	EXPECT_EQ(capture.reports[1].function, "memnew_arr_template");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"mem\" is null.");
}

TEST(MemoryTest, MemnewConstructsWithArgumentsAndMemdeleteDestroys) {
	WithArgs *w = memnew(WithArgs(3, 4));
	EXPECT_EQ(w->a, 3);
	EXPECT_EQ(w->b, 4);
	memdelete(w);

	Tracked::constructed = Tracked::destroyed = 0;
	Tracked *t = memnew(Tracked);
	EXPECT_EQ(Tracked::constructed, 1);
	memdelete(t);
	EXPECT_EQ(Tracked::destroyed, 1);
}

TEST(MemoryTest, DefaultAllocatorUsesPlainBlocks) {
	void *p = DefaultAllocator::alloc(16);
	ASSERT_NE(p, nullptr);
	memset(p, 1, 16);
	DefaultAllocator::free(p);
}

struct Huge {
	uint8_t bytes[IMPOSSIBLE_BYTES];
};

TEST(MemoryDeathTest, MemnewOfAnImpossibleObjectStops) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH({ (void)memnew(Huge); }, "Out of memory while constructing an object");
}

TEST(MemoryTest, PaddedSizePastTheAddressSpaceIsAFailedAllocation) {
	ErrorCapture capture;
	EXPECT_EQ(Memory::alloc_static(SIZE_MAX - 4, true), nullptr);
	EXPECT_EQ(Memory::alloc_static_zeroed(SIZE_MAX, true), nullptr);
	void *p = Memory::alloc_static(8, true);
	EXPECT_EQ(Memory::realloc_static(p, SIZE_MAX - 15, true), nullptr);
	EXPECT_EQ(*Memory::get_size_word(p), 8u);
	Memory::free_static(p, true);
	EXPECT_EQ(capture.errors(), std::vector<std::string>(3, "Parameter \"mem\" is null."));
}
