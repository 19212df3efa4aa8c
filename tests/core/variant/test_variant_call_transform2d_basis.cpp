// Transform2D and Basis methods as scripts call them: the tables, the three
// call forms, what each method computes at its edges (singular, mirrored and
// degenerate matrices), the defaults and the argument conversions.

#include "tests/core/variant/test_variant_call_transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_variant_call {

namespace {

using xform_types::YAXIS;

Basis columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
	return Basis::from_columns(p_x, p_y, p_z);
}

} // namespace

TEST(Transform2DMethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace xform_types;
	check_xform_table(Transform2D(), {
	                                     {"inverse", {}, {}, T2},
	                                     {"affine_inverse", {}, {}, T2},
	                                     {"get_rotation", {}, {}, F},
	                                     {"get_origin", {}, {}, V2},
	                                     {"get_scale", {}, {}, V2},
	                                     {"get_skew", {}, {}, F},
	                                     {"orthonormalized", {}, {}, T2},
	                                     {"rotated", {F}, {}, T2},
	                                     {"rotated_local", {F}, {}, T2},
	                                     {"scaled", {V2}, {}, T2},
	                                     {"scaled_local", {V2}, {}, T2},
	                                     {"translated", {V2}, {}, T2},
	                                     {"translated_local", {V2}, {}, T2},
	                                     {"determinant", {}, {}, F},
	                                     {"basis_xform", {V2}, {}, V2},
	                                     {"basis_xform_inv", {V2}, {}, V2},
	                                     {"interpolate_with", {T2, F}, {}, T2},
	                                     {"is_conformal", {}, {}, B},
	                                     {"is_equal_approx", {T2}, {}, B},
	                                     {"is_finite", {}, {}, B},
	                                     {"looking_at", {V2}, {Vector2()}, T2},
	                                 });

	// No names are registered: the description numbers the arguments.
	List<MethodInfo> list;
	Variant(Transform2D()).get_method_list(&list);
	for (const MethodInfo &info : list) {
		if (info.name == "interpolate_with") {
			ASSERT_EQ(info.arguments.size(), 2);
			EXPECT_EQ(info.arguments[0].name, "arg1");
			EXPECT_EQ(info.arguments[1].name, "arg2");
		}
	}
}

TEST(Transform2DMethodTest, AllThreeCallFormsAgreeForEveryMethod) {
	check_xform_forms_agree(Transform2D());
	check_xform_forms_agree(Transform2D(0.7f, Size2(2, -3), 0.2f, Vector2(4, -5)));
}

