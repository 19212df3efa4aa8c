#include "core/math/basis.h"

#include "tests/test_utils.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace basis_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BasisTest, EulerAnglesRoundTripInEveryOrder) {
	const Vector3 euler(0.3f, 0.2f, 0.1f);
	for (int order = EULER_ORDER_XYZ; order <= EULER_ORDER_ZYX; order++) {
		const Basis b = Basis::from_euler(euler, EulerOrder(order));
		expect_near(b.get_euler(EulerOrder(order)), euler);
		EXPECT_NEAR(b.determinant(), 1.0f, 1e-6f);
	}
}

TEST(BasisTest, EulerCompositionFollowsTheNamedOrder) {
	const Vector3 e(0.3f, -0.7f, 1.1f);
	const Basis rx = Basis::from_euler(Vector3(e.x, 0, 0));
	const Basis ry = Basis::from_euler(Vector3(0, e.y, 0));
	const Basis rz = Basis::from_euler(Vector3(0, 0, e.z));
	// The default order is YXZ.
	expect_near(Basis::from_euler(e), ry * rx * rz, 1e-6f);
	expect_near(Basis::from_euler(e, EULER_ORDER_ZXY), rz * rx * ry, 1e-6f);
	// A positive angle about Z turns X toward Y.
	expect_near(rz.xform(Vector3(1, 0, 0)), Vector3(Math::cos(e.z), Math::sin(e.z), 0));
}

TEST(BasisTest, EulerDecompositionSimpleAndLockedForms) {
	const Vector3 pure_y = Basis::from_euler(Vector3(0, 0.5f, 0), EULER_ORDER_XYZ).get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(pure_y.x, 0.0f);
	EXPECT_EQ(pure_y.z, 0.0f);
	EXPECT_NEAR(pure_y.y, 0.5f, 1e-6f);

	// m02 = 1: gimbal lock in XYZ order.
	const Basis locked(0, 0, 1, 0, 1, 0, -1, 0, 0);
	const Vector3 e = locked.get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(e, Vector3(0, Math::HALF_PI, 0));

	// Every locked result rebuilds the same matrix.
	const Basis tilted = Basis::from_euler(Vector3(0.4f, Math::HALF_PI, 0.3f), EULER_ORDER_XYZ);
	for (int order = EULER_ORDER_XYZ; order <= EULER_ORDER_ZYX; order++) {
		const Basis b = Basis::from_euler(Vector3(0.4f, 0.2f, 0.3f), EulerOrder(order));
		expect_near(Basis::from_euler(b.get_euler(EulerOrder(order)), EulerOrder(order)), b);
	}
	expect_near(Basis::from_euler(tilted.get_euler(EULER_ORDER_XYZ), EULER_ORDER_XYZ), tilted, 1e-3f);

	// The threshold itself locks; the float below it does not.
	Basis at_threshold;
	at_threshold.rows[0].z = 0.99999976f;
	EXPECT_EQ(at_threshold.get_euler(EULER_ORDER_XYZ).y, Math::HALF_PI);
	Basis below;
	below.rows[0].z = 0.9999997f;
	below.rows[1].x = 0.001f; // leave the pure-Y shortcut
	EXPECT_EQ(below.get_euler(EULER_ORDER_XYZ).y, Math::safe_asin(0.9999997f));
}

TEST(BasisTest, InvalidEulerOrdersAreReported) {
	ErrorCapture capture;
	EXPECT_EQ(Basis().get_euler(EulerOrder(6)), Vector3());
	Basis b = Basis::from_scale(Vector3(2, 2, 2));
	b.set_euler(Vector3(1, 2, 3), EulerOrder(-1));
	EXPECT_EQ(b, Basis::from_scale(Vector3(2, 2, 2)));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
	EXPECT_EQ(capture.reports[0].function, "get_euler");
	EXPECT_EQ(capture.reports[1].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[1].message, "Invalid Euler order parameter.");
	EXPECT_EQ(capture.reports[1].function, "set_euler");
}

TEST(BasisTest, QuaternionConversions) {
	EXPECT_EQ(Basis().get_quaternion(), Quaternion(0, 0, 0, 1));
	EXPECT_EQ(Basis::from_scale(Vector3(1, -1, -1)).get_quaternion(), Quaternion(1, 0, 0, 0));
	const Quaternion q = Quaternion(Vector3(1, 2, 3).normalized(), 0.8f);
	const Quaternion back = Basis(q).get_quaternion();
	EXPECT_TRUE(back.is_equal_approx(q));
	// A non-unit quaternion still gives a rotation.
	expect_near(Basis(q * 3.0f), Basis(q));
	// The rotation part ignores scale and reflection.
	const Basis scaled = Basis(q).scaled_local(Vector3(-2, -2, -2));
	EXPECT_TRUE(scaled.get_rotation_quaternion().is_equal_approx(q) || scaled.get_rotation_quaternion().is_equal_approx(-q));
}

