#include "core/variant/variant.h"

#include "tests/core/variant/test_variant_op_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_variant_op_multiply {

using namespace variant_op_forms;

const int64_t INT64_MIN_ = std::numeric_limits<int64_t>::min();
const double INF = std::numeric_limits<double>::infinity();
const float INFf = std::numeric_limits<float>::infinity();
const float NaNf = std::numeric_limits<float>::quiet_NaN();

TEST(VariantOpMultiplyTest, ScalarProductsNarrowTheScalarFirst) {
	expect_cases(Variant::OP_MULTIPLY, {
	                                       {int64_t(4611686018427387904), 2, INT64_MIN_},
	                                       {3, 0.5, 1.5},
	                                       {0.5, 3, 1.5},
	                                       {int64_t(4294967297), Vector2i(3, 4), Vector2i(3, 4)},
	                                       {Vector2i(3, 4), int64_t(4294967297), Vector2i(3, 4)},
	                                       {Vector2i(65536, 1), Vector2i(65536, 1), Vector2i(0, 1)},
	                                       {16777217, Vector2(1, 1), Vector2(16777216, 16777216)},
	                                       {0.1, Vector2(1, 0), Vector2(0.1f, 0)},
	                                       {Vector3(1, 2, 3), 2, Vector3(2, 4, 6)},
	                                       {2, Color(0.5, 0.5, 0.5, 0.5), Color(1, 1, 1, 1)},
	                                       {Quaternion(1, 2, 3, 4), 0.5, Quaternion(0.5, 1, 1.5, 2)},
	                                       {Vector2i(1, 2), 0.5, Vector2(0.5, 1)},
	                                       {0.5, Vector3i(1, 2, 3), Vector3(0.5, 1, 1.5)},
	                                       {Vector4i(2147483647, 1, 1, 1), 2, Vector4i(-2, 2, 2, 2)},
	                                       {Vector4(1, 2, 3, 4), Vector4(2, 2, 2, 2), Vector4(2, 4, 6, 8)},
	                                       {Color(1, 0.5, 0.5, 1), Color(0.5, 0.5, 2, 0), Color(0.5, 0.25, 1, 0)},
	                                       {Quaternion(0, 0, 1, 1), Quaternion(1, 0, 0, 1), Quaternion(1, 1, 1, 1)},
	                                   });
	// The int is rounded to a float once, not through a double product.
	const Variant narrow = general(Variant::OP_MULTIPLY, 0.1, Vector2(1, 0)).value;
	EXPECT_EQ(double(Vector2(narrow).x), double(0.1f));
	for (Variant::Type scalar : {Variant::INT, Variant::FLOAT}) {
		for (Variant::Type other : {Variant::TRANSFORM2D, Variant::TRANSFORM3D, Variant::BASIS, Variant::PROJECTION, Variant::PLANE, Variant::RECT2, Variant::AABB}) {
			EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, scalar, other), Variant::NIL) << other;
		}
	}
}

