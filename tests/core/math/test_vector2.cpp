#include "core/math/vector2.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vector2_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(Vector2Test, NormalizationLeavesTheZeroVectorAndTestsUnitLengthWithTolerance) {
	EXPECT_EQ(Vector2().normalized(), Vector2());
	EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
	EXPECT_TRUE(Vector2(0.9995f, 0).is_normalized());
	EXPECT_FALSE(Vector2(0.999f, 0).is_normalized());
	EXPECT_EQ(Vector2(1, 1).direction_to(Vector2(1, 1)), Vector2());
	EXPECT_EQ(Vector2(0, 0).direction_to(Vector2(0, 5)), Vector2(0, 1));
}

TEST(Vector2Test, LimitLengthAndMoveToward) {
	expect_near(Vector2(3, 4).limit_length(), Vector2(0.6f, 0.8f));
	EXPECT_EQ(Vector2(0.3f, 0.4f).limit_length(1), Vector2(0.3f, 0.4f));
	EXPECT_EQ(Vector2().limit_length(1), Vector2());
	// Exactly delta away: the target itself, not a rounded approximation of it.
	EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(0.3f, 0.4f), 0.5f), Vector2(0.3f, 0.4f));
	EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(0, 10), 2), Vector2(0, 2));
	const Vector2 nan_target(kNaN, 0);
	EXPECT_TRUE(Vector2(1, 1).move_toward(nan_target, 1).is_identical(nan_target));
}

TEST(Vector2Test, SlerpTurnsByTheAngleAndInterpolatesTheLength) {
	const Vector2 half = Vector2(1, 0).slerp(Vector2(0, 2), 0.5f);
	EXPECT_NEAR(half.angle(), Math::PI / 4, 1e-6f);
	EXPECT_NEAR(half.length(), 1.5f, 1e-6f);
	expect_near(Vector2(1, 0).slerp(Vector2(-1, 0), 0.5f), Vector2(0, 1));
	EXPECT_EQ(Vector2().slerp(Vector2(4, 2), 0.25f), Vector2().lerp(Vector2(4, 2), 0.25f));
}

TEST(Vector2Test, AnglesProductsAndReflections) {
	EXPECT_NEAR(Vector2(1, 0).angle_to(Vector2(0, 1)), Math::HALF_PI, 1e-7f);
	EXPECT_NEAR(Vector2(1, 1).angle_to_point(Vector2(1, 3)), Math::HALF_PI, 1e-7f);
	EXPECT_EQ(Vector2(0, 0).angle(), 0.0f);
	EXPECT_EQ(Vector2(1, 2).orthogonal(), Vector2(2, -1));
	EXPECT_EQ(Vector2(4, 2).aspect(), 2.0f);
	EXPECT_EQ(Vector2(2, 3).cross(Vector2(4, 5)), -2.0f);
	EXPECT_EQ(Vector2(1, -1).slide(Vector2(0, 1)), Vector2(1, 0));
	EXPECT_EQ(Vector2(1, -1).reflect(Vector2(0, 1)), Vector2(-1, -1));
	EXPECT_EQ(Vector2(1, -1).bounce(Vector2(0, 1)), Vector2(1, 1));
	EXPECT_EQ(Vector2(2, 2).project(Vector2(0, 3)), Vector2(0, 2));
	const Vector2 nan_projection = Vector2(1, 1).project(Vector2());
	EXPECT_TRUE(std::isnan(nan_projection.x) && std::isnan(nan_projection.y));
	expect_near(Vector2(1, 0).rotated(Math::HALF_PI), Vector2(0, 1));
	expect_near(Vector2::from_angle(Math::PI), Vector2(-1, 0));
}

