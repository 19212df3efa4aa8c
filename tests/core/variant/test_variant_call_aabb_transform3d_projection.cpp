// AABB, Transform3D and Projection methods as scripts call them: the tables,
// the three call forms, box queries at touching faces and corners, the
// transform's two frames, and the projection builders with their reports.

#include "tests/core/variant/test_variant_call_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace test_variant_call {

namespace {

using xform_types::YAXIS;
using xform_types::ZAXIS;

Projection projection(const Vector4 &p_c0, const Vector4 &p_c1, const Vector4 &p_c2, const Vector4 &p_c3) {
	return Projection(p_c0, p_c1, p_c2, p_c3);
}

// The perspective of a 90-degree view, aspect 1, depth from 1 to 2.
const Projection RIGHT_ANGLE_VIEW = projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -3, -1), Vector4(0, 0, -4, 0));

} // namespace

TEST(AABBMethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace xform_types;
	check_xform_table(AABB(), {
	                              {"abs", {}, {}, BOX},
	                              {"get_center", {}, {}, V3},
	                              {"get_volume", {}, {}, F},
	                              {"has_volume", {}, {}, B},
	                              {"has_surface", {}, {}, B},
	                              {"has_point", {V3}, {}, B},
	                              {"is_equal_approx", {BOX}, {}, B},
	                              {"is_finite", {}, {}, B},
	                              {"intersects", {BOX}, {}, B},
	                              {"encloses", {BOX}, {}, B},
	                              {"intersects_plane", {Variant::PLANE}, {}, B},
	                              {"intersection", {BOX}, {}, BOX},
	                              {"merge", {BOX}, {}, BOX},
	                              {"expand", {V3}, {}, BOX},
	                              {"grow", {F}, {}, BOX},
	                              {"get_support", {V3}, {}, V3},
	                              {"get_longest_axis", {}, {}, V3},
	                              {"get_longest_axis_index", {}, {}, I},
	                              {"get_longest_axis_size", {}, {}, F},
	                              {"get_shortest_axis", {}, {}, V3},
	                              {"get_shortest_axis_index", {}, {}, I},
	                              {"get_shortest_axis_size", {}, {}, F},
	                              {"get_endpoint", {I}, {}, V3},
	                              {"intersects_segment", {V3, V3}, {}, ANY},
	                              {"intersects_ray", {V3, V3}, {}, ANY},
	                          });
}

TEST(AABBMethodTest, AllThreeCallFormsAgreeForEveryMethod) {
	// Away from the sample points, so the segment and ray queries miss.
	check_xform_forms_agree(AABB(Vector3(10, 10, 10), Vector3(1, 2, 3)));
	check_xform_forms_agree(AABB(Vector3(20, -5, 0), Vector3(-2, 3, 0)));
}

TEST(AABBMethodTest, BoxQueriesCountFacesAsInside) {
	const AABB box(Vector3(), Vector3(2, 2, 2));
	const AABB beside(Vector3(2, 0, 0), Vector3(1, 1, 1));
	run_xform_cases({
	    {box, "has_point", {Vector3(2, 2, 2)}, true},
	    {box, "has_point", {Vector3(0, 0, 0)}, true},
	    {box, "has_point", {Vector3(2.1f, 1, 1)}, false},
	    // Sharing a face is touching, not intersecting.
	    {box, "intersects", {beside}, false},
	    {box, "intersection", {beside}, AABB(Vector3(2, 0, 0), Vector3(0, 1, 1))},
	    {box, "intersects", {AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))}, true},
	    {box, "intersection", {AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))}, AABB(Vector3(1, 1, 1), Vector3(1, 1, 1))},
	    {box, "intersection", {AABB(Vector3(0, 3, 0), Vector3(1, 1, 1))}, AABB()},
	    {box, "encloses", {box}, true},
	    {box, "encloses", {AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))}, false},
	    {box, "intersects_plane", {Plane(YAXIS, 1)}, true},
	    {box, "intersects_plane", {Plane(YAXIS, 5)}, false},
	    // Corners on the plane are not over it.
	    {box, "intersects_plane", {Plane(YAXIS, 2)}, false},
	    {box, "is_equal_approx", {AABB(Vector3(0, 0, 0.000001f), Vector3(2, 2, 2))}, true},
	    {box, "is_equal_approx", {AABB(Vector3(0, 0, 0.001f), Vector3(2, 2, 2))}, false},
	    {AABB(Vector3(), Vector3(1, MATH_INF, 1)), "is_finite", {}, false},
	    {box, "is_finite", {}, true},
	});
}

