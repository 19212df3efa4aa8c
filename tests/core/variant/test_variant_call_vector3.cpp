// Vector3 and Vector3i methods called by name: their tables, the three call
// forms, defaults, argument conversions and the results scripts see.

#include "tests/core/variant/test_variant_call_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace test_variant_call {

TEST(Vector3MethodTest, TableListsEveryMethodWithItsSignature) {
	using namespace math_signature_types;
	check_method_table(Vector3(), {
	                                  {"min_axis_index", I, {}},
	                                  {"max_axis_index", I, {}},
	                                  {"angle_to", F, {V3}},
	                                  {"signed_angle_to", F, {V3, V3}},
	                                  {"direction_to", V3, {V3}},
	                                  {"distance_to", F, {V3}},
	                                  {"distance_squared_to", F, {V3}},
	                                  {"length", F, {}},
	                                  {"length_squared", F, {}},
	                                  {"limit_length", V3, {F}, {1.0}},
	                                  {"normalized", V3, {}},
	                                  {"is_normalized", B, {}},
	                                  {"is_equal_approx", B, {V3}},
	                                  {"is_zero_approx", B, {}},
	                                  {"is_finite", B, {}},
	                                  {"inverse", V3, {}},
	                                  {"clamp", V3, {V3, V3}},
	                                  {"clampf", V3, {F, F}},
	                                  {"snapped", V3, {V3}},
	                                  {"snappedf", V3, {F}},
	                                  {"rotated", V3, {V3, F}},
	                                  {"lerp", V3, {V3, F}},
	                                  {"slerp", V3, {V3, F}},
	                                  {"cubic_interpolate", V3, {V3, V3, V3, F}},
	                                  {"cubic_interpolate_in_time", V3, {V3, V3, V3, F, F, F, F}},
	                                  {"bezier_interpolate", V3, {V3, V3, V3, F}},
	                                  {"bezier_derivative", V3, {V3, V3, V3, F}},
	                                  {"move_toward", V3, {V3, F}},
	                                  {"dot", F, {V3}},
	                                  {"cross", V3, {V3}},
	                                  {"outer", Variant::BASIS, {V3}},
	                                  {"abs", V3, {}},
	                                  {"floor", V3, {}},
	                                  {"ceil", V3, {}},
	                                  {"round", V3, {}},
	                                  {"posmod", V3, {F}},
	                                  {"posmodv", V3, {V3}},
	                                  {"project", V3, {V3}},
	                                  {"slide", V3, {V3}},
	                                  {"bounce", V3, {V3}},
	                                  {"reflect", V3, {V3}},
	                                  {"sign", V3, {}},
	                                  {"octahedron_encode", V2, {}},
	                                  {"min", V3, {V3}},
	                                  {"minf", V3, {F}},
	                                  {"max", V3, {V3}},
	                                  {"maxf", V3, {F}},
	                                  {"octahedron_decode", V3, {V2}, {}, true},
	                              });
}

TEST(Vector3MethodTest, Vector3iTableListsEveryMethodWithItsSignature) {
	using namespace math_signature_types;
	check_method_table(Vector3i(), {
	                                   {"min_axis_index", I, {}},
	                                   {"max_axis_index", I, {}},
	                                   {"distance_to", F, {V3I}},
	                                   {"distance_squared_to", I, {V3I}},
	                                   {"length", F, {}},
	                                   {"length_squared", I, {}},
	                                   {"sign", V3I, {}},
	                                   {"abs", V3I, {}},
	                                   {"clamp", V3I, {V3I, V3I}},
	                                   {"clampi", V3I, {I, I}},
	                                   {"snapped", V3I, {V3I}},
	                                   {"snappedi", V3I, {I}},
	                                   {"min", V3I, {V3I}},
	                                   {"mini", V3I, {I}},
	                                   {"max", V3I, {V3I}},
	                                   {"maxi", V3I, {I}},
	                               });
}

TEST(Vector3MethodTest, AllThreeFormsAgreeForEveryMethod) {
	check_math_forms_agree(Vector3(1.5, -2.25, 3));
	check_math_forms_agree(Vector3(0, 0, -1));
	check_math_forms_agree(Vector3i(7, -4, 0));
	check_math_forms_agree(Vector3i(INT32_MIN, INT32_MAX, -1));
}

