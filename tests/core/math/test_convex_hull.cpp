#include "core/math/convex_hull.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

namespace test_convex_hull {

using Mesh = Geometry3D::PolyhedronData;

Vector<Vector3> points_of(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> out;
	for (const Vector3 &p : p_points) {
		out.push_back(p);
	}
	return out;
}

// Guarantees that hold for every hull with volume.
void check_solid(const Mesh &p_mesh, const Vector<Vector3> &p_points, real_t p_tolerance) {
	EXPECT_EQ(p_mesh.vertices.size() - p_mesh.edges.size() + p_mesh.faces.size(), 2);
	for (const Mesh::Edge &e : p_mesh.edges) {
		EXPECT_LT(e.first_vertex, e.second_vertex);
		EXPECT_NE(e.first_face, -1);
		EXPECT_NE(e.second_face, -1);
		// first_face runs along first -> second in its (clockwise) corner order
		// reversed, i.e. the walk order: check the pair appears in one direction.
		const Vector<int32_t> &a = p_mesh.faces[e.first_face].corners;
		const Vector<int32_t> &b = p_mesh.faces[e.second_face].corners;
		auto has_step = [](const Vector<int32_t> &p_ring, int32_t p_from, int32_t p_to) {
			for (int64_t i = 0; i < p_ring.size(); i++) {
				if (p_ring[i] == p_from && p_ring[(i + 1) % p_ring.size()] == p_to) {
					return true;
				}
			}
			return false;
		};
		EXPECT_TRUE(has_step(a, e.second_vertex, e.first_vertex));
		EXPECT_TRUE(has_step(b, e.first_vertex, e.second_vertex));
	}
	for (const Mesh::Face &f : p_mesh.faces) {
		ASSERT_GE(f.corners.size(), 3);
		EXPECT_NEAR(f.plane.normal.length(), 1.0f, 1e-5f);
		for (int32_t c : f.corners) {
			EXPECT_NEAR(f.plane.distance_to(p_mesh.vertices[c]), 0.0f, p_tolerance);
		}
		for (const Vector3 &p : p_points) {
			EXPECT_LE(f.plane.distance_to(p), p_tolerance);
		}
		// Clockwise seen from outside: the corner normal points inward.
		const Vector3 &p0 = p_mesh.vertices[f.corners[0]];
		const Vector3 &p1 = p_mesh.vertices[f.corners[1]];
		const Vector3 &p2 = p_mesh.vertices[f.corners[2]];
		EXPECT_GT((p0 - p2).cross(p0 - p1).dot(f.plane.normal), 0.0f);
	}
}

TEST(ConvexHullTest, EmptyInputFails) {
	Mesh mesh;
	mesh.vertices.push_back(Vector3());
	EXPECT_EQ(ConvexHullComputer::convex_hull(Vector<Vector3>(), mesh), FAILED);
	EXPECT_TRUE(mesh.vertices.is_empty());
}

TEST(ConvexHullTest, DegenerateSets) {
	Mesh mesh;
	ASSERT_EQ(ConvexHullComputer::convex_hull(points_of({ Vector3(1, 2, 3), Vector3(1, 2, 3) }), mesh), OK);
	ASSERT_EQ(mesh.vertices.size(), 1);
	EXPECT_EQ(mesh.vertices[0], Vector3(1, 2, 3));
	EXPECT_TRUE(mesh.edges.is_empty());
	EXPECT_TRUE(mesh.faces.is_empty());

	{
		ErrorCapture capture;
		ASSERT_EQ(ConvexHullComputer::convex_hull(points_of({ Vector3(0, 0, 0), Vector3(0, 5, 0), Vector3(0, 2, 0) }), mesh), OK);
		EXPECT_EQ(mesh.vertices.size(), 2);
		ASSERT_EQ(mesh.edges.size(), 1);
		EXPECT_EQ(mesh.edges[0].first_face, 0);
		EXPECT_EQ(mesh.edges[0].second_face, 0);
		ASSERT_EQ(mesh.faces.size(), 1);
		EXPECT_EQ(mesh.faces[0].corners.size(), 2);
		EXPECT_EQ(mesh.faces[0].plane, Plane());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Too few vertices per face.");
		EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
		EXPECT_EQ(capture.reports[0].function, "convex_hull");
	}

	// A flat square: two faces with the same corners in opposite orders.
	ASSERT_EQ(ConvexHullComputer::convex_hull(points_of({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1) }), mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 4);
	EXPECT_EQ(mesh.edges.size(), 4);
	ASSERT_EQ(mesh.faces.size(), 2);
	EXPECT_EQ(mesh.faces[0].plane.normal, -mesh.faces[1].plane.normal);
	EXPECT_NEAR(Math::abs(mesh.faces[0].plane.normal.y), 1.0f, 1e-6f);
	for (const Mesh::Edge &e : mesh.edges) {
		EXPECT_NE(e.second_face, -1);
	}
}

TEST(ConvexHullTest, ClassicSolids) {
	Mesh mesh;
	Vector<Vector3> tetra = points_of({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) });
	ASSERT_EQ(ConvexHullComputer::convex_hull(tetra, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 4);
	EXPECT_EQ(mesh.edges.size(), 6);
	ASSERT_EQ(mesh.faces.size(), 4);
	check_solid(mesh, tetra, 1e-5f);
	int axis_faces = 0;
	for (const Mesh::Face &f : mesh.faces) {
		if (f.plane.normal.is_equal_approx(Vector3(1, 1, 1).normalized())) {
			EXPECT_NEAR(f.plane.d, 1.0f / Math::sqrt(3.0f), 1e-5f);
		} else {
			EXPECT_NEAR(f.plane.d, 0.0f, 1e-6f);
			EXPECT_NEAR(f.plane.normal.x + f.plane.normal.y + f.plane.normal.z, -1.0f, 1e-6f);
			axis_faces++;
		}
	}
	EXPECT_EQ(axis_faces, 3);

	Vector<Vector3> cube;
	for (int i = 0; i < 8; i++) {
		cube.push_back(Vector3(real_t(i & 1), real_t((i >> 1) & 1), real_t((i >> 2) & 1)));
	}
	cube.push_back(Vector3(0.5f, 0.5f, 0.5f));
	cube.push_back(Vector3(0.2f, 0.7f, 0.1f));
	ASSERT_EQ(ConvexHullComputer::convex_hull(cube, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 8);
	EXPECT_EQ(mesh.edges.size(), 12);
	ASSERT_EQ(mesh.faces.size(), 6);
	check_solid(mesh, cube, 1e-5f);
	for (const Mesh::Face &f : mesh.faces) {
		EXPECT_EQ(f.corners.size(), 4);
		EXPECT_NEAR(f.plane.normal.abs().length_squared(), 1.0f, 1e-6f);
		EXPECT_TRUE(Math::is_zero_approx(f.plane.d) || Math::is_equal_approx(f.plane.d, 1.0f));
	}

	Vector<Vector3> octa = points_of({ Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1) });
	ASSERT_EQ(ConvexHullComputer::convex_hull(octa, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 6);
	EXPECT_EQ(mesh.edges.size(), 12);
	ASSERT_EQ(mesh.faces.size(), 8);
	check_solid(mesh, octa, 1e-5f);
	for (const Mesh::Face &f : mesh.faces) {
		EXPECT_TRUE(f.plane.normal.abs().is_equal_approx(Vector3(1, 1, 1).normalized()));
	}
}

TEST(ConvexHullTest, VerticesSitOnTheLattice) {
	// Extent 10216 along x: one lattice step per unit, so 0.6 falls back to 0.
	Mesh mesh;
	Vector<Vector3> points = points_of({ Vector3(0, 0, 0), Vector3(10216, 0, 0), Vector3(0.6f, 100, 0), Vector3(0, 0, 50) });
	ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
	bool found = false;
	for (const Vector3 &v : mesh.vertices) {
		found = found || v.is_equal_approx(Vector3(0, 100, 0));
	}
	EXPECT_TRUE(found);
}

TEST(ConvexHullTest, RandomCloudsAndNonFiniteInput) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> coord(-5.0f, 5.0f);
	for (int round = 0; round < 20; round++) {
		Vector<Vector3> points;
		for (int i = 0; i < 10 + round * 20; i++) {
			points.push_back(Vector3(coord(rng), coord(rng), coord(rng) * 0.3f));
		}
		Mesh mesh;
		ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
		// Quantization moves points by less than one step (10 / 10216).
		check_solid(mesh, points, 0.003f);
	}

	// NaN and infinite coordinates stay on the lattice instead of overflowing.
	Mesh mesh;
	Vector<Vector3> bad = points_of({ Vector3(0, 0, 0), Vector3(NAN, 1, 2), Vector3(INFINITY, 0, 1), Vector3(1, 1, 1) });
	ErrorCapture capture;
	EXPECT_EQ(ConvexHullComputer::convex_hull(bad, mesh), OK);
}

} // namespace test_convex_hull
