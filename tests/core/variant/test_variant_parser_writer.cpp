#include "core/variant/variant_parser.h"

#include "core/io/resource.h"
#include "core/variant/variant_parser_objects.h"
#include "tests/core/object/test_objects.h"
#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace test_variant_parser_writer {

using namespace variant_parser_test;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct WriteCase {
	Variant value;
	const char *text;
};

void expect_writes(const WriteCase &p_case, bool p_compat_forms = true) {
	EXPECT_EQ(utf8(write_text(p_case.value, p_compat_forms)), p_case.text);
}

TEST(VariantParserWriterTest, FloatValuesAlwaysReadBackAsFloats) {
	const WriteCase cases[] = {
	    {0.0, "0.0"},
	    {-0.0, "0.0"},
	    {1.0, "1.0"},
	    {-2.5, "-2.5"},
	    {0.5, "0.5"},
	    {0.1, "0.1"},
	    {123.45, "123.45"},
	    {1e14, "100000000000000.0"},
	    {1e15, "1e+15"},
	    {1e20, "1e+20"},
	    {1.5e100, "1.5e+100"},
	    {0.0001, "0.0001"},
	    {0.00001, "1e-05"},
	    {16777217.0, "16777217.0"},
	    {0.30000000000000004, "0.30000000000000004"},
	    {INF, "inf"},
	    {-INF, "inf_neg"},
	    {NaN, "nan"},
	    {-NaN, "nan"},
	};
	for (const WriteCase &c : cases) {
		expect_writes(c);
	}
	expect_writes({-INF, "-inf"}, false);
	EXPECT_EQ(VariantWriter::double_text(1.0, true), "1");
	EXPECT_EQ(VariantWriter::double_text(-INF, true), "inf_neg");
}

TEST(VariantParserWriterTest, ScalarsAndMathTypesAsConstructors) {
	const WriteCase cases[] = {
	    {Variant(), "null"},
	    {true, "true"},
	    {false, "false"},
	    {int64_t(-9223372036854775807LL - 1), "-9223372036854775808"},
	    {Vector2(-0.0f, 1.0f), "Vector2(0, 1)"},
	    {Vector2(0.1f, 1e-7f), "Vector2(0.1, 1e-07)"},
	    {Vector2(INFINITY, -INFINITY), "Vector2(inf, inf_neg)"},
	    {Vector2i(-1, 2147483647), "Vector2i(-1, 2147483647)"},
	    {Rect2(1, 2, 3, 4), "Rect2(1, 2, 3, 4)"},
	    {Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)"},
	    {Vector3(1, 2.5, 3), "Vector3(1, 2.5, 3)"},
	    {Vector3i(1, 2, 3), "Vector3i(1, 2, 3)"},
	    {Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)), "Transform2D(1, 2, 3, 4, 5, 6)"},
	    {Vector4(1, 2, 3, 4), "Vector4(1, 2, 3, 4)"},
	    {Vector4i(1, 2, 3, 4), "Vector4i(1, 2, 3, 4)"},
	    {Plane(Vector3(0, 1, 0), 2), "Plane(0, 1, 0, 2)"},
	    {Quaternion(), "Quaternion(0, 0, 0, 1)"},
	    {AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)"},
	    {Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)"},
	    {Transform3D(), "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)"},
	    {Projection(), "Projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"},
	    {Color(1, 0.5, 0.25, 1), "Color(1, 0.5, 0.25, 1)"},
	    {RID(), "RID()"},
	    {RID::from_uint64(42), "RID(42)"},
	    {Callable(), "Callable()"},
	    {Signal(ObjectID(uint64_t(7)), StringName("changed")), "Signal()"},
	};
	for (const WriteCase &c : cases) {
		expect_writes(c);
	}
	expect_writes({Vector2(-INFINITY, NAN), "Vector2(-inf, nan)"}, false);
}

