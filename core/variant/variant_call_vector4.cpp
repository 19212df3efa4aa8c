// The method tables of Vector4 and Vector4i. Every method is a pure
// function of the receiver; the math classes compute them.

#include "core/variant/variant_call.h"

void register_builtin_vector4_methods() {
	bind_builtin_method<&Vector4::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector4::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector4::length>("length");
	bind_builtin_method<&Vector4::length_squared>("length_squared");
	bind_builtin_method<&Vector4::abs>("abs");
	bind_builtin_method<&Vector4::sign>("sign");
	bind_builtin_method<&Vector4::floor>("floor");
	bind_builtin_method<&Vector4::ceil>("ceil");
	bind_builtin_method<&Vector4::round>("round");
	bind_builtin_method<&Vector4::lerp>("lerp");
	bind_builtin_method<&Vector4::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector4::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Vector4::posmod>("posmod");
	bind_builtin_method<&Vector4::posmodv>("posmodv");
	bind_builtin_method<&Vector4::snapped>("snapped");
	bind_builtin_method<&Vector4::snappedf>("snappedf");
	bind_builtin_method<&Vector4::clamp>("clamp");
	bind_builtin_method<&Vector4::clampf>("clampf");
	bind_builtin_method<&Vector4::normalized>("normalized");
	bind_builtin_method<&Vector4::is_normalized>("is_normalized");
	bind_builtin_method<&Vector4::direction_to>("direction_to");
	bind_builtin_method<&Vector4::distance_to>("distance_to");
	bind_builtin_method<&Vector4::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector4::dot>("dot");
	bind_builtin_method<&Vector4::inverse>("inverse");
	bind_builtin_method<&Vector4::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector4::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector4::is_finite>("is_finite");
	bind_builtin_method<&Vector4::min>("min");
	bind_builtin_method<&Vector4::minf>("minf");
	bind_builtin_method<&Vector4::max>("max");
	bind_builtin_method<&Vector4::maxf>("maxf");

	// The int scalars take the low 32 bits of the script's int; lengths are
	// doubles from 64-bit sums.
	bind_builtin_method<&Vector4i::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector4i::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector4i::length>("length");
	bind_builtin_method<&Vector4i::length_squared>("length_squared");
	bind_builtin_method<&Vector4i::sign>("sign");
	bind_builtin_method<&Vector4i::abs>("abs");
	bind_builtin_method<&Vector4i::clamp>("clamp");
	bind_builtin_method<&Vector4i::clampi>("clampi");
	bind_builtin_method<&Vector4i::snapped>("snapped");
	bind_builtin_method<&Vector4i::snappedi>("snappedi");
	bind_builtin_method<&Vector4i::min>("min");
	bind_builtin_method<&Vector4i::mini>("mini");
	bind_builtin_method<&Vector4i::max>("max");
	bind_builtin_method<&Vector4i::maxi>("maxi");
	bind_builtin_method<&Vector4i::distance_to>("distance_to");
	bind_builtin_method<&Vector4i::distance_squared_to>("distance_squared_to");
}