TEST(Transform2DMethodTest, InversesReadBackAndPredicates) {
	const Transform2D identity;
	const Transform2D stretch(2, 0, 0, 3, 4, 6);
	const Transform2D mirror(1, 0, 0, -1, 0, 0);
	const Transform2D singular(1, 0, 2, 0, 0, 0);
	run_xform_cases({
	    {identity, "inverse", {}, identity},
	    {identity, "affine_inverse", {}, identity},
	    {identity, "get_rotation", {}, 0.0},
	    {identity, "get_scale", {}, Vector2(1, 1)},
	    {identity, "get_skew", {}, 0.0},
	    {identity, "determinant", {}, 1.0},
	    {identity, "is_conformal", {}, true},
	    {identity, "is_finite", {}, true},
	    // inverse only transposes; affine_inverse divides by the scale.
	    {stretch, "inverse", {}, Transform2D(2, 0, 0, 3, -8, -18)},
	    {stretch, "affine_inverse", {}, Transform2D(0.5f, 0, 0, 1.0f / 3, -2, -2), 1e-6},
	    {stretch, "determinant", {}, 6.0},
	    {stretch, "get_origin", {}, Vector2(4, 6)},
	    // For a rotation with translation the two agree.
	    {Transform2D(Math::PI / 2, Vector2(1, 2)), "inverse", {}, Transform2D(0, -1, 1, 0, -2, 1), 1e-6},
	    {Transform2D(Math::PI / 2, Vector2(1, 2)), "affine_inverse", {}, Transform2D(0, -1, 1, 0, -2, 1), 1e-6},
	    {Transform2D(0.5f, Vector2()), "get_rotation", {}, 0.5, 1e-6},
	    {mirror, "get_scale", {}, Vector2(1, -1)},
	    {mirror, "is_conformal", {}, true},
	    {mirror, "get_skew", {}, 0.0},
	    {singular, "get_scale", {}, Vector2(1, 0)},
	    {Transform2D(1, 0, 1, 1, 0, 0), "get_skew", {}, -0.7853982, 1e-6},
	    {Transform2D(1, 0, 0, 1.000005f, 0, 0), "is_conformal", {}, true},
	    {Transform2D(1, 0, 0, 1.00002f, 0, 0), "is_conformal", {}, false},
	    {Transform2D(1, 0, 0, 2, 0, 0), "is_conformal", {}, false},
	    {Transform2D(1, 0, 0, 1, 0, MATH_NAN), "is_finite", {}, false},
	    {Transform2D(MATH_INF, 0, 0, 1, 0, 0), "is_finite", {}, false},
	    {stretch, "is_equal_approx", {Transform2D(2, 0, 0, 3.00001f, 4, 6)}, true},
	    {stretch, "is_equal_approx", {Transform2D(2, 0, 0, 3.001f, 4, 6)}, false},
	});

	// The origin is the negated transformed origin: zero becomes -0.
	for (const char *method : {"inverse", "affine_inverse"}) {
		const Transform2D inverse = call(identity, method, {});
		EXPECT_TRUE(std::signbit(inverse.origin.x) && std::signbit(inverse.origin.y)) << method;
	}

	// A singular basis gives non-finite components, without a report.
	ErrorCapture capture;
	const Transform2D inverted = call(singular, "affine_inverse", {});
	EXPECT_FALSE(inverted.is_finite());
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Transform2DMethodTest, RotationScaleAndTranslationInBothFrames) {
	const Transform2D t(1, 2, 3, 4, 5, 6);
	run_xform_cases({
	    {Transform2D(0, Vector2(1, 0)), "rotated", {Math::PI / 2}, Transform2D(0, 1, -1, 0, 0, 1), 1e-6},
	    {Transform2D(0, Vector2(1, 0)), "rotated_local", {Math::PI / 2}, Transform2D(0, 1, -1, 0, 1, 0), 1e-6},
	    {Transform2D(0, Vector2(3, 4)), "rotated_local", {0}, Transform2D(0, Vector2(3, 4))},
	    {t, "scaled", {Vector2(2, 3)}, Transform2D(2, 6, 6, 12, 10, 18)},
	    {t, "scaled_local", {Vector2(2, 3)}, Transform2D(2, 4, 9, 12, 5, 6)},
	    {t, "scaled_local", {Vector2i(2, 3)}, Transform2D(2, 4, 9, 12, 5, 6)},
	    {t, "translated", {Vector2(1, 0)}, Transform2D(1, 2, 3, 4, 6, 6)},
	    {t, "translated_local", {Vector2(1, 0)}, Transform2D(1, 2, 3, 4, 6, 8)},
	    {t, "basis_xform", {Vector2(1, 1)}, Vector2(4, 6)},
	    {t, "basis_xform_inv", {Vector2(1, 1)}, Vector2(3, 7)},
	    {Transform2D(2, 0, 1, 3, 5, 6), "orthonormalized", {}, Transform2D(1, 0, 0, 1, 5, 6)},
	    // A zero axis stays zero; the other is still normalized.
	    {Transform2D(0, 0, 0, 2, 5, 6), "orthonormalized", {}, Transform2D(0, 0, 0, 1, 5, 6)},
	    // The angle arrives as a float from any number or numeric text.
	    {Transform2D(), "rotated", {"0"}, Transform2D()},
	    {Transform2D(), "rotated", {true}, Transform2D(1.0f, Vector2())},
	});

	// The rotation's zero origin is added, so -0 comes out as +0.
	const Transform2D turned = call(Transform2D(1, 0, 0, 1, -0.0f, 0), "rotated", {0});
	EXPECT_FALSE(std::signbit(turned.origin.x));
}

