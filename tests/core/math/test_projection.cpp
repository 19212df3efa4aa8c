#include "core/math/projection.h"
#include "core/math/rect2.h"
#include "core/templates/vector.h"

#include "tests/test_utils.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace projection_tests {

TEST(ProjectionTest, PerspectiveAndItsParameters) {
	const Projection p = Projection::create_perspective(90, 1, 1, 100);
	EXPECT_NEAR(p.columns[0].x, 1.0f, 1e-6f);
	EXPECT_NEAR(p.columns[1].y, 1.0f, 1e-6f);
	expect_near(p.columns[2], Vector4(0, 0, -101.0f / 99.0f, -1));
	expect_near(p.columns[3], Vector4(0, 0, -200.0f / 99.0f, 0));
	EXPECT_NEAR(p.get_z_near(), 1.0f, 1e-5f);
	EXPECT_NEAR(p.get_z_far(), 100.0f, 1e-3f);
	EXPECT_NEAR(p.get_fov(), 90.0f, 1e-4f);
	EXPECT_NEAR(p.get_aspect(), 1.0f, 1e-6f);
	EXPECT_FALSE(p.is_orthogonal());
	EXPECT_NEAR(p.get_lod_multiplier(), 2.0f, 1e-6f);
	EXPECT_EQ(p.get_pixels_per_meter(1000), 500);
	const Vector2 near_half = p.get_viewport_half_extents();
	EXPECT_NEAR(near_half.x, 1.0f, 1e-5f);
	EXPECT_NEAR(near_half.y, 1.0f, 1e-5f);
	EXPECT_NEAR(p.get_far_plane_half_extents().x, 100.0f, 1e-2f);
	// The near-plane point lands on depth -1 after the divide by w.
	expect_near(p * Vector4(0, 0, -1, 1), Vector4(0, 0, -1, 1));

	const Projection wide = Projection::create_perspective(90, 2, 1, 100, true);
	EXPECT_NEAR(wide.columns[0].x, 1.0f, 1e-6f);
	EXPECT_NEAR(wide.columns[1].y, 2.0f, 1e-6f);
	EXPECT_NEAR(wide.get_fov(), 90.0f, 1e-4f);
	EXPECT_NEAR(Projection::get_fovy(90, 0.5f), Math::rad_to_deg(2 * std::atan(0.5f)), 1e-4f);
}

TEST(ProjectionTest, DegeneratePerspectivesLeaveTheIdentity) {
	EXPECT_EQ(Projection::create_perspective(90, 0, 1, 100), Projection());
	EXPECT_EQ(Projection::create_perspective(90, 1, 5, 5), Projection());
	EXPECT_EQ(Projection::create_perspective(0, 1, 1, 100), Projection());
}

TEST(ProjectionTest, OrthogonalBuilders) {
	const Projection o = Projection::create_orthogonal(-1, 1, -1, 1, 0, 2);
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_EQ(o.get_z_near(), 0.0f);
	EXPECT_EQ(o.get_z_far(), 2.0f);
	EXPECT_EQ(o.get_viewport_half_extents(), Vector2(1, 1));
	// Width 20 and height 10; with flip_fov the size is the width itself.
	EXPECT_EQ(Projection::create_orthogonal_aspect(10, 2, 0.1f, 100), Projection::create_orthogonal(-10, 10, -5, 5, 0.1f, 100));
	EXPECT_EQ(Projection::create_orthogonal_aspect(10, 2, 0.1f, 100, true), Projection::create_orthogonal(-5, 5, -2.5f, 2.5f, 0.1f, 100));
	const Projection fit = Projection::create_fit_aabb(AABB(Vector3(1, 2, 3), Vector3(2, 4, 6)));
	expect_near(fit * Vector4(1, 2, 3, 1), Vector4(-1, -1, -1, 1));
	expect_near(fit * Vector4(3, 6, 9, 1), Vector4(1, 1, 1, 1));
}

TEST(ProjectionTest, FrustumChecksItsBounds) {
	ErrorCapture capture;
	EXPECT_EQ(Projection::create_frustum(1, 1, -1, 1, 1, 10), Projection());
	EXPECT_EQ(Projection::create_frustum(-1, 1, 1, -1, 1, 10), Projection());
	EXPECT_EQ(Projection::create_frustum(-1, 1, -1, 1, 10, 10), Projection());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_right <= p_left\" is true.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_top <= p_bottom\" is true.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"p_far <= p_near\" is true.");
	EXPECT_EQ(capture.reports[0].function, "set_frustum");

	// A symmetric frustum equals the perspective with the same extents.
	expect_near(Projection::create_frustum(-1, 1, -1, 1, 1, 100), Projection::create_perspective(90, 1, 1, 100));
	const Projection off = Projection::create_frustum(-1, 3, -2, 2, 1, 10);
	EXPECT_NEAR(off.columns[2].x, 0.5f, 1e-6f);
	EXPECT_EQ(off.columns[3].w, 0.0f);
	EXPECT_EQ(Projection::create_frustum_aspect(2, 2, Vector2(1, 0), 1, 10), Projection::create_frustum(-1, 3, -1, 1, 1, 10));
}

