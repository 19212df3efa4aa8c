#include "core/math/math_funcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace math_funcs_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(MathFuncsTest, ApproximateEqualityTakesItsToleranceFromTheFirstOperand) {
	struct Case {
		float a, b;
		bool equal;
	} cases[] = {
	    {1.0f, 1.000009f, true},
	    {1.0f, 1.00002f, false},
	    {0.0f, 0.000009f, true},
	    {0.0f, 0.00002f, false},
	    {100000.0f, 100000.9f, true},
	    {100000.0f, 100001.0f, false}, // tolerance 1.0, difference 1.0
	    {100001.0f, 100000.0f, true},  // tolerance 1.00001
	    {kInf, kInf, true},
	    {kInf, -kInf, false},
	    {kNaN, kNaN, false},
	    {1.0f, kNaN, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.equal) << c.a << " vs " << c.b;
	}
}

TEST(MathFuncsTest, ZeroFiniteAndIdentityRules) {
	EXPECT_TRUE(Math::is_zero_approx(0.000009f));
	EXPECT_FALSE(Math::is_zero_approx(0.00001f));
	EXPECT_FALSE(Math::is_zero_approx(kNaN));
	EXPECT_TRUE(Math::is_finite(std::numeric_limits<float>::max()));
	EXPECT_FALSE(Math::is_finite(kInf));
	EXPECT_FALSE(Math::is_finite(-kNaN));
	EXPECT_TRUE(Math::is_identical(kNaN, kNaN));
	EXPECT_TRUE(Math::is_identical(-0.0f, 0.0f));
	EXPECT_FALSE(Math::is_identical(kNaN, 1.0f));
	EXPECT_EQ(Math::sign(kNaN), 0.0f);
	EXPECT_EQ(Math::sign(-3.0f), -1.0f);
}

TEST(MathFuncsTest, PosmodFollowsTheDivisorSignAndNeverGivesNegativeZero) {
	EXPECT_EQ(Math::posmod(-1.5f, 1.0f), 0.5f);
	const float z = Math::posmod(-2.0f, 1.0f);
	EXPECT_EQ(z, 0.0f);
	EXPECT_FALSE(std::signbit(z));
	EXPECT_EQ(Math::posmod(1.5f, -1.0f), -0.5f);
	EXPECT_TRUE(std::isnan(Math::posmod(1.0f, 0.0f)));
}

TEST(MathFuncsTest, SnappingRoundsHalvesUpAndKeepsValuesForAZeroStep) {
	EXPECT_EQ(Math::snapped(1.25f, 0.5f), 1.5f);
	EXPECT_EQ(Math::snapped(-1.25f, 0.5f), -1.0f);
	EXPECT_EQ(Math::snapped(1.3f, 0.0f), 1.3f);
	EXPECT_EQ(Math::snapped(7, 2), 8);
	EXPECT_EQ(Math::snapped(-7, 2), -6);
	EXPECT_EQ(Math::snapped(5, 0), 5);
	// The snapped value passes the int32 range: saturate rather than overflow.
	EXPECT_EQ(Math::snapped(INT32_MAX, 2), INT32_MAX);
}

TEST(MathFuncsTest, SafeArcCosineClampsOutOfRangeArguments) {
	EXPECT_EQ(Math::safe_acos(-1.5f), Math::PI);
	EXPECT_EQ(Math::safe_acos(1.0000001f), 0.0f);
	EXPECT_EQ(Math::safe_acos(1.0f), 0.0f);
	EXPECT_NEAR(Math::safe_acos(0.0f), Math::HALF_PI, 1e-7f);
}

