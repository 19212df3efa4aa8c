#include "core/variant/variant.h"

#include "tests/core/object/test_objects.h"
#include "tests/core/variant/test_variant_op_forms.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_variant_op_membership {

using namespace variant_op_forms;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const float NaNf = std::numeric_limits<float>::quiet_NaN();

// Answers one property of its own and counts the reads.
class PropertyNode : public Object {
	VNCLASS(PropertyNode, Object);

public:
	mutable int reads = 0;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		reads++;
		if (p_name == StringName("speed")) {
			r_ret = 3;
			return true;
		}
		return false;
	}
};

// "in" through all three forms: 1 true, 0 false, -1 an invalid operation.
int in(const Variant &p_a, const Variant &p_b) {
	const Outcome outcome = general(Variant::OP_IN, p_a, p_b);
	if (!outcome.valid) {
		EXPECT_EQ(outcome.value.get_type(), Variant::NIL);
		return -1;
	}
	EXPECT_EQ(outcome.value.get_type(), Variant::BOOL);
	const bool value = outcome.value;
	EXPECT_EQ(bool(validated(Variant::OP_IN, p_a, p_b)), value) << describe(Variant::OP_IN, p_a, p_b) << " (validated)";
	EXPECT_EQ(bool(pointer(Variant::OP_IN, p_a, p_b)), value) << describe(Variant::OP_IN, p_a, p_b) << " (pointer)";
	return value ? 1 : 0;
}

struct Case {
	Variant a, b;
	int found;
};

void expect_found(std::initializer_list<Case> p_cases) {
	for (const Case &c : p_cases) {
		EXPECT_EQ(in(c.a, c.b), c.found) << describe(Variant::OP_IN, c.a, c.b);
	}
}

TEST(VariantOpMembershipTest, TextInText) {
	expect_found({
	    {"b", "abc", 1},
	    {"abd", "abc", 0},
	    {"B", "abc", 0},
	    {"abc", "ab", 0},
	    {"", "abc", 0},
	    {"", "", 0},
	    {StringName("bc"), "abcd", 1},
	    {"bc", StringName("abcd"), 1},
	    {StringName("cd"), StringName("abcd"), 1},
	    {1, "1", -1},
	    {NodePath("a"), "a", -1},
	});
}

TEST(VariantOpMembershipTest, NumbersInPackedArraysConvertTheLeftOperandOnce) {
	expect_found({
	    {1, PackedByteArray({1}), 1},
	    {257, PackedByteArray({1}), 1},
	    {-1, PackedByteArray({255}), 1},
	    {-1.0, PackedByteArray({255}), 0},
	    {1.9, PackedByteArray({1}), 1},
	    {256.0, PackedByteArray({0}), 0},
	    {NaN, PackedByteArray({0}), 1},
	    {int64_t(4294967296), PackedInt32Array({0}), 1},
	    {2.5, PackedInt32Array({2}), 1},
	    {1e20, PackedInt32Array({2147483647}), 1},
	    {2.5, PackedInt64Array({2}), 1},
	    {3, PackedInt64Array({2}), 0},
	    {-1e300, PackedInt64Array({std::numeric_limits<int64_t>::min()}), 1},
	    {0.1, PackedFloat32Array({0.1f}), 1},
	    {16777217, PackedFloat32Array({16777216.0f}), 1},
	    {NaN, PackedFloat64Array({NaN}), 0},
	    {-0.0, PackedFloat64Array({0.0}), 1},
	    {2, PackedFloat64Array({1.0, 2.0}), 1},
	    {1, PackedFloat64Array(), 0},
	    {true, PackedInt32Array({1}), -1},
	    {"1", PackedInt32Array({1}), -1},
	});
}

TEST(VariantOpMembershipTest, TextAndVectorsInTheirPackedArrays) {
	expect_found({
	    {"", PackedStringArray({"x", ""}), 1},
	    {"A", PackedStringArray({"a"}), 0},
	    {StringName("a"), PackedStringArray({"a"}), 1},
	    {Vector2(1, 2), PackedVector2Array({Vector2(1, 2.001f)}), 0},
	    {Vector2(1, 2), PackedVector2Array({Vector2(), Vector2(1, 2)}), 1},
	    {Vector3(NaNf, 0, 0), PackedVector3Array({Vector3(NaNf, 0, 0)}), 0},
	    {Vector4(1, 2, 3, 4), PackedVector4Array({Vector4(1, 2, 3, 4)}), 1},
	    {Color(1, 0, 0), PackedColorArray({Color(1, 0, 0, 0.5)}), 0},
	    {Vector2i(1, 2), PackedVector2Array({Vector2(1, 2)}), -1},
	});
}

