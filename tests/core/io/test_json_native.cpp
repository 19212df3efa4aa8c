#include "core/io/json.h"

#include "core/math/aabb.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A tree written as JSON text, sorted, so expectations read as documents.
String text_of(const Variant &p_tree) {
	return JSON::stringify(p_tree, "", false, true);
}

Variant parsed(const char *p_text) {
	Variant value;
	String message;
	int line = 0;
	EXPECT_EQ(JSON::_parse_string(String::utf8(p_text), value, message, line), OK) << p_text;
	return value;
}

struct EncodeCase {
	Variant value;
	const char *tree;
};

struct RefusedCase {
	const char *tree;
	const char *message;
};

} // namespace

// Classes are recorded on first use; object trees name them up front.
class JSONNativeTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
	}
};


TEST_F(JSONNativeTest, EncodesEachTypeInItsTaggedForm) {
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(1);
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	Dictionary one_a;
	one_a[1] = "a";
	Array mixed;
	mixed.push_back(1);
	mixed.push_back("a");
	mixed.push_back(Variant());
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedVector2Array points;
	points.push_back(Vector2(1, 2));
	points.push_back(Vector2(3, 4));
	PackedStringArray strings;
	strings.push_back("a");

	const EncodeCase cases[] = {
	    {Variant(), "null"},
	    {true, "true"},
	    {42, "\"i:42\""},
	    {-7, "\"i:-7\""},
	    {3.0, "\"f:3.0\""},
	    {0.1, "\"f:0.1\""},
	    {-0.0, "\"f:0.0\""},
	    {1e-20, "\"f:0.0\""},
	    {-std::numeric_limits<double>::infinity(), "\"f:-inf\""},
	    {std::nan(""), "\"f:nan\""},
	    {"", "\"s:\""},
	    {"hi", "\"s:hi\""},
	    {StringName("name"), "\"sn:name\""},
	    {NodePath("a/b"), "\"np:a/b\""},
	    {Vector2(1, 2), "{\"type\":\"Vector2\",\"args\":[1.0,2.0]}"},
	    {Vector2i(1, -2), "{\"type\":\"Vector2i\",\"args\":[1,-2]}"},
	    {basis, "{\"type\":\"Basis\",\"args\":[1.0,4.0,7.0,2.0,5.0,8.0,3.0,6.0,9.0]}"},
	    {Transform3D(basis, Vector3(10, 11, 12)), "{\"type\":\"Transform3D\",\"args\":[1.0,4.0,7.0,2.0,5.0,8.0,3.0,6.0,9.0,10.0,11.0,12.0]}"},
	    {Color(0.5, 0.25, 1, 0), "{\"type\":\"Color\",\"args\":[0.5,0.25,1.0,0.0]}"},
	    {::RID(), "{\"type\":\"RID\"}"},
	    {Callable(), "{\"type\":\"Callable\"}"},
	    {mixed, "[\"i:1\",\"s:a\",null]"},
	    {typed_ints, "{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[\"i:1\"]}"},
	    {one_a, "{\"type\":\"Dictionary\",\"args\":[\"i:1\",\"s:a\"]}"},
	    {typed_dict, "{\"type\":\"Dictionary\",\"key_type\":\"String\",\"value_type\":\"int\",\"args\":[]}"},
	    {bytes, "{\"type\":\"PackedByteArray\",\"args\":[0,255]}"},
	    {strings, "{\"type\":\"PackedStringArray\",\"args\":[\"a\"]}"},
	    {points, "{\"type\":\"PackedVector2Array\",\"args\":[1.0,2.0,3.0,4.0]}"},
	};
	for (const EncodeCase &c : cases) {
		SCOPED_TRACE(c.tree);
		EXPECT_EQ(text_of(JSON::from_native(c.value)), String::utf8(c.tree));
	}
}

