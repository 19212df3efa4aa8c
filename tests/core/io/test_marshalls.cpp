#include "core/io/marshalls.h"

#include "core/object/class_db.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace test_marshalls {

typedef std::vector<uint8_t> Bytes;

Bytes encode(const Variant &p_value, bool p_full_objects = false) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, p_full_objects), OK);
	Bytes bytes(size_t(len) + 8, 0xEE);
	int written = 0;
	EXPECT_EQ(encode_variant(p_value, bytes.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, len);
	// Nothing is written past the value.
	for (size_t i = size_t(len); i < bytes.size(); i++) {
		EXPECT_EQ(bytes[i], 0xEE);
	}
	bytes.resize(size_t(len));
	return bytes;
}

// Little-endian words, the way the format lays them out.
Bytes words(std::initializer_list<uint32_t> p_words) {
	Bytes bytes;
	for (uint32_t word : p_words) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back(uint8_t(word >> (8 * i)));
		}
	}
	return bytes;
}

Bytes cat(Bytes p_a, const Bytes &p_b) {
	p_a.insert(p_a.end(), p_b.begin(), p_b.end());
	return p_a;
}

uint32_t word_at(const Bytes &p_bytes, size_t p_index) {
	uint32_t word = 0;
	memcpy(&word, p_bytes.data() + p_index * 4, 4);
	return word;
}

Error decode(const Bytes &p_bytes, Variant &r_value, int *r_len = nullptr, bool p_allow_objects = false) {
	return decode_variant(r_value, p_bytes.data(), int(p_bytes.size()), r_len, p_allow_objects);
}

class Stored : public Object {
	VNCLASS(Stored, Object);
	int64_t value = 0;
	String label;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &Stored::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &Stored::get_value);
		ClassDB::bind_method(D_METHOD("set_label", "label"), &Stored::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &Stored::get_label);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
	}

public:
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
};

class MarshallsTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<EncodedObjectAsID>();
		ClassDB::register_class<Stored>();
	}
};

TEST_F(MarshallsTest, ScalarsPickTheNarrowestExactWidth) {
	struct Case {
		const char *what;
		Variant value;
		uint32_t header;
		int length;
	} cases[] = {
	    {"int32 max", int64_t(2147483647), 2, 8},
	    {"int32 min", int64_t(-2147483647 - 1), 2, 8},
	    {"past int32", int64_t(2147483648LL), 0x10002, 12},
	    {"exact float", 0.5, 3, 8},
	    {"inexact float", 0.1, 0x10003, 12},
	    {"nan", std::nan(""), 0x10003, 12},
	    {"infinity", std::numeric_limits<double>::infinity(), 3, 8},
	    {"empty string", String(), 4, 8},
	    {"abc", String("abc"), 4, 12},
	    {"callable", Callable(), 25, 4},
	    {"null object", static_cast<Object *>(nullptr), 0, 4},
	    {"string array", PackedStringArray({"abc"}), 34, 16},
	    {"five bytes", PackedByteArray({1, 2, 3, 4, 5}), 29, 16},
	};
	for (const Case &c : cases) {
		const Bytes bytes = encode(c.value);
		ASSERT_EQ(int(bytes.size()), c.length) << c.what;
		EXPECT_EQ(word_at(bytes, 0), c.header) << c.what;
	}
	// The string array element carries its length plus its zero byte.
	EXPECT_EQ(encode(PackedStringArray({"abc"})), cat(words({34, 1, 4}), {'a', 'b', 'c', 0}));
}