TEST(Transform2DMethodTest, InterpolationAndLookingAt) {
	const Transform2D from(0, Vector2());
	const Transform2D to(Math::PI / 2, Vector2(2, 4));
	run_xform_cases({
	    {from, "interpolate_with", {to, 0.5}, Transform2D(Math::PI / 4, Vector2(1, 2)), 1e-5},
	    {from, "interpolate_with", {to, 0}, from, 1e-6},
	    // Without an argument it looks at the point (0, 0).
	    {Transform2D(0, Vector2(1, 0)), "looking_at", {}, Transform2D(Math::PI, Vector2(1, 0)), 1e-6},
	    {Transform2D(0, Vector2(1, 0)), "looking_at", {Vector2(1, 5)}, Transform2D(Math::PI / 2, Vector2(1, 0)), 1e-6},
	    // The result has unit scale whatever the receiver's.
	    {Transform2D(0, Size2(2, 3), 0, Vector2(1, 0)), "looking_at", {Vector2(1, 5)}, Transform2D(Math::PI / 2, Vector2(1, 0)), 1e-6},
	});
}

TEST(Transform2DMethodTest, TransformArgumentsConvert) {
	const Transform2D t(1, 2, 3, 4, 5, 6);
	run_xform_cases({
	    // A Transform3D gives its basis's upper-left block and origin x, y.
	    {t, "is_equal_approx", {Transform3D(1, 3, 0, 2, 4, 0, 0, 0, 1, 5, 6, 7)}, true},
	    // Any other type is the identity.
	    {Transform2D(), "is_equal_approx", {"x"}, true},
	    {t, "is_equal_approx", {Vector2(1, 2)}, false},
	});
}

TEST(Transform2DMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	const Transform2D t(0.3f, Size2(2, 1), 0.1f, Vector2(-1, 4));
	check_direct_forms<Transform2D, Transform2D>(t, "rotated", Variant(Transform2D()), 0.5);
	check_direct_forms<Transform2D, Vector2>(t, "basis_xform_inv", Variant(Vector2()), Vector2(1, -2));
	check_direct_forms<Transform2D, double>(t, "get_skew", Variant(0.0));
}

TEST(BasisMethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace xform_types;
	check_xform_table(Basis(), {
	                               {"inverse", {}, {}, BA},
	                               {"transposed", {}, {}, BA},
	                               {"orthonormalized", {}, {}, BA},
	                               {"determinant", {}, {}, F},
	                               {"rotated", {V3, F}, {}, BA},
	                               {"scaled", {V3}, {}, BA},
	                               {"scaled_local", {V3}, {}, BA},
	                               {"get_scale", {}, {}, V3},
	                               {"get_euler", {I}, {2}, V3},
	                               {"tdotx", {V3}, {}, F},
	                               {"tdoty", {V3}, {}, F},
	                               {"tdotz", {V3}, {}, F},
	                               {"slerp", {BA, F}, {}, BA},
	                               {"is_conformal", {}, {}, B},
	                               {"is_equal_approx", {BA}, {}, B},
	                               {"is_finite", {}, {}, B},
	                               {"get_rotation_quaternion", {}, {}, Variant::QUATERNION},
	                               {"looking_at", {V3, V3, B}, {YAXIS, false}, BA, true},
	                               {"from_scale", {V3}, {}, BA, true},
	                               {"from_euler", {V3, I}, {2}, BA, true},
	                           });
}

TEST(BasisMethodTest, AllThreeCallFormsAgreeForEveryMethod) {
	check_xform_forms_agree(Basis());
	check_xform_forms_agree(Basis(1, 2, 3, 0, 1, 4, 5, 6, 0));
}

