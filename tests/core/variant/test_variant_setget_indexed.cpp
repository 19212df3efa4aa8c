#include "core/variant/variant_internal.h"
#include "tests/core/variant/test_variant_setget_env.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_variant_setget_indexed {

class VariantIndexedTest : public VariantTablesTest {};

struct SetOutcome {
	bool valid;
	bool oob;
};

SetOutcome set_indexed(Variant &r_base, int64_t p_index, const Variant &p_value) {
	SetOutcome outcome{true, true};
	r_base.set_indexed(p_index, p_value, outcome.valid, outcome.oob);
	return outcome;
}

Variant get_indexed(const Variant &p_base, int64_t p_index, bool *r_oob = nullptr) {
	bool valid = false, oob = false;
	Variant ret = p_base.get_indexed(p_index, valid, oob);
	EXPECT_EQ(valid, !oob);
	if (r_oob) {
		*r_oob = oob;
	}
	return ret;
}

TEST_F(VariantIndexedTest, ElementTypesAndUsages) {
	struct Case {
		Variant::Type type;
		Variant::Type element;
	};
	const Case cases[] = {
	    {Variant::STRING, Variant::STRING},
	    {Variant::VECTOR2, Variant::FLOAT},
	    {Variant::VECTOR2I, Variant::INT},
	    {Variant::TRANSFORM2D, Variant::VECTOR2},
	    {Variant::BASIS, Variant::VECTOR3},
	    {Variant::PROJECTION, Variant::VECTOR4},
	    {Variant::COLOR, Variant::FLOAT},
	    {Variant::DICTIONARY, Variant::NIL},
	    {Variant::ARRAY, Variant::NIL},
	    {Variant::PACKED_BYTE_ARRAY, Variant::INT},
	    {Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT},
	    {Variant::PACKED_STRING_ARRAY, Variant::STRING},
	    {Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4},
	    {Variant::INT, Variant::NIL},
	    {Variant::RECT2, Variant::NIL},
	    {Variant::OBJECT, Variant::NIL},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_indexed_element_type(c.type), c.element) << c.type;
	}
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::ARRAY), 131072u);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::VECTOR3), 6u);
	EXPECT_EQ(Variant::get_member_ptr_indexed_getter(Variant::TRANSFORM3D), nullptr);

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::Type(45)), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_member_validated_indexed_setter(Variant::Type(39)), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 45 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST_F(VariantIndexedTest, FixedSizeValuesRefuseNegativeIndices) {
	bool oob = false;
	EXPECT_EQ(get_indexed(Vector2(1, 2), -1, &oob), Variant());
	EXPECT_TRUE(oob);
	EXPECT_EQ(get_indexed(Vector2(1, 2), 1, &oob), Variant(2.0));
	EXPECT_FALSE(oob);
	get_indexed(Vector2(1, 2), 2, &oob);
	EXPECT_TRUE(oob);
	EXPECT_EQ(get_indexed(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), 0), Variant(Vector3(1, 4, 7)));
	EXPECT_EQ(get_indexed(Color(0.5f, 0.25f, 0, 1), 1), Variant(0.25));
	EXPECT_EQ(get_indexed(Vector4i(1, 2, 3, -4), 3), Variant(-4));
	EXPECT_EQ(get_indexed(Transform2D(1, 2, 3, 4, 5, 6), 2), Variant(Vector2(5, 6)));
	EXPECT_EQ(get_indexed(Projection(), 3), Variant(Vector4(0, 0, 0, 1)));
	EXPECT_EQ(get_indexed(Quaternion(), 3), Variant(1.0));

	bool valid = true;
	Variant untouched = "kept";
	EXPECT_EQ(Variant(5).get_indexed(0, valid, oob), Variant());
	EXPECT_FALSE(valid);
	EXPECT_FALSE(oob);
	EXPECT_EQ(untouched, Variant("kept"));
}

