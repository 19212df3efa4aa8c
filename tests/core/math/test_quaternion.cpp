#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace quaternion_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The same rotation: q or -q.
bool same_rotation(const Quaternion &p_a, const Quaternion &p_b) {
	return p_a.is_equal_approx(p_b) || p_a.is_equal_approx(-p_b);
}

TEST(QuaternionTest, LengthsInverseAndNormalization) {
	const Quaternion q(1, 2, 2, 4);
	EXPECT_EQ(q.length_squared(), 25.0f);
	EXPECT_EQ(q.length(), 5.0f);
	EXPECT_EQ(q.inverse(), Quaternion(-1, -2, -2, 4));
	const Quaternion n = Quaternion(0, 0, 0, 0).normalized();
	EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.w));
	EXPECT_TRUE(q.normalized().is_normalized());
	EXPECT_FALSE(q.is_normalized());
}

TEST(QuaternionTest, AxisAngleLogAndExp) {
	EXPECT_EQ(Quaternion().get_axis(), Vector3());
	EXPECT_EQ(Quaternion().get_angle(), 0.0f);
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
	EXPECT_EQ(Quaternion(0, 0, 0, 0.3f).exp(), Quaternion());
	EXPECT_EQ(Quaternion(Vector3(), 1.0f), Quaternion(0, 0, 0, 0));
	const Quaternion half_turn(Vector3(0, 0, 2), Math::PI);
	EXPECT_EQ(half_turn, Quaternion(0, 0, 1, Math::cos(Math::PI / 2)));
	const Quaternion q(Vector3(1, -2, 3).normalized(), 1.3f);
	expect_near(q.get_axis(), Vector3(1, -2, 3).normalized());
	EXPECT_NEAR(q.get_angle(), 1.3f, 1e-5f);
	expect_near(q.log().exp(), q);
	EXPECT_EQ(Quaternion(0, 0, 0, -2).get_angle(), 2 * Math::PI);
}

TEST(QuaternionTest, AnglesBetweenRotations) {
	const Quaternion q(Vector3(0, 1, 0), 0.8f);
	EXPECT_NEAR(q.angle_to(-q), 0.0f, 1e-3f);
	EXPECT_NEAR(Quaternion().angle_to(Quaternion(Vector3(1, 0, 0), Math::PI)), Math::PI, 1e-3f);
	EXPECT_NEAR(Quaternion().angle_to(q), 0.8f, 1e-5f);
}

TEST(QuaternionTest, ShortestArc) {
	EXPECT_EQ(Quaternion(Vector3(1, 0, 0), Vector3(2, 0, 0)), Quaternion());
	const Quaternion opposite(Vector3(1, 0, 0), Vector3(-1, 0, 0));
	EXPECT_EQ(opposite.w, 0.0f);
	EXPECT_EQ(opposite.x, 0.0f);
	EXPECT_NEAR(opposite.length(), 1.0f, 1e-6f);
	expect_near(opposite.xform(Vector3(1, 0, 0)), Vector3(-1, 0, 0));
	// A zero direction gives a dot product of 0: (0, 0, 0, sqrt(2) / 2) normalized.
	EXPECT_TRUE(Quaternion(Vector3(), Vector3(0, 1, 0)).is_equal_approx(Quaternion()));
	const Quaternion arc(Vector3(1, 0, 0), Vector3(0, 3, 0));
	expect_near(arc.xform(Vector3(1, 0, 0)), Vector3(0, 1, 0));
}

TEST(QuaternionTest, ShortestArcBetweenOppositeDirectionsIsAHalfTurn) {
	// Each direction is an exact multiple of the first; the dot product of
	// the normalised pair rounds to -(1 - 2^-22) here.
	const Vector3 reported_from(2.41146302f, -1.51907194f, -1.09462225f);
	const Vector3 reported_to(-17.9828606f, 11.3280849f, 8.16286182f);
	const Quaternion reported(reported_from, reported_to);
	EXPECT_NEAR(reported.w, 0.0f, 1e-6f);
	expect_near(reported.xform(reported_from.normalized()), reported_to.normalized(), 1e-5f);

	// Every scaled copy, either way round, gives the identity or a half turn.
	std::mt19937 rng(5);
	std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
	std::uniform_real_distribution<float> factor(0.1f, 10.0f);
	int failures = 0;
	for (int i = 0; i < 100000; i++) {
		const Vector3 from(coord(rng), coord(rng), coord(rng));
		if (from.length() < 0.1f) {
			continue;
		}
		const float k = i % 2 == 0 ? -factor(rng) : factor(rng);
		const Quaternion arc(from, from * k);
		const Vector3 turned = arc.xform(from.normalized());
		const Vector3 expected = from.normalized() * (k < 0 ? -1.0f : 1.0f);
		if (!(turned.distance_to(expected) < 1e-3f && Math::abs(arc.length() - 1.0f) < 1e-5f)) {
			failures++;
			ADD_FAILURE() << "from (" << from.x << ", " << from.y << ", " << from.z << ") factor " << k;
			if (failures > 5) {
				break;
			}
		}
	}
}

