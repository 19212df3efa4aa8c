#include "core/math/vector3.h"
#include "core/math/vector4.h"

#include "tests/test_utils.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vector3_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(Vector3Test, NormalizationAndLengthLimits) {
	EXPECT_EQ(Vector3().normalized(), Vector3());
	EXPECT_EQ(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f));
	// A zero length normalizes to positive zeros.
	const Vector3 z = Vector3(-0.0f, 0, 0).normalized();
	EXPECT_FALSE(std::signbit(z.x));
	EXPECT_EQ(Vector3(3, 0, 4).limit_length(5), Vector3(3, 0, 4));
	expect_near(Vector3(3, 0, 4).limit_length(), Vector3(0.6f, 0, 0.8f));
	EXPECT_EQ(Vector3(3, 0, 4).limit_length(kNaN), Vector3(3, 0, 4));
	EXPECT_EQ(Vector3(1, 2, 3).move_toward(Vector3(1, 2, 3.000001f), 0), Vector3(1, 2, 3.000001f));
	EXPECT_EQ(Vector3(0, 0, 0).move_toward(Vector3(0, 3, 4), 5), Vector3(0, 3, 4));
	EXPECT_EQ(Vector3(0, 0, 0).move_toward(Vector3(0, 3, 4), 2.5f), Vector3(0, 1.5f, 2));
}

TEST(Vector3Test, AxisIndicesBreakTiesTowardLastSmallestAndFirstLargest) {
	EXPECT_EQ(Vector3(2, 1, 1).min_axis_index(), Vector3::AXIS_Z);
	EXPECT_EQ(Vector3(1, 3, 3).max_axis_index(), Vector3::AXIS_Y);
	EXPECT_EQ(Vector3i(2, 1, 1).min_axis_index(), Vector3i::AXIS_Z);
	EXPECT_EQ(Vector3i(1, 3, 3).max_axis_index(), Vector3i::AXIS_Y);
	EXPECT_EQ(Vector4(2, 1, 1, 1).min_axis_index(), Vector4::AXIS_W);
	EXPECT_EQ(Vector4(1, 3, 3, 3).max_axis_index(), Vector4::AXIS_Y);
	EXPECT_EQ(Vector4i(2, 1, 1, 1).min_axis_index(), Vector4i::AXIS_W);
	EXPECT_EQ(Vector4i(1, 3, 3, 3).max_axis_index(), Vector4i::AXIS_Y);
	EXPECT_EQ(Vector3(5, 0, 9).max_axis_index(), Vector3::AXIS_Z);
}

TEST(Vector3Test, RotationSlerpAndAngles) {
	expect_near(Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), Math::HALF_PI), Vector3(0, 1, 0));
	Vector3 v(0, 1, 0);
	v.rotate(Vector3(1, 0, 0), Math::HALF_PI);
	expect_near(v, Vector3(0, 0, 1));

	const Vector3 half = Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f);
	EXPECT_NEAR(half.length(), 1.5f, 1e-6f);
	EXPECT_NEAR(half.x, half.y, 1e-6f);
	EXPECT_EQ(half.z, 0.0f);
	// Opposite vectors have no axis: lerp.
	EXPECT_EQ(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.25f), Vector3(0.5f, 0, 0));
	EXPECT_EQ(Vector3().slerp(Vector3(4, 0, 0), 0.5f), Vector3(2, 0, 0));

	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), Math::HALF_PI, 1e-6f);
	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -Math::HALF_PI, 1e-6f);
	EXPECT_NEAR(Vector3(1, 0, 0).angle_to(Vector3(-1, 0, 0)), Math::PI, 1e-6f);
}

TEST(Vector3Test, AnyPerpendicularReportsTheZeroVector) {
	ErrorCapture capture;
	EXPECT_EQ(Vector3(0, 0, 5).get_any_perpendicular(), Vector3(0, 1, 0));
	EXPECT_EQ(Vector3(5, 0, 0).get_any_perpendicular(), Vector3(0, 0, 1));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(Vector3().get_any_perpendicular(), Vector3());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(capture.reports[0].message, "The Vector3 must not be zero.");
	EXPECT_EQ(capture.reports[0].function, "get_any_perpendicular");
}

