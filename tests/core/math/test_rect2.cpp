#include "core/math/rect2.h"
#include "core/math/transform_2d.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rect2_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Rect2Test, ContainmentIncludesNearEdgesOnly) {
	const Rect2 r(0, 0, 10, 10);
	struct Case {
		Vector2 point;
		bool inside;
	} cases[] = {
	    {Vector2(0, 0), true},
	    {Vector2(9.99f, 9.99f), true},
	    {Vector2(10, 5), false},
	    {Vector2(5, 10), false},
	    {Vector2(-0.01f, 5), false},
	    {Vector2(kNaN, kNaN), true}, // no comparison with NaN rejects
	    {Vector2(kNaN, 5), true},
	    {Vector2(kNaN, 11), false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(r.has_point(c.point), c.inside) << c.point.x << ", " << c.point.y;
	}
	EXPECT_FALSE(Rect2(0, 0, -5, 5).has_point(Vector2(-1, 1)));
}

TEST(Rect2Test, OverlapAndIntersection) {
	const Rect2 a(0, 0, 10, 10);
	const Rect2 touching(10, 0, 5, 5);
	EXPECT_FALSE(a.intersects(touching));
	EXPECT_TRUE(a.intersects(touching, true));
	EXPECT_EQ(a.intersection(touching), Rect2());
	EXPECT_EQ(a.intersection(Rect2(5, 5, 10, 10)), Rect2(5, 5, 5, 5));
	EXPECT_TRUE(Rect2(kNaN, kNaN, kNaN, kNaN).intersects(Rect2(100, 100, 1, 1)));
	EXPECT_TRUE(a.encloses(a));
	EXPECT_FALSE(a.encloses(Rect2(2, 2, 8, 9)));
	EXPECT_TRUE(a.encloses(Rect2(2, 2, 8, 8)));
}

TEST(Rect2Test, MergeExpandAndGrowth) {
	EXPECT_EQ(Rect2().merge(Rect2(5, 5, 1, 1)), Rect2(0, 0, 6, 6));
	EXPECT_EQ(Rect2().expand(Vector2(5, 5)), Rect2(0, 0, 5, 5));
	EXPECT_EQ(Rect2(1, 1, 2, 2).expand(Vector2(kNaN, 0)), Rect2(1, 0, 2, 3));
	const Rect2 r(0, 0, 10, 10);
	EXPECT_EQ(r.grow_side(SIDE_RIGHT, 5), Rect2(0, 0, 15, 10));
	EXPECT_EQ(r.grow_side(SIDE_LEFT, 5), Rect2(-5, 0, 15, 10));
	EXPECT_EQ(r.grow_side(SIDE_TOP, 2), Rect2(0, -2, 10, 12));
	EXPECT_EQ(r.grow_side(SIDE_BOTTOM, 2), Rect2(0, 0, 10, 12));
	EXPECT_EQ(r.grow_side(7, 5), r);
	EXPECT_EQ(r.grow(-6), Rect2(6, 6, -2, -2));
	EXPECT_EQ(r.grow(-6).abs(), Rect2(4, 4, 2, 2));
	EXPECT_EQ(r.grow_individual(1, 2, 3, 4), Rect2(-1, -2, 14, 16));
	EXPECT_EQ(Rect2(10, 10, -5, -5).abs(), Rect2(5, 5, 5, 5));
	EXPECT_EQ(Rect2(1, 1, kNaN, 2).abs().position, Vector2(1, 1));
}

TEST(Rect2Test, AreaCentreSupportAndEnd) {
	EXPECT_FALSE(Rect2(0, 0, -5, 5).has_area());
	EXPECT_EQ(Rect2(0, 0, -5, 5).get_area(), -25.0f);
	EXPECT_EQ(Rect2(1, 2, 4, 6).get_center(), Vector2(3, 5));
	EXPECT_EQ(Rect2(0, 0, 10, 10).get_support(Vector2(1, -1)), Vector2(10, 0));
	EXPECT_EQ(Rect2(0, 0, 10, 10).get_support(Vector2(0, 0)), Vector2(0, 0));
	Rect2 r(1, 1, 10, 10);
	r.set_end(Vector2(4, 4));
	EXPECT_EQ(r, Rect2(1, 1, 3, 3));
	EXPECT_EQ(r.get_end(), Vector2(4, 4));
}

TEST(Rect2Test, SegmentClipping) {
	const Rect2 unit(0, 0, 1, 1);
	Vector2 pos(-9, -9), normal(-9, -9);
	EXPECT_TRUE(unit.intersects_segment(Vector2(-1, 0.5f), Vector2(2, 0.5f), &pos, &normal));
	EXPECT_EQ(pos, Vector2(0, 0.5f));
	EXPECT_EQ(normal, Vector2(-1, 0));
	EXPECT_TRUE(unit.intersects_segment(Vector2(0.5f, 2), Vector2(0.5f, -1), &pos, &normal));
	EXPECT_EQ(pos, Vector2(0.5f, 1));
	EXPECT_EQ(normal, Vector2(0, 1));
	EXPECT_TRUE(unit.intersects_segment(Vector2(0.5f, 0.5f), Vector2(3, 3), &pos, &normal));
	EXPECT_EQ(pos, Vector2(0.5f, 0.5f));
	EXPECT_EQ(normal, Vector2(0, 0));
	pos = normal = Vector2(-9, -9);
	EXPECT_FALSE(unit.intersects_segment(Vector2(2, 0), Vector2(3, 1), &pos, &normal));
	EXPECT_EQ(pos, Vector2(-9, -9));
	EXPECT_EQ(normal, Vector2(-9, -9));
	EXPECT_TRUE(unit.intersects_segment(Vector2(-1, 0.5f), Vector2(2, 0.5f)));
}

