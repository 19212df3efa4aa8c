#include "core/math/face3.h"
#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace test_geometry_3d {

void expect_vec_near(const Vector3 &p_actual, const Vector3 &p_expected, real_t p_tolerance = 1e-5f) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance);
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance);
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance);
}

TEST(Geometry3DTest, ClosestPointsBetweenSegments) {
	struct Case {
		const char *name;
		Vector3 p1, p2, q1, q2, on_p, on_q;
	};
	const Case cases[] = {
		{ "crossing", Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(0, 0, 1) },
		{ "parallel", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(0, 1, 0) },
		{ "point against segment", Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(-1, 1, 0), Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(0, 1, 0) },
		{ "beyond both ends", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 0), Vector3(3, 5, 0), Vector3(1, 0, 0), Vector3(3, 1, 0) },
		{ "end of first, middle of second", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, -1, 1), Vector3(2, 1, 1), Vector3(1, 0, 0), Vector3(2, 0, 1) },
		{ "both points", Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(4, 5, 6), Vector3(1, 2, 3), Vector3(4, 5, 6) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Vector3 on_p, on_q;
		Geometry3D::get_closest_points_between_segments(c.p1, c.p2, c.q1, c.q2, on_p, on_q);
		expect_vec_near(on_p, c.on_p);
		expect_vec_near(on_q, c.on_q);
	}
}

// The least distance between two segments, from the minima on the four edges
// of the parameter square and the free minimum, in long double.
long double segment_distance_oracle(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2) {
	typedef long double L;
	const L p[3] = { L(p_p2.x) - p_p1.x, L(p_p2.y) - p_p1.y, L(p_p2.z) - p_p1.z };
	const L q[3] = { L(p_q2.x) - p_q1.x, L(p_q2.y) - p_q1.y, L(p_q2.z) - p_q1.z };
	const L r[3] = { L(p_p1.x) - p_q1.x, L(p_p1.y) - p_q1.y, L(p_p1.z) - p_q1.z };
	auto dot = [](const L *p_u, const L *p_v) { return p_u[0] * p_v[0] + p_u[1] * p_v[1] + p_u[2] * p_v[2]; };
	const L a = dot(p, p), b = dot(p, q), c = dot(q, q), d = dot(p, r), e = dot(q, r);
	auto distance = [&](L p_s, L p_t) {
		L sum = 0;
		for (int i = 0; i < 3; i++) {
			const L v = r[i] + p_s * p[i] - p_t * q[i];
			sum += v * v;
		}
		return std::sqrt(sum);
	};
	auto clamp01 = [](L p_v) { return std::min<L>(1, std::max<L>(0, p_v)); };
	L best = std::numeric_limits<L>::infinity();
	const L det = a * c - b * b;
	if (det > 0) {
		const L s = (b * e - c * d) / det, t = (a * e - b * d) / det;
		if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
			best = distance(s, t);
		}
	}
	for (L end : { 0.0L, 1.0L }) {
		best = std::min(best, distance(end, c > 0 ? clamp01((b * end + e) / c) : 0));
		best = std::min(best, distance(a > 0 ? clamp01((b * end - d) / a) : 0, end));
	}
	return best;
}

// The pair must lie on the segments and be as close as the true closest pair.
void expect_closest_pair(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2) {
	Vector3 on_p, on_q;
	Geometry3D::get_closest_points_between_segments(p_p1, p_p2, p_q1, p_q2, on_p, on_q);
	const double scale = 1.0 + p_p1.distance_to(p_p2) + p_q1.distance_to(p_q2);
	EXPECT_NEAR(p_p1.distance_to(on_p) + on_p.distance_to(p_p2), p_p1.distance_to(p_p2), 1e-5 * scale);
	EXPECT_NEAR(p_q1.distance_to(on_q) + on_q.distance_to(p_q2), p_q1.distance_to(p_q2), 1e-5 * scale);
	EXPECT_NEAR(on_p.distance_to(on_q), double(segment_distance_oracle(p_p1, p_p2, p_q1, p_q2)), 1e-5 * scale);
}

