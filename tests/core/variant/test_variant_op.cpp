#include "core/variant/variant.h"

#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_variant_op {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const float NaNf = std::numeric_limits<float>::quiet_NaN();

// The operator's result: 1 true, 0 false, -1 an invalid operation.
int evaluate(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	if (!valid) {
		EXPECT_EQ(result.get_type(), Variant::NIL);
		return -1;
	}
	EXPECT_EQ(result.get_type(), Variant::BOOL);
	return bool(result) ? 1 : 0;
}

TEST(VariantOperatorTest, EqualityRules) {
	struct Case {
		Variant a, b;
		int equal;
	};
	const Case cases[] = {
	    {Variant(), Variant(), 1},
	    {Variant(), Variant(0), 0},
	    {Variant(false), Variant(), 0},
	    {Variant(""), Variant(), 0},
	    {Variant(Array()), Variant(), 0},
	    {Variant(1), Variant(1.0), 1},
	    {Variant(int64_t((1LL << 53) + 1)), Variant(double(1LL << 53)), 1},
	    {Variant(NaN), Variant(NaN), 0},
	    {Variant(0.0), Variant(-0.0), 1},
	    {Variant(Vector2(NaNf, 0)), Variant(Vector2(NaNf, 0)), 0},
	    {Variant("abc"), Variant(StringName("abc")), 1},
	    {Variant(StringName("abc")), Variant("abc"), 1},
	    {Variant(""), Variant(StringName()), 1},
	    {Variant("A"), Variant("a"), 0},
	    {Variant(Array({1})), Variant(Array({1.0})), 0},
	    {Variant(Array({Vector2(NaNf, 0)})), Variant(Array({Vector2(NaNf, 0)})), 1},
	    {Variant(PackedFloat32Array({0.0f})), Variant(PackedFloat32Array({-0.0f})), 0},
	    {Variant(PackedVector2Array({Vector2(0, 0)})), Variant(PackedVector2Array({Vector2(-0.0f, 0)})), 1},
	    {Variant(1), Variant("1"), -1},
	    {Variant(true), Variant(1), -1},
	    {Variant(Vector2()), Variant(Vector2i()), -1},
	    {Variant(PackedInt32Array()), Variant(PackedInt64Array()), -1},
	};
	for (const Case &c : cases) {
		const int equal = evaluate(Variant::OP_EQUAL, c.a, c.b);
		EXPECT_EQ(equal, c.equal) << c.a.stringify().utf8().get_data() << " == " << c.b.stringify().utf8().get_data();
		EXPECT_EQ(evaluate(Variant::OP_NOT_EQUAL, c.a, c.b), c.equal < 0 ? -1 : 1 - c.equal);
	}

	const Variant nan_floats = PackedFloat64Array({NaN});
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, nan_floats, nan_floats), 1);
	const Variant nan_vectors = PackedVector2Array({Vector2(NaNf, 0)});
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, nan_vectors, nan_vectors), 0);
	Array self({NaN});
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, self, self), 1);
}

TEST(VariantOperatorTest, ObjectsCompareByLiveObject) {
	TestNode *node = memnew(TestNode);
	const Variant live = node;
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, live, Variant()), 0);
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, live, Variant(node)), 1);
	memdelete(node);
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, live, Variant()), 1);
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, Variant(), live), 1);
	EXPECT_EQ(evaluate(Variant::OP_EQUAL, live, Variant(static_cast<Object *>(nullptr))), 1);
}

TEST(VariantOperatorTest, OrderingRules) {
	struct Case {
		Variant a, b;
		int less, less_equal, greater, greater_equal;
	};
	const Case cases[] = {
	    {Variant(false), Variant(true), 1, -1, 0, -1},
	    {Variant(NaN), Variant(1.0), 0, 0, 0, 0},
	    {Variant(NaN), Variant(1), 0, 0, 0, 0},
	    {Variant(0.0), Variant(-0.0), 0, 1, 0, 1},
	    {Variant("ab"), Variant("abc"), 1, 1, 0, 0},
	    {Variant(""), Variant("a"), 1, 1, 0, 0},
	    {Variant("B"), Variant("a"), 1, 1, 0, 0},
	    {Variant(Vector2(1, 5)), Variant(Vector2(2, 0)), 1, 1, 0, 0},
	    {Variant(Vector2(1, 5)), Variant(Vector2(1, 5)), 0, 1, 0, 1},
	    {Variant(Vector2i(-1, 0)), Variant(Vector2i(0, 0)), 1, 1, 0, 0},
	    {Variant(RID()), Variant(RID::from_uint64(1)), 1, 1, 0, 0},
	    {Variant(Array({1, 2})), Variant(Array({1, 3})), 1, 1, 0, 0},
	    {Variant(Array({1, 2})), Variant(Array({1, 2, 0})), 1, 1, 0, 0},
	    {Variant(Array({5})), Variant(Array({1.0})), 1, 1, 0, 0},
	    {Variant(Array({Dictionary()})), Variant(Array({Dictionary()})), 0, 1, 0, 1},
	    {Variant(1), Variant("1"), -1, -1, -1, -1},
	    {Variant(Color()), Variant(Color()), -1, -1, -1, -1},
	    {Variant(), Variant(), -1, -1, -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.a.stringify().utf8().get_data());
		EXPECT_EQ(evaluate(Variant::OP_LESS, c.a, c.b), c.less);
		EXPECT_EQ(evaluate(Variant::OP_LESS_EQUAL, c.a, c.b), c.less_equal);
		EXPECT_EQ(evaluate(Variant::OP_GREATER, c.a, c.b), c.greater);
		EXPECT_EQ(evaluate(Variant::OP_GREATER_EQUAL, c.a, c.b), c.greater_equal);
	}
	EXPECT_EQ(evaluate(Variant::OP_LESS, Variant(StringName()), Variant(StringName("z"))), 1);
}

TEST(VariantOperatorTest, TableEntryPointsCheckTheirRanges) {
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_EQUAL, Variant::INT, Variant::FLOAT), Variant::BOOL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_LESS, Variant::COLOR, Variant::COLOR), Variant::NIL);
	EXPECT_NE(Variant::get_validated_operator_evaluator(Variant::OP_LESS, Variant::INT, Variant::INT), nullptr);
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_BIT_OR), "|");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_NEGATE), "unary-");

	ErrorCapture capture;
	Variant result = true;
	bool valid = true;
	Variant::evaluate(Variant::Operator(25), Variant(1), Variant(1), result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(result.get_type(), Variant::BOOL);
	EXPECT_EQ(Variant::get_operator_name(Variant::Operator(25)), "");
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_EQUAL, Variant::INT, Variant::VARIANT_MAX), nullptr);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25).");
	EXPECT_EQ(capture.reports[0].function, "evaluate");
	EXPECT_EQ(capture.reports[2].error, "Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST(VariantOperatorTest, ValidatedAndPointerFormsAgree) {
	const Variant a = 2;
	const Variant b = 3.5;
	Variant result = false;
	Variant::get_validated_operator_evaluator(Variant::OP_LESS, Variant::INT, Variant::FLOAT)(&a, &b, &result);
	EXPECT_TRUE(bool(result));
	const int64_t left = 2;
	const double right = 3.5;
	bool out = false;
	Variant::get_ptr_operator_evaluator(Variant::OP_GREATER, Variant::INT, Variant::FLOAT)(&left, &right, &out);
	EXPECT_FALSE(out);
}

} // namespace test_variant_op
