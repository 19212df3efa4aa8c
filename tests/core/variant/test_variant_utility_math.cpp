#include "tests/core/variant/test_variant_utility.h"

#include <cmath>
#include <limits>

namespace test_variant_utility_math {

const double PI = 3.141592653589793;
const double TAU = 6.283185307179586;
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");
const int64_t MIN64 = std::numeric_limits<int64_t>::min();
const int64_t MAX64 = std::numeric_limits<int64_t>::max();

TEST(VariantUtilityMathTest, ScalarFunctionsClampAndFollowTheLibrary) {
	expect_utility_cases({
	    {"asin", {2.0}, PI / 2},
	    {"asin", {-3.0}, -PI / 2},
	    {"asin", {NaN}, NaN},
	    {"acos", {1.5}, 0.0},
	    {"acos", {-2.0}, PI},
	    {"acos", {NaN}, NaN},
	    {"acosh", {0.5}, 0.0},
	    {"acosh", {1.0}, 0.0},
	    {"atanh", {1.0}, INF},
	    {"atanh", {-1.0}, -INF},
	    {"sqrt", {-1.0}, NaN},
	    {"log", {0.0}, -INF},
	    {"log", {-1.0}, NaN},
	    {"fmod", {5.0, 0.0}, NaN},
	    {"fposmod", {5.0, 0.0}, NaN},
	    {"atan2", {1.0, 0.0}, PI / 2},
	    {"pow", {2.0, 10.0}, 1024.0},
	    {"fmod", {-1.5, 1.0}, -0.5},
	    {"fposmod", {-1.5, 1.0}, 0.5},
	    {"fposmod", {1.5, -1.0}, -0.5},
	    {"fposmod", {-2.0, 1.0}, 0.0},
	    {"fposmod", {-0.0, 1.0}, 0.0},
	    {"posmod", {-1, 3}, 2},
	    {"posmod", {1, -3}, -2},
	    {"posmod", {-3, 3}, 0},
	    {"posmod", {7, 3}, 1},
	    {"posmod", {MIN64, -1}, 0},
	    // Arguments convert: a float truncates, a String parses, an Array is 0.
	    {"posmod", {7.9, 2}, 1},
	    {"fmod", {String("7.5"), 2}, 1.5},
	    {"sin", {String("0.5abc")}, std::sin(0.5)},
	    {"sin", {Array()}, 0.0},
	    {"sin", {Variant()}, 0.0},
	});
}

TEST(VariantUtilityMathTest, PosmodReportsAZeroDivisor) {
	for (const Variant &divisor : {Variant(0), Variant()}) {
		ErrorCapture capture;
		const UtilityCallResult r = call_utility("posmod", {5, divisor});
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(same_result(r.ret, 0));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "posmod");
		EXPECT_EQ(capture.reports[0].message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	}
}

TEST(VariantUtilityMathTest, FloatTestsAndApproximations) {
	expect_utility_cases({
	    {"is_inf", {INF}, true},
	    {"is_inf", {-INF}, true},
	    {"is_inf", {NaN}, false},
	    {"is_finite", {INF}, false},
	    {"is_finite", {NaN}, false},
	    {"is_finite", {1.0}, true},
	    {"is_nan", {NaN}, true},
	    {"is_equal_approx", {1.0, 1.000009}, true},
	    {"is_equal_approx", {0.0, 0.00001}, false},
	    {"is_equal_approx", {1000000.0, 1000005.0}, true},
	    {"is_equal_approx", {1000000.0, 1000010.0}, false},
	    {"is_equal_approx", {1000010.0, 1000000.0}, true},
	    {"is_equal_approx", {1.0, 1.0 + 0.00001}, false},
	    {"is_equal_approx", {INF, INF}, true},
	    {"is_equal_approx", {INF, -INF}, false},
	    {"is_equal_approx", {NaN, NaN}, false},
	    {"is_zero_approx", {0.0000099}, true},
	    {"is_zero_approx", {0.00001}, false},
	    {"is_zero_approx", {NaN}, false},
	    {"ease", {0.5, 0.0}, 0.0},
	    {"ease", {0.3, 1.0}, 0.30000001192092896},
	    {"ease", {0.3, -1.0}, 0.30000001192092896},
	    {"ease", {2.0, 1.0}, 1.0},
	    {"ease", {-1.0, 2.0}, 0.0},
	    {"ease", {0.5, 2.0}, 0.25},
	    {"ease", {0.5, 0.5}, 0.75},
	    {"ease", {0.25, -2.0}, 0.125},
	    {"ease", {0.75, -2.0}, 0.875},
	    {"step_decimals", {0.1}, 1},
	    {"step_decimals", {0.01}, 2},
	    {"step_decimals", {0.001}, 3},
	    {"step_decimals", {0.00001}, 5},
	    {"step_decimals", {0.000000001}, 9},
	    {"step_decimals", {0.0000000001}, 0},
	    {"step_decimals", {2.5}, 1},
	    {"step_decimals", {0.25}, 1},
	    {"step_decimals", {1.0}, 0},
	    {"step_decimals", {0.99995}, 0},
	    {"step_decimals", {-0.1}, 1},
	    {"step_decimals", {3000000000.0}, 0},
	    {"step_decimals", {INF}, 0},
	    {"step_decimals", {NaN}, 0},
	});
}

TEST(VariantUtilityMathTest, RoundingKeepsTheArgumentType) {
	expect_utility_cases({
	    {"floor", {2.7}, 2.0},
	    {"floor", {-2.5}, -3.0},
	    {"ceil", {-2.5}, -2.0},
	    {"round", {2.5}, 3.0},
	    {"round", {-2.5}, -3.0},
	    {"round", {0.49999999999999994}, 0.0},
	    {"floor", {-0.0}, -0.0},
	    {"floor", {7}, 7},
	    {"ceil", {Vector2i(3, -4)}, Vector2i(3, -4)},
	    {"floor", {Vector3(1.5, -1.5, 0)}, Vector3(1, -2, 0)},
	    {"round", {Vector2(0.5, -0.5)}, Vector2(1, -1)},
	    {"floori", {2.7}, 2},
	    {"floori", {-2.5}, -3},
	    {"ceili", {2.1}, 3},
	    {"roundi", {-2.5}, -3},
	    {"floori", {1e300}, MAX64},
	    {"floori", {-1e300}, MIN64},
	    {"floori", {NaN}, 0},
	    {"floorf", {String("3.5")}, 3.0},
	    {"absi", {MIN64}, MIN64},
	    {"absf", {-0.0}, 0.0},
	    {"sign", {-5}, -1},
	    {"sign", {0}, 0},
	    {"sign", {-0.0}, 0.0},
	    {"sign", {NaN}, 0.0},
	    {"signf", {-0.0}, 0.0},
	    {"signf", {NaN}, 0.0},
	    {"signi", {-9}, -1},
	    {"sign", {Vector3(-2, 0, 0.1)}, Vector3(-1, 0, 1)},
	    {"sign", {Vector2i(-7, 9)}, Vector2i(-1, 1)},
	});
}

TEST(VariantUtilityMathTest, SnappedTakesTheTypeOfTheStep) {
	const int64_t two53 = int64_t(1) << 53;
	expect_utility_cases({
	    {"snapped", {7, 5}, 5},
	    {"snapped", {8, 5}, 10},
	    {"snapped", {-7, 5}, -5},
	    {"snapped", {7, -5}, 5},
	    {"snapped", {2.5, -1}, 2},
	    {"snapped", {2.5, 1}, 3},
	    {"snapped", {-2.5, 1.0}, -2.0},
	    {"snapped", {7, 0.0}, 7.0},
	    {"snapped", {7.9, 0}, 7},
	    {"snapped", {7.9, 0.0}, 7.9},
	    {"snapped", {two53 + 1, 0}, two53},
	    {"snappedi", {-2.7, 0}, -2},
	    {"snappedf", {0.3, 0.1}, 0.30000000000000004},
	    {"snappedf", {0.25, 0.1}, 0.30000000000000004},
	    {"snapped", {Vector2(0.25, 1), Vector2(0.1, 0)}, Vector2(0.2f, 1)},
	    {"snapped", {Vector2i(7, -7), Vector2i(5, 5)}, Vector2i(5, -5)},
	    {"snapped", {Vector3i(7, 8, 9), Vector3i(0, 0, 4)}, Vector3i(7, 8, 8)},
	});
}

TEST(VariantUtilityMathTest, VariantFunctionsReportWrongTypesThroughTheRecord) {
	const String x_message = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
	const String from_message = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";
	struct Case {
		const char *name;
		std::vector<Variant> args;
		int argument;
		Variant::Type expected;
		Variant result;
	} cases[] = {
	    {"floor", {true}, 0, Variant::NIL, x_message},
	    {"sign", {Variant()}, 0, Variant::NIL, x_message},
	    {"snapped", {Vector2(1, 2), 0.5}, 1, Variant::VECTOR2, Variant()},
	    {"snapped", {Vector2(1, 2), Vector2i(1, 1)}, 1, Variant::VECTOR2, Variant()},
	    {"snapped", {1, String("a")}, 1, Variant::NIL, String("Argument \"step\" must be \"int\" or \"float\".")},
	    {"snapped", {String("a"), 1}, 0, Variant::NIL, x_message},
	    {"lerp", {2, 4.0, 0.5}, 1, Variant::INT, Variant()},
	    {"lerp", {true, true, 0.5}, 0, Variant::NIL, from_message},
	    {"lerp", {Vector2i(), Vector2(), 0.5}, 0, Variant::NIL, from_message},
	    {"wrap", {String("a"), 0, 1}, 0, Variant::FLOAT, Variant()},
	    {"wrap", {1.5, String("a"), 1}, 1, Variant::FLOAT, Variant()},
	    {"wrap", {1, 0, Array()}, 2, Variant::INT, Variant()},
	    {"clamp", {1, String("a"), 2}, 1, Variant::INT, Variant()},
	};
	for (const Case &c : cases) {
		const UtilityCallResult r = call_utility(c.name, c.args);
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) << c.name;
		EXPECT_EQ(r.error.argument, c.argument) << c.name;
		EXPECT_EQ(r.error.expected, c.expected) << c.name;
		EXPECT_TRUE(same_result(r.ret, c.result)) << c.name;
		// The validated form gives the same value and no error.
		EXPECT_TRUE(same_result(call_utility_validated(c.name, c.args), c.result)) << c.name;
	}
	EXPECT_EQ(x_message.length(), 108);
}