TEST_F(MarshallsTest, EveryTypeReadsBackEqual) {
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(7);
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict["k"] = 2.5;
	Dictionary nested;
	nested[1] = Array({"x", Vector2i(1, 2)});
	nested["two"] = Dictionary();

	const Variant values[] = {
	    Variant(),
	    true,
	    false,
	    int64_t(-5),
	    int64_t(1) << 40,
	    0.25,
	    1.0 / 3.0,
	    String("héllo wörld"),
	    Vector2(1.5, -2),
	    Vector2i(3, -4),
	    Rect2(1, 2, 3, 4),
	    Rect2i(-1, -2, 3, 4),
	    Vector3(1, 2, 3),
	    Vector3i(4, 5, 6),
	    Transform2D(0.5, Vector2(3, 4)),
	    Vector4(1, 2, 3, 4),
	    Vector4i(-1, 2, -3, 4),
	    Plane(0, 1, 0, 5),
	    Quaternion(0, 0, 0.6, 0.8),
	    ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
	    Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
	    Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)),
	    Projection(Transform3D(Basis(), Vector3(1, 2, 3))),
	    Color(0.1, 0.2, 0.3, 0.4),
	    StringName("name"),
	    NodePath("/root/a:b:c"),
	    NodePath("rel/path"),
	    ::RID::from_uint64(123456789012345),
	    Signal(ObjectID(uint64_t(77)), "pressed"),
	    nested,
	    typed_ints,
	    typed_dict,
	    PackedByteArray({1, 2, 3}),
	    PackedInt32Array({-1, 2}),
	    PackedInt64Array({int64_t(1) << 50}),
	    PackedFloat32Array({1.5f}),
	    PackedFloat64Array({0.1, 0.2}),
	    PackedStringArray({"", "a", "bcd"}),
	    PackedVector2Array({Vector2(1, 2)}),
	    PackedVector3Array({Vector3(1, 2, 3)}),
	    PackedColorArray({Color(1, 0, 0, 1)}),
	    PackedVector4Array({Vector4(1, 2, 3, 4)}),
	};
	for (const Variant &value : values) {
		const Bytes bytes = encode(value);
		EXPECT_EQ(bytes.size() % 4, 0u) << u8(value.stringify());
		Variant back;
		int used = -1;
		ASSERT_EQ(decode(bytes, back, &used), OK) << u8(value.stringify());
		EXPECT_EQ(used, int(bytes.size())) << u8(value.stringify());
		EXPECT_EQ(back.get_type(), value.get_type()) << u8(value.stringify());
		EXPECT_TRUE(back == value || back.stringify() == value.stringify()) << u8(value.stringify()) << " vs " << u8(back.stringify());
	}
	Variant back;
	ASSERT_EQ(decode(encode(typed_ints), back), OK);
	EXPECT_EQ(Array(back).get_typed_builtin(), uint32_t(Variant::INT));
	ASSERT_EQ(decode(encode(typed_dict), back), OK);
	EXPECT_EQ(Dictionary(back).get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

TEST_F(MarshallsTest, ConcatenatedValuesAreWalkedByTheirLengths) {
	const Bytes stream = cat(encode(String("ab")), encode(int64_t(9)));
	Variant first, second;
	int used = 0;
	ASSERT_EQ(decode(stream, first, &used), OK);
	EXPECT_EQ(String(first), "ab");
	ASSERT_EQ(decode_variant(second, stream.data() + used, int(stream.size()) - used), OK);
	EXPECT_EQ(int64_t(second), 9);
}

TEST_F(MarshallsTest, DecoderAcceptsFormsTheEncoderNeverWrites) {
	Variant value;
	// A Vector3 of doubles.
	Bytes wide = words({0x10009});
	for (double component : {1.0, 0.1, -3.0}) {
		uint64_t bits;
		memcpy(&bits, &component, 8);
		wide = cat(wide, words({uint32_t(bits), uint32_t(bits >> 32)}));
	}
	ASSERT_EQ(decode(wide, value), OK);
	EXPECT_EQ(Vector3(value), Vector3(1, float(0.1), -3));

	// NodePath flag bit 1 adds a subname; bit 0 makes it absolute.
	const Bytes path = cat(cat(words({22, 0x80000001, 0, 3, 1}), {'a', 0, 0, 0}), cat(words({1}), {'b', 0, 0, 0}));
	ASSERT_EQ(decode(path, value), OK);
	const NodePath node_path = value;
	EXPECT_TRUE(node_path.is_absolute());
	EXPECT_EQ(node_path.get_names().size(), 1);
	ASSERT_EQ(node_path.get_subnames().size(), 1);
	EXPECT_EQ(node_path.get_subnames()[0], StringName("b"));

	// Bit 31 of a dictionary count is ignored.
	ASSERT_EQ(decode(cat(words({27, 0x80000001}), cat(encode(1), encode(2))), value), OK);
	EXPECT_EQ(int(Dictionary(value)[1]), 2);

	// A byte array's fill is counted even when the buffer stops before it.
	int used = 0;
	ASSERT_EQ(decode(cat(words({29, 5}), {1, 2, 3, 4, 5}), value, &used), OK);
	EXPECT_EQ(used, 16);
	EXPECT_EQ(PackedByteArray(value).size(), 5);

	// Strings drop a leading byte-order mark and end at a zero byte.
	ASSERT_EQ(decode(cat(words({4, 5}), {0xEF, 0xBB, 0xBF, 'h', 'i', 0, 0, 0}), value), OK);
	EXPECT_EQ(String(value), "hi");
	ASSERT_EQ(decode(cat(words({4, 3}), {'a', 0, 'b', 0}), value), OK);
	EXPECT_EQ(String(value), "a");
}

TEST_F(MarshallsTest, MalformedInputIsRefusedAndLeavesTheResult) {
	struct Case {
		const char *what;
		Bytes bytes;
		Error expected;
	} cases[] = {
	    {"short", {2, 0, 0}, ERR_INVALID_DATA},
	    {"type 39", words({39}), ERR_INVALID_DATA},
	    {"int without payload", words({2}), ERR_INVALID_DATA},
	    {"wide int cut", words({0x10002, 1}), ERR_INVALID_DATA},
	    {"string longer than data", cat(words({4, 8}), {'a', 'b', 'c', 'd'}), ERR_FILE_EOF},
	    {"negative string", words({4, 0xFFFFFFFF}), ERR_FILE_EOF},
	    {"string missing its fill", cat(words({4, 3}), {'a', 'b', 'c'}), ERR_FILE_EOF},
	    {"bad utf-8", cat(words({4, 2}), {0xC3, 0x28, 0, 0}), ERR_INVALID_DATA},
	    {"node path without bit 31", words({22, 1, 0, 0}), ERR_INVALID_DATA},
	    {"full object not allowed", cat(words({24, 6}), {'S', 't', 'o', 'r', 'e', 'd', 0, 0}), ERR_UNAUTHORIZED},
	    {"byte count past data", words({29, 100}), ERR_INVALID_DATA},
	    {"byte count sign bit", words({29, 0x80000000}), ERR_INVALID_DATA},
	    {"int32 count past data", words({30, 3, 1, 2}), ERR_INVALID_DATA},
	    {"int32 count over limit", words({30, 536870912}), ERR_INVALID_DATA},
	    {"negative int64 count", words({31, 0xFFFFFFFF}), ERR_INVALID_DATA},
	    {"wide vector2 count past data", words({0x10023, 1, 0, 0, 0}), ERR_INVALID_DATA},
	    {"array count past data", words({28, 1000000}), ERR_INVALID_DATA},
	    {"array element cut", words({28, 1, 2}), ERR_INVALID_DATA},
	    {"container type out of range", words({28 | (1 << 16), 39, 0}), ERR_INVALID_DATA},
	    {"dictionary value missing", cat(words({27, 1}), words({2, 5})), ERR_INVALID_DATA},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Variant value = "kept";
		EXPECT_EQ(decode(c.bytes, value), c.expected) << c.what;
		EXPECT_EQ(String(value), "kept") << c.what;
		EXPECT_GT(capture.count(), 0u) << c.what;
	}
}

TEST_F(MarshallsTest, DepthIsCappedOnBothSides) {
	auto nest = [](int p_depth) {
		Array root;
		Array current = root;
		for (int i = 0; i < p_depth; i++) {
			Array inner;
			current.push_back(inner);
			current = inner;
		}
		return root;
	};
	// The innermost array sits at depth 1024: still written and read.
	const Array deepest_allowed = nest(1024);
	int len = 0;
	ASSERT_EQ(encode_variant(deepest_allowed, nullptr, len), OK);
	Bytes bytes = Bytes(size_t(len));
	ASSERT_EQ(encode_variant(deepest_allowed, bytes.data(), len), OK);
	Variant back;
	ASSERT_EQ(decode(bytes, back), OK);

	{
		ErrorCapture capture;
		EXPECT_EQ(encode_variant(nest(1025), nullptr, len), ERR_OUT_OF_MEMORY);
		ASSERT_FALSE(capture.reports.empty());
		EXPECT_EQ(capture.reports[0].message, "Potential infinite recursion detected. Bailing.");
	}
	{
		// The same shape one level deeper, written by hand: header and count 1.
		Bytes deeper;
		for (int i = 0; i < 1025; i++) {
			deeper = cat(deeper, words({28, 1}));
		}
		deeper = cat(deeper, words({28, 0}));
		ErrorCapture capture;
		EXPECT_EQ(decode(deeper, back), ERR_OUT_OF_MEMORY);
		ASSERT_FALSE(capture.reports.empty());
		EXPECT_EQ(capture.reports[0].message, "Variant is too deep. Bailing.");
	}
	{
		// A self-containing array fails cleanly instead of exhausting the stack.
		Array loop;
		loop.push_back(loop);
		ErrorCapture capture;
		EXPECT_EQ(encode_variant(loop, nullptr, len), ERR_OUT_OF_MEMORY);
		loop.clear();
	}
}

TEST_F(MarshallsTest, ObjectsTravelAsIdsUnlessFullObjectsAreAsked) {
	Stored *stored = memnew(Stored);
	stored->set_value(42);
	stored->set_label("answer");
	const uint64_t id = uint64_t(stored->get_instance_id());

	const Bytes by_id = encode(Variant(stored));
	ASSERT_EQ(by_id.size(), 12u);
	EXPECT_EQ(word_at(by_id, 0), 0x10018u);
	Variant back;
	ASSERT_EQ(decode(by_id, back), OK);
	Ref<EncodedObjectAsID> encoded = back;
	ASSERT_TRUE(encoded.is_valid());
	EXPECT_EQ(uint64_t(encoded->get_object_id()), id);

	// Full objects are refused unless allowed, and rebuilt when they are.
	const Bytes full = encode(Variant(stored), true);
	EXPECT_EQ(word_at(full, 0), 24u);
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(full, back), ERR_UNAUTHORIZED);
	}
	ASSERT_EQ(decode(full, back, nullptr, true), OK);
	Stored *copy = Object::cast_to<Stored>(back.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, stored);
	EXPECT_EQ(copy->get_value(), 42);
	EXPECT_EQ(copy->get_label(), "answer");
	memdelete(copy);

	// A freed object is written as Nil.
	const Variant dangling = stored;
	memdelete(stored);
	const Bytes freed = encode(dangling);
	EXPECT_EQ(freed, words({0}));
	ASSERT_EQ(decode(freed, back), OK);
	EXPECT_EQ(back.get_type(), Variant::NIL);

	// Id 0 reads as a null Object value.
	ASSERT_EQ(decode(cat(words({0x10018}), words({0, 0})), back), OK);
	EXPECT_EQ(back.get_type(), Variant::OBJECT);
	EXPECT_EQ(back.get_validated_object(), nullptr);
}

