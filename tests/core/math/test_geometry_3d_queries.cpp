// Closest points, barycentric weights, segment and ray hits and polygon
// clipping, as tables of hits, misses and degenerate input.

#include "core/math/geometry_3d.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <optional>

namespace test_geometry_3d_queries {

void expect_vec_near(const Vector3 &p_actual, const Vector3 &p_expected, real_t p_tolerance = 1e-5f) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance);
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance);
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance);
}

// A hit with its point and normal, or a miss.
struct Hit {
	Vector3 point, normal;
};

void expect_hit(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal, const std::optional<Hit> &p_expected) {
	ASSERT_EQ(p_hit, p_expected.has_value());
	if (p_expected) {
		expect_vec_near(p_point, p_expected->point);
		expect_vec_near(p_normal, p_expected->normal);
	}
}

TEST(Geometry3DQueriesTest, ClosestPointToSegment) {
	struct Case {
		const char *name;
		Vector3 point, a, b, capped, uncapped;
	};
	const Case cases[] = {
		{ "inside", Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0) },
		{ "before a", Vector3(-1, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 0, 0), Vector3(-1, 0, 0) },
		{ "beyond b", Vector3(3, 1, 5), Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0) },
		{ "on the segment", Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(0, 2, 2), Vector3(0, 1, 1), Vector3(0, 1, 1) },
		{ "zero length", Vector3(5, 5, 5), Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		expect_vec_near(Geometry3D::get_closest_point_to_segment(c.point, c.a, c.b), c.capped);
		expect_vec_near(Geometry3D::get_closest_point_to_segment_uncapped(c.point, c.a, c.b), c.uncapped);
	}
}

TEST(Geometry3DQueriesTest, BarycentricCoordinates) {
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	struct Case {
		const char *name;
		Vector3 point, a, b, c, expected;
	};
	const Case cases[] = {
		{ "corner a", a, a, b, c, Vector3(1, 0, 0) },
		{ "corner b", b, a, b, c, Vector3(0, 1, 0) },
		{ "corner c", c, a, b, c, Vector3(0, 0, 1) },
		{ "off the plane projects", Vector3(0.25f, 0.25f, 5), a, b, c, Vector3(0.5f, 0.25f, 0.25f) },
		{ "outside gets a negative weight", Vector3(2, 0, 0), a, b, c, Vector3(-1, 2, 0) },
		{ "collinear corners", Vector3(1, 1, 1), a, b, Vector3(2, 0, 0), Vector3(0, 0, 0) },
		{ "all corners equal", a, a, a, a, Vector3(0, 0, 0) },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		expect_vec_near(Geometry3D::get_triangle_barycentric_coords(t.point, t.a, t.b, t.c), t.expected);
	}
}

TEST(Geometry3DQueriesTest, RayAndSegmentAgainstTriangle) {
	const Vector3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
	struct Case {
		const char *name;
		bool segment;
		Vector3 from, to_or_dir;
		std::optional<Vector3> hit;
	};
	const Case cases[] = {
		{ "ray straight through", false, Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3(0, 0, 0) },
		{ "ray pointing away", false, Vector3(0, 0, 1), Vector3(0, 0, 1), std::nullopt },
		{ "ray from the back face", false, Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(0, 0, 0) },
		{ "ray direction not unit", false, Vector3(0, 0, 2), Vector3(0, 0, -4), Vector3(0, 0, 0) },
		{ "ray through an edge", false, Vector3(0, -1, 1), Vector3(0, 0, -1), Vector3(0, -1, 0) },
		{ "ray parallel to the plane", false, Vector3(0, 0, 1), Vector3(1, 0, 0), std::nullopt },
		{ "ray origin on the triangle", false, Vector3(0, 0, 0), Vector3(0, 0, -1), std::nullopt },
		{ "ray beside the triangle", false, Vector3(5, 5, 1), Vector3(0, 0, -1), std::nullopt },
		{ "segment stopping short", true, Vector3(0, 0, 1), Vector3(0, 0, 0.5f), std::nullopt },
		{ "segment crossing", true, Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3(0, 0, 0) },
		{ "segment ending on it", true, Vector3(0, 0, 1), Vector3(0, 0, 0), Vector3(0, 0, 0) },
		{ "segment starting on it", true, Vector3(0, 0, 0), Vector3(0, 0, -1), std::nullopt },
		{ "segment of zero length", true, Vector3(0, 0, 0), Vector3(0, 0, 0), std::nullopt },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		Vector3 hit(7, 7, 7);
		const bool found = t.segment ? Geometry3D::segment_intersects_triangle(t.from, t.to_or_dir, a, b, c, &hit) : Geometry3D::ray_intersects_triangle(t.from, t.to_or_dir, a, b, c, &hit);
		ASSERT_EQ(found, t.hit.has_value());
		expect_vec_near(hit, t.hit.value_or(Vector3(7, 7, 7))); // untouched on a miss
	}
}

