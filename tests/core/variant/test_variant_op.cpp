#include "core/variant/variant.h"

#include "core/variant/variant_internal.h"
#include "tests/core/variant/test_variant_op_forms.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_variant_op {

using namespace variant_op_forms;

TEST(VariantOperatorTableTest, EveryOperatorHasItsRegisteredPairsWithAllThreeForms) {
	const int expected[Variant::OP_MAX] = {
	    119, 119, 15, 14, 15, 14,      // comparisons
	    27, 12, 74, 33, 11, 11, 85, 4, // arithmetic
	    1, 1, 1, 1, 1, 1,              // shifts and bitwise
	    24, 25, 24, 39, 100,           // logic and membership
	};
	int total = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		int registered = 0;
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Operator o = Variant::Operator(op);
				const Variant::Type ta = Variant::Type(a);
				const Variant::Type tb = Variant::Type(b);
				const bool exists = Variant::get_operator_return_type(o, ta, tb) != Variant::NIL;
				EXPECT_EQ(Variant::get_validated_operator_evaluator(o, ta, tb) != nullptr, exists) << op << " " << a << " " << b;
				EXPECT_EQ(Variant::get_ptr_operator_evaluator(o, ta, tb) != nullptr, exists) << op << " " << a << " " << b;
				registered += exists;
			}
		}
		EXPECT_EQ(registered, expected[op]) << Variant::get_operator_name(Variant::Operator(op)).utf8().get_data();
		total += registered;
	}
	EXPECT_EQ(total, 771);
}

TEST(VariantOperatorTableTest, UnaryOperatorsTakeOnlyNilOnTheRight) {
	for (Variant::Operator op : {Variant::OP_NEGATE, Variant::OP_POSITIVE, Variant::OP_BIT_NEGATE, Variant::OP_NOT}) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 1; b < Variant::VARIANT_MAX; b++) {
				EXPECT_EQ(Variant::get_operator_return_type(op, Variant::Type(a), Variant::Type(b)), Variant::NIL) << op << " " << a << " " << b;
			}
		}
	}
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_NEGATE, Variant::INT, Variant::NIL), Variant::INT);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_OR, Variant::NIL, Variant::NIL), Variant::BOOL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_AND, Variant::NIL, Variant::NIL), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_XOR, Variant::NIL, Variant::NIL), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::INT, Variant::FLOAT), Variant::FLOAT);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::FLOAT, Variant::INT), Variant::FLOAT);
	EXPECT_NE(Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::FLOAT),
	          Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::FLOAT, Variant::INT));
}

TEST(VariantOperatorTableTest, OperatorNames) {
	const char *const names[Variant::OP_MAX] = {"==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "unary-", "unary+", "%",
	                                            "**", "<<", ">>", "&", "|", "^", "~", "and", "or", "xor", "not", "in"};
	for (int op = 0; op < Variant::OP_MAX; op++) {
		EXPECT_EQ(Variant::get_operator_name(Variant::Operator(op)), String(names[op]));
	}
}

TEST(VariantOperatorTableTest, AnInvalidOperationLeavesNilWithoutAReport) {
	ErrorCapture capture;
	Variant result = String("held");
	bool valid = true;
	Variant::evaluate(Variant::OP_ADD, 1, "1", result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_NEGATE, Variant::INT, Variant::INT), nullptr);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantOperatorTableTest, EntryPointsReportIndicesOutOfRange) {
	ErrorCapture capture;
	Variant result = true;
	bool valid = true;
	Variant::evaluate(Variant::Operator(25), 1, 1, result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::VARIANT_MAX, Variant::INT), Variant::NIL);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_EQUAL, Variant::INT, Variant::VARIANT_MAX), nullptr);
	EXPECT_EQ(Variant::get_ptr_operator_evaluator(Variant::OP_MAX, Variant::INT, Variant::INT), nullptr);
	EXPECT_EQ(Variant::get_operator_name(Variant::Operator(25)), "");
	const std::vector<std::string> expected = {
	    "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25).",
	    "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
	    "Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
	    "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25).",
	    "Index p_op = 25 is out of bounds (OP_MAX = 25).",
	};
	EXPECT_EQ(capture.errors(), expected);
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports[0].function, "evaluate");
	EXPECT_EQ(capture.reports[1].function, "get_operator_return_type");
	EXPECT_EQ(capture.reports[2].function, "get_validated_operator_evaluator");
	EXPECT_EQ(capture.reports[3].function, "get_ptr_operator_evaluator");
	EXPECT_EQ(capture.reports[4].function, "get_operator_name");
}

