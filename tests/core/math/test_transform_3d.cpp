#include "core/math/transform_3d.h"
#include "core/templates/vector.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace transform_3d_tests {

TEST(Transform3DTest, Inverses) {
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(2, 0, 0));
	const Transform3D inv = t.affine_inverse();
	EXPECT_EQ(inv.basis, Basis::from_scale(Vector3(0.5f, 0.5f, 0.5f)));
	EXPECT_EQ(inv.origin, Vector3(-1, 0, 0));
	EXPECT_EQ(t * inv, Transform3D());
	EXPECT_EQ(inv * t, Transform3D());
	const Transform3D rigid(Basis::from_euler(Vector3(0.3f, -1.1f, 0.6f)), Vector3(1, -2, 3));
	expect_near(rigid.inverse(), rigid.affine_inverse());
	EXPECT_FALSE(t.inverse().is_equal_approx(inv));
	Transform3D in_place = rigid;
	in_place.affine_invert();
	EXPECT_EQ(in_place, rigid.affine_inverse());
	in_place = rigid;
	in_place.invert();
	EXPECT_EQ(in_place, rigid.inverse());
}

TEST(Transform3DTest, ParentAndLocalVariants) {
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	expect_near(t.rotated(Vector3(0, 0, 1), Math::HALF_PI).origin, Vector3(0, 1, 0));
	EXPECT_EQ(t.rotated_local(Vector3(0, 0, 1), Math::HALF_PI).origin, Vector3(1, 0, 0));
	EXPECT_EQ(t.scaled(Vector3(2, 2, 2)).origin, Vector3(2, 0, 0));
	EXPECT_EQ(t.scaled_local(Vector3(2, 2, 2)).origin, Vector3(1, 0, 0));
	const Transform3D turned(Basis(Vector3(0, 0, 1), Math::HALF_PI), Vector3());
	expect_near(turned.translated_local(Vector3(1, 0, 0)).origin, Vector3(0, 1, 0));
	EXPECT_EQ(turned.translated(Vector3(1, 0, 0)).origin, Vector3(1, 0, 0));
	Transform3D moved = turned;
	moved.translate_local(1, 0, 0);
	EXPECT_EQ(moved, turned.translated_local(Vector3(1, 0, 0)));
	const Transform3D any(Basis::from_euler(Vector3(0.2f, 0.4f, 0.6f)).scaled(Vector3(1, 2, 3)), Vector3(4, 5, 6));
	EXPECT_EQ(Transform3D() * any, any);
	EXPECT_EQ(any * Transform3D(), any);
	EXPECT_EQ(any.rotated(Vector3(0, 1, 0), 0.5f).basis, Basis(Vector3(0, 1, 0), 0.5f) * any.basis);
	EXPECT_EQ(any.orthonormalized().origin, any.origin);
	EXPECT_TRUE(any.orthonormalized().basis.has_orthonormal_columns());
}

TEST(Transform3DTest, Interpolation) {
	const Transform3D a(Basis(), Vector3(0, 0, 0));
	const Transform3D b(Basis(Vector3(0, 1, 0), Math::HALF_PI).scaled(Vector3(3, 3, 3)), Vector3(2, 4, 6));
	expect_near(a.interpolate_with(b, 0), a);
	expect_near(a.interpolate_with(b, 1), b);
	const Transform3D mid = a.interpolate_with(b, 0.5f);
	expect_near(mid, Transform3D(Basis(Vector3(0, 1, 0), Math::PI / 4).scaled(Vector3(2, 2, 2)), Vector3(1, 2, 3)));
	// A mirrored transform interpolates its negative scale linearly.
	const Transform3D mirrored(Basis::from_scale(Vector3(-1, -1, -1)), Vector3());
	expect_near(a.interpolate_with(mirrored, 0.25f).basis.get_scale(), Vector3(0.5f, 0.5f, 0.5f));
}

TEST(Transform3DTest, LookingAt) {
	const Transform3D eye(Basis(), Vector3(0, 0, 5));
	EXPECT_EQ(eye.looking_at(Vector3(0, 0, 0)).basis, Basis());
	EXPECT_EQ(eye.looking_at(Vector3(0, 0, 0)).origin, Vector3(0, 0, 5));
	Transform3D placed;
	placed.place_looking_at(Vector3(0, 0, 5), Vector3(5, 0, 5));
	EXPECT_EQ(placed.origin, Vector3(0, 0, 5));
	expect_near(placed.basis.xform(Vector3(0, 0, -1)), Vector3(1, 0, 0));
}

