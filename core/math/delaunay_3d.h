#pragma once

// Delaunay tetrahedralization of a 3D point set by incremental insertion
// (Bowyer-Watson) into one large enclosing tetrahedron, with the circumsphere
// decisions made in 64.64 fixed point so they do not depend on float noise.

#include "core/math/vector3.h"
#include "core/templates/vector.h"

class Delaunay3D {
public:
	struct TetraIndices {
		uint32_t points[4] = {};
	};

	// Each tetrahedron's four input indices, ascending. Duplicates (after
	// snapping to a 1/65536 lattice of the normalised bounds) keep their last
	// copy; flat tetrahedra and those of the enclosing corners are dropped,
	// so degenerate input gives fewer or no tetrahedra.
	static Vector<TetraIndices> build_delaunay_tetrahedra(const Vector<Vector3> &p_points);
};