TEST(BasisTest, AxisAngleExtraction) {
	struct Case {
		Basis basis;
		Vector3 axis;
		real_t angle;
	} cases[] = {
	    {Basis(), Vector3(0, 1, 0), 0},
	    {Basis(Vector3(0, 0, 1), Math::PI), Vector3(0, 0, 1), Math::PI},
	    {Basis(Vector3(1, 0, 0), 0.5f), Vector3(1, 0, 0), 0.5f},
	    {Basis(Vector3(0, 1, 0), -1.0f), Vector3(0, -1, 0), 1.0f},
	};
	for (const Case &c : cases) {
		Vector3 axis;
		real_t angle;
		c.basis.get_axis_angle(axis, angle);
		expect_near(axis, c.axis);
		EXPECT_NEAR(angle, c.angle, 1e-5f);
	}
}

TEST(BasisTest, ScaleDeterminantAndInverse) {
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)).get_scale(), Vector3(2, 3, 4));
	EXPECT_EQ(Basis::from_scale(Vector3(-2, 3, 4)).get_scale(), Vector3(-2, -3, -4));
	const Basis singular = Basis::from_columns(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
	EXPECT_EQ(singular.rows[0], Vector3(1, 4, 7));
	EXPECT_EQ(singular.determinant(), 0.0f);
	EXPECT_EQ(singular.get_scale(), Vector3());
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)).determinant(), 24.0f);
	EXPECT_EQ(Basis::from_scale(Vector3(2, 4, 8)).inverse(), Basis::from_scale(Vector3(0.5f, 0.25f, 0.125f)));
	EXPECT_FALSE(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0).inverse().is_finite());
	const Basis m = Basis::from_euler(Vector3(0.3f, 1.2f, -0.4f)).scaled(Vector3(1, 2, 3));
	expect_near(m * m.inverse(), Basis());
	EXPECT_EQ(m.transposed().transposed(), m);
	EXPECT_NEAR(Basis::from_scale(Vector3(1, 2, 3)).get_mean_row_length(), 2.0f, 1e-6f);
	EXPECT_EQ(Basis::from_scale(Vector3(-1, 2, 3)).get_column_lengths(), Vector3(1, 2, 3));
}

TEST(BasisTest, OrthonormalizationAndShapeTests) {
	Basis b = Basis::from_columns(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3());
	b.orthonormalize();
	EXPECT_EQ(b.get_column(0), Vector3(1, 0, 0));
	EXPECT_EQ(b.get_column(1), Vector3(0, 1, 0));
	EXPECT_EQ(b.get_column(2), Vector3());

	Basis skewed = Basis::from_columns(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, -4));
	skewed.orthogonalize();
	EXPECT_TRUE(skewed.has_orthogonal_columns());
	expect_near(skewed.get_column_lengths(), Vector3(2, 3.1622777f, 4));

	EXPECT_TRUE(Basis(Vector3(0, 1, 0), 0.7f).has_orthonormal_columns());
	EXPECT_FALSE(Basis::from_scale(Vector3(1, 1, 2)).has_orthonormal_columns());
	EXPECT_TRUE(Basis(Vector3(0, 1, 0), 0.7f).scaled(Vector3(3, 3, 3)).is_conformal());
	EXPECT_FALSE(Basis::from_scale(Vector3(1, 1, 2)).is_conformal());
}

TEST(BasisTest, RotationsInParentAndLocalSpace) {
	const Basis scale = Basis::from_scale(Vector3(1, 2, 1));
	const Basis r(Vector3(0, 0, 1), Math::HALF_PI);
	expect_near(scale.rotated(Vector3(0, 0, 1), Math::HALF_PI), r * scale);
	expect_near(scale.rotated_local(Vector3(0, 0, 1), Math::HALF_PI), scale * r);
	const Quaternion q(Vector3(0, 0, 1), Math::HALF_PI);
	expect_near(scale.rotated(q), r * scale);
	expect_near(Basis(q, Vector3(1, 2, 3)), r * Basis::from_scale(Vector3(1, 2, 3)));

	Basis aligned;
	aligned.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 0));
	expect_near(aligned.xform(Vector3(1, 0, 0)), Vector3(0, 1, 0));
	Basis opposite = scale;
	opposite.rotate_to_align(Vector3(1, 0, 0), Vector3(-1, 0, 0));
	EXPECT_EQ(opposite, scale);
}

