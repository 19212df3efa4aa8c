#include "core/math/transform_2d.h"
#include "core/templates/vector.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace transform_2d_tests {

TEST(Transform2DTest, ScaleRotationAndSkewQueries) {
	const Transform2D mirrored(Vector2(1, 0), Vector2(0, -1), Vector2());
	EXPECT_EQ(mirrored.get_scale(), Vector2(1, -1));
	EXPECT_EQ(mirrored.get_rotation(), 0.0f);
	EXPECT_NEAR(Transform2D(0.7f, Vector2()).get_skew(), 0.0f, 1e-6f);
	EXPECT_NEAR(Transform2D(Vector2(1, 0), Vector2(1, 1), Vector2()).get_skew(), -Math::PI / 4, 1e-6f);
	const Transform2D full(0.5f, Vector2(2, 3), 0.2f, Vector2(4, 5));
	EXPECT_NEAR(full.get_rotation(), 0.5f, 1e-6f);
	expect_near(full.get_scale(), Vector2(2, 3));
	EXPECT_NEAR(full.get_skew(), 0.2f, 1e-5f);
	EXPECT_EQ(full.get_origin(), Vector2(4, 5));
}

TEST(Transform2DTest, SettersKeepTheOtherParts) {
	Transform2D t(0.3f, Vector2(2, -3), 0, Vector2(1, 1));
	t.set_rotation(1.1f);
	EXPECT_NEAR(t.get_rotation(), 1.1f, 1e-6f);
	expect_near(t.get_scale(), Vector2(2, -3));
	Transform2D zero_column(Vector2(2, 0), Vector2(), Vector2());
	zero_column.set_scale(Vector2(5, 5));
	EXPECT_EQ(zero_column.y, Vector2());
	EXPECT_EQ(zero_column.x, Vector2(5, 0));
	Transform2D skewed;
	skewed.set_skew(0.25f);
	EXPECT_NEAR(skewed.get_skew(), 0.25f, 1e-6f);
	EXPECT_EQ(skewed.x, Vector2(1, 0));
}

TEST(Transform2DTest, InversesAndProducts) {
	const Transform2D t(0, Vector2(2, 4), 0, Vector2(10, 0));
	const Transform2D inv = t.affine_inverse();
	expect_near(inv.get_scale(), Vector2(0.5f, 0.25f));
	expect_near(inv.origin, Vector2(-5, 0));
	expect_near(t * inv, Transform2D());
	const Transform2D rigid(1.2f, Vector2(3, -7));
	expect_near(rigid.inverse(), rigid.affine_inverse());
	expect_near(rigid * rigid.inverse(), Transform2D());
	// p * t only transposes: not the inverse for a scaled transform.
	const Transform2D scale2(0, Vector2(2, 2), 0, Vector2());
	EXPECT_EQ(Vector2(2, 0) * scale2, Vector2(4, 0));
	EXPECT_EQ(scale2.affine_inverse() * Vector2(2, 0), Vector2(1, 0));
	EXPECT_EQ(Transform2D::FLIP_X * Transform2D::FLIP_X, Transform2D::IDENTITY);
	EXPECT_EQ(Transform2D::FLIP_X * Vector2(3, 4), Vector2(-3, 4));
	EXPECT_EQ(Transform2D::FLIP_Y * Vector2(3, 4), Vector2(3, -4));
	Transform2D composed = rigid;
	composed *= t;
	EXPECT_EQ(composed, rigid * t);
}

TEST(Transform2DTest, PointsAndDirections) {
	const Transform2D t(Vector2(0, 1), Vector2(-1, 0), Vector2(10, 0));
	EXPECT_EQ(t * Vector2(1, 0), Vector2(10, 1));
	EXPECT_EQ(Vector2(10, 1) * t, Vector2(1, 0));
	EXPECT_EQ(t.basis_xform(Vector2(1, 0)), Vector2(0, 1));
	EXPECT_EQ(t.basis_xform_inv(Vector2(0, 1)), Vector2(1, 0));
}

TEST(Transform2DTest, ParentAndLocalVariants) {
	const Transform2D t(0.4f, Vector2(2, 3), 0, Vector2(1, 0));
	expect_near(t.rotated(Math::HALF_PI).origin, Vector2(0, 1));
	EXPECT_EQ(t.rotated_local(Math::HALF_PI).origin, t.origin);
	expect_near(t.rotated(0.3f), Transform2D(0.3f, Vector2()) * t);
	expect_near(t.rotated_local(0.3f), t * Transform2D(0.3f, Vector2()));
	EXPECT_EQ(t.scaled(Vector2(2, 2)).origin, Vector2(2, 0));
	EXPECT_EQ(t.scaled_local(Vector2(2, 2)).origin, t.origin);
	EXPECT_EQ(t.translated(Vector2(1, 1)).origin, Vector2(2, 1));
	EXPECT_EQ(t.translated_local(Vector2(1, 0)).origin, t.origin + t.x);
	Transform2D moved = t;
	moved.local_translate(1, 0);
	EXPECT_EQ(moved, t.translated_local(Vector2(1, 0)));
	EXPECT_EQ(t.without_origin().origin, Vector2());
	Transform2D scaled_only = t;
	scaled_only.scale_without_origin(Vector2(2, 2));
	EXPECT_EQ(scaled_only.origin, t.origin);
	EXPECT_EQ(scaled_only.x, t.x * 2.0f);
}

