#include "core/math/convex_hull_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace test_convex_hull_internal {

using IntPoint = ConvexHullInternal::IntPoint;
using FlatHull = ConvexHullInternal::FlatHull;

FlatHull hull_of(std::vector<IntPoint> p_points) {
	for (size_t i = 0; i < p_points.size(); i++) {
		p_points[i].index = int32_t(i);
	}
	std::sort(p_points.begin(), p_points.end(), [](const IntPoint &a, const IntPoint &b) {
		if (a.y != b.y) {
			return a.y < b.y;
		}
		if (a.x != b.x) {
			return a.x < b.x;
		}
		return a.z < b.z;
	});
	ConvexHullInternal builder;
	builder.build(p_points.data(), int32_t(p_points.size()));
	FlatHull flat;
	builder.flatten(flat);
	return flat;
}

struct Face {
	std::vector<int32_t> corners;
	int64_t normal[3] = {};
};

// Walks every face: from a half-edge to its reverse, then that entry's next.
std::vector<Face> faces_of(const FlatHull &p_hull, std::vector<int> &r_face_of_edge) {
	std::vector<Face> faces;
	r_face_of_edge.assign(p_hull.edges.size(), -1);
	for (size_t f = 0; f < p_hull.faces.size(); f++) {
		Face face;
		int32_t start = p_hull.faces[f];
		int32_t h = start;
		int guard = 0;
		do {
			EXPECT_EQ(r_face_of_edge[h], -1) << "half-edge in two faces";
			r_face_of_edge[h] = int(f);
			face.corners.push_back(p_hull.edges[h].target);
			int32_t r = h + p_hull.edges[h].reverse;
			h = r + p_hull.edges[r].next;
		} while (h != start && ++guard < 100000);
		// Newell normal: robust for polygons with more than three corners.
		for (size_t i = 0; i < face.corners.size(); i++) {
			const IntPoint &a = p_hull.vertices[face.corners[i]];
			const IntPoint &b = p_hull.vertices[face.corners[(i + 1) % face.corners.size()]];
			face.normal[0] += (int64_t(a.y) - b.y) * (int64_t(a.z) + b.z);
			face.normal[1] += (int64_t(a.z) - b.z) * (int64_t(a.x) + b.x);
			face.normal[2] += (int64_t(a.x) - b.x) * (int64_t(a.y) + b.y);
		}
		faces.push_back(face);
	}
	return faces;
}

int64_t side_of(const Face &p_face, const FlatHull &p_hull, const IntPoint &p_point) {
	const IntPoint &o = p_hull.vertices[p_face.corners[0]];
	return p_face.normal[0] * (int64_t(p_point.x) - o.x) + p_face.normal[1] * (int64_t(p_point.y) - o.y) + p_face.normal[2] * (int64_t(p_point.z) - o.z);
}

