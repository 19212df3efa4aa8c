#include "servers/rendering/renderer_scene_cull.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace test_renderer_scene_cull_results {

static std::vector<uint64_t> ids_of(const PagedArray<RID> &p_array) {
	std::vector<uint64_t> out;
	for (uint64_t i = 0; i < p_array.size(); i++) {
		out.push_back(p_array[i].get_id());
	}
	std::sort(out.begin(), out.end());
	return out;
}

// Per-thread lists merged into the main one keep every element once, for
// sizes around page boundaries on both sides.
TEST(SceneCullResultTest, MergingPerThreadListsKeepsEveryElement) {
	PagedArrayPool<RID> pool(8);
	const struct {
		uint64_t dst;
		uint64_t src;
	} cases[] = {{0, 0}, {0, 5}, {3, 0}, {3, 4}, {3, 6}, {8, 8}, {7, 9}, {13, 21}, {16, 1}, {1, 16}};
	for (const auto &c : cases) {
		PagedArray<RID> dst;
		PagedArray<RID> src;
		dst.set_page_pool(&pool);
		src.set_page_pool(&pool);
		std::vector<uint64_t> expected;
		for (uint64_t i = 0; i < c.dst; i++) {
			dst.push_back(RID::from_uint64(1000 + i));
			expected.push_back(1000 + i);
		}
		for (uint64_t i = 0; i < c.src; i++) {
			src.push_back(RID::from_uint64(5000 + i));
			expected.push_back(5000 + i);
		}
		dst.merge_unordered(src);
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(ids_of(dst), expected) << c.dst << " + " << c.src;
		EXPECT_EQ(src.size(), 0u);
		// Appending after a merge still works and every page is accounted for.
		dst.push_back(RID::from_uint64(9999));
		EXPECT_EQ(dst.size(), c.dst + c.src + 1);
		const uint32_t pages_needed = uint32_t((dst.size() + 7) / 8);
		EXPECT_EQ(pool.get_pages_in_use(), pages_needed) << c.dst << " + " << c.src;
		dst.reset();
		src.reset();
		EXPECT_EQ(pool.get_pages_in_use(), 0u);
	}
}

TEST(SceneCullResultTest, MergeRefusesArraysOfAnotherPool) {
	PagedArrayPool<RID> pool_a(8);
	PagedArrayPool<RID> pool_b(8);
	PagedArray<RID> a;
	PagedArray<RID> b;
	a.set_page_pool(&pool_a);
	b.set_page_pool(&pool_b);
	b.push_back(RID::from_uint64(1));
	ErrorCapture capture;
	a.merge_unordered(b);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"page_pool != p_array.page_pool\" is true."});
	EXPECT_EQ(a.size(), 0u);
	EXPECT_EQ(b.size(), 1u);

	// A pool is not changed while pages are held.
	b.set_page_pool(&pool_a);
	EXPECT_EQ(capture.errors().back(), "Condition \"max_pages_used > 0\" is true.");
}

} // namespace test_renderer_scene_cull_results
