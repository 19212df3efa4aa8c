#include "core/math/aabb.h"
#include "core/math/plane.h"

#include "tests/test_utils.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plane_aabb_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PlaneTest, Construction) {
	EXPECT_EQ(Plane(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)), Plane(Vector3(0, 0, -1), 0));
	EXPECT_EQ(Plane(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)), Plane());
	EXPECT_EQ(Plane(Vector3(0, 2, 0), Vector3(0, 3, 0)), Plane(Vector3(0, 2, 0), 6));
	EXPECT_EQ(Plane(1, 2, 3, 4).normal, Vector3(1, 2, 3));
}

TEST(PlaneTest, PointQueries) {
	const Plane p(Vector3(0, 1, 0), 2);
	EXPECT_EQ(p.distance_to(Vector3(5, 5, 5)), 3.0f);
	EXPECT_EQ(p.get_center(), Vector3(0, 2, 0));
	EXPECT_FALSE(p.is_point_over(Vector3(1, 2, 3)));
	EXPECT_TRUE(p.is_point_over(Vector3(1, 2.5f, 3)));
	EXPECT_TRUE(p.has_point(Vector3(1, 2, 3), 0));
	const Plane ground(Vector3(0, 1, 0), 0);
	EXPECT_FALSE(ground.has_point(Vector3(0, 0.00002f, 0)));
	EXPECT_TRUE(ground.has_point(Vector3(0, 0.000005f, 0)));
	EXPECT_EQ(p.project(Vector3(4, 7, -1)), Vector3(4, 2, -1));
}

TEST(PlaneTest, NormalizationAndPerpendicular) {
	EXPECT_EQ(Plane(Vector3(0, 2, 0), 4).normalized(), Plane(Vector3(0, 1, 0), 2));
	EXPECT_EQ(Plane(Vector3(0, 0, 0), 4).normalized(), Plane(Vector3(0, 0, 0), 0));
	EXPECT_EQ(Plane(Vector3(1, 0, 0), 0).get_perpendicular_direction(), Vector3(0, 1, 0));
	EXPECT_EQ(Plane(Vector3(0, 0, 1), 0).get_perpendicular_direction(), Vector3(1, 0, 0));
	const Vector3 n = Vector3(1, 2, 3).normalized();
	EXPECT_NEAR(Plane(n, 0).get_perpendicular_direction().dot(n), 0.0f, 1e-6f);
}

TEST(PlaneTest, IntersectionsLeaveOutputsAloneOnAMiss) {
	Vector3 out(9, 9, 9);
	EXPECT_TRUE(Plane(Vector3(1, 0, 0), 1).intersect_3(Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3), &out));
	EXPECT_EQ(out, Vector3(1, 2, 3));
	out = Vector3(9, 9, 9);
	EXPECT_FALSE(Plane(Vector3(1, 0, 0), 1).intersect_3(Plane(Vector3(1, 0, 0), 2), Plane(Vector3(0, 0, 1), 3), &out));
	EXPECT_EQ(out, Vector3(9, 9, 9));
	EXPECT_TRUE(Plane(Vector3(1, 0, 0), 1).intersect_3(Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3)));

	const Plane ground(Vector3(0, 1, 0), 0);
	EXPECT_TRUE(ground.intersects_ray(Vector3(0, 5, 0), Vector3(0, -1, 0), &out));
	EXPECT_EQ(out, Vector3(0, 0, 0));
	out = Vector3(9, 9, 9);
	EXPECT_FALSE(ground.intersects_ray(Vector3(0, 5, 0), Vector3(0, 1, 0), &out));
	EXPECT_FALSE(ground.intersects_ray(Vector3(0, 5, 0), Vector3(1, 0, 0), &out));
	EXPECT_EQ(out, Vector3(9, 9, 9));
	// No output asked for: the query still answers.
	EXPECT_TRUE(ground.intersects_ray(Vector3(0, 5, 0), Vector3(0, -1, 0)));

	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, -1, 0), &out));
	EXPECT_EQ(out, Vector3(0, 0, 0));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, 0.5f, 0), &out));
	EXPECT_TRUE(ground.intersects_segment(Vector3(3, 1, 0), Vector3(3, 0, 0), &out));
	EXPECT_EQ(out, Vector3(3, 0, 0));
	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, -1, 0)));
}