TEST(VariantUtilityMathTest, Interpolation) {
	expect_utility_cases({
	    {"lerp", {2, 4, 0.5}, 3.0},
	    {"lerp", {Vector2(0, 0), Vector2(10, 20), 0.5}, Vector2(5, 10)},
	    {"lerp", {Vector2(0, 0), Vector2(10, 20), 1.5}, Vector2(15, 30)},
	    {"lerp", {Color(1, 0, 0, 1), Color(0, 0, 1, 0), 0.5}, Color(0.5, 0, 0.5, 0.5)},
	    {"lerp", {0.0, 8.0, String("0.25")}, 2.0},
	    {"lerp", {Vector3(1, 2, 3), Vector3(5, 5, 5), Array()}, Vector3(1, 2, 3)},
	    {"lerpf", {0.0, 10.0, 1.5}, 15.0},
	    {"cubic_interpolate", {0.0, 1.0, 0.0, 1.0, 0.5}, 0.5},
	    {"cubic_interpolate", {1.0, 2.0, 0.0, 4.0, 0.5}, 1.4375},
	    {"cubic_interpolate_in_time", {1.0, 2.0, 10.0, 20.0, 0.3, 0.0, 0.0, 0.0}, 15.0},
	    {"lerp_angle", {7.0, 7.0, 0.3}, 7.0},
	    {"bezier_interpolate", {0.0, 1.0, 2.0, 3.0, 0.5}, 1.5},
	    {"bezier_derivative", {0.0, 1.0, 2.0, 3.0, 0.5}, 3.0},
	    {"bezier_interpolate", {0.0, 1.0, 1.0, 0.0, 0.5}, 0.75},
	    {"bezier_derivative", {0.0, 1.0, 1.0, 0.0, 0.5}, 0.0},
	    {"angle_difference", {0.0, PI}, -PI},
	    {"angle_difference", {PI, 0.0}, PI},
	    {"angle_difference", {0.0, TAU}, 0.0},
	    {"inverse_lerp", {0.0, 10.0, 5.0}, 0.5},
	    {"inverse_lerp", {5.0, 5.0, 6.0}, INF},
	    {"inverse_lerp", {5.0, 5.0, 5.0}, NaN},
	    {"remap", {5.0, 0.0, 10.0, 100.0, 200.0}, 150.0},
	    {"remap", {15.0, 0.0, 10.0, 100.0, 200.0}, 250.0},
	    {"smoothstep", {0.0, 1.0, 0.5}, 0.5},
	    {"smoothstep", {0.0, 1.0, 0.25}, 0.15625},
	    {"smoothstep", {1.0, 0.0, 0.25}, 0.84375},
	    {"smoothstep", {0.0, 1.0, -1.0}, 0.0},
	    {"smoothstep", {0.0, 1.0, 2.0}, 1.0},
	    {"smoothstep", {1.0, 1.0, 1.0}, 0.0},
	    {"smoothstep", {1.0, 1.0, 1.5}, 1.0},
	    {"smoothstep", {1.000001, 1.0, 1.0}, 1.0},
	    {"move_toward", {0.0, 10.0, 3.0}, 3.0},
	    {"move_toward", {0.0, 10.0, 20.0}, 10.0},
	    {"move_toward", {10.0, 0.0, 4.0}, 6.0},
	    {"move_toward", {0.0, 10.0, -3.0}, -3.0},
	    {"move_toward", {5.0, 5.0, -1.0}, 5.0},
	    {"rotate_toward", {0.0, PI / 2, 0.1}, 0.1},
	    {"rotate_toward", {0.0, PI / 2, 10.0}, PI / 2},
	    {"rotate_toward", {0.0, PI, 0.1}, -0.1},
	    {"rotate_toward", {PI, 0.0, 0.1}, PI + 0.1},
	    {"rotate_toward", {1.0, 1.0, -0.5}, 0.5},
	});
	// Cases whose last bits depend on the library.
	struct Near {
		const char *name;
		std::vector<Variant> args;
		double expected;
	} near_cases[] = {
	    {"cubic_interpolate_in_time", {1.0, 2.0, 0.0, 4.0, 0.5, 1.0, -1.0, 2.0}, 1.4375},
	    {"cubic_interpolate_angle", {0.0, 3 * PI / 2, 0.0, 3 * PI / 2, 0.5}, -0.7853981633974483},
	    {"cubic_interpolate_angle", {7.0, 7.0, 7.0, 7.0, 0.3}, 0.7168146928204138},
	    {"angle_difference", {0.0, 3 * PI / 2}, -PI / 2},
	    {"lerp_angle", {0.0, 3 * PI / 2, 0.5}, -PI / 4},
	    {"rotate_toward", {0.0, PI / 2, -10.0}, -PI / 2},
	    {"rotate_toward", {0.0, 3 * PI / 2, 0.1}, -0.1},
	};
	for (const Near &c : near_cases) {
		EXPECT_NEAR(double(call_utility(c.name, c.args).ret), c.expected, 1e-12) << c.name;
	}
	const Quaternion half = call_utility("lerp", {Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0.70710677f, 0.70710677f), 0.5}).ret;
	EXPECT_NEAR(half.z, 0.38268343, 1e-6);
	EXPECT_NEAR(half.w, 0.92387953, 1e-6);
	const Quaternion q(0.1f, 0.2f, 0.3f, 0.927362f);
	const Quaternion flipped = call_utility("lerp", {q, Quaternion(-q.x, -q.y, -q.z, -q.w), 0.7}).ret;
	EXPECT_NEAR(flipped.x, q.x, 1e-6);
	EXPECT_NEAR(flipped.w, q.w, 1e-6);
}

