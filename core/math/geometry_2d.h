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
};
