#include "core/math/geometry_2d.h"

#include "core/math/clipper_adapter.h"
#include "core/math/polygon_partition.h"

namespace {

// Decimal places kept by the clipping library; its integer lattice then has
// a scale of 2^17 for the boolean operations, 10^5 for offsetting and 2^7 for
// merging.
constexpr int BOOLEAN_PRECISION = 5;
constexpr int OFFSET_PRECISION = 5;
constexpr int MERGE_PRECISION = 2;
constexpr double OFFSET_MITER_LIMIT = 2.0;
constexpr double OFFSET_ARC_TOLERANCE = 0.25; // Input units.
constexpr double MERGE_SIMPLIFY_EPSILON = 0.01; // Input units.

// The adapter takes these codes as they are.
static_assert(int(Geometry2D::OPERATION_XOR) == int(ClipperAdapter::CLIP_XOR) && int(Geometry2D::OPERATION_INTERSECTION) == int(ClipperAdapter::CLIP_INTERSECTION) && int(Geometry2D::OPERATION_DIFFERENCE) == int(ClipperAdapter::CLIP_DIFFERENCE));
static_assert(int(Geometry2D::JOIN_MITER) == int(ClipperAdapter::JOIN_MITER) && int(Geometry2D::JOIN_ROUND) == int(ClipperAdapter::JOIN_ROUND));
static_assert(int(Geometry2D::END_ROUND) == int(ClipperAdapter::END_ROUND) && int(Geometry2D::END_SQUARE) == int(ClipperAdapter::END_SQUARE) && int(Geometry2D::END_BUTT) == int(ClipperAdapter::END_BUTT) && int(Geometry2D::END_JOINED) == int(ClipperAdapter::END_JOINED));

} // namespace

Vector<Vector<Point2>> Geometry2D::offset_polyline(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	return run_offset(p_polygon, p_delta, p_join_type, p_end_type);
}

Vector<Vector<Point2>> Geometry2D::run_boolean_operation(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open) {
	const ClipperAdapter::ClipType type = ClipperAdapter::ClipType(p_op);
	// Collinear vertices are dropped from the result.
	return ClipperAdapter::boolean_operation(type, ClipperAdapter::FILL_EVEN_ODD, p_polypath_a, p_is_a_open, p_polypath_b, BOOLEAN_PRECISION, false);
}

Vector<Vector<Point2>> Geometry2D::run_offset(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	const ClipperAdapter::JoinType join = ClipperAdapter::JoinType(p_join_type);
	const ClipperAdapter::EndType end = ClipperAdapter::EndType(p_end_type);
	return ClipperAdapter::inflate(p_polypath, double(p_delta), join, end, OFFSET_MITER_LIMIT, OFFSET_PRECISION, OFFSET_ARC_TOLERANCE);
}

void Geometry2D::merge_to_outlines_and_holes(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes) {
	Vector<Vector<Point2>> paths;
	Vector<double> areas;
	ClipperAdapter::union_and_clean(p_polygons, ClipperAdapter::FILL_NON_ZERO, MERGE_PRECISION, true, MERGE_SIMPLIFY_EPSILON, paths, areas);

	r_outlines.clear();
	r_holes.clear();
	for (int64_t i = 0; i < paths.size(); i++) {
		if (areas[i] >= 0.0) {
			r_outlines.push_back(paths[i]);
		} else {
			r_holes.push_back(paths[i]);
		}
	}
}

namespace {

// Shoelace sum: single-precision terms added in double precision.
double geometry_2d_shoelace(const Vector<Point2> &p_polygon) {
	double sum = 0.0;
	const int64_t n = p_polygon.size();
	for (int64_t i = 0; i < n; i++) {
		const Point2 &a = p_polygon[i];
		const Point2 &b = p_polygon[(i + 1) % n];
		sum += double(a.x * b.y - a.y * b.x);
	}
	return sum;
}

} // namespace

Vector<Vector<Point2>> Geometry2D::decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_outlines, const Vector<Vector<Point2>> &p_holes) {
	Vector<PolygonPartition::Polygon> input;
	for (int pass = 0; pass < 2; pass++) {
		const bool hole = pass == 1;
		for (const Vector<Point2> &points : hole ? p_holes : p_outlines) {
			PolygonPartition::Polygon polygon;
			polygon.points = points;
			polygon.hole = hole;
			// Outlines reach the partition positive, holes negative.
			const double sum = geometry_2d_shoelace(points);
			if ((!hole && sum < 0.0) || (hole && sum > 0.0)) {
				polygon.points.reverse();
			}
			input.push_back(polygon);
		}
	}

	Vector<Vector<Point2>> parts;
	if (!PolygonPartition::convex_partition_hm_list(input, parts)) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Point2>>();
	}
	return parts;
}

Vector<Vector<Point2>> Geometry2D::decompose_polygon_in_convex(const Vector<Point2> &p_polygon) {
	Vector<Vector<Point2>> outlines;
	outlines.push_back(p_polygon);
	return decompose_many_polygons_in_convex(outlines, Vector<Vector<Point2>>());
}
