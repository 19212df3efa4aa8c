// Plane and Quaternion methods as scripts call them: the tables, the
// intersection queries that answer a point or Nil, argument conversions and
// the Euler order given as an int.

#include "tests/core/variant/test_variant_call_table.h"

#include "core/math/basis.h"
#include "core/math/transform_3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_variant_call {

TEST(PlaneMethodTest, TableMatchesTheScriptInterface) {
	const Variant::Type V3 = Variant::VECTOR3;
	check_method_table(Plane(0, 1, 0, 2), {
	                                          {"normalized", {}, {}, Variant::PLANE},
	                                          {"get_center", {}, {}, V3},
	                                          {"is_equal_approx", {Variant::PLANE}, {}, Variant::BOOL},
	                                          {"is_finite", {}, {}, Variant::BOOL},
	                                          {"is_point_over", {V3}, {}, Variant::BOOL},
	                                          {"distance_to", {V3}, {}, Variant::FLOAT},
	                                          {"has_point", {V3, Variant::FLOAT}, {1e-05}, Variant::BOOL},
	                                          {"project", {V3}, {}, V3},
	                                          {"intersect_3", {Variant::PLANE, Variant::PLANE}, {}, Variant::NIL},
	                                          {"intersects_ray", {V3, V3}, {}, Variant::NIL},
	                                          {"intersects_segment", {V3, V3}, {}, Variant::NIL},
	                                      });
}

TEST(PlaneMethodTest, IntersectionsGiveAPointOrNil) {
	const Plane x1(1, 0, 0, 1);
	const Plane ground(0, 0, 1, 0);
	run_cases({
	    {x1, "intersect_3", {Plane(0, 1, 0, 2), Plane(0, 0, 1, 3)}, Vector3(1, 2, 3)},
	    {x1, "intersect_3", {Plane(1, 0, 0, 2), Plane(0, 0, 1, 3)}, Variant()},
	    // Any other type is the zero plane, which meets nothing.
	    {x1, "intersect_3", {"plane", Plane(0, 0, 1, 3)}, Variant()},
	    {ground, "intersects_ray", {Vector3(1, 2, 0), Vector3(0, 0, -1)}, Vector3(1, 2, 0)},
	    {ground, "intersects_ray", {Vector3(0, 0, 5), Vector3(0, 0, -1)}, Vector3(0, 0, 0)},
	    {ground, "intersects_ray", {Vector3i(0, 0, 5), Vector3i(0, 0, -2)}, Vector3(0, 0, 0)},
	    {ground, "intersects_ray", {Vector3(0, 0, 5), Vector3(0, 0, 1)}, Variant()},
	    {ground, "intersects_ray", {Vector3(0, 0, 5), Vector3(1, 0, 0)}, Variant()},
	    {ground, "intersects_segment", {Vector3(0, 0, 1), Vector3(0, 0, -1)}, Vector3(0, 0, 0)},
	    {ground, "intersects_segment", {Vector3(2, 0, 4), Vector3(2, 0, 0)}, Vector3(2, 0, 0)},
	    {ground, "intersects_segment", {Vector3(0, 0, 1), Vector3(0, 0, 2)}, Variant()},
	    {ground, "intersects_segment", {Vector3(0, 0, 1), Vector3(5, 0, 1)}, Variant()},
	});
}

TEST(PlaneMethodTest, PointTestsUseTheDefaultToleranceAndNarrowFloats) {
	const Plane ground(0, 0, 1, 0);
	run_cases({
	    {ground, "has_point", {Vector3(0, 0, 0.00001f)}, true},
	    {ground, "has_point", {Vector3(0, 0, 0.0001f)}, false},
	    {ground, "has_point", {Vector3(0, 0, 0.0001f), 0.001}, true},
	    {ground, "has_point", {Vector3(0, 0, 0.00001f), 0}, false},
	    {ground, "has_point", {Vector3(3, 4, 0), 0}, true},
	    {ground, "is_point_over", {Vector3(3, 4, 0)}, false},
	    {ground, "distance_to", {Vector3(0, 0, -2)}, -2.0},
	    // Single-precision results are widened, not recomputed.
	    {ground, "distance_to", {Vector3(0, 0, 0.1f)}, double(0.1f)},
	    {ground, "distance_to", {Vector2(5, 5)}, 0.0},
	    {Plane(0, 0, 0, 0), "is_equal_approx", {7}, true},
	    {Plane(0, 0, 0, 5), "normalized", {}, Plane(0, 0, 0, 0)},
	});
}