TEST(AABBMethodTest, ShapeAndGrowth) {
	const AABB box(Vector3(), Vector3(2, 2, 2));
	run_xform_cases({
	    {AABB(Vector3(1, 1, 1), Vector3(-2, 3, -4)), "abs", {}, AABB(Vector3(-1, 1, -3), Vector3(2, 3, 4))},
	    {box, "get_center", {}, Vector3(1, 1, 1)},
	    {AABB(Vector3(), Vector3(2, 3, 4)), "get_volume", {}, 24.0},
	    {AABB(Vector3(), Vector3(1, 0, 1)), "has_volume", {}, false},
	    {AABB(Vector3(), Vector3(1, 0, 1)), "has_surface", {}, true},
	    {AABB(), "has_surface", {}, false},
	    {box, "has_volume", {}, true},
	    {box, "merge", {AABB(Vector3(3, 3, 3), Vector3(1, 1, 1))}, AABB(Vector3(), Vector3(4, 4, 4))},
	    {box, "expand", {Vector3(-1, 5, 1)}, AABB(Vector3(-1, 0, 0), Vector3(3, 5, 2))},
	    {box, "grow", {1}, AABB(Vector3(-1, -1, -1), Vector3(4, 4, 4))},
	    {box, "grow", {-0.5}, AABB(Vector3(0.5, 0.5, 0.5), Vector3(1, 1, 1))},
	    {box, "get_support", {Vector3()}, Vector3()},
	    {box, "get_support", {Vector3(1, -1, 1)}, Vector3(2, 0, 2)},
	});
}

TEST(AABBMethodTest, AxesPreferTheEarlierOnATie) {
	const auto sized = [](real_t p_x, real_t p_y, real_t p_z) { return AABB(Vector3(), Vector3(p_x, p_y, p_z)); };
	run_xform_cases({
	    {sized(2, 2, 1), "get_longest_axis_index", {}, 0},
	    {sized(1, 2, 2), "get_longest_axis_index", {}, 1},
	    {sized(1, 2, 3), "get_longest_axis_index", {}, 2},
	    {sized(1, 2, 3), "get_longest_axis", {}, ZAXIS},
	    {sized(1, 2, 3), "get_longest_axis_size", {}, 3.0},
	    {sized(2, 1, 1), "get_shortest_axis_index", {}, 1},
	    {sized(1, 1, 1), "get_shortest_axis_index", {}, 0},
	    {sized(3, 2, 1), "get_shortest_axis_size", {}, 1.0},
	    {sized(3, 2, 1), "get_shortest_axis", {}, ZAXIS},
	    {sized(1, 1, 1), "get_longest_axis", {}, Vector3(1, 0, 0)},
	    {sized(1, 1, 1), "get_shortest_axis", {}, Vector3(1, 0, 0)},
	    {sized(1, 1, 1), "get_longest_axis_index", {}, 0},
	});
}

TEST(AABBMethodTest, EndpointsByCornerBits) {
	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	run_xform_cases({
	    {box, "get_endpoint", {0}, Vector3(1, 2, 3)},
	    {box, "get_endpoint", {5}, Vector3(5, 2, 9)},
	    {box, "get_endpoint", {7}, Vector3(5, 7, 9)},
	    // Only the low 32 bits of the index count.
	    {box, "get_endpoint", {(int64_t(1) << 32) + 5}, Vector3(5, 2, 9)},
	    {box, "get_endpoint", {8}, Vector3(), 0, 1},
	    {box, "get_endpoint", {-1}, Vector3(), 0, 1},
	});
	ErrorCapture capture;
	call(box, "get_endpoint", {8});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.reports[0].function, "get_endpoint");
}