// Structural and geometric checks that hold for every hull with volume.
void check_solid_hull(const FlatHull &p_hull, const std::vector<IntPoint> &p_points) {
	const int64_t v = int64_t(p_hull.vertices.size());
	const int64_t e = int64_t(p_hull.edges.size()) / 2;
	const int64_t f = int64_t(p_hull.faces.size());
	EXPECT_EQ(v - e + f, 2);

	for (size_t i = 0; i < p_hull.edges.size(); i++) {
		const ConvexHullInternal::FlatHalfEdge &h = p_hull.edges[i];
		EXPECT_EQ(h.reverse, (i % 2 == 0) ? 1 : -1);
		int32_t r = int32_t(i) + h.reverse;
		EXPECT_EQ(p_hull.edges[r].reverse, -h.reverse);
		EXPECT_NE(h.target, p_hull.edges[r].target);
	}

	std::vector<int> face_of_edge;
	std::vector<Face> faces = faces_of(p_hull, face_of_edge);
	for (int owner : face_of_edge) {
		EXPECT_GE(owner, 0) << "half-edge without a face";
	}
	for (const Face &face : faces) {
		EXPECT_GE(face.corners.size(), 3u);
		// Corners run counter-clockwise seen from outside: every point lies
		// on or behind the face.
		for (const IntPoint &p : p_points) {
			EXPECT_LE(side_of(face, p_hull, p), 0);
		}
		for (int32_t c : face.corners) {
			EXPECT_EQ(side_of(face, p_hull, p_hull.vertices[c]), 0) << "face not planar";
		}
	}
	// Neighbouring faces are never coplanar: they would have been merged.
	for (size_t i = 0; i < p_hull.edges.size(); i += 2) {
		const Face &a = faces[face_of_edge[i]];
		const Face &b = faces[face_of_edge[i + 1]];
		int64_t cross_x = a.normal[1] * b.normal[2] - a.normal[2] * b.normal[1];
		int64_t cross_y = a.normal[2] * b.normal[0] - a.normal[0] * b.normal[2];
		int64_t cross_z = a.normal[0] * b.normal[1] - a.normal[1] * b.normal[0];
		EXPECT_FALSE(cross_x == 0 && cross_y == 0 && cross_z == 0) << "coplanar neighbours";
	}
}

TEST(ConvexHullInternalTest, ExactRatiosCompareWithoutRounding) {
	using Ratio = ConvexHullInternal::ExactRatio;
	EXPECT_LT(Ratio(1, 3).compare(Ratio(1, 2)), 0);
	EXPECT_EQ(Ratio(2, 4).compare(Ratio(-1, -2)), 0);
	EXPECT_GT(Ratio(-1, 3).compare(Ratio(-1, 2)), 0);
	EXPECT_LT(Ratio(-1, 0).compare(Ratio(-5, 1)), 0);
	EXPECT_TRUE(Ratio(-1, 0).is_negative_infinity());
	EXPECT_TRUE(Ratio(5, -0).is_negative_infinity() == false);
	EXPECT_TRUE(Ratio(0, 0).is_undefined());
	EXPECT_FALSE(Ratio(0, 7).is_undefined());
	// Values whose products need all 128 bits.
	const int64_t big = (int64_t(1) << 62) + 1;
	EXPECT_LT(Ratio(big - 1, big).compare(Ratio(big, big + 1)), 0);
	EXPECT_EQ(Ratio(big, big).compare(Ratio(1, 1)), 0);
	EXPECT_GT(Ratio(INT64_MIN, -1).compare(Ratio(INT64_MAX, 1)), 0);
}

TEST(ConvexHullInternalTest, DegenerateInputs) {
	// One point, or duplicates of it: one vertex, nothing else.
	FlatHull one = hull_of({ { 5, 5, 5 }, { 5, 5, 5 }, { 5, 5, 5 } });
	EXPECT_EQ(one.vertices.size(), 1u);
	EXPECT_TRUE(one.edges.empty());
	EXPECT_TRUE(one.faces.empty());

	// A vertical pair: one edge pair and one two-cornered face.
	FlatHull pair = hull_of({ { 0, 0, 0 }, { 0, 0, 9 } });
	EXPECT_EQ(pair.vertices.size(), 2u);
	EXPECT_EQ(pair.edges.size(), 2u);
	EXPECT_EQ(pair.faces.size(), 1u);

	// Collinear points keep only the two ends.
	FlatHull line = hull_of({ { 0, 0, 0 }, { 3, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } });
	EXPECT_EQ(line.vertices.size(), 2u);
	EXPECT_EQ(line.edges.size(), 2u);
	EXPECT_EQ(line.faces.size(), 1u);

	// Two single vertices merged: one edge pair, no face of area.
	FlatHull three = hull_of({ { 0, 0, 0 }, { 4, 4, 0 }, { 4, 4, 0 } });
	EXPECT_EQ(three.vertices.size(), 2u);
	EXPECT_EQ(three.edges.size(), 2u);
}

