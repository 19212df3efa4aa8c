// The method tables of Vector3 and Vector3i. Every method is a pure
// function of the receiver; the math classes compute them.

#include "core/math/basis.h"
#include "core/variant/variant_call.h"

void register_builtin_vector3_methods() {
	bind_builtin_method<&Vector3::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector3::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector3::angle_to>("angle_to");
	bind_builtin_method<&Vector3::signed_angle_to>("signed_angle_to");
	bind_builtin_method<&Vector3::direction_to>("direction_to");
	bind_builtin_method<&Vector3::distance_to>("distance_to");
	bind_builtin_method<&Vector3::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector3::length>("length");
	bind_builtin_method<&Vector3::length_squared>("length_squared");
	bind_builtin_method<&Vector3::limit_length>("limit_length", {1.0});
	bind_builtin_method<&Vector3::normalized>("normalized");
	bind_builtin_method<&Vector3::is_normalized>("is_normalized");
	bind_builtin_method<&Vector3::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector3::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector3::is_finite>("is_finite");
	bind_builtin_method<&Vector3::inverse>("inverse");
	bind_builtin_method<&Vector3::clamp>("clamp");
	bind_builtin_method<&Vector3::clampf>("clampf");
	bind_builtin_method<&Vector3::snapped>("snapped");
	bind_builtin_method<&Vector3::snappedf>("snappedf");
	bind_builtin_method<&Vector3::rotated>("rotated");
	bind_builtin_method<&Vector3::lerp>("lerp");
	bind_builtin_method<&Vector3::slerp>("slerp");
	bind_builtin_method<&Vector3::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector3::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Vector3::bezier_interpolate>("bezier_interpolate");
	bind_builtin_method<&Vector3::bezier_derivative>("bezier_derivative");
	bind_builtin_method<&Vector3::move_toward>("move_toward");
	bind_builtin_method<&Vector3::dot>("dot");
	bind_builtin_method<&Vector3::cross>("cross");
	bind_builtin_method<&Vector3::outer>("outer");
	bind_builtin_method<&Vector3::abs>("abs");
	bind_builtin_method<&Vector3::floor>("floor");
	bind_builtin_method<&Vector3::ceil>("ceil");
	bind_builtin_method<&Vector3::round>("round");
	bind_builtin_method<&Vector3::posmod>("posmod");
	bind_builtin_method<&Vector3::posmodv>("posmodv");
	bind_builtin_method<&Vector3::project>("project");
	bind_builtin_method<&Vector3::slide>("slide");
	bind_builtin_method<&Vector3::bounce>("bounce");
	bind_builtin_method<&Vector3::reflect>("reflect");
	bind_builtin_method<&Vector3::sign>("sign");
	bind_builtin_method<&Vector3::octahedron_encode>("octahedron_encode");
	bind_builtin_method<&Vector3::min>("min");
	bind_builtin_method<&Vector3::minf>("minf");
	bind_builtin_method<&Vector3::max>("max");
	bind_builtin_method<&Vector3::maxf>("maxf");
	bind_builtin_static_method<Vector3, &Vector3::octahedron_decode>("octahedron_decode");

	// The int scalars (clampi, snappedi, mini, maxi) take the low 32 bits of
	// the script's int; lengths are doubles from 64-bit sums.
	bind_builtin_method<&Vector3i::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector3i::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector3i::distance_to>("distance_to");
	bind_builtin_method<&Vector3i::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector3i::length>("length");
	bind_builtin_method<&Vector3i::length_squared>("length_squared");
	bind_builtin_method<&Vector3i::sign>("sign");
	bind_builtin_method<&Vector3i::abs>("abs");
	bind_builtin_method<&Vector3i::clamp>("clamp");
	bind_builtin_method<&Vector3i::clampi>("clampi");
	bind_builtin_method<&Vector3i::snapped>("snapped");
	bind_builtin_method<&Vector3i::snappedi>("snappedi");
	bind_builtin_method<&Vector3i::min>("min");
	bind_builtin_method<&Vector3i::mini>("mini");
	bind_builtin_method<&Vector3i::max>("max");
	bind_builtin_method<&Vector3i::maxi>("maxi");
}