TEST(VariantOpMembershipTest, ValuesAmongDictionaryKeys) {
	Dictionary keys;
	keys[StringName("a")] = 1;
	keys[1] = 2;
	keys[NaN] = 3;
	keys[Variant()] = 4;
	keys[Vector3(1, 2, 3)] = 5;
	expect_found({
	    {"a", keys, 1},
	    {StringName("a"), keys, 1},
	    {1.0, keys, 0},
	    {1, keys, 1},
	    {NaN, keys, 1},
	    {Variant(), keys, 1},
	    {Vector3(1, 2, 3), keys, 1},
	    {Transform3D(), keys, 0},
	    {PackedInt32Array(), keys, 0},
	    {1, Dictionary(), 0},
	});

	Dictionary by_string;
	by_string["a"] = 1;
	EXPECT_EQ(in(StringName("a"), by_string), 1);

	// A typed dictionary converts what it can and refuses the rest.
	Dictionary ints;
	ints.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	ints[1] = true;
	EXPECT_EQ(in(1.0, ints), 1);
	ErrorCapture capture;
	const Outcome refused = general(Variant::OP_IN, "x", ints);
	EXPECT_TRUE(refused.valid);
	EXPECT_EQ(refused.value, Variant(false));
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports.back().error, "Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false");
}

TEST(VariantOpMembershipTest, ValuesInArraysMatchByTheArraySearch) {
	Array nested_nan({Array({NaN})});
	const Variant self = Array({NaN});
	TestNode *node = memnew(TestNode);
	Dictionary entry;
	entry["k"] = Array({1});
	Dictionary same_entry;
	same_entry["k"] = Array({1});
	expect_found({
	    {1, Array(), 0},
	    {1, Array({1.0}), 0},
	    {1.0, Array({1}), 0},
	    {NaN, Array({NaN}), 1},
	    {Array({NaN}), nested_nan, 0},
	    {self, Array({self}), 1},
	    {"a", Array({StringName("a")}), 1},
	    {StringName("a"), Array({"a"}), 1},
	    {StringName(), Array({""}), 1},
	    {StringName(), Array({"x"}), 0},
	    {Variant(), Array({Variant()}), 1},
	    {Variant(), Array({Variant(static_cast<Object *>(nullptr))}), 0},
	    {NodePath("a"), Array({"a"}), 0},
	    {Array({1, 2}), Array({3, Array({1, 2})}), 1},
	    {same_entry, Array({entry}), 1},
	    {true, Array({false, true}), 1},
	    {Vector2(NaNf, 1), Array({Vector2(NaNf, 1)}), 1},
	    {Transform2D(), Array({Transform2D()}), 1},
	    {PackedByteArray({1}), Array({PackedByteArray({1})}), 1},
	    {Callable(node, "m"), Array({Callable(node, "m")}), 1},
	    {Variant(node), Array({1, Variant(node)}), 1},
	    {Variant(node), Array({Variant()}), 0},
	});
	memdelete(node);

	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	floats.push_back(1.0);
	EXPECT_EQ(in(1, floats), 1);
	Array strings;
	strings.set_typed(Variant::STRING, StringName(), Variant());
	strings.push_back("a");
	EXPECT_EQ(in(NodePath("a"), strings), 1);

	Array read_only({1});
	read_only.make_read_only();
	EXPECT_EQ(in(1, read_only), 1);
	EXPECT_TRUE(read_only.is_read_only());
}

TEST(VariantOpMembershipTest, ATypedArrayRefusingTheValueAnswersFalseAndReportsTwice) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	ErrorCapture capture;
	const Outcome outcome = general(Variant::OP_IN, "x", ints);
	EXPECT_TRUE(outcome.valid);
	EXPECT_EQ(outcome.value, Variant(false));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "_internal_validate");
	EXPECT_EQ(capture.reports[0].message, "Attempted to find a variable of type 'String' into a TypedArray of type 'int'.");
	EXPECT_EQ(capture.reports[1].function, "find");

	// An empty array answers at once, without validating.
	Array empty_ints;
	empty_ints.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_EQ(general(Variant::OP_IN, "x", empty_ints).value, Variant(false));
	EXPECT_EQ(capture.count(), 2u);
}

TEST(VariantOpMembershipTest, NamesInObjectsAreReadableProperties) {
	PropertyNode *node = memnew(PropertyNode);
	const Variant object = node;
	EXPECT_EQ(in("speed", object), 1);
	EXPECT_EQ(in(StringName("speed"), object), 1);
	EXPECT_EQ(in("script", object), 1);
	EXPECT_EQ(in("missing", object), 0);
	EXPECT_GT(node->reads, 0);
	EXPECT_EQ(in(NodePath("speed"), object), -1);
	memdelete(node);

	// No live object: the general form fails, the validated one reports.
	ErrorCapture capture;
	for (const Variant &base : {object, Variant(static_cast<Object *>(nullptr))}) {
		expect_failure(Variant::OP_IN, "speed", base, "Invalid base object for 'in'");
		EXPECT_EQ(validated(Variant::OP_IN, "speed", base), Variant(false));
	}
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "validated_evaluate");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "Invalid base object for 'in'.");
	// The raw form given no object answers false.
	EXPECT_EQ(pointer(Variant::OP_IN, "speed", Variant(static_cast<Object *>(nullptr))), Variant(false));
}

} // namespace test_variant_op_membership
