#include "core/math/dynamic_bvh.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace test_dynamic_bvh {

void *tag(intptr_t p_value) {
	return reinterpret_cast<void *>(p_value);
}

AABB unit_box(real_t p_x, real_t p_y = 0, real_t p_z = 0) {
	return AABB(Vector3(p_x, p_y, p_z), Vector3(1, 1, 1));
}

std::vector<intptr_t> box_hits(const DynamicBVH &p_tree, const AABB &p_box) {
	std::vector<intptr_t> hits;
	p_tree.query_box(p_box, [&](void *p_data) {
		hits.push_back(reinterpret_cast<intptr_t>(p_data));
		return false;
	});
	return hits;
}

std::vector<intptr_t> segment_hits(const DynamicBVH &p_tree, const Vector3 &p_from, const Vector3 &p_to) {
	std::vector<intptr_t> hits;
	p_tree.query_segment(p_from, p_to, [&](void *p_data) {
		hits.push_back(reinterpret_cast<intptr_t>(p_data));
		return false;
	});
	std::sort(hits.begin(), hits.end());
	return hits;
}

bool overlaps_closed(const AABB &p_a, const AABB &p_b) {
	for (int i = 0; i < 3; i++) {
		if (p_a.position[i] > p_b.position[i] + p_b.size[i] || p_b.position[i] > p_a.position[i] + p_a.size[i]) {
			return false;
		}
	}
	return true;
}

const AABB EVERYTHING(Vector3(-1e6f, -1e6f, -1e6f), Vector3(2e6f, 2e6f, 2e6f));

TEST(DynamicBVHTest, InsertionShapesTheTree) {
	DynamicBVH tree;
	EXPECT_TRUE(tree.is_empty());
	tree.insert(unit_box(0), tag(1));
	EXPECT_EQ(box_hits(tree, EVERYTHING), std::vector<intptr_t>({ 1 }));

	// The second insert makes an internal root: old leaf first, new second.
	// A walk visits the second child first.
	tree.insert(unit_box(10), tag(2));
	EXPECT_EQ(box_hits(tree, EVERYTHING), std::vector<intptr_t>({ 2, 1 }));

	// Equidistant from both children: it joins the second child's subtree.
	tree.insert(unit_box(5), tag(3));
	EXPECT_EQ(box_hits(tree, EVERYTHING), std::vector<intptr_t>({ 3, 2, 1 }));
	EXPECT_EQ(tree.get_leaf_count(), 3);
	int32_t height = 0;
	EXPECT_TRUE(tree.validate(&height));
	EXPECT_EQ(height, 3);
}

TEST(DynamicBVHTest, BoxQueriesCountTouchingAndStopOnRequest) {
	DynamicBVH tree;
	for (int i = 0; i < 10; i++) {
		tree.insert(unit_box(real_t(i * 2)), tag(i));
	}
	// Touches box 1 (x 2..3) at x = 3 and box 2 (x 4..5) at x = 4.
	std::vector<intptr_t> hits = box_hits(tree, AABB(Vector3(3, 0, 0), Vector3(1, 1, 1)));
	std::sort(hits.begin(), hits.end());
	EXPECT_EQ(hits, std::vector<intptr_t>({ 1, 2 }));

	int calls = 0;
	tree.query_box(EVERYTHING, [&](void *) {
		calls++;
		return true;
	});
	EXPECT_EQ(calls, 1);

	DynamicBVH empty;
	EXPECT_TRUE(box_hits(empty, EVERYTHING).empty());
}