TEST(AABBMethodTest, SegmentAndRayGiveTheFirstPointInsideOrNil) {
	const AABB box(Vector3(), Vector3(2, 2, 2));
	run_xform_cases({
	    // A ray that starts inside meets the box where it starts.
	    {box, "intersects_ray", {Vector3(1, 1, 1), Vector3(1, 0, 0)}, Vector3(1, 1, 1)},
	    {box, "intersects_ray", {Vector3(-1, 1, 1), Vector3(1, 0, 0)}, Vector3(0, 1, 1)},
	    {box, "intersects_ray", {Vector3(5, 1, 1), Vector3(-2, 0, 0)}, Vector3(2, 1, 1)},
	    {box, "intersects_ray", {Vector3(-1, 5, 1), Vector3(1, 0, 0)}, Variant()},
	    {box, "intersects_ray", {Vector3(-1, 1, 1), Vector3(-1, 0, 0)}, Variant()},
	    {box, "intersects_segment", {Vector3(-1, 1, 1), Vector3(0, 1, 1)}, Vector3(0, 1, 1)},
	    {box, "intersects_segment", {Vector3(0.5, 0.5, 0.5), Vector3(1, 1, 1)}, Vector3(0.5, 0.5, 0.5)},
	    {box, "intersects_segment", {Vector3(-1, 1, 1), Vector3(3, 1, 1)}, Vector3(0, 1, 1)},
	    {box, "intersects_segment", {Vector3(-2, 1, 1), Vector3(-1, 1, 1)}, Variant()},
	});
}

TEST(AABBMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	const AABB box(Vector3(), Vector3(2, 2, 2));
	check_direct_forms<AABB, Variant>(box, "intersects_ray", Variant(), Vector3(1, 1, 1), Vector3(0, 1, 0));
	// A miss overwrites whatever the result held with Nil.
	check_direct_forms<AABB, Variant>(box, "intersects_segment", Variant(3), Vector3(-2, 1, 1), Vector3(-1, 1, 1));
	check_direct_forms<AABB, Vector3>(box, "get_endpoint", Variant(Vector3()), int64_t(6));
}

TEST(Transform3DMethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace xform_types;
	check_xform_table(Transform3D(), {
	                                     {"inverse", {}, {}, T3},
	                                     {"affine_inverse", {}, {}, T3},
	                                     {"orthonormalized", {}, {}, T3},
	                                     {"rotated", {V3, F}, {}, T3},
	                                     {"rotated_local", {V3, F}, {}, T3},
	                                     {"scaled", {V3}, {}, T3},
	                                     {"scaled_local", {V3}, {}, T3},
	                                     {"translated", {V3}, {}, T3},
	                                     {"translated_local", {V3}, {}, T3},
	                                     {"looking_at", {V3, V3, B}, {YAXIS, false}, T3},
	                                     {"interpolate_with", {T3, F}, {}, T3},
	                                     {"is_equal_approx", {T3}, {}, B},
	                                     {"is_finite", {}, {}, B},
	                                 });
}

TEST(Transform3DMethodTest, AllThreeCallFormsAgreeForEveryMethod) {
	check_xform_forms_agree(Transform3D());
	check_xform_forms_agree(Transform3D(Basis::from_euler(Vector3(0.1f, 0.7f, -0.3f)).scaled(Vector3(1, 2, 3)), Vector3(4, -5, 6)));
}

