// Vector4 and Vector4i methods called by name: their tables, the three call
// forms, argument conversions and the results scripts see.

#include "tests/core/variant/test_variant_call_math.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace test_variant_call {

TEST(Vector4MethodTest, TableListsEveryMethodWithItsSignature) {
	using namespace math_signature_types;
	check_method_table(Vector4(), {
	                                  {"min_axis_index", I, {}},
	                                  {"max_axis_index", I, {}},
	                                  {"length", F, {}},
	                                  {"length_squared", F, {}},
	                                  {"abs", V4, {}},
	                                  {"sign", V4, {}},
	                                  {"floor", V4, {}},
	                                  {"ceil", V4, {}},
	                                  {"round", V4, {}},
	                                  {"lerp", V4, {V4, F}},
	                                  {"cubic_interpolate", V4, {V4, V4, V4, F}},
	                                  {"cubic_interpolate_in_time", V4, {V4, V4, V4, F, F, F, F}},
	                                  {"posmod", V4, {F}},
	                                  {"posmodv", V4, {V4}},
	                                  {"snapped", V4, {V4}},
	                                  {"snappedf", V4, {F}},
	                                  {"clamp", V4, {V4, V4}},
	                                  {"clampf", V4, {F, F}},
	                                  {"normalized", V4, {}},
	                                  {"is_normalized", B, {}},
	                                  {"direction_to", V4, {V4}},
	                                  {"distance_to", F, {V4}},
	                                  {"distance_squared_to", F, {V4}},
	                                  {"dot", F, {V4}},
	                                  {"inverse", V4, {}},
	                                  {"is_equal_approx", B, {V4}},
	                                  {"is_zero_approx", B, {}},
	                                  {"is_finite", B, {}},
	                                  {"min", V4, {V4}},
	                                  {"minf", V4, {F}},
	                                  {"max", V4, {V4}},
	                                  {"maxf", V4, {F}},
	                              });
}

TEST(Vector4MethodTest, Vector4iTableListsEveryMethodWithItsSignature) {
	using namespace math_signature_types;
	check_method_table(Vector4i(), {
	                                   {"min_axis_index", I, {}},
	                                   {"max_axis_index", I, {}},
	                                   {"length", F, {}},
	                                   {"length_squared", I, {}},
	                                   {"sign", V4I, {}},
	                                   {"abs", V4I, {}},
	                                   {"clamp", V4I, {V4I, V4I}},
	                                   {"clampi", V4I, {I, I}},
	                                   {"snapped", V4I, {V4I}},
	                                   {"snappedi", V4I, {I}},
	                                   {"min", V4I, {V4I}},
	                                   {"mini", V4I, {I}},
	                                   {"max", V4I, {V4I}},
	                                   {"maxi", V4I, {I}},
	                                   {"distance_to", F, {V4I}},
	                                   {"distance_squared_to", I, {V4I}},
	                               });
}

TEST(Vector4MethodTest, AllThreeFormsAgreeForEveryMethod) {
	check_math_forms_agree(Vector4(1.5, -2.25, 3, 0.125));
	check_math_forms_agree(Vector4(0, 0, -1, 2));
	check_math_forms_agree(Vector4i(7, -4, 0, 9));
	check_math_forms_agree(Vector4i(INT32_MIN, INT32_MAX, -1, 1));
}

