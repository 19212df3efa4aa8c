// Delaunay tetrahedralization: known small cases, degenerate input, and the
// Delaunay properties on scattered points.

#include "core/math/delaunay_3d.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace test_delaunay_3d {

using Tetra = std::array<uint32_t, 4>;

std::vector<Tetra> tetrahedralize(const Vector<Vector3> &p_points) {
	std::vector<Tetra> out;
	for (const Delaunay3D::TetraIndices &tetra : Delaunay3D::build_delaunay_tetrahedra(p_points)) {
		out.push_back({ tetra.points[0], tetra.points[1], tetra.points[2], tetra.points[3] });
	}
	return out;
}

Vector<Vector3> lattice(int p_side) {
	Vector<Vector3> points;
	for (int x = 0; x < p_side; x++) {
		for (int y = 0; y < p_side; y++) {
			for (int z = 0; z < p_side; z++) {
				points.push_back(Vector3(x, y, z));
			}
		}
	}
	return points;
}

const Vector<Vector3> corner_tetra = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };

Vector<Vector3> with(const Vector<Vector3> &p_points, const Vector3 &p_extra) {
	Vector<Vector3> points = p_points;
	points.push_back(p_extra);
	return points;
}

TEST(Delaunay3DTest, KnownSmallCases) {
	struct Case {
		const char *name;
		Vector<Vector3> points;
		std::vector<Tetra> expected;
	};
	const Case cases[] = {
		{ "corner tetrahedron", corner_tetra, { { 0, 1, 2, 3 } } },
		{ "a fifth point on the circumsphere", with(corner_tetra, Vector3(1, 1, 1)), { { 0, 1, 2, 3 }, { 1, 2, 3, 4 } } },
		{ "unit cube", lattice(2), { { 0, 1, 2, 4 }, { 1, 2, 3, 4 }, { 1, 3, 4, 5 }, { 2, 3, 4, 6 }, { 3, 4, 5, 6 }, { 3, 5, 6, 7 } } },
		{ "the last of two equal points is kept", with(corner_tetra, Vector3(0, 0, 0)), { { 1, 2, 3, 4 } } },
		{ "points that snap together count as equal", with(corner_tetra, Vector3(0.00001f, 0, 0)), { { 1, 2, 3, 4 } } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(tetrahedralize(c.points), c.expected) << c.name;
	}

	const std::vector<Tetra> grid = tetrahedralize(lattice(3));
	ASSERT_EQ(grid.size(), 48u);
	const std::vector<Tetra> first(grid.begin(), grid.begin() + 4);
	EXPECT_EQ(first, (std::vector<Tetra>{ { 0, 1, 3, 9 }, { 1, 3, 4, 9 }, { 1, 2, 4, 10 }, { 1, 4, 9, 10 } }));
}

TEST(Delaunay3DTest, DegenerateInputGivesNothing) {
	struct Case {
		const char *name;
		Vector<Vector3> points;
	};
	const Case cases[] = {
		{ "empty", {} },
		{ "one point", { Vector3(1, 2, 3) } },
		{ "three points", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) } },
		{ "a plane parallel to two axes", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(0.5f, 0.3f, 0) } },
		{ "a slanted plane", { Vector3(0, 0, 0), Vector3(1, 0, 1), Vector3(0, 1, 1), Vector3(1, 1, 2), Vector3(0.5f, 0.5f, 1) } },
		{ "one line", { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3), Vector3(4, 4, 4) } },
		{ "one position", { Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2) } },
		{ "three distinct positions", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0) } },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(tetrahedralize(c.points).empty()) << c.name;
	}
}

double signed_volume(const Vector<Vector3> &p_points, const Tetra &p_tetra) {
	const Vector3 &a = p_points[p_tetra[0]];
	const double u[3] = { double(p_points[p_tetra[1]].x) - a.x, double(p_points[p_tetra[1]].y) - a.y, double(p_points[p_tetra[1]].z) - a.z };
	const double v[3] = { double(p_points[p_tetra[2]].x) - a.x, double(p_points[p_tetra[2]].y) - a.y, double(p_points[p_tetra[2]].z) - a.z };
	const double w[3] = { double(p_points[p_tetra[3]].x) - a.x, double(p_points[p_tetra[3]].y) - a.y, double(p_points[p_tetra[3]].z) - a.z };
	return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
}

// Centre and squared radius of the sphere through the four corners, in double.
void circumsphere(const Vector<Vector3> &p_points, const Tetra &p_tetra, double r_center[3], double &r_radius2) {
	const Vector3 &a = p_points[p_tetra[0]];
	double rows[3][3], rhs[3];
	for (int i = 0; i < 3; i++) {
		const Vector3 &p = p_points[p_tetra[i + 1]];
		rows[i][0] = double(p.x) - a.x;
		rows[i][1] = double(p.y) - a.y;
		rows[i][2] = double(p.z) - a.z;
		rhs[i] = 0.5 * (rows[i][0] * rows[i][0] + rows[i][1] * rows[i][1] + rows[i][2] * rows[i][2]);
	}
	const auto det3 = [](const double m[3][3]) {
		return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
	};
	const double det = det3(rows);
	double offset[3];
	for (int k = 0; k < 3; k++) {
		double replaced[3][3];
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				replaced[i][j] = j == k ? rhs[i] : rows[i][j];
			}
		}
		offset[k] = det3(replaced) / det;
	}
	r_center[0] = a.x + offset[0];
	r_center[1] = a.y + offset[1];
	r_center[2] = a.z + offset[2];
	r_radius2 = offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2];
}

TEST(Delaunay3DTest, ScatteredPointsFillTheirHullWithEmptySpheres) {
	std::mt19937 random(20261217);
	std::uniform_real_distribution<float> unit(0.05f, 0.95f);
	for (int round = 0; round < 3; round++) {
		SCOPED_TRACE(round);
		// The cube's corners make the hull the unit cube.
		Vector<Vector3> points = lattice(2);
		for (int i = 0; i < 40; i++) {
			points.push_back(Vector3(unit(random), unit(random), unit(random)));
		}
		const std::vector<Tetra> tetras = tetrahedralize(points);
		ASSERT_FALSE(tetras.empty());

		double total = 0.0;
		for (const Tetra &tetra : tetras) {
			for (int k = 0; k < 4; k++) {
				ASSERT_LT(tetra[k], uint32_t(points.size()));
				if (k > 0) {
					EXPECT_LT(tetra[k - 1], tetra[k]);
				}
			}
			const double volume = std::fabs(signed_volume(points, tetra));
			EXPECT_GT(volume, 0.0);
			total += volume;

			double center[3], radius2;
			circumsphere(points, tetra, center, radius2);
			for (int64_t i = 0; i < points.size(); i++) {
				if (i == tetra[0] || i == tetra[1] || i == tetra[2] || i == tetra[3]) {
					continue;
				}
				const double dx = points[i].x - center[0], dy = points[i].y - center[1], dz = points[i].z - center[2];
				// Relative slack for the snapped lattice the decisions are made on.
				EXPECT_GE(dx * dx + dy * dy + dz * dz, radius2 * (1.0 - 1e-4)) << "point " << i << " inside a circumsphere";
			}
		}
		// Only slivers thinner than 0.001 may be left out.
		EXPECT_NEAR(total, 1.0, 1e-3);
	}
}

} // namespace test_delaunay_3d