TEST(VariantParserWriterTest, TextsUseTheirOwnEscaping) {
	const WriteCase cases[] = {
	    // Strings stay multi-line; only backslashes and quotes are escaped.
	    {"a\n\"b\"\\\t", "\"a\n\\\"b\\\"\\\\\t\""},
	    {StringName("a\"b\n"), "&\"a\\\"b\\n\""},
	    {NodePath("a/b:c"), "NodePath(\"a/b:c\")"},
	    {PackedStringArray({"x\ny", "\a\v'"}), "PackedStringArray(\"x\\ny\", \"\\a\\v\\'\")"},
	};
	for (const WriteCase &c : cases) {
		expect_writes(c);
	}
}

TEST(VariantParserWriterTest, PackedArraysAsFlatLists) {
	const WriteCase cases[] = {
	    {PackedByteArray({1, 2, 255}), "PackedByteArray(1, 2, 255)"},
	    {PackedByteArray(), "PackedByteArray()"},
	    {PackedInt32Array({-1, 2}), "PackedInt32Array(-1, 2)"},
	    {PackedInt64Array({9223372036854775807LL}), "PackedInt64Array(9223372036854775807)"},
	    {PackedFloat32Array({0.1f, 1.0f, -INFINITY}), "PackedFloat32Array(0.1, 1, inf_neg)"},
	    {PackedFloat64Array({1.0, 0.1, 16777217.0}), "PackedFloat64Array(1, 0.1, 16777217)"},
	    {PackedVector2Array({Vector2(1, 2), Vector2(3, 4)}), "PackedVector2Array(1, 2, 3, 4)"},
	    {PackedVector3Array({Vector3(1, 2, 3)}), "PackedVector3Array(1, 2, 3)"},
	    {PackedColorArray({Color(1, 0, 0, 1)}), "PackedColorArray(1, 0, 0, 1)"},
	    {PackedVector4Array({Vector4(1, 2, 3, 4)}), "PackedVector4Array(1, 2, 3, 4)"},
	    {PackedStringArray(), "PackedStringArray()"},
	};
	for (const WriteCase &c : cases) {
		expect_writes(c);
	}
	expect_writes({PackedByteArray({1, 2, 255}), "PackedByteArray(\"AQL/\")"}, false);
	expect_writes({PackedByteArray(), "PackedByteArray()"}, false);
}

TEST(VariantParserWriterTest, PackedArraysStreamOnePieceAtATime) {
	PieceCollector collector;
	VariantWriter::write(PackedInt32Array({1, 2}), PieceCollector::store, &collector, nullptr, nullptr);
	EXPECT_EQ(collector.pieces, (std::vector<std::string>{"PackedInt32Array(", "1", ", ", "2", ")"}));

	collector.pieces.clear();
	VariantWriter::write(PackedByteArray({1}), PieceCollector::store, &collector, nullptr, nullptr, 0, false);
	EXPECT_EQ(collector.pieces, (std::vector<std::string>{"PackedByteArray(", "\"", "AQ==", "\"", ")"}));

	collector.pieces.clear();
	VariantWriter::write(PackedVector2Array({Vector2(1, 2)}), PieceCollector::store, &collector, nullptr, nullptr);
	EXPECT_EQ(collector.pieces, (std::vector<std::string>{"PackedVector2Array(", "1, 2", ")"}));

	collector.pieces.clear();
	VariantWriter::write(Transform2D(), PieceCollector::store, &collector, nullptr, nullptr);
	EXPECT_EQ(collector.pieces, std::vector<std::string>{"Transform2D(1, 0, 0, 1, 0, 0)"});
}

TEST(VariantParserWriterTest, WriteIntoStringReplacesItsTarget) {
	String target = "old text";
	EXPECT_EQ(VariantWriter::write_into_string(5, target), OK);
	EXPECT_EQ(target, "5");
}