TEST(PlaneTest, OperatorsAndComparisons) {
	EXPECT_EQ(-Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, -1, 0), -2));
	const Plane negated_default = -Plane();
	EXPECT_TRUE(std::signbit(negated_default.d));
	EXPECT_EQ(negated_default, Plane());
	const Plane n(Vector3(kNaN, 0, 0), 0);
	EXPECT_NE(n, n);
	EXPECT_TRUE(n.is_identical(n));
	EXPECT_TRUE(Plane(Vector3(0, 1, 0), 1).is_equal_approx(Plane(Vector3(0, 1, 0), 1.000001f)));
	EXPECT_FALSE(Plane(Vector3(0, 1, 0), Math::INF).is_finite());
}

TEST(AABBTest, MergeIntersectionAndContainment) {
	const AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
	EXPECT_EQ(unit.merge(AABB(Vector3(2, 2, 2), Vector3(1, 1, 1))), AABB(Vector3(0, 0, 0), Vector3(3, 3, 3)));
	const AABB touching(Vector3(1, 0, 0), Vector3(1, 1, 1));
	EXPECT_EQ(unit.intersection(touching), AABB(Vector3(1, 0, 0), Vector3(0, 1, 1)));
	EXPECT_FALSE(unit.intersects(touching));
	EXPECT_EQ(unit.intersection(AABB(Vector3(2, 0, 0), Vector3(1, 1, 1))), AABB());
	EXPECT_TRUE(unit.intersects(AABB(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 1))));
	EXPECT_TRUE(unit.has_point(Vector3(1, 1, 1)));
	EXPECT_FALSE(unit.has_point(Vector3(1, 1, 1.0001f)));
	EXPECT_TRUE(unit.encloses(unit));
	EXPECT_FALSE(unit.encloses(AABB(Vector3(0.5f, 0, 0), Vector3(1, 1, 1))));
	EXPECT_EQ(unit.expand(Vector3(-1, 2, 0.5f)), AABB(Vector3(-1, 0, 0), Vector3(2, 2, 1)));
	EXPECT_EQ(unit.expand(Vector3(kNaN, 2, 0.5f)), AABB(Vector3(0, 0, 0), Vector3(1, 2, 1)));
	EXPECT_EQ(unit.grow(1), AABB(Vector3(-1, -1, -1), Vector3(3, 3, 3)));
	EXPECT_EQ(AABB(Vector3(1, 1, 1), Vector3(-1, 2, -3)).abs(), AABB(Vector3(0, 1, -2), Vector3(1, 2, 3)));
}

TEST(AABBTest, ShapeQueries) {
	const AABB box(Vector3(1, 2, 3), Vector3(2, 4, 6));
	EXPECT_EQ(box.get_volume(), 48.0f);
	EXPECT_EQ(box.get_center(), Vector3(2, 4, 6));
	EXPECT_TRUE(box.has_volume());
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 0, 1)).has_volume());
	EXPECT_TRUE(AABB(Vector3(), Vector3(0, 0, 1)).has_surface());
	EXPECT_FALSE(AABB().has_surface());
	EXPECT_EQ(AABB(Vector3(), Vector3(2, 2, 1)).get_longest_axis_index(), 0);
	EXPECT_EQ(AABB(Vector3(), Vector3(1, 2, 1)).get_shortest_axis_index(), 0);
	EXPECT_EQ(box.get_longest_axis(), Vector3(0, 0, 1));
	EXPECT_EQ(box.get_longest_axis_size(), 6.0f);
	EXPECT_EQ(box.get_shortest_axis(), Vector3(1, 0, 0));
	EXPECT_EQ(box.get_shortest_axis_size(), 2.0f);
	EXPECT_EQ(AABB(Vector3(), Vector3(1, 2, 3)).get_support(Vector3(1, -1, 0)), Vector3(1, 0, 0));
	AABB e = box;
	e.set_end(Vector3(4, 4, 4));
	EXPECT_EQ(e, AABB(Vector3(1, 2, 3), Vector3(3, 2, 1)));
}