TEST(DynamicBVHTest, UpdatesIgnoreMovesWithinTolerance) {
	DynamicBVH tree;
	DynamicBVH::LeafID a = tree.insert(AABB(Vector3(100, 100, 100), Vector3(1, 1, 1)), tag(1));
	tree.insert(unit_box(0), tag(2));
	// Every component within 1e-5 of the stored one (relative to 100 here).
	EXPECT_FALSE(tree.update(a, AABB(Vector3(100.0005f, 100, 100), Vector3(1, 1, 1))));
	// The stored box still starts at 100: a query ending before 100.0005 finds it.
	EXPECT_EQ(box_hits(tree, AABB(Vector3(99.9f, 100, 100), Vector3(0.1003f, 0.1f, 0.1f))), std::vector<intptr_t>({ 1 }));
	EXPECT_TRUE(tree.update(a, unit_box(50)));
	EXPECT_TRUE(box_hits(tree, unit_box(100)).empty());
	EXPECT_EQ(box_hits(tree, unit_box(50)), std::vector<intptr_t>({ 1 }));
	EXPECT_TRUE(tree.validate());
}

TEST(DynamicBVHTest, RemovalAndIndex) {
	DynamicBVH tree;
	tree.set_index(3);
	EXPECT_EQ(tree.get_index(), 3u);
	DynamicBVH::LeafID only = tree.insert(unit_box(0), tag(1));
	{
		ErrorCapture capture;
		tree.set_index(4);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"bvh_root != nullptr\" is true.");
	}
	EXPECT_EQ(tree.get_index(), 3u);
	tree.remove(only);
	EXPECT_TRUE(tree.is_empty());
	EXPECT_EQ(tree.get_leaf_count(), 0);

	DynamicBVH::LeafID a = tree.insert(unit_box(0), tag(1));
	tree.insert(unit_box(5), tag(2));
	tree.remove(a);
	EXPECT_EQ(box_hits(tree, EVERYTHING), std::vector<intptr_t>({ 2 }));
	int32_t height = 0;
	EXPECT_TRUE(tree.validate(&height));
	EXPECT_EQ(height, 1);

	{
		ErrorCapture capture;
		EXPECT_FALSE(tree.update(DynamicBVH::LeafID(), unit_box(1)));
		tree.remove(DynamicBVH::LeafID());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!p_id.is_valid()\" is true. Returning: false");
		EXPECT_EQ(capture.reports[1].error, "Condition \"!p_id.is_valid()\" is true.");
	}

	tree.clear();
	EXPECT_TRUE(tree.is_empty());
	tree.set_index(9);
	EXPECT_EQ(tree.get_index(), 9u);
}

TEST(DynamicBVHTest, SegmentQueries) {
	DynamicBVH tree;
	for (int i = 0; i < 8; i++) {
		tree.insert(unit_box(real_t(i * 3), 0, 0), tag(i));
	}
	EXPECT_EQ(segment_hits(tree, Vector3(-1, 0.5f, 0.5f), Vector3(7.5f, 0.5f, 0.5f)), std::vector<intptr_t>({ 0, 1, 2 }));
	EXPECT_EQ(segment_hits(tree, Vector3(9.5f, 5, 0.5f), Vector3(9.5f, -5, 0.5f)), std::vector<intptr_t>({ 3 }));
	EXPECT_TRUE(segment_hits(tree, Vector3(-1, 5, 0.5f), Vector3(30, 5, 0.5f)).empty());
	// Diagonal through boxes 0 and 1 only.
	EXPECT_EQ(segment_hits(tree, Vector3(0.5f, 0.5f, 0.5f), Vector3(3.5f, 0.6f, 0.6f)), std::vector<intptr_t>({ 0, 1 }));
	// A point segment finds only boxes that hold the point strictly inside.
	EXPECT_EQ(segment_hits(tree, Vector3(3.5f, 0.5f, 0.5f), Vector3(3.5f, 0.5f, 0.5f)), std::vector<intptr_t>({ 1 }));
	EXPECT_TRUE(segment_hits(tree, Vector3(3.0f, 0.5f, 0.5f), Vector3(3.0f, 0.5f, 0.5f)).empty());
}

