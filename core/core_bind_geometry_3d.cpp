// The script face of the 3D geometry routines.

#include "core/core_bind.h"

#include "core/math/delaunay_3d.h"
#include "core/math/geometry_3d.h"

namespace CoreBind {

namespace {

// Planes from a script array; elements of any other type become the zero
// plane, which neither adds nor excludes a point.
Vector<Plane> planes_from_array(const TypedArray<Plane> &p_planes) {
	Vector<Plane> planes;
	planes.resize(p_planes.size());
	for (int64_t i = 0; i < p_planes.size(); i++) {
		const Variant &element = p_planes[i];
		planes.set(i, element.get_type() == Variant::PLANE ? Plane(element) : Plane());
	}
	return planes;
}

TypedArray<Plane> planes_to_array(const Vector<Plane> &p_planes) {
	TypedArray<Plane> ret;
	ret.resize(p_planes.size());
	for (int64_t i = 0; i < p_planes.size(); i++) {
		ret[i] = p_planes[i];
	}
	return ret;
}

// [hit, normal] on a hit, empty otherwise.
Vector<Vector3> hit_and_normal(bool p_hit, const Vector3 &p_res, const Vector3 &p_norm) {
	Vector<Vector3> ret;
	if (p_hit) {
		ret.push_back(p_res);
		ret.push_back(p_norm);
	}
	return ret;
}

} // namespace

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = planes_from_array(p_planes);
	return ::Geometry3D::compute_convex_mesh_points(planes, int(planes.size()));
}

TypedArray<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	return planes_to_array(::Geometry3D::build_box_planes(p_extents));
}

TypedArray<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis) {
	return planes_to_array(::Geometry3D::build_cylinder_planes(p_radius, p_height, p_sides, p_axis));
}

TypedArray<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
	return planes_to_array(::Geometry3D::build_capsule_planes(p_radius, p_height, p_sides, p_lats, p_axis));
}

Vector<Vector3> Geometry3D::get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2) {
	Vector3 r1, r2;
	::Geometry3D::get_closest_points_between_segments(p_p1, p_p2, p_q1, p_q2, r1, r2);
	Vector<Vector3> ret;
	ret.push_back(r1);
	ret.push_back(r2);
	return ret;
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	return ::Geometry3D::get_triangle_barycentric_coords(p_point, p_v0, p_v1, p_v2);
}

Variant Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::ray_intersects_triangle(p_from, p_dir, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Variant Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::segment_intersects_triangle(p_from, p_to, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Vector<Vector3> Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius) {
	Vector3 res, norm;
	const bool hit = ::Geometry3D::segment_intersects_sphere(p_from, p_to, p_sphere_pos, p_sphere_radius, &res, &norm);
	return hit_and_normal(hit, res, norm);
}

Vector<Vector3> Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius) {
	Vector3 res, norm;
	const bool hit = ::Geometry3D::segment_intersects_cylinder(p_from, p_to, p_height, p_radius, &res, &norm, Vector3::AXIS_Z);
	return hit_and_normal(hit, res, norm);
}

Vector<Vector3> Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = planes_from_array(p_planes);
	Vector3 res, norm;
	const bool hit = ::Geometry3D::segment_intersects_convex(p_from, p_to, planes.ptr(), int(planes.size()), &res, &norm);
	return hit_and_normal(hit, res, norm);
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane) {
	return ::Geometry3D::clip_polygon(p_points, p_plane);
}

Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
	const Vector<Delaunay3D::TetraIndices> tetras = Delaunay3D::build_delaunay_tetrahedra(p_points);
	Vector<int32_t> ret;
	ret.resize(tetras.size() * 4);
	int32_t *write = ret.ptrw();
	for (const Delaunay3D::TetraIndices &tetra : tetras) {
		for (uint32_t point : tetra.points) {
			*write++ = int32_t(point);
		}
	}
	return ret;
}

Geometry3D::~Geometry3D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Geometry3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("compute_convex_mesh_points", "planes"), &Geometry3D::compute_convex_mesh_points);
	ClassDB::bind_method(D_METHOD("build_box_planes", "extents"), &Geometry3D::build_box_planes);
	ClassDB::bind_method(D_METHOD("build_cylinder_planes", "radius", "height", "sides", "axis"), &Geometry3D::build_cylinder_planes, Vector3::AXIS_Z);
	ClassDB::bind_method(D_METHOD("build_capsule_planes", "radius", "height", "sides", "lats", "axis"), &Geometry3D::build_capsule_planes, Vector3::AXIS_Z);
	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments", "p1", "p2", "q1", "q2"), &Geometry3D::get_closest_points_between_segments);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment_uncapped);
	ClassDB::bind_method(D_METHOD("get_triangle_barycentric_coords", "point", "a", "b", "c"), &Geometry3D::get_triangle_barycentric_coords);
	ClassDB::bind_method(D_METHOD("ray_intersects_triangle", "from", "dir", "a", "b", "c"), &Geometry3D::ray_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_triangle", "from", "to", "a", "b", "c"), &Geometry3D::segment_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_sphere", "from", "to", "sphere_position", "sphere_radius"), &Geometry3D::segment_intersects_sphere);
	ClassDB::bind_method(D_METHOD("segment_intersects_cylinder", "from", "to", "height", "radius"), &Geometry3D::segment_intersects_cylinder);
	ClassDB::bind_method(D_METHOD("segment_intersects_convex", "from", "to", "planes"), &Geometry3D::segment_intersects_convex);
	ClassDB::bind_method(D_METHOD("clip_polygon", "points", "plane"), &Geometry3D::clip_polygon);
	ClassDB::bind_method(D_METHOD("tetrahedralize_delaunay", "points"), &Geometry3D::tetrahedralize_delaunay);
}

} // namespace CoreBind