TEST(Vector3MethodTest, LengthsDirectionsAndAngles) {
	const double HALF_PI = double(float(Math::PI / 2));
	run_math_cases({
	    {Vector3(1, 1, 2), "min_axis_index", {}, 1},
	    {Vector3(1, 2, 1), "min_axis_index", {}, 2},
	    {Vector3(2, 2, 1), "max_axis_index", {}, 0},
	    {Vector3(1, 2, 2), "max_axis_index", {}, 1},
	    {Vector3(1, 0, 0), "angle_to", {Vector3(0, 5, 0)}, HALF_PI, 1e-7},
	    {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, 1)}, HALF_PI, 1e-7},
	    {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, -1)}, -HALF_PI, 1e-7},
	    {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(1, 0, 0)}, HALF_PI, 1e-7},
	    {Vector3(1, 1, 1), "direction_to", {Vector3(1, 1, 4)}, Vector3(0, 0, 1)},
	    {Vector3(2, 2, 2), "direction_to", {Vector3(2, 2, 2)}, Vector3(0, 0, 0)},
	    {Vector3(0, 0, 0), "distance_to", {Vector3(1, 2, 2)}, 3.0},
	    {Vector3(0, 0, 0), "distance_squared_to", {Vector3(1, 2, 2)}, 9.0},
	    // The 32-bit square root of 3, widened.
	    {Vector3(1, 1, 1), "length", {}, 1.7320507764816284},
	    {Vector3(1, 2, 2), "length_squared", {}, 9.0},
	    {Vector3(3, 0, 4), "limit_length", {}, Vector3(0.6f, 0, 0.8f)},
	    {Vector3(0.3f, 0, 0.4f), "limit_length", {}, Vector3(0.3f, 0, 0.4f)},
	    {Vector3(0, 0, 0), "limit_length", {}, Vector3(0, 0, 0)},
	    {Vector3(3, 0, 4), "limit_length", {5}, Vector3(3, 0, 4)},
	    {Vector3(0, 3, 4), "normalized", {}, Vector3(0, 0.6f, 0.8f)},
	    {Vector3(0, 0, 0), "normalized", {}, Vector3(0, 0, 0)},
	    // The squares underflow to 0.
	    {Vector3(1e-30f, 0, 0), "normalized", {}, Vector3(0, 0, 0)},
	    {Vector3(1.0004f, 0, 0), "is_normalized", {}, true},
	    {Vector3(1.0005f, 0, 0), "is_normalized", {}, false},
	    {Vector3(100000, 0, 0), "is_equal_approx", {Vector3(100001, 0, 0)}, false},
	    {Vector3(100001, 0, 0), "is_equal_approx", {Vector3(100000, 0, 0)}, true},
	    {Vector3(0, 0, 0), "is_equal_approx", {Vector3(0.00002f, 0, 0)}, false},
	    {Vector3(0.000009f, -0.000009f, 0), "is_zero_approx", {}, true},
	    {Vector3(0, 0.00001f, 0), "is_zero_approx", {}, false},
	    {Vector3(1, 2, 3), "is_finite", {}, true},
	    {Vector3(1, MATH_INF, 3), "is_finite", {}, false},
	    {Vector3(1, 2, MATH_NAN), "is_finite", {}, false},
	    {Vector3(0, 2, -4), "inverse", {}, Vector3(MATH_INF, 0.5, -0.25)},
	});
}

