// The method tables of Plane and Quaternion. Every method leaves its
// receiver alone; Quaternion's from_euler is the one static row.

#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/variant/variant_call.h"

namespace {

// The intersection queries answer a point, or Nil on a miss.
template <typename A, bool (Plane::*M)(const A &, const A &, Vector3 *) const>
Variant _point_or_nil(const Plane &p_self, const A &p_a, const A &p_b) {
	Vector3 point;
	if (!(p_self.*M)(p_a, p_b, &point)) {
		return Variant();
	}
	return point;
}

} // namespace

void register_builtin_plane_quaternion_methods() {
	bind_builtin_method<&Plane::normalized>("normalized");
	bind_builtin_method<&Plane::get_center>("get_center");
	bind_builtin_method<&Plane::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Plane::is_finite>("is_finite");
	bind_builtin_method<&Plane::is_point_over>("is_point_over");
	bind_builtin_method<&Plane::distance_to>("distance_to");
	bind_builtin_method<&Plane::has_point>("has_point", {1e-05});
	bind_builtin_method<&Plane::project>("project");
	bind_builtin_method<&_point_or_nil<Plane, &Plane::intersect_3>>("intersect_3");
	bind_builtin_method<&_point_or_nil<Vector3, &Plane::intersects_ray>>("intersects_ray");
	bind_builtin_method<&_point_or_nil<Vector3, &Plane::intersects_segment>>("intersects_segment");

	bind_builtin_method<&Quaternion::length>("length");
	bind_builtin_method<&Quaternion::length_squared>("length_squared");
	bind_builtin_method<&Quaternion::normalized>("normalized");
	bind_builtin_method<&Quaternion::is_normalized>("is_normalized");
	bind_builtin_method<&Quaternion::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Quaternion::is_finite>("is_finite");
	bind_builtin_method<&Quaternion::inverse>("inverse");
	bind_builtin_method<&Quaternion::log>("log");
	bind_builtin_method<&Quaternion::exp>("exp");
	bind_builtin_method<&Quaternion::angle_to>("angle_to");
	bind_builtin_method<&Quaternion::dot>("dot");
	bind_builtin_method<&Quaternion::slerp>("slerp");
	bind_builtin_method<&Quaternion::slerpni>("slerpni");
	bind_builtin_method<&Quaternion::spherical_cubic_interpolate>("spherical_cubic_interpolate");
	bind_builtin_method<&Quaternion::spherical_cubic_interpolate_in_time>("spherical_cubic_interpolate_in_time");
	// The order is an int for scripts; YXZ matches from_euler.
	bind_builtin_method<&Quaternion::get_euler>("get_euler", {int64_t(EULER_ORDER_YXZ)});
	bind_builtin_static_method<Quaternion, &Quaternion::from_euler>("from_euler");
	bind_builtin_method<&Quaternion::get_axis>("get_axis");
	bind_builtin_method<&Quaternion::get_angle>("get_angle");
}