TEST(Rect2Test, TransformedOverlap) {
	const Rect2 a(0, 0, 10, 10);
	// With the identity it agrees with plain overlap; shared edges do not count.
	const Rect2 others[] = {Rect2(10, 0, 5, 5), Rect2(5, 5, 10, 10), Rect2(-5, -5, 5, 20), Rect2(20, 20, 1, 1), Rect2(2, 2, 1, 1)};
	for (const Rect2 &b : others) {
		EXPECT_EQ(a.intersects_transformed(Transform2D(), b), a.intersects(b)) << b.position.x;
	}
	// A diamond reaching past both edges near the corner but clear of it:
	// only the projection on the rotated axes separates them.
	const Transform2D rot45(Math::PI / 4, Vector2(12.5f, 12.5f));
	EXPECT_FALSE(a.intersects_transformed(rot45, Rect2(-2, -2, 4, 4)));
	EXPECT_TRUE(a.intersects_transformed(rot45, Rect2(-5, -5, 10, 10)));
	EXPECT_TRUE(a.overlaps_transformed(Transform2D(), Rect2(5, 5, 1, 1)));
}

TEST(Rect2Test, ComparisonAndConversion) {
	EXPECT_EQ(Rect2(0, 0, 0, 1), Rect2(0, 0, 0, 1));
	const Rect2 n(0, 0, 0, kNaN);
	EXPECT_NE(n, n);
	EXPECT_TRUE(n.is_identical(n));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(Rect2(100000, 0, 0, 0).is_equal_approx(Rect2(100000.5f, 0, 0, 0)));
	EXPECT_TRUE(Rect2(0, 0, 0, 0).is_equal_approx(Rect2(0.000009f, 0, 0, 0)));
	EXPECT_FALSE(Rect2(0, 0, 0, 0).is_equal_approx(Rect2(0.00002f, 0, 0, 0)));
	EXPECT_EQ(Rect2i(Rect2(-1.7f, 2.9f, 3.5f, -0.5f)), Rect2i(-1, 2, 3, 0));
	EXPECT_EQ(Rect2(Rect2i(1, 2, 3, 4)), Rect2(1, 2, 3, 4));
}

TEST(Rect2iTest, IntegerRules) {
	const Rect2i r(0, 0, 10, 10);
	EXPECT_TRUE(r.has_point(Vector2i(9, 9)));
	EXPECT_FALSE(r.has_point(Vector2i(10, 0)));
	EXPECT_FALSE(r.intersects(Rect2i(10, 0, 5, 5)));
	EXPECT_EQ(r.intersection(Rect2i(10, 0, 5, 5)), Rect2i());
	EXPECT_EQ(r.intersection(Rect2i(5, 5, 10, 10)), Rect2i(5, 5, 5, 5));
	EXPECT_EQ(Rect2i(0, 0, -3, 3).get_center(), Vector2i(-1, 1));
	EXPECT_EQ(Rect2i(0, 0, 3, 3).get_center(), Vector2i(1, 1));
	EXPECT_EQ(Rect2i(0, 0, 65536, 65536).get_area(), 4294967296LL);
	EXPECT_EQ(Rect2i().expand(Vector2i(3, -2)), Rect2i(0, -2, 3, 2));
	EXPECT_EQ(Rect2i().merge(Rect2i(5, 5, 1, 1)), Rect2i(0, 0, 6, 6));
	EXPECT_TRUE(r.encloses(r));
	EXPECT_EQ(r.grow_side(SIDE_LEFT, 5), Rect2i(-5, 0, 15, 10));
	EXPECT_EQ(r.grow_side(9, 5), r);
	EXPECT_EQ(r.grow(-6).abs(), Rect2i(4, 4, 2, 2));
	EXPECT_EQ(r.grow_individual(1, 2, 3, 4), Rect2i(-1, -2, 14, 16));
	EXPECT_EQ(Rect2i(0, 0, INT32_MIN, 1).abs(), Rect2i(INT32_MIN, 0, INT32_MIN, 1));
	// Far corners wrap instead of overflowing.
	EXPECT_EQ(Rect2i(INT32_MAX, 0, 1, 1).get_end(), Vector2i(INT32_MIN, 1));
	Rect2i e(1, 1, 10, 10);
	e.set_end(Vector2i(4, 4));
	EXPECT_EQ(e, Rect2i(1, 1, 3, 3));
}

} // namespace rect2_tests
