#include "core/templates/search_heap.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace test_search_heap {

struct HeapRecord {
	float total_estimate = 0;
	float cost_so_far = 0;
	int tag = 0;
};

TEST(SearchHeapTest, PopsLowestEstimateThenHighestCost) {
	std::mt19937 rng(7);
	std::vector<HeapRecord> records(200);
	for (size_t i = 0; i < records.size(); i++) {
		records[i] = {float(rng() % 20), float(rng() % 5), int(i)};
	}
	SearchHeap<HeapRecord> heap;
	for (HeapRecord &r : records) {
		heap.sift_up(heap.append(&r));
	}
	const SearchRecordWorse worse;
	const HeapRecord *previous = nullptr;
	size_t popped = 0;
	while (!heap.is_empty()) {
		const HeapRecord *r = heap.front();
		if (previous) {
			EXPECT_FALSE(worse(previous, r)) << "popped out of order at " << popped;
		}
		previous = r;
		heap.pop_front();
		popped++;
	}
	EXPECT_EQ(popped, records.size());
}

TEST(SearchHeapTest, ImprovedRecordIsFoundAndSiftedToTheFront) {
	HeapRecord a{5, 0, 0}, b{6, 0, 1}, c{7, 0, 2};
	SearchHeap<HeapRecord> heap;
	for (HeapRecord *r : {&a, &b, &c}) {
		heap.sift_up(heap.append(r));
	}
	c.total_estimate = 1;
	const uint32_t slot = heap.find(&c);
	ASSERT_NE(slot, UINT32_MAX);
	heap.sift_up(slot);
	EXPECT_EQ(heap.front(), &c);
	const HeapRecord outside{0, 0, 9};
	EXPECT_EQ(heap.find(&outside), UINT32_MAX);
}

} // namespace test_search_heap
