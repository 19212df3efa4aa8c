// Vector2 and Vector2i methods as scripts call them: the signature tables,
// the three call forms, and what the call adds to the math classes (argument
// conversion and narrowing, defaults, the static constructor, results).

#include "tests/core/variant/test_variant_call_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_variant_call {

TEST(Vector2MethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace math_signature_types;
	check_method_table(Vector2(), {
	                                       {"angle", F, {}},
	                                       {"angle_to", F, {V2}},
	                                       {"angle_to_point", F, {V2}},
	                                       {"direction_to", V2, {V2}},
	                                       {"distance_to", F, {V2}},
	                                       {"distance_squared_to", F, {V2}},
	                                       {"length", F, {}},
	                                       {"length_squared", F, {}},
	                                       {"limit_length", V2, {F}, {1.0}},
	                                       {"normalized", V2, {}},
	                                       {"is_normalized", B, {}},
	                                       {"is_equal_approx", B, {V2}},
	                                       {"is_zero_approx", B, {}},
	                                       {"is_finite", B, {}},
	                                       {"posmod", V2, {F}},
	                                       {"posmodv", V2, {V2}},
	                                       {"project", V2, {V2}},
	                                       {"lerp", V2, {V2, F}},
	                                       {"slerp", V2, {V2, F}},
	                                       {"cubic_interpolate", V2, {V2, V2, V2, F}},
	                                       {"cubic_interpolate_in_time", V2, {V2, V2, V2, F, F, F, F}},
	                                       {"bezier_interpolate", V2, {V2, V2, V2, F}},
	                                       {"bezier_derivative", V2, {V2, V2, V2, F}},
	                                       {"max_axis_index", I, {}},
	                                       {"min_axis_index", I, {}},
	                                       {"move_toward", V2, {V2, F}},
	                                       {"rotated", V2, {F}},
	                                       {"orthogonal", V2, {}},
	                                       {"floor", V2, {}},
	                                       {"ceil", V2, {}},
	                                       {"round", V2, {}},
	                                       {"aspect", F, {}},
	                                       {"dot", F, {V2}},
	                                       {"slide", V2, {V2}},
	                                       {"bounce", V2, {V2}},
	                                       {"reflect", V2, {V2}},
	                                       {"cross", F, {V2}},
	                                       {"abs", V2, {}},
	                                       {"sign", V2, {}},
	                                       {"clamp", V2, {V2, V2}},
	                                       {"clampf", V2, {F, F}},
	                                       {"snapped", V2, {V2}},
	                                       {"snappedf", V2, {F}},
	                                       {"min", V2, {V2}},
	                                       {"minf", V2, {F}},
	                                       {"max", V2, {V2}},
	                                       {"maxf", V2, {F}},
	                                       {"from_angle", V2, {F}, {}, true},
	                                   });
}

TEST(Vector2MethodTest, TableOfVector2iListsEveryMethodInOrderWithItsSignature) {
	using namespace math_signature_types;
	check_method_table(Vector2i(), {
	                                        {"aspect", F, {}},
	                                        {"max_axis_index", I, {}},
	                                        {"min_axis_index", I, {}},
	                                        {"distance_to", F, {V2I}},
	                                        {"distance_squared_to", I, {V2I}},
	                                        {"length", F, {}},
	                                        {"length_squared", I, {}},
	                                        {"sign", V2I, {}},
	                                        {"abs", V2I, {}},
	                                        {"clamp", V2I, {V2I, V2I}},
	                                        {"clampi", V2I, {I, I}},
	                                        {"snapped", V2I, {V2I}},
	                                        {"snappedi", V2I, {I}},
	                                        {"min", V2I, {V2I}},
	                                        {"mini", V2I, {I}},
	                                        {"max", V2I, {V2I}},
	                                        {"maxi", V2I, {I}},
	                                    });
}

TEST(Vector2MethodTest, AllThreeCallFormsAgreeForEveryMethod) {
	check_math_forms_agree(Vector2(3.0f, -4.0f));
	check_math_forms_agree(Vector2(0.0f, 0.0f));
	check_math_forms_agree(Vector2i(7, 2));
	check_math_forms_agree(Vector2i(-2147483647 - 1, 9));
}