TEST(VariantOpMultiplyTest, TransformsApplyForwardOnTheLeftAndTransposedOnTheRight) {
	const Transform2D scale2(2, 0, 0, 2, 0, 0);
	const Transform2D shift(1, 0, 0, 1, 1, 0);
	const Basis basis(1, 2, 0, 0, 1, 0, 0, 0, 3);
	const Transform3D lift(Basis(), Vector3(1, 2, 3));
	const Projection projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 1));
	const Quaternion long_quaternion(0, 0, 1, 1);
	expect_cases(Variant::OP_MULTIPLY, {
	                                       {scale2, Vector2(1, 1), Vector2(2, 2)},
	                                       {Vector2(2, 2), scale2, Vector2(4, 4)},
	                                       {shift, Vector2(1, 1), Vector2(2, 1)},
	                                       {Vector2(1, 1), shift, Vector2(0, 1)},
	                                       {basis, Vector3(1, 1, 1), Vector3(3, 1, 3)},
	                                       {Vector3(1, 1, 1), basis, Vector3(1, 3, 3)},
	                                       {lift, Vector3(), Vector3(1, 2, 3)},
	                                       {Vector3(1, 2, 3), lift, Vector3()},
	                                       {projection, Vector4(1, 1, 1, 1), Vector4(2, 3, 4, 1)},
	                                       {Vector4(1, 1, 1, 1), projection, Vector4(1, 1, 1, 7)},
	                                       // Not of unit length: no normalisation happens.
	                                       {long_quaternion, Vector3(1, 0, 0), Vector3(-1, 2, 0)},
	                                       {Vector3(1, 0, 0), long_quaternion, Vector3(-1, -2, 0)},
	                                       {Transform2D(-1, 0, 0, 1, 0, 0), Rect2(1, 1, 2, 3), Rect2(-3, 1, 2, 3)},
	                                       {Rect2(1, 1, 2, 3), Transform2D(-1, 0, 0, 1, 0, 0), Rect2(-3, 1, 2, 3)},
	                                       {lift, AABB(Vector3(), Vector3(1, 1, 1)), AABB(Vector3(1, 2, 3), Vector3(1, 1, 1))},
	                                       {AABB(Vector3(1, 2, 3), Vector3(1, 1, 1)), lift, AABB(Vector3(), Vector3(1, 1, 1))},
	                                       {Transform3D(Basis(), Vector3(0, 0, 5)), Plane(Vector3(0, 0, 1), 1), Plane(Vector3(0, 0, 1), 6)},
	                                       {Plane(Vector3(0, 0, 1), 1), Transform3D(Basis(), Vector3(0, 0, 5)), Plane(Vector3(0, 0, 1), -4)},
	                                       {Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3()), Plane(Vector3(0, 1, 0), 1), Plane(Vector3(0, 1, 0), 2)},
	                                       {lift, Plane(Vector3(), 0), Plane(Vector3(), 0)},
	                                       {Plane(Vector3(), 3), lift, Plane(Vector3(), 0)},
	                                   });
}

TEST(VariantOpMultiplyTest, TransformProductsApplyTheRightOneFirst) {
	const Transform3D a(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 0, 0));
	const Transform3D b(Basis(), Vector3(0, 1, 0));
	const Projection p(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	expect_cases(Variant::OP_MULTIPLY, {
	                                       {Transform2D(1, 0, 0, 1, 1, 0), Transform2D(2, 0, 0, 2, 0, 2), Transform2D(2, 0, 0, 2, 1, 2)},
	                                       {Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Basis(3, 0, 0, 0, 3, 0, 0, 0, 3), Basis(6, 0, 0, 0, 6, 0, 0, 0, 6)},
	                                       {Basis(0, 1, 0, 1, 0, 0, 0, 0, 1), Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Basis(4, 5, 6, 1, 2, 3, 7, 8, 9)},
	                                       {a, b, Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 2, 0))},
	                                       {Projection(), p, p},
	                                       {p, Projection(), p},
	                                       {Transform2D(1, 2, 3, 4, 5, 6), 2, Transform2D(2, 4, 6, 8, 10, 12)},
	                                       {Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), 0.5, Basis(0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5)},
	                                       {a, 2, Transform3D(Basis(4, 0, 0, 0, 4, 0, 0, 0, 4), Vector3(2, 0, 0))},
	                                   });
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::BASIS, Variant::TRANSFORM3D), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::BASIS, Variant::QUATERNION), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::PROJECTION, Variant::VECTOR3), Variant::NIL);
}

