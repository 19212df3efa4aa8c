// Rect2 and Rect2i methods as scripts call them: the signature tables, the
// three call forms, and what the call adds to the math classes (the border
// flag's default and truth test, argument conversion and narrowing).

#include "tests/core/variant/test_variant_call_math.h"

#include <gtest/gtest.h>

namespace test_variant_call {

TEST(Rect2MethodTest, TablesListEveryMethodInOrderWithItsSignature) {
	using namespace math_signature_types;
	check_method_table(Rect2(), {
	                                     {"get_center", V2, {}},
	                                     {"get_area", F, {}},
	                                     {"has_area", B, {}},
	                                     {"has_point", B, {V2}},
	                                     {"is_equal_approx", B, {R2}},
	                                     {"is_finite", B, {}},
	                                     {"intersects", B, {R2, B}, {false}},
	                                     {"encloses", B, {R2}},
	                                     {"intersection", R2, {R2}},
	                                     {"merge", R2, {R2}},
	                                     {"expand", R2, {V2}},
	                                     {"get_support", V2, {V2}},
	                                     {"grow", R2, {F}},
	                                     {"grow_side", R2, {I, F}},
	                                     {"grow_individual", R2, {F, F, F, F}},
	                                     {"abs", R2, {}},
	                                 });
	check_method_table(Rect2i(), {
	                                      {"get_center", V2I, {}},
	                                      {"get_area", I, {}},
	                                      {"has_area", B, {}},
	                                      {"has_point", B, {V2I}},
	                                      {"intersects", B, {R2I}},
	                                      {"encloses", B, {R2I}},
	                                      {"intersection", R2I, {R2I}},
	                                      {"merge", R2I, {R2I}},
	                                      {"expand", R2I, {V2I}},
	                                      {"grow", R2I, {I}},
	                                      {"grow_side", R2I, {I, I}},
	                                      {"grow_individual", R2I, {I, I, I, I}},
	                                      {"abs", R2I, {}},
	                                  });
}

TEST(Rect2MethodTest, AllThreeCallFormsAgreeForEveryMethod) {
	check_math_forms_agree(Rect2(0.0f, 0.0f, 10.0f, 10.0f));
	check_math_forms_agree(Rect2(2.5f, -3.0f, -4.0f, 6.0f));
	check_math_forms_agree(Rect2i(0, 0, 10, 10));
	check_math_forms_agree(Rect2i(3, -3, -5, 8));
}

// Each name reaches its own operation.
TEST(Rect2MethodTest, EveryMethodReachesItsOperation) {
	const Rect2 square(0.0f, 0.0f, 10.0f, 10.0f);
	run_math_cases({
	    {square, "get_center", {}, Vector2(5.0f, 5.0f)},
	    {Rect2(0.0f, 0.0f, 2.0f, 3.0f), "get_area", {}, 6.0},
	    {square, "has_area", {}, true},
	    {Rect2(0.0f, 0.0f, -4.0f, 6.0f), "has_area", {}, false},
	    {square, "has_point", {Vector2(0.0f, 0.0f)}, true},
	    {square, "has_point", {Vector2(10.0f, 5.0f)}, false},
	    {square, "is_equal_approx", {Rect2(0.0f, 0.0f, 10.0f, 10.00005f)}, true},
	    {square, "is_equal_approx", {Rect2(0.0f, 0.0f, 10.0f, 10.001f)}, false},
	    {Rect2(0.0f, 0.0f, Math::INF, 1.0f), "is_finite", {}, false},
	    {square, "is_finite", {}, true},
	    {square, "intersects", {Rect2(5.0f, 5.0f, 10.0f, 10.0f)}, true},
	    {square, "encloses", {square}, true},
	    {square, "encloses", {Rect2(1.0f, 1.0f, 10.0f, 1.0f)}, false},
	    {square, "intersection", {Rect2(5.0f, 5.0f, 10.0f, 10.0f)}, Rect2(5.0f, 5.0f, 5.0f, 5.0f)},
	    {square, "intersection", {Rect2(10.0f, 0.0f, 5.0f, 5.0f)}, Rect2()},
	    {Rect2(0.0f, 0.0f, 1.0f, 1.0f), "merge", {Rect2(2.0f, 3.0f, 1.0f, 1.0f)}, Rect2(0.0f, 0.0f, 3.0f, 4.0f)},
	    {square, "expand", {Vector2(12.0f, -2.0f)}, Rect2(0.0f, -2.0f, 12.0f, 12.0f)},
	    {square, "get_support", {Vector2(1.0f, -1.0f)}, Vector2(10.0f, 0.0f)},
	    {square, "get_support", {Vector2(0.0f, 0.0f)}, Vector2(0.0f, 0.0f)},
	    {square, "grow", {1}, Rect2(-1.0f, -1.0f, 12.0f, 12.0f)},
	    {square, "grow_side", {2, 1}, Rect2(0.0f, 0.0f, 11.0f, 10.0f)},
	    {square, "grow_individual", {1, 2, 3, 4}, Rect2(-1.0f, -2.0f, 14.0f, 16.0f)},
	    {Rect2(0.0f, 0.0f, -4.0f, 6.0f), "abs", {}, Rect2(-4.0f, 0.0f, 4.0f, 6.0f)},
	});
	const Rect2i square_i(0, 0, 10, 10);
	run_math_cases({
	    {Rect2i(0, 0, 3, 3), "get_center", {}, Vector2i(1, 1)},
	    {Rect2i(0, 0, 2, 3), "get_area", {}, 6},
	    {square_i, "has_area", {}, true},
	    {Rect2i(0, 0, -4, 6), "has_area", {}, false},
	    {square_i, "has_point", {Vector2i(0, 0)}, true},
	    {square_i, "has_point", {Vector2i(10, 5)}, false},
	    {square_i, "intersects", {Rect2i(5, 5, 10, 10)}, true},
	    {square_i, "encloses", {square_i}, true},
	    {square_i, "encloses", {Rect2i(1, 1, 10, 1)}, false},
	    {square_i, "intersection", {Rect2i(5, 5, 10, 10)}, Rect2i(5, 5, 5, 5)},
	    {square_i, "intersection", {Rect2i(10, 0, 5, 5)}, Rect2i()},
	    {Rect2i(0, 0, 1, 1), "merge", {Rect2i(2, 3, 1, 1)}, Rect2i(0, 0, 3, 4)},
	    {square_i, "expand", {Vector2i(12, -2)}, Rect2i(0, -2, 12, 12)},
	    {square_i, "grow", {1}, Rect2i(-1, -1, 12, 12)},
	    {square_i, "grow_side", {0, 2}, Rect2i(-2, 0, 12, 10)},
	    {square_i, "grow_individual", {1, 2, 3, 4}, Rect2i(-1, -2, 14, 16)},
	    {Rect2i(0, 0, -4, 6), "abs", {}, Rect2i(-4, 0, 4, 6)},
	});
}

// The border flag defaults to false and takes any value by its truth.
TEST(Rect2MethodTest, IntersectsBorderFlagDefaultsToFalse) {
	const Rect2 square(0.0f, 0.0f, 10.0f, 10.0f);
	const Rect2 touching(10.0f, 0.0f, 5.0f, 5.0f);
	run_math_cases({
	    {square, "intersects", {touching}, false},
	    {square, "intersects", {touching, false}, false},
	    {square, "intersects", {touching, true}, true},
	    {square, "intersects", {touching, 2}, true},
	    {square, "intersects", {touching, 0}, false},
	    {square, "intersects", {touching, 0.5}, true},
	    {square, "intersects", {touching, ""}, false},
	    {square, "intersects", {touching, "no"}, true},
	    {square, "intersects", {touching, Vector2()}, false},
	    // Rect2i has no flag: touching never intersects, an extra argument is ignored.
	    {Rect2i(0, 0, 10, 10), "intersects", {Rect2i(10, 0, 5, 5)}, false},
	    {Rect2i(0, 0, 10, 10), "intersects", {Rect2i(10, 0, 5, 5), true}, false},
	});
	Callable::CallError error;
	call_with(square, "intersects", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2); // the argument count, default included
}

TEST(Rect2MethodTest, CheckedCallsConvertArguments) {
	const Rect2 square(0.0f, 0.0f, 10.0f, 10.0f);
	const Rect2i square_i(0, 0, 10, 10);
	run_math_cases({
	    // Integer rectangles and vectors for float parameters, converted exactly.
	    {square, "intersects", {Rect2i(10, 0, 5, 5), true}, true},
	    {square, "merge", {Rect2i(-2, 3, 1, 1)}, Rect2(-2.0f, 0.0f, 12.0f, 10.0f)},
	    {square, "has_point", {Vector2i(10, 5)}, false},
	    {square, "has_point", {Vector3(9.5f, 9.5f, 100.0f)}, true},
	    // Float rectangles and vectors for integer parameters truncate toward zero.
	    {square_i, "encloses", {Rect2(-0.9f, -0.9f, 10.9f, 10.9f)}, true},
	    {square_i, "has_point", {Vector2(9.9f, -0.9f)}, true},
	    {square_i, "expand", {Vector2(-3.7f, 12.7f)}, Rect2i(-3, 0, 13, 12)},
	    // A value that does not convert is the zero rectangle or vector.
	    {Rect2(2.0f, 2.0f, 3.0f, 3.0f), "merge", {"(1, 1, 1, 1)"}, Rect2(0.0f, 0.0f, 5.0f, 5.0f)},
	    {Rect2i(2, 2, 3, 3), "merge", {Vector2i(1, 1)}, Rect2i(0, 0, 5, 5)},
	    {square, "get_support", {Color(1, 1, 1)}, Vector2(0.0f, 0.0f)},
	    // Sides and integer amounts keep the low 32 bits of the Variant int.
	    {square, "grow_side", {int64_t(4294967298), 1}, Rect2(0.0f, 0.0f, 11.0f, 10.0f)},
	    {square, "grow_side", {-1, 1}, square},
	    {square, "grow_side", {4, 1}, square},
	    {square_i, "grow", {int64_t(4294967297)}, Rect2i(-1, -1, 12, 12)},
	    {square_i, "grow_side", {"1", 2.9}, Rect2i(0, -2, 10, 12)},
	    {square_i, "grow_individual", {1, int64_t(-4294967295), 0.5, true}, Rect2i(-1, -1, 11, 12)},
	});
}

TEST(Rect2MethodTest, FloatsAreNarrowedAndIntegerAreasWiden) {
	const float tenth = 0.1f;
	const Rect2 unit(1.0f, 1.0f, 2.0f, 2.0f);
	run_math_cases({
	    {unit, "grow", {0.1}, Rect2(1.0f - tenth, 1.0f - tenth, 2.0f + (tenth + tenth), 2.0f + (tenth + tenth))},
	    {unit, "grow_individual", {0.1, 0.0, 0.1, 0.0}, Rect2(1.0f - tenth, 1.0f, 2.0f + (tenth + tenth), 2.0f)},
	    {Rect2(0.0f, 0.0f, tenth, 3.0f), "get_area", {}, double(tenth * 3.0f)},
	    {Rect2(0.0f, 0.0f, 3.0f, 3.0f), "get_center", {}, Vector2(1.5f, 1.5f)},
	    {Rect2i(0, 0, 100000, 100000), "get_area", {}, int64_t(10000000000)},
	    {Rect2i(0, 0, -2147483647 - 1, 2), "get_area", {}, int64_t(-4294967296)},
	    {Rect2i(0, 0, 5, -5), "get_center", {}, Vector2i(2, -2)},
	});

	// The pointer form reads a double amount and an int64 side.
	const Rect2 square(0.0f, 0.0f, 10.0f, 10.0f);
	const int64_t side = 0;
	const double amount = 0.1;
	const void *args[] = {&side, &amount};
	Rect2 grown;
	builtin_method_info[Variant::RECT2].getptr("grow_side")->ptrcall(const_cast<Rect2 *>(&square), args, &grown, 2);
	EXPECT_EQ(grown, Rect2(-tenth, 0.0f, 10.0f + tenth, 10.0f));

	// The validated form writes a 64-bit area into the prepared int.
	Variant::ValidatedBuiltInMethod area = Variant::get_validated_builtin_method(Variant::RECT2I, "get_area");
	ASSERT_NE(area, nullptr);
	Variant base = Rect2i(0, 0, 65536, 65536);
	Variant result = int64_t(-1);
	area(&base, nullptr, 0, &result);
	EXPECT_TRUE(same_value(result, int64_t(1) << 32));
}

// The reference cases of both rectangle types, each through every call form
// its arguments allow.
TEST(Rect2MethodTest, ReferenceEdgeCases) {
	const Rect2 square(0.0f, 0.0f, 10.0f, 10.0f);
	run_math_cases({
	    {square, "has_point", {Vector2(0.0f, 0.0f)}, true},
	    {square, "has_point", {Vector2(9.99f, 9.99f)}, true},
	    {square, "has_point", {Vector2(10.0f, 5.0f)}, false},
	    {square, "has_point", {Vector2(MATH_NAN, MATH_NAN)}, true},
	    {Rect2(0.0f, 0.0f, -5.0f, 10.0f), "has_point", {Vector2(-1.0f, 1.0f)}, false},
	    {square, "get_center", {}, Vector2(5.0f, 5.0f)},
	    {square, "get_area", {}, 100.0},
	    {square, "intersects", {Rect2(10.0f, 0.0f, 5.0f, 5.0f)}, false},
	    {square, "intersects", {Rect2(10.0f, 0.0f, 5.0f, 5.0f), false}, false},
	    {square, "intersects", {Rect2(10.0f, 0.0f, 5.0f, 5.0f), true}, true},
	    {square, "intersects", {Rect2(10.0f, 10.0f, 5.0f, 5.0f), true}, true},
	    {square, "intersection", {Rect2(10.0f, 0.0f, 5.0f, 5.0f)}, Rect2()},
	    {Rect2(0.0f, 0.0f, 1.0f, 1.0f), "merge", {Rect2(5.0f, 5.0f, 1.0f, 1.0f)}, Rect2(0.0f, 0.0f, 6.0f, 6.0f)},
	    {Rect2(0.0f, 0.0f, 1.0f, 1.0f), "expand", {Vector2(-2.0f, 3.0f)}, Rect2(-2.0f, 0.0f, 3.0f, 3.0f)},
	    {square, "grow_side", {int64_t(SIDE_RIGHT), 5.0}, Rect2(0.0f, 0.0f, 15.0f, 10.0f)},
	    {square, "grow_side", {int64_t(SIDE_TOP), 5.0}, Rect2(0.0f, -5.0f, 10.0f, 15.0f)},
	    {square, "grow_side", {int64_t(7), 5.0}, square},
	    {square, "grow_side", {int64_t(-1), 5.0}, square},
	    // The sides left alone still get 0 added: a -0 size becomes +0.
	    {Rect2(0.0f, 0.0f, 10.0f, -0.0f), "grow_side", {int64_t(SIDE_RIGHT), 5.0}, Rect2(0.0f, 0.0f, 15.0f, 0.0f)},
	    {square, "grow_individual", {1.0, 2.0, 3.0, 4.0}, Rect2(-1.0f, -2.0f, 14.0f, 16.0f)},
	    {square, "grow", {-6.0}, Rect2(6.0f, 6.0f, -2.0f, -2.0f)},
	    {Rect2(6.0f, 6.0f, -2.0f, -2.0f), "has_area", {}, false},
	    {Rect2(0.0f, 0.0f, 0.0f, 5.0f), "has_area", {}, false},
	    {Rect2(10.0f, 10.0f, -4.0f, -6.0f), "abs", {}, Rect2(6.0f, 4.0f, 4.0f, 6.0f)},
	    {Rect2(10.0f, 10.0f, MATH_NAN, -6.0f), "abs", {}, Rect2(10.0f, 4.0f, MATH_NAN, 6.0f)},
	    {Rect2(1.0f, 2.0f, 3.0f, 4.0f), "get_support", {Vector2(0.0f, 1.0f)}, Vector2(1.0f, 6.0f)},
	    {Rect2(1.0f, 2.0f, 3.0f, 4.0f), "get_support", {Vector2(0.0f, 0.0f)}, Vector2(1.0f, 2.0f)},
	    {square, "encloses", {square}, true},
	});
	const Rect2i square_i(0, 0, 10, 10);
	const int32_t min = -2147483647 - 1;
	run_math_cases({
	    {Rect2i(0, 0, 3, 3), "get_center", {}, Vector2i(1, 1)},
	    {Rect2i(0, 0, -3, -3), "get_center", {}, Vector2i(-1, -1)},
	    {Rect2i(0, 0, 65536, 65536), "get_area", {}, int64_t(4294967296)},
	    {square_i, "has_point", {Vector2i(9, 9)}, true},
	    {square_i, "has_point", {Vector2i(10, 0)}, false},
	    {square_i, "intersects", {Rect2i(9, 9, 5, 5)}, true},
	    {square_i, "intersects", {Rect2i(10, 0, 5, 5)}, false},
	    {square_i, "encloses", {square_i}, true},
	    {Rect2i(0, 0, 0, 5), "has_area", {}, false},
	    {square_i, "grow_side", {int64_t(SIDE_BOTTOM), int64_t(5)}, Rect2i(0, 0, 10, 15)},
	    {square_i, "grow_side", {int64_t(4), int64_t(5)}, square_i},
	    {square_i, "grow", {int64_t(-6)}, Rect2i(6, 6, -2, -2)},
	    {Rect2i(10, 10, -4, -6), "abs", {}, Rect2i(6, 4, 4, 6)},
	    {Rect2i(0, 0, min, 1), "abs", {}, Rect2i(min, 0, min, 1)},
	    // Sums past the 32-bit range wrap instead of overflowing.
	    {Rect2i(2147483647, 0, 1, 1), "grow_individual", {int64_t(1), int64_t(0), int64_t(2147483647), int64_t(0)}, Rect2i(2147483646, 0, -2147483647, 1)},
	    {Rect2i(2147483647, 0, 1, 1), "has_point", {Vector2i(2147483647, 0)}, false},
	});
}

} // namespace test_variant_call