// Each name reaches its own operation: one or two telling cases per method,
// with results exact in 32-bit floats unless computed from the C library.
TEST(Vector2MethodTest, EveryMethodReachesItsOperation) {
	const float half_turn = std::atan2(0.0f, -1.0f) * 0.5f;
	const float quarter = float(Math::PI / 2.0);
	run_math_cases({
	    {Vector2(0.0f, 2.0f), "angle", {}, double(std::atan2(2.0f, 0.0f))},
	    {Vector2(1.0f, 1.0f), "angle_to", {Vector2(1.0f, 4.0f)}, double(std::atan2(3.0f, 5.0f))},
	    {Vector2(1.0f, 1.0f), "angle_to_point", {Vector2(1.0f, 4.0f)}, double(std::atan2(3.0f, 0.0f))},
	    {Vector2(1.0f, 1.0f), "direction_to", {Vector2(1.0f, 4.0f)}, Vector2(0.0f, 1.0f)},
	    {Vector2(1.0f, 1.0f), "direction_to", {Vector2(1.0f, 1.0f)}, Vector2(0.0f, 0.0f)},
	    {Vector2(1.0f, 1.0f), "distance_to", {Vector2(4.0f, 5.0f)}, 5.0},
	    {Vector2(1.0f, 1.0f), "distance_squared_to", {Vector2(4.0f, 5.0f)}, 25.0},
	    {Vector2(3.0f, -4.0f), "length", {}, 5.0},
	    {Vector2(3.0f, -4.0f), "length_squared", {}, 25.0},
	    {Vector2(0.0f, -8.0f), "normalized", {}, Vector2(0.0f, -1.0f)},
	    {Vector2(0.0f, 0.0f), "normalized", {}, Vector2(0.0f, 0.0f)},
	    {Vector2(0.6f, 0.8f), "is_normalized", {}, true},
	    {Vector2(1.0004f, 0.0f), "is_normalized", {}, true},
	    {Vector2(1.0005f, 0.0f), "is_normalized", {}, false},
	    {Vector2(100000.0f, 0.0f), "is_equal_approx", {Vector2(100001.0f, 0.0f)}, false},
	    {Vector2(100001.0f, 0.0f), "is_equal_approx", {Vector2(100000.0f, 0.0f)}, true},
	    {Vector2(0.000009f, 0.0f), "is_zero_approx", {}, true},
	    {Vector2(0.00001f, 0.0f), "is_zero_approx", {}, false},
	    {Vector2(Math::INF, 0.0f), "is_finite", {}, false},
	    {Vector2(1.0f, 2.0f), "is_finite", {}, true},
	    {Vector2(-1.0f, 4.0f), "posmod", {3}, Vector2(2.0f, 1.0f)},
	    {Vector2(1.0f, -4.0f), "posmod", {-3}, Vector2(-2.0f, -1.0f)},
	    {Vector2(-1.0f, -4.0f), "posmodv", {Vector2(3.0f, -3.0f)}, Vector2(2.0f, -1.0f)},
	    {Vector2(2.0f, 3.0f), "project", {Vector2(0.0f, 4.0f)}, Vector2(0.0f, 3.0f)},
	    {Vector2(0.0f, 0.0f), "lerp", {Vector2(4.0f, 8.0f), 0.25}, Vector2(1.0f, 2.0f)},
	    {Vector2(0.0f, 0.0f), "slerp", {Vector2(4.0f, 8.0f), 0.25}, Vector2(1.0f, 2.0f)},
	    {Vector2(1.0f, 0.0f), "slerp", {Vector2(-1.0f, 0.0f), 0.5}, Vector2(std::cos(half_turn), std::sin(half_turn))},
	    {Vector2(0.0f, 0.0f), "cubic_interpolate", {Vector2(1.0f, 2.0f), Vector2(0.0f, 0.0f), Vector2(1.0f, 2.0f), 0.25}, Vector2(0.203125f, 0.40625f)},
	    // Samples on a line at the times -1, 0, 1 and 2 are reproduced exactly.
	    {Vector2(0.0f, 0.0f), "cubic_interpolate_in_time", {Vector2(1.0f, 2.0f), Vector2(-1.0f, -2.0f), Vector2(2.0f, 4.0f), 0.25, 1.0, -1.0, 2.0}, Vector2(0.25f, 0.5f)},
	    {Vector2(0.0f, 0.0f), "bezier_interpolate", {Vector2(0.0f, 0.0f), Vector2(1.0f, 2.0f), Vector2(1.0f, 2.0f), 0.25}, Vector2(0.15625f, 0.3125f)},
	    {Vector2(0.0f, 0.0f), "bezier_derivative", {Vector2(0.0f, 0.0f), Vector2(1.0f, 2.0f), Vector2(1.0f, 2.0f), 0.25}, Vector2(1.125f, 2.25f)},
	    {Vector2(1.0f, 1.0f), "max_axis_index", {}, 0},
	    {Vector2(1.0f, 2.0f), "max_axis_index", {}, 1},
	    {Vector2(1.0f, 1.0f), "min_axis_index", {}, 1},
	    {Vector2(1.0f, 2.0f), "min_axis_index", {}, 0},
	    {Vector2(0.0f, 0.0f), "move_toward", {Vector2(0.0f, 10.0f), 4}, Vector2(0.0f, 4.0f)},
	    {Vector2(0.0f, 0.0f), "move_toward", {Vector2(3.0f, 4.0f), 5}, Vector2(3.0f, 4.0f)},
	    {Vector2(1.0f, 0.0f), "rotated", {double(quarter)}, Vector2(std::cos(quarter), std::sin(quarter))},
	    {Vector2(1.0f, 2.0f), "orthogonal", {}, Vector2(2.0f, -1.0f)},
	    {Vector2(-0.5f, 0.5f), "floor", {}, Vector2(-1.0f, 0.0f)},
	    {Vector2(-0.5f, 0.5f), "ceil", {}, Vector2(-0.0f, 1.0f)},
	    {Vector2(0.5f, -0.5f), "round", {}, Vector2(1.0f, -1.0f)},
	    {Vector2(1.0f, 4.0f), "aspect", {}, 0.25},
	    {Vector2(1.0f, 2.0f), "dot", {Vector2(3.0f, 4.0f)}, 11.0},
	    {Vector2(3.0f, 4.0f), "slide", {Vector2(0.0f, 1.0f)}, Vector2(3.0f, 0.0f)},
	    {Vector2(1.0f, 1.0f), "bounce", {Vector2(1.0f, 0.0f)}, Vector2(-1.0f, 1.0f)},
	    {Vector2(1.0f, 1.0f), "reflect", {Vector2(1.0f, 0.0f)}, Vector2(1.0f, -1.0f)},
	    {Vector2(1.0f, 2.0f), "cross", {Vector2(3.0f, 4.0f)}, -2.0},
	    {Vector2(-0.0f, -3.0f), "abs", {}, Vector2(0.0f, 3.0f)},
	    {Vector2(-2.0f, 3.0f), "sign", {}, Vector2(-1.0f, 1.0f)},
	    {Vector2(-0.0f, Math::NaN), "sign", {}, Vector2(0.0f, 0.0f)},
	    {Vector2(5.0f, -5.0f), "clamp", {Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f)}, Vector2(1.0f, 0.0f)},
	    {Vector2(5.0f, -5.0f), "clampf", {0, 1}, Vector2(1.0f, 0.0f)},
	    {Vector2(5.0f, -5.0f), "snapped", {Vector2(2.0f, 2.0f)}, Vector2(6.0f, -4.0f)},
	    {Vector2(5.0f, -5.0f), "snapped", {Vector2(0.0f, 3.0f)}, Vector2(5.0f, -6.0f)},
	    {Vector2(5.0f, -5.0f), "snappedf", {2}, Vector2(6.0f, -4.0f)},
	    {Vector2(1.0f, 5.0f), "min", {Vector2(3.0f, 2.0f)}, Vector2(1.0f, 2.0f)},
	    {Vector2(1.0f, 5.0f), "minf", {2}, Vector2(1.0f, 2.0f)},
	    {Vector2(1.0f, 5.0f), "max", {Vector2(3.0f, 2.0f)}, Vector2(3.0f, 5.0f)},
	    {Vector2(1.0f, 5.0f), "maxf", {2}, Vector2(2.0f, 5.0f)},
	});
}

