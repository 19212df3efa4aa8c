#pragma once

// Convex partition of polygons with holes, over the PolyPartition kit: every
// hole is joined into an outline through a bridge to a visible outline
// vertex, then each polygon is triangulated by ear clipping and the diagonals
// whose removal keeps both neighbouring pieces convex are removed
// (Hertel-Mehlhorn). Outlines must be positive (counter-clockwise with y up)
// and holes negative. Output points are the input points, bit for bit.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class PolygonPartition {
public:
	struct Polygon {
		Vector<Point2> points;
		bool hole = false;
	};

	// False when a polygon has fewer than 3 points, a hole cannot be joined
	// or a triangulation fails; r_parts is then incomplete. An empty list
	// succeeds with no pieces. A polygon without reflex corners is one piece.
	static bool convex_partition_hm_list(const Vector<Polygon> &p_polygons, Vector<Vector<Point2>> &r_parts);

	// Replaces every hole by a bridge into an outline.
	static bool remove_holes(const Vector<Polygon> &p_polygons, Vector<Vector<Point2>> &r_polygons);
	// Triangles of a positive simple polygon, each counter-clockwise.
	static bool triangulate_ear_clipping(const Vector<Point2> &p_polygon, Vector<Vector<Point2>> &r_triangles);
	static bool convex_partition_hm(const Vector<Point2> &p_polygon, Vector<Vector<Point2>> &r_parts);
};