TEST(Transform3DTest, Planes) {
	const Plane up(Vector3(0, 1, 0), 1);
	EXPECT_EQ(Transform3D(Basis(), Vector3(0, 2, 0)).xform(up), Plane(Vector3(0, 1, 0), 3));
	EXPECT_EQ(Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3()).xform(up), Plane(Vector3(0, 1, 0), 2));
	const Transform3D stretch(Basis::from_scale(Vector3(2, 1, 1)), Vector3());
	const Plane x1(Vector3(1, 0, 0), 1);
	EXPECT_EQ(stretch * x1, Plane(Vector3(1, 0, 0), 2));
	EXPECT_EQ((stretch * x1) * stretch, x1);
	// Any invertible transform: carrying back undoes the transform.
	const Transform3D t(Basis::from_euler(Vector3(0.3f, 0.5f, -0.2f)).scaled_local(Vector3(1, 2, 0.5f)), Vector3(1, 2, 3));
	const Plane p(Vector3(1, 2, 2).normalized(), 4);
	const Plane back = t.xform_inv(t.xform(p));
	expect_near(back.normal, p.normal);
	EXPECT_NEAR(back.d, p.d, 1e-4f);
	// The transformed plane contains the transformed points of the plane.
	const Vector3 on_plane = p.project(Vector3(7, -3, 2));
	EXPECT_NEAR(t.xform(p).distance_to(t.xform(on_plane)), 0.0f, 1e-4f);
}

TEST(Transform3DTest, Boxes) {
	const AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
	const Transform3D turn(Basis(Vector3(0, 0, 1), Math::HALF_PI), Vector3());
	const AABB turned = turn * unit;
	expect_near(turned.position, Vector3(-1, 0, 0));
	expect_near(turned.size, Vector3(1, 1, 1));
	const AABB back = turned * turn;
	expect_near(back.position, unit.position);
	expect_near(back.size, unit.size);
	const Transform3D shift(Basis(), Vector3(5, 0, 0));
	EXPECT_EQ(shift.xform(unit).position, Vector3(5, 0, 0));
	EXPECT_EQ(shift.xform_inv(unit).position, Vector3(-5, 0, 0));
	// The tight box equals the bounds of the eight transformed corners.
	const Transform3D t(Basis::from_euler(Vector3(0.3f, 0.5f, -0.2f)).scaled(Vector3(1, -2, 0.5f)), Vector3(1, 2, 3));
	const AABB box(Vector3(-1, 2, 0.5f), Vector3(2, 1, 3));
	AABB corners(t.xform(box.get_endpoint(0)), Vector3());
	for (int i = 1; i < 8; i++) {
		corners.expand_to(t.xform(box.get_endpoint(i)));
	}
	const AABB tight = t.xform(box);
	expect_near(tight.position, corners.position);
	expect_near(tight.size, corners.size);
}

TEST(Transform3DTest, PointsAndArrays) {
	const Transform3D t(Basis(Vector3(1, 0, 0), 0.4f), Vector3(1, 2, 3));
	const Vector3 v(3, -1, 2);
	EXPECT_EQ(t * v, t.basis.xform(v) + t.origin);
	expect_near(t.xform(v) * t, v);

	const Transform3D up_z(Basis(), Vector3(0, 0, 1));
	Vector<Vector3> points;
	points.push_back(Vector3(1, 0, 0));
	const Vector<Vector3> moved = up_z.xform(points);
	ASSERT_EQ(moved.size(), 1);
	EXPECT_EQ(moved[0], Vector3(1, 0, 1));
	EXPECT_EQ(up_z.xform_inv(moved)[0], Vector3(1, 0, 0));
	EXPECT_EQ(up_z.xform(Vector<Vector3>()).size(), 0);
}

TEST(Transform3DTest, ScalarOperatorsAndComparisons) {
	const Transform3D t(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	EXPECT_EQ(t * 2.0f, Transform3D(Basis(2, 4, 6, 8, 10, 12, 14, 16, 18), Vector3(20, 22, 24)));
	EXPECT_EQ((t * 2.0f) / 2.0f, t);
	Transform3D with_nan;
	with_nan.origin.y = std::numeric_limits<float>::quiet_NaN();
	EXPECT_NE(with_nan, with_nan);
	EXPECT_TRUE(with_nan.is_identical(with_nan));
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_EQ(Transform3D(Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3), Vector3(4, 5, 6)),
	          Transform3D(Basis::from_scale(Vector3(1, 2, 3)), Vector3(4, 5, 6)));
}

} // namespace transform_3d_tests