TEST(Transform3DMethodTest, InversesAndBothFrames) {
	const Basis quarter(0, -1, 0, 1, 0, 0, 0, 0, 1); // pi/2 about z
	const Transform3D rigid(quarter, Vector3(1, 2, 3));
	const Transform3D doubled(Basis::from_scale(Vector3(2, 2, 2)), Vector3(2, 4, 6));
	const Transform3D at_x(Basis(), Vector3(1, 0, 0));
	run_xform_cases({
	    {rigid, "inverse", {}, Transform3D(quarter.transposed(), Vector3(-2, 1, -3))},
	    {rigid, "affine_inverse", {}, Transform3D(quarter.transposed(), Vector3(-2, 1, -3))},
	    // Only affine_inverse undoes a scale.
	    {doubled, "inverse", {}, Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(-4, -8, -12))},
	    {doubled, "affine_inverse", {}, Transform3D(Basis::from_scale(Vector3(0.5, 0.5, 0.5)), Vector3(-1, -2, -3))},
	    {at_x, "rotated", {ZAXIS, Math::PI / 2}, Transform3D(quarter, YAXIS), 1e-6},
	    {at_x, "rotated_local", {ZAXIS, Math::PI / 2}, Transform3D(quarter, Vector3(1, 0, 0)), 1e-6},
	    {Transform3D(Basis(), Vector3(1, 2, 3)), "scaled", {Vector3(2, 2, 2)}, doubled},
	    {Transform3D(Basis(), Vector3(1, 2, 3)), "scaled_local", {Vector3(2, 2, 2)}, Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 2, 3))},
	    {rigid, "translated", {Vector3(1, 0, 0)}, Transform3D(quarter, Vector3(2, 2, 3))},
	    {rigid, "translated_local", {Vector3(1, 0, 0)}, Transform3D(quarter, Vector3(1, 3, 3))},
	    {Transform3D(Basis::from_scale(Vector3(2, 3, 4)), Vector3(1, 2, 3)), "orthonormalized", {}, Transform3D(Basis(), Vector3(1, 2, 3))},
	    {Transform3D(Basis(), Vector3(MATH_NAN, 0, 0)), "is_finite", {}, false},
	    {rigid, "is_finite", {}, true},
	});

	// A singular basis gives non-finite components, without a report.
	ErrorCapture capture;
	const Transform3D inverted = call(Transform3D(Basis(1, 0, 0, 0, 0, 0, 0, 0, 1), Vector3()), "affine_inverse", {});
	EXPECT_FALSE(inverted.is_finite());
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Transform3DMethodTest, LookingAtKeepsTheOrigin) {
	const Vector3 origin(1, 2, 3);
	const Transform3D placed(Basis::from_scale(Vector3(2, 2, 2)), origin);
	const Transform3D faced(Basis(), origin);
	const Transform3D turned(Basis::from_columns(Vector3(-1, 0, 0), YAXIS, Vector3(0, 0, -1)), origin);
	run_xform_cases({
	    {placed, "looking_at", {Vector3(1, 2, 2)}, faced, 1e-6},
	    // Up and model front default to (0, 1, 0) and false.
	    {placed, "looking_at", {Vector3(1, 2, 4)}, turned, 1e-6},
	    {placed, "looking_at", {Vector3(1, 2, 4), YAXIS}, turned, 1e-6},
	    {placed, "looking_at", {Vector3(1, 2, 4), YAXIS, true}, faced, 1e-6},
	    // Looking at its own origin: warned, and the basis degenerates.
	    {placed, "looking_at", {origin}, Transform3D(Basis::from_columns(Vector3(0, 0, -1), Vector3(), Vector3()), origin), 0, 1},
	});
}

TEST(Transform3DMethodTest, InterpolationAndComparison) {
	const Transform3D from;
	const Transform3D to(Basis(YAXIS, 1.0f).scaled_local(Vector3(3, 3, 3)), Vector3(2, 4, 6));
	const Basis half(YAXIS, 0.5f);
	run_xform_cases({
	    {from, "interpolate_with", {to, 0.5}, Transform3D(half.scaled_local(Vector3(2, 2, 2)), Vector3(1, 2, 3)), 1e-5},
	    {from, "interpolate_with", {to, 0}, from, 1e-6},
	    {from, "interpolate_with", {to, 1}, to, 1e-5},
	    // A Basis argument is that basis with a zero origin.
	    {Transform3D(half, Vector3()), "is_equal_approx", {half}, true},
	    {Transform3D(half, Vector3(1, 0, 0)), "is_equal_approx", {half}, false},
	    {Transform3D(half, Vector3(1, 0, 0)), "is_equal_approx", {Transform3D(half, Vector3(1.000001f, 0, 0))}, true},
	});
}