TEST(Vector2MethodTest, EveryVector2iMethodReachesItsOperation) {
	run_math_cases({
	    {Vector2i(1, 4), "aspect", {}, 0.25},
	    {Vector2i(1, 2), "max_axis_index", {}, 1},
	    {Vector2i(1, 2), "min_axis_index", {}, 0},
	    {Vector2i(0, 0), "distance_to", {Vector2i(3, 4)}, 5.0},
	    {Vector2i(0, 0), "distance_squared_to", {Vector2i(3, 4)}, 25},
	    {Vector2i(3, -4), "length", {}, 5.0},
	    {Vector2i(3, -4), "length_squared", {}, 25},
	    {Vector2i(0, -5), "sign", {}, Vector2i(0, -1)},
	    {Vector2i(-2147483647 - 1, -3), "abs", {}, Vector2i(-2147483647 - 1, 3)},
	    {Vector2i(5, -5), "clamp", {Vector2i(0, 0), Vector2i(1, 1)}, Vector2i(1, 0)},
	    {Vector2i(4, 10), "clampi", {5, 3}, Vector2i(5, 3)},
	    {Vector2i(5, -5), "snapped", {Vector2i(2, 2)}, Vector2i(6, -4)},
	    {Vector2i(5, -5), "snapped", {Vector2i(0, 3)}, Vector2i(5, -6)},
	    {Vector2i(7, -7), "snappedi", {3}, Vector2i(6, -6)},
	    {Vector2i(7, -7), "snappedi", {0}, Vector2i(7, -7)},
	    {Vector2i(2147483647, 0), "snappedi", {2}, Vector2i(2147483647, 0)},
	    {Vector2i(1, 5), "min", {Vector2i(3, 2)}, Vector2i(1, 2)},
	    {Vector2i(1, 5), "mini", {2}, Vector2i(1, 2)},
	    {Vector2i(1, 5), "max", {Vector2i(3, 2)}, Vector2i(3, 5)},
	    {Vector2i(1, 5), "maxi", {2}, Vector2i(2, 5)},
	});
}

