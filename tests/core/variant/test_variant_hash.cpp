#include "core/variant/variant.h"

#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_variant_hash {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const float NaNf = std::numeric_limits<float>::quiet_NaN();

TEST(VariantHashTest, WorkedValues) {
	struct Case {
		Variant value;
		uint32_t hash;
	};
	const Case cases[] = {
	    {Variant(0), 720020139u},
	    {Variant(1), 357654460u},
	    {Variant(0.0), 546098158u},
	    {Variant(-0.0), 546098158u},
	    {Variant(1.0), 3617861189u},
	    {Variant("abc"), 193485963u},
	    {Variant(Vector2(1, 2)), 4195279070u},
	    {Variant(Array()), 4100093049u},
	    {Variant(Array({1})), 1008395022u},
	    {Variant(PackedByteArray()), 546098158u},
	    {Variant(PackedInt32Array()), 546098158u},
	    {Variant(PackedInt64Array()), 546098158u},
	    {Variant(PackedFloat64Array()), 546098158u},
	    {Variant(PackedFloat32Array()), 873697370u},
	    {Variant(PackedStringArray()), 133200997u},
	    {Variant(PackedVector2Array()), 133200997u},
	    {Variant(PackedColorArray()), 133200997u},
	    {Variant(), 0u},
	    {Variant(true), 1u},
	    {Variant(StringName()), 5381u},
	    {Variant(NodePath()), 0u},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.hash(), c.hash) << c.value.stringify().utf8().get_data();
	}
	EXPECT_EQ(Array().hash(), 0xF4627479u);
}

TEST(VariantHashTest, EqualUnderSemanticComparisonMeansEqualHash) {
	struct Case {
		Variant a, b;
		bool semantic_equal;
		bool plain_equal;
	};
	const Case cases[] = {
	    {Variant(0.0), Variant(-0.0), true, true},
	    {Variant(NaN), Variant(-NaN), true, false},
	    {Variant(Vector2(NaNf, 1)), Variant(Vector2(NaNf, 1)), true, true},
	    {Variant(Color(NaNf, 0, 0, 1)), Variant(Color(NaNf, 0, 0, 1)), true, true},
	    {Variant(Vector2(0.0f, 1)), Variant(Vector2(-0.0f, 1)), true, true},
	    {Variant(StringName("k")), Variant(StringName("k")), true, true},
	    {Variant(PackedFloat32Array({NaNf})), Variant(PackedFloat32Array({NaNf})), true, true},
	    {Variant(PackedVector3Array({Vector3(NaNf, 0, 0)})), Variant(PackedVector3Array({Vector3(NaNf, 0, 0)})), true, true},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.hash_compare(c.b, 0, true), c.semantic_equal);
		EXPECT_EQ(c.a.hash_compare(c.b, 0, false), c.plain_equal);
		EXPECT_EQ(c.a.hash(), c.b.hash());
	}
}

TEST(VariantHashTest, DifferentTypesAreDifferentKeys) {
	EXPECT_FALSE(Variant(1).hash_compare(Variant(1.0)));
	EXPECT_FALSE(Variant(String("k")).hash_compare(Variant(StringName("k"))));
	// The string-like equality joins them, and their hashes agree.
	EXPECT_TRUE(Variant::string_like_equal(Variant(String("k")), Variant(StringName("k"))));
	EXPECT_TRUE(Variant::string_like_equal(Variant(StringName("k")), Variant(String("k"))));
	EXPECT_EQ(Variant(String("k")).hash(), Variant(StringName("k")).hash());
	EXPECT_TRUE(Variant::string_like_equal(Variant(StringName()), Variant(String())));
	EXPECT_FALSE(Variant::string_like_equal(Variant(StringName()), Variant(String("x"))));
	EXPECT_FALSE(Variant::string_like_equal(Variant(1), Variant(1.0)));
}

TEST(VariantHashTest, NodePathsDifferingInAbsolutenessHashApart) {
	const uint32_t absolute = Variant(NodePath("/a/b")).hash();
	const uint32_t relative = Variant(NodePath("a/b")).hash();
	EXPECT_NE(absolute, relative);
	EXPECT_EQ(Variant(NodePath("a/b")).hash(), relative);
}

TEST(VariantHashTest, ObjectsHashByAddress) {
	TestNode *node = memnew(TestNode);
	const Variant a = node;
	const Variant b = node;
	const uint32_t before = a.hash();
	EXPECT_EQ(before, b.hash());
	memdelete(node);
	EXPECT_EQ(a.hash(), before);
}

TEST(VariantHashTest, SelfContainingArrayStopsAtTheLimit) {
	Array array;
	array.push_back(array);
	ErrorCapture capture;
	array.hash();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	EXPECT_EQ(capture.reports[0].function, "recursive_hash");
	EXPECT_EQ(capture.reports[0].file, "core/variant/array.cpp");
	array.clear();
}

TEST(VariantHashTest, SameReferenceAndSharedTypes) {
	Array a;
	Array b;
	EXPECT_TRUE(Variant(a).same_reference(Variant(a)));
	EXPECT_FALSE(Variant(a).same_reference(Variant(b)));
	PackedByteArray bytes;
	const Variant packed = bytes;
	const Variant copy = packed;
	EXPECT_TRUE(packed.same_reference(copy));
	EXPECT_FALSE(packed.same_reference(Variant(bytes)));
	EXPECT_TRUE(Variant(3).same_reference(Variant(3)));
	EXPECT_TRUE(Variant::is_shared_type(Variant::DICTIONARY));
	EXPECT_FALSE(Variant::is_shared_type(Variant::PACKED_BYTE_ARRAY));

	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	EXPECT_TRUE(Variant(resource).holds_ref_counted());
	TestNode *node = memnew(TestNode);
	EXPECT_FALSE(Variant(node).holds_ref_counted());
	memdelete(node);
}

TEST(VariantHashTest, StringLikeLessOrdersTextThenTypes) {
	EXPECT_TRUE(Variant::string_like_less(Variant("ab"), Variant(StringName("abc"))));
	EXPECT_TRUE(Variant::string_like_less(Variant(StringName("B")), Variant("a")));
	EXPECT_FALSE(Variant::string_like_less(Variant("b"), Variant("a")));
	EXPECT_TRUE(Variant::string_like_less(Variant(5), Variant(1.0)));
	EXPECT_TRUE(Variant::string_like_less(Variant(1), Variant(2)));
	EXPECT_FALSE(Variant::string_like_less(Variant(Dictionary()), Variant(Dictionary())));
}

} // namespace test_variant_hash