TEST(VariantParserWriterTest, UnknownTypeCodesAreReported) {
	// A corrupt value: a type code past the last type.
	Variant corrupt;
	const int32_t bad_type = Variant::VARIANT_MAX;
	memcpy(static_cast<void *>(&corrupt), &bad_type, sizeof(bad_type));
	PieceCollector collector;
	ErrorCapture capture;
	EXPECT_EQ(VariantWriter::write(corrupt, PieceCollector::store, &collector, nullptr, nullptr), ERR_BUG);
	const int32_t nil_type = Variant::NIL;
	memcpy(static_cast<void *>(&corrupt), &nil_type, sizeof(nil_type));
	EXPECT_TRUE(collector.pieces.empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Unknown variant type");
}

// --- Containers ------------------------------------------------------------

TEST(VariantParserWriterTest, DictionariesSortTheirKeys) {
	Dictionary dictionary;
	dictionary[2] = "two";
	dictionary["b"] = 0;
	dictionary[1] = Vector2(1, 2);
	dictionary["a"] = Array({1});
	EXPECT_EQ(utf8(write_text(dictionary)), "{\n1: Vector2(1, 2),\n2: \"two\",\n\"a\": [1],\n\"b\": 0\n}");

	Dictionary mixed;
	mixed["b"] = 1;
	mixed[StringName("a")] = 2;
	mixed[0.5] = 3;
	mixed[7] = 4;
	EXPECT_EQ(utf8(write_text(mixed)), "{\n7: 4,\n0.5: 3,\n&\"a\": 2,\n\"b\": 1\n}");

	EXPECT_EQ(utf8(write_text(Dictionary())), "{}");
}

TEST(VariantParserWriterTest, KeysWithoutAnOrderKeepInsertionOrder) {
	Dictionary first;
	first["x"] = 1;
	Dictionary second;
	second["y"] = 2;
	Dictionary outer;
	outer[second] = "second";
	outer[first] = "first";
	EXPECT_EQ(utf8(write_text(outer)), "{\n{\n\"y\": 2\n}: \"second\",\n{\n\"x\": 1\n}: \"first\"\n}");
}

TEST(VariantParserWriterTest, LargeDictionariesComeOutSorted) {
	std::mt19937 rng(12345);
	const int sizes[] = {17, 100, 1000};
	for (int size : sizes) {
		std::vector<int> patterns[4];
		for (int i = 0; i < size; i++) {
			patterns[0].push_back(i);
			patterns[1].push_back(size - i);
			patterns[2].push_back(i < size / 2 ? i : size - i + size); // organ pipe
		}
		patterns[3] = patterns[0];
		std::shuffle(patterns[3].begin(), patterns[3].end(), rng);
		for (const std::vector<int> &pattern : patterns) {
			Dictionary dictionary;
			for (int key : pattern) {
				dictionary[key] = key;
			}
			PieceCollector collector;
			VariantWriter::write(dictionary, PieceCollector::store, &collector, nullptr, nullptr);
			// Pieces: "{\n", then per entry key, ": ", value, separator.
			std::vector<int> keys;
			for (size_t i = 1; i + 3 < collector.pieces.size(); i += 4) {
				keys.push_back(std::stoi(collector.pieces[i]));
			}
			std::vector<int> expected = pattern;
			std::sort(expected.begin(), expected.end());
			EXPECT_EQ(keys, expected) << size;
		}
	}
}

TEST(VariantParserWriterTest, ArraysAndNesting) {
	EXPECT_EQ(utf8(write_text(Array())), "[]");
	EXPECT_EQ(utf8(write_text(Array({1, 2}))), "[1, 2]");
	Dictionary inner;
	inner["a"] = 1;
	EXPECT_EQ(utf8(write_text(Array({inner, 2}))), "[{\n\"a\": 1\n}, 2]");

	PieceCollector collector;
	VariantWriter::write(Array({1, 2}), PieceCollector::store, &collector, nullptr, nullptr);
	EXPECT_EQ(collector.pieces, (std::vector<std::string>{"[", "1", ", ", "2", "]"}));
}

TEST(VariantParserWriterTest, TypedContainersNameTheirTypes) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	EXPECT_EQ(utf8(write_text(ints)), "Array[int]([1])");

	Array nodes;
	nodes.set_typed(Variant::OBJECT, StringName("TestNode"), Variant());
	EXPECT_EQ(utf8(write_text(nodes)), "Array[TestNode]([])");

	Dictionary values_only;
	values_only.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	values_only["k"] = 1;
	EXPECT_EQ(utf8(write_text(values_only)), "Dictionary[Variant, int]({\n\"k\": 1\n})");

	Dictionary empty;
	empty.set_typed(Variant::STRING, StringName(), Variant(), Variant::PACKED_BYTE_ARRAY, StringName(), Variant());
	EXPECT_EQ(utf8(write_text(empty)), "Dictionary[String, PackedByteArray]({})");
}