TEST(BasisMethodTest, MatrixAlgebra) {
	const Basis counting(1, 2, 3, 4, 5, 6, 7, 8, 9);
	run_xform_cases({
	    {Basis(1, 2, 3, 0, 1, 4, 5, 6, 0), "determinant", {}, 1.0},
	    {Basis::from_scale(Vector3(2, 4, 8)), "inverse", {}, Basis::from_scale(Vector3(0.5, 0.25, 0.125))},
	    {Basis(1, 2, 3, 0, 1, 4, 5, 6, 0), "inverse", {}, Basis(-24, 18, 5, 20, -15, -4, -5, 4, 1), 1e-4},
	    {counting, "transposed", {}, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9)},
	    {counting, "scaled", {Vector3(2, 3, 4)}, Basis(2, 4, 6, 12, 15, 18, 28, 32, 36)},
	    {counting, "scaled_local", {Vector3(2, 3, 4)}, Basis(2, 6, 12, 8, 15, 24, 14, 24, 36)},
	    {counting, "tdotx", {Vector3(1, 1, 1)}, 12.0},
	    {counting, "tdoty", {Vector3(1, 1, 1)}, 15.0},
	    {counting, "tdotz", {Vector3i(1, 1, 1)}, 18.0},
	    // A vector argument of another kind is the zero vector.
	    {counting, "tdotx", {"1, 1, 1"}, 0.0},
	    {Basis(), "rotated", {Vector3(0, 0, 1), Math::PI / 2}, Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), 1e-6},
	    {Basis::from_scale(Vector3(-2, 3, 4)), "get_scale", {}, Vector3(-2, -3, -4)},
	    {Basis(1, 0, 0, 0, 0, 0, 0, 0, 1), "get_scale", {}, Vector3(0, 0, 0)},
	    {Basis::from_scale(Vector3(2, 3, 4)), "orthonormalized", {}, Basis()},
	    // A zero first column stays zero.
	    {columns(Vector3(), Vector3(0, 2, 0), Vector3(1, 0, 0)), "orthonormalized", {}, columns(Vector3(), YAXIS, Vector3(1, 0, 0))},
	    {Basis(YAXIS, 0.5f).scaled_local(Vector3(2, 2, 2)), "is_conformal", {}, true},
	    {Basis(YAXIS, 0.5f).scaled_local(Vector3(1, 2, 1)), "is_conformal", {}, false},
	    {Basis(1, 0, 0, 0, 1, 0, 0, MATH_NAN, 1), "is_finite", {}, false},
	    {Basis(), "is_finite", {}, true},
	});

	// A singular basis inverts to non-finite elements, without a report.
	ErrorCapture capture;
	const Basis inverted = call(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), "inverse", {});
	EXPECT_FALSE(inverted.is_finite());
	EXPECT_EQ(capture.count(), 0u);
}

TEST(BasisMethodTest, RotationsAndInterpolation) {
	const Basis half(YAXIS, 0.5f);
	run_xform_cases({
	    {half.scaled_local(Vector3(2, 2, 2)), "get_rotation_quaternion", {}, Quaternion(0, std::sin(0.25f), 0, std::cos(0.25f)), 1e-6},
	    // A reflection is un-reflected before the conversion.
	    {Basis::from_scale(Vector3(-1, -1, -1)), "get_rotation_quaternion", {}, Quaternion()},
	    {half, "slerp", {Basis(YAXIS, 1.5f), 0.5}, Basis(YAXIS, 1.0f), 1e-5},
	    {half, "slerp", {Basis(YAXIS, 1.5f), 0}, half, 1e-6},
	    // Row lengths are interpolated apart from the rotation.
	    {Basis(), "slerp", {Basis::from_scale(Vector3(3, 3, 3)), 0.5}, Basis::from_scale(Vector3(2, 2, 2)), 1e-6},
	    {Basis::from_scale(Vector3(1, 2, 4)), "slerp", {Basis::from_scale(Vector3(3, 4, 2)), 0.5}, Basis::from_scale(Vector3(2, 3, 3)), 1e-6},
	    {half, "slerp", {half, 0.3}, half, 1e-6},
	});
}

