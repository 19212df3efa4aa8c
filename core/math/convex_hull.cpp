#include "core/math/convex_hull.h"

#include "core/math/convex_hull_internal.h"
#include "core/templates/hash_map.h"

#include <algorithm>

namespace {

// Lattice steps across the longest extent of the input.
constexpr int32_t HULL_LATTICE_STEPS = 10216;
constexpr real_t HULL_LATTICE_SIZE = real_t(HULL_LATTICE_STEPS);

int32_t hull_quantize(real_t p_value) {
	// Saturating and NaN-safe: non-finite input cannot leave the lattice and
	// break the exact 64-bit arithmetic.
	return CLAMP(Math::real_to_int32(double(p_value)), -HULL_LATTICE_STEPS, HULL_LATTICE_STEPS);
}

} // namespace

Error ConvexHullComputer::convex_hull(const Vector<Vector3> &p_points, Geometry3D::PolyhedronData &r_mesh) {
	r_mesh.faces.clear();
	r_mesh.edges.clear();
	r_mesh.vertices.clear();
	if (p_points.is_empty()) {
		return FAILED;
	}

	// Bounding box as minimum corner and extent.
	Vector3 box_min = p_points[0];
	Vector3 extent;
	for (int64_t i = 1; i < p_points.size(); i++) {
		const Vector3 &p = p_points[i];
		Vector3 box_end = box_min + extent;
		box_min = box_min.min(p);
		box_end = box_end.max(p);
		extent = box_end - box_min;
	}

	const int long_axis = extent.x < extent.y ? (extent.y < extent.z ? 2 : 1) : (extent.x < extent.z ? 2 : 0);
	int short_axis = extent.x < extent.y ? (extent.x < extent.z ? 0 : 2) : (extent.y < extent.z ? 1 : 2);
	if (short_axis == long_axis) {
		short_axis = (long_axis + 1) % 3;
	}
	const int middle_axis = 3 - long_axis - short_axis;

	// The integer frame (middle, long, short) keeps the input's handedness.
	Vector3 scaling = extent / HULL_LATTICE_SIZE;
	if ((middle_axis + 1) % 3 != long_axis) {
		scaling = -scaling;
	}
	Vector3 forward;
	for (int i = 0; i < 3; i++) {
		forward[i] = scaling[i] != 0.0f ? 1.0f / scaling[i] : 0.0f; // A flat axis maps to 0.
	}

	std::vector<ConvexHullInternal::IntPoint> points(size_t(p_points.size()));
	for (int64_t i = 0; i < p_points.size(); i++) {
		const Vector3 q = (p_points[i] - box_min) * forward;
		ConvexHullInternal::IntPoint &ip = points[size_t(i)];
		ip.x = hull_quantize(q[middle_axis]);
		ip.y = hull_quantize(q[long_axis]);
		ip.z = hull_quantize(q[short_axis]);
		ip.index = int32_t(i);
	}
	std::sort(points.begin(), points.end(), [](const ConvexHullInternal::IntPoint &a, const ConvexHullInternal::IntPoint &b) {
		if (a.y != b.y) {
			return a.y < b.y;
		}
		if (a.x != b.x) {
			return a.x < b.x;
		}
		return a.z < b.z;
	});

	ConvexHullInternal::FlatHull flat;
	{
		ConvexHullInternal builder;
		builder.build(points.data(), int32_t(points.size()));
		builder.flatten(flat);
	}

	r_mesh.vertices.resize(int64_t(flat.vertices.size()));
	Vector3 *vertices = r_mesh.vertices.ptrw();
	for (size_t i = 0; i < flat.vertices.size(); i++) {
		const ConvexHullInternal::IntPoint &ip = flat.vertices[i];
		Vector3 v;
		v[middle_axis] = real_t(ip.x);
		v[long_axis] = real_t(ip.y);
		v[short_axis] = real_t(ip.z);
		vertices[i] = v * scaling + box_min;
	}

	const std::vector<ConvexHullInternal::FlatHalfEdge> &half_edges = flat.edges;
	auto next_of_face = [&](int32_t p_edge) {
		const int32_t r = p_edge + half_edges[size_t(p_edge)].reverse;
		return r + half_edges[size_t(r)].next;
	};

	std::vector<int32_t> edge_faces(half_edges.size(), -1);
	for (size_t f = 0; f < flat.faces.size(); f++) {
		const int32_t start = flat.faces[f];
		int32_t e = start;
		do {
			edge_faces[size_t(e)] = int32_t(f);
			e = next_of_face(e);
		} while (e != start);
	}

	r_mesh.edges.resize(int64_t(half_edges.size() / 2));
	Geometry3D::PolyhedronData::Edge *edges = r_mesh.edges.ptrw();
	uint32_t edges_copied = 0;
	HashMap<uint64_t, int32_t> edge_map(uint32_t(half_edges.size() * 4));
	for (size_t i = 0; i < half_edges.size(); i++) {
		ERR_CONTINUE(edge_faces[i] == -1);
		const int32_t a = half_edges[i + half_edges[i].reverse].target;
		const int32_t b = half_edges[i].target;
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			edges[edges_copied].first_vertex = a;
			edges[edges_copied].second_vertex = b;
			edges[edges_copied].first_face = edge_faces[i];
			edges[edges_copied].second_face = -1;
			edge_map.insert((uint64_t(uint32_t(a)) << 32) | uint32_t(b), int32_t(edges_copied));
			edges_copied++;
		} else {
			const int32_t *index = edge_map.getptr((uint64_t(uint32_t(b)) << 32) | uint32_t(a));
			if (!index) {
				ERR_PRINT("Invalid edge");
			} else {
				edges[*index].second_face = edge_faces[i];
			}
		}
	}
	if (edges_copied != (uint32_t)r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
	}

	r_mesh.faces.resize(int64_t(flat.faces.size()));
	Geometry3D::PolyhedronData::Face *faces = r_mesh.faces.ptrw();
	for (size_t i = 0; i < flat.faces.size(); i++) {
		Geometry3D::PolyhedronData::Face &face = faces[i];
		const int32_t start = flat.faces[i];
		int32_t e = start;
		do {
			face.corners.push_back(half_edges[size_t(e)].target);
			e = next_of_face(e);
		} while (e != start);

		if (face.corners.size() < 3) {
			WARN_PRINT("Too few vertices per face.");
			continue;
		}
		// Walked counter-clockwise seen from outside; faces run clockwise.
		int32_t *corners = face.corners.ptrw();
		std::reverse(corners + 1, corners + face.corners.size());
		const Vector3 &p0 = vertices[corners[0]];
		const Vector3 &p1 = vertices[corners[1]];
		const Vector3 &p2 = vertices[corners[2]];
		const Vector3 normal = (p0 - p2).cross(p0 - p1).normalized();
		face.plane = Plane(normal, normal.dot(p0));
	}

	return OK;
}
