#include "core/math/polygon_partition.h"

#include <polypartition.h>

namespace {

// The kit works in double precision: widening the float points and narrowing
// its output back gives the very input coordinates.
TPPLPoly partition_to_kit(const Vector<Point2> &p_points, bool p_hole) {
	TPPLPoly poly;
	poly.Init(long(p_points.size()));
	for (int64_t i = 0; i < p_points.size(); i++) {
		poly[int(i)].x = p_points[i].x;
		poly[int(i)].y = p_points[i].y;
	}
	poly.SetHole(p_hole);
	return poly;
}

void partition_from_kit(const TPPLPolyList &p_polys, Vector<Vector<Point2>> &r_out) {
	for (const TPPLPoly &poly : p_polys) {
		Vector<Point2> points;
		points.resize(poly.GetNumPoints());
		Point2 *w = points.ptrw();
		for (long i = 0; i < poly.GetNumPoints(); i++) {
			w[i] = Point2(real_t(poly[int(i)].x), real_t(poly[int(i)].y));
		}
		r_out.push_back(points);
	}
}

// One kit step on a whole list (holes allowed); false for an empty hole,
// which the kit would read past.
bool partition_run_list(int (TPPLPartition::*p_step)(TPPLPolyList *, TPPLPolyList *), const Vector<PolygonPartition::Polygon> &p_polygons, Vector<Vector<Point2>> &r_out) {
	TPPLPolyList input;
	for (const PolygonPartition::Polygon &polygon : p_polygons) {
		if (polygon.hole && polygon.points.is_empty()) {
			return false;
		}
		input.push_back(partition_to_kit(polygon.points, polygon.hole));
	}
	TPPLPolyList output;
	TPPLPartition partition;
	if (!(partition.*p_step)(&input, &output)) {
		return false;
	}
	partition_from_kit(output, r_out);
	return true;
}

// One kit step on one polygon without holes.
bool partition_run(int (TPPLPartition::*p_step)(TPPLPoly *, TPPLPolyList *), const Vector<Point2> &p_polygon, Vector<Vector<Point2>> &r_out) {
	TPPLPoly poly = partition_to_kit(p_polygon, false);
	TPPLPolyList output;
	TPPLPartition partition;
	if (!(partition.*p_step)(&poly, &output)) {
		return false;
	}
	partition_from_kit(output, r_out);
	return true;
}

} // namespace

bool PolygonPartition::remove_holes(const Vector<Polygon> &p_polygons, Vector<Vector<Point2>> &r_polygons) {
	return partition_run_list(&TPPLPartition::RemoveHoles, p_polygons, r_polygons);
}

bool PolygonPartition::triangulate_ear_clipping(const Vector<Point2> &p_polygon, Vector<Vector<Point2>> &r_triangles) {
	return partition_run(&TPPLPartition::Triangulate_EC, p_polygon, r_triangles);
}

bool PolygonPartition::convex_partition_hm(const Vector<Point2> &p_polygon, Vector<Vector<Point2>> &r_parts) {
	return partition_run(&TPPLPartition::ConvexPartition_HM, p_polygon, r_parts);
}

bool PolygonPartition::convex_partition_hm_list(const Vector<Polygon> &p_polygons, Vector<Vector<Point2>> &r_parts) {
	return partition_run_list(&TPPLPartition::ConvexPartition_HM, p_polygons, r_parts);
}
