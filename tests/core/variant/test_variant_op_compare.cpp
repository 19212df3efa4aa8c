#include "core/variant/variant.h"

#include "tests/core/object/test_objects.h"
#include "tests/core/variant/test_variant_op_forms.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_variant_op_compare {

using namespace variant_op_forms;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const float NaNf = std::numeric_limits<float>::quiet_NaN();

// The operator's answer through all three forms: 1 true, 0 false, -1 an
// invalid operation.
int answer(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	const Outcome outcome = general(p_op, p_a, p_b);
	if (!outcome.valid) {
		EXPECT_EQ(outcome.value.get_type(), Variant::NIL);
		return -1;
	}
	EXPECT_EQ(outcome.value.get_type(), Variant::BOOL);
	const bool value = outcome.value;
	EXPECT_EQ(bool(validated(p_op, p_a, p_b)), value) << describe(p_op, p_a, p_b) << " (validated)";
	EXPECT_EQ(bool(pointer(p_op, p_a, p_b)), value) << describe(p_op, p_a, p_b) << " (pointer)";
	return value ? 1 : 0;
}

TEST(VariantOpEqualityTest, EqualityRules) {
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
	    {Variant(), Variant(Dictionary()), 0},
	    {Variant(1), Variant(1.0), 1},
	    {Variant(int64_t((1LL << 53) + 1)), Variant(double(1LL << 53)), 1},
	    {Variant(double(1LL << 53)), Variant(int64_t((1LL << 53) + 1)), 1},
	    {Variant(NaN), Variant(NaN), 0},
	    {Variant(0.0), Variant(-0.0), 1},
	    {Variant(Vector2(NaNf, 0)), Variant(Vector2(NaNf, 0)), 0},
	    {Variant(Rect2i(1, 2, 3, 4)), Variant(Rect2i(1, 2, 3, 4)), 1},
	    {Variant(Transform3D()), Variant(Transform3D(Basis(), Vector3(0, 0, 1))), 0},
	    {Variant(Projection()), Variant(Projection()), 1},
	    {Variant("abc"), Variant(StringName("abc")), 1},
	    {Variant(StringName("abc")), Variant("abc"), 1},
	    {Variant(""), Variant(StringName()), 1},
	    {Variant(StringName()), Variant(StringName()), 1},
	    {Variant("A"), Variant("a"), 0},
	    {Variant(NodePath("a/b:c")), Variant(NodePath("a/b:c")), 1},
	    {Variant(NodePath("a/b")), Variant(NodePath("/a/b")), 0},
	    {Variant(RID::from_uint64(3)), Variant(RID::from_uint64(3)), 1},
	    {Variant(Array({1})), Variant(Array({1.0})), 0},
	    {Variant(Array({NaN})), Variant(Array({NaN})), 0},
	    {Variant(Array({Vector2(NaNf, 0)})), Variant(Array({Vector2(NaNf, 0)})), 1},
	    {Variant(PackedFloat32Array({0.0f})), Variant(PackedFloat32Array({-0.0f})), 0},
	    {Variant(PackedVector2Array({Vector2(0, 0)})), Variant(PackedVector2Array({Vector2(-0.0f, 0)})), 1},
	    {Variant(PackedStringArray({"a"})), Variant(PackedStringArray({"a"})), 1},
	    {Variant(PackedByteArray({1})), Variant(PackedByteArray({1, 2})), 0},
	    {Variant(PackedInt64Array()), Variant(PackedInt64Array()), 1},
	    {Variant(1), Variant("1"), -1},
	    {Variant(true), Variant(1), -1},
	    {Variant(Vector2()), Variant(Vector2i()), -1},
	    {Variant("a"), Variant(NodePath("a")), -1},
	    {Variant(Array()), Variant(PackedInt32Array()), -1},
	    {Variant(PackedInt32Array()), Variant(PackedInt64Array()), -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(describe(Variant::OP_EQUAL, c.a, c.b));
		EXPECT_EQ(answer(Variant::OP_EQUAL, c.a, c.b), c.equal);
		EXPECT_EQ(answer(Variant::OP_NOT_EQUAL, c.a, c.b), c.equal < 0 ? -1 : 1 - c.equal);
	}

	// Byte-wise float arrays equal themselves with a NaN; component-wise
	// vector arrays do not; an Array is equal to itself by shared data.
	const Variant nan_floats = PackedFloat64Array({NaN});
	EXPECT_EQ(answer(Variant::OP_EQUAL, nan_floats, nan_floats), 1);
	EXPECT_EQ(answer(Variant::OP_NOT_EQUAL, nan_floats, nan_floats), 0);
	const Variant nan_vectors = PackedVector2Array({Vector2(NaNf, 0)});
	EXPECT_EQ(answer(Variant::OP_EQUAL, nan_vectors, nan_vectors), 0);
	EXPECT_EQ(answer(Variant::OP_NOT_EQUAL, nan_vectors, nan_vectors), 1);
	const Variant self = Array({NaN});
	EXPECT_EQ(answer(Variant::OP_EQUAL, self, self), 1);
	EXPECT_EQ(answer(Variant::OP_NOT_EQUAL, self, self), 0);
}