TEST(VariantParserWriterTest, DeepNestingIsCutAndReported) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	Dictionary dictionary;
	dictionary[1] = 2;
	TestNode *node = memnew(TestNode);
	const Variant object = node;

	struct Case {
		Variant value;
		const char *full;
		const char *cut;
	};
	const Case cases[] = {
	    {object, "Object(TestNode,\"script\":null)\n", "null"},
	    {dictionary, "{\n1: 2\n}", "{}"},
	    {ints, "Array[int]([1])", "Array[int]([])"},
	};
	for (const Case &c : cases) {
		String text;
		ErrorCapture capture;
		VariantWriter::write(c.value, VariantWriter::append_to_string, &text, nullptr, nullptr, VariantWriter::MAX_DEPTH);
		EXPECT_EQ(utf8(text), c.full);
		EXPECT_EQ(capture.count(), 0u);
		text = String();
		VariantWriter::write(c.value, VariantWriter::append_to_string, &text, nullptr, nullptr, VariantWriter::MAX_DEPTH + 1);
		EXPECT_EQ(utf8(text), c.cut);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	}
	memdelete(node);

	// A freed object past the limit is reported too: it is never looked up.
	ErrorCapture capture;
	String text;
	VariantWriter::write(object, VariantWriter::append_to_string, &text, nullptr, nullptr, VariantWriter::MAX_DEPTH + 1);
	EXPECT_EQ(capture.count(), 1u);

	// Self-containing values end in well-formed text.
	Array loop;
	loop.push_back(loop);
	{
		ErrorCapture loop_capture;
		const String looped = write_text(loop);
		EXPECT_EQ(loop_capture.count(), 1u);
		EXPECT_EQ(read_text(looped).error, OK);
	}
	loop.clear();
}

// Objects whose one stored property is the object itself.
void self_property_list(const Object *, Vector<variant_text_objects::PropertyEntry> &r_list) {
	r_list.push_back({"self", variant_text_objects::PROPERTY_USAGE_STORAGE});
}

Variant self_property(const Object *p_object, const StringName &) {
	return Variant(const_cast<Object *>(p_object));
}

TEST(VariantParserWriterTest, ContainersInsideThemselvesAreCutWhereTheyRecur) {
	Array twice;
	twice.push_back(twice);
	twice.push_back(twice);
	Dictionary keyed;
	keyed["x"] = keyed;
	keyed["y"] = keyed;
	Array outer;
	Dictionary inner;
	inner["a"] = outer;
	outer.push_back(inner);
	// Shared without a cycle: written in full at each place.
	const Array shared = Array({1, 2});
	Array diamond = Array({shared, Array({shared})});

	struct Case {
		Variant value;
		const char *text;
		unsigned reports;
	};
	const Case cases[] = {
	    {twice, "[[], []]", 2},
	    {keyed, "{\n\"x\": {},\n\"y\": {}\n}", 2},
	    {outer, "[{\n\"a\": []\n}]", 1},
	    {diamond, "[[1, 2], [[1, 2]]]", 0},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(utf8(write_text(c.value)), c.text);
		ASSERT_EQ(capture.count(), c.reports) << c.text;
		for (unsigned i = 0; i < c.reports; i++) {
			EXPECT_EQ(capture.reports[i].error, "Max recursion reached");
		}
	}
	twice.clear();
	keyed.clear();
	outer.clear();

	variant_text_objects::object_model.get_property_list = self_property_list;
	variant_text_objects::object_model.get_property = self_property;
	TestNode *node = memnew(TestNode);
	ErrorCapture capture;
	const String text = write_text(Variant(node));
	variant_text_objects::object_model = variant_text_objects::engine_object_model;
	memdelete(node);
	EXPECT_EQ(utf8(text), "Object(TestNode,\"self\":null)\n");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
}

