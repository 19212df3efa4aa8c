#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/test_objects.h"
#include "tests/core/variant/test_variant_construct_env.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_variant_construct_rows {

typedef Callable::CallError CE;

class VariantConstructRowsTest : public VariantConstructTest {};

// --- Value types --------------------------------------------------------------------

TEST_F(VariantConstructRowsTest, BasisRows) {
	EXPECT_EQ(construct_validated(Variant::BASIS, 2, { Quaternion(0, 0, 1, 1) }), Variant(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1)));
	EXPECT_EQ(construct_validated(Variant::BASIS, 2, { Quaternion(0, 0, 0, 2) }), Variant(Basis()));
	const Basis nan_basis = construct_validated(Variant::BASIS, 2, { Quaternion(0, 0, 0, 0) });
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_TRUE(std::isnan(nan_basis.rows[i][j]));
		}
	}

	const float c = cosf(float(Math::PI / 2));
	EXPECT_EQ(construct_validated(Variant::BASIS, 3, { Vector3(0, 0, 1), Math::PI / 2 }), Variant(Basis(c, -1, 0, 1, c, 0, 0, 0, 1)));
	EXPECT_EQ(construct_validated(Variant::BASIS, 3, { Vector3(0, 2, 0), Math::PI / 2 }), Variant(Basis(c, 0, 2, 0, 4, 0, -2, 0, c)));
	const float c2 = cosf(2.0f);
	EXPECT_EQ(construct_validated(Variant::BASIS, 3, { Vector3(), 2.0 }), Variant(Basis(c2, 0, 0, 0, c2, 0, 0, 0, c2)));

	const Variant columns[] = { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) };
	EXPECT_EQ(construct_validated(Variant::BASIS, 4, { columns[0], columns[1], columns[2] }), Variant(Basis(1, 4, 7, 2, 5, 8, 3, 6, 9)));
	EXPECT_EQ(construct_validated(Variant::TRANSFORM3D, 3, { columns[0], columns[1], columns[2], Vector3(10, 11, 12) }), Variant(Transform3D(Basis(1, 4, 7, 2, 5, 8, 3, 6, 9), Vector3(10, 11, 12))));
	EXPECT_EQ(construct_validated(Variant::AABB, 2, { Vector3(1, 2, 3), Vector3(-1, 0, 5) }), Variant(AABB(Vector3(1, 2, 3), Vector3(-1, 0, 5))));
}

TEST_F(VariantConstructRowsTest, ProjectionAndTransformRoundTrip) {
	const Projection columns(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	EXPECT_EQ(construct_validated(Variant::TRANSFORM3D, 4, { columns }), Variant(Transform3D(Basis(1, 5, 9, 2, 6, 10, 3, 7, 11), Vector3(13, 14, 15))));

	const Transform3D transform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	const Projection projection = construct_validated(Variant::PROJECTION, 2, { transform });
	EXPECT_EQ(projection, Projection(Vector4(1, 4, 7, 0), Vector4(2, 5, 8, 0), Vector4(3, 6, 9, 0), Vector4(10, 11, 12, 1)));
	EXPECT_EQ(construct_ptr<Transform3D>(Variant::TRANSFORM3D, 4, { &projection }), transform);

	// A result that already holds the type keeps its block and is overwritten.
	Variant result = Transform3D();
	const Variant arg = columns;
	const Variant *args[] = { &arg };
	Variant::get_validated_constructor(Variant::TRANSFORM3D, 4)(&result, args);
	EXPECT_EQ(result, Variant(Transform3D(Basis(1, 5, 9, 2, 6, 10, 3, 7, 11), Vector3(13, 14, 15))));
}

TEST_F(VariantConstructRowsTest, ColorRows) {
	EXPECT_EQ(construct_validated(Variant::COLOR, 3, { 0.5, 0.25, 1.0 }), Variant(Color(0.5f, 0.25f, 1, 1)));
	EXPECT_EQ(construct_validated(Variant::COLOR, 4, { 2.0, -1.0, 0.0, 3.0 }), Variant(Color(2, -1, 0, 3)));
	EXPECT_EQ(construct_validated(Variant::COLOR, 2, { Color(1, 0, 1), 0.5 }), Variant(Color(1, 0, 1, 0.5f)));
	EXPECT_EQ(construct_validated(Variant::COLOR, 5, { "#FF000080" }), Variant(Color(1, 0, 0, 128.0f / 255.0f)));
	EXPECT_EQ(construct_validated(Variant::COLOR, 5, { "f0f8" }), Variant(Color(1, 0, 1, 8.0f / 15.0f)));
	EXPECT_EQ(construct_validated(Variant::COLOR, 5, { "red" }), Variant(Color(1, 0, 0)));

	ErrorCapture capture;
	EXPECT_EQ(construct_validated(Variant::COLOR, 5, { "nonsense" }), Variant(Color(0, 0, 0)));
	EXPECT_EQ(construct_validated(Variant::COLOR, 5, { "#12345" }), Variant(Color(0, 0, 0)));
	EXPECT_EQ(construct_validated(Variant::COLOR, 6, { "nonsense", 0.5 }), Variant(Color(0, 0, 0, 0.5f)));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].function, "named");
	EXPECT_EQ(capture.reports[0].message, "Invalid color name: nonsense.");
}

