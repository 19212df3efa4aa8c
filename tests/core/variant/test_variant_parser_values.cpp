#include "core/variant/variant_parser.h"

#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace test_variant_parser_values {

using namespace variant_parser_test;

constexpr double INF = std::numeric_limits<double>::infinity();

struct ValueCase {
	const char *text;
	Variant expected;
};

// Same type and same value, NaN matching NaN.
void expect_reads(const ValueCase &p_case) {
	const ReadResult result = read_text(p_case.text);
	ASSERT_EQ(result.error, OK) << p_case.text << ": " << utf8(result.error_text);
	EXPECT_EQ(result.value.get_type(), p_case.expected.get_type()) << p_case.text;
	EXPECT_TRUE(result.value.hash_compare(p_case.expected, 0, true)) << p_case.text << " gave " << utf8(write_text(result.value));
}

struct FailCase {
	const char *text;
	const char *message;
};

void expect_fails(const FailCase &p_case, Error p_code = ERR_PARSE_ERROR) {
	const ReadResult result = read_text(p_case.text);
	EXPECT_EQ(result.error, p_code) << p_case.text;
	EXPECT_EQ(result.error_text, p_case.message) << p_case.text;
}

TEST(VariantParserValuesTest, LiteralWordsAndSingleTokens) {
	const ValueCase cases[] = {
	    {"true", true},
	    {"false", false},
	    {"null", Variant()},
	    {"nil", Variant()},
	    {"inf", INF},
	    {"-inf", -INF},
	    {"inf_neg", -INF},
	    {"nan", std::numeric_limits<double>::quiet_NaN()},
	    {"\"text\"", "text"},
	    {"&\"name\"", StringName("name")},
	    {"-12", int64_t(-12)},
	    {"2.5", 2.5},
	    {"#ff0000", Color(1, 0, 0, 1)},
	    {"\n\n  7 ; trailing comment", int64_t(7)},
	};
	for (const ValueCase &c : cases) {
		expect_reads(c);
	}
	// The positive quiet NaN.
	const double nan = read_text("nan").value;
	uint64_t bits = 0;
	memcpy(&bits, &nan, sizeof(bits));
	EXPECT_EQ(bits, 0x7FF8000000000000ULL);
}

TEST(VariantParserValuesTest, TokensThatStartNoValueFail) {
	const FailCase cases[] = {
	    {")", "Expected value, got '')''"},
	    {":", "Expected value, got '':''"},
	    {",", "Expected value, got '',''"},
	    {"", "Expected value, got 'EOF'"},
	    {".5", "Expected value, got ''.''"},
	    {"$", "Expected value, got 'ERROR'"},
	    {"True", "Unexpected identifier 'True'"},
	    {"Null", "Unexpected identifier 'Null'"},
	    {"resource", "Unexpected identifier 'resource'"},
	    {"Variant", "Unexpected identifier 'Variant'"},
	};
	for (const FailCase &c : cases) {
		expect_fails(c);
	}
}

