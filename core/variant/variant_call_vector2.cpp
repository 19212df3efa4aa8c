// The method tables of Vector2 and Vector2i. Every method is a pure function
// of the receiver bound straight to the math class: float parameters arrive
// narrowed to 32 bits and int parameters as their low 32 bits (both done by
// the argument binders), so no wrapper is needed.

#include "core/math/vector2.h"
#include "core/variant/variant_call.h"

void register_builtin_vector2_methods() {
	bind_builtin_method<&Vector2::angle>("angle");
	bind_builtin_method<&Vector2::angle_to>("angle_to");
	bind_builtin_method<&Vector2::angle_to_point>("angle_to_point");
	bind_builtin_method<&Vector2::direction_to>("direction_to");
	bind_builtin_method<&Vector2::distance_to>("distance_to");
	bind_builtin_method<&Vector2::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector2::length>("length");
	bind_builtin_method<&Vector2::length_squared>("length_squared");
	bind_builtin_method<&Vector2::limit_length>("limit_length", {1.0});
	bind_builtin_method<&Vector2::normalized>("normalized");
	bind_builtin_method<&Vector2::is_normalized>("is_normalized");
	bind_builtin_method<&Vector2::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector2::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector2::is_finite>("is_finite");
	bind_builtin_method<&Vector2::posmod>("posmod");
	bind_builtin_method<&Vector2::posmodv>("posmodv");
	bind_builtin_method<&Vector2::project>("project");
	bind_builtin_method<&Vector2::lerp>("lerp");
	bind_builtin_method<&Vector2::slerp>("slerp");
	bind_builtin_method<&Vector2::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector2::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Vector2::bezier_interpolate>("bezier_interpolate");
	bind_builtin_method<&Vector2::bezier_derivative>("bezier_derivative");
	bind_builtin_method<&Vector2::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector2::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector2::move_toward>("move_toward");
	bind_builtin_method<&Vector2::rotated>("rotated");
	bind_builtin_method<&Vector2::orthogonal>("orthogonal");
	bind_builtin_method<&Vector2::floor>("floor");
	bind_builtin_method<&Vector2::ceil>("ceil");
	bind_builtin_method<&Vector2::round>("round");
	bind_builtin_method<&Vector2::aspect>("aspect");
	bind_builtin_method<&Vector2::dot>("dot");
	bind_builtin_method<&Vector2::slide>("slide");
	bind_builtin_method<&Vector2::bounce>("bounce");
	bind_builtin_method<&Vector2::reflect>("reflect");
	bind_builtin_method<&Vector2::cross>("cross");
	bind_builtin_method<&Vector2::abs>("abs");
	bind_builtin_method<&Vector2::sign>("sign");
	bind_builtin_method<&Vector2::clamp>("clamp");
	bind_builtin_method<&Vector2::clampf>("clampf");
	bind_builtin_method<&Vector2::snapped>("snapped");
	bind_builtin_method<&Vector2::snappedf>("snappedf");
	bind_builtin_method<&Vector2::min>("min");
	bind_builtin_method<&Vector2::minf>("minf");
	bind_builtin_method<&Vector2::max>("max");
	bind_builtin_method<&Vector2::maxf>("maxf");
	bind_builtin_static_method<Vector2, &Vector2::from_angle>("from_angle");

	// Lengths and distances come back in double precision, unnarrowed.
	bind_builtin_method<&Vector2i::aspect>("aspect");
	bind_builtin_method<&Vector2i::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector2i::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector2i::distance_to>("distance_to");
	bind_builtin_method<&Vector2i::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector2i::length>("length");
	bind_builtin_method<&Vector2i::length_squared>("length_squared");
	bind_builtin_method<&Vector2i::sign>("sign");
	bind_builtin_method<&Vector2i::abs>("abs");
	bind_builtin_method<&Vector2i::clamp>("clamp");
	bind_builtin_method<&Vector2i::clampi>("clampi");
	bind_builtin_method<&Vector2i::snapped>("snapped");
	bind_builtin_method<&Vector2i::snappedi>("snappedi");
	bind_builtin_method<&Vector2i::min>("min");
	bind_builtin_method<&Vector2i::mini>("mini");
	bind_builtin_method<&Vector2i::max>("max");
	bind_builtin_method<&Vector2i::maxi>("maxi");
}