// Float arguments are narrowed to 32 bits before use, and float results are
// the 32-bit values widened.
TEST(Vector2MethodTest, FloatArgumentsAreNarrowedAndResultsWidened) {
	const float tenth = 0.1f;
	run_math_cases({
	    {Vector2(0.0f, 0.0f), "maxf", {0.1}, Vector2(tenth, tenth)},
	    {Vector2(1.0f, 1.0f), "minf", {0.1}, Vector2(tenth, tenth)},
	    {Vector2(5.0f, 0.0f), "clampf", {0.1, 0.2}, Vector2(0.2f, tenth)},
	    {Vector2(1.0f, 1.0f), "length", {}, double(std::sqrt(2.0f))},
	    {Vector2(1.0f, 3.0f), "aspect", {}, double(1.0f / 3.0f)},
	    {Vector2(1.0f, 2.0f), "dot", {Vector2(0.1f, 0.1f)}, double(tenth + 2.0f * tenth)},
	    // The step itself is narrowed; the rounding then runs in double.
	    {Vector2(0.25f, 1.0f), "snappedf", {0.1}, Vector2(float(std::floor(0.25 / double(tenth) + 0.5) * double(tenth)), float(std::floor(1.0 / double(tenth) + 0.5) * double(tenth)))},
	});
}

// The checked call converts what it is given to the declared type.
TEST(Vector2MethodTest, CheckedCallsConvertArguments) {
	run_math_cases({
	    // Integer and wider vectors for a Vector2 parameter.
	    {Vector2(1.0f, 2.0f), "dot", {Vector2i(3, 4)}, 11.0},
	    {Vector2(1.0f, 2.0f), "dot", {Vector3(3.0f, 4.0f, 100.0f)}, 11.0},
	    {Vector2(1.0f, 2.0f), "dot", {Vector4i(3, 4, 5, 6)}, 11.0},
	    // Anything else is the zero vector.
	    {Vector2(1.0f, 2.0f), "dot", {"(3, 4)"}, 0.0},
	    {Vector2(1.0f, 2.0f), "min", {Rect2(0.0f, 0.0f, 1.0f, 1.0f)}, Vector2(0.0f, 0.0f)},
	    // Numbers, bools and numeric text for a float parameter.
	    {Vector2(5.0f, -5.0f), "snappedf", {2}, Vector2(6.0f, -4.0f)},
	    {Vector2(5.0f, -5.0f), "snappedf", {"2"}, Vector2(6.0f, -4.0f)},
	    {Vector2(5.0f, -5.0f), "maxf", {true}, Vector2(5.0f, 1.0f)},
	    // An int rounds once, straight to 32 bits: through a double first,
	    // 2^60 + 2^36 + 1 would land on the midpoint and round down to 2^60.
	    {Vector2(0.0f, 0.0f), "maxf", {int64_t((1LL << 60) + (1LL << 36) + 1)}, Vector2(0x1.000002p+60f, 0x1.000002p+60f)},
	    {Vector2(5.0f, -5.0f), "maxf", {Vector2(9.0f, 9.0f)}, Vector2(5.0f, 0.0f)},
	    // Vector2i: floats truncate toward zero for a Vector2i parameter...
	    {Vector2i(0, 0), "min", {Vector2(1.9f, -1.9f)}, Vector2i(0, -1)},
	    {Vector2i(5, 5), "max", {Vector3i(7, 1, 9)}, Vector2i(7, 5)},
	    {Vector2i(5, 5), "max", {"(7, 7)"}, Vector2i(5, 5)},
	    // ...and int parameters keep the low 32 bits of the Variant int.
	    {Vector2i(5, -1), "mini", {int64_t(4294967297)}, Vector2i(1, -1)},
	    {Vector2i(5, -5), "clampi", {0, int64_t(4294967296)}, Vector2i(0, 0)},
	    {Vector2i(5, -5), "clampi", {-2.9, 2.9}, Vector2i(2, -2)},
	    {Vector2i(7, -7), "snappedi", {"3"}, Vector2i(6, -6)},
	    {Vector2i(7, 1), "maxi", {int64_t(-4294967290)}, Vector2i(7, 6)},
	});
}