TEST(DynamicBVHTest, ConvexQueries) {
	DynamicBVH tree;
	for (int i = 0; i < 8; i++) {
		tree.insert(unit_box(real_t(i * 3), 0, 0), tag(i));
	}
	// The slab 2 <= x <= 8 (outward normals), with the corner points of the slab.
	const Plane planes[2] = { Plane(Vector3(-1, 0, 0), -2), Plane(Vector3(1, 0, 0), 8) };
	const Vector3 points[4] = { Vector3(2, -10, -10), Vector3(8, 10, 10), Vector3(2, 10, -10), Vector3(8, -10, 10) };
	std::vector<intptr_t> hits;
	tree.query_convex(planes, 2, points, 4, [&](void *p_data) {
		hits.push_back(reinterpret_cast<intptr_t>(p_data));
		return false;
	});
	std::sort(hits.begin(), hits.end());
	EXPECT_EQ(hits, std::vector<intptr_t>({ 1, 2 }));
}

TEST(DynamicBVHTest, ConvexQueryWithoutPointsReportsNothing) {
	DynamicBVH tree;
	tree.insert(unit_box(0), tag(1));
	const Plane planes[1] = { Plane(Vector3(1, 0, 0), 100) };
	int calls = 0;
	tree.query_convex(planes, 1, nullptr, 0, [&](void *) {
		calls++;
		return false;
	});
	EXPECT_EQ(calls, 0);
}

TEST(DynamicBVHTest, DeepTreesSwitchToAHeapStack) {
	DynamicBVH tree;
	// Ever further boxes attach below the last one: a chain, not a balanced tree.
	real_t x = 1.0f;
	const int count = 300;
	for (int i = 0; i < count; i++) {
		tree.insert(AABB(Vector3(x, 0, 0), Vector3(0.5f, 1, 1)), tag(i));
		x *= 1.25f;
	}
	int32_t height = 0;
	ASSERT_TRUE(tree.validate(&height));
	EXPECT_GT(height, 130);
	std::vector<intptr_t> hits = box_hits(tree, AABB(Vector3(0, 0, 0), Vector3(x * 2, 1, 1)));
	EXPECT_EQ(int(hits.size()), count);
	tree.clear(); // Post-order release without recursion.
	EXPECT_TRUE(tree.is_empty());
}

TEST(DynamicBVHTest, RandomEditsMatchABruteForceSearch) {
	std::mt19937 rng(99);
	std::uniform_real_distribution<float> pos(-50.0f, 50.0f);
	std::uniform_real_distribution<float> extent(0.1f, 6.0f);
	DynamicBVH tree;
	struct Item {
		DynamicBVH::LeafID id;
		AABB box;
		bool alive = false;
	};
	std::vector<Item> items(200);
	auto random_box = [&]() { return AABB(Vector3(pos(rng), pos(rng), pos(rng)), Vector3(extent(rng), extent(rng), extent(rng))); };

	for (int step = 0; step < 3000; step++) {
		Item &item = items[rng() % items.size()];
		if (!item.alive) {
			item.box = random_box();
			item.id = tree.insert(item.box, tag(&item - items.data()));
			item.alive = true;
		} else if (rng() % 3 == 0) {
			tree.remove(item.id);
			item.alive = false;
		} else {
			item.box = random_box();
			tree.update(item.id, item.box);
		}
		if (step % 50 == 0) {
			tree.optimize_passes(step % 100 == 0 ? -1 : 5);
		}
		if (step % 100 == 0) {
			ASSERT_TRUE(tree.validate());
			AABB query = random_box();
			query.size *= 4.0f;
			std::vector<intptr_t> expected;
			for (size_t i = 0; i < items.size(); i++) {
				if (items[i].alive && overlaps_closed(items[i].box, query)) {
					expected.push_back(intptr_t(i));
				}
			}
			std::vector<intptr_t> found = box_hits(tree, query);
			std::sort(found.begin(), found.end());
			ASSERT_EQ(found, expected) << step;
		}
	}
	int alive = 0;
	for (const Item &item : items) {
		alive += item.alive ? 1 : 0;
	}
	EXPECT_EQ(tree.get_leaf_count(), alive);

	// No passes for 0; the tree stays valid through a full round.
	tree.optimize_passes(0);
	tree.optimize_passes(-1);
	EXPECT_TRUE(tree.validate());
}

} // namespace test_dynamic_bvh