TEST_F(VariantConstructRowsTest, NamesPathsAndRids) {
	EXPECT_EQ(construct_validated(Variant::STRING_NAME, 2, { String() }), Variant(StringName()));
	EXPECT_EQ(construct_validated(Variant::NODE_PATH, 2, { String() }), Variant(NodePath()));
	EXPECT_EQ(construct_call(Variant::STRING_NAME, { "abc" }).value, Variant(StringName("abc")));
	EXPECT_EQ(construct_call(Variant::STRING_NAME, { NodePath("a/b") }).value, Variant(StringName("a/b")));
	EXPECT_EQ(construct_call(Variant::NODE_PATH, { StringName("a/b") }).value, Variant(NodePath("a/b")));

	TestResource *resource = memnew(TestResource);
	resource->rid = 77;
	Ref<TestResource> holder(resource);
	EXPECT_EQ(construct_call(Variant::RID, { Variant(resource) }).value, Variant(RID::from_uint64(77)));
	TestNode *node = memnew(TestNode);
	EXPECT_EQ(construct_call(Variant::RID, { Variant(node) }).value, Variant(RID()));
	memdelete(node);
	EXPECT_EQ(construct_call(Variant::RID, { Variant(static_cast<Object *>(nullptr)) }).value, Variant(RID()));
}

// --- Objects, callables and signals -------------------------------------------------------

TEST_F(VariantConstructRowsTest, ObjectRows) {
	const Construction from_nil = construct_call(Variant::OBJECT, { Variant() }, 5);
	EXPECT_EQ(from_nil.error.error, CE::CALL_OK);
	EXPECT_EQ(from_nil.value.get_type(), Variant::OBJECT);

	const Construction from_int = construct_call(Variant::OBJECT, { 5 }, "kept");
	EXPECT_EQ(from_int.error.error, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(from_int.error.argument, 0);
	EXPECT_EQ(from_int.error.expected, Variant::NIL);
	EXPECT_EQ(from_int.value.get_type(), Variant::OBJECT);
	EXPECT_TRUE(from_int.value.is_null());

	TestResource *first = memnew(TestResource);
	TestResource *second = memnew(TestResource);
	Variant result = first; // one reference
	EXPECT_EQ(first->get_reference_count(), 1);
	Variant same = construct_validated(Variant::OBJECT, 1, { result }, result);
	EXPECT_EQ(first->get_reference_count(), 2);
	result = construct_validated(Variant::OBJECT, 1, { Variant(second) }, result);
	EXPECT_EQ(first->get_reference_count(), 1);
	EXPECT_EQ(second->get_reference_count(), 1);

	// The pointer form copies the pointer and takes no reference.
	Object *raw = second;
	EXPECT_EQ(construct_ptr<Object *>(Variant::OBJECT, 1, { &raw }), raw);
	EXPECT_EQ(second->get_reference_count(), 1);
	EXPECT_EQ(construct_ptr<Object *>(Variant::OBJECT, 2, { nullptr }), nullptr);
}

TEST_F(VariantConstructRowsTest, CallableAndSignalRows) {
	const Construction nil_object = construct_call(Variant::CALLABLE, { Variant(), "m" });
	EXPECT_EQ(nil_object.error.error, CE::CALL_OK);
	const Callable callable = nil_object.value;
	EXPECT_EQ(callable.get_method(), StringName("m"));
	EXPECT_EQ(callable.get_object_id(), ObjectID());

	const Construction bad_name = construct_call(Variant::CALLABLE, { Variant(), 4.5 });
	EXPECT_EQ(bad_name.error.error, CE::CALL_ERROR_METHOD_NOT_FOUND);

	ErrorCapture capture;
	const Construction empty_name = construct_call(Variant::CALLABLE, { Variant(), "" });
	EXPECT_TRUE(Callable(empty_name.value).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Method argument to Callable constructor must be a non-empty string.");

	const Object *null_object = nullptr;
	const StringName m("m"), empty;
	EXPECT_TRUE(construct_ptr<Callable>(Variant::CALLABLE, 2, { &null_object, &m }).is_null());
	EXPECT_TRUE(construct_ptr<Callable>(Variant::CALLABLE, 2, { &null_object, &empty }).is_null());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[1].message, "Object argument to Callable constructor must be non-null.");
	EXPECT_EQ(capture.reports[2].message, "Method argument to Callable constructor must be a non-empty string.");

	TestNode *node = memnew(TestNode);
	const Signal signal = construct_call(Variant::SIGNAL, { Variant(node), "" }).value;
	EXPECT_EQ(signal.get_object_id(), node->get_instance_id());
	EXPECT_EQ(signal.get_name(), StringName());
	memdelete(node);
	EXPECT_EQ(capture.count(), 3u);

	EXPECT_TRUE(construct_ptr<Signal>(Variant::SIGNAL, 2, { &null_object, &m }).is_null());
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[3].error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.reports[3].message, "Object argument to Signal constructor must be non-null.");
}