TEST(Vector2MethodTest, LimitLengthDefaultsToOne) {
	EXPECT_TRUE(same_value(call(Vector2(0.0f, -8.0f), "limit_length", {}), Vector2(0.0f, -1.0f)));
	EXPECT_TRUE(same_value(call(Vector2(0.5f, 0.5f), "limit_length", {}), Vector2(0.5f, 0.5f)));
	EXPECT_TRUE(same_value(call(Vector2(3.0f, 4.0f), "limit_length", {5}), Vector2(3.0f, 4.0f)));
	EXPECT_TRUE(same_value(call(Vector2(0.0f, 4.0f), "limit_length", {2.5}), Vector2(0.0f, 2.5f)));
}

TEST(Vector2MethodTest, MissingArgumentsAreRefusedWithoutDefaults) {
	struct Case {
		Variant receiver;
		const char *method;
		std::vector<Variant> args;
		int expected;
	};
	const Case cases[] = {
	    {Vector2(), "slerp", {Vector2(1.0f, 0.0f)}, 2},
	    {Vector2(), "cubic_interpolate_in_time", {Vector2(), Vector2(), Vector2(), 0.5, 1.0, 0.0}, 7},
	    {Vector2(), "dot", {}, 1},
	    {Vector2i(), "clampi", {1}, 2},
	    {Vector2i(), "snapped", {}, 1},
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		const Variant result = call_with(c.receiver, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << c.method;
		EXPECT_EQ(error.expected, c.expected) << c.method;
		EXPECT_EQ(result.get_type(), Variant::NIL) << c.method;
	}
}

TEST(Vector2MethodTest, FromAngleIsCalledWithoutAReceiver) {
	EXPECT_TRUE(same_value(call_static(Variant::VECTOR2, "from_angle", {0.0}), Vector2(1.0f, 0.0f)));
	const float angle = float(Math::PI / 3.0);
	EXPECT_TRUE(same_value(call_static(Variant::VECTOR2, "from_angle", {double(angle)}), Vector2(std::cos(angle), std::sin(angle))));

	// The pointer form has no base at all.
	const double half_pi = Math::PI / 2.0;
	const void *args[] = {&half_pi};
	Vector2 result(9.0f, 9.0f);
	builtin_method_info[Variant::VECTOR2].getptr("from_angle")->ptrcall(nullptr, args, &result, 1);
	EXPECT_EQ(result, Vector2(std::cos(float(half_pi)), std::sin(float(half_pi))));
}

// Integer lengths stay in double precision instead of being narrowed to
// float, and squared lengths are 64-bit ints.
TEST(Vector2MethodTest, IntegerLengthsUseWideArithmetic) {
	const double min = -2147483648.0;
	run_math_cases({
	    {Vector2i(3, 4), "length", {}, 5.0},
	    {Vector2i(1, 1), "length", {}, std::sqrt(2.0)},
	    {Vector2i(-2147483647 - 1, -2147483647 - 1), "length", {}, std::sqrt(2.0 * min * min)},
	    {Vector2i(65536, 0), "length_squared", {}, int64_t(1) << 32},
	    {Vector2i(2147483647, 0), "distance_to", {Vector2i(-2, 0)}, 2147483649.0},
	    {Vector2i(2147483647, 0), "distance_squared_to", {Vector2i(-2, 0)}, int64_t(2147483649) * 2147483649},
	    {Vector2i(1, 3), "aspect", {}, double(1.0f / 3.0f)},
	    {Vector2i(4, 4), "max_axis_index", {}, 0},
	    {Vector2i(4, 4), "min_axis_index", {}, 1},
	});
}

// The native forms read 64-bit ints and doubles and keep what the method
// uses of them.
TEST(Vector2MethodTest, PointerCallsNarrowTheirEncodedArguments) {
	const Vector2i receiver(5, -1);
	const int64_t wide = int64_t(4294967297); // low 32 bits: 1
	const void *int_args[] = {&wide};
	Vector2i mini;
	builtin_method_info[Variant::VECTOR2I].getptr("mini")->ptrcall(const_cast<Vector2i *>(&receiver), int_args, &mini, 1);
	EXPECT_EQ(mini, Vector2i(1, -1));

	const Vector2 origin;
	const double tenth = 0.1;
	const void *float_args[] = {&tenth};
	Vector2 maxf;
	builtin_method_info[Variant::VECTOR2].getptr("maxf")->ptrcall(const_cast<Vector2 *>(&origin), float_args, &maxf, 1);
	EXPECT_EQ(maxf, Vector2(0.1f, 0.1f));

	// An int result fills the whole 64-bit slot.
	const Vector2i far(65536, 65536);
	int64_t squared = -1;
	builtin_method_info[Variant::VECTOR2I].getptr("length_squared")->ptrcall(const_cast<Vector2i *>(&far), nullptr, &squared, 0);
	EXPECT_EQ(squared, int64_t(1) << 33);

	// The validated form writes into the prepared result in place.
	Variant::ValidatedBuiltInMethod index = Variant::get_validated_builtin_method(Variant::VECTOR2, "max_axis_index");
	ASSERT_NE(index, nullptr);
	Variant base = Vector2(1.0f, 2.0f);
	Variant result = int64_t(-7);
	index(&base, nullptr, 0, &result);
	EXPECT_TRUE(same_value(result, 1));
}

// The reference cases of the Vector2 methods, each through every call form
// its arguments allow.
TEST(Vector2MethodTest, ReferenceEdgeCases) {
	const float quarter = std::atan2(1.0f, 0.0f);
	const float eighth = float(Math::PI / 4.0);
	run_math_cases({
	    {Vector2(3.0f, 4.0f), "length", {}, 5.0},
	    {Vector2(3.0f, 4.0f), "length_squared", {}, 25.0},
	    {Vector2(3.0f, 4.0f), "normalized", {}, Vector2(0.6f, 0.8f)},
	    {Vector2(3.0f, 4.0f), "limit_length", {}, Vector2(0.6f, 0.8f)},
	    {Vector2(3.0f, 4.0f), "limit_length", {10.0}, Vector2(3.0f, 4.0f)},
	    {Vector2(3.0f, 4.0f), "limit_length", {-1.0}, Vector2(-0.6f, -0.8f)},
	    {Vector2(0.0f, 0.0f), "normalized", {}, Vector2(0.0f, 0.0f)},
	    {Vector2(2.0f, -7.0f), "direction_to", {Vector2(2.0f, -7.0f)}, Vector2(0.0f, 0.0f)},
	    {Vector2(1.0f, 0.0f), "is_normalized", {}, true},
	    {Vector2(1.0004f, 0.0f), "is_normalized", {}, true},
	    {Vector2(0.0f, 0.0f), "is_normalized", {}, false},
	    {Vector2(100000.0f, 0.0f), "is_equal_approx", {Vector2(100000.5f, 0.0f)}, true},
	    {Vector2(0.0f, 0.0f), "is_equal_approx", {Vector2(0.00002f, 0.0f)}, false},
	    {Vector2(2.0f, 2.0f), "max_axis_index", {}, 0},
	    {Vector2(2.0f, 2.0f), "min_axis_index", {}, 1},
	    {Vector2(-0.0f, MATH_NAN), "sign", {}, Vector2(0.0f, 0.0f)},
	    {Vector2(-0.0f, -3.0f), "abs", {}, Vector2(0.0f, 3.0f)},
	    {Vector2(0.5f, -2.5f), "round", {}, Vector2(1.0f, -3.0f)},
	    {Vector2(-0.5f, 1.5f), "floor", {}, Vector2(-1.0f, 1.0f)},
	    {Vector2(-0.5f, 1.5f), "ceil", {}, Vector2(-0.0f, 2.0f)},
	    {Vector2(-1.5f, 3.5f), "posmod", {1.0}, Vector2(0.5f, 0.5f)},
	    {Vector2(-1.5f, 3.5f), "posmod", {-1.0}, Vector2(-0.5f, -0.5f)},
	    {Vector2(-2.0f, 2.0f), "posmod", {1.0}, Vector2(0.0f, 0.0f)},
	    {Vector2(7.0f, 3.0f), "snapped", {Vector2(5.0f, 0.0f)}, Vector2(5.0f, 3.0f)},
	    {Vector2(2.5f, -2.5f), "snappedf", {1.0}, Vector2(3.0f, -2.0f)},
	    {Vector2(7.0f, 3.0f), "snappedf", {0.0}, Vector2(7.0f, 3.0f)},
	    {Vector2(5.0f, 20.0f), "clamp", {Vector2(10.0f, 10.0f), Vector2(0.0f, 0.0f)}, Vector2(10.0f, 0.0f)},
	    {Vector2(1.0f, -1.0f), "reflect", {Vector2(0.0f, 1.0f)}, Vector2(-1.0f, -1.0f)},
	    {Vector2(1.0f, -1.0f), "bounce", {Vector2(0.0f, 1.0f)}, Vector2(1.0f, 1.0f)},
	    {Vector2(1.0f, -1.0f), "slide", {Vector2(0.0f, 1.0f)}, Vector2(1.0f, 0.0f)},
	    {Vector2(0.0f, 0.0f), "move_toward", {Vector2(10.0f, 0.0f), 3.0}, Vector2(3.0f, 0.0f)},
	    {Vector2(0.0f, 0.0f), "move_toward", {Vector2(10.0f, 0.0f), 20.0}, Vector2(10.0f, 0.0f)},
	    {Vector2(0.0f, 0.0f), "move_toward", {Vector2(10.0f, 0.0f), -3.0}, Vector2(-3.0f, 0.0f)},
	    {Vector2(1.0f, 1.0f), "move_toward", {Vector2(1.000001f, 1.0f), 0.0}, Vector2(1.000001f, 1.0f)},
	    {Vector2(0.0f, 0.0f), "slerp", {Vector2(4.0f, 8.0f), 0.25}, Vector2(1.0f, 2.0f)},
	    {Vector2(1.0f, 0.0f), "slerp", {Vector2(0.0f, 2.0f), 0.5}, Vector2(1.5f * std::cos(eighth), 1.5f * std::sin(eighth)), 1e-6},
	    // All times 0: the midpoint of the points before and after.
	    {Vector2(0.0f, 0.0f), "cubic_interpolate_in_time", {Vector2(1.0f, 1.0f), Vector2(2.0f, 4.0f), Vector2(6.0f, 8.0f), 0.7, 0.0, 0.0, 0.0}, Vector2(4.0f, 6.0f)},
	    {Vector2(1.0f, 0.0f), "angle_to", {Vector2(0.0f, 1.0f)}, double(quarter)},
	    {Vector2(0.0f, 1.0f), "angle_to", {Vector2(1.0f, 0.0f)}, double(-quarter)},
	    {Vector2(1.0f, 0.0f), "cross", {Vector2(0.0f, 1.0f)}, 1.0},
	    {Vector2(1.0f, 2.0f), "orthogonal", {}, Vector2(2.0f, -1.0f)},
	    {Vector2(0.0f, 1.0f), "orthogonal", {}, Vector2(1.0f, -0.0f)},
	    {Vector2(5.0f, 5.0f), "from_angle", {0.0}, Vector2(1.0f, 0.0f)},
	    {Vector2(1.0f, 1.0f), "project", {Vector2(0.0f, 0.0f)}, Vector2(MATH_NAN, MATH_NAN)},
	    {Vector2(1.0f, 1.0f), "posmod", {0.0}, Vector2(MATH_NAN, MATH_NAN)},
	    {Vector2(1.0f, 0.0f), "aspect", {}, double(MATH_INF)},
	});
}

// The curves form each product in its written order: these inputs tell
// other groupings apart in the last bit. A weight of -0 runs the timed cubic
// as +0 does.
TEST(Vector2MethodTest, CurvesRoundInTheirWrittenOrder) {
	const Vector2 zero(-0.0f, -0.0f);
	run_math_cases({
	    {Vector2(-0x1.53e0cp-2f, 0), "bezier_interpolate", {Vector2(0x1.fd1e04p+0f, 0), Vector2(0x1.c3398p-1f, 0), Vector2(0x1.baf05p+0f, 0), double(-0x1.ffc408p-2f)}, Vector2(-0x1.c35666p+2f, 0)},
	    {Vector2(0x1.5ba3dp-1f, 0), "bezier_interpolate", {Vector2(-0x1.a6d728p-2f, 0), Vector2(0x1.bdfdf4p+0f, 0), Vector2(0x1.3dfcap-3f, 0), double(0x1.314faap+0f)}, Vector2(-0x1.3a6bdcp+0f, 0)},
	    {Vector2(-0x1.4afabp-2f, 0), "bezier_derivative", {Vector2(-0x1.7e6a74p-1f, 0), Vector2(0x1.7b546p-1f, 0), Vector2(0x1.92328p-4f, 0), double(-0x1.75209p-4f)}, Vector2(-0x1.354db2p+1f, 0)},
	    {Vector2(0x1.33f664p+0f, 0), "bezier_derivative", {Vector2(0x1.ba4ecp-1f, 0), Vector2(0x1.df7ff8p+0f, 0), Vector2(0x1.36061p+0f, 0), double(0x1.03c91p-3f)}, Vector2(-0x1.185bfcp-3f, 0)},
	    {Vector2(-1, -1), "cubic_interpolate_in_time", {zero, zero, zero, -0.0, 1.0, -0.0, -0.0}, Vector2(0, 0)},
	});
}

// The reference cases of the Vector2i methods; lengths and distances at the
// ends of the 32-bit range neither wrap nor overflow.
TEST(Vector2MethodTest, Vector2iReferenceEdgeCases) {
	const int32_t min = -2147483647 - 1;
	run_math_cases({
	    {Vector2i(3, 2), "aspect", {}, 1.5},
	    {Vector2i(1, 0), "aspect", {}, double(MATH_INF)},
	    {Vector2i(0, 0), "aspect", {}, double(MATH_NAN)},
	    {Vector2i(3, 3), "max_axis_index", {}, 0},
	    {Vector2i(3, 3), "min_axis_index", {}, 1},
	    {Vector2i(1, 2), "max_axis_index", {}, 1},
	    {Vector2i(3, 4), "length", {}, 5.0},
	    {Vector2i(3, 4), "length_squared", {}, 25},
	    {Vector2i(-9, 4), "distance_to", {Vector2i(-9, 4)}, 0.0},
	    {Vector2i(46341, 0), "length_squared", {}, int64_t(46341) * 46341},
	    {Vector2i(min, 0), "distance_to", {Vector2i(2147483647, 0)}, 4294967295.0},
	    {Vector2i(min, min), "length", {}, std::sqrt(9223372036854775808.0)},
	    {Vector2i(min, 2147483647), "length", {}, std::sqrt(double(uint64_t(9223372032559808513u)))},
	    {Vector2i(min, -1), "abs", {}, Vector2i(min, 1)},
	    {Vector2i(-5, 7), "sign", {}, Vector2i(-1, 1)},
	    {Vector2i(0, 0), "sign", {}, Vector2i(0, 0)},
	    {Vector2i(7, -7), "snapped", {Vector2i(2, 2)}, Vector2i(8, -6)},
	    {Vector2i(7, -7), "snapped", {Vector2i(0, 2)}, Vector2i(7, -6)},
	    {Vector2i(7, 7), "snapped", {Vector2i(-2, 2)}, Vector2i(6, 8)},
	    {Vector2i(7, -7), "snappedi", {int64_t(0)}, Vector2i(7, -7)},
	    {Vector2i(4, 9), "clampi", {int64_t(5), int64_t(2)}, Vector2i(5, 2)},
	    {Vector2i(5, 3), "clampi", {int64_t(5), int64_t(2)}, Vector2i(2, 5)},
	    // Results past the 32-bit range saturate instead of overflowing.
	    {Vector2i(2147483647, min), "snappedi", {int64_t(2)}, Vector2i(2147483647, min)},
	    // So do float arguments for int parameters; NaN gives 0.
	    {Vector2i(5, -5), "mini", {1e20}, Vector2i(5, -5)},
	    {Vector2i(5, -5), "maxi", {-1e20}, Vector2i(5, -5)},
	    {Vector2i(5, -5), "mini", {double(MATH_NAN)}, Vector2i(0, -5)},
	    {Vector2i(-5, -5), "max", {Vector2(1e20f, MATH_NAN)}, Vector2i(2147483647, 0)},
	    // An integer vector for a Vector2i parameter passes through 32-bit floats.
	    {Vector2i(0, 0), "max", {Vector3i(16777217, -16777217, 5)}, Vector2i(16777216, 0)},
	});
}

} // namespace test_variant_call