TEST(VariantParserValuesTest, MathConstructorsFillComponentsInOrder) {
	Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const ValueCase cases[] = {
	    {"Vector2(1, -2.5)", Vector2(1, -2.5)},
	    {"Vector2i(3, -4)", Vector2i(3, -4)},
	    {"Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4)},
	    {"Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4)},
	    {"Vector3(1, 2, 3)", Vector3(1, 2, 3)},
	    {"Vector3i(1, 2, 3)", Vector3i(1, 2, 3)},
	    {"Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4)},
	    {"Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4)},
	    {"Transform2D(1, 2, 3, 4, 5, 6)", Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6))},
	    {"Plane(0, 1, 0, 2)", Plane(Vector3(0, 1, 0), 2)},
	    {"Quaternion(1, 2, 3, 4)", Quaternion(1, 2, 3, 4)},
	    {"AABB(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))},
	    {"Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis},
	    {"Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", Transform3D(basis, Vector3(10, 11, 12))},
	    {"Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16))},
	    {"Color(0.5, 0.25, 1, 0)", Color(0.5, 0.25, 1, 0)},
	};
	for (const ValueCase &c : cases) {
		expect_reads(c);
	}
	// Rows: the first three numbers are the x components of the three axes.
	const Basis read = read_text("Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)").value;
	EXPECT_EQ(read.rows[0], Vector3(1, 2, 3));
	EXPECT_EQ(read.get_column(0), Vector3(1, 4, 7));
}

TEST(VariantParserValuesTest, OlderConstructorNamesGiveTheSameValues) {
	const char *pairs[][2] = {
	    {"Matrix32(1, 2, 3, 4, 5, 6)", "Transform2D(1, 2, 3, 4, 5, 6)"},
	    {"Quat(1, 2, 3, 4)", "Quaternion(1, 2, 3, 4)"},
	    {"Rect3(1, 2, 3, 4, 5, 6)", "AABB(1, 2, 3, 4, 5, 6)"},
	    {"Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)"},
	    {"Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)"},
	};
	for (const auto &pair : pairs) {
		expect_reads({pair[0], read_text(pair[1]).value});
	}
}

TEST(VariantParserValuesTest, ConstructorElementsConvertToTheComponentType) {
	const ValueCase cases[] = {
	    {"Vector2i(1.9, -1.9)", Vector2i(1, -1)},
	    {"Vector2i(4294967297, 0)", Vector2i(1, 0)},
	    {"Vector2i(inf, nan)", Vector2i(2147483647, 0)},
	    {"Vector2i(-inf, 1e300)", Vector2i(-2147483647 - 1, 2147483647)},
	    {"Vector2(0.1, 0)", Vector2(0.1f, 0)},
	    {"Vector2(inf, inf_neg)", Vector2(INFINITY, -INFINITY)},
	};
	for (const ValueCase &c : cases) {
		expect_reads(c);
	}
	const Vector2 v = read_text("Vector2(nan, -inf)").value;
	EXPECT_TRUE(std::isnan(v.x));
	EXPECT_EQ(v.y, -INFINITY);
}

TEST(VariantParserValuesTest, ConstructorListsFailWithTheirMessages) {
	const FailCase cases[] = {
	    {"Vector2()", "Expected 2 arguments for constructor"},
	    {"Vector2(1, 2, 3)", "Expected 2 arguments for constructor"},
	    {"Vector3(1)", "Expected 3 arguments for constructor"},
	    {"Color(1, 2, 3)", "Expected 4 arguments for constructor"},
	    {"AABB()", "Expected 6 arguments for constructor"},
	    {"Basis()", "Expected 9 arguments for constructor"},
	    {"Transform3D()", "Expected 12 arguments for constructor"},
	    {"Projection()", "Expected 16 arguments for constructor"},
	    {"Vector2(1 2)", "Expected ',' or ')' in constructor"},
	    {"Vector2(1,)", "Expected float in constructor"},
	    {"Vector2(foo, 1)", "Expected float in constructor"},
	    {"Vector2i(\"1\", 1)", "Expected float in constructor"},
	    {"Vector2(1, $)", "Expected float in constructor"},
	    {"Vector2 1", "Expected '(' in constructor"},
	    {"Vector2", "Expected '(' in constructor"},
	    {"Vector2(1, 2", "Expected ',' or ')' in constructor"},
	};
	for (const FailCase &c : cases) {
		expect_fails(c);
	}
}

TEST(VariantParserValuesTest, PathsIdsSignalsAndCallables) {
	const ReadResult path = read_text("NodePath(\"a/b:c\")");
	ASSERT_EQ(path.error, OK);
	const NodePath node_path = path.value;
	EXPECT_EQ(node_path.get_name_count(), 2);
	EXPECT_EQ(node_path.get_subname_count(), 1);
	EXPECT_EQ(String(node_path), "a/b:c");

	const ValueCase cases[] = {
	    {"RID()", RID()},
	    {"RID(5)", RID::from_uint64(5)},
	    {"RID(-1)", RID::from_uint64(18446744073709551615ULL)},
	    {"Signal()", Signal()},
	    {"Callable()", Callable()},
	};
	for (const ValueCase &c : cases) {
		expect_reads(c);
	}

	const FailCase failures[] = {
	    {"NodePath(&\"a\")", "Expected string as argument for NodePath()"},
	    {"NodePath \"a\"", "Expected '('"},
	    {"NodePath(\"a\"", "Expected ')'"},
	    {"RID(5", "Expected ')'"},
	    {"RID(\"5\")", "Expected number as argument or ')'"},
	    {"RID", "Expected '('"},
	    {"Signal(1)", "Expected ')'"},
	    {"Callable(", "Expected ')'"},
	    {"Callable", "Expected '('"},
	};
	for (const FailCase &c : failures) {
		expect_fails(c);
	}
	// The path is stored before the closing parenthesis is looked for.
	EXPECT_EQ(String(NodePath(read_text("NodePath(\"x/y\"").value)), "x/y");
}

TEST(VariantParserValuesTest, PackedArraysUnderEveryName) {
	struct NamesCase {
		std::vector<const char *> names;
		const char *arguments;
		Variant expected;
	};
	PackedInt32Array ints = {1, -1, 7};
	PackedFloat32Array floats = {0.5f, 0.1f};
	PackedStringArray strings = {"a", "b c"};
	PackedVector2Array vector2s = {Vector2(1, 2), Vector2(3, 4)};
	PackedVector3Array vector3s = {Vector3(1, 2, 3)};
	PackedVector4Array vector4s = {Vector4(1, 2, 3, 4)};
	PackedColorArray colors = {Color(1, 0, 0, 1)};
	const NamesCase cases[] = {
	    {{"PackedByteArray", "PoolByteArray", "ByteArray"}, "(1, 2, 255)", PackedByteArray({1, 2, 255})},
	    {{"PackedInt32Array", "PackedIntArray", "PoolIntArray", "IntArray"}, "(1.9, -1.9, 7)", ints},
	    {{"PackedInt64Array"}, "(9223372036854775807, -2.5)", PackedInt64Array({9223372036854775807LL, -2})},
	    {{"PackedFloat32Array", "PackedRealArray", "PoolRealArray", "FloatArray"}, "(0.5, 0.1)", floats},
	    {{"PackedFloat64Array"}, "(0.1, 1)", PackedFloat64Array({0.1, 1.0})},
	    {{"PackedStringArray", "PoolStringArray", "StringArray"}, "(\"a\", \"b c\",)", strings},
	    {{"PackedVector2Array", "PoolVector2Array", "Vector2Array"}, "(1, 2, 3, 4, 5)", vector2s},
	    {{"PackedVector3Array", "PoolVector3Array", "Vector3Array"}, "(1, 2, 3, 4, 5)", vector3s},
	    {{"PackedVector4Array", "PoolVector4Array", "Vector4Array"}, "(1, 2, 3, 4, 5, 6, 7)", vector4s},
	    {{"PackedColorArray", "PoolColorArray", "ColorArray"}, "(1, 0, 0, 1, 0.5, 0.5, 0.5)", colors},
	};
	for (const NamesCase &c : cases) {
		for (const char *name : c.names) {
			const std::string text = std::string(name) + c.arguments;
			expect_reads({text.c_str(), c.expected});
			// An empty list gives an empty array of the same type.
			const ReadResult empty = read_text(String(name) + "()");
			ASSERT_EQ(empty.error, OK) << name;
			EXPECT_EQ(empty.value.get_type(), c.expected.get_type()) << name;
			EXPECT_TRUE(empty.value.is_zero()) << name;
		}
	}
}

TEST(VariantParserValuesTest, ByteArraysFromNumbersOrBase64) {
	const ValueCase cases[] = {
	    {"PackedByteArray(256, -1, 300)", PackedByteArray({0, 255, 44})},
	    {"PackedByteArray(255.9, 256.5, inf, -inf, nan)", PackedByteArray({255, 0, 255, 0, 0})},
	    {"PackedByteArray(\"AQL/\")", PackedByteArray({1, 2, 255})},
	    {"PackedByteArray(\"AQ==\")", PackedByteArray({1})},
	    {"PackedByteArray(\"AQID\r\nBA==\")", PackedByteArray({1, 2, 3, 4})},
	    {"PackedByteArray(\"\")", PackedByteArray()},
	};
	for (const ValueCase &c : cases) {
		expect_reads(c);
	}
}

TEST(VariantParserValuesTest, PackedArrayListsFailWithTheirMessages) {
	const FailCase cases[] = {
	    {"PackedInt32Array 1", "Expected '(' in constructor"},
	    {"PackedInt32Array(x)", "Expected float in constructor"},
	    {"PackedFloat32Array(1 2)", "Expected ',' or ')' in constructor"},
	    {"PackedByteArray 1", "Expected '(' in constructor"},
	    {"PackedByteArray(#fff)", "Expected base64 string, or list of numbers in constructor"},
	    {"PackedByteArray(1,)", "Expected number in constructor"},
	    {"PackedByteArray(x)", "Expected number in constructor"},
	    {"PackedByteArray(1; 2)", "Expected ',' or ')' in constructor"},
	    {"PackedByteArray(\"A*==\")", "Invalid base64-encoded string"},
	    {"PackedByteArray(\"AQ==\",)", "Expected ')' in constructor"},
	    {"PackedStringArray 1", "Expected '('"},
	    {"PackedStringArray(1)", "Expected string"},
	    {"PackedStringArray(&\"a\")", "Expected string"},
	    {"PackedStringArray(\"a\" \"b\")", "Expected ',' or ')'"},
	};
	for (const FailCase &c : cases) {
		expect_fails(c);
	}
}

TEST(VariantParserValuesTest, NumberListsConvertEveryElementType) {
	// 64-bit floats keep their precision, 32-bit ones round to float.
	const PackedFloat64Array doubles = read_text("PackedFloat64Array(0.1)").value;
	EXPECT_EQ(doubles[0], 0.1);
	const PackedFloat32Array floats = read_text("PackedFloat32Array(0.1, 16777217)").value;
	EXPECT_EQ(floats[0], 0.1f);
	EXPECT_EQ(floats[1], 16777216.0f);
	const PackedInt64Array longs = read_text("PackedInt64Array(1e300, -1e300, nan)").value;
	EXPECT_EQ(longs, PackedInt64Array({std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), 0}));
}

TEST(VariantParserValuesTest, ReadingStopsAfterTheValue) {
	VariantParser::StreamString stream;
	stream.text = "Vector2(1, 2) 3";
	VariantParser::Token token;
	int line = 1;
	String error_text;
	Variant value;
	VariantParser::get_token(&stream, token, line, error_text);
	ASSERT_EQ(VariantParser::read_value(token, value, &stream, line, error_text), OK);
	EXPECT_EQ(Vector2(value), Vector2(1, 2));
	VariantParser::get_token(&stream, token, line, error_text);
	EXPECT_EQ(token.kind, VariantParser::TOKEN_NUMBER);
	EXPECT_EQ(int64_t(token.value), 3);
}

} // namespace test_variant_parser_values