TEST(ProjectionTest, StereoAndHeadsetBuilders) {
	const Projection mono = Projection::create_perspective_hmd(90, 1, 1, 100, false, 0, 0.064f, 10);
	expect_near(mono, Projection::create_perspective(90, 1, 1, 100));
	const Projection left = Projection::create_perspective_hmd(90, 1, 1, 100, false, 1, 0.064f, 10);
	const Projection right = Projection::create_perspective_hmd(90, 1, 1, 100, false, 2, 0.064f, 10);
	// Mirror images: the off-centre terms and the eye shifts flip sign.
	EXPECT_NEAR(left.columns[2].x, -right.columns[2].x, 1e-7f);
	EXPECT_NE(left.columns[2].x, 0.0f);
	EXPECT_NEAR(left.columns[3].x, -right.columns[3].x, 1e-7f);
	EXPECT_NE(left.columns[3].x, 0.0f);

	EXPECT_EQ(Projection::create_for_hmd(3, 1, 0.064f, 0.12f, 0.04f, 1.5f, 0.1f, 100), Projection());
	const Projection hmd_left = Projection::create_for_hmd(1, 1, 0.064f, 0.12f, 0.04f, 1.5f, 0.1f, 100);
	const Projection hmd_right = Projection::create_for_hmd(2, 1, 0.064f, 0.12f, 0.04f, 1.5f, 0.1f, 100);
	EXPECT_NE(hmd_left, Projection());
	EXPECT_NEAR(hmd_left.columns[2].x, -hmd_right.columns[2].x, 1e-6f);
	EXPECT_NEAR(hmd_left.get_z_near(), 0.1f, 1e-5f);
}

TEST(ProjectionTest, CorrectionMatrices) {
	const Projection dc = Projection::create_depth_correction(true);
	EXPECT_EQ(dc.columns[1], Vector4(0, -1, 0, 0));
	EXPECT_EQ(dc.columns[2], Vector4(0, 0, -0.5f, 0));
	EXPECT_EQ(dc.columns[3], Vector4(0, 0, 0.5f, 1));
	Projection plain;
	plain.set_depth_correction(false, false, false);
	EXPECT_EQ(plain, Projection());
	const Projection atlas = Projection::create_light_atlas_rect(Rect2(0.25f, 0.5f, 0.5f, 0.25f));
	expect_near(atlas * Vector4(1, 1, 0, 1), Vector4(0.75f, 0.75f, 0, 1));
	Projection bias;
	bias.set_unit_range_bias();
	expect_near(bias * Vector4(-1, 1, 0, 1), Vector4(0, 1, 0.5f, 1));
	Projection zero;
	zero.set_zero();
	EXPECT_EQ(zero.determinant(), 0.0f);
}

TEST(ProjectionTest, DerivedMatrices) {
	const Projection p = Projection::create_perspective(70, 1.5f, 0.5f, 50);
	const Projection adjusted = p.perspective_znear_adjusted(2);
	EXPECT_NEAR(adjusted.get_z_near(), 2.0f, 1e-4f);
	EXPECT_NEAR(adjusted.get_z_far(), 50.0f, 1e-2f);
	EXPECT_EQ(adjusted.columns[0], p.columns[0]);
	EXPECT_EQ(p.flipped_y().flipped_y(), p);
	EXPECT_EQ(p.flipped_y().columns[1], -p.columns[1]);
	const Projection jittered = p.jitter_offseted(Vector2(0.5f, 0.25f));
	EXPECT_EQ(jittered.columns[3].x, p.columns[3].x + 0.5f);
	EXPECT_EQ(jittered.columns[3].y, p.columns[3].y + 0.25f);
	EXPECT_EQ(jittered.columns[2], p.columns[2]);
}