TEST(Vector2Test, ComponentRulesWithNaN) {
	EXPECT_EQ(Vector2(3, 3).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(3, 3).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(kNaN, 1).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(kNaN, 1).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, kNaN).min(Vector2(2, 3)), Vector2(1, 3));
	EXPECT_EQ(Vector2(kNaN, 5).max(Vector2(0, 1)), Vector2(0, 5));
	EXPECT_EQ(Vector2(kNaN, 5).minf(2), Vector2(2, 2));
	EXPECT_EQ(Vector2(-2.5f, 2.5f).round(), Vector2(-3, 3));
	EXPECT_EQ(Vector2(-0.0f, kNaN).sign(), Vector2(0, 0));
	const Vector2 a = Vector2(-0.0f, -1).abs();
	EXPECT_FALSE(std::signbit(a.x));
	EXPECT_EQ(Vector2(5, -5).clamp(Vector2(0, 0), Vector2(1, 1)), Vector2(1, 0));
	// Inverted bounds: below lo gives lo, anything else hi.
	EXPECT_EQ(Vector2(0, 20).clampf(10, 1), Vector2(10, 1));
	EXPECT_EQ(Vector2(-1.5f, 1.5f).posmod(1), Vector2(0.5f, 0.5f));
	EXPECT_EQ(Vector2(1.25f, -1.25f).snappedf(0.5f), Vector2(1.5f, -1));
	EXPECT_EQ(Vector2(1.25f, 7).snapped(Vector2(0.5f, 0)), Vector2(1.5f, 7));
}

TEST(Vector2Test, InterpolationCurvesPerComponent) {
	const Vector2 a(1, 2), b(3, 6), pre(-1, -2), post(5, 10);
	EXPECT_EQ(a.cubic_interpolate(b, pre, post, 0), a);
	EXPECT_EQ(a.cubic_interpolate(b, pre, post, 1), b);
	expect_near(a.cubic_interpolate(b, pre, post, 0.5f), Vector2(2, 4));
	expect_near(a.cubic_interpolate_in_time(b, pre, post, 0.5f, 0, 0, 0), Vector2(2, 4));
	EXPECT_EQ(a.bezier_interpolate(pre, post, b, 1), b);
	// Only the middle term survives: 6 (c2 - c1) s t = 1.5 (b - a).
	expect_near(a.bezier_derivative(a, b, b, 0.5f), (b - a) * 1.5f);
}

TEST(Vector2Test, ComparisonAndOrdering) {
	EXPECT_EQ(Vector2(-0.0f, 0), Vector2(0, 0));
	const Vector2 n(kNaN, 0);
	EXPECT_NE(n, n);
	EXPECT_TRUE(n.is_identical(n));
	EXPECT_TRUE(Vector2(-0.0f, 1).is_identical(Vector2(0, 1)));
	EXPECT_TRUE(Vector2(1, 5) < Vector2(2, 0));
	EXPECT_TRUE(Vector2(1, 5) < Vector2(1, 6));
	EXPECT_TRUE(Vector2(1, 5) <= Vector2(1, 5));
	EXPECT_FALSE(Vector2(1, 5) < Vector2(1, 5));
	EXPECT_FALSE(n < Vector2(1, 0) || n <= Vector2(1, 0) || n > Vector2(1, 0) || n >= Vector2(1, 0));
	EXPECT_TRUE(Vector2(0, kNaN) < Vector2(1, 0));
	EXPECT_TRUE(Vector2(1, 2).is_equal_approx(Vector2(1.000001f, 2)));
	EXPECT_FALSE(Vector2(1, kInf).is_finite());
	EXPECT_TRUE(Vector2(0.000001f, -0.000001f).is_zero_approx());
}

TEST(Vector2Test, ArithmeticOperators) {
	EXPECT_EQ(Vector2(1, 2) * 3, Vector2(3, 6));
	EXPECT_EQ(3 * Vector2(1, 2), Vector2(3, 6));
	EXPECT_EQ(Vector2(1, 2) / 0.0f, Vector2(kInf, kInf));
	const Vector2 neg = -Vector2(0, 1);
	EXPECT_TRUE(std::signbit(neg.x));
	EXPECT_EQ(Vector2(1, 2) * Vector2(3, 4), Vector2(3, 8));
	EXPECT_EQ(Vector2(1, 2) / Vector2(2, 4), Vector2(0.5f, 0.5f));
	Vector2 v(1, 1);
	v += Vector2(1, 2);
	v *= 2;
	EXPECT_EQ(v, Vector2(4, 6));
}