TEST(VariantUtilityMathTest, UnitsWrappingExtremaAndClamping) {
	const int64_t two62 = int64_t(1) << 62;
	expect_utility_cases({
	    {"deg_to_rad", {180}, PI},
	    {"deg_to_rad", {String("90")}, 90 * 0.017453292519943295},
	    {"rad_to_deg", {PI}, 180.0},
	    {"linear_to_db", {1.0}, 0.0},
	    {"linear_to_db", {0.0}, -INF},
	    {"linear_to_db", {-1.0}, NaN},
	    {"db_to_linear", {0.0}, 1.0},
	    {"db_to_linear", {20.0}, 9.999999999999998},
	    {"wrapi", {5, 0, 3}, 2},
	    {"wrapi", {-1, 0, 3}, 2},
	    {"wrapi", {3, 0, 3}, 0},
	    {"wrapi", {5, 2, 2}, 2},
	    {"wrapi", {0, 10, 0}, 10},
	    {"wrapi", {5, 10, 0}, 5},
	    {"wrapi", {int64_t(4294967301LL), 0, 10}, 1},
	    {"wrapi", {MIN64, 0, -1}, 0},
	    {"wrapf", {5.5, 0.0, 3.0}, 2.5},
	    {"wrapf", {-0.5, 0.0, 1.0}, 0.5},
	    {"wrapf", {3.0, 0.0, 3.0}, 0.0},
	    {"wrapf", {2.999999999, 0.0, 3.0}, 0.0},
	    {"wrapf", {5.0, 2.0, 2.0}, 2.0},
	    {"wrapf", {5.0, 0.0, 0.000001}, 0.0},
	    {"wrap", {5, 0, 3}, 2},
	    {"wrap", {5, 0.0, 3}, 2.0},
	    {"wrap", {5.5, 0, 3}, 2.5},
	    // wrap works on 32 bits, wrapi on 64.
	    {"wrap", {int64_t(4294967301LL), 0, 10}, 5},
	    {"maxi", {3, 3}, 3},
	    {"maxf", {NaN, 1.0}, 1.0},
	    {"maxf", {1.0, NaN}, NaN},
	    {"minf", {0.0, -0.0}, -0.0},
	    {"minf", {-0.0, 0.0}, 0.0},
	    {"mini", {-4, 2}, -4},
	    {"clampi", {5, 0, 3}, 3},
	    {"clampi", {-1, 0, 3}, 0},
	    {"clampi", {5, 10, 0}, 10},
	    {"clampf", {NaN, 0.0, 1.0}, NaN},
	    {"clampf", {2.0, NaN, 1.0}, 1.0},
	    {"clampf", {5.0, 10.0, 0.0}, 10.0},
	    {"clamp", {5, 0, 2.5}, 2.5},
	    {"clamp", {2, 0.0, 3.5}, 2},
	    // Reversed bounds: clamp returns max where clampi and clampf give min.
	    {"clamp", {5, 10, 0}, 0},
	    {"clamp", {String("m"), String("a"), String("k")}, String("k")},
	    {"nearest_po2", {0}, 0},
	    {"nearest_po2", {-5}, 0},
	    {"nearest_po2", {1}, 1},
	    {"nearest_po2", {3}, 4},
	    {"nearest_po2", {4}, 4},
	    {"nearest_po2", {5}, 8},
	    {"nearest_po2", {two62}, two62},
	    {"nearest_po2", {two62 + 1}, MIN64},
	    {"nearest_po2", {MIN64}, MIN64},
	    {"pingpong", {3.0, 2.0}, 1.0},
	    {"pingpong", {4.0, 2.0}, 0.0},
	    {"pingpong", {5.0, 0.0}, 0.0},
	    {"pingpong", {1.0, -2.0}, 1.0},
	});
}

} // namespace test_variant_utility_math