TEST(Geometry3DTest, ClosestPointsBetweenNearlyParallelSegments) {
	struct Case {
		Vector3 p1, p2, q1, q2;
	};
	// Single-precision determinants of these are all rounding noise.
	const Case cases[] = {
		{ Vector3(-9.80899239f, -1.06969488f, 3.47561789f), Vector3(-4.61623335f, -6.99043512f, -7.47437572f), Vector3(-3.71505284f, -9.47487354f, 0.277529925f), Vector3(-11.0167522f, -1.14953804f, 15.6746531f) },
		{ Vector3(0.735193253f, -5.41590118f, 6.49264336f), Vector3(-9.39494419f, -7.4781146f, -2.63184071f), Vector3(-10.1688786f, -8.81524086f, -3.0416863f), Vector3(-2.01219273f, -7.15476704f, 4.3052578f) },
		{ Vector3(-1.37602329f, 8.98281479f, -7.58344269f), Vector3(4.65108776f, -7.99050426f, -0.379637718f), Vector3(-0.613505602f, 4.3934803f, -7.35250711f), Vector3(-10.1374168f, 31.2143555f, -18.7358055f) },
		{ Vector3(-5.73956823f, -6.29710674f, -7.74183416f), Vector3(-0.805733681f, 0.531045914f, 8.06569672f), Vector3(2.57027507f, 4.39661312f, 21.4247894f), Vector3(-6.88561535f, -8.68981361f, -8.87097549f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.p1.x);
		expect_closest_pair(c.p1, c.p2, c.q1, c.q2);
	}
	// The reported pair: 6.60 apart, not 10.06.
	Vector3 on_p, on_q;
	Geometry3D::get_closest_points_between_segments(cases[0].p1, cases[0].p2, cases[0].q1, cases[0].q2, on_p, on_q);
	EXPECT_NEAR(on_p.distance_to(on_q), 6.5953f, 1e-3f);

	// Random segments, general and nearly parallel to each other.
	std::mt19937 rng(11);
	std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
	for (int i = 0; i < 2000; i++) {
		SCOPED_TRACE(i);
		const Vector3 p1(coord(rng), coord(rng), coord(rng));
		const Vector3 p2(coord(rng), coord(rng), coord(rng));
		Vector3 q1(coord(rng), coord(rng), coord(rng));
		Vector3 q2(coord(rng), coord(rng), coord(rng));
		if (i % 2 == 1) {
			q1 = p1 + (p2 - p1) * (coord(rng) * 0.2f) + q1 * 0.03f;
			q2 = q1 + (p2 - p1) * (coord(rng) * 0.2f);
		}
		expect_closest_pair(p1, p2, q1, q2);
	}
}

TEST(Geometry3DTest, TriangleHits) {
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	Vector3 hit(9, 9, 9);
	EXPECT_TRUE(Geometry3D::segment_intersects_triangle(Vector3(0.25f, 0.25f, 1), Vector3(0.25f, 0.25f, -1), a, b, c, &hit));
	expect_vec_near(hit, Vector3(0.25f, 0.25f, 0));
	// Either winding.
	EXPECT_TRUE(Geometry3D::segment_intersects_triangle(Vector3(0.25f, 0.25f, -1), Vector3(0.25f, 0.25f, 1), a, c, b));

	hit = Vector3(9, 9, 9);
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(0.25f, 0.25f, 1), Vector3(0.25f, 0.25f, 0.5f), a, b, c, &hit));
	EXPECT_EQ(hit, Vector3(9, 9, 9)); // Untouched on a miss.
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(2, 2, 1), Vector3(2, 2, -1), a, b, c));
	// Starting on the triangle is not a hit (t <= 1e-5).
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(0.25f, 0.25f, 0), Vector3(0.25f, 0.25f, -1), a, b, c));
	// A zero-length segment and a degenerate triangle never hit.
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(0.25f, 0.25f, 0), Vector3(0.25f, 0.25f, 0), a, b, c));
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(0.25f, 0, 1), Vector3(0.25f, 0, -1), a, b, b));

	EXPECT_TRUE(Geometry3D::ray_intersects_triangle(Vector3(0.25f, 0.25f, 5), Vector3(0, 0, -0.1f), a, b, c, &hit));
	expect_vec_near(hit, Vector3(0.25f, 0.25f, 0));
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.25f, 0.25f, 5), Vector3(0, 0, 1), a, b, c));
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.25f, 0.25f, 5), Vector3(), a, b, c));
}