TEST(VariantOpMultiplyTest, PointArraysAreMappedIntoANewArray) {
	const Transform2D shift(1, 0, 0, 1, 1, 0);
	const Transform3D lift(Basis(), Vector3(0, 0, 1));
	const PackedVector2Array points({Vector2(0, 0), Vector2(1, 1)});
	expect_cases(Variant::OP_MULTIPLY, {
	                                       {shift, points, PackedVector2Array({Vector2(1, 0), Vector2(2, 1)})},
	                                       {points, shift, PackedVector2Array({Vector2(-1, 0), Vector2(0, 1)})},
	                                       {shift, PackedVector2Array(), PackedVector2Array()},
	                                       {lift, PackedVector3Array({Vector3()}), PackedVector3Array({Vector3(0, 0, 1)})},
	                                       {PackedVector3Array({Vector3()}), lift, PackedVector3Array({Vector3(0, 0, -1)})},
	                                   });
	EXPECT_EQ(points[1], Vector2(1, 1));

	// The general form gives its result a holder of its own.
	Variant result = PackedVector2Array({Vector2(9, 9)});
	const Variant sharer = result;
	bool valid = false;
	Variant::evaluate(Variant::OP_MULTIPLY, shift, PackedVector2Array(), result, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(PackedVector2Array(result).is_empty());
	EXPECT_EQ(PackedVector2Array(sharer), PackedVector2Array({Vector2(9, 9)}));
}

TEST(VariantOpMultiplyTest, ValidatedAndPointerFormsMayWriteOverAnOperand) {
	Variant value = Vector3(1, 2, 3);
	const Variant factor = 2;
	Variant::get_validated_operator_evaluator(Variant::OP_MULTIPLY, Variant::VECTOR3, Variant::INT)(&value, &factor, &value);
	EXPECT_EQ(Vector3(value), Vector3(2, 4, 6));

	Transform2D transform(1, 0, 0, 1, 1, 0);
	const Transform2D other(2, 0, 0, 2, 0, 0);
	Variant::get_ptr_operator_evaluator(Variant::OP_MULTIPLY, Variant::TRANSFORM2D, Variant::TRANSFORM2D)(&transform, &other, &transform);
	EXPECT_EQ(transform, Transform2D(2, 0, 0, 2, 1, 0));
}

TEST(VariantOpDivideTest, IntegerDivisionTruncatesAndNeverTraps) {
	expect_cases(Variant::OP_DIVIDE, {
	                                     {7, 2, 3},
	                                     {-7, 2, -3},
	                                     {INT64_MIN_, -1, INT64_MIN_},
	                                     {Vector3i(-2147483647 - 1, 9, -9), Vector3i(-1, 2, 2), Vector3i(-2147483647 - 1, 4, -4)},
	                                     {Vector4i(8, 8, 8, 8), 4, Vector4i(2, 2, 2, 2)},
	                                     {Vector2i(7, -7), 2.0, Vector2(3.5, -3.5)},
	                                 });
	expect_cases(Variant::OP_MODULE, {
	                                     {-7, 3, -1},
	                                     {7, -3, 1},
	                                     {INT64_MIN_, -1, 0},
	                                     {Vector3i(7, -7, 5), Vector3i(3, 3, -1), Vector3i(1, -1, 0)},
	                                     {Vector4i(9, 9, 9, 9), 4, Vector4i(1, 1, 1, 1)},
	                                 });
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MODULE, Variant::FLOAT, Variant::FLOAT), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_DIVIDE, Variant::INT, Variant::VECTOR2), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_DIVIDE, Variant::PROJECTION, Variant::FLOAT), Variant::NIL);
}