TEST(AABBTest, CornersAndEdges) {
	const AABB box(Vector3(0, 0, 0), Vector3(1, 2, 3));
	EXPECT_EQ(box.get_endpoint(0), Vector3(0, 0, 0));
	EXPECT_EQ(box.get_endpoint(4), Vector3(1, 0, 0));
	EXPECT_EQ(box.get_endpoint(3), Vector3(0, 2, 3));
	EXPECT_EQ(box.get_endpoint(7), Vector3(1, 2, 3));
	const Vector3 P = box.position, E = box.get_end();
	struct Edge {
		Vector3 from, to;
	} edges[12] = {
	    {Vector3(E.x, P.y, P.z), Vector3(P.x, P.y, P.z)},
	    {Vector3(E.x, P.y, E.z), Vector3(E.x, P.y, P.z)},
	    {Vector3(P.x, P.y, E.z), Vector3(E.x, P.y, E.z)},
	    {Vector3(P.x, P.y, P.z), Vector3(P.x, P.y, E.z)},
	    {Vector3(P.x, E.y, P.z), Vector3(E.x, E.y, P.z)},
	    {Vector3(E.x, E.y, P.z), Vector3(E.x, E.y, E.z)},
	    {Vector3(E.x, E.y, E.z), Vector3(P.x, E.y, E.z)},
	    {Vector3(P.x, E.y, E.z), Vector3(P.x, E.y, P.z)},
	    {Vector3(P.x, P.y, E.z), Vector3(P.x, E.y, E.z)},
	    {Vector3(P.x, P.y, P.z), Vector3(P.x, E.y, P.z)},
	    {Vector3(E.x, P.y, P.z), Vector3(E.x, E.y, P.z)},
	    {Vector3(E.x, P.y, E.z), Vector3(E.x, E.y, E.z)},
	};
	for (uint32_t i = 0; i < 12; i++) {
		Vector3 from, to;
		box.get_edge(i, from, to);
		EXPECT_EQ(from, edges[i].from) << "edge " << i;
		EXPECT_EQ(to, edges[i].to) << "edge " << i;
	}

	ErrorCapture capture;
	Vector3 from(9, 9, 9), to(9, 9, 9);
	box.get_edge(12, from, to);
	box.get_edge(uint32_t(-1), from, to);
	EXPECT_EQ(from, Vector3(9, 9, 9));
	EXPECT_EQ(to, Vector3(9, 9, 9));
	EXPECT_EQ(box.get_endpoint(8), Vector3());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].function, "get_edge");
	EXPECT_EQ(capture.reports[0].error, "Index p_edge = 12 is out of bounds (12 = 12).");
	EXPECT_EQ(capture.reports[2].function, "get_endpoint");
	EXPECT_EQ(capture.reports[2].error, "Method/function failed. Returning: Vector3()");
}

TEST(AABBTest, SegmentAndRayQueries) {
	const AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
	Vector3 point, normal;
	EXPECT_TRUE(unit.intersects_segment(Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), &point, &normal));
	EXPECT_EQ(point, Vector3(0, 0.5f, 0.5f));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	EXPECT_TRUE(unit.intersects_segment(Vector3(0.5f, 0.5f, 0.5f), Vector3(3, 0.5f, 0.5f), &point, &normal));
	EXPECT_EQ(point, Vector3(0.5f, 0.5f, 0.5f));
	EXPECT_EQ(normal, Vector3());
	EXPECT_FALSE(unit.intersects_segment(Vector3(2, 2, 2), Vector3(3, 3, 3)));

	bool inside = true;
	EXPECT_TRUE(unit.intersects_ray(Vector3(-1, 0.5f, 0.5f), Vector3(1, 0, 0), &inside, &point, &normal));
	EXPECT_FALSE(inside);
	EXPECT_EQ(point, Vector3(0, 0.5f, 0.5f));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	EXPECT_TRUE(unit.intersects_ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 1, 0), &inside));
	EXPECT_TRUE(inside);
	inside = true;
	EXPECT_FALSE(unit.intersects_ray(Vector3(-1, 0.5f, 0.5f), Vector3(-1, 0, 0), &inside));
	EXPECT_FALSE(inside);
	// Entering through the top face going down.
	EXPECT_TRUE(unit.intersects_ray(Vector3(0.25f, 3, 0.75f), Vector3(0, -2, 0), &inside, &point, &normal));
	EXPECT_EQ(point, Vector3(0.25f, 1, 0.75f));
	EXPECT_EQ(normal, Vector3(0, 1, 0));
	EXPECT_FALSE(unit.intersects_ray(Vector3(2, 3, 0.5f), Vector3(0, -1, 0)));
}

TEST(AABBTest, PlaneStraddling) {
	const AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
	EXPECT_TRUE(unit.intersects_plane(Plane(Vector3(1, 0, 0), 0.5f)));
	EXPECT_FALSE(unit.intersects_plane(Plane(Vector3(1, 0, 0), 2)));
	EXPECT_FALSE(unit.intersects_plane(Plane(Vector3(1, 0, 0), 1)));
}

TEST(AABBTest, Comparisons) {
	const AABB n(Vector3(kNaN, 0, 0), Vector3());
	EXPECT_NE(n, n);
	EXPECT_TRUE(n.is_identical(n));
	EXPECT_FALSE(n.is_finite());
	EXPECT_EQ(AABB(), AABB(Vector3(-0.0f, 0, 0), Vector3()));
	EXPECT_TRUE(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)).is_equal_approx(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6.00001f))));
}

} // namespace plane_aabb_tests