TEST(Geometry3DTest, PlaneBuilders) {
	Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	ASSERT_EQ(box.size(), 6);
	EXPECT_EQ(box[0], Plane(Vector3(1, 0, 0), 1));
	EXPECT_EQ(box[3], Plane(Vector3(0, -1, 0), 2));
	EXPECT_EQ(box[5], Plane(Vector3(0, 0, -1), 3));

	Vector<Plane> cylinder = Geometry3D::build_cylinder_planes(1, 2, 4, 1);
	ASSERT_EQ(cylinder.size(), 6);
	const Vector3 lateral[4] = { Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(-1, 0, 0) };
	for (int i = 0; i < 4; i++) {
		expect_vec_near(cylinder[i].normal, lateral[i]);
		EXPECT_EQ(cylinder[i].d, 1.0f);
		EXPECT_EQ(cylinder[i].normal.y, 0.0f);
	}
	EXPECT_EQ(cylinder[4], Plane(Vector3(0, 1, 0), 1));
	EXPECT_EQ(cylinder[5], Plane(Vector3(0, -1, 0), 1));
	EXPECT_EQ(Geometry3D::build_cylinder_planes(1, 2, 0, 2).size(), 2);

	EXPECT_EQ(Geometry3D::build_capsule_planes(1, 2, 8, 2, 2).size(), 40);
	EXPECT_EQ(Geometry3D::build_capsule_planes(1, 2, 8, 0, 2).size(), 8);
	EXPECT_EQ(Geometry3D::build_capsule_planes(1, 2, 0, 3, 2).size(), 0);
	// The last ring is the plane across each end, once per side.
	Vector<Plane> capsule = Geometry3D::build_capsule_planes(1, 2, 3, 1, 0);
	ASSERT_EQ(capsule.size(), 9);
	for (int side = 0; side < 3; side++) {
		expect_vec_near(capsule[side * 3 + 1].normal, Vector3(1, 0, 0));
		EXPECT_NEAR(capsule[side * 3 + 1].d, 2.0f, 1e-6f);
		expect_vec_near(capsule[side * 3 + 2].normal, Vector3(-1, 0, 0));
		EXPECT_NEAR(capsule[side * 3 + 2].d, 2.0f, 1e-6f);
	}

	for (int axis : { -1, 3 }) {
		ErrorCapture capture;
		EXPECT_TRUE(Geometry3D::build_cylinder_planes(1, 2, 4, axis).is_empty());
		EXPECT_TRUE(Geometry3D::build_capsule_planes(1, 2, 4, 2, axis).is_empty());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].function, "build_cylinder_planes");
		EXPECT_EQ(capture.reports[1].function, "build_capsule_planes");
		EXPECT_NE(capture.reports[0].error.find("p_axis"), std::string::npos);
	}
}

TEST(Geometry3DTest, ConvexMeshPoints) {
	Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	Vector<Vector3> corners = Geometry3D::compute_convex_mesh_points(box, box.size());
	ASSERT_EQ(corners.size(), 8);
	for (int sx : { -1, 1 }) {
		for (int sy : { -1, 1 }) {
			for (int sz : { -1, 1 }) {
				EXPECT_EQ(std::count(corners.begin(), corners.end(), Vector3(real_t(sx), real_t(2 * sy), real_t(3 * sz))), 1);
			}
		}
	}

	// A square pyramid: the apex is found for each triple of side planes.
	Vector<Plane> pyramid;
	pyramid.push_back(Plane(Vector3(0, -1, 0), 0));
	for (const Vector3 &n : { Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(0, 1, 1), Vector3(0, 1, -1) }) {
		pyramid.push_back(Plane(n.normalized(), n.normalized().dot(Vector3(0, 1, 0))));
	}
	Vector<Vector3> pyramid_points = Geometry3D::compute_convex_mesh_points(pyramid, pyramid.size());
	int apex = 0;
	for (const Vector3 &p : pyramid_points) {
		apex += p.is_equal_approx(Vector3(0, 1, 0)) ? 1 : 0;
	}
	EXPECT_EQ(apex, 4);
	EXPECT_EQ(pyramid_points.size(), 4 + 4);

	// A count past the end of the list uses the list.
	EXPECT_EQ(Geometry3D::compute_convex_mesh_points(box, 1000).size(), 8);
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(box, 2).is_empty());
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(box, -4).is_empty());
}

