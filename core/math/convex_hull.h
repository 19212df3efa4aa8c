#pragma once

// Convex hull of a 3D point set as a polyhedron. The points are quantized onto
// an integer lattice spanning their bounding box (10216 steps along each
// axis), the hull is built exactly on the lattice, and the vertices come back
// at their lattice positions: an input point moves by less than one lattice
// step towards the box's minimum corner, and points sharing a cell merge.

#include "core/math/geometry_3d.h"

class ConvexHullComputer {
public:
	// r_mesh is emptied, then filled: faces with outward unit normals and
	// corners clockwise seen from outside (a face of fewer than three corners,
	// from a hull without area, keeps a zero plane and is warned about),
	// edges with first_vertex < second_vertex and first_face along the
	// half-edge from first to second vertex. FAILED for an empty list.
	static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::PolyhedronData &r_mesh);
};