// The interpolated rotation is normalized by multiplying with the
// reciprocal of its length, and the scale put back column by column.
TEST(Transform3DMethodTest, InterpolatedRotationIsScaledByItsReciprocalLength) {
	const Transform3D from(Basis::from_euler(Vector3(0.3f, -1.1f, 0.4f)).scaled_local(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	const Transform3D to(Basis::from_euler(Vector3(-0.8f, 0.5f, 2.0f)), Vector3(-4, 0, 5));
	for (const float weight : {0.1f, 0.35f, 0.6f, 0.9f}) {
		const Quaternion q = from.basis.get_rotation_quaternion().slerp(to.basis.get_rotation_quaternion(), weight);
		const float inverse_length = 1.0f / std::sqrt(q.w * q.w + (q.z * q.z + (q.x * q.x + q.y * q.y)));
		Basis basis(Quaternion(q.x * inverse_length, q.y * inverse_length, q.z * inverse_length, q.w * inverse_length));
		basis.scale_local(from.basis.get_scale().lerp(to.basis.get_scale(), weight));
		const Transform3D expected(basis, from.origin.lerp(to.origin, weight));
		const Variant result = call(from, "interpolate_with", {to, weight});
		EXPECT_TRUE(Transform3D(result).is_identical(expected)) << weight << " " << describe(result);
	}
}

TEST(Transform3DMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	const Transform3D t(Basis::from_euler(Vector3(0.3f, -0.2f, 0.5f)), Vector3(1, -2, 3));
	check_direct_forms<Transform3D, Transform3D>(t, "rotated", Variant(Transform3D()), Vector3(0, 1, 0), 0.75);
	check_direct_forms<Transform3D, Transform3D>(t, "looking_at", Variant(Transform3D()), Vector3(4, 0, 0), ZAXIS, false);
	check_direct_forms<Transform3D, bool>(t, "is_equal_approx", Variant(false), t);
}

TEST(ProjectionMethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace xform_types;
	const Variant::Type R2 = Variant::RECT2;
	check_xform_table(Projection(), {
	                                    {"create_depth_correction", {B}, {}, PR, true},
	                                    {"create_light_atlas_rect", {R2}, {}, PR, true},
	                                    {"create_perspective", {F, F, F, F, B}, {false}, PR, true},
	                                    {"create_perspective_hmd", {F, F, F, F, B, I, F, F}, {}, PR, true},
	                                    {"create_for_hmd", {I, F, F, F, F, F, F, F}, {}, PR, true},
	                                    {"create_orthogonal", {F, F, F, F, F, F}, {}, PR, true},
	                                    {"create_orthogonal_aspect", {F, F, F, F, B}, {false}, PR, true},
	                                    {"create_frustum", {F, F, F, F, F, F}, {}, PR, true},
	                                    {"create_frustum_aspect", {F, F, V2, F, F, B}, {false}, PR, true},
	                                    {"create_fit_aabb", {BOX}, {}, PR, true},
	                                    {"determinant", {}, {}, F},
	                                    {"perspective_znear_adjusted", {F}, {}, PR},
	                                    {"get_projection_plane", {I}, {}, Variant::PLANE},
	                                    {"flipped_y", {}, {}, PR},
	                                    {"jitter_offseted", {V2}, {}, PR},
	                                    {"get_fovy", {F, F}, {}, F, true},
	                                    {"get_z_far", {}, {}, F},
	                                    {"get_z_near", {}, {}, F},
	                                    {"get_aspect", {}, {}, F},
	                                    {"get_fov", {}, {}, F},
	                                    {"is_orthogonal", {}, {}, B},
	                                    {"get_viewport_half_extents", {}, {}, V2},
	                                    {"get_far_plane_half_extents", {}, {}, V2},
	                                    {"inverse", {}, {}, PR},
	                                    {"get_pixels_per_meter", {I}, {}, I},
	                                    {"get_lod_multiplier", {}, {}, F},
	                                });
}

TEST(ProjectionMethodTest, AllThreeCallFormsAgreeForEveryMethod) {
	check_xform_forms_agree(RIGHT_ANGLE_VIEW);
	check_xform_forms_agree(Projection::create_orthogonal(-2, 3, -1, 4, 0.5f, 9));
}

TEST(ProjectionMethodTest, PerspectiveBuilders) {
	const Projection identity;
	run_xform_cases({
	    {identity, "create_perspective", {90, 1, 1, 2}, RIGHT_ANGLE_VIEW, 1e-6},
	    {identity, "create_perspective", {90, 1, 1, 2, false}, RIGHT_ANGLE_VIEW, 1e-6},
	    // Degenerate inputs give the identity, without a report.
	    {identity, "create_perspective", {0, 1, 1, 2}, identity},
	    {identity, "create_perspective", {90, 0, 1, 2}, identity},
	    {identity, "create_perspective", {90, 1, 2, 2}, identity},
	    // A horizontal angle: 90 degrees across at aspect 2 is 2 atan(1/2) up.
	    {identity, "create_perspective", {90, 2, 1, 2, true}, Projection::create_perspective(real_t(2 * std::atan(0.5) * 180 / Math::PI_D), 2, 1, 2), 1e-5},
	    {identity, "create_frustum", {-1, 1, -1, 1, 1, 2}, RIGHT_ANGLE_VIEW, 1e-6},
	    // Height from the size, width from the aspect, unless flipped.
	    {identity, "create_frustum_aspect", {2, 1, Vector2(), 1, 2}, RIGHT_ANGLE_VIEW, 1e-6},
	    {identity, "create_frustum_aspect", {2, 2, Vector2(), 1, 2}, Projection::create_frustum(-2, 2, -1, 1, 1, 2), 1e-6},
	    {identity, "create_frustum_aspect", {2, 2, Vector2(), 1, 2, true}, Projection::create_frustum(-1, 1, -0.5f, 0.5f, 1, 2), 1e-6},
	    {identity, "create_frustum_aspect", {2, 1, Vector2(1, -1), 1, 2}, Projection::create_frustum(0, 2, -2, 0, 1, 2), 1e-6},
	    // Mono, then the left eye shifted and moved by half the eye distance.
	    {identity, "create_perspective_hmd", {90, 1, 1, 2, false, 0, 0.1, 10}, RIGHT_ANGLE_VIEW, 1e-6},
	    {identity, "create_perspective_hmd", {90, 1, 1, 2, false, 1, 0.1, 10}, projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0.005f, 0, -3, -1), Vector4(0.05f, 0, -4, 0)), 1e-5},
	    {identity, "create_for_hmd", {0, 1, 0.064, 0.12, 0.04, 1, 0.1, 100}, identity},
	});
}