TEST(BasisTest, LookingAt) {
	EXPECT_EQ(Basis::looking_at(Vector3(0, 0, -1)), Basis());
	const Basis front = Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true);
	EXPECT_EQ(front.get_column(2), Vector3(0, 0, -1));
	EXPECT_EQ(front.get_column(0), Vector3(-1, 0, 0));

	ErrorCapture capture;
	const Basis colinear = Basis::looking_at(Vector3(0, 1, 0), Vector3(0, 1, 0));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports[0].error, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
	EXPECT_TRUE(colinear.has_orthonormal_columns());
}

TEST(BasisTest, Interpolation) {
	const Basis half = Basis::from_scale(Vector3(2, 2, 2)).slerp(Basis(), 0.5f);
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(half.rows[i].length(), 1.5f, 1e-6f);
	}
	const Basis a(Vector3(0, 1, 0), 0.2f), b(Vector3(0, 1, 0), 1.0f);
	expect_near(a.slerp(b, 0.5f), Basis(Vector3(0, 1, 0), 0.6f));
	EXPECT_EQ(Basis().lerp(Basis::from_scale(Vector3(3, 3, 3)), 0.5f), Basis::from_scale(Vector3(2, 2, 2)));
}

TEST(BasisTest, JacobiDiagonalization) {
	Basis diagonal = Basis::from_scale(Vector3(1, 2, 3));
	EXPECT_EQ(diagonal.jacobi_diagonalize(), Basis());
	EXPECT_EQ(diagonal, Basis::from_scale(Vector3(1, 2, 3)));

	Basis m(2, 1, 0, 1, 2, 0, 0, 0, 3);
	const Basis original = m;
	const Basis rot = m.jacobi_diagonalize();
	expect_near(m.get_main_diagonal(), Vector3(1, 3, 3));
	EXPECT_NEAR(m.rows[0].y, 0.0f, 1e-6f);
	expect_near(rot, Basis(Vector3(0, 0, 1), Math::PI / 4));
	expect_near(rot * original * rot.transposed(), m);
}

TEST(BasisTest, SphericalHarmonicsUnderIdentityAndRotation) {
	real_t sh[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	Basis().rotate_spherical_harmonics(sh);
	EXPECT_EQ(sh[0], 1.0f);
	EXPECT_EQ(sh[1], 2.0f);
	EXPECT_EQ(sh[2], 3.0f);
	EXPECT_EQ(sh[3], 4.0f);
	for (int i = 4; i < 9; i++) {
		EXPECT_NEAR(sh[i], real_t(i + 1), 2e-5f * (i + 1));
	}
	// Rotating and rotating back restores the coefficients.
	real_t round_trip[9] = {0.5f, -1, 2, 0.25f, 3, -2, 1, 0.75f, -0.5f};
	const Basis r = Basis::from_euler(Vector3(0.3f, -0.8f, 1.4f));
	real_t copy[9];
	for (int i = 0; i < 9; i++) {
		copy[i] = round_trip[i];
	}
	r.rotate_spherical_harmonics(round_trip);
	r.transposed().rotate_spherical_harmonics(round_trip);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(round_trip[i], copy[i], 1e-4f) << i;
	}
}

TEST(BasisTest, OperatorsAndComparisons) {
	const Basis m = Basis::from_euler(Vector3(0.3f, 1.2f, -0.4f));
	EXPECT_EQ(m * 2.0f, Basis(m.rows[0] * 2, m.rows[1] * 2, m.rows[2] * 2));
	EXPECT_FALSE((m / 0.0f).is_finite());
	const Vector3 v(1, -2, 3);
	EXPECT_EQ(m * v, m.xform(v));
	EXPECT_EQ(v * m, m.xform_inv(v));
	EXPECT_EQ(m.xform_inv(v), Vector3(m.tdotx(v), m.tdoty(v), m.tdotz(v)));
	Basis with_nan;
	with_nan.rows[1].z = kNaN;
	EXPECT_NE(with_nan, with_nan);
	EXPECT_TRUE(with_nan.is_identical(with_nan));
	Basis negative_zero;
	negative_zero.rows[0].y = -0.0f;
	EXPECT_EQ(negative_zero, Basis());
	EXPECT_EQ(Vector3(1, 2, 3).outer(Vector3(4, 5, 6)), Basis(4, 5, 6, 8, 10, 12, 12, 15, 18));
}

} // namespace basis_tests