TEST(Vector4MethodTest, MeasuresAndComparisons) {
	run_math_cases({
	    {Vector4(1, 1, 1, 1), "min_axis_index", {}, 3},
	    {Vector4(1, 1, 1, 1), "max_axis_index", {}, 0},
	    {Vector4(2, 1, 1, 3), "min_axis_index", {}, 2},
	    {Vector4(3, 1, 3, 0), "max_axis_index", {}, 0},
	    {Vector4(1, 1, 1, 1), "length", {}, 2.0},
	    {Vector4(1, 1, 1, 0), "length", {}, 1.7320507764816284},
	    {Vector4(1, 2, 3, 4), "length_squared", {}, 30.0},
	    {Vector4(0, 3, 0, 4), "normalized", {}, Vector4(0, 0.6f, 0, 0.8f)},
	    {Vector4(0, 0, 0, 0), "normalized", {}, Vector4(0, 0, 0, 0)},
	    {Vector4(0, 0, 0.6f, 0.8f), "is_normalized", {}, true},
	    {Vector4(0, 0, 0, 1.0005f), "is_normalized", {}, false},
	    {Vector4(1, 2, 3, 4), "direction_to", {Vector4(1, 2, 3, 4)}, Vector4(0, 0, 0, 0)},
	    {Vector4(1, 1, 1, 1), "direction_to", {Vector4(1, 1, 1, 3)}, Vector4(0, 0, 0, 1)},
	    {Vector4(0, 0, 0, 0), "distance_to", {Vector4(1, 1, 1, 1)}, 2.0},
	    {Vector4(0, 0, 0, 0), "distance_squared_to", {Vector4(1, 2, 0, 0)}, 5.0},
	    {Vector4(1, 2, 3, 4), "dot", {Vector4(5, 6, 7, 8)}, 70.0},
	    {Vector4(0, -0.0f, 2, 4), "inverse", {}, Vector4(MATH_INF, -MATH_INF, 0.5, 0.25)},
	    {Vector4(0, 0, 0, 100000), "is_equal_approx", {Vector4(0, 0, 0, 100001)}, false},
	    {Vector4(0, 0, 0, 100001), "is_equal_approx", {Vector4(0, 0, 0, 100000)}, true},
	    {Vector4(0, 0, 0, 0.000009f), "is_zero_approx", {}, true},
	    {Vector4(0, 0, 0, 0.00001f), "is_zero_approx", {}, false},
	    {Vector4(1, 2, 3, 4), "is_finite", {}, true},
	    {Vector4(1, 2, 3, MATH_NAN), "is_finite", {}, false},
	});
}

