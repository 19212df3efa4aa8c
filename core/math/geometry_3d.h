#pragma once

// Static 3D geometry: closest points of two segments, ray and segment tests
// against a triangle, the plane sets of boxes, cylinders and capsules, and the
// corners and polyhedron of a convex volume bounded by planes.

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/vector.h"

class Geometry3D {
public:
	// A convex polyhedron as faces, edges and vertices, shared by the plane
	// builder below and the convex hull of a point set. Each producer states
	// what it guarantees beyond the layout.
	struct PolyhedronData {
		struct Face {
			Plane plane; // Normal pointing out of the polyhedron.
			Vector<int32_t> corners; // Clockwise seen from outside.
		};
		struct Edge {
			int32_t first_vertex = 0;
			int32_t second_vertex = 0;
			int32_t first_face = 0;
			int32_t second_face = -1; // -1 until the second face is found.
		};

		Vector<Face> faces;
		Vector<Edge> edges;
		Vector<Vector3> vertices;
	};

	// The point of segment p1-p2 and the point of segment q1-q2 closest to
	// each other.
	static void get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2, Vector3 &r_ps, Vector3 &r_qt);

	// Moller-Trumbore: a hit needs 1e-5 < t (and t <= 1 for the segment);
	// r_res is written only on a hit.
	static bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);

	// The point of segment a-b closest to p_point; a for a zero-length
	// segment. The uncapped form projects on the whole line.
	static Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	static Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	// Weights of a, b and c for the point's projection on the triangle's
	// plane; (0, 0, 0) for a degenerate triangle.
	static Vector3 get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c);

	// The out parameters are written only on a hit. A segment starting inside
	// the sphere, cylinder or convex volume reports no hit, except for the
	// cylinder, which reports its start.
	static bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr);
	// The cylinder is centred at the origin along axis p_cylinder_axis (0 X,
	// 1 Y, 2 Z), reaching p_height / 2 to each side.
	static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2);
	// The planes' normals point out of the volume.
	static bool segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr);

	// The part of the closed polygon behind the plane. Returns the input
	// itself when nothing lies in front.
	static Vector<Vector3> clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane);

	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	// p_axis: 0 X, 1 Y, 2 Z.
	static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis = 2);
	static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis = 2);

	// Every intersection of three planes that lies behind all the others;
	// corners where more planes meet are listed once per triple. At most
	// p_plane_count planes (and no more than the list holds) are used.
	static Vector<Vector3> compute_convex_mesh_points(const Vector<Plane> &p_planes, int p_plane_count);
	// Faces clipped from a square of half side 1024 on each plane; vertices
	// closer than 0.001 are shared.
	static PolyhedronData convex_mesh_from_planes(const Vector<Plane> &p_planes);
};