TEST(VariantOpEqualityTest, DictionariesIgnoreOrderAndMatchNamesWithStrings) {
	Dictionary ab;
	ab["a"] = 1;
	ab["b"] = 2;
	Dictionary ba;
	ba["b"] = 2;
	ba["a"] = 1;
	Dictionary named;
	named[StringName("a")] = 1;
	named["b"] = 2;
	Dictionary other_value;
	other_value["a"] = 1;
	other_value["b"] = 2.0;
	EXPECT_EQ(answer(Variant::OP_EQUAL, ab, ba), 1);
	EXPECT_EQ(answer(Variant::OP_EQUAL, ab, named), 1);
	EXPECT_EQ(answer(Variant::OP_EQUAL, ab, other_value), 0);
}

TEST(VariantOpEqualityTest, NestingPastTheLimitCountsAsEqualAndIsReported) {
	auto nest = [](const Variant &p_leaf) {
		Variant value = Array({p_leaf});
		for (int i = 0; i < 51; i++) {
			value = Array({value});
		}
		return value;
	};
	ErrorCapture capture;
	EXPECT_EQ(general(Variant::OP_EQUAL, nest(1), nest(2)).value, Variant(true));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
}

TEST(VariantOpEqualityTest, ObjectsCompareByLiveObject) {
	TestNode *node = memnew(TestNode);
	TestNode *other = memnew(TestNode);
	const Variant live = node;
	EXPECT_EQ(answer(Variant::OP_EQUAL, live, Variant()), 0);
	EXPECT_EQ(answer(Variant::OP_EQUAL, Variant(), live), 0);
	EXPECT_EQ(answer(Variant::OP_EQUAL, live, Variant(node)), 1);
	EXPECT_EQ(answer(Variant::OP_EQUAL, live, Variant(other)), 0);
	EXPECT_EQ(answer(Variant::OP_EQUAL, Variant(static_cast<Object *>(nullptr)), Variant()), 1);
	memdelete(other);
	memdelete(node);

	// A freed object is no object; only the raw form still sees the pointer.
	ErrorCapture capture;
	EXPECT_EQ(general(Variant::OP_EQUAL, live, Variant()).value, Variant(true));
	EXPECT_EQ(general(Variant::OP_EQUAL, Variant(), live).value, Variant(true));
	EXPECT_EQ(general(Variant::OP_EQUAL, live, Variant(static_cast<Object *>(nullptr))).value, Variant(true));
	EXPECT_EQ(validated(Variant::OP_NOT_EQUAL, live, Variant()), Variant(false));
	EXPECT_EQ(pointer(Variant::OP_EQUAL, live, Variant()), Variant(false));
	EXPECT_EQ(pointer(Variant::OP_NOT_EQUAL, live, Variant()), Variant(true));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantOpEqualityTest, CallablesAndSignalsCompareByTarget) {
	TestNode *node = memnew(TestNode);
	EXPECT_EQ(answer(Variant::OP_EQUAL, Callable(node, "a"), Callable(node, "a")), 1);
	EXPECT_EQ(answer(Variant::OP_EQUAL, Callable(node, "a"), Callable(node, "b")), 0);
	EXPECT_EQ(answer(Variant::OP_EQUAL, Signal(node, "s"), Signal(node, "s")), 1);
	EXPECT_EQ(answer(Variant::OP_EQUAL, Signal(node, "s"), Signal(ObjectID(), "s")), 0);
	memdelete(node);
}