TEST(Vector3MethodTest, ClampingSnappingAndRounding) {
	run_math_cases({
	    {Vector3(-1, 5, 20), "clamp", {Vector3(0, 0, 0), Vector3(10, 10, 10)}, Vector3(0, 5, 10)},
	    // Crossed bounds: the lower one wins.
	    {Vector3(5, 5, 5), "clamp", {Vector3(10, 10, 10), Vector3(0, 0, 0)}, Vector3(10, 10, 10)},
	    {Vector3(-1, 5, 20), "clampf", {0, 10}, Vector3(0, 5, 10)},
	    {Vector3(1.26f, 5, 3.3f), "snapped", {Vector3(0.5, 0, 1)}, Vector3(1.5, 5, 3)},
	    // Halves go toward positive infinity.
	    {Vector3(-1.25f, 1.25f, 1.26f), "snappedf", {0.5}, Vector3(-1, 1.5, 1.5)},
	    {Vector3(-1.25f, 1.25f, 1.26f), "snappedf", {0}, Vector3(-1.25f, 1.25f, 1.26f)},
	    // The step is narrowed first: 0.25 / 0.1f rounds down to 2 steps.
	    {Vector3(0.25, 0, 0), "snappedf", {0.1}, Vector3(0.2f, 0, 0)},
	    {Vector3(-0.0f, -3, 2), "abs", {}, Vector3(0, 3, 2)},
	    {Vector3(-0.5, 0.5, 1.5), "floor", {}, Vector3(-1, 0, 1)},
	    {Vector3(-0.5, 0.5, 1.5), "ceil", {}, Vector3(-0.0f, 1, 2)},
	    {Vector3(-2.5, 2.5, 0.5), "round", {}, Vector3(-3, 3, 1)},
	    {Vector3(-1, 1, -0.0f), "posmod", {3}, Vector3(2, 1, 0)},
	    {Vector3(1, 0, 0), "posmod", {-3}, Vector3(-2, 0, 0)},
	    {Vector3(1, 0, 0), "posmod", {0}, Vector3(MATH_NAN, MATH_NAN, MATH_NAN)},
	    {Vector3(-1, 5, 7), "posmodv", {Vector3(3, -3, 4)}, Vector3(2, -1, 3)},
	    {Vector3(-0.0f, MATH_NAN, -3), "sign", {}, Vector3(0, 0, -1)},
	    {Vector3(1, 5, 3), "min", {Vector3(2, 4, 3)}, Vector3(1, 4, 3)},
	    {Vector3(1, 5, MATH_NAN), "min", {Vector3(2, 4, 3)}, Vector3(1, 4, 3)},
	    {Vector3(1, 5, 3), "minf", {2}, Vector3(1, 2, 2)},
	    {Vector3(1, 5, 3), "max", {Vector3(2, 4, 3)}, Vector3(2, 5, 3)},
	    {Vector3(1, 5, 3), "maxf", {2}, Vector3(2, 5, 3)},
	});
}

TEST(Vector3MethodTest, RotationInterpolationAndProducts) {
	run_math_cases({
	    {Vector3(1, 0, 0), "rotated", {Vector3(0, 0, 1), Math::PI / 2}, Vector3(0, 1, 0), 1e-6},
	    // The axis is used as passed: no unit-length check, no report.
	    {Vector3(1, 0, 0), "rotated", {Vector3(0, 0, 2), Math::PI / 2}, Vector3(0, 2, 0), 1e-6},
	    {Vector3(0, 0, 0), "lerp", {Vector3(10, 20, 30), 0.5}, Vector3(5, 10, 15)},
	    {Vector3(1, 0, 0), "slerp", {Vector3(0, 2, 0), 0.5}, Vector3(1.0606602f, 1.0606602f, 0), 1e-6},
	    {Vector3(1, 0, 0), "slerp", {Vector3(2, 0, 0), 0.5}, Vector3(1.5, 0, 0)},
	    {Vector3(0, 0, 0), "slerp", {Vector3(0, 2, 0), 0.5}, Vector3(0, 1, 0)},
	    // x runs through evenly spaced points, y does not: argument order matters.
	    {Vector3(0, 0, 0), "cubic_interpolate", {Vector3(1, 1, 0), Vector3(-1, 0, 0), Vector3(2, 1, 0), 0.25}, Vector3(0.25, 0.203125, 0)},
	    // Points at their times: x = t and y = t^2 are reproduced exactly.
	    {Vector3(0, 0, 0), "cubic_interpolate_in_time", {Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(2, 4, 0), 0.25, 1, -1, 2}, Vector3(0.25, 0.0625, 0), 1e-6},
	    {Vector3(0, 0, 0), "bezier_interpolate", {Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(3, 1, 0), 0.25}, Vector3(0.75, 0.15625, 0)},
	    {Vector3(0, 0, 0), "bezier_derivative", {Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(3, 1, 0), 0.25}, Vector3(3, 1.125, 0)},
	    {Vector3(0, 0, 0), "move_toward", {Vector3(10, 0, 0), 3}, Vector3(3, 0, 0)},
	    {Vector3(0, 0, 0), "move_toward", {Vector3(10, 0, 0), 20}, Vector3(10, 0, 0)},
	    {Vector3(0, 0, 0), "move_toward", {Vector3(10, 0, 0), -1}, Vector3(-1, 0, 0)},
	    {Vector3(1, 2, 3), "dot", {Vector3(4, 5, 6)}, 32.0},
	    {Vector3(1, 2, 3), "cross", {Vector3(4, 5, 6)}, Vector3(-3, 6, -3)},
	    {Vector3(1, 2, 3), "outer", {Vector3(4, 5, 6)}, Basis(Vector3(4, 5, 6), Vector3(8, 10, 12), Vector3(12, 15, 18))},
	    {Vector3(1, 2, 3), "project", {Vector3(0, 2, 0)}, Vector3(0, 2, 0)},
	    {Vector3(1, 2, 3), "project", {Vector3(0, 0, 0)}, Vector3(MATH_NAN, MATH_NAN, MATH_NAN)},
	    {Vector3(1, 2, 3), "slide", {Vector3(0, 1, 0)}, Vector3(1, 0, 3)},
	    {Vector3(1, 0, 0), "reflect", {Vector3(1, 0, 0)}, Vector3(1, 0, 0)},
	    {Vector3(1, 0, 0), "bounce", {Vector3(1, 0, 0)}, Vector3(-1, -0.0f, -0.0f)},
	    // Normals are used as passed.
	    {Vector3(1, 1, 0), "reflect", {Vector3(0, 2, 0)}, Vector3(-1, 7, 0)},
	    {Vector3(0, 0, 1), "octahedron_encode", {}, Vector2(0.5, 0.5)},
	    {Vector3(0, 0, -1), "octahedron_encode", {}, Vector2(1, 1)},
	    {Vector3(0, 0, 0), "octahedron_encode", {}, Vector2(MATH_NAN, MATH_NAN)},
	});
}