TEST(Geometry3DQueriesTest, SegmentAgainstSphere) {
	const Vector3 centre(0, 0, 0);
	struct Case {
		const char *name;
		Vector3 from, to;
		std::optional<Hit> hit;
	};
	const Case cases[] = {
		{ "through the middle", Vector3(0, 0, 5), Vector3(0, 0, -5), Hit{ Vector3(0, 0, 1), Vector3(0, 0, 1) } },
		{ "off centre", Vector3(0.6f, 0, 5), Vector3(0.6f, 0, -5), Hit{ Vector3(0.6f, 0, 0.8f), Vector3(0.6f, 0, 0.8f) } },
		{ "from outside to the centre", Vector3(-3, 0, 0), Vector3(0, 0, 0), Hit{ Vector3(-1, 0, 0), Vector3(-1, 0, 0) } },
		{ "touching at the radius", Vector3(1, 0, 5), Vector3(1, 0, -5), std::nullopt },
		{ "starting inside", Vector3(0, 0, 0.5f), Vector3(0, 0, 5), std::nullopt },
		{ "stopping short", Vector3(0, 0, 5), Vector3(0, 0, 2), std::nullopt },
		{ "pointing away", Vector3(0, 0, 2), Vector3(0, 0, 5), std::nullopt },
		{ "zero length", Vector3(0, 0, 5), Vector3(0, 0, 5), std::nullopt },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		Vector3 point, normal;
		expect_hit(Geometry3D::segment_intersects_sphere(t.from, t.to, centre, 1.0f, &point, &normal), point, normal, t.hit);
	}
}

TEST(Geometry3DQueriesTest, SegmentAgainstCylinder) {
	struct Case {
		const char *name;
		Vector3 from, to;
		int axis;
		std::optional<Hit> hit;
	};
	const Case cases[] = {
		{ "down the axis onto the top cap", Vector3(0, 0, 5), Vector3(0, 0, 0), 2, Hit{ Vector3(0, 0, 1), Vector3(0, 0, 1) } },
		{ "through the side", Vector3(5, 0, 0), Vector3(0, 0, 0), 2, Hit{ Vector3(1, 0, 0), Vector3(1, 0, 0) } },
		{ "through the side above the middle", Vector3(0, -5, 0.5f), Vector3(0, 5, 0.5f), 2, Hit{ Vector3(0, -1, 0.5f), Vector3(0, -1, 0) } },
		{ "along the X axis", Vector3(5, 0, 0), Vector3(0, 0, 0), 0, Hit{ Vector3(1, 0, 0), Vector3(1, 0, 0) } },
		{ "starting inside hits at the start", Vector3(0.5f, 0, 0.5f), Vector3(5, 0, 0.5f), 2, Hit{ Vector3(0.5f, 0, 0.5f), Vector3(0, 0, 1) } },
		{ "passing over the top", Vector3(5, 0, 3), Vector3(-5, 0, 3), 2, std::nullopt },
		{ "passing beside it", Vector3(5, 5, 0), Vector3(5, -5, 0), 2, std::nullopt },
		{ "passing beside it on the far side", Vector3(-5, 5, 0), Vector3(-5, -5, 0), 2, std::nullopt },
		{ "stopping short", Vector3(5, 0, 0), Vector3(2, 0, 0), 2, std::nullopt },
		{ "zero length", Vector3(0, 0, 0), Vector3(0, 0, 0), 2, std::nullopt },
		{ "zero length checks no axis", Vector3(0, 0, 0), Vector3(0, 0, 0), 7, std::nullopt },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		ErrorCapture capture;
		Vector3 point, normal;
		expect_hit(Geometry3D::segment_intersects_cylinder(t.from, t.to, 2.0f, 1.0f, &point, &normal, t.axis), point, normal, t.hit);
		EXPECT_EQ(capture.count(), 0u);
	}

	struct BadAxis {
		int axis;
		const char *error;
	};
	const BadAxis bad[] = {
		{ -1, "Condition \"p_cylinder_axis < 0\" is true. Returning: false" },
		{ 3, "Condition \"p_cylinder_axis > 2\" is true. Returning: false" },
	};
	for (const BadAxis &t : bad) {
		ErrorCapture capture;
		EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(0, 0, 5), Vector3(0, 0, 0), 2.0f, 1.0f, nullptr, nullptr, t.axis));
		EXPECT_EQ(capture.errors(), std::vector<std::string>{ t.error });
	}
}

