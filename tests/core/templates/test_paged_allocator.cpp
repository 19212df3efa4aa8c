#include "core/templates/paged_allocator.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

namespace test_paged_allocator {

struct Slot {
	uint64_t words[3];
};

TEST(PagedAllocatorTest, HandsOutTheNewPageBackwardsAndReusesTheLastFreed) {
	PagedAllocator<Slot> pool;
	EXPECT_EQ(pool.get_page_size(), 4096u);
	Slot *first = pool.alloc();
	EXPECT_EQ(pool.get_pages_allocated(), 1u);
	Slot *second = pool.alloc();
	// Slot 4095 of page 0, then slot 4094.
	EXPECT_EQ(second, first - 1);
	pool.free(first);
	EXPECT_EQ(pool.alloc(), first);
	pool.free(second);
	pool.free(first);
	EXPECT_EQ(pool.get_allocs_available(), 4096u);
}

TEST(PagedAllocatorTest, AddsAPageWhenEverySlotIsInUse) {
	PagedAllocator<Slot> pool;
	std::vector<Slot *> slots;
	for (int i = 0; i < 4096; i++) {
		slots.push_back(pool.alloc());
	}
	EXPECT_EQ(pool.get_pages_allocated(), 1u);
	EXPECT_EQ(std::set<Slot *>(slots.begin(), slots.end()).size(), 4096u);
	slots.push_back(pool.alloc());
	EXPECT_EQ(pool.get_pages_allocated(), 2u);
	for (Slot *slot : slots) {
		pool.free(slot);
	}
	EXPECT_EQ(pool.get_allocs_available(), 2u * 4096u);
}

TEST(PagedAllocatorTest, SmallPagesFollowTheConfiguredGeometry) {
	PagedAllocator<Slot> pool(4);
	std::vector<Slot *> slots;
	for (int i = 0; i < 9; i++) {
		slots.push_back(pool.alloc());
	}
	EXPECT_EQ(pool.get_pages_allocated(), 3u);
	EXPECT_EQ(std::set<Slot *>(slots.begin(), slots.end()).size(), 9u);
	for (Slot *slot : slots) {
		pool.free(slot);
	}
}

TEST(PagedAllocatorTest, ConfigureIsRefusedOncePagesExist) {
	PagedAllocator<Slot> pool;
	pool.configure(8);
	EXPECT_EQ(pool.get_page_size(), 8u);
	Slot *slot = pool.alloc();
	ErrorCapture capture;
	pool.configure(16);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"page_pool != nullptr\" is true.");
	EXPECT_EQ(capture.reports[0].function, "configure");
	EXPECT_EQ(pool.get_page_size(), 8u);
	pool.free(slot);
}

TEST(PagedAllocatorTest, SlotsInUseAtDestructionAreReportedAndKept) {
	// Static storage keeps the kept pages reachable for the leak checker.
	alignas(PagedAllocator<Slot>) static unsigned char storage[sizeof(PagedAllocator<Slot>)];
	PagedAllocator<Slot> *pool = new (storage) PagedAllocator<Slot>();
	Slot *leaked = pool->alloc();
	leaked->words[0] = 42;
	ErrorCapture capture;
	pool->~PagedAllocator<Slot>();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, std::string("Pages in use exist at exit in PagedAllocator: ") + typeid(Slot).name());
	EXPECT_EQ(capture.reports[0].function, "~PagedAllocator");
	// The page was kept, so the slot is still readable.
	EXPECT_EQ(leaked->words[0], 42u);
}

TEST(PagedAllocatorTest, ConcurrentUseNeverHandsOutOneSlotTwice) {
	PagedAllocator<Slot> pool(64);
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 2000;
	std::vector<std::vector<Slot *>> taken(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&pool, &taken, t]() {
			for (int i = 0; i < PER_THREAD; i++) {
				Slot *slot = pool.alloc();
				slot->words[0] = uint64_t(t);
				if (i % 3 == 0) {
					pool.free(slot);
				} else {
					taken[t].push_back(slot);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	std::set<Slot *> unique;
	for (int t = 0; t < THREADS; t++) {
		for (Slot *slot : taken[t]) {
			EXPECT_EQ(slot->words[0], uint64_t(t));
			unique.insert(slot);
		}
	}
	size_t total = 0;
	for (const std::vector<Slot *> &list : taken) {
		total += list.size();
	}
	EXPECT_EQ(unique.size(), total);
	for (const std::vector<Slot *> &list : taken) {
		for (Slot *slot : list) {
			pool.free(slot);
		}
	}
}

} // namespace test_paged_allocator