TEST(Transform2DTest, OrthonormalizationAndConformity) {
	const Transform2D skewed(Vector2(2, 0), Vector2(1, 3), Vector2(5, 5));
	const Transform2D o = skewed.orthonormalized();
	EXPECT_EQ(o.x, Vector2(1, 0));
	EXPECT_EQ(o.y, Vector2(0, 1));
	EXPECT_EQ(o.origin, Vector2(5, 5));
	EXPECT_TRUE(Transform2D(0.7f, Vector2(3, 3), 0, Vector2()).is_conformal());
	EXPECT_TRUE(Transform2D(0.7f, Vector2(3, -3), 0, Vector2()).is_conformal());
	EXPECT_FALSE(Transform2D(0.7f, Vector2(3, 2), 0, Vector2()).is_conformal());
	EXPECT_FALSE(skewed.is_conformal());
}

TEST(Transform2DTest, LookingAtAndInterpolation) {
	const Transform2D scaled(0, Vector2(2, 2), 0, Vector2(1, 1));
	const Transform2D look = scaled.looking_at(Vector2(1, 5));
	expect_near(look.get_scale(), Vector2(1, 1));
	EXPECT_NEAR(look.get_rotation(), Math::HALF_PI, 1e-6f);
	EXPECT_EQ(look.origin, Vector2(1, 1));
	// Without an argument it looks at the point (0, 0): due -x, an angle of +-pi.
	EXPECT_NEAR(Math::abs(Transform2D(0, Vector2(3, 0)).looking_at().get_rotation()), Math::PI, 1e-6f);

	const real_t deg = Math::PI / 180;
	const Transform2D a(170 * deg, Vector2()), b(-170 * deg, Vector2());
	EXPECT_NEAR(Math::abs(a.interpolate_with(b, 0.5f).get_rotation()), Math::PI, 1e-5f);
	const Transform2D from(0, Vector2(1, 1), 0, Vector2(0, 0)), to(1, Vector2(3, 5), 0.2f, Vector2(10, 20));
	const Transform2D mid = from.interpolate_with(to, 0.5f);
	EXPECT_NEAR(mid.get_rotation(), 0.5f, 1e-5f);
	expect_near(mid.get_scale(), Vector2(2, 3));
	EXPECT_NEAR(mid.get_skew(), 0.1f, 1e-5f);
	EXPECT_EQ(mid.origin, Vector2(5, 10));
}

TEST(Transform2DTest, RectanglesAndPointArrays) {
	const Rect2 r = Transform2D(Math::PI / 4, Vector2()).xform(Rect2(0, 0, 1, 1));
	EXPECT_NEAR(r.position.x, -0.70710677f, 1e-6f);
	EXPECT_NEAR(r.position.y, 0.0f, 1e-6f);
	EXPECT_NEAR(r.size.x, 1.4142135f, 1e-6f);
	EXPECT_NEAR(r.size.y, 1.4142135f, 1e-6f);
	const Transform2D t(0.6f, Vector2(3, -2));
	EXPECT_EQ(t * Rect2(4, 5, 0, 0), Rect2(t.xform(Vector2(4, 5)), Vector2()));
	const Rect2 back = Rect2(0, 0, 1, 1) * Transform2D(0, Vector2(5, 0));
	EXPECT_EQ(back, Rect2(-5, 0, 1, 1));

	Vector<Vector2> points;
	points.push_back(Vector2(1, 0));
	points.push_back(Vector2(0, 1));
	points.push_back(Vector2(2, 2));
	const Vector<Vector2> moved = Transform2D(0, Vector2(1, 1)).xform(points);
	ASSERT_EQ(moved.size(), 3);
	EXPECT_EQ(moved[2], Vector2(3, 3));
	EXPECT_EQ(points[2], Vector2(2, 2));
	EXPECT_EQ(Transform2D(0, Vector2(1, 1)).xform_inv(moved)[0], Vector2(1, 0));
	EXPECT_EQ(Transform2D().xform(Vector<Vector2>()).size(), 0);
}

TEST(Transform2DTest, ScalarOperatorsAndComparisons) {
	const Transform2D t(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	EXPECT_EQ(t * 2.0f, Transform2D(Vector2(2, 4), Vector2(6, 8), Vector2(10, 12)));
	EXPECT_EQ(t / 2.0f, Transform2D(Vector2(0.5f, 1), Vector2(1.5f, 2), Vector2(2.5f, 3)));
	EXPECT_FALSE((t / 0.0f).is_finite());
	const Transform2D nearly(Vector2(1, 0.0000001f), Vector2(0, 1), Vector2());
	EXPECT_NE(nearly, Transform2D::IDENTITY);
	EXPECT_TRUE(nearly.is_equal_approx(Transform2D::IDENTITY));
	EXPECT_EQ(t[2], t.origin);
	EXPECT_EQ(t.determinant(), -2.0f);
}

} // namespace transform_2d_tests