// --- Containers ------------------------------------------------------------------------------

TEST_F(VariantConstructRowsTest, CopyRowsShareContainersButNotPackedWrites) {
	Array array = { 1 };
	array.make_read_only();
	const Array same = construct_call(Variant::ARRAY, { array }).value;
	EXPECT_TRUE(same.is_shared_with(array));
	EXPECT_TRUE(same.is_read_only());

	Dictionary dictionary;
	Dictionary shared = construct_validated(Variant::DICTIONARY, 1, { dictionary });
	shared["k"] = 1;
	EXPECT_TRUE(dictionary.has("k"));

	Variant original = PackedInt32Array({ 1, 2 });
	Variant copy = construct_validated(Variant::PACKED_INT32_ARRAY, 1, { original });
	copy.set(0, 10);
	EXPECT_EQ(original.get(0), Variant(1));
	original.set(1, 20);
	EXPECT_EQ(copy.get(1), Variant(2));
}

TEST_F(VariantConstructRowsTest, PackedArraysFromArrays) {
	struct Case {
		Variant::Type type;
		Array from;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::PACKED_BYTE_ARRAY, { 300, -1, 2.9, "7", true, Variant() }, PackedByteArray({ 44, 255, 2, 7, 1, 0 }) },
		{ Variant::PACKED_INT32_ARRAY, { int64_t(4294967297), -2.7, 3e10 }, PackedInt32Array({ 1, -2, INT32_MAX }) },
		{ Variant::PACKED_FLOAT32_ARRAY, { "", "1.5", 16777217 }, PackedFloat32Array({ 0, 1.5f, 16777216 }) },
		{ Variant::PACKED_STRING_ARRAY, { Variant(), true, 42 }, PackedStringArray({ "<null>", "true", "42" }) },
		{ Variant::PACKED_VECTOR3_ARRAY, { Vector2(1, 2), Vector4i(1, 2, 3, 4), "x" }, PackedVector3Array({ Vector3(1, 2, 0), Vector3(1, 2, 3), Vector3() }) },
		{ Variant::PACKED_COLOR_ARRAY, { int64_t(0xFF0000FF), "#ff0000", 5.0 }, PackedColorArray({ Color(1, 0, 0), Color(1, 0, 0), Color(0, 0, 0) }) },
		{ Variant::PACKED_VECTOR4_ARRAY, {}, PackedVector4Array() },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(construct_validated(c.type, 2, { c.from }), c.expected) << c.expected.stringify().utf8().get_data();
		const Construction general = construct_call(c.type, { c.from });
		EXPECT_EQ(general.value, c.expected);
	}
}