TEST(Vector3MethodTest, OctahedronDecodeIsCalledOnTheType) {
	EXPECT_TRUE(same_components(call_static(Variant::VECTOR3, "octahedron_decode", {Vector2(0.5, 0.5)}), Vector3(0, 0, 1), 0));
	EXPECT_TRUE(same_components(call_static(Variant::VECTOR3, "octahedron_decode", {Vector2(1, 1)}), Vector3(0, 0, -1), 0));
	// A Vector3 argument gives its first two components.
	EXPECT_TRUE(same_components(call_static(Variant::VECTOR3, "octahedron_decode", {Vector3(0.5, 0.5, 9)}), Vector3(0, 0, 1), 0));

	Callable::CallError error;
	call_static(Variant::VECTOR3, "normalized", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(Vector3MethodTest, ArgumentsConvertToTheDeclaredTypes) {
	run_math_cases({
	    // A Vector2 has z = 0; integer vectors convert; a Vector4 gives x, y, z.
	    {Vector3(0, 0, 1), "cross", {Vector2(1, 0)}, Vector3(0, 1, 0)},
	    {Vector3(1, 2, 3), "dot", {Vector3i(1, 1, 1)}, 6.0},
	    {Vector3(1, 2, 3), "dot", {Vector4(1, 1, 1, 100)}, 6.0},
	    {Vector3(1, 2, 3), "dot", {Vector2i(1, 1)}, 3.0},
	    {Vector3(1, 2, 3), "dot", {"abc"}, 0.0},
	    // Float arguments from ints, bools and Strings.
	    {Vector3(3, 0, 4), "limit_length", {"2"}, Vector3(1.2f, 0, 1.6f)},
	    {Vector3(3, 0, 4), "limit_length", {true}, Vector3(0.6f, 0, 0.8f)},
	    {Vector3(3, 0, 4), "limit_length", {""}, Vector3(0, 0, 0)},
	    // Extra arguments are ignored.
	    {Vector3(3, 0, 4), "length", {1, 2}, 5.0},
	});

	Callable::CallError error;
	call(Vector3(1, 2, 3), "cross", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	call(Vector3(1, 2, 3), "lerp", {Vector3()}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
}

TEST(Vector3MethodTest, IntegerVectorsMeasureIn64Bits) {
	const Vector3i lowest(INT32_MIN, INT32_MIN, INT32_MIN);
	const Vector3i highest(INT32_MAX, INT32_MAX, INT32_MAX);
	run_math_cases({
	    {Vector3i(1, 1, 2), "min_axis_index", {}, 1},
	    {Vector3i(1, 2, 1), "min_axis_index", {}, 2},
	    {Vector3i(2, 2, 1), "max_axis_index", {}, 0},
	    {Vector3i(1, 2, 2), "max_axis_index", {}, 1},
	    {Vector3i(3, 4, 12), "length", {}, 13.0},
	    {Vector3i(3, 4, 12), "length_squared", {}, 169},
	    {Vector3i(0, 0, 0), "distance_squared_to", {Vector3i(1, 2, 2)}, 9},
	    {Vector3i(0, 0, 0), "distance_to", {Vector3i(1, 2, 2)}, 3.0},
	    // 3 * 2^62 as an unsigned sum.
	    {lowest, "length", {}, 3719550786.7593584},
	    // The squared differences sum past 2^64 and still give the distance.
	    {lowest, "distance_to", {highest}, std::sqrt(3.0) * 4294967295.0, 1e-5},
	    {Vector3i(65536, 65536, 0), "length_squared", {}, int64_t(1) << 33},
	});
}

TEST(Vector3MethodTest, IntegerScalarsUseTheirLow32Bits) {
	run_math_cases({
	    {Vector3i(-5, 0, 7), "sign", {}, Vector3i(-1, 0, 1)},
	    {Vector3i(-5, INT32_MIN, 3), "abs", {}, Vector3i(5, INT32_MIN, 3)},
	    {Vector3i(-1, 5, 20), "clamp", {Vector3i(0, 0, 0), Vector3i(10, 10, 10)}, Vector3i(0, 5, 10)},
	    {Vector3i(5, 5, 5), "clamp", {Vector3i(10, 10, 10), Vector3i(0, 0, 0)}, Vector3i(10, 10, 10)},
	    {Vector3i(-1, 5, 20), "clampi", {0, 10}, Vector3i(0, 5, 10)},
	    // 2^32 keeps only its low bits: 0.
	    {Vector3i(5, -3, 7), "clampi", {0, int64_t(4294967296)}, Vector3i(0, 0, 0)},
	    {Vector3i(0, 3, 9), "clampi", {1.9, "5"}, Vector3i(1, 3, 5)},
	    {Vector3i(7, -7, 5), "snapped", {Vector3i(2, 2, 0)}, Vector3i(8, -6, 5)},
	    // Halves go toward positive infinity.
	    {Vector3i(-5, 5, 7), "snappedi", {10}, Vector3i(0, 10, 10)},
	    {Vector3i(-5, 5, 7), "snappedi", {0}, Vector3i(-5, 5, 7)},
	    // A snap past the 32-bit range stays at its end.
	    {Vector3i(INT32_MAX, INT32_MIN, 0), "snappedi", {10}, Vector3i(INT32_MAX, INT32_MIN, 0)},
	    {Vector3i(5, -1, 3), "min", {Vector3i(3, 3, 3)}, Vector3i(3, -1, 3)},
	    {Vector3i(5, -1, 3), "mini", {3}, Vector3i(3, -1, 3)},
	    {Vector3i(5, -1, 3), "mini", {int64_t(4294967299)}, Vector3i(3, -1, 3)},
	    {Vector3i(5, -1, 3), "max", {Vector3i(3, 3, 3)}, Vector3i(5, 3, 3)},
	    {Vector3i(5, -1, 3), "maxi", {3}, Vector3i(5, 3, 3)},
	    // Float vectors truncate toward zero; a Vector2i has z = 0.
	    {Vector3i(5, -5, 5), "clamp", {Vector3(1.9, -1.9, 0), Vector3(2.9, -1.1, 3.7)}, Vector3i(2, -1, 3)},
	    {Vector3i(0, 0, 0), "distance_squared_to", {Vector2i(1, 2)}, 5},
	});
}

// The reference cases of the Vector3 methods, each through every call form
// its arguments allow.
TEST(Vector3MethodTest, ReferenceEdgeCases) {
	const double quarter = double(std::atan2(1.0f, 0.0f));
	run_math_cases({
	    {Vector3(1, 1, 1), "min_axis_index", {}, 2},
	    {Vector3(1, 1, 2), "min_axis_index", {}, 1},
	    {Vector3(0, 1, 0), "min_axis_index", {}, 2},
	    // A NaN fails every comparison: z wins the minimum, x or y never do.
	    {Vector3(1, 2, MATH_NAN), "min_axis_index", {}, 2},
	    {Vector3(MATH_NAN, 1, 2), "min_axis_index", {}, 1},
	    {Vector3(1, 1, 1), "max_axis_index", {}, 0},
	    {Vector3(2, 2, 1), "max_axis_index", {}, 0},
	    {Vector3(1, 2, 2), "max_axis_index", {}, 1},
	    {Vector3(1, 2, MATH_NAN), "max_axis_index", {}, 1},
	    {Vector3(0, 0, 0), "normalized", {}, Vector3(0, 0, 0)},
	    {Vector3(4, 5, 6), "direction_to", {Vector3(4, 5, 6)}, Vector3(0, 0, 0)},
	    {Vector3(0, 0, 0), "is_normalized", {}, false},
	    {Vector3(3, 4, 0), "limit_length", {}, Vector3(0.6f, 0.8f, 0)},
	    {Vector3(0.3f, 0.4f, 0), "limit_length", {}, Vector3(0.3f, 0.4f, 0)},
	    {Vector3(3, 4, 0), "limit_length", {-1.0}, Vector3(-0.6f, -0.8f, -0.0f)},
	    {Vector3(1, 0, 0), "angle_to", {Vector3(0, 1, 0)}, quarter},
	    {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, -1)}, -quarter},
	    {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, 1)}, quarter},
	    {Vector3(1.26f, 2.5f, -2.5f), "snapped", {Vector3(0.5f, 1, 1)}, Vector3(1.5f, 3, -2)},
	    {Vector3(1.26f, 2.5f, -2.5f), "snapped", {Vector3(0, 1, 0)}, Vector3(1.26f, 3, -2.5f)},
	    {Vector3(1.26f, 2.5f, -2.5f), "snappedf", {0.0}, Vector3(1.26f, 2.5f, -2.5f)},
	    {Vector3(2.5f, -2.5f, 0.49999997f), "round", {}, Vector3(3, -3, 0)},
	    {Vector3(-1, 4, -0.0f), "posmod", {3.0}, Vector3(2, 1, 0)},
	    {Vector3(5, 0, 0), "posmod", {-3.0}, Vector3(-1, 0, 0)},
	    {Vector3(0, 0, 0), "move_toward", {Vector3(0, 3, 4), 6.0}, Vector3(0, 3, 4)},
	    {Vector3(0, 0, 0), "move_toward", {Vector3(0, 3, 4), -5.0}, Vector3(0, -3, -4), 1e-6},
	    {Vector3(1, 2, 3), "move_toward", {Vector3(1, 2, 3.000001f), 0.0}, Vector3(1, 2, 3.000001f)},
	    {Vector3(1, 0, 0), "slerp", {Vector3(3, 0, 0), 0.5}, Vector3(2, 0, 0)},
	    {Vector3(1, 0, 0), "slerp", {Vector3(-3, 0, 0), 0.5}, Vector3(-1, 0, 0)},
	    {Vector3(2, 0, 0), "slerp", {Vector3(0, 4, 0), 0.5}, Vector3(3.0f * std::sqrt(0.5f), 3.0f * std::sqrt(0.5f), 0), 1e-6},
	    {Vector3(0, 0, 1), "octahedron_encode", {}, Vector2(0.5f, 0.5f)},
	    {Vector3(0, 0, -1), "octahedron_encode", {}, Vector2(1, 1)},
	    {Vector3(7, 7, 7), "octahedron_decode", {Vector2(1, 1)}, Vector3(0, 0, -1)},
	    {Vector3(7, 7, 7), "octahedron_decode", {Vector2(0.5f, 0.5f)}, Vector3(0, 0, 1)},
	    {Vector3(0, 5, 20), "clamp", {Vector3(10, 10, 10), Vector3(0, 0, 0)}, Vector3(10, 10, 0)},
	    {Vector3(MATH_NAN, 0, 0), "clampf", {0.0, 1.0}, Vector3(MATH_NAN, 0, 0)},
	    {Vector3(100000, 0, 0), "is_equal_approx", {Vector3(100000.5f, 0, 0)}, true},
	    {Vector3(0, 0, 0), "is_equal_approx", {Vector3(0.00002f, 0, 0)}, false},
	    {Vector3(1, -1, 0), "reflect", {Vector3(0, 1, 0)}, Vector3(-1, -1, -0.0f)},
	    {Vector3(1, -1, 0), "bounce", {Vector3(0, 1, 0)}, Vector3(1, 1, 0)},
	    {Vector3(1, -1, 0), "slide", {Vector3(0, 1, 0)}, Vector3(1, 0, 0)},
	    {Vector3(1, 2, 3), "outer", {Vector3(4, 5, 6)}, Basis(Vector3(4, 5, 6), Vector3(8, 10, 12), Vector3(12, 15, 18))},
	    {Vector3(0, 0, 0), "cubic_interpolate_in_time", {Vector3(1, 1, 1), Vector3(2, 4, -2), Vector3(6, 8, 2), 0.3, 0.0, 0.0, 0.0}, Vector3(4, 6, 0)},
	});
}