TEST(Vector3Test, OctahedralCodesRoundTripUnitDirections) {
	EXPECT_EQ(Vector3(0, 0, 1).octahedron_encode(), Vector2(0.5f, 0.5f));
	EXPECT_EQ(Vector3(0, 0, -1).octahedron_encode(), Vector2(1, 1));
	const Vector3 dirs[] = {
	    Vector3(0, 0, -1),
	    Vector3(0, 0, 1),
	    Vector3(1, 0, 0),
	    Vector3(0, -1, 0),
	    Vector3(1, 2, 3).normalized(),
	    Vector3(-1, 2, -3).normalized(),
	    Vector3(-0.3f, -0.8f, -0.2f).normalized(),
	};
	for (const Vector3 &n : dirs) {
		expect_near(Vector3::octahedron_decode(n.octahedron_encode()), n, 1e-5f);
		for (float sign : {1.0f, -1.0f}) {
			real_t decoded_sign = 0;
			const Vector3 back = Vector3::octahedron_decode_with_sign(n.octahedron_encode_with_sign(sign), decoded_sign);
			EXPECT_EQ(decoded_sign, sign);
			expect_near(back, n, 1e-4f);
		}
	}
	EXPECT_EQ(Vector3(0, -1, 0).octahedron_encode_with_sign(1).y, 0.50001526f);
	EXPECT_EQ(Vector3(0, -1, 0).octahedron_encode_with_sign(-1).y, 0.49998474f);
}

TEST(Vector3Test, ComponentOperations) {
	EXPECT_EQ(Vector3(2, 4, -8).inverse(), Vector3(0.5f, 0.25f, -0.125f));
	EXPECT_EQ(Vector3(1, 0, 1).inverse().y, kInf);
	EXPECT_EQ(Vector3(kNaN, 1, 5).minf(2), Vector3(2, 1, 2));
	EXPECT_EQ(Vector3(kNaN, 1, 5).maxf(2), Vector3(2, 2, 5));
	EXPECT_EQ(Vector3(1.25f, -1.25f, 3).snapped(Vector3(0.5f, 0.5f, 0)), Vector3(1.5f, -1, 3));
	EXPECT_EQ(Vector3(-1.5f, 2.5f, -3).posmodv(Vector3(1, 2, 2)), Vector3(0.5f, 0.5f, 1));
	EXPECT_EQ(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3));
	EXPECT_EQ(Vector3(1, 2, 3).dot(Vector3(4, 5, 6)), 32.0f);
	EXPECT_EQ(Vector3(1, -1, 0).slide(Vector3(0, 1, 0)), Vector3(1, 0, 0));
	EXPECT_EQ(Vector3(1, -1, 0).bounce(Vector3(0, 1, 0)), Vector3(1, 1, 0));
	EXPECT_EQ(Vector3(2, 2, 0).project(Vector3(0, 3, 0)), Vector3(0, 2, 0));
	const Vector3 a(1, 2, 3), b(3, 2, 1), pre(-1, 2, 5), post(5, 2, -1);
	EXPECT_EQ(a.cubic_interpolate(b, pre, post, 1), b);
	expect_near(a.cubic_interpolate_in_time(b, pre, post, 0.5f, 0, 0, 0), Vector3(2, 2, 2));
	EXPECT_EQ(a.bezier_interpolate(pre, post, b, 0), a);
}

TEST(Vector3Test, ComparisonsOrderingAndConversion) {
	EXPECT_TRUE(Vector3(1, 2, 3) < Vector3(1, 2, 4));
	EXPECT_TRUE(Vector3(1, 2, 3) <= Vector3(1, 2, 3));
	EXPECT_TRUE(Vector3(1, 3, 0) > Vector3(1, 2, 9));
	const Vector3 n(kNaN, 0, 0);
	EXPECT_FALSE(n < Vector3() || n <= Vector3() || n > Vector3() || n >= Vector3());
	EXPECT_NE(n, n);
	EXPECT_TRUE(n.is_identical(n));
	EXPECT_EQ(Vector3(0, -0.0f, 0), Vector3());
	EXPECT_EQ(Vector3i(Vector3(2.9f, -2.9f, kNaN)), Vector3i(2, -2, 0));
	EXPECT_EQ(Vector3(Vector3i(1, -2, 3)), Vector3(1, -2, 3));
	EXPECT_EQ(Vector3(1, 2, 3) * 2, Vector3(2, 4, 6));
	EXPECT_EQ(2 * Vector3(1, 2, 3), Vector3(2, 4, 6));
	EXPECT_EQ(Vector3(1, 1, 1) / 0.0f, Vector3::INF);
	EXPECT_EQ(Vector3::UP, Vector3(0, 1, 0));
	EXPECT_EQ(Vector3i::DOWN, Vector3i(0, -1, 0));
	EXPECT_EQ(Vector3::FORWARD, Vector3(0, 0, -1));
	EXPECT_EQ(Vector3::MODEL_FRONT, Vector3(0, 0, 1));
	EXPECT_EQ(Vector3::MODEL_LEFT, Vector3(1, 0, 0));
}