TEST(Vector4MethodTest, ComponentRules) {
	run_math_cases({
	    {Vector4(-0.0f, -3, 2, -1), "abs", {}, Vector4(0, 3, 2, 1)},
	    {Vector4(-0.0f, MATH_NAN, 2, -3), "sign", {}, Vector4(0, 0, 1, -1)},
	    {Vector4(-0.5, 0.5, 1.5, -2.5), "floor", {}, Vector4(-1, 0, 1, -3)},
	    {Vector4(-0.5, 0.5, 1.5, -2.5), "ceil", {}, Vector4(-0.0f, 1, 2, -2)},
	    {Vector4(0.5, -0.5, 1.5, -2.5), "round", {}, Vector4(1, -1, 2, -3)},
	    {Vector4(0, 0, 0, 0), "lerp", {Vector4(2, 4, 6, 8), 0.5}, Vector4(1, 2, 3, 4)},
	    // x runs through evenly spaced points, y does not: argument order matters.
	    {Vector4(0, 0, 0, 0), "cubic_interpolate", {Vector4(1, 1, 0, 0), Vector4(-1, 0, 0, 0), Vector4(2, 1, 0, 0), 0.25}, Vector4(0.25, 0.203125, 0, 0)},
	    // Points at their times: x = t and y = t^2 are reproduced exactly.
	    {Vector4(0, 0, 0, 0), "cubic_interpolate_in_time", {Vector4(1, 1, 0, 0), Vector4(-1, 1, 0, 0), Vector4(2, 4, 0, 0), 0.25, 1, -1, 2}, Vector4(0.25, 0.0625, 0, 0), 1e-6},
	    {Vector4(-1, 1, 0, 5), "posmod", {3}, Vector4(2, 1, 0, 2)},
	    {Vector4(-1, 1, -0.0f, 5), "posmod", {-3}, Vector4(-1, -2, 0, -1)},
	    {Vector4(-1, 5, 7, 1), "posmodv", {Vector4(3, -3, 4, 0)}, Vector4(2, -1, 3, MATH_NAN)},
	    // Halves go toward positive infinity; a zero step leaves its component.
	    {Vector4(1.3f, 1.3f, -1.5, 3), "snapped", {Vector4(0.5, 0, 1, 2)}, Vector4(1.5, 1.3f, -1, 4)},
	    // The step is narrowed first: 0.25 / 0.1f rounds down to 2 steps,
	    // and a step that narrows to 0 changes nothing.
	    {Vector4(0.25, 0, 0, 0), "snappedf", {0.1}, Vector4(0.2f, 0, 0, 0)},
	    {Vector4(0.25, 1.3f, 0, 0), "snappedf", {1e-50}, Vector4(0.25, 1.3f, 0, 0)},
	    {Vector4(-1, 5, 20, 10), "clamp", {Vector4(0, 0, 0, 0), Vector4(10, 10, 10, 10)}, Vector4(0, 5, 10, 10)},
	    // Crossed bounds: below the lower one gives it, anything else the upper one.
	    {Vector4(4, 6, 1, 5), "clampf", {5, 3}, Vector4(5, 3, 5, 3)},
	    {Vector4(1, 5, 3, MATH_NAN), "min", {Vector4(2, 4, 3, 1)}, Vector4(1, 4, 3, 1)},
	    {Vector4(1, 5, 3, 0), "minf", {2}, Vector4(1, 2, 2, 0)},
	    {Vector4(1, 5, 3, MATH_NAN), "max", {Vector4(2, 4, 3, 1)}, Vector4(2, 5, 3, 1)},
	    {Vector4(1, 5, 3, 0), "maxf", {2}, Vector4(2, 5, 3, 2)},
	    // Other vectors convert: missing components are 0, integers widen.
	    {Vector4(1, 2, 3, 4), "dot", {Vector3(1, 1, 1)}, 6.0},
	    {Vector4(1, 2, 3, 4), "dot", {Vector4i(1, 1, 1, 1)}, 10.0},
	    {Vector4(1, 2, 3, 4), "dot", {Vector2i(1, 1)}, 3.0},
	    {Vector4(1, 2, 3, 4), "dot", {1}, 0.0},
	    {Vector4(1, 5, 3, 0), "minf", {"2.5"}, Vector4(1, 2.5, 2.5, 0)},
	});
}