TEST(VariantParserWriterTest, ObjectsAsFormsOrNull) {
	ErrorCapture capture;
	TestNode *node = memnew(TestNode);
	const Variant value = node;
	EXPECT_EQ(utf8(write_text(value)), "Object(TestNode,\"script\":null)\n");
	EXPECT_EQ(utf8(write_text(Array({value, 1}))), "[Object(TestNode,\"script\":null)\n, 1]");
	memdelete(node);
	EXPECT_EQ(utf8(write_text(value)), "null");
	EXPECT_EQ(utf8(write_text(Variant(static_cast<Object *>(nullptr)))), "null");
	EXPECT_EQ(capture.count(), 0u);
}

String give_text(void *p_user, const Ref<Resource> &p_resource) {
	return p_resource.is_valid() ? *static_cast<String *>(p_user) : String();
}

TEST(VariantParserWriterTest, ResourcesAsReferencesWhenTheyHaveOne) {
	Ref<Resource> resource = Ref<Resource>(memnew(Resource));
	const Variant value = resource;
	struct Case {
		const char *path;
		const char *text;
	};
	const Case cases[] = {
	    {"res://a.tres", "Resource(\"res://a.tres\")"},
	    {"res://q\"b\\c\nd.tres", "Resource(\"res://q\\\"b\\\\c\nd.tres\")"},
	    // Embedded and in-memory resources are written whole.
	    {"res://scene.tscn::1", "Object(Resource,\"resource_local_to_scene\":false,\"resource_name\":\"\",\"script\":null)\n"},
	    {"", "Object(Resource,\"resource_local_to_scene\":false,\"resource_name\":\"\",\"script\":null)\n"},
	    {"user://a.tres", "Object(Resource,\"resource_local_to_scene\":false,\"resource_name\":\"\",\"script\":null)\n"},
	};
	for (const Case &c : cases) {
		resource->set_path(c.path);
		EXPECT_EQ(utf8(write_text(value)), c.text) << c.path;
	}

	// The caller's reference text wins; an empty one falls back on the path.
	resource->set_path("res://a.tres");
	String reference = "SubResource(\"x\")";
	String text;
	VariantWriter::write_into_string(value, text, give_text, &reference);
	EXPECT_EQ(text, "SubResource(\"x\")");
	reference = String();
	VariantWriter::write_into_string(value, text, give_text, &reference);
	EXPECT_EQ(text, "Resource(\"res://a.tres\")");
}

// Objects whose properties the test lays out: a stored name that needs
// escaping, a script variable, and an editor-only property.
void test_property_list(const Object *, Vector<variant_text_objects::PropertyEntry> &r_list) {
	r_list.push_back({"odd \"name\"\\", variant_text_objects::PROPERTY_USAGE_STORAGE});
	r_list.push_back({"editor_only", 4});
	r_list.push_back({"script_var", variant_text_objects::PROPERTY_USAGE_SCRIPT_VARIABLE});
}

Variant test_get_property(const Object *, const StringName &p_name) {
	return p_name == StringName("script_var") ? Variant(Vector2(1, 2)) : Variant(String(p_name));
}