TEST(VariantOpOrderingTest, OrderingRules) {
	struct Case {
		Variant a, b;
		int less, less_equal, greater, greater_equal;
	};
	const Case cases[] = {
	    {Variant(false), Variant(true), 1, -1, 0, -1},
	    {Variant(true), Variant(false), 0, -1, 1, -1},
	    {Variant(NaN), Variant(1.0), 0, 0, 0, 0},
	    {Variant(NaN), Variant(1), 0, 0, 0, 0},
	    {Variant(1), Variant(NaN), 0, 0, 0, 0},
	    {Variant(0.0), Variant(-0.0), 0, 1, 0, 1},
	    {Variant(int64_t(9007199254740993)), Variant(int64_t(9007199254740992)), 0, 0, 1, 1},
	    {Variant(2), Variant(2.5), 1, 1, 0, 0},
	    {Variant("ab"), Variant("abc"), 1, 1, 0, 0},
	    {Variant("abc"), Variant("abd"), 1, 1, 0, 0},
	    {Variant(""), Variant("a"), 1, 1, 0, 0},
	    {Variant("a"), Variant(""), 0, 0, 1, 1},
	    {Variant("B"), Variant("a"), 1, 1, 0, 0},
	    {Variant(Vector2(1, 5)), Variant(Vector2(2, 0)), 1, 1, 0, 0},
	    {Variant(Vector2(1, 5)), Variant(Vector2(1, 5)), 0, 1, 0, 1},
	    {Variant(Vector2(NaNf, 0)), Variant(Vector2(1, 0)), 0, 0, 0, 0},
	    {Variant(Vector3(NaNf, 0, 0)), Variant(Vector3(1, 0, 0)), 0, 0, 0, 0},
	    {Variant(Vector2i(-1, 0)), Variant(Vector2i(0, 0)), 1, 1, 0, 0},
	    {Variant(Vector4i(1, 2, 3, 4)), Variant(Vector4i(1, 2, 3, 5)), 1, 1, 0, 0},
	    {Variant(RID()), Variant(RID::from_uint64(1)), 1, 1, 0, 0},
	    {Variant(RID::from_uint64(uint64_t(1) << 63)), Variant(RID::from_uint64(1)), 0, 0, 1, 1},
	    {Variant(Array({1, 2})), Variant(Array({1, 3})), 1, 1, 0, 0},
	    {Variant(Array({1, 2})), Variant(Array({1, 2, 0})), 1, 1, 0, 0},
	    {Variant(Array({5})), Variant(Array({1.0})), 1, 1, 0, 0},
	    {Variant(Array({Dictionary()})), Variant(Array({Dictionary()})), 0, 1, 0, 1},
	    {Variant(Array({NaN})), Variant(Array({1.0})), 0, 1, 0, 1},
	    {Variant(1), Variant("1"), -1, -1, -1, -1},
	    {Variant("a"), Variant(StringName("a")), -1, -1, -1, -1},
	    {Variant(true), Variant(1), -1, -1, -1, -1},
	    {Variant(Color()), Variant(Color()), -1, -1, -1, -1},
	    {Variant(), Variant(), -1, -1, -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(describe(Variant::OP_LESS, c.a, c.b));
		EXPECT_EQ(answer(Variant::OP_LESS, c.a, c.b), c.less);
		EXPECT_EQ(answer(Variant::OP_LESS_EQUAL, c.a, c.b), c.less_equal);
		EXPECT_EQ(answer(Variant::OP_GREATER, c.a, c.b), c.greater);
		EXPECT_EQ(answer(Variant::OP_GREATER_EQUAL, c.a, c.b), c.greater_equal);
	}
}

TEST(VariantOpOrderingTest, NamesOrderByIdentityWithTheEmptyNameFirst) {
	const StringName a("order_a");
	const StringName b("order_b");
	EXPECT_EQ(answer(Variant::OP_LESS, StringName(), a), 1);
	EXPECT_EQ(answer(Variant::OP_GREATER, a, StringName()), 1);
	EXPECT_EQ(answer(Variant::OP_LESS_EQUAL, a, a), 1);
	EXPECT_EQ(answer(Variant::OP_LESS, a, a), 0);
	// Whichever way the two order, exactly one of them is first.
	EXPECT_NE(answer(Variant::OP_LESS, a, b), answer(Variant::OP_LESS, b, a));
}

TEST(VariantOpLogicTest, AndOrXorTakeTheTruthOfBothOperands) {
	struct Case {
		Variant a, b;
		int and_, or_, xor_;
	};
	const Case cases[] = {
	    {Variant(), Variant(), -1, 0, -1},
	    {Variant(), Variant(5), 0, 1, 1},
	    {Variant(), Variant(true), 0, 1, 1},
	    {Variant(-0.0), Variant(false), 0, 0, 0},
	    {Variant(NaN), Variant(true), 1, 1, 0},
	    {Variant(5), Variant(7), 1, 1, 0},
	    {Variant(0), Variant(2.5), 0, 1, 1},
	    {Variant(3), Variant(0.0), 0, 1, 1},
	    {Variant(std::numeric_limits<double>::infinity()), Variant(1), 1, 1, 0},
	    {Variant(static_cast<Object *>(nullptr)), Variant(true), 0, 1, 1},
	    {Variant(true), Variant("text"), -1, -1, -1},
	    {Variant(Vector2()), Variant(true), -1, -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(describe(Variant::OP_AND, c.a, c.b));
		EXPECT_EQ(answer(Variant::OP_AND, c.a, c.b), c.and_);
		EXPECT_EQ(answer(Variant::OP_OR, c.a, c.b), c.or_);
		EXPECT_EQ(answer(Variant::OP_XOR, c.a, c.b), c.xor_);
	}
}

TEST(VariantOpLogicTest, ObjectsAreTrueWhileAlive) {
	TestNode *node = memnew(TestNode);
	const Variant object = node;
	EXPECT_EQ(answer(Variant::OP_AND, object, true), 1);
	EXPECT_EQ(answer(Variant::OP_NOT, object, Variant()), 0);
	memdelete(node);

	ErrorCapture capture;
	EXPECT_EQ(general(Variant::OP_OR, object, false).value, Variant(false));
	EXPECT_EQ(validated(Variant::OP_OR, object, false), Variant(false));
	EXPECT_EQ(general(Variant::OP_NOT, object, Variant()).value, Variant(true));
	// The raw form sees only the stored pointer.
	EXPECT_EQ(pointer(Variant::OP_OR, object, false), Variant(true));
	EXPECT_EQ(pointer(Variant::OP_NOT, object, Variant()), Variant(false));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantOpLogicTest, NotAnswersWhetherAValueIsItsTypesDefault) {
	Array typed_empty;
	typed_empty.set_typed(Variant::INT, StringName(), Variant());
	typed_empty.make_read_only();
	TestNode *node = memnew(TestNode);
	struct Case {
		Variant value;
		bool is_default;
	};
	const Case cases[] = {
	    {Variant(), true},
	    {Variant(false), true},
	    {Variant(2), false},
	    {Variant(-0.0), true},
	    {Variant(NaN), false},
	    {Variant(""), true},
	    {Variant(" "), false},
	    {Variant(Vector2i()), true},
	    {Variant(Vector3(0, NaNf, 0)), false},
	    {Variant(Rect2(0, 0, 0, 1)), false},
	    {Variant(Transform2D()), true},
	    {Variant(Transform2D(0, 0, 0, 0, 0, 0)), false},
	    {Variant(Plane()), true},
	    {Variant(Quaternion()), true},
	    {Variant(Quaternion(0, 0, 0, 0)), false},
	    {Variant(AABB()), true},
	    {Variant(Basis()), true},
	    {Variant(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0)), false},
	    {Variant(Transform3D()), true},
	    {Variant(Projection()), true},
	    {Variant(Color(0, 0, 0, 1)), true},
	    {Variant(Color(0, 0, 0, 0)), false},
	    {Variant(StringName("")), true},
	    {Variant(StringName("x")), false},
	    {Variant(NodePath("")), true},
	    {Variant(NodePath("x")), false},
	    {Variant(RID()), true},
	    {Variant(Callable()), true},
	    {Variant(Callable(node, "method")), false},
	    {Variant(Signal()), true},
	    {Variant(Dictionary()), true},
	    {Variant(Array()), true},
	    {Variant(typed_empty), true},
	    {Variant(Array({Variant()})), false},
	    {Variant(PackedByteArray()), true},
	    {Variant(PackedVector4Array({Vector4()})), false},
	    {Variant(static_cast<Object *>(nullptr)), true},
	    {Variant(node), false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value.stringify().utf8().get_data());
		EXPECT_EQ(answer(Variant::OP_NOT, c.value, Variant()), c.is_default ? 1 : 0);
		EXPECT_EQ(c.value.booleanize(), !c.is_default);
	}
	memdelete(node);
}

TEST(VariantOpLogicTest, ConstantAnswersShareOneEvaluatorPerForm) {
	auto validated_of = [](Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b) {
		return Variant::get_validated_operator_evaluator(p_op, p_a, p_b);
	};
	auto pointer_of = [](Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b) {
		return Variant::get_ptr_operator_evaluator(p_op, p_a, p_b);
	};
	EXPECT_EQ(validated_of(Variant::OP_EQUAL, Variant::NIL, Variant::NIL), validated_of(Variant::OP_NOT, Variant::NIL, Variant::NIL));
	EXPECT_EQ(validated_of(Variant::OP_EQUAL, Variant::NIL, Variant::NIL), validated_of(Variant::OP_NOT_EQUAL, Variant::INT, Variant::NIL));
	EXPECT_EQ(pointer_of(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL), pointer_of(Variant::OP_OR, Variant::NIL, Variant::NIL));
	EXPECT_EQ(pointer_of(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL), pointer_of(Variant::OP_EQUAL, Variant::NIL, Variant::ARRAY));
	EXPECT_NE(validated_of(Variant::OP_EQUAL, Variant::NIL, Variant::NIL), validated_of(Variant::OP_EQUAL, Variant::NIL, Variant::ARRAY));
}

} // namespace test_variant_op_compare