// Which test runs first decides the flags when both index and value are wrong.
TEST_F(VariantIndexedTest, SetterFlagsFollowEachTypesOrderOfTests) {
	struct Case {
		Variant base;
		int64_t index;
		Variant value;
		bool valid;
		bool oob;
	};
	const Case cases[] = {
	    {Vector3(), 5, "text", false, true},
	    {Vector3(), 1, "text", false, false},
	    {Vector3(), 1, Vector2i(), false, false},
	    {Vector2(), 0, true, false, false},
	    {PackedVector3Array({Vector3()}), 5, "text", false, false},
	    {PackedInt32Array({1}), 5, "text", false, true},
	    {Transform2D(), 0, 1.5, false, false},
	    {Transform2D(), 3, Vector2(), false, true},
	    {String("abc"), 1, 5, false, false},
	    {String("abc"), 7, 5, false, false},
	    {String("abc"), 3, "x", false, true},
	    {Vector2(), 1, 4, true, false},
	};
	for (const Case &c : cases) {
		Variant base = c.base;
		const SetOutcome outcome = set_indexed(base, c.index, c.value);
		EXPECT_EQ(outcome.valid, c.valid) << Variant::get_type_name(c.base.get_type()).utf8().get_data() << " " << c.index;
		EXPECT_EQ(outcome.oob, c.oob) << Variant::get_type_name(c.base.get_type()).utf8().get_data() << " " << c.index;
		if (!c.valid) {
			EXPECT_EQ(base, c.base);
		}
	}
}

TEST_F(VariantIndexedTest, StringCharactersReplaceOrRemove) {
	Variant text = String("abc");
	EXPECT_EQ(get_indexed(text, -1), Variant("c"));
	EXPECT_TRUE(set_indexed(text, 1, "XYZ").valid);
	EXPECT_EQ(text, Variant("aXc"));
	EXPECT_TRUE(set_indexed(text, 1, "").valid);
	EXPECT_EQ(text, Variant("ac"));

	// Validated and pointer forms keep the same rule.
	const Variant empty = String();
	bool oob = true;
	Variant::get_member_validated_indexed_setter(Variant::STRING)(&text, -1, &empty, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(text, Variant("a"));
	String raw = "xyz";
	const String q = "q";
	Variant::get_member_ptr_indexed_setter(Variant::STRING)(&raw, -3, &q);
	EXPECT_EQ(raw, "qyz");
	String one;
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&raw, 1, &one);
	EXPECT_EQ(one, "y");
}

TEST_F(VariantIndexedTest, ComponentConversions) {
	struct Case {
		Variant base;
		Variant value;
		Variant stored;
	};
	const Case cases[] = {
	    {Vector2i(), 2.9, 2},
	    {Vector2i(), -2.9, -2},
	    {Vector3i(), (int64_t(1) << 32) + 5, 5},
	    {PackedByteArray({0}), 300, 44},
	    {PackedByteArray({0}), -1, 255},
	    {PackedByteArray({0}), 258.7, 2},
	    {PackedInt32Array({0}), (int64_t(1) << 32) + 5, 5},
	    {PackedInt32Array({0}), 1e10, 2147483647},
	    {PackedInt64Array({0}), -1e30, INT64_MIN},
	    {PackedFloat32Array({0}), 0.1, double(0.1f)},
	    {PackedFloat64Array({0}), 3, 3.0},
	    {Vector3(), 16777217, 16777216.0},
	};
	for (const Case &c : cases) {
		Variant base = c.base;
		ASSERT_TRUE(set_indexed(base, 0, c.value).valid) << c.value.stringify().utf8().get_data();
		const Variant read = get_indexed(base, 0);
		EXPECT_EQ(read, c.stored) << c.value.stringify().utf8().get_data();
		EXPECT_EQ(read.get_type(), c.stored.get_type());
	}
}

TEST_F(VariantIndexedTest, PointerFormsOfFixedValuesReportAPositionPastTheEnd) {
	Transform2D transform;
	const Vector2 column(7, 8);
	ErrorCapture capture;
	Variant::get_member_ptr_indexed_setter(Variant::TRANSFORM2D)(&transform, 3, &column);
	Variant::get_member_ptr_indexed_setter(Variant::TRANSFORM2D)(&transform, -1, &column);
	EXPECT_EQ(transform, Transform2D());
	EXPECT_EQ(capture.count(), 2u);
	Variant::get_member_ptr_indexed_setter(Variant::TRANSFORM2D)(&transform, 2, &column);
	EXPECT_EQ(transform.origin, column);
	double component = 0;
	const Vector3 vector(1, 2, 3);
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR3)(&vector, 2, &component);
	EXPECT_EQ(component, 3.0);
}