TEST(Vector3iTest, IntegerRules) {
	EXPECT_EQ(Vector3i(7, -7, 5).snapped(Vector3i(2, 2, 0)), Vector3i(8, -6, 5));
	EXPECT_DOUBLE_EQ(Vector3i::MIN.length(), 2147483648.0 * std::sqrt(3.0));
	// The 64-bit sum wraps past INT64_MAX; the script API types it as int64.
	EXPECT_EQ(uint64_t(Vector3i::MIN.length_squared()), 3ull << 62);
	EXPECT_EQ(Vector3i(7, -7, 8) / 2, Vector3i(3, -3, 4));
	EXPECT_EQ(Vector3i(7, -7, 8) % 2, Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(1, 1, 1) / Vector3i(1, 0, 1), Vector3i(1, 0, 1));
	EXPECT_EQ(Vector3i(-3, 0, 3).sign(), Vector3i(-1, 0, 1));
	EXPECT_EQ(Vector3i(-3, 0, 9).clampi(-1, 4), Vector3i(-1, 0, 4));
	EXPECT_EQ(Vector3i(1, 2, 3).distance_squared_to(Vector3i(2, 4, 6)), 14);
	EXPECT_EQ(-Vector3i::MIN, Vector3i::MIN);
	EXPECT_TRUE(Vector3i(1, 2, 3) < Vector3i(1, 2, 4));
}

TEST(Vector4Test, RealRules) {
	// The squared length underflows to 0: every component becomes 0.
	EXPECT_EQ(Vector4(0, 0, 0, 1e-30f).normalized(), Vector4());
	EXPECT_EQ(Vector4(0, 3, 0, 4).normalized(), Vector4(0, 0.6f, 0, 0.8f));
	EXPECT_TRUE(Vector4(0.5f, 0.5f, 0.5f, 0.5f).is_normalized());
	EXPECT_EQ(Vector4(1, 2, 3, 4).distance_squared_to(Vector4(2, 2, 3, 6)), 5.0f);
	EXPECT_EQ(Vector4(1.25f, -1.25f, 0.5f, 3).snappedf(0.5f), Vector4(1.5f, -1, 0.5f, 3));
	EXPECT_EQ(Vector4i(Vector4(2.9f, -2.9f, kNaN, 1e20f)), Vector4i(2, -2, 0, INT32_MAX));
	EXPECT_TRUE(Vector4(1, 2, 3, 4).is_equal_approx(Vector4(1, 2, 3, 4.00001f)));
	EXPECT_FALSE(Vector4(1, 2, 3, kNaN).is_finite());
	const Vector4 a(1, 2, 3, 4), b(4, 3, 2, 1);
	EXPECT_EQ(a.cubic_interpolate(b, a, b, 0), a);
	EXPECT_TRUE(Vector4(0, 0, 0, kNaN).is_identical(Vector4(0, 0, -0.0f, kNaN)));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 3, 5));
}

TEST(Vector4iTest, IntegerRules) {
	// Four INT32_MIN squares sum to exactly 2^64: no wrap to zero.
	EXPECT_EQ(Vector4i::MIN.length(), 4294967296.0);
	EXPECT_EQ(Vector4i(1, 1, 1, 1) / Vector4i(1, 1, 1, 0), Vector4i(1, 1, 1, 0));
	EXPECT_TRUE(Vector4i(0, 0, 0, -1) < Vector4i(0, 0, 0, 0));
	EXPECT_EQ(Vector4i(1, -2, 3, -4).abs(), Vector4i(1, 2, 3, 4));
	EXPECT_EQ(Vector4i(1, 2, 3, 4).distance_to(Vector4i(2, 3, 4, 5)), 2.0);
	EXPECT_EQ(Vector4i(7, -7, 5, 1).snappedi(2), Vector4i(8, -6, 6, 2));
	EXPECT_EQ(Vector4i(1, 2, 3, 4).mini(2), Vector4i(1, 2, 2, 2));
	EXPECT_EQ(Vector4i::MAX * 2, Vector4i(-2, -2, -2, -2));
	EXPECT_EQ(Vector4(Vector4i(1, -2, 3, 4)), Vector4(1, -2, 3, 4));
}

} // namespace vector3_tests
