// The method tables of AABB, Transform3D and Projection. Every method leaves
// its receiver alone; the Projection builders and get_fovy are static.

#include "core/math/aabb.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/variant/variant_call.h"

namespace {

// The segment and ray queries answer the first point in the box, or Nil.
Variant aabb_intersects_segment(const AABB &p_self, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 point;
	if (!p_self.intersects_segment(p_from, p_to, &point)) {
		return Variant();
	}
	return point;
}

Variant aabb_intersects_ray(const AABB &p_self, const Vector3 &p_from, const Vector3 &p_dir) {
	bool inside = false;
	Vector3 point;
	if (!p_self.intersects_ray(p_from, p_dir, &inside, &point)) {
		return Variant();
	}
	// A ray that starts inside meets the box where it starts.
	return inside ? p_from : point;
}

// Scripts pass any int; only the six plane indices name a plane, so the
// rest never become a Planes value.
Plane projection_get_projection_plane(const Projection &p_self, int p_plane) {
	if (p_plane < Projection::PLANE_NEAR || p_plane > Projection::PLANE_BOTTOM) {
		return Plane();
	}
	return p_self.get_projection_plane(Projection::Planes(p_plane));
}

} // namespace

static void register_builtin_aabb_methods() {
	bind_builtin_method<&AABB::abs>("abs");
	bind_builtin_method<&AABB::get_center>("get_center");
	bind_builtin_method<&AABB::get_volume>("get_volume");
	bind_builtin_method<&AABB::has_volume>("has_volume");
	bind_builtin_method<&AABB::has_surface>("has_surface");
	bind_builtin_method<&AABB::has_point>("has_point");
	bind_builtin_method<&AABB::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&AABB::is_finite>("is_finite");
	bind_builtin_method<&AABB::intersects>("intersects");
	bind_builtin_method<&AABB::encloses>("encloses");
	bind_builtin_method<&AABB::intersects_plane>("intersects_plane");
	bind_builtin_method<&AABB::intersection>("intersection");
	bind_builtin_method<&AABB::merge>("merge");
	bind_builtin_method<&AABB::expand>("expand");
	bind_builtin_method<&AABB::grow>("grow");
	bind_builtin_method<&AABB::get_support>("get_support");
	bind_builtin_method<&AABB::get_longest_axis>("get_longest_axis");
	bind_builtin_method<&AABB::get_longest_axis_index>("get_longest_axis_index");
	bind_builtin_method<&AABB::get_longest_axis_size>("get_longest_axis_size");
	bind_builtin_method<&AABB::get_shortest_axis>("get_shortest_axis");
	bind_builtin_method<&AABB::get_shortest_axis_index>("get_shortest_axis_index");
	bind_builtin_method<&AABB::get_shortest_axis_size>("get_shortest_axis_size");
	bind_builtin_method<&AABB::get_endpoint>("get_endpoint");
	bind_builtin_method<&aabb_intersects_segment>("intersects_segment");
	bind_builtin_method<&aabb_intersects_ray>("intersects_ray");
}

static void register_builtin_transform3d_methods() {
	bind_builtin_method<&Transform3D::inverse>("inverse");
	bind_builtin_method<&Transform3D::affine_inverse>("affine_inverse");
	bind_builtin_method<&Transform3D::orthonormalized>("orthonormalized");
	bind_builtin_method<&Transform3D::rotated>("rotated");
	bind_builtin_method<&Transform3D::rotated_local>("rotated_local");
	bind_builtin_method<&Transform3D::scaled>("scaled");
	bind_builtin_method<&Transform3D::scaled_local>("scaled_local");
	bind_builtin_method<&Transform3D::translated>("translated");
	bind_builtin_method<&Transform3D::translated_local>("translated_local");
	bind_builtin_method<&Transform3D::looking_at>("looking_at", {Vector3(0, 1, 0), false});
	bind_builtin_method<&Transform3D::interpolate_with>("interpolate_with");
	bind_builtin_method<&Transform3D::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Transform3D::is_finite>("is_finite");
}

static void register_builtin_projection_methods() {
	bind_builtin_static_method<Projection, &Projection::create_depth_correction>("create_depth_correction");
	bind_builtin_static_method<Projection, &Projection::create_light_atlas_rect>("create_light_atlas_rect");
	bind_builtin_static_method<Projection, &Projection::create_perspective>("create_perspective", {false});
	bind_builtin_static_method<Projection, &Projection::create_perspective_hmd>("create_perspective_hmd");
	bind_builtin_static_method<Projection, &Projection::create_for_hmd>("create_for_hmd");
	bind_builtin_static_method<Projection, &Projection::create_orthogonal>("create_orthogonal");
	bind_builtin_static_method<Projection, &Projection::create_orthogonal_aspect>("create_orthogonal_aspect", {false});
	bind_builtin_static_method<Projection, &Projection::create_frustum>("create_frustum");
	bind_builtin_static_method<Projection, &Projection::create_frustum_aspect>("create_frustum_aspect", {false});
	bind_builtin_static_method<Projection, &Projection::create_fit_aabb>("create_fit_aabb");
	bind_builtin_method<&Projection::determinant>("determinant");
	bind_builtin_method<&Projection::perspective_znear_adjusted>("perspective_znear_adjusted");
	bind_builtin_method<&projection_get_projection_plane>("get_projection_plane");
	bind_builtin_method<&Projection::flipped_y>("flipped_y");
	bind_builtin_method<&Projection::jitter_offseted>("jitter_offseted");
	bind_builtin_static_method<Projection, &Projection::get_fovy>("get_fovy");
	bind_builtin_method<&Projection::get_z_far>("get_z_far");
	bind_builtin_method<&Projection::get_z_near>("get_z_near");
	bind_builtin_method<&Projection::get_aspect>("get_aspect");
	bind_builtin_method<&Projection::get_fov>("get_fov");
	bind_builtin_method<&Projection::is_orthogonal>("is_orthogonal");
	bind_builtin_method<&Projection::get_viewport_half_extents>("get_viewport_half_extents");
	bind_builtin_method<&Projection::get_far_plane_half_extents>("get_far_plane_half_extents");
	bind_builtin_method<&Projection::inverse>("inverse");
	bind_builtin_method<&Projection::get_pixels_per_meter>("get_pixels_per_meter");
	bind_builtin_method<&Projection::get_lod_multiplier>("get_lod_multiplier");
}

void register_builtin_aabb_transform3d_projection_methods() {
	register_builtin_aabb_methods();
	register_builtin_transform3d_methods();
	register_builtin_projection_methods();
}
