#pragma once

// Adapter over the Clipper2 polygon library's double-precision interface.
// Engine points are widened to double; the library scales them onto its
// 64-bit integer lattice by a factor that follows from the precision (decimal
// places) and rounds; results are scaled back and narrowed. Coordinates whose
// scaled magnitude exceeds 2^61 (or NaN) would overflow the lattice, so every
// call that adds paths is checked here first and refused as a whole, silently.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class ClipperAdapter {
public:
	// Values match Geometry2D's; out-of-range values act as the first constant.
	enum ClipType : int32_t {
		CLIP_UNION,
		CLIP_DIFFERENCE,
		CLIP_INTERSECTION,
		CLIP_XOR,
	};
	enum FillRule : int32_t {
		FILL_EVEN_ODD,
		FILL_NON_ZERO,
	};
	enum JoinType : int32_t {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};
	enum EndType : int32_t {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	// One subject (open or closed) against one closed clip path. Open subjects
	// give only the open pieces of the result; closed ones only the rings.
	// The lattice scale is the power of two just above 10^p_precision.
	static Vector<Vector<Point2>> boolean_operation(ClipType p_clip_type, FillRule p_fill_rule, const Vector<Point2> &p_subject, bool p_subject_open, const Vector<Point2> &p_clip, int p_precision, bool p_preserve_collinear);

	// Union of every polygon (added together, so one bad coordinate refuses
	// them all), then a simplification that drops vertices within
	// p_clean_distance (input units) of the line through their neighbours;
	// paths of fewer than 4 points stay as they are. r_areas receives each
	// path's signed area. The lattice scale is as for boolean_operation.
	static void union_and_clean(const Vector<Vector<Point2>> &p_polygons, FillRule p_fill_rule, int p_precision, bool p_preserve_collinear, double p_clean_distance, Vector<Vector<Point2>> &r_paths, Vector<double> &r_areas);

	// Grows (positive delta) or shrinks one path. A delta of exactly 0 gives
	// the path back unchanged. p_arc_tolerance is in input units. The lattice
	// scale is exactly 10^p_precision here.
	static Vector<Vector<Point2>> inflate(const Vector<Point2> &p_path, double p_delta, JoinType p_join_type, EndType p_end_type, double p_miter_limit, int p_precision, double p_arc_tolerance);
};
