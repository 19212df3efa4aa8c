#include "core/math/geometry_2d.h"
#include "core/math/polygon_partition.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace test_geometry_2d {

using Polygons = Vector<Vector<Point2>>;

Vector<Point2> poly(std::initializer_list<Point2> p_points) {
	Vector<Point2> out;
	for (const Point2 &p : p_points) {
		out.push_back(p);
	}
	return out;
}

Vector<Point2> square(real_t p_x, real_t p_y, real_t p_size) {
	return poly({ Point2(p_x, p_y), Point2(p_x + p_size, p_y), Point2(p_x + p_size, p_y + p_size), Point2(p_x, p_y + p_size) });
}

double area(const Vector<Point2> &p_polygon) {
	double sum = 0.0;
	for (int64_t i = 0; i < p_polygon.size(); i++) {
		const Point2 &a = p_polygon[i];
		const Point2 &b = p_polygon[(i + 1) % p_polygon.size()];
		sum += double(a.x) * b.y - double(a.y) * b.x;
	}
	return sum * 0.5;
}

double total_area(const Polygons &p_polygons) {
	double sum = 0.0;
	for (const Vector<Point2> &p : p_polygons) {
		sum += area(p);
	}
	return sum;
}

bool is_convex(const Vector<Point2> &p_polygon) {
	const int64_t n = p_polygon.size();
	for (int64_t i = 0; i < n; i++) {
		const Point2 &a = p_polygon[i];
		const Point2 &b = p_polygon[(i + 1) % n];
		const Point2 &c = p_polygon[(i + 2) % n];
		if ((b - a).cross(c - b) < -1e-4f) {
			return false;
		}
	}
	return n >= 3;
}

bool contains_point(const Vector<Point2> &p_polygon, const Point2 &p_point) {
	for (const Point2 &p : p_polygon) {
		if (p.is_equal_approx(p_point)) {
			return true;
		}
	}
	return false;
}

TEST(Geometry2DTest, BooleanOperationsOnSquares) {
	Polygons disjoint = Geometry2D::merge_polygons(square(0, 0, 10), square(20, 0, 10));
	EXPECT_EQ(disjoint.size(), 2);
	EXPECT_DOUBLE_EQ(total_area(disjoint), 200.0);

	Polygons merged = Geometry2D::merge_polygons(square(0, 0, 10), square(5, 5, 10));
	ASSERT_EQ(merged.size(), 1);
	EXPECT_DOUBLE_EQ(area(merged[0]), 175.0);

	Polygons clipped = Geometry2D::clip_polygons(square(0, 0, 10), square(2, 2, 4));
	ASSERT_EQ(clipped.size(), 2);
	int outlines = 0, holes = 0;
	for (const Vector<Point2> &p : clipped) {
		double a = area(p);
		if (a > 0) {
			EXPECT_DOUBLE_EQ(a, 100.0);
			outlines++;
		} else {
			EXPECT_DOUBLE_EQ(a, -16.0);
			holes++;
		}
	}
	EXPECT_EQ(outlines, 1);
	EXPECT_EQ(holes, 1);

	Polygons common = Geometry2D::intersect_polygons(square(0, 0, 10), square(5, 5, 10));
	ASSERT_EQ(common.size(), 1);
	EXPECT_DOUBLE_EQ(area(common[0]), 25.0);

	Polygons excluded = Geometry2D::exclude_polygons(square(0, 0, 10), square(5, 5, 10));
	EXPECT_EQ(excluded.size(), 2);
	EXPECT_DOUBLE_EQ(total_area(excluded), 150.0);
}

TEST(Geometry2DTest, BooleanResultsDropCollinearVertices) {
	Vector<Point2> with_midpoint = poly({ Point2(0, 0), Point2(5, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) });
	Vector<Point2> triangle = poly({ Point2(20, 0), Point2(30, 0), Point2(25, 5) });
	Polygons merged = Geometry2D::merge_polygons(with_midpoint, triangle);
	ASSERT_EQ(merged.size(), 2);
	bool saw_square = false;
	for (const Vector<Point2> &p : merged) {
		if (p.size() == 4) {
			saw_square = true;
			EXPECT_FALSE(contains_point(p, Point2(5, 0)));
		} else {
			EXPECT_EQ(p.size(), 3);
		}
	}
	EXPECT_TRUE(saw_square);
}