TEST_F(MarshallsTest, TypedObjectArraysNameTheStandInClassWithoutFullObjects) {
	Array objects;
	objects.set_typed(Variant::OBJECT, "Stored", Variant());
	const Bytes bytes = encode(objects);
	EXPECT_EQ((word_at(bytes, 0) >> 16) & 3, 2u);
	Variant back;
	ASSERT_EQ(decode(bytes, back, nullptr, true), OK);
	EXPECT_EQ(Array(back).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// With full objects the class name itself is written.
	ASSERT_EQ(decode(encode(objects, true), back, nullptr, true), OK);
	EXPECT_EQ(Array(back).get_typed_class_name(), StringName("Stored"));
}

TEST_F(MarshallsTest, BoundedWriterNeverPassesItsCapacity) {
	const Variant value = PackedStringArray({"one", "two", "three"});
	int64_t full_length = 0;
	ASSERT_EQ(encode_variant_bounded(value, nullptr, 0, full_length), OK);
	Bytes buffer(size_t(full_length), 0xEE);
	int64_t length = 0;
	// Too small: the whole length is still reported, nothing past the room.
	ASSERT_EQ(encode_variant_bounded(value, buffer.data(), 10, length), OK);
	EXPECT_EQ(length, full_length);
	for (size_t i = 10; i < buffer.size(); i++) {
		EXPECT_EQ(buffer[i], 0xEE) << i;
	}
	ASSERT_EQ(encode_variant_bounded(value, buffer.data(), full_length, length), OK);
	EXPECT_EQ(buffer, encode(value));
}

} // namespace test_marshalls