TEST(ProjectionTest, DeterminantAndInverse) {
	EXPECT_EQ(Projection().determinant(), 1.0f);
	const Projection p(Vector4(2, 0, 0, 0), Vector4(1, 3, 0, 0), Vector4(0, 0, 4, 1), Vector4(0, 0, 1, 1));
	EXPECT_NEAR(p.determinant(), 2 * 3 * (4 * 1 - 1 * 1), 1e-5f);
	// Swapping two columns flips the sign.
	const Projection swapped(p.columns[1], p.columns[0], p.columns[2], p.columns[3]);
	EXPECT_NEAR(swapped.determinant(), -p.determinant(), 1e-5f);

	EXPECT_EQ(Projection().inverse(), Projection());
	const Projection persp = Projection::create_perspective(60, 1.7f, 0.1f, 500);
	expect_near(persp.inverse() * persp, Projection(), 1e-4f);
	expect_near(p * p.inverse(), Projection());
	// A matrix needing row swaps (zero in the first pivot position).
	const Projection pivot(Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 0, 0, 1), Vector4(0, 0, 1, 0));
	expect_near(pivot.inverse() * pivot, Projection());
	EXPECT_NEAR(persp.inverse().determinant() * persp.determinant(), 1.0f, 1e-3f);
}

TEST(ProjectionTest, SingularMatricesAreReportedAndKept) {
	struct Case {
		Projection matrix;
		const char *error;
	} cases[] = {
	    {Projection(Vector4(), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r0[0]\" is true."},
	    {Projection(Vector4(1, 0, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r1[1]\" is true."},
	    {Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r2[2]\" is true."},
	    {Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4()), "Condition \"0.0 == r3[3]\" is true."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Projection m = c.matrix;
		m.invert();
		EXPECT_EQ(m, c.matrix);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].function, "invert");
	}
}

TEST(ProjectionTest, ClipPlanesAndCorners) {
	const Projection p = Projection::create_perspective(90, 1, 1, 100);
	const Plane near = p.get_projection_plane(Projection::PLANE_NEAR);
	expect_near(near.normal, Vector3(0, 0, 1), 1e-6f);
	EXPECT_NEAR(near.d, -1.0f, 1e-5f);
	const Plane far = p.get_projection_plane(Projection::PLANE_FAR);
	expect_near(far.normal, Vector3(0, 0, -1), 1e-6f);
	EXPECT_NEAR(far.d, 100.0f, 1e-2f);
	EXPECT_EQ(p.get_projection_plane(Projection::Planes(6)), Plane());
	// Every plane faces out: the centre of the view is behind all of them.
	const Vector<Plane> planes = p.get_projection_planes(Transform3D());
	ASSERT_EQ(planes.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_LT(planes[i].distance_to(Vector3(0, 0, -10)), 0.0f) << i;
	}
	const Transform3D moved(Basis(), Vector3(0, 0, 5));
	EXPECT_NEAR(p.get_projection_planes(moved)[Projection::PLANE_NEAR].d, 4.0f, 1e-4f);

	Vector3 corners[8];
	ASSERT_TRUE(p.get_endpoints(Transform3D(), corners));
	expect_near(corners[0], Vector3(-100, 100, -100), 1e-2f);
	expect_near(corners[7], Vector3(1, -1, -1), 1e-4f);
	expect_near(corners[4], Vector3(-1, 1, -1), 1e-4f);
	Vector3 shifted[8];
	ASSERT_TRUE(p.get_endpoints(moved, shifted));
	expect_near(shifted[7], Vector3(1, -1, 4), 1e-4f);

	ErrorCapture capture;
	Projection flat;
	flat.set_zero();
	EXPECT_FALSE(flat.get_endpoints(Transform3D(), corners));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!res\" is true. Returning: false");
}

TEST(ProjectionTest, ProductsConversionsAndComparisons) {
	const Projection p = Projection::create_perspective(75, 1.25f, 0.3f, 30);
	EXPECT_EQ(p * Projection(), p);
	EXPECT_EQ(Projection() * p, p);
	const Vector4 v(1, -2, 3, 1);
	EXPECT_EQ(p * v, p.xform(v));
	EXPECT_EQ(v * p, p.xform_inv(v));
	// Product columns are the left matrix applied to the right one's columns.
	const Projection q = Projection::create_orthogonal(-2, 3, -1, 4, 0.5f, 9);
	const Projection pq = p * q;
	for (int j = 0; j < 4; j++) {
		expect_near(pq.columns[j], p.xform(q.columns[j]));
	}

	const Transform3D t(Basis::from_euler(Vector3(0.2f, 0.4f, 0.6f)).scaled(Vector3(1, 2, 3)), Vector3(4, 5, 6));
	const Projection from_t(t);
	EXPECT_EQ(Transform3D(from_t), t);
	EXPECT_EQ(from_t.columns[3], Vector4(4, 5, 6, 1));
	EXPECT_EQ(from_t.columns[0].w, 0.0f);

	Projection with_nan;
	with_nan.columns[2].y = std::numeric_limits<float>::quiet_NaN();
	EXPECT_NE(with_nan, with_nan);
	EXPECT_TRUE(with_nan.is_identical(with_nan));
}

} // namespace projection_tests