TEST(MathFuncsTest, RealToIntegerConversionTruncatesAndSaturates) {
	struct Case {
		double in;
		int32_t out;
	} cases[] = {
	    {2.9, 2},
	    {-2.9, -2},
	    {1e10, INT32_MAX},
	    {-1e10, INT32_MIN},
	    {2147483647.5, INT32_MAX},
	    {-2147483648.9, INT32_MIN},
	    {double(kNaN), 0},
	    {double(kInf), INT32_MAX},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::real_to_int32(c.in), c.out) << c.in;
	}
	EXPECT_EQ(Math::real_to_int64(1e30), INT64_MAX);
	// 2^63 itself does not fit; a plain cast of it (or of NaN) is undefined.
	EXPECT_EQ(Math::real_to_int64(9223372036854775808.0), INT64_MAX);
	EXPECT_EQ(Math::real_to_int64(-9223372036854775808.0), INT64_MIN);
	EXPECT_EQ(Math::real_to_int64(double(kNaN)), 0);
}

TEST(MathFuncsTest, WrappingIntegerArithmeticNeverTraps) {
	EXPECT_EQ(Math::wrap_add(INT32_MAX, 1), INT32_MIN);
	EXPECT_EQ(Math::wrap_sub(INT32_MIN, 1), INT32_MAX);
	EXPECT_EQ(Math::wrap_mul(65536, 65536), 0);
	EXPECT_EQ(Math::wrap_neg(INT32_MIN), INT32_MIN);
	EXPECT_EQ(Math::wrap_abs(INT32_MIN), INT32_MIN);
	EXPECT_EQ(Math::div_unchecked(7, 0), 0);
	EXPECT_EQ(Math::div_unchecked(INT32_MIN, -1), INT32_MIN);
	EXPECT_EQ(Math::div_unchecked(-7, 2), -3);
	EXPECT_EQ(Math::mod_unchecked(7, 0), 7);
	EXPECT_EQ(Math::mod_unchecked(INT32_MIN, -1), 0);
	EXPECT_EQ(Math::mod_unchecked(-7, 2), -1);
	EXPECT_EQ(Math::mod_unchecked(7, -2), 1);
}

TEST(MathFuncsTest, IntegerNormDoesNotWrapPastTwoToTheSixtyFour) {
	const int64_t four_min[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
	EXPECT_DOUBLE_EQ(Math::integer_norm(four_min, 4), 4294967296.0); // sqrt(4 * 2^62)
	const int64_t diffs[2] = {4294967295LL, -4294967295LL};
	EXPECT_DOUBLE_EQ(Math::integer_norm(diffs, 2), 4294967295.0 * std::sqrt(2.0));
	const int64_t small[3] = {3, 4, 12};
	EXPECT_EQ(Math::integer_norm(small, 3), 13.0);
}

TEST(MathFuncsTest, CubicCurvesPassThroughTheirEndPoints) {
	EXPECT_EQ(Math::cubic_interpolate(2.0f, 5.0f, -1.0f, 9.0f, 0.0f), 2.0f);
	EXPECT_EQ(Math::cubic_interpolate(2.0f, 5.0f, -1.0f, 9.0f, 1.0f), 5.0f);
	// Evenly spaced points on a line stay on it.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.25f), 1.25f);
	// All times zero: every guard fires and the result is the mean of pre and post.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(1.0f, 2.0f, 10.0f, 20.0f, 0.5f, 0.0f, 0.0f, 0.0f), 15.0f);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.5f, 1.0f, -1.0f, 2.0f), 1.5f);
	EXPECT_EQ(Math::bezier_interpolate(1.0f, 7.0f, -3.0f, 4.0f, 0.0f), 1.0f);
	EXPECT_EQ(Math::bezier_interpolate(1.0f, 7.0f, -3.0f, 4.0f, 1.0f), 4.0f);
	// Derivative at the start is 3 (c1 - start), at the end 3 (end - c2).
	EXPECT_EQ(Math::bezier_derivative(1.0f, 7.0f, -3.0f, 4.0f, 0.0f), 18.0f);
	EXPECT_EQ(Math::bezier_derivative(1.0f, 7.0f, -3.0f, 4.0f, 1.0f), 21.0f);
}

} // namespace math_funcs_tests
