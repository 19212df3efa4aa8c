// Point, segment and polygon queries, the Delaunay triangulation, the convex
// hull and grid lines, and their script face.

#include "core/math/geometry_2d.h"

#include "core/config/engine.h"
#include "core/core_bind.h"
#include "core/register_core_types.h"
#include "tests/core/object/test_object_call.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

using namespace test_object_call;

namespace test_geometry_2d_queries {

TEST(Geometry2DQueries, CirclesAndSegments) {
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(3, 4), Vector2(), 5));
	EXPECT_FALSE(Geometry2D::is_point_in_circle(Vector2(3, 4.01f), Vector2(), 5));
	struct Case {
		Vector2 from, to;
		real_t expected;
	};
	const Case cases[] = {
	    {Vector2(0, 0), Vector2(10, 0), 0.4f},
	    {Vector2(5, 0), Vector2(10, 0), 0.2f}, // leaves from the centre
	    {Vector2(4.5f, 0), Vector2(5.5f, 0), -1}, // wholly inside
	    {Vector2(5, 0), Vector2(5, 0), -1}, // no length
	    {Vector2(0, 3), Vector2(10, 3), -1},
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(Geometry2D::segment_intersects_circle(c.from, c.to, Vector2(5, 0), 1), c.expected, 1e-6) << c.from.x;
	}
}

TEST(Geometry2DQueries, SegmentAndLineCrossings) {
	Vector2 at;
	EXPECT_TRUE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(2, 0), Vector2(2, -1), Vector2(2, 1), &at));
	EXPECT_EQ(at, Vector2(2, 0));
	EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(3, 0), &at)); // collinear
	EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(1, 1), Vector2(1, 1), Vector2(0, 0), Vector2(2, 2), &at));
	EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(2, 0), Vector2(3, -1), Vector2(3, 1), &at));
	EXPECT_TRUE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(4, 0), Vector2(0, 1), at));
	EXPECT_EQ(at, Vector2(4, 4));
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 0), Vector2(0, 0), Vector2(2, 0), at)); // the same line
}

TEST(Geometry2DQueries, ClosestPoints) {
	struct Case {
		Vector2 p1, q1, p2, q2, c1, c2;
	};
	const Case cases[] = {
	    {Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1), Vector2(0, 0), Vector2(0, 0)},
	    {Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(3, 0), Vector2(1, 0), Vector2(1, 0)}, // parallel
	    {Vector2(0, 0), Vector2(0, 0), Vector2(5, 5), Vector2(5, 5), Vector2(0, 0), Vector2(5, 5)},
	    {Vector2(0, 0), Vector2(4, 0), Vector2(2, 3), Vector2(2, 3), Vector2(2, 0), Vector2(2, 3)},
	    {Vector2(0, 0), Vector2(1, 0), Vector2(3, 1), Vector2(3, 5), Vector2(1, 0), Vector2(3, 1)},
	};
	for (const Case &c : cases) {
		Vector2 c1, c2;
		Geometry2D::get_closest_points_between_segments(c.p1, c.q1, c.p2, c.q2, c1, c2);
		EXPECT_TRUE(c1.is_equal_approx(c.c1) && c2.is_equal_approx(c.c2)) << c1.x << "," << c1.y << " " << c2.x << "," << c2.y;
	}
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(-3, 1), Vector2(0, 0), Vector2(4, 0)), Vector2(0, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(9, 1), Vector2(0, 0), Vector2(4, 0)), Vector2(4, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(1, 1), Vector2(0, 0), Vector2(4, 0)), Vector2(1, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(1, 1), Vector2(2, 2), Vector2(2, 2)), Vector2(2, 2));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(9, 1), Vector2(0, 0), Vector2(4, 0)), Vector2(9, 0));
}