TEST(VariantOperatorTableTest, GeneralFormsPrepareTheirResult) {
	// A pooled result of the return type keeps its block.
	Variant result = Transform2D(1, 2, 3, 4, 5, 6);
	const Transform2D *block = &VariantInternal::get<Transform2D>(result);
	bool valid = false;
	Variant::evaluate(Variant::OP_MULTIPLY, Transform2D(), Transform2D(), result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(&VariantInternal::get<Transform2D>(result), block);
	EXPECT_EQ(Transform2D(result), Transform2D());

	// Another type makes way for a new block.
	Variant from_int = 5;
	Variant::evaluate(Variant::OP_MULTIPLY, Transform2D(), Transform2D(), from_int, valid);
	EXPECT_EQ(from_int.get_type(), Variant::TRANSFORM2D);
	EXPECT_EQ(Transform2D(from_int), Transform2D());

	// A packed result always gets a holder of its own.
	Variant packed = PackedInt32Array({7});
	const Variant sharer = packed;
	Variant::evaluate(Variant::OP_ADD, PackedInt32Array({1}), PackedInt32Array({2}), packed, valid);
	EXPECT_EQ(PackedInt32Array(packed), PackedInt32Array({1, 2}));
	EXPECT_EQ(PackedInt32Array(sharer), PackedInt32Array({7}));
	EXPECT_NE(VariantInternal::get_packed_array_ref(packed), VariantInternal::get_packed_array_ref(sharer));
}

TEST(VariantOperatorTableTest, FormsAgreeOnEveryNumericPair) {
	const Variant values[] = {Variant(), true, -3, 7, 0, 2.5, -0.0, 1e300};
	for (int op = 0; op < Variant::OP_MAX; op++) {
		if (op == Variant::OP_IN) {
			continue;
		}
		for (const Variant &a : values) {
			for (const Variant &b : values) {
				const Variant::Operator o = Variant::Operator(op);
				if (Variant::get_operator_return_type(o, a.get_type(), b.get_type()) == Variant::NIL) {
					continue;
				}
				const Outcome outcome = general(o, a, b);
				if (!outcome.valid) {
					continue; // zero divisors: their own test
				}
				SCOPED_TRACE(describe(o, a, b));
				EXPECT_TRUE(same(validated(o, a, b), outcome.value));
				EXPECT_TRUE(same(pointer(o, a, b), outcome.value));
			}
		}
	}
}

// A script writes a result over one of its own operands (a = a + b). The
// general form must read the operands before it replaces the result's
// payload, also when the result changes type or needs a holder of its own.
TEST(VariantOperatorTableTest, GeneralFormMayWriteOverAnOperand) {
	struct AliasCase {
		Variant::Operator op;
		Variant left, right, expected;
	};
	const AliasCase cases[] = {
	    {Variant::OP_ADD, 2, 1.5, 3.5},
	    {Variant::OP_MULTIPLY, 3, 0.5, 1.5},
	    {Variant::OP_MULTIPLY, Vector2i(2, 3), 0.5, Vector2(1, 1.5)},
	    {Variant::OP_ADD, 2, 5, 7},
	    {Variant::OP_ADD, String("ab"), StringName("cd"), String("abcd")},
	    {Variant::OP_ADD, PackedInt32Array({1, 2}), PackedInt32Array({3}), PackedInt32Array({1, 2, 3})},
	    {Variant::OP_MULTIPLY, PackedVector2Array({Vector2(1, 2)}), Transform2D(), PackedVector2Array({Vector2(1, 2)})},
	};
	for (const AliasCase &c : cases) {
		SCOPED_TRACE(describe(c.op, c.left, c.right));
		Variant left = c.left;
		bool valid = false;
		Variant::evaluate(c.op, left, c.right, left, valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(same(left, c.expected));

		Variant right = c.right;
		Variant::evaluate(c.op, c.left, right, right, valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(same(right, c.expected));
	}
}

} // namespace test_variant_op