TEST(Vector2Test, ConversionsBetweenRealAndIntegerForms) {
	EXPECT_EQ(Vector2i(Vector2(2.9f, -2.9f)), Vector2i(2, -2));
	EXPECT_EQ(Vector2i(Vector2(kNaN, 1e10f)), Vector2i(0, INT32_MAX));
	EXPECT_EQ(Vector2i(Vector2(-kInf, -1e10f)), Vector2i(INT32_MIN, INT32_MIN));
	EXPECT_EQ(Vector2(Vector2i(16777217, -3)), Vector2(16777216.0f, -3.0f));
	EXPECT_EQ(Vector2::UP, Vector2(0, -1));
	EXPECT_EQ(Vector2::INF.x, kInf);
}

TEST(Vector2iTest, LengthsDoNotOverflow) {
	EXPECT_EQ(Vector2i(INT32_MIN, 0).abs(), Vector2i(INT32_MIN, 0));
	EXPECT_EQ(Vector2i(INT32_MIN, 0).length(), 2147483648.0);
	EXPECT_DOUBLE_EQ(Vector2i(0, 0).distance_to(Vector2i::MIN), 2147483648.0 * std::sqrt(2.0));
	EXPECT_EQ(Vector2i(3, 4).length_squared(), 25);
	EXPECT_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	// Opposite corners: each squared difference is near 2^64, their sum passes it.
	EXPECT_DOUBLE_EQ(Vector2i::MIN.distance_to(Vector2i::MAX), 4294967295.0 * std::sqrt(2.0));
}

TEST(Vector2iTest, ComponentRules) {
	EXPECT_EQ(Vector2i(3, 2).aspect(), 1.5f);
	EXPECT_EQ(Vector2i(3, 3).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(3, 3).min_axis_index(), Vector2i::AXIS_Y);
	EXPECT_EQ(Vector2i(-5, 0).sign(), Vector2i(-1, 0));
	EXPECT_EQ(Vector2i(-5, 9).clamp(Vector2i(0, 0), Vector2i(4, 4)), Vector2i(0, 4));
	EXPECT_EQ(Vector2i(-5, 9).clampi(0, 4), Vector2i(0, 4));
	EXPECT_EQ(Vector2i(7, -7).snapped(Vector2i(2, 2)), Vector2i(8, -6));
	EXPECT_EQ(Vector2i(7, 5).snapped(Vector2i(2, 0)), Vector2i(8, 5));
	EXPECT_EQ(Vector2i(7, -7).snappedi(3), Vector2i(6, -6));
	EXPECT_EQ(Vector2i(1, 5).min(Vector2i(2, 3)), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).maxi(2), Vector2i(2, 5));
}

TEST(Vector2iTest, OperatorsWrapAndNeverTrap) {
	EXPECT_EQ(Vector2i(7, -7) / 2, Vector2i(3, -3));
	EXPECT_EQ(Vector2i(7, -7) % 2, Vector2i(1, -1));
	EXPECT_EQ(Vector2i(7, 7) / Vector2i(0, 1), Vector2i(0, 7));
	EXPECT_EQ(Vector2i(7, 7) % Vector2i(0, 2), Vector2i(7, 1));
	EXPECT_EQ(Vector2i(INT32_MIN, 1) / -1, Vector2i(INT32_MIN, -1));
	EXPECT_EQ(Vector2i(INT32_MIN, 1) % -1, Vector2i(0, 0));
	EXPECT_EQ(Vector2i::MAX + Vector2i::ONE, Vector2i::MIN);
	EXPECT_EQ(-Vector2i::MIN, Vector2i::MIN);
	EXPECT_EQ(Vector2i(65536, 2) * 65536, Vector2i(0, 131072));
	EXPECT_EQ(2 * Vector2i(1, 2), Vector2i(2, 4));
	EXPECT_TRUE(Vector2i(1, 5) < Vector2i(2, 0));
	EXPECT_TRUE(Vector2i(1, 5) >= Vector2i(1, 5));
	EXPECT_FALSE(Vector2i(1, 5) > Vector2i(1, 5));
}

} // namespace vector2_tests