// Only the tangent and the three lens ratios are taken in double
// precision; every other step rounds to a 32-bit real.
TEST(ProjectionMethodTest, HeadMountedBuildersRoundEachStepAsAReal) {
	const double deg_to_rad = 0.017453292519943295;
	const float fovy = 30, aspect = 1.5f, near = 0.55f, far = 10, eye_distance = 0.001f, convergence = 4.5f;
	const float ymax = float(std::tan(fovy * 0.5 * deg_to_rad)) * near;
	const float xmax = aspect * ymax;
	const float shift = ((eye_distance * 0.5f) * near) / convergence;
	Projection eye_move;
	eye_move.columns[3].x = eye_distance * 0.5f;
	const Projection left_eye = Projection::create_frustum(-xmax + shift, xmax + shift, -ymax, ymax, near, far) * eye_move;
	const Variant view = call_static(Variant::PROJECTION, "create_perspective_hmd", {fovy, aspect, near, far, false, 1, eye_distance, convergence});
	EXPECT_TRUE(Projection(view).is_identical(left_eye)) << describe(view);

	const float display_width = 0.099999994f, to_lens = 0.039f, oversample = 1.5f, lens_near = 0.1f, lens_far = 100;
	float f1 = float(eye_distance * 0.5 / to_lens);
	float f2 = float((double(display_width) - eye_distance) * 0.5 / to_lens);
	const float f3 = float(display_width * 0.25 / to_lens);
	const float add = ((oversample - 1.0f) * (f1 + f2)) * 0.5f;
	f1 += add;
	f2 += add;
	const float top = ((oversample * f3) / aspect) * lens_near;
	const Projection lens = Projection::create_frustum(-f2 * lens_near, f1 * lens_near, -top, top, lens_near, lens_far);
	const Variant hmd = call_static(Variant::PROJECTION, "create_for_hmd", {1, aspect, eye_distance, display_width, to_lens, oversample, lens_near, lens_far});
	EXPECT_TRUE(Projection(hmd).is_identical(lens)) << describe(hmd);
}

TEST(ProjectionMethodTest, DegenerateFrustaReportAndGiveTheIdentity) {
	struct Degenerate {
		const char *method;
		std::vector<Variant> args;
		const char *error;
		Projection expected;
	};
	Projection shifted;
	shifted.columns[3].x = 0.05f;
	const Degenerate cases[] = {
	    {"create_frustum", {1, 1, 0, 1, 1, 2}, "Condition \"p_right <= p_left\" is true.", Projection()},
	    {"create_frustum", {0, 1, 1, 0, 1, 2}, "Condition \"p_top <= p_bottom\" is true.", Projection()},
	    {"create_frustum", {0, 1, 0, 1, 2, 2}, "Condition \"p_far <= p_near\" is true.", Projection()},
	    {"create_frustum_aspect", {0, 1, Vector2(), 1, 2}, "Condition \"p_right <= p_left\" is true.", Projection()},
	    {"create_for_hmd", {1, 1, 0.064, 0.12, 0.04, 1, 0.1, 0.1}, "Condition \"p_far <= p_near\" is true.", Projection()},
	    // Only the eye's sideways move is left.
	    {"create_perspective_hmd", {90, 1, 1, 1, false, 1, 0.1, 10}, "Condition \"p_far <= p_near\" is true.", shifted},
	};
	for (const Degenerate &c : cases) {
		SCOPED_TRACE(c.method);
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = call_static_with(Variant::PROJECTION, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(close_value(result, c.expected, 1e-6));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].function, "set_frustum");
	}
}