TEST(ConvexHullInternalTest, PlanarSquareHasTwoOppositeFaces) {
	FlatHull square = hull_of({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 5, 5, 0 } });
	EXPECT_EQ(square.vertices.size(), 4u);
	EXPECT_EQ(square.edges.size(), 8u);
	ASSERT_EQ(square.faces.size(), 2u);
	std::vector<int> face_of_edge;
	std::vector<Face> faces = faces_of(square, face_of_edge);
	EXPECT_EQ(faces[0].corners.size(), 4u);
	EXPECT_EQ(faces[1].corners.size(), 4u);
	EXPECT_EQ(faces[0].normal[2], -faces[1].normal[2]);
	EXPECT_NE(faces[0].normal[2], 0);
}

TEST(ConvexHullInternalTest, ClassicSolids) {
	struct Case {
		const char *name;
		std::vector<IntPoint> points;
		size_t vertices, edges, faces;
	};
	const Case cases[] = {
		{ "tetrahedron", { { 0, 0, 0 }, { 100, 0, 0 }, { 0, 100, 0 }, { 0, 0, 100 } }, 4, 6, 4 },
		{ "cube with inner points", { { 0, 0, 0 }, { 50, 0, 0 }, { 0, 50, 0 }, { 50, 50, 0 }, { 0, 0, 50 }, { 50, 0, 50 }, { 0, 50, 50 }, { 50, 50, 50 }, { 25, 25, 25 }, { 10, 20, 30 }, { 25, 25, 0 } }, 8, 12, 6 },
		{ "octahedron", { { -9, 0, 0 }, { 9, 0, 0 }, { 0, -9, 0 }, { 0, 9, 0 }, { 0, 0, -9 }, { 0, 0, 9 } }, 6, 12, 8 },
		{ "square pyramid", { { 0, 0, 0 }, { 20, 0, 0 }, { 20, 20, 0 }, { 0, 20, 0 }, { 10, 10, 15 } }, 5, 8, 5 },
		{ "prism with duplicates", { { 0, 0, 0 }, { 30, 0, 0 }, { 0, 30, 0 }, { 0, 0, 40 }, { 30, 0, 40 }, { 0, 30, 40 }, { 30, 0, 40 }, { 0, 0, 0 } }, 6, 9, 5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FlatHull hull = hull_of(c.points);
		EXPECT_EQ(hull.vertices.size(), c.vertices);
		EXPECT_EQ(hull.edges.size() / 2, c.edges);
		EXPECT_EQ(hull.faces.size(), c.faces);
		check_solid_hull(hull, c.points);
	}
}

TEST(ConvexHullInternalTest, RandomCloudsGiveClosedConvexGraphs) {
	std::mt19937 rng(12345);
	for (int round = 0; round < 60; round++) {
		// Small ranges force many coplanar and collinear configurations.
		int range = (round % 3 == 0) ? 4 : ((round % 3 == 1) ? 50 : 10216);
		std::uniform_int_distribution<int32_t> coord(-range, range);
		int count = 4 + round * 5;
		std::vector<IntPoint> points;
		for (int i = 0; i < count; i++) {
			points.push_back({ coord(rng), coord(rng), coord(rng) });
		}
		SCOPED_TRACE(round);
		FlatHull hull = hull_of(points);
		check_solid_hull(hull, points);
	}
}

TEST(ConvexHullInternalTest, PointsOnASphereAreAllVertices) {
	std::vector<IntPoint> points;
	for (int i = -3; i <= 3; i++) {
		for (int j = -3; j <= 3; j++) {
			for (int k = -3; k <= 3; k++) {
				if (i * i + j * j + k * k == 9 || i * i + j * j + k * k == 0) {
					points.push_back({ i * 1000, j * 1000, k * 1000 });
				}
			}
		}
	}
	FlatHull hull = hull_of(points);
	check_solid_hull(hull, points);
	EXPECT_EQ(hull.vertices.size(), points.size() - 1); // All but the centre.
}

} // namespace test_convex_hull_internal