TEST(VariantOpDivideTest, ZeroDivisorsFailOnlyInTheGeneralForm) {
	struct ZeroCase {
		Variant::Operator op;
		Variant a, b, unchecked;
	};
	const ZeroCase cases[] = {
	    {Variant::OP_DIVIDE, 5, 0, 0},
	    {Variant::OP_MODULE, 5, 0, 5},
	    {Variant::OP_DIVIDE, Vector2i(4, 6), Vector2i(2, 0), Vector2i(2, 0)},
	    {Variant::OP_MODULE, Vector2i(4, 6), Vector2i(0, 4), Vector2i(4, 2)},
	    {Variant::OP_DIVIDE, Vector3i(1, 2, 3), 0, Vector3i()},
	    // Only the low 32 bits of an int divide a vector: 2^32 is a zero divisor.
	    {Variant::OP_DIVIDE, Vector2i(4, 6), int64_t(4294967296), Vector2i(0, 0)},
	    {Variant::OP_MODULE, Vector2i(4, 6), int64_t(4294967296), Vector2i(4, 6)},
	    {Variant::OP_MODULE, Vector4i(1, 2, 3, 4), Vector4i(1, 1, 1, 0), Vector4i(0, 0, 0, 4)},
	    {Variant::OP_DIVIDE, Vector2i(1, 1), 0.0, Vector2(INFf, INFf)},
	    {Variant::OP_DIVIDE, Vector2i(1, -1), -0.0, Vector2(-INFf, INFf)},
	};
	for (const ZeroCase &c : cases) {
		expect_failure(c.op, c.a, c.b, c.op == Variant::OP_DIVIDE ? "Division by zero error" : "Modulo by zero error");
		ErrorCapture capture;
		EXPECT_TRUE(same(validated(c.op, c.a, c.b), c.unchecked)) << describe(c.op, c.a, c.b);
		EXPECT_TRUE(same(pointer(c.op, c.a, c.b), c.unchecked)) << describe(c.op, c.a, c.b);
		EXPECT_EQ(capture.count(), 0u);
	}
	// A float that narrows to a float zero passes the test.
	expect_all_forms(Variant::OP_DIVIDE, Vector2i(1, 0), 1e-300, Variant(Vector2(INFf, NaNf)));
}

TEST(VariantOpDivideTest, VectorByVectorIntegerDivisionPreparesItsValidatedResult) {
	const Variant a = Vector2i(9, 8);
	const Variant b = Vector2i(3, 3);
	Variant result;
	Variant::get_validated_operator_evaluator(Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::VECTOR2I)(&a, &b, &result);
	EXPECT_EQ(result.get_type(), Variant::VECTOR2I);
	EXPECT_EQ(Vector2i(result), Vector2i(3, 2));
	Variant remainder = "text";
	Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::VECTOR2I, Variant::VECTOR2I)(&a, &b, &remainder);
	EXPECT_EQ(Vector2i(remainder), Vector2i(0, 2));
}

TEST(VariantOpDivideTest, FloatDivisionFollowsIEEE) {
	expect_cases(Variant::OP_DIVIDE, {
	                                     {1.0, 0, INF},
	                                     {0, 0.0, std::numeric_limits<double>::quiet_NaN()},
	                                     {1, 4.0, 0.25},
	                                     {Vector2(1, 0), 0.0, Vector2(INFf, NaNf)},
	                                     {Vector3(1, 2, 3), Vector3(2, 2, 2), Vector3(0.5, 1, 1.5)},
	                                     {Vector4(5, 0, 0, 0), 3, Vector4(5.0f / 3.0f, 0, 0, 0)},
	                                     {Transform2D(2, 4, 6, 8, 10, 12), 2, Transform2D(1, 2, 3, 4, 5, 6)},
	                                     {Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), 2.0, Basis()},
	                                     {Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(4, 4, 4)), 2, Transform3D(Basis(), Vector3(2, 2, 2))},
	                                     {Color(1, 1, 1, 1), 2, Color(0.5, 0.5, 0.5, 0.5)},
	                                     {Color(1, 1, 1, 1), Color(2, 4, 1, 0.5), Color(0.5, 0.25, 1, 2)},
	                                 });
	// A quaternion multiplies by the reciprocal, a vector divides.
	const Variant q = general(Variant::OP_DIVIDE, Quaternion(5, 0, 0, 0), 3).value;
	EXPECT_EQ(double(Quaternion(q).x), 1.6666667461395264);
	const Variant v = general(Variant::OP_DIVIDE, Vector4(5, 0, 0, 0), 3).value;
	EXPECT_EQ(double(Vector4(v).x), 1.6666666269302368);
}

} // namespace test_variant_op_multiply