TEST(VariantParserWriterTest, ObjectFormsWriteStoredPropertiesWithEscapedNames) {
	variant_text_objects::object_model.get_property_list = test_property_list;
	variant_text_objects::object_model.get_property = test_get_property;
	TestNode *node = memnew(TestNode);
	const String text = write_text(Variant(node));
	variant_text_objects::object_model = variant_text_objects::engine_object_model;
	memdelete(node);
	EXPECT_EQ(utf8(text), "Object(TestNode,\"odd \\\"name\\\"\\\\\":\"odd \\\"name\\\"\\\\\",\"script_var\":Vector2(1, 2))\n");

	// The names read back as written.
	std::vector<std::string> names;
	variant_text_objects::object_model.instantiate = [](const StringName &) -> Object * { return memnew(TestNode); };
	variant_text_objects::object_model.set_property = [](Object *, const StringName &p_name, const Variant &) {
		EXPECT_TRUE(p_name == StringName("odd \"name\"\\") || p_name == StringName("script_var")) << utf8(p_name);
	};
	const ReadResult result = read_text(text);
	variant_text_objects::object_model = variant_text_objects::engine_object_model;
	ASSERT_EQ(result.error, OK) << utf8(result.error_text);
	memdelete(static_cast<Object *>(result.value));
}

// --- Round trips -------------------------------------------------------------

TEST(VariantParserWriterTest, WrittenValuesReadBackEqual) {
	Dictionary dictionary;
	dictionary["text"] = "multi\nline \"quoted\" \\ \t";
	dictionary[StringName("name")] = StringName("\a\b\f\v\r\n'\"\\");
	dictionary[3] = PackedByteArray({0, 1, 255});
	dictionary[Vector2i(1, 2)] = Array({Color(0.1, 0.2, 0.3, 0.4), NodePath("/root/a:b"), RID::from_uint64(9)});
	const Variant values[] = {
	    Variant(),
	    true,
	    int64_t(-9223372036854775807LL - 1),
	    0.1,
	    -1e-300,
	    1.7976931348623157e308,
	    INF,
	    -INF,
	    Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(0.5, -0.25, 1e20)),
	    Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
	    PackedFloat32Array({0.1f, 3.4028235e38f, 1.17549435e-38f, -0.0f}),
	    PackedFloat64Array({0.1, 0.2, 2.2250738585072014e-308, 1e-310}),
	    PackedStringArray({"", "\u00e9\U0001F600", "\n"}),
	    PackedVector4Array({Vector4(1, 2, 3, 4)}),
	    dictionary,
	};
	for (bool compat : {true, false}) {
		for (const Variant &value : values) {
			const String text = write_text(value, compat);
			const ReadResult result = read_text(text);
			ASSERT_EQ(result.error, OK) << utf8(text) << ": " << utf8(result.error_text);
			EXPECT_EQ(result.value.get_type(), value.get_type()) << utf8(text);
			EXPECT_TRUE(result.value.hash_compare(value, 0, true)) << utf8(text) << " read back as " << utf8(write_text(result.value));
		}
	}
}

TEST(VariantParserWriterTest, NulCharactersAreEscapedAndReadBack) {
	struct Case {
		std::u32string chars;
		const char *escaped;
	};
	const Case cases[] = {
	    {std::u32string(U"\0", 1), R"(\0)"},
	    {std::u32string(U"a\0b", 3), R"(a\0b)"},
	    {std::u32string{0, 0, U'0'}, R"(\0\00)"},
	    {std::u32string(U"\\\0\"", 3), R"(\\\0\")"},
	};
	for (const Case &c : cases) {
		const String text = raw_text(c.chars);
		const StringName name(text);
		ASSERT_EQ(String(name), text) << c.escaped;
		Dictionary keyed;
		keyed[text] = name;
		keyed[StringName(text + "k")] = text;
		const std::string quoted = std::string("\"") + c.escaped + "\"";
		const std::string name_quoted = "&" + quoted;
		const WriteCase writes[] = {
		    {text, quoted.c_str()},
		    {name, name_quoted.c_str()},
		};
		for (const WriteCase &w : writes) {
			expect_writes(w);
		}
		const Variant values[] = {text, name, PackedStringArray({text, "x"}), Array({text, name}), keyed};
		for (const Variant &value : values) {
			const String written = write_text(value);
			for (bool from_file : {false, true}) {
				TestStream stream(utf8(written), from_file);
				Variant read;
				String error_text;
				int line = 1;
				ASSERT_EQ(VariantParser::read_stream_value(stream.get(), read, error_text, line), OK) << utf8(written) << ": " << utf8(error_text);
				EXPECT_EQ(read.get_type(), value.get_type()) << utf8(written);
				EXPECT_TRUE(read.hash_compare(value, 0, true)) << utf8(written) << " read back as " << utf8(write_text(read));
			}
		}
	}
}