TEST(Geometry2DQueries, TrianglesAndPolygons) {
	struct Case {
		Vector2 point, a, b, c;
		bool inside;
	};
	const Case cases[] = {
	    {Vector2(1, 1), Vector2(0, 0), Vector2(0, 10), Vector2(10, 0), true},
	    {Vector2(1, 1), Vector2(0, 0), Vector2(10, 0), Vector2(0, 10), true},
	    {Vector2(9, 9), Vector2(0, 0), Vector2(10, 0), Vector2(0, 10), false},
	    // On an edge the winding decides.
	    {Vector2(5, 0), Vector2(0, 0), Vector2(0, 10), Vector2(10, 0), true},
	    {Vector2(5, 0), Vector2(0, 0), Vector2(10, 0), Vector2(0, 10), false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::is_point_in_triangle(c.point, c.a, c.b, c.c), c.inside) << c.point.x << "," << c.point.y;
	}
	const Vector<Vector2> square = {Vector2(0, 0), Vector2(0, 10), Vector2(10, 10), Vector2(10, 0)};
	EXPECT_TRUE(Geometry2D::is_polygon_clockwise({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise({Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(0, 0)}));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise({Vector2(0, 0), Vector2(1, 0)}));
	struct PolygonCase {
		Vector2 point;
		bool inside;
	};
	const PolygonCase polygon_cases[] = {
	    {Vector2(5, 5), true}, {Vector2(0, 5), true}, {Vector2(0, 0), true}, {Vector2(11, 5), false}, {Vector2(-1, 5), false},
	};
	for (const PolygonCase &c : polygon_cases) {
		EXPECT_EQ(Geometry2D::is_point_in_polygon(c.point, square), c.inside) << c.point.x << "," << c.point.y;
	}
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0, 0), {Vector2(0, 0), Vector2(1, 1)}));
}

TEST(Geometry2DQueries, DelaunayTrianglesHaveEmptyCircumcircles) {
	EXPECT_TRUE(Geometry2D::triangulate_delaunay({Vector2(0, 0), Vector2(1, 0)}).is_empty());
	const Vector<Geometry2D::Triangle> square = Geometry2D::triangulate_delaunay({Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4), Vector2(2, 2)});
	EXPECT_EQ(square.size(), 4);

	Vector<Vector2> points;
	uint32_t seed = 12345;
	for (int i = 0; i < 40; i++) {
		seed = seed * 1664525u + 1013904223u;
		const real_t x = real_t(seed >> 16 & 1023);
		seed = seed * 1664525u + 1013904223u;
		points.push_back(Vector2(x, real_t(seed >> 16 & 1023)));
	}
	const Vector<Geometry2D::Triangle> triangles = Geometry2D::triangulate_delaunay(points);
	// A full triangulation of n points with h on the hull has 2n - 2 - h
	// triangles; the finite bounding triangle may cost a few thin ones at
	// the hull, never more.
	const int hull = Geometry2D::convex_hull(points).size() - 1;
	EXPECT_LE(triangles.size(), 2 * points.size() - 2 - hull);
	EXPECT_GE(triangles.size(), 2 * points.size() - 2 - hull - 4);
	for (const Geometry2D::Triangle &t : triangles) {
		EXPECT_LT(t.points[0], t.points[1]);
		EXPECT_LT(t.points[1], t.points[2]);
		const Vector2 a = points[t.points[0]], b = points[t.points[1]], c = points[t.points[2]];
		// In-circle determinant, in doubles: no other point strictly inside.
		for (int i = 0; i < points.size(); i++) {
			double m[3][3];
			const Vector2 corners[3] = {a, b, c};
			for (int r = 0; r < 3; r++) {
				const double dx = double(corners[r].x) - points[i].x, dy = double(corners[r].y) - points[i].y;
				m[r][0] = dx;
				m[r][1] = dy;
				m[r][2] = dx * dx + dy * dy;
			}
			double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
			const double orientation = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
			if (orientation < 0) {
				det = -det;
			}
			EXPECT_LE(det, 1e-6) << "point " << i << " inside a triangle's circle";
		}
	}
}

TEST(Geometry2DQueries, ConvexHullIsClosedAndDropsInnerAndCollinearPoints) {
	const Vector<Point2> hull = Geometry2D::convex_hull({Vector2(2, 2), Vector2(0, 0), Vector2(4, 0), Vector2(2, 0), Vector2(4, 4), Vector2(0, 4), Vector2(1, 3)});
	const Vector<Point2> expected = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4), Vector2(0, 0)};
	EXPECT_EQ(hull, expected);
	EXPECT_TRUE(Geometry2D::convex_hull(Vector<Point2>()).is_empty());
	EXPECT_EQ(Geometry2D::convex_hull({Vector2(3, 1)}), Vector<Point2>({Vector2(3, 1)}));
}