TEST(Geometry2DTest, PolylinesComeBackOpen) {
	Vector<Point2> inside = poly({ Point2(1, 1), Point2(5, 5), Point2(9, 1) });
	Polygons kept = Geometry2D::intersect_polyline_with_polygon(inside, square(0, 0, 10));
	ASSERT_EQ(kept.size(), 1);
	EXPECT_EQ(kept[0].size(), 3);
	EXPECT_TRUE(Geometry2D::clip_polyline_with_polygon(inside, square(0, 0, 10)).is_empty());

	// A line crossing the square: one piece inside, two outside.
	Vector<Point2> crossing = poly({ Point2(-5, 5), Point2(15, 5) });
	Polygons in = Geometry2D::intersect_polyline_with_polygon(crossing, square(0, 0, 10));
	ASSERT_EQ(in.size(), 1);
	ASSERT_EQ(in[0].size(), 2);
	EXPECT_NEAR(std::fabs(in[0][1].x - in[0][0].x), 10.0f, 1e-4f);
	Polygons out = Geometry2D::clip_polyline_with_polygon(crossing, square(0, 0, 10));
	EXPECT_EQ(out.size(), 2);
}

TEST(Geometry2DTest, Offsetting) {
	Vector<Point2> sq = square(0, 0, 10);
	Polygons same = Geometry2D::offset_polygon(sq, 0, Geometry2D::JOIN_MITER);
	ASSERT_EQ(same.size(), 1);
	EXPECT_EQ(same[0], sq);
	Polygons empty_same = Geometry2D::offset_polygon(Vector<Point2>(), 0, Geometry2D::JOIN_MITER);
	ASSERT_EQ(empty_same.size(), 1);
	EXPECT_TRUE(empty_same[0].is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(Vector<Point2>(), 1, Geometry2D::JOIN_MITER).is_empty());

	Polygons grown = Geometry2D::offset_polygon(sq, 2, Geometry2D::JOIN_MITER);
	ASSERT_EQ(grown.size(), 1);
	EXPECT_NEAR(area(grown[0]), 196.0, 1e-3);
	// Clockwise input grows all the same.
	Vector<Point2> clockwise = sq;
	clockwise.reverse();
	EXPECT_NEAR(std::fabs(total_area(Geometry2D::offset_polygon(clockwise, 2, Geometry2D::JOIN_MITER))), 196.0, 1e-3);

	Polygons rounded = Geometry2D::offset_polygon(sq, 2, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(rounded.size(), 1);
	// Chords stay within 0.25 units of the true arcs (total arc length 4 pi).
	const double true_area = 100.0 + 80.0 + M_PI * 4.0;
	EXPECT_LT(area(rounded[0]), true_area);
	EXPECT_GT(area(rounded[0]), true_area - 0.25 * 4.0 * M_PI);
	EXPECT_GE(rounded[0].size(), 8);

	Polygons shrunk = Geometry2D::offset_polygon(sq, -2, Geometry2D::JOIN_MITER);
	ASSERT_EQ(shrunk.size(), 1);
	EXPECT_NEAR(area(shrunk[0]), 36.0, 1e-3);
	EXPECT_TRUE(Geometry2D::offset_polygon(sq, -6, Geometry2D::JOIN_MITER).is_empty());

	// Out-of-range join types are square joins.
	Polygons square_join = Geometry2D::offset_polygon(sq, 2, Geometry2D::JOIN_SQUARE);
	Polygons odd_join = Geometry2D::offset_polygon(sq, 2, Geometry2D::PolyJoinType(17));
	EXPECT_EQ(odd_join, square_join);
}

TEST(Geometry2DTest, PolylineOffsetting) {
	Vector<Point2> line = poly({ Point2(0, 0), Point2(10, 0) });
	{
		ErrorCapture capture;
		EXPECT_TRUE(Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_POLYGON).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
		EXPECT_EQ(capture.reports[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	}

	Polygons butt = Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_BUTT);
	ASSERT_EQ(butt.size(), 1);
	EXPECT_NEAR(std::fabs(area(butt[0])), 20.0, 1e-3);
	Polygons squared = Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_SQUARE);
	ASSERT_EQ(squared.size(), 1);
	EXPECT_NEAR(std::fabs(area(squared[0])), 24.0, 1e-3);

	// Joined: the chain is a closed ring offset on both sides.
	Polygons ring = Geometry2D::offset_polyline(square(0, 0, 10), 1, Geometry2D::JOIN_MITER, Geometry2D::END_JOINED);
	ASSERT_EQ(ring.size(), 2);
	EXPECT_NEAR(total_area(ring), 144.0 - 64.0, 1e-3);

	// An out-of-range end type offsets the points as a closed polygon.
	Polygons as_polygon = Geometry2D::offset_polyline(square(0, 0, 10), 1, Geometry2D::JOIN_MITER, Geometry2D::PolyEndType(9));
	ASSERT_EQ(as_polygon.size(), 1);
	EXPECT_NEAR(area(as_polygon[0]), 144.0, 1e-3);
}

TEST(Geometry2DTest, CoordinatesOffTheLatticeAreRefusedWithoutThrowing) {
	Vector<Point2> huge = square(1e15f, 0, 10);
	Vector<Point2> with_nan = poly({ Point2(0, 0), Point2(NAN, 0), Point2(0, 5) });

	// Union with a refused A returns B alone.
	Polygons only_b = Geometry2D::merge_polygons(huge, square(0, 0, 10));
	ASSERT_EQ(only_b.size(), 1);
	EXPECT_DOUBLE_EQ(area(only_b[0]), 100.0);
	EXPECT_EQ(Geometry2D::merge_polygons(with_nan, square(0, 0, 10)).size(), 1);

	EXPECT_TRUE(Geometry2D::offset_polygon(huge, 1, Geometry2D::JOIN_ROUND).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(with_nan, 1, Geometry2D::JOIN_ROUND).is_empty());
	// An offset that would push the result off the lattice.
	EXPECT_TRUE(Geometry2D::offset_polygon(square(0, 0, 10), 2e13f, Geometry2D::JOIN_MITER).is_empty());

	Polygons outlines, holes;
	outlines.push_back(square(0, 0, 1));
	Polygons inputs;
	inputs.push_back(square(0, 0, 10));
	inputs.push_back(square(1e17f, 0, 10));
	Geometry2D::merge_to_outlines_and_holes(inputs, outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());
}

TEST(Geometry2DTest, MergingIntoOutlinesAndHoles) {
	Polygons outlines, holes;
	outlines.push_back(square(0, 0, 1));
	holes.push_back(square(0, 0, 1));
	Geometry2D::merge_to_outlines_and_holes(Polygons(), outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());

	Polygons two;
	two.push_back(square(0, 0, 10));
	two.push_back(square(5, 5, 10));
	Geometry2D::merge_to_outlines_and_holes(two, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	EXPECT_TRUE(holes.is_empty());
	EXPECT_DOUBLE_EQ(area(outlines[0]), 175.0);

	// Four overlapping bars make a frame: one outline, one hole.
	Polygons bars;
	bars.push_back(poly({ Point2(0, 0), Point2(10, 0), Point2(10, 2), Point2(0, 2) }));
	bars.push_back(poly({ Point2(8, 0), Point2(10, 0), Point2(10, 10), Point2(8, 10) }));
	bars.push_back(poly({ Point2(0, 8), Point2(10, 8), Point2(10, 10), Point2(0, 10) }));
	bars.push_back(poly({ Point2(0, 0), Point2(2, 0), Point2(2, 10), Point2(0, 10) }));
	Geometry2D::merge_to_outlines_and_holes(bars, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	ASSERT_EQ(holes.size(), 1);
	EXPECT_DOUBLE_EQ(area(outlines[0]), 100.0);
	EXPECT_DOUBLE_EQ(area(holes[0]), -36.0);
	EXPECT_EQ(outlines[0].size(), 4); // Collinear joins of the bars are cleaned away.
	EXPECT_EQ(holes[0].size(), 4);
}

TEST(Geometry2DTest, ConvexDecomposition) {
	// A convex polygon given clockwise is one piece, reversed.
	Vector<Point2> clockwise = square(0, 0, 4);
	clockwise.reverse();
	Polygons one = Geometry2D::decompose_polygon_in_convex(clockwise);
	ASSERT_EQ(one.size(), 1);
	Vector<Point2> expected = clockwise;
	expected.reverse();
	EXPECT_EQ(one[0], expected);

	{
		ErrorCapture capture;
		EXPECT_TRUE(Geometry2D::decompose_polygon_in_convex(poly({ Point2(0, 0), Point2(1, 1) })).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Convex decomposing failed!");
		EXPECT_EQ(capture.reports[0].function, "decompose_many_polygons_in_convex");
	}
	{
		ErrorCapture capture;
		EXPECT_TRUE(Geometry2D::decompose_many_polygons_in_convex(Polygons(), Polygons()).is_empty());
		EXPECT_EQ(capture.count(), 0u);
	}

	struct Case {
		const char *name;
		Vector<Point2> outline;
		Vector<Point2> hole;
		double expected_area;
	};
	const Case cases[] = {
		{ "L shape", poly({ Point2(0, 0), Point2(10, 0), Point2(10, 4), Point2(4, 4), Point2(4, 10), Point2(0, 10) }), Vector<Point2>(), 64.0 },
		{ "comb", poly({ Point2(0, 0), Point2(9, 0), Point2(9, 6), Point2(7, 6), Point2(7, 2), Point2(5, 2), Point2(5, 6), Point2(3, 6), Point2(3, 2), Point2(1, 2), Point2(1, 6), Point2(0, 6) }), Vector<Point2>(), 38.0 },
		{ "square with hole", square(0, 0, 10), [] { Vector<Point2> h = square(3, 3, 4); h.reverse(); return h; }(), 84.0 },
		{ "hole given positive", square(0, 0, 10), square(3, 3, 4), 84.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Polygons outlines, holes;
		outlines.push_back(c.outline);
		if (!c.hole.is_empty()) {
			holes.push_back(c.hole);
		}
		Polygons parts = Geometry2D::decompose_many_polygons_in_convex(outlines, holes);
		ASSERT_FALSE(parts.is_empty());
		for (const Vector<Point2> &part : parts) {
			EXPECT_TRUE(is_convex(part));
			EXPECT_GT(area(part), 0.0);
		}
		EXPECT_NEAR(total_area(parts), c.expected_area, 1e-3);
	}
}

TEST(Geometry2DTest, EarClippingAndHoleJoining) {
	Vector<Vector<Point2>> triangles;
	ASSERT_TRUE(PolygonPartition::triangulate_ear_clipping(poly({ Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(2, 1), Point2(0, 4) }), triangles));
	EXPECT_EQ(triangles.size(), 3);
	double sum = 0.0;
	for (const Vector<Point2> &t : triangles) {
		EXPECT_GT(area(t), 0.0);
		sum += area(t);
	}
	EXPECT_DOUBLE_EQ(sum, 10.0);

	// Collinear points leave no ear to cut.
	triangles.clear();
	EXPECT_FALSE(PolygonPartition::triangulate_ear_clipping(poly({ Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0) }), triangles));

	Vector<PolygonPartition::Polygon> input;
	PolygonPartition::Polygon outline;
	outline.points = square(0, 0, 10);
	PolygonPartition::Polygon hole;
	hole.points = square(3, 3, 2);
	hole.points.reverse();
	hole.hole = true;
	input.push_back(outline);
	input.push_back(hole);
	Vector<Vector<Point2>> joined;
	ASSERT_TRUE(PolygonPartition::remove_holes(input, joined));
	ASSERT_EQ(joined.size(), 1);
	EXPECT_EQ(joined[0].size(), 4 + 4 + 2);
	EXPECT_DOUBLE_EQ(area(joined[0]), 96.0);

	// A hole outside every outline cannot be joined.
	input.write[1].points = square(30, 30, 2);
	input.write[1].points.reverse();
	joined.clear();
	EXPECT_FALSE(PolygonPartition::remove_holes(input, joined));
}

// --- Partition of grid-aligned shapes ----------------------------------------

double cross(const Point2 &p_a, const Point2 &p_b, const Point2 &p_c) {
	return (double(p_b.x) - p_a.x) * (double(p_c.y) - p_a.y) - (double(p_b.y) - p_a.y) * (double(p_c.x) - p_a.x);
}

// Even-odd rule over every ring.
bool inside_rings(const Polygons &p_rings, const Point2 &p_point) {
	bool inside = false;
	for (const Vector<Point2> &ring : p_rings) {
		for (int64_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
			const Point2 &a = ring[i];
			const Point2 &b = ring[j];
			if ((a.y > p_point.y) != (b.y > p_point.y) && p_point.x < (double(b.x) - a.x) * (double(p_point.y) - a.y) / (double(b.y) - a.y) + a.x) {
				inside = !inside;
			}
		}
	}
	return inside;
}

// Pieces must be convex and counter-clockwise, add up to p_area, and cover
// every sample point of the shape (given as rings) exactly once and no point
// outside it. The samples sit off every line through two grid points.
void expect_partition(const Polygons &p_pieces, const Polygons &p_rings, double p_area, real_t p_step) {
	ASSERT_FALSE(p_pieces.is_empty());
	for (const Vector<Point2> &piece : p_pieces) {
		ASSERT_GE(piece.size(), 3);
		for (int64_t i = 0; i < piece.size(); i++) {
			EXPECT_GE(cross(piece[i], piece[(i + 1) % piece.size()], piece[(i + 2) % piece.size()]), 0.0) << "reflex corner";
		}
		EXPECT_GT(area(piece), 0.0);
	}
	EXPECT_DOUBLE_EQ(total_area(p_pieces), p_area);

	Point2 low(1e30f, 1e30f), high(-1e30f, -1e30f);
	for (const Vector<Point2> &ring : p_rings) {
		for (const Point2 &p : ring) {
			low = low.min(p);
			high = high.max(p);
		}
	}
	const Point2 offsets[] = { Point2(0.31f, 0.17f), Point2(0.73f, 0.61f), Point2(0.23f, 0.83f), Point2(0.67f, 0.29f) };
	int misses = 0;
	for (real_t x = low.x; x < high.x; x += p_step) {
		for (real_t y = low.y; y < high.y; y += p_step) {
			for (const Point2 &offset : offsets) {
				const Point2 sample(x + offset.x * p_step, y + offset.y * p_step);
				int covered = 0;
				for (const Vector<Point2> &piece : p_pieces) {
					bool in = true;
					for (int64_t i = 0; i < piece.size() && in; i++) {
						in = cross(piece[i], piece[(i + 1) % piece.size()], sample) > 0.0;
					}
					covered += in ? 1 : 0;
				}
				if (covered != (inside_rings(p_rings, sample) ? 1 : 0) && misses++ < 3) {
					ADD_FAILURE() << "(" << sample.x << ", " << sample.y << ") is covered " << covered << " times";
				}
			}
		}
	}
}

TEST(Geometry2DTest, GridAlignedShapesPartitionInsideTheShape) {
	struct Case {
		const char *name;
		Vector<Point2> outline;
		Vector<Point2> hole;
		double area;
		real_t step;
	};
	const Case cases[] = {
		{ "L", poly({ Point2(0, 0), Point2(2, 0), Point2(2, 1), Point2(1, 1), Point2(1, 2), Point2(0, 2) }), Vector<Point2>(), 3.0, 0.5f },
		{ "Z", poly({ Point2(1, 0), Point2(3, 0), Point2(3, 1), Point2(2, 1), Point2(2, 2), Point2(0, 2), Point2(0, 1), Point2(1, 1) }), Vector<Point2>(), 4.0, 0.5f },
		// Bridging the hole puts its vertices on the line x = 40 of two outline vertices.
		{ "outline with hole", poly({ Point2(0, 100), Point2(40, 0), Point2(40, -10), Point2(140, 90) }), poly({ Point2(36, 60), Point2(40, 62), Point2(40, 58) }), 7292.0, 2.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Polygons outlines, holes, rings;
		outlines.push_back(c.outline);
		rings.push_back(c.outline);
		if (!c.hole.is_empty()) {
			holes.push_back(c.hole);
			rings.push_back(c.hole);
		} else {
			Polygons triangles;
			ASSERT_TRUE(PolygonPartition::triangulate_ear_clipping(c.outline, triangles));
			expect_partition(triangles, rings, c.area, c.step);
		}
		ErrorCapture capture;
		expect_partition(Geometry2D::decompose_many_polygons_in_convex(outlines, holes), rings, c.area, c.step);
		EXPECT_EQ(capture.count(), 0u);
	}
}

using Cell = std::pair<int, int>;
using Cells = std::set<Cell>;

// Every polyomino of 1 to p_max_cells cells in every rotation and mirror
// image (fixed polyominoes), each moved to start at (0, 0).
std::vector<Cells> fixed_polyominoes(int p_max_cells) {
	auto to_origin = [](const Cells &p_cells) {
		int min_x = p_cells.begin()->first, min_y = p_cells.begin()->second;
		for (const Cell &c : p_cells) {
			min_x = std::min(min_x, c.first);
			min_y = std::min(min_y, c.second);
		}
		Cells out;
		for (const Cell &c : p_cells) {
			out.insert({ c.first - min_x, c.second - min_y });
		}
		return out;
	};
	std::set<Cells> current = { { { 0, 0 } } };
	std::vector<Cells> all(current.begin(), current.end());
	for (int n = 2; n <= p_max_cells; n++) {
		std::set<Cells> grown;
		for (const Cells &cells : current) {
			for (const Cell &c : cells) {
				for (const Cell &step : { Cell(1, 0), Cell(-1, 0), Cell(0, 1), Cell(0, -1) }) {
					const Cell next(c.first + step.first, c.second + step.second);
					if (!cells.count(next)) {
						Cells bigger = cells;
						bigger.insert(next);
						grown.insert(to_origin(bigger));
					}
				}
			}
		}
		current = grown;
		all.insert(all.end(), current.begin(), current.end());
	}
	return all;
}

Vector<Point2> cell_square(const Cell &p_cell) {
	return square(real_t(p_cell.first), real_t(p_cell.second), 1);
}

// The counter-clockwise outline of a polyomino without holes or touching
// corners, corners only.
Vector<Point2> polyomino_outline(const Cells &p_cells) {
	std::set<std::pair<Cell, Cell>> edges;
	for (const Cell &c : p_cells) {
		const int x = c.first, y = c.second;
		const Cell corners[4] = { { x, y }, { x + 1, y }, { x + 1, y + 1 }, { x, y + 1 } };
		for (int i = 0; i < 4; i++) {
			const Cell &from = corners[i];
			const Cell &to = corners[(i + 1) % 4];
			// An edge shared with a neighbour runs both ways and is inside.
			if (!edges.erase({ to, from })) {
				edges.insert({ from, to });
			}
		}
	}
	std::map<Cell, Cell> next;
	for (const auto &edge : edges) {
		next[edge.first] = edge.second;
	}
	std::vector<Cell> ring;
	const Cell start = next.begin()->first;
	Cell at = start;
	do {
		ring.push_back(at);
		at = next[at];
	} while (at != start);
	Vector<Point2> outline;
	const size_t n = ring.size();
	for (size_t i = 0; i < n; i++) {
		const Cell &a = ring[(i + n - 1) % n], &b = ring[i], &c = ring[(i + 1) % n];
		if ((b.first - a.first) * (c.second - b.second) != (b.second - a.second) * (c.first - b.first)) {
			outline.push_back(Point2(real_t(b.first), real_t(b.second)));
		}
	}
	return outline;
}

TEST(Geometry2DTest, PolyominoOutlinesPartitionFromEveryStartingCorner) {
	for (const Cells &cells : fixed_polyominoes(6)) {
		const Vector<Point2> outline = polyomino_outline(cells);
		Polygons rings;
		rings.push_back(outline);
		for (int64_t start = 0; start < outline.size(); start++) {
			Vector<Point2> turned;
			for (int64_t i = 0; i < outline.size(); i++) {
				turned.push_back(outline[(start + i) % outline.size()]);
			}
			SCOPED_TRACE(testing::Message() << "outline from " << turned[0].x << ", " << turned[0].y << " of " << cells.size() << " cells");
			Polygons triangles;
			ASSERT_TRUE(PolygonPartition::triangulate_ear_clipping(turned, triangles));
			EXPECT_EQ(triangles.size(), turned.size() - 2);
			expect_partition(triangles, rings, double(cells.size()), 1.0f);
			expect_partition(Geometry2D::decompose_polygon_in_convex(turned), rings, double(cells.size()), 1.0f);
			if (HasFailure()) {
				return;
			}
		}
	}
}

TEST(Geometry2DTest, MergedTilesKeepTheirCollision) {
	// From seven cells on, some shapes enclose a hole or touch at a corner.
	for (const Cells &cells : fixed_polyominoes(7)) {
		SCOPED_TRACE(testing::Message() << cells.size() << " cells from " << cells.begin()->first << ", " << cells.begin()->second);
		Polygons tiles;
		for (const Cell &c : cells) {
			tiles.push_back(cell_square(c));
		}
		Polygons outlines, holes;
		Geometry2D::merge_to_outlines_and_holes(tiles, outlines, holes);
		Polygons rings = outlines;
		rings.append_array(holes);
		ErrorCapture capture;
		expect_partition(Geometry2D::decompose_many_polygons_in_convex(outlines, holes), rings, double(cells.size()), 1.0f);
		EXPECT_EQ(capture.count(), 0u);
		if (HasFailure()) {
			return;
		}
	}
}

} // namespace test_geometry_2d