TEST(Geometry3DTest, ConvexMeshFromPlanes) {
	Geometry3D::PolyhedronData box = Geometry3D::convex_mesh_from_planes(Geometry3D::build_box_planes(Vector3(1, 2, 3)));
	EXPECT_EQ(box.faces.size(), 6);
	EXPECT_EQ(box.vertices.size(), 8);
	ASSERT_EQ(box.edges.size(), 12);
	for (const Geometry3D::PolyhedronData::Face &face : box.faces) {
		EXPECT_EQ(face.corners.size(), 4);
		for (int32_t c : face.corners) {
			EXPECT_NEAR(face.plane.distance_to(box.vertices[c]), 0.0f, 1e-4f);
		}
	}
	for (const Geometry3D::PolyhedronData::Edge &edge : box.edges) {
		EXPECT_NE(edge.second_face, -1);
		EXPECT_NE(edge.first_face, edge.second_face);
		// first_face runs the edge from first to second vertex.
		const Vector<int32_t> &corners = box.faces[edge.first_face].corners;
		bool forward = false;
		for (int64_t i = 0; i < corners.size(); i++) {
			forward = forward || (corners[i] == edge.first_vertex && corners[(i + 1) % corners.size()] == edge.second_vertex);
		}
		EXPECT_TRUE(forward);
	}

	Vector<Plane> one;
	one.push_back(Plane(Vector3(0, 1, 0), 0));
	Geometry3D::PolyhedronData open = Geometry3D::convex_mesh_from_planes(one);
	ASSERT_EQ(open.faces.size(), 1);
	EXPECT_EQ(open.vertices.size(), 4);
	ASSERT_EQ(open.edges.size(), 4);
	for (const Geometry3D::PolyhedronData::Edge &edge : open.edges) {
		EXPECT_EQ(edge.second_face, -1);
	}
	EXPECT_NEAR(open.vertices[0].distance_to(open.vertices[1]), 2048.0f, 1e-2f);
	EXPECT_TRUE(Geometry3D::convex_mesh_from_planes(Vector<Plane>()).faces.is_empty());
}

TEST(Face3Test, AreaAndPlane) {
	Face3 f(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_EQ(f.get_area(), 0.5f);
	EXPECT_EQ(f.get_plane(COUNTERCLOCKWISE), Plane(Vector3(0, 0, 1), 0));
	EXPECT_EQ(f.get_plane(CLOCKWISE), Plane(Vector3(0, 0, -1), 0));
	Face3 lifted(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
	EXPECT_EQ(lifted.get_plane(COUNTERCLOCKWISE).d, 2.0f);

	Face3 point(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3));
	EXPECT_EQ(point.get_area(), 0.0f);
	EXPECT_EQ(point.get_plane(COUNTERCLOCKWISE).normal, Vector3());
}

TEST(Face3Test, ClosestPoints) {
	Face3 f(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
	struct Case {
		Vector3 query, expected;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 5), Vector3(1, 1, 0) }, // Above the interior.
		{ Vector3(-3, -2, 1), Vector3(0, 0, 0) }, // Beyond a vertex.
		{ Vector3(9, -1, 0), Vector3(4, 0, 0) },
		{ Vector3(-1, 9, 0), Vector3(0, 4, 0) },
		{ Vector3(2, -3, 0), Vector3(2, 0, 0) }, // Beyond an edge.
		{ Vector3(-2, 1, 0), Vector3(0, 1, 0) },
		{ Vector3(3, 3, 0), Vector3(2, 2, 0) },
		{ Vector3(0, 0, 0), Vector3(0, 0, 0) },
	};
	for (const Case &c : cases) {
		expect_vec_near(f.get_closest_point_to(c.query), c.expected);
	}
	// Degenerate triangles give a point on them, not NaN.
	Face3 point(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3));
	expect_vec_near(point.get_closest_point_to(Vector3(5, 5, 5)), Vector3(1, 2, 3));
	Face3 segment(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 0));
	Vector3 on_segment = segment.get_closest_point_to(Vector3(1, 3, 0));
	EXPECT_TRUE(on_segment.is_finite());
	EXPECT_EQ(on_segment.y, 0.0f);
}

TEST(Face3Test, RandomPointsStayInside) {
	Face3 f(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 1));
	Math::seed(5);
	for (int i = 0; i < 200; i++) {
		Vector3 p = f.get_random_point_inside();
		// Inside: the closest point of the triangle is the point itself.
		expect_vec_near(f.get_closest_point_to(p), p, 1e-5f);
	}
	Face3 hit(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	Vector3 at;
	EXPECT_TRUE(hit.intersects_segment(Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, -1), &at));
	expect_vec_near(at, Vector3(0.2f, 0.2f, 0));
	EXPECT_TRUE(hit.intersects_ray(Vector3(0.2f, 0.2f, -1), Vector3(0, 0, 1), &at));
}

} // namespace test_geometry_3d