TEST(PlaneMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	const Plane ground(0, 0, 1, 0);
	check_direct_forms<Plane, Variant>(ground, "intersects_ray", Variant(), Vector3(0, 0, 5), Vector3(0, 0, -1));
	// A miss overwrites whatever the result held with Nil.
	check_direct_forms<Plane, Variant>(ground, "intersects_ray", Variant(9), Vector3(0, 0, 5), Vector3(0, 0, 1));
	check_direct_forms<Plane, double>(ground, "distance_to", Variant(0.0), Vector3(0, 0, 0.1f));
}

TEST(QuaternionMethodTest, TableMatchesTheScriptInterface) {
	const Variant::Type Q = Variant::QUATERNION;
	const Variant::Type F = Variant::FLOAT;
	check_method_table(Quaternion(0, 0.6f, 0, 0.8f), {
	                                                     {"length", {}, {}, F},
	                                                     {"length_squared", {}, {}, F},
	                                                     {"normalized", {}, {}, Q},
	                                                     {"is_normalized", {}, {}, Variant::BOOL},
	                                                     {"is_equal_approx", {Q}, {}, Variant::BOOL},
	                                                     {"is_finite", {}, {}, Variant::BOOL},
	                                                     {"inverse", {}, {}, Q},
	                                                     {"log", {}, {}, Q},
	                                                     {"exp", {}, {}, Q},
	                                                     {"angle_to", {Q}, {}, F},
	                                                     {"dot", {Q}, {}, F},
	                                                     {"slerp", {Q, F}, {}, Q},
	                                                     {"slerpni", {Q, F}, {}, Q},
	                                                     {"spherical_cubic_interpolate", {Q, Q, Q, F}, {}, Q},
	                                                     {"spherical_cubic_interpolate_in_time", {Q, Q, Q, F, F, F, F}, {}, Q},
	                                                     {"get_euler", {Variant::INT}, {2}, Variant::VECTOR3},
	                                                     {"from_euler", {Variant::VECTOR3}, {}, Q, true},
	                                                     {"get_axis", {}, {}, Variant::VECTOR3},
	                                                     {"get_angle", {}, {}, F},
	                                                 });
}

TEST(QuaternionMethodTest, EulerOrderIsAnIntDefaultingToYXZ) {
	const Quaternion q = Quaternion::from_euler(Vector3(0.3f, -0.5f, 0.9f));
	const Vector3 yxz = q.get_euler(EULER_ORDER_YXZ);
	const Vector3 zyx = q.get_euler(EULER_ORDER_ZYX);
	ASSERT_FALSE(yxz.is_equal_approx(zyx));
	run_cases({
	    {q, "get_euler", {}, yxz},
	    {q, "get_euler", {2}, yxz},
	    {q, "get_euler", {5}, zyx},
	    // Only the low 32 bits of the order count.
	    {q, "get_euler", {(int64_t(1) << 32) + 5}, zyx},
	    {q, "get_euler", {5.9}, zyx},
	    {q, "get_euler", {"5"}, zyx},
	});
}