TEST(Vector4MethodTest, IntegerVectorsMeasureIn64Bits) {
	const Vector4i lowest(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN);
	const Vector4i highest(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
	run_math_cases({
	    {Vector4i(1, 1, 1, 1), "min_axis_index", {}, 3},
	    {Vector4i(1, 1, 1, 1), "max_axis_index", {}, 0},
	    {Vector4i(2, 1, 1, 3), "min_axis_index", {}, 2},
	    {Vector4i(3, 1, 3, 0), "max_axis_index", {}, 0},
	    {Vector4i(3, 4, 0, 0), "length", {}, 5.0},
	    {Vector4i(65536, 65536, 0, 0), "length_squared", {}, int64_t(1) << 33},
	    {Vector4i(0, 0, 0, 0), "distance_squared_to", {Vector4i(1, 2, 2, 4)}, 25},
	    {Vector4i(0, 0, 0, 0), "distance_to", {Vector4i(1, 2, 2, 4)}, 5.0},
	    // Four squares of 2^31 sum to exactly 2^64: the length is 2^32, not 0.
	    {lowest, "length", {}, 4294967296.0},
	    {lowest, "distance_to", {highest}, 2.0 * 4294967295.0},
	});
}

TEST(Vector4MethodTest, IntegerScalarsUseTheirLow32Bits) {
	run_math_cases({
	    {Vector4i(-5, 0, 7, INT32_MIN), "sign", {}, Vector4i(-1, 0, 1, -1)},
	    {Vector4i(-5, INT32_MIN, 3, 0), "abs", {}, Vector4i(5, INT32_MIN, 3, 0)},
	    {Vector4i(-1, 5, 20, 10), "clamp", {Vector4i(0, 0, 0, 0), Vector4i(10, 10, 10, 10)}, Vector4i(0, 5, 10, 10)},
	    // Crossed bounds: below the lower one gives it, anything else the upper one.
	    {Vector4i(4, 1, 6, 5), "clampi", {5, 3}, Vector4i(5, 5, 3, 3)},
	    {Vector4i(5, -3, 7, 0), "clampi", {0, int64_t(4294967296)}, Vector4i(0, 0, 0, 0)},
	    {Vector4i(7, -7, 5, 4), "snapped", {Vector4i(2, 2, 0, 3)}, Vector4i(8, -6, 5, 3)},
	    {Vector4i(-5, 5, 7, 4), "snappedi", {10}, Vector4i(0, 10, 10, 0)},
	    {Vector4i(-5, 5, 7, 4), "snappedi", {int64_t(4294967296)}, Vector4i(-5, 5, 7, 4)},
	    {Vector4i(INT32_MAX, INT32_MIN, 0, 1), "snappedi", {10}, Vector4i(INT32_MAX, INT32_MIN, 0, 0)},
	    {Vector4i(5, -1, 3, 9), "min", {Vector4i(3, 3, 3, 3)}, Vector4i(3, -1, 3, 3)},
	    {Vector4i(5, -1, 3, 9), "mini", {int64_t(4294967299)}, Vector4i(3, -1, 3, 3)},
	    {Vector4i(5, -1, 3, 9), "max", {Vector4i(3, 3, 3, 3)}, Vector4i(5, 3, 3, 9)},
	    {Vector4i(5, -1, 3, 9), "maxi", {3.9}, Vector4i(5, 3, 3, 9)},
	    // Float vectors truncate toward zero; missing components are 0.
	    {Vector4i(5, -5, 5, 5), "min", {Vector4(1.9, -1.9, 7, 7)}, Vector4i(1, -5, 5, 5)},
	    {Vector4i(5, -5, 5, 5), "min", {Vector3i(1, 1, 1)}, Vector4i(1, -5, 1, 0)},
	});
}

// The reference cases of both four-component types, each through every call
// form its arguments allow.
TEST(Vector4MethodTest, ReferenceEdgeCases) {
	run_math_cases({
	    {Vector4(2, 1, 1, 5), "min_axis_index", {}, 2},
	    {Vector4(0, 1, 0, 1), "min_axis_index", {}, 2},
	    {Vector4(MATH_NAN, 1, 0, 1), "min_axis_index", {}, 0},
	    {Vector4(3, MATH_NAN, 0, 1), "min_axis_index", {}, 2},
	    {Vector4(1, 3, 3, 3), "max_axis_index", {}, 1},
	    {Vector4(0, 2, 2, 1), "max_axis_index", {}, 1},
	    {Vector4(0, 0, 0, 0), "normalized", {}, Vector4(0, 0, 0, 0)},
	    {Vector4(1, 2, 3, 4), "direction_to", {Vector4(1, 2, 3, 4)}, Vector4(0, 0, 0, 0)},
	    {Vector4(0.5f, 0.5f, 0.5f, 0.5f), "is_normalized", {}, true},
	    {Vector4(1.26f, 2.5f, -2.5f, 7), "snapped", {Vector4(0.5f, 1, 1, 0)}, Vector4(1.5f, 3, -2, 7)},
	    {Vector4(1.26f, 2.5f, -2.5f, 7), "snappedf", {0.0}, Vector4(1.26f, 2.5f, -2.5f, 7)},
	    {Vector4(2.5f, -2.5f, 0.5f, -0.5f), "round", {}, Vector4(3, -3, 1, -1)},
	    {Vector4(-1, 4, -0.0f, 5), "posmod", {3.0}, Vector4(2, 1, 0, 2)},
	    {Vector4(-1, 4, -0.0f, 5), "posmodv", {Vector4(3, -3, 1, 0)}, Vector4(2, -2, 0, MATH_NAN)},
	    {Vector4(MATH_NAN, -1, 2, 0.5f), "clampf", {0.0, 1.0}, Vector4(MATH_NAN, 0, 1, 0.5f)},
	    {Vector4(0, 0, 0, MATH_NAN), "is_equal_approx", {Vector4(1, 0, 0, MATH_NAN)}, false},
	    {Vector4(0, 0, 0, MATH_NAN), "is_equal_approx", {Vector4(0, 0, 0, MATH_NAN)}, false},
	    {Vector4(100000, 0, 0, 1), "is_equal_approx", {Vector4(100000.5f, 0, 0, 1)}, true},
	    {Vector4(0, -0.0f, 2, -4), "inverse", {}, Vector4(MATH_INF, -MATH_INF, 0.5f, -0.25f)},
	    {Vector4(-0.0f, MATH_NAN, -3, 3), "sign", {}, Vector4(0, 0, -1, 1)},
	    // All times 0: the midpoint of the points before and after.
	    {Vector4(0, 0, 0, 0), "cubic_interpolate_in_time", {Vector4(1, 1, 1, 1), Vector4(2, 4, -2, 0), Vector4(6, 8, 2, 4), 0.3, 0.0, 0.0, 0.0}, Vector4(4, 6, 0, 2)},
	    // A weight of -0 runs the curve as +0 does.
	    {Vector4(-1, -1, -1, -1), "cubic_interpolate_in_time", {Vector4(-0.0f, -0.0f, -0.0f, -0.0f), Vector4(-0.0f, -0.0f, -0.0f, -0.0f), Vector4(-0.0f, -0.0f, -0.0f, -0.0f), -0.0, 1.0, -0.0, -0.0}, Vector4(0, 0, 0, 0)},
	});
	const int32_t min = -2147483647 - 1;
	run_math_cases({
	    {Vector4i(3, 3, 3, 3), "min_axis_index", {}, 3},
	    {Vector4i(3, 3, 3, 3), "max_axis_index", {}, 0},
	    {Vector4i(2, 1, 1, 5), "min_axis_index", {}, 2},
	    {Vector4i(1, 3, 3, 3), "max_axis_index", {}, 1},
	    {Vector4i(1, 1, 1, 1), "length", {}, 2.0},
	    {Vector4i(1, 1, 1, 1), "length_squared", {}, 4},
	    {Vector4i(0, 0, 0, 0), "distance_squared_to", {Vector4i(1, 2, 3, 4)}, 30},
	    {Vector4i(0, 0, 0, 0), "distance_to", {Vector4i(1, 2, 3, 4)}, std::sqrt(30.0)},
	    {Vector4i(min, 0, 0, 0), "distance_to", {Vector4i(2147483647, 0, 0, 0)}, 4294967295.0},
	    {Vector4i(min, min, min, 0), "length", {}, std::sqrt(13835058055282163712.0)},
	    {Vector4i(min, -3, 0, 3), "abs", {}, Vector4i(min, 3, 0, 3)},
	    {Vector4i(-9, 0, 9, 1), "sign", {}, Vector4i(-1, 0, 1, 1)},
	    {Vector4i(7, -7, 5, 9), "snapped", {Vector4i(2, 2, 0, 4)}, Vector4i(8, -6, 5, 8)},
	    {Vector4i(7, -7, 5, 9), "snappedi", {int64_t(0)}, Vector4i(7, -7, 5, 9)},
	    {Vector4i(-5, 5, 15, 10), "clampi", {int64_t(0), int64_t(10)}, Vector4i(0, 5, 10, 10)},
	    {Vector4i(2147483647, min, 0, 1), "snappedi", {int64_t(2)}, Vector4i(2147483647, min, 0, 2)},
	});
}

} // namespace test_variant_call