TEST_F(VariantConstructRowsTest, ArraysFromPackedArrays) {
	EXPECT_EQ(construct_validated(Variant::ARRAY, 3, { PackedByteArray({ 255 }) }), Variant(Array({ 255 })));
	const Array floats = construct_validated(Variant::ARRAY, 6, { PackedFloat32Array({ 0.1f }) });
	EXPECT_EQ(floats[0], Variant(0.10000000149011612));
	EXPECT_EQ(construct_validated(Variant::ARRAY, 8, { PackedStringArray() }), Variant(Array()));
	const PackedInt64Array raw = { 5 };
	EXPECT_EQ(construct_ptr<Array>(Variant::ARRAY, 5, { &raw }), Array({ 5 }));

	const Construction wrong = construct_call(Variant::PACKED_BYTE_ARRAY, { PackedInt32Array({ 1 }) }, "kept");
	EXPECT_EQ(wrong.error.error, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(wrong.error.expected, Variant::ARRAY);
	EXPECT_EQ(wrong.value, Variant("kept"));
}

// The result may be the argument itself: the new value is built first.
TEST_F(VariantConstructRowsTest, ConversionsIntoTheirOwnArgument) {
	Variant value = Array({ 1, 2.5 });
	const Variant *args[] = { &value };
	Variant::get_validated_constructor(Variant::PACKED_INT32_ARRAY, 2)(&value, args);
	EXPECT_EQ(value, Variant(PackedInt32Array({ 1, 2 })));
	Variant::get_validated_constructor(Variant::ARRAY, 4)(&value, args);
	EXPECT_EQ(value, Variant(Array({ 1, 2 })));
	Callable::CallError error;
	Variant::construct(Variant::PACKED_FLOAT64_ARRAY, value, args, 1, error);
	EXPECT_EQ(value, Variant(PackedFloat64Array({ 1, 2 })));
	Variant::construct(Variant::ARRAY, value, args, 1, error);
	EXPECT_EQ(value, Variant(Array({ 1.0, 2.0 })));
}

TEST_F(VariantConstructRowsTest, TypedArrays) {
	const Array base = { 1, 2.0 };
	const Array ints = construct_call(Variant::ARRAY, { base, Variant::INT, "", Variant() }).value;
	EXPECT_EQ(ints.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(ints, Array({ 1, 2 }));
	EXPECT_EQ(ints[1].get_type(), Variant::INT);

	Array untyped = construct_call(Variant::ARRAY, { base, Variant::NIL, StringName(), Variant() }).value;
	untyped.push_back(3);
	EXPECT_EQ(base.size(), 2);

	ErrorCapture capture;
	const Array refused = construct_call(Variant::ARRAY, { Array({ 1, "a" }), Variant::INT, "", Variant() }).value;
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(refused.get_typed_builtin(), uint32_t(Variant::INT));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Unable to convert array index 1 from \"String\" to \"int\".");

	const Array class_for_int = construct_call(Variant::ARRAY, { base, Variant::INT, "Node", Variant() }).value;
	EXPECT_FALSE(class_for_int.is_typed());
	EXPECT_EQ(class_for_int, base);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Class names can only be set for type OBJECT");
}

// Element types that name no Variant type are refused instead of stored.
TEST_F(VariantConstructRowsTest, TypedContainersRefuseUnknownElementTypes) {
	const Construction general = construct_call(Variant::ARRAY, { Array({ 1 }), 39, StringName(), Variant() }, "kept");
	EXPECT_EQ(general.error.error, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(general.error.argument, 1);
	EXPECT_EQ(general.value, Variant("kept"));

	const Construction dictionary = construct_call(Variant::DICTIONARY, { Dictionary(), Variant::INT, StringName(), Variant(), -1, StringName(), Variant() }, "kept");
	EXPECT_EQ(dictionary.error.error, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(dictionary.error.argument, 4);

	ErrorCapture capture;
	const Array validated = construct_validated(Variant::ARRAY, 2, { Array({ 1 }), 1000, StringName(), Variant() });
	EXPECT_FALSE(validated.is_typed());
	EXPECT_EQ(validated, Array({ 1 }));
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(VariantConstructRowsTest, TypedDictionaries) {
	Dictionary base;
	base[1] = "one";
	const Dictionary typed = construct_call(Variant::DICTIONARY, { base, Variant::INT, StringName(), Variant(), Variant::STRING, StringName(), Variant() }).value;
	EXPECT_EQ(typed.get_typed_key_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(typed.get_typed_value_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(typed, base);
	EXPECT_NE(typed.id(), base.id());

	const Construction string_class = construct_call(Variant::DICTIONARY, { base, Variant::INT, String(), Variant(), Variant::STRING, StringName(), Variant() }, "kept");
	EXPECT_EQ(string_class.error.error, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(string_class.error.argument, 2);
	EXPECT_EQ(string_class.error.expected, Variant::STRING_NAME);
	EXPECT_EQ(string_class.value, Variant("kept"));

	const Construction float_type = construct_call(Variant::DICTIONARY, { base, Variant::INT, StringName(), Variant(), 2.0, StringName(), Variant() });
	EXPECT_EQ(float_type.error.error, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(float_type.error.argument, 4);
	EXPECT_EQ(float_type.error.expected, Variant::INT);

	const Construction nil_base = construct_call(Variant::DICTIONARY, { Variant(), Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant() });
	EXPECT_EQ(nil_base.error.error, CE::CALL_ERROR_METHOD_NOT_FOUND);
}

} // namespace test_variant_construct_rows