TEST(QuaternionMethodTest, UnknownEulerOrderReportsAndGivesZero) {
	const Quaternion q = Quaternion::from_euler(Vector3(0.3f, -0.5f, 0.9f));
	for (int64_t order : {int64_t(6), int64_t(7), int64_t(-1), (int64_t(1) << 32) + 6}) {
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = call_with(q, "get_euler", {order}, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << order;
		EXPECT_TRUE(same_value(result, Vector3())) << order;
		ASSERT_EQ(capture.count(), 1u) << order;
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");
		EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
		EXPECT_EQ(capture.reports[0].function, "get_euler");
	}
}

TEST(QuaternionMethodTest, FromEulerIsCalledOnTheType) {
	for (float a : {0.0f, 0.5f, -2.0f, 3.0f}) {
		const Variant result = call_static(Variant::QUATERNION, "from_euler", {Vector3(a, 0, 0)});
		ASSERT_EQ(result.get_type(), Variant::QUATERNION);
		EXPECT_TRUE(Quaternion(result).is_equal_approx(Quaternion(std::sin(a / 2), 0, 0, std::cos(a / 2)))) << a;
	}
	// Integer vectors convert to float angles.
	const Variant turned = call_static(Variant::QUATERNION, "from_euler", {Vector3i(0, 2, 0)});
	EXPECT_TRUE(Quaternion(turned).is_equal_approx(Quaternion(0, std::sin(1.0f), 0, std::cos(1.0f))));
}

TEST(QuaternionMethodTest, QuaternionArgumentsAcceptRotationMatrices) {
	const Quaternion q = Quaternion::from_euler(Vector3(0.2f, 0.7f, -0.4f));
	const Basis basis(q);
	const Quaternion from_basis = basis.get_quaternion();
	run_cases({
	    {q, "dot", {basis}, double(q.dot(from_basis))},
	    {q, "dot", {Transform3D(basis, Vector3(4, 5, 6))}, double(q.dot(from_basis))},
	    // Any other type is the identity.
	    {Quaternion(1, 2, 3, 4), "dot", {"x"}, 4.0},
	    {Quaternion(1, 2, 3, 4), "dot", {Vector3(1, 1, 1)}, 4.0},
	    {Quaternion(1, 2, 3, 4), "inverse", {}, Quaternion(-1, -2, -3, 4)},
	    {Quaternion(0.1f, 0, 0, 0), "length_squared", {}, double(0.1f * 0.1f)},
	    {Quaternion(0, 0, 0, -1), "get_angle", {}, double(2 * Math::PI)},
	});
}

TEST(QuaternionMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	const Quaternion from = Quaternion::from_euler(Vector3(0.1f, 0.2f, 0.3f));
	const Quaternion to = Quaternion::from_euler(Vector3(-1.0f, 0.5f, 2.0f));
	check_direct_forms<Quaternion, Quaternion>(from, "slerp", Variant(Quaternion()), to, 0.3);
	check_direct_forms<Quaternion, Vector3>(from, "get_euler", Variant(Vector3()), int64_t(EULER_ORDER_XZY));
}

// The reference cases of the Plane methods.
TEST(PlaneMethodTest, ReferenceEdgeCases) {
	const Plane ground(0, 1, 0, 0);
	run_cases({
	    {Plane(0, 0, 0, 5), "normalized", {}, Plane(0, 0, 0, 0)},
	    {Plane(0, 2, 0, 4), "normalized", {}, Plane(0, 1, 0, 2)},
	    {Plane(0, 1, 0, 3), "get_center", {}, Vector3(0, 3, 0)},
	    {Plane(0, 1, 0, 3), "is_point_over", {Vector3(7, 3, -2)}, false},
	    {Plane(0, 1, 0, 3), "is_point_over", {Vector3(7, 3.5f, -2)}, true},
	    {Plane(0, 2, 0, 0), "distance_to", {Vector3(1, 3, 1)}, 6.0},
	    {Plane(0, 2, 0, 0), "distance_to", {Vector3(1, -3, 1)}, -6.0},
	    {ground, "has_point", {Vector3(0, 0.00001f, 0)}, true},
	    {ground, "project", {Vector3(2, 5, -1)}, Vector3(2, 0, -1)},
	    {Plane(0, 0, 0, 0), "project", {Vector3(2, 5, -1)}, Vector3(2, 5, -1)},
	    {Plane(1, 0, 0, 1), "is_equal_approx", {Plane(1, 0, 0, 1.000001f)}, true},
	    {Plane(1, 0, 0, Math::NaN), "is_equal_approx", {Plane(1, 0, 0, Math::NaN)}, false},
	    {Plane(1, 0, 0, Math::INF), "is_finite", {}, false},
	    {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(0, -1, 0)}, Vector3(0, 0, 0)},
	    {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(0, 1, 0)}, Variant()},
	    {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(1, 0, 0)}, Variant()},
	    {ground, "intersects_ray", {Vector3(3, 0, 2), Vector3(0, -1, 0)}, Vector3(3, 0, 2)},
	    {ground, "intersects_segment", {Vector3(0, 5, 0), Vector3(0, -5, 0)}, Vector3(0, 0, 0)},
	    {ground, "intersects_segment", {Vector3(0, 5, 0), Vector3(0, 0, 0)}, Vector3(0, 0, 0)},
	    {ground, "intersects_segment", {Vector3(0, 5, 0), Vector3(0, 1, 0)}, Variant()},
	    {Plane(0, 0, 0, 0), "intersects_segment", {Vector3(0, 5, 0), Vector3(0, -5, 0)}, Variant()},
	    {Plane(1, 0, 0, 1), "intersect_3", {Plane(0, 1, 0, 2), Plane(0, 0, 1, 3)}, Vector3(1, 2, 3)},
	    {Plane(1, 0, 0, 1), "intersect_3", {Plane(0, 1, 0, 2), Plane(0, 1, 0, 3)}, Variant()},
	});
}

