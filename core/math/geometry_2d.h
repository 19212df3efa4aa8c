#pragma once

// Static 2D geometry: boolean operations and offsetting of polygons and
// polylines, merging into outlines and holes, convex decomposition and
// rectangle atlas packing. Every operation is a pure function of its inputs.
// A polygon is a closed ring (the first point not repeated); a positive ring
// runs counter-clockwise with y up, and outlines are positive, holes negative.

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"

class Geometry2D {
public:
	// Fixed underlying types keep any integer a script passes representable;
	// out-of-range values act as the first constant.
	enum PolyBooleanOperation : int32_t {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR,
	};
	enum PolyJoinType : int32_t {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};
	enum PolyEndType : int32_t {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	static Vector<Vector<Point2>> merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return run_boolean_operation(OPERATION_UNION, p_polygon_a, p_polygon_b, false);
	}
	// A minus B; a hole comes back as its own negative ring.
	static Vector<Vector<Point2>> clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return run_boolean_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b, false);
	}
	static Vector<Vector<Point2>> intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return run_boolean_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b, false);
	}
	static Vector<Vector<Point2>> exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return run_boolean_operation(OPERATION_XOR, p_polygon_a, p_polygon_b, false);
	}
	// The parts of the polyline outside the polygon.
	static Vector<Vector<Point2>> clip_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon) {
		return run_boolean_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
	}
	static Vector<Vector<Point2>> intersect_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon) {
		return run_boolean_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
	}
	static Vector<Vector<Point2>> offset_polygon(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
		return run_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
	}
	// |p_delta| is the half-width of the stroke outline.
	static Vector<Vector<Point2>> offset_polyline(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);

	static Vector<Vector<Point2>> run_boolean_operation(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open);
	static Vector<Vector<Point2>> run_offset(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);

	// Union of every polygon (non-zero fill), split by orientation.
	static void merge_to_outlines_and_holes(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes);

	// Convex pieces covering the outlines minus the holes; empty (with a
	// report) when the partition fails.
	static Vector<Vector<Point2>> decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_outlines, const Vector<Vector<Point2>> &p_holes);
	static Vector<Vector<Point2>> decompose_polygon_in_convex(const Vector<Point2> &p_polygon);

	// Packs rectangles (x width, y height) without overlap into a near-square
	// area: r_result gets each one's position in input order, r_size the area
	// covered. Both are left untouched when the input is refused.
	static void make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size);

	// -- point, segment, line and polygon queries --

	// Points on the circle count as inside.
	static bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// Where along the segment (0 to 1) it first meets the circle; -1 when
	// it does not (a segment wholly inside does not).
	static real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// False for parallel or collinear segments and a zero-length first one.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result);
	static bool line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result);
	static void get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2);
	static Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_from, const Vector2 &p_to);
	static Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_from, const Vector2 &p_to);
	// Strict tests: a point on an edge line counts by the triangle's winding.
	static bool is_point_in_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c);
	static bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
	// True on the boundary; false for fewer than 3 points.
	static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);

	// -- triangulations, hull and grid lines --

	struct Triangle {
		int32_t points[3];
	};
	// Bowyer-Watson; each triangle's indices increase. Empty for fewer than
	// 3 points.
	static Vector<Triangle> triangulate_delaunay(const Vector<Vector2> &p_points);
	// Ear clipping; three indices into the polygon per triangle, empty when
	// it cannot be triangulated.
	static Vector<int32_t> triangulate_polygon(const Vector<Vector2> &p_polygon);
	// Monotone chain, closed: starts and ends at the least point.
	static Vector<Point2> convex_hull(const Vector<Point2> &p_points);
	// The grid cells from p_from to p_to, both included.
	static Vector<Point2i> bresenham_line(const Point2i &p_from, const Point2i &p_to);
};