TEST(QuaternionTest, VectorRotationAssumesUnitLength) {
	const Quaternion quarter_z(0, 0, Math::sin(Math::PI / 4), Math::cos(Math::PI / 4));
	expect_near(quarter_z * Vector3(1, 0, 0), Vector3(0, 1, 0));
	expect_near(Vector3(1, 0, 0) * quarter_z, Vector3(0, -1, 0));
	EXPECT_EQ(Quaternion() * Vector3(1, 2, 3), Vector3(1, 2, 3));
	// k * unit rotates by k^2 R(v) - (k^2 - 1) v.
	expect_near((quarter_z * 2.0f).xform(Vector3(1, 0, 0)), Vector3(-3, 4, 0), 1e-5f);
}

TEST(QuaternionTest, ProductsAndScalarOperators) {
	const Quaternion q(0.1f, 0.2f, 0.3f, 0.9f);
	EXPECT_EQ(q * Quaternion(), q);
	const Quaternion qx(Vector3(1, 0, 0), Math::HALF_PI), qy(Vector3(0, 1, 0), Math::HALF_PI);
	EXPECT_FALSE((qx * qy).is_equal_approx(qy * qx));
	// (a * b) rotates by b first.
	const Vector3 v(0.3f, -1, 2);
	expect_near((qx * qy).xform(v), qx.xform(qy.xform(v)));
	expect_near(Basis(qx * qy).xform(v), (Basis(qx) * Basis(qy)).xform(v));
	EXPECT_EQ(q * 0.5f, q / 2.0f);
	EXPECT_EQ(0.5f * q, q * 0.5f);
	EXPECT_FALSE((q / 0.0f).is_finite());
	const Quaternion neg = -Quaternion();
	EXPECT_TRUE(std::signbit(neg.x));
	EXPECT_EQ(neg, Quaternion(0, 0, 0, -1));
	EXPECT_FALSE(Quaternion(0.1f, 0, 0, 1) == Quaternion(0.1f + 1e-7f, 0, 0, 1));
	EXPECT_TRUE(Quaternion(0.1f, 0, 0, 1).is_equal_approx(Quaternion(0.1f + 1e-7f, 0, 0, 1)));
	const Quaternion with_nan(kNaN, 0, 0, 1);
	EXPECT_NE(with_nan, with_nan);
	EXPECT_TRUE(with_nan.is_identical(with_nan));
	EXPECT_EQ(q + q - q, q);
	EXPECT_EQ(q[3], q.w);
}

TEST(QuaternionTest, Slerp) {
	const Quaternion a(Vector3(0, 1, 0), 0.2f), b(Vector3(0, 1, 0), 1.4f);
	EXPECT_EQ(a.slerp(b, 0.0f), a);
	expect_near(a.slerp(b, 1.0f), b);
	expect_near(a.slerp(b, 0.5f), Quaternion(Vector3(0, 1, 0), 0.8f));
	// The shorter way: weight 1 toward -b lands on b's sign flipped back.
	expect_near(a.slerp(-b, 1.0f), b);
	// Nearly equal: a linear blend without normalization.
	const Quaternion c(0, 0, 0, 2);
	EXPECT_EQ(Quaternion().slerp(c, 0.5f), Quaternion(0, 0, 0, 1.5f));
	EXPECT_EQ(a.slerpni(-a, 0.3f), a);
	expect_near(a.slerpni(b, 0.5f), Quaternion(Vector3(0, 1, 0), 0.8f));
}

TEST(QuaternionTest, SphericalCubicInterpolation) {
	const Quaternion pre(Vector3(0, 0, 1), -0.3f), a(Vector3(0, 0, 1), 0.1f), b(Vector3(0, 0, 1), 0.5f), post(Vector3(0, 0, 1), 0.9f);
	expect_near(a.spherical_cubic_interpolate(b, pre, post, 0.0f), a);
	expect_near(a.spherical_cubic_interpolate(b, pre, post, 1.0f), b);
	// Evenly spaced rotations about one axis: the middle is the mean angle.
	expect_near(a.spherical_cubic_interpolate(b, pre, post, 0.5f), Quaternion(Vector3(0, 0, 1), 0.3f));
	expect_near(a.spherical_cubic_interpolate_in_time(b, pre, post, 0.5f, 1, -1, 2), Quaternion(Vector3(0, 0, 1), 0.3f));
	// Signs of the neighbours do not matter.
	expect_near(a.spherical_cubic_interpolate(-b, -pre, post, 0.5f), Quaternion(Vector3(0, 0, 1), 0.3f));
	// All times zero never divides by zero.
	EXPECT_TRUE(a.spherical_cubic_interpolate_in_time(b, pre, post, 0.5f, 0, 0, 0).is_finite());
}

TEST(QuaternionTest, EulerConversions) {
	const Vector3 e(0.3f, -0.5f, 0.9f);
	const Quaternion q = Quaternion::from_euler(e);
	EXPECT_TRUE(same_rotation(q, Basis::from_euler(e).get_quaternion()));
	const Vector3 back = q.get_euler();
	EXPECT_NEAR(back.x, e.x, 1e-5f);
	EXPECT_NEAR(back.y, e.y, 1e-5f);
	EXPECT_NEAR(back.z, e.z, 1e-5f);
	EXPECT_TRUE(same_rotation(Quaternion::from_euler(q.get_euler()), q));
	const Vector3 zyx = q.get_euler(EULER_ORDER_ZYX);
	EXPECT_TRUE(same_rotation(Basis::from_euler(zyx, EULER_ORDER_ZYX).get_quaternion(), q));
	EXPECT_TRUE(same_rotation(Quaternion(Basis(q)), q));
}

} // namespace quaternion_tests