TEST_F(JSONNativeTest, ValuesSurviveATripThroughText) {
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(int64_t(9007199254740993));
	Dictionary nested;
	nested[Vector3i(1, 2, 3)] = typed_ints;
	nested["p"] = Projection();
	nested[StringName("q")] = Quaternion(0, 0, 0, 1);
	PackedColorArray colors;
	colors.push_back(Color(1, 0.5, 0, 1));
	PackedFloat64Array reals;
	reals.push_back(0.1);
	reals.push_back(-1e300);
	const Variant values[] = {
	    int64_t(-9223372036854775807LL - 1),
	    0.1234567890123,
	    String::utf8("ünïcode \"quoted\""),
	    NodePath("/root/a:b"),
	    Rect2i(1, 2, 3, 4),
	    ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
	    Plane(Vector3(0, 1, 0), 2),
	    Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)),
	    Vector4i(1, 2, 3, 4),
	    nested,
	    colors,
	    reals,
	};
	for (const Variant &value : values) {
		SCOPED_TRACE(value.stringify().utf8().get_data());
		const String text = JSON::stringify(JSON::from_native(value));
		Variant back = JSON::to_native(parsed(text.utf8().get_data()));
		EXPECT_EQ(back.get_type(), value.get_type());
		EXPECT_EQ(back, value);
	}
}