TEST(ProjectionMethodTest, OtherBuilders) {
	const Projection identity;
	run_xform_cases({
	    {identity, "create_depth_correction", {true}, projection(Vector4(1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, -0.5f, 0), Vector4(0, 0, 0.5f, 1))},
	    {identity, "create_depth_correction", {false}, projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -0.5f, 0), Vector4(0, 0, 0.5f, 1))},
	    {identity, "create_light_atlas_rect", {Rect2(1, 2, 3, 4)}, projection(Vector4(3, 0, 0, 0), Vector4(0, 4, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 0, 1))},
	    {identity, "create_orthogonal", {-1, 1, -1, 1, 0, 2}, projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 0, -1, 1))},
	    {identity, "create_orthogonal_aspect", {2, 2, 0, 2}, Projection::create_orthogonal(-2, 2, -1, 1, 0, 2)},
	    {identity, "create_orthogonal_aspect", {2, 2, 0, 2, true}, Projection::create_orthogonal(-1, 1, -0.5f, 0.5f, 0, 2)},
	    {identity, "create_fit_aabb", {AABB(Vector3(-1, 0, 2), Vector3(2, 4, 2))}, projection(Vector4(1, 0, 0, 0), Vector4(0, 0.5f, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, -1, -3, 1))},
	    {identity, "get_fovy", {90, 1}, 90.0, 1e-4},
	    {identity, "get_fovy", {90, 0.5}, 2 * std::atan(0.5) * 180 / Math::PI_D, 1e-4},
	});
}

TEST(ProjectionMethodTest, ReadBackAndDerivedMatrices) {
	const Projection wide = Projection::create_perspective(90, 2, 1, 2);
	const Projection box = Projection::create_orthogonal(-1, 1, -1, 1, 0, 2);
	run_xform_cases({
	    {RIGHT_ANGLE_VIEW, "get_z_near", {}, 1.0, 1e-6},
	    {RIGHT_ANGLE_VIEW, "get_z_far", {}, 2.0, 1e-6},
	    {RIGHT_ANGLE_VIEW, "get_fov", {}, 90.0, 1e-4},
	    {wide, "get_aspect", {}, 2.0, 1e-6},
	    {wide, "get_lod_multiplier", {}, 4.0, 1e-5},
	    {RIGHT_ANGLE_VIEW, "is_orthogonal", {}, false},
	    {box, "is_orthogonal", {}, true},
	    {RIGHT_ANGLE_VIEW, "get_viewport_half_extents", {}, Vector2(1, 1), 1e-6},
	    {RIGHT_ANGLE_VIEW, "get_far_plane_half_extents", {}, Vector2(2, 2), 1e-6},
	    {RIGHT_ANGLE_VIEW, "perspective_znear_adjusted", {0.5}, Projection::create_perspective(90, 1, 0.5f, 2), 1e-5},
	    {Projection(), "jitter_offseted", {Vector2(0.5, -0.25)}, projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0.5f, -0.25f, 0, 1))},
	    {Projection::create_depth_correction(true), "determinant", {}, 0.5},
	    {Projection(), "determinant", {}, 1.0},
	    {RIGHT_ANGLE_VIEW, "get_pixels_per_meter", {1000}, 500},
	    {projection(Vector4(2, 0, 0, 0), Vector4(0, 4, 0, 0), Vector4(0, 0, 8, 0), Vector4(0, 0, 0, 1)), "inverse", {}, projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 0.25f, 0, 0), Vector4(0, 0, 0.125f, 0), Vector4(0, 0, 0, 1))},
	    {RIGHT_ANGLE_VIEW, "flipped_y", {}, projection(Vector4(1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, -3, -1), Vector4(0, 0, -4, 0))},
	});

	// The flip negates the sign bit, so twice is bit for bit the original.
	const Projection flipped = call(Projection(), "flipped_y", {});
	EXPECT_TRUE(std::signbit(flipped.columns[1].x));
	const Projection back = call(flipped, "flipped_y", {});
	EXPECT_TRUE(back.is_identical(Projection()));
	EXPECT_FALSE(std::signbit(back.columns[1].x));
}