TEST(Geometry2DQueries, GridLinesIncludeBothEnds) {
	struct Case {
		Point2i from, to;
		Vector<Point2i> cells;
	};
	const Case cases[] = {
	    {Point2i(0, 0), Point2i(0, 0), {Point2i(0, 0)}},
	    {Point2i(0, 0), Point2i(3, 1), {Point2i(0, 0), Point2i(1, 0), Point2i(2, 1), Point2i(3, 1)}},
	    {Point2i(0, 0), Point2i(-2, -2), {Point2i(0, 0), Point2i(-1, -1), Point2i(-2, -2)}},
	    {Point2i(1, 0), Point2i(1, 3), {Point2i(1, 0), Point2i(1, 1), Point2i(1, 2), Point2i(1, 3)}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::bresenham_line(c.from, c.to), c.cells) << c.to.x << "," << c.to.y;
	}
}

TEST(Geometry2DQueries, TriangulatedPolygonsIndexTheirPoints) {
	const Vector<Vector2> l_shape = {Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 2)};
	const Vector<int32_t> indices = Geometry2D::triangulate_polygon(l_shape);
	ASSERT_EQ(indices.size(), 12);
	real_t area = 0;
	for (int i = 0; i < indices.size(); i += 3) {
		const Vector2 a = l_shape[indices[i]], b = l_shape[indices[i + 1]], c = l_shape[indices[i + 2]];
		area += Math::abs((b - a).cross(c - a)) / 2;
	}
	EXPECT_FLOAT_EQ(area, 3);
}

// -- the script singleton --

class Geometry2DScriptTest : public ::testing::Test {
protected:
	::Engine engine;
	Object *bind = nullptr;

	void SetUp() override {
		register_core_types();
		bind = engine.get_singleton_object("Geometry2D");
	}
	void TearDown() override { unregister_core_types(); }
};

TEST_F(Geometry2DScriptTest, ResultsCrossAsScriptValues) {
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(call_ok(bind, "segment_intersects_segment", {Vector2(0, 0), Vector2(2, 0), Vector2(2, -1), Vector2(2, 1)}), Variant(Vector2(2, 0)));
	EXPECT_EQ(call_ok(bind, "line_intersects_line", {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 0)}), Variant());
	const Array cells = call_ok(bind, "bresenham_line", {Vector2i(0, 0), Vector2i(2, 0)});
	EXPECT_EQ(cells.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	EXPECT_EQ(cells.size(), 3);
	const PackedInt32Array triangles = call_ok(bind, "triangulate_delaunay", {PackedVector2Array({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)})});
	EXPECT_EQ(triangles, PackedInt32Array({0, 1, 2}));
	const Array merged = call_ok(bind, "merge_polygons", {PackedVector2Array({Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)}), PackedVector2Array({Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3)})});
	EXPECT_EQ(merged.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));
	EXPECT_EQ(merged.size(), 1);
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Geometry2D", "offset_polyline", &info));
	EXPECT_EQ(String(info.arguments[2].class_name), "Geometry2D.PolyJoinType");
	EXPECT_EQ(String(info.arguments[3].class_name), "Geometry2D.PolyEndType");
}

TEST_F(Geometry2DScriptTest, AtlasRefusalsGiveAnEmptyResult) {
	struct Case {
		PackedVector2Array sizes;
		int points;
		Vector2i size;
		size_t reports;
	};
	const Case cases[] = {
	    {PackedVector2Array(), 0, Vector2i(), 1},
	    {PackedVector2Array({Vector2(0.9f, 5)}), 0, Vector2i(), 1},
	    // Wider than the widest atlas: refused with a report.
	    {PackedVector2Array({Vector2(5000, 2)}), 0, Vector2i(), 1},
	    {PackedVector2Array({Vector2(2, 2), Vector2(2, 2)}), 2, Vector2i(2, 4), 0},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const Dictionary result = call_ok(bind, "make_atlas", {c.sizes});
		EXPECT_EQ(result.keys(), Array({"points", "size"}));
		EXPECT_EQ(PackedVector2Array(result["points"]).size(), c.points);
		EXPECT_EQ(Vector2i(result["size"]), c.size);
		EXPECT_EQ(capture.count(), c.reports);
	}
}

} // namespace test_geometry_2d_queries