TEST_F(JSONNativeTest, DecodesEdgeForms) {
	ErrorCapture capture; // the integer parse reports clamping
	EXPECT_EQ(JSON::to_native("i:1.9"), Variant(1));
	EXPECT_EQ(JSON::to_native("i:99999999999999999999"), Variant(int64_t(9223372036854775807LL)));
	EXPECT_EQ(JSON::to_native("f:"), Variant(0.0));
	EXPECT_EQ(double(JSON::to_native("f:inf")), std::numeric_limits<double>::infinity());
	EXPECT_TRUE(std::isnan(double(JSON::to_native("f:nan"))));
	EXPECT_EQ(JSON::to_native("s:"), Variant(String()));
	EXPECT_EQ(JSON::to_native(parsed("{\"type\":\"Signal\",\"args\":5}")).get_type(), Variant::SIGNAL);

	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	EXPECT_EQ(JSON::to_native(parsed("{\"type\":\"Basis\",\"args\":[1,4,7,2,5,8,3,6,9]}")), Variant(basis));

	const Variant bytes = JSON::to_native(parsed("{\"type\":\"PackedByteArray\",\"args\":[256,-1]}"));
	ASSERT_EQ(bytes.get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(PackedByteArray(bytes)[0], 0);
	EXPECT_EQ(PackedByteArray(bytes)[1], 255);
	EXPECT_EQ(PackedStringArray(JSON::to_native(parsed("{\"type\":\"PackedStringArray\",\"args\":[1.0]}")))[0], "1.0");

	// Elements that don't match the element type are stored as they come.
	const Array typed = JSON::to_native(parsed("{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[\"i:1\"]}"));
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(typed[0], Variant(1));

	// A bare number inside a plain Array leaves Nil in its slot.
	const Array with_number = JSON::to_native(parsed("[\"i:1\", 2]"));
	ASSERT_EQ(with_number.size(), 2);
	EXPECT_EQ(with_number[0], Variant(1));
	EXPECT_EQ(with_number[1].get_type(), Variant::NIL);
}

TEST_F(JSONNativeTest, MalformedTreesAreRefusedWithAReport) {
	const RefusedCase cases[] = {
	    {"\"x:1\"", "Invalid string, the type prefix is not recognized."},
	    {"\"\"", "Invalid string, the type prefix is not recognized."},
	    {"1", "Variant type \"float\" is not JSON-compliant."},
	    {"{}", ""},
	    {"{\"type\":\"int\"}", "Unexpected \"type\": Variant type \"int\" must be represented as a string."},
	    {"{\"type\":\"bool\"}", "Unexpected \"type\": Variant type \"bool\" is JSON-compliant."},
	    {"{\"type\":\"Nil\"}", "Unexpected \"type\": Variant type \"Nil\" is JSON-compliant."},
	    {"{\"type\":\"NoSuchThing\"}", "Invalid type \"NoSuchThing\"."},
	    {"{\"type\":\"Vector2\"}", ""},
	    {"{\"type\":\"Vector2\",\"args\":[1]}", ""},
	    {"{\"type\":\"Transform3D\",\"args\":\"not an array\"}", ""},
	    {"{\"type\":\"Dictionary\",\"args\":[\"i:1\"]}", ""},
	    {"{\"type\":\"Dictionary\",\"key_type\":null,\"args\":[]}", "Invalid type \"<null>\"."},
	    {"{\"type\":\"Array\",\"elem_type\":\"Vector9\",\"args\":[]}", "Invalid type \"Vector9\"."},
	    {"{\"type\":\"PackedVector2Array\",\"args\":[1,2,3]}", ""},
	    {"{\"type\":\"Object\",\"props\":[]}", ""},
	    {"{\"type\":\"Array\",\"elem_type\":\"Object\",\"args\":[]}", ""},
	};
	for (const RefusedCase &c : cases) {
		SCOPED_TRACE(c.tree);
		ErrorCapture capture;
		const Variant result = JSON::to_native(parsed(c.tree));
		EXPECT_EQ(result.get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
}

TEST_F(JSONNativeTest, DepthIsLimitedOnBothSides) {
	Array root;
	Array current = root;
	for (int i = 0; i < 1030; i++) {
		Array next;
		current.push_back(next);
		current = next;
	}
	ErrorCapture capture;
	Variant encoded = JSON::from_native(root);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Variant is too deep. Bailing.");
	int levels = 0;
	for (Variant level = encoded; level.get_type() == Variant::ARRAY && Array(level).size() > 0; level = Array(level)[0]) {
		levels++;
	}
	EXPECT_EQ(levels, JSON::MAX_DEPTH + 1); // the Array met at depth 1025 is empty

	const Variant decoded = JSON::to_native(JSON::from_native(root[0]));
	EXPECT_EQ(capture.count(), 3u);
	root.clear();
}

TEST_F(JSONNativeTest, ObjectsNeedTheFlag) {
	ErrorCapture capture;
	Object *object = memnew(Object);
	Array holder;
	holder.push_back(object);
	const Array encoded = JSON::from_native(holder);
	ASSERT_EQ(encoded.size(), 1);
	EXPECT_EQ(encoded[0].get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);
	memdelete(object);

	Array typed_objects;
	typed_objects.set_typed(Variant::OBJECT, StringName("Object"), Variant());
	EXPECT_EQ(JSON::from_native(typed_objects).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(text_of(JSON::from_native(typed_objects, true)), "{\"type\":\"Array\",\"elem_type\":\"Object\",\"args\":[]}");
}

TEST_F(JSONNativeTest, ObjectsRoundTripTheirStoredProperties) {
	Ref<RefCounted> counted(memnew(RefCounted));
	ASSERT_TRUE(counted.is_valid());
	ASSERT_EQ(Variant(counted).get_type(), Variant::OBJECT);
	const Variant encoded = JSON::from_native(Variant(counted), true);
	ASSERT_EQ(encoded.get_type(), Variant::DICTIONARY);
	EXPECT_EQ(Dictionary(encoded)["type"], Variant("RefCounted"));
	const Variant back = JSON::to_native(encoded, true);
	ASSERT_EQ(back.get_type(), Variant::OBJECT);
	EXPECT_EQ(Object::cast_to<RefCounted>(back.get_validated_object()) != nullptr, true);
}

TEST_F(JSONNativeTest, AFailedObjectDecodeLeavesNoObjectBehind) {
	ErrorCapture capture;
	const int before = ObjectDB::get_object_count();
	for (const char *type : {"Object", "RefCounted"}) {
		SCOPED_TRACE(type);
		Dictionary tree;
		tree["type"] = type;
		Array props;
		props.push_back("script");
		props.push_back("s:user://not_a_script.gd");
		tree["props"] = props;
		EXPECT_EQ(JSON::to_native(tree, true).get_type(), Variant::NIL);
		EXPECT_EQ(ObjectDB::get_object_count(), before);
	}
	EXPECT_EQ(capture.count(), 2u);
}