// The reference cases of the Quaternion methods.
TEST(QuaternionMethodTest, ReferenceEdgeCases) {
	const Quaternion identity;
	const Quaternion half_turn(0, 0, 1, 0);
	const float near_w = 0.9999995f;
	run_cases({
	    {Quaternion(0, 0, 0, 0), "length", {}, 0.0},
	    {Quaternion(0, 0, 0, 0), "is_normalized", {}, false},
	    {Quaternion(0, 0, 0, 2), "inverse", {}, Quaternion(0, 0, 0, 2)},
	    {Quaternion(1, 2, 3, 4), "inverse", {}, Quaternion(-1, -2, -3, 4)},
	    {identity, "log", {}, Quaternion(0, 0, 0, 0)},
	    {identity, "get_axis", {}, Vector3(0, 0, 0)},
	    {identity, "get_angle", {}, 0.0},
	    {Quaternion(0, 0, 0, 0), "exp", {}, identity},
	    {Quaternion(0, 0, 0, 5), "exp", {}, identity},
	    {Quaternion(0.5f, 0, 0, 0), "exp", {}, Quaternion(std::sin(0.25f), 0, 0, std::cos(0.25f))},
	    {Quaternion(0, 0, 0, -1.5f), "get_angle", {}, double(6.2831855f)},
	    {Quaternion(0, 0, 0, 1.5f), "get_angle", {}, 0.0},
	    {Quaternion(0.25f, 0.5f, 2, 0.999995f), "get_axis", {}, Vector3(0.25f, 0.5f, 2)},
	    {Quaternion(0, 0.6f, 0, 0.8f), "angle_to", {Quaternion(0, -0.6f, 0, -0.8f)}, 0.0},
	    {identity, "angle_to", {half_turn}, double(std::acos(-1.0f))},
	    {identity, "slerp", {half_turn, 0.0}, identity},
	    {identity, "slerp", {half_turn, 1.0}, half_turn},
	    // The target on the longer arc is negated first.
	    {identity, "slerp", {Quaternion(0, 0, -0.6f, -0.8f), 1.0}, Quaternion(0, 0, 0.6f, 0.8f)},
	    // Nearly equal rotations blend linearly, without renormalising.
	    {identity, "slerp", {Quaternion(0, 0, 0.001f, near_w), 0.5}, Quaternion(0, 0, 0.5f * 0.001f, 0.5f + 0.5f * near_w)},
	    {Quaternion(0, 0.6f, 0, 0.8f), "slerpni", {Quaternion(0, -0.6f, 0, -0.8f), 0.3}, Quaternion(0, 0.6f, 0, 0.8f)},
	    {Quaternion(0, 0.6f, 0, 0.8f), "slerpni", {Quaternion(0, 0.6f, 0, 0.8f), 0.7}, Quaternion(0, 0.6f, 0, 0.8f)},
	    {identity, "from_euler", {Vector3(0, 0, 0)}, identity},
	});

	// The zero quaternion normalises to NaN everywhere, without a report.
	ErrorCapture capture;
	const Quaternion nan = call(Quaternion(0, 0, 0, 0), "normalized", {});
	EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z) && std::isnan(nan.w));
	EXPECT_EQ(capture.count(), 0u);
	const Quaternion turn(0.1f, 0.7f, -0.1f, 0.7f);
	EXPECT_TRUE(same_value(call(turn, "get_euler", {}), call(turn, "get_euler", {2})));
}

} // namespace test_variant_call