// The real text as the writer gave it before taking std::to_chars' digits.
String reference_real_text(float p_value, bool p_compat_forms) {
	if (p_value == 0.0f) {
		return "0";
	}
	if (p_compat_forms && p_value == -std::numeric_limits<float>::infinity()) {
		return "inf_neg";
	}
	if (std::isnan(p_value)) {
		return "nan";
	}
	return String::num_scientific(p_value);
}

TEST(VariantParserWriterTest, RealTextsMatchTheShortestDigitsOfBefore) {
	// Random bit patterns, and every sign, exponent and leading 8 bits of
	// the mantissa with the rest zero: values with few decimal digits, where
	// two shortest candidates can tie.
	std::vector<float> reals;
	std::mt19937 rng(515);
	for (int i = 0; i < 30000; i++) {
		reals.push_back(std::bit_cast<float>(uint32_t(rng())));
	}
	for (uint32_t high = 0; high < (1u << 17); high++) {
		reals.push_back(std::bit_cast<float>(high << 15));
	}
	// Values written in fixed notation, from 1e-4 up to 1e15.
	std::uniform_real_distribution<float> exponent(-4.5f, 15.5f);
	for (int i = 0; i < 30000; i++) {
		reals.push_back(std::pow(10.0f, exponent(rng)) * (i % 2 ? 1.0f : -1.0f));
	}
	for (bool compat : {true, false}) {
		String expected = "PackedFloat32Array(";
		for (size_t i = 0; i < reals.size(); i++) {
			const String reference = reference_real_text(reals[i], compat);
			ASSERT_EQ(VariantWriter::real_text(reals[i], compat), reference) << std::bit_cast<uint32_t>(reals[i]);
			expected += i > 0 ? ", " + reference : reference;
		}
		expected += ")";
		PackedFloat32Array packed;
		packed.resize(int64_t(reals.size()));
		memcpy(packed.ptrw(), reals.data(), reals.size() * sizeof(float));
		EXPECT_EQ(write_text(packed, compat), expected);
		PieceCollector collector;
		VariantWriter::write(packed, PieceCollector::store, &collector, nullptr, nullptr, 0, compat);
		ASSERT_EQ(collector.pieces.size(), 2 * reals.size() + 1);
		EXPECT_EQ(collector.pieces[1], utf8(reference_real_text(reals[0], compat)));
		EXPECT_EQ(collector.pieces[collector.pieces.size() - 2], utf8(reference_real_text(reals.back(), compat)));
	}
}

TEST(VariantParserWriterTest, EveryFiniteNumberReadsBackExactly) {
	// Random bit patterns cover all exponents, subnormals included.
	std::mt19937_64 rng(20240601);
	for (int i = 0; i < 20000; i++) {
		const uint64_t bits = rng();
		double value = 0.0;
		memcpy(&value, &bits, sizeof(value));
		if (std::isfinite(value)) {
			const String text = write_text(value);
			ASSERT_EQ(double(read_text(text).value), value) << utf8(text);
		}
		float real = 0.0f;
		const uint32_t real_bits = uint32_t(bits >> 32);
		memcpy(&real, &real_bits, sizeof(real));
		if (std::isfinite(real)) {
			const String text = "Vector2(" + VariantWriter::real_text(real, true) + ", 0)";
			ASSERT_EQ(Vector2(read_text(text).value).x, real) << utf8(text);
		}
	}
}

} // namespace test_variant_parser_writer