TEST_F(VariantIndexedTest, MatrixColumnsAreScatteredIntoRows) {
	Variant basis = Basis();
	EXPECT_TRUE(set_indexed(basis, 1, Vector3(7, 8, 9)).valid);
	EXPECT_EQ(basis, Variant(Basis(1, 7, 0, 0, 8, 0, 0, 9, 1)));
	Variant projection = Projection();
	EXPECT_TRUE(set_indexed(projection, 0, Vector4(1, 2, 3, 4)).valid);
	EXPECT_EQ(get_indexed(projection, 0), Variant(Vector4(1, 2, 3, 4)));
	EXPECT_FALSE(set_indexed(projection, 0, Vector4i()).valid);
}

TEST_F(VariantIndexedTest, PackedWritesCopyASharedBuffer) {
	const PackedInt32Array original = {1, 2, 3};
	Variant packed = original;
	const Variant alias = packed;
	EXPECT_TRUE(set_indexed(packed, -1, 30).valid);
	EXPECT_EQ(original[2], 3);
	// Variant copies share the holder, so they see the write.
	EXPECT_EQ(get_indexed(alias, 2), Variant(30));

	PackedFloat32Array raw = {1, 2};
	const PackedFloat32Array raw_copy = raw;
	const double value = 0.5;
	Variant::get_member_ptr_indexed_setter(Variant::PACKED_FLOAT32_ARRAY)(&raw, -2, &value);
	EXPECT_EQ(raw[0], 0.5f);
	EXPECT_EQ(raw_copy[0], 1.0f);
	double out = 0;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_FLOAT32_ARRAY)(&raw, 0, &out);
	EXPECT_EQ(out, 0.5);

	PackedByteArray bytes = {255};
	int64_t byte = 0;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_BYTE_ARRAY)(&bytes, 0, &byte);
	EXPECT_EQ(byte, 255);

	// A position no element has is reported, not fatal, in the pointer form.
	ErrorCapture capture;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_BYTE_ARRAY)(&bytes, 4, &byte);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(byte, 255);
}

TEST_F(VariantIndexedTest, ArraysRefuseWritesWhenReadOnly) {
	Array array = {1, 2, 3};
	Variant v = array;
	EXPECT_EQ(get_indexed(v, -3), Variant(1));
	array.make_read_only();
	ErrorCapture capture;
	const SetOutcome outcome = set_indexed(v, 0, 9);
	EXPECT_FALSE(outcome.valid);
	EXPECT_TRUE(outcome.oob);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(get_indexed(v, 0), Variant(1));
	bool oob = false;
	const Variant nine = 9;
	Variant::get_member_validated_indexed_setter(Variant::ARRAY)(&v, 0, &nine, &oob);
	EXPECT_TRUE(oob);
	EXPECT_EQ(v.get_indexed_size(), 3u);
}

TEST_F(VariantIndexedTest, DictionariesUseTheIndexAsAnIntKey) {
	Dictionary dictionary;
	dictionary[1] = "one";
	Variant v = dictionary;
	EXPECT_EQ(get_indexed(v, 1), Variant("one"));
	bool oob = false;
	EXPECT_EQ(get_indexed(v, 0, &oob), Variant());
	EXPECT_TRUE(oob);
	EXPECT_TRUE(set_indexed(v, 5, "five").valid);
	EXPECT_TRUE(dictionary.has(5));

	dictionary.make_read_only();
	ErrorCapture capture;
	const SetOutcome outcome = set_indexed(v, 6, "six");
	EXPECT_FALSE(outcome.valid);
	EXPECT_TRUE(outcome.oob);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(dictionary.has(6));
}

} // namespace test_variant_setget_indexed