TEST(Geometry3DQueriesTest, SegmentAgainstConvex) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	struct Case {
		const char *name;
		Vector3 from, to;
		std::optional<Hit> hit;
	};
	const Case cases[] = {
		{ "entering through +X", Vector3(5, 0, 0), Vector3(0, 0, 0), Hit{ Vector3(1, 0, 0), Vector3(1, 0, 0) } },
		{ "entering through -Z at a slant", Vector3(0, 0, -3), Vector3(0.5f, 0, 1), Hit{ Vector3(0.25f, 0, -1), Vector3(0, 0, -1) } },
		{ "parallel and outside a face", Vector3(5, 2, 0), Vector3(-5, 2, 0), std::nullopt },
		{ "starting inside", Vector3(0, 0, 0), Vector3(5, 0, 0), std::nullopt },
		{ "stopping short", Vector3(5, 0, 0), Vector3(3, 0, 0), std::nullopt },
		{ "missing a corner", Vector3(3, 0, 0), Vector3(0, 3, 0), std::nullopt },
		{ "zero length", Vector3(5, 0, 0), Vector3(5, 0, 0), std::nullopt },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		Vector3 point, normal;
		expect_hit(Geometry3D::segment_intersects_convex(t.from, t.to, box.ptr(), int(box.size()), &point, &normal), point, normal, t.hit);
	}
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(5, 0, 0), Vector3(0, 0, 0), nullptr, 0));

	// The entry plane's normal is handed back as stored.
	const Plane scaled(Vector3(2, 0, 0), 2);
	Vector3 point, normal;
	ASSERT_TRUE(Geometry3D::segment_intersects_convex(Vector3(5, 0, 0), Vector3(0, 0, 0), &scaled, 1, &point, &normal));
	expect_vec_near(normal, Vector3(2, 0, 0));
}

TEST(Geometry3DQueriesTest, ClipPolygon) {
	const Plane x_plane(Vector3(1, 0, 0), 0);
	const Vector<Vector3> square = { Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0) };
	struct Case {
		const char *name;
		Vector<Vector3> polygon;
		Vector<Vector3> expected;
	};
	const Case cases[] = {
		{ "square cut in half", square, { Vector3(-1, -1, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(-1, 1, 0) } },
		{ "starting in front", { Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(-1, -1, 0) }, { Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(-1, 1, 0), Vector3(-1, -1, 0) } },
		{ "vertices on the plane make no crossings", { Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0) }, { Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0) } },
		{ "all in front or on", { Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }, {} },
		{ "empty", {}, {} },
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		const Vector<Vector3> clipped = Geometry3D::clip_polygon(t.polygon, x_plane);
		ASSERT_EQ(clipped.size(), t.expected.size());
		for (int64_t i = 0; i < clipped.size(); i++) {
			expect_vec_near(clipped[i], t.expected[i]);
		}
	}

	// Nothing in front: the same data comes back, not a copy.
	const Vector<Vector3> behind = { Vector3(-1, -1, 0), Vector3(0, 0, 0), Vector3(-1, 1, 0) };
	const Vector<Vector3> kept = Geometry3D::clip_polygon(behind, x_plane);
	EXPECT_EQ(kept.ptr(), behind.ptr());
}

} // namespace test_geometry_3d_queries