// Each product of the rotation matrix and of the curves is formed in its
// written order: these inputs tell every other grouping apart in the last
// bit. A weight of -0 runs the timed cubic as +0 does.
TEST(Vector3MethodTest, RotationAndCurvesRoundInTheirWrittenOrder) {
	const Vector3 axis(0x1.5f6838p-3f, 0x1.f20ef6p-1f, -0x1.3f1846p-3f);
	const Vector3 zero(-0.0f, -0.0f, -0.0f);
	run_math_cases({
	    {Vector3(0x1.95cddcp+1f, -0x1.eccd52p+1f, -0x1.7f669p+1f), "rotated", {axis, double(-0x1.60cbacp+1f)}, Vector3(-0x1.42b07ap+1f, -0x1.909a96p+0f, 0x1.4043bcp+2f)},
	    {Vector3(-0x1.53e0cp-2f, 0, 0), "bezier_interpolate", {Vector3(0x1.fd1e04p+0f, 0, 0), Vector3(0x1.c3398p-1f, 0, 0), Vector3(0x1.baf05p+0f, 0, 0), double(-0x1.ffc408p-2f)}, Vector3(-0x1.c35666p+2f, 0, 0)},
	    {Vector3(-0x1.4afabp-2f, 0, 0), "bezier_derivative", {Vector3(-0x1.7e6a74p-1f, 0, 0), Vector3(0x1.7b546p-1f, 0, 0), Vector3(0x1.92328p-4f, 0, 0), double(-0x1.75209p-4f)}, Vector3(-0x1.354db2p+1f, 0, 0)},
	    {Vector3(-1, -1, -1), "cubic_interpolate_in_time", {zero, zero, zero, -0.0, 1.0, -0.0, -0.0}, Vector3(0, 0, 0)},
	});
}