TEST(BasisMethodTest, EulerAnglesInEveryOrder) {
	const Vector3 angles(0.3f, -0.5f, 0.9f);
	for (int64_t order = EULER_ORDER_XYZ; order <= EULER_ORDER_ZYX; order++) {
		SCOPED_TRACE(order);
		const Variant basis = call_static(Variant::BASIS, "from_euler", {angles, order});
		run_xform_cases({{basis, "get_euler", {order}, angles, 1e-5}});
	}
	run_xform_cases({
	    {Basis(), "get_euler", {}, Vector3()},
	    // The pure-Y branch of XYZ keeps x and z exactly zero.
	    {Basis::from_euler(Vector3(0, 0.5f, 0), EULER_ORDER_XYZ), "get_euler", {0}, Vector3(0, 0.5f, 0), 1e-6},
	    // The default order is YXZ; the order converts from text and floats.
	    {Basis::from_euler(angles), "get_euler", {}, angles, 1e-5},
	    {Basis::from_euler(angles, EULER_ORDER_XZY), "get_euler", {"1"}, angles, 1e-5},
	    {Basis::from_euler(angles, EULER_ORDER_XZY), "get_euler", {1.9}, angles, 1e-5},
	    {Basis(), "from_euler", {angles}, Basis::from_euler(angles, EULER_ORDER_YXZ), 1e-6},
	});
}

TEST(BasisMethodTest, UnknownEulerOrderReportsAndGivesZeroOrIdentity) {
	const Basis turned = Basis::from_euler(Vector3(0.3f, -0.5f, 0.9f));
	run_xform_cases({
	    {turned, "get_euler", {7}, Vector3(), 0, 1},
	    {turned, "get_euler", {-1}, Vector3(), 0, 1},
	    {Basis(), "from_euler", {Vector3(1, 2, 3), 7}, Basis(), 0, 1},
	});
	ErrorCapture capture;
	call(turned, "get_euler", {6});
	call_static(Variant::BASIS, "from_euler", {Vector3(1, 2, 3), 6});
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
	EXPECT_EQ(capture.reports[1].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[1].message, "Invalid Euler order parameter.");
}

TEST(BasisMethodTest, StaticConstructorsNeedNoValue) {
	const Basis forward;
	run_xform_cases({
	    {Basis(), "from_scale", {Vector3(1, 2, 3)}, Basis(1, 0, 0, 0, 2, 0, 0, 0, 3)},
	    {Basis(), "looking_at", {Vector3(0, 0, -1)}, forward, 1e-6},
	    // Up and model front default to (0, 1, 0) and false.
	    {Basis(), "looking_at", {Vector3(0, 0, 1)}, columns(Vector3(-1, 0, 0), YAXIS, Vector3(0, 0, -1)), 1e-6},
	    {Basis(), "looking_at", {Vector3(0, 0, 1), YAXIS}, columns(Vector3(-1, 0, 0), YAXIS, Vector3(0, 0, -1)), 1e-6},
	    {Basis(), "looking_at", {Vector3(0, 0, 1), YAXIS, true}, forward, 1e-6},
	    // Target along up: warned, then turned about any perpendicular.
	    {Basis(), "looking_at", {YAXIS}, columns(Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, -1, 0)), 1e-6, 1},
	    // A zero up vector has no perpendicular: warned and reported.
	    {Basis(), "looking_at", {Vector3(0, 0, 1), Vector3()}, columns(Vector3(), Vector3(), Vector3(0, 0, -1)), 1e-6, 2},
	});
}

TEST(BasisMethodTest, BasisArgumentsConvert) {
	const Basis half(YAXIS, 0.5f);
	run_xform_cases({
	    {half, "is_equal_approx", {Transform3D(half, Vector3(1, 2, 3))}, true},
	    {half, "is_equal_approx", {Quaternion(0, std::sin(0.25f), 0, std::cos(0.25f))}, true},
	    {Basis(), "is_equal_approx", {5}, true},
	    {half, "is_equal_approx", {5}, false},
	});
}

TEST(BasisMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	const Basis b = Basis::from_euler(Vector3(0.2f, 0.4f, -0.6f));
	check_direct_forms<Basis, Vector3>(b, "get_euler", Variant(Vector3()), int64_t(EULER_ORDER_ZXY));
	check_direct_forms<Basis, Basis>(b, "slerp", Variant(Basis()), Basis(YAXIS, 1.0f), 0.25);
	check_direct_forms<Basis, Basis>(Basis(), "from_euler", Variant(Basis()), Vector3(0.1f, 0.2f, 0.3f), int64_t(EULER_ORDER_ZYX));
	check_direct_forms<Basis, Basis>(Basis(), "looking_at", Variant(Basis()), Vector3(1, 0, -1), YAXIS, true);
}

} // namespace test_variant_call