TEST(ProjectionMethodTest, ClipPlanesByIndex) {
	const Projection identity;
	run_xform_cases({
	    {identity, "get_projection_plane", {int64_t(Projection::PLANE_NEAR)}, Plane(Vector3(0, 0, -1), 1)},
	    {RIGHT_ANGLE_VIEW, "get_projection_plane", {int64_t(Projection::PLANE_NEAR)}, Plane(ZAXIS, -1), 1e-6},
	    {RIGHT_ANGLE_VIEW, "get_projection_plane", {int64_t(Projection::PLANE_FAR)}, Plane(Vector3(0, 0, -1), 2), 1e-6},
	    {identity, "get_projection_plane", {(int64_t(1) << 32) + Projection::PLANE_NEAR}, Plane(Vector3(0, 0, -1), 1)},
	    // Unknown indices, however large, give the zero plane quietly.
	    {identity, "get_projection_plane", {6}, Plane()},
	    {identity, "get_projection_plane", {-1}, Plane()},
	    {identity, "get_projection_plane", {int64_t(INT32_MAX)}, Plane()},
	    {identity, "get_projection_plane", {int64_t(INT32_MIN)}, Plane()},
	    // A plane without a normal is the zero plane.
	    {projection(Vector4(), Vector4(), Vector4(), Vector4(0, 0, 0, 1)), "get_projection_plane", {int64_t(Projection::PLANE_LEFT)}, Plane()},
	});
}

TEST(ProjectionMethodTest, SingularInverseReportsAndKeepsTheMatrix) {
	const Projection zero{Vector4(), Vector4(), Vector4(), Vector4()};
	ErrorCapture capture;
	const Projection inverted = call(zero, "inverse", {});
	EXPECT_TRUE(inverted.is_identical(zero));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"0.0 == r0[0]\" is true.");
	EXPECT_EQ(capture.reports[0].function, "invert");
}

// The pixel count is a float quotient turned into an int: a huge or
// non-finite quotient saturates instead of overflowing the conversion.
TEST(ProjectionMethodTest, PixelsPerMeterSaturates) {
	const Projection sliver = projection(Vector4(1e30f, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -3, -1), Vector4(0, 0, -4, 0));
	const Projection flat = projection(Vector4(MATH_INF, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -3, -1), Vector4(0, 0, -4, 0));
	run_xform_cases({
	    {sliver, "get_pixels_per_meter", {INT32_MAX}, INT32_MAX},
	    {sliver, "get_pixels_per_meter", {INT32_MIN}, INT32_MIN},
	    {flat, "get_pixels_per_meter", {1000}, INT32_MAX},
	    {RIGHT_ANGLE_VIEW, "get_pixels_per_meter", {-1000}, -500},
	    {RIGHT_ANGLE_VIEW, "get_pixels_per_meter", {3}, 1},
	});
}

TEST(ProjectionMethodTest, BuildersAreCalledOnTheTypeAndQueriesOnAValue) {
	const std::vector<Variant> view_args = {90, 1, 1, 2};
	std::vector<const Variant *> pointers = pointers_to(view_args);
	Variant ret;
	Callable::CallError error;
	// A builder is not const: a constant value cannot reach it.
	Variant(Projection()).call_const("create_perspective", pointers.data(), int(pointers.size()), ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	Variant::call_static(Variant::PROJECTION, "get_z_near", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::PROJECTION, "create_perspective", pointers.data(), int(pointers.size()), ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(close_value(ret, RIGHT_ANGLE_VIEW, 1e-6));
}

TEST(ProjectionMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	check_direct_forms<Projection, Projection>(Projection(), "create_perspective", Variant(Projection()), 70.0, 1.5, 0.1, 50.0, true);
	check_direct_forms<Projection, Plane>(RIGHT_ANGLE_VIEW, "get_projection_plane", Variant(Plane()), int64_t(Projection::PLANE_LEFT));
	check_direct_forms<Projection, Plane>(RIGHT_ANGLE_VIEW, "get_projection_plane", Variant(Plane()), int64_t(-3));
	check_direct_forms<Projection, int64_t>(RIGHT_ANGLE_VIEW, "get_pixels_per_meter", Variant(0), int64_t(1000));
	check_direct_forms<Projection, double>(Projection(), "get_fovy", Variant(0.0), 60.0, 1.25);
}

} // namespace test_variant_call