// The reference cases of the Vector3i methods; lengths and distances at the
// ends of the 32-bit range neither wrap nor overflow.
TEST(Vector3MethodTest, Vector3iReferenceEdgeCases) {
	const int32_t min = -2147483647 - 1;
	run_math_cases({
	    {Vector3i(1, 1, 1), "min_axis_index", {}, 2},
	    {Vector3i(1, 1, 1), "max_axis_index", {}, 0},
	    {Vector3i(3, 4, 0), "length", {}, 5.0},
	    {Vector3i(3, 4, 0), "length_squared", {}, 25},
	    {Vector3i(-3, 8, 1), "distance_to", {Vector3i(-3, 8, 1)}, 0.0},
	    {Vector3i(46341, 0, 0), "length_squared", {}, int64_t(46341) * 46341},
	    {Vector3i(min, 0, 0), "distance_to", {Vector3i(2147483647, 0, 0)}, 4294967295.0},
	    {Vector3i(min, min, 0), "length", {}, std::sqrt(9223372036854775808.0)},
	    // 3 * 2^62 passes the signed 64-bit range but not the unsigned one.
	    {Vector3i(min, min, min), "length", {}, std::sqrt(13835058055282163712.0)},
	    {Vector3i(min, -1, 0), "abs", {}, Vector3i(min, 1, 0)},
	    {Vector3i(-5, 0, 7), "sign", {}, Vector3i(-1, 0, 1)},
	    {Vector3i(7, -7, 5), "snapped", {Vector3i(2, 2, 0)}, Vector3i(8, -6, 5)},
	    {Vector3i(7, -7, 5), "snappedi", {int64_t(0)}, Vector3i(7, -7, 5)},
	    {Vector3i(7, 0, 0), "snappedi", {int64_t(-2)}, Vector3i(6, 0, 0)},
	    {Vector3i(4, 5, 9), "clampi", {int64_t(5), int64_t(2)}, Vector3i(5, 2, 2)},
	    {Vector3i(2147483647, min, 0), "snappedi", {int64_t(2)}, Vector3i(2147483647, min, 0)},
	});
}

} // namespace test_variant_call
