#include "core/io/json.h"

#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

String repeated(const String &p_piece, int p_times) {
	String out;
	for (int i = 0; i < p_times; i++) {
		out += p_piece;
	}
	return out;
}

struct NumberCase {
	double value;
	const char *compact;
	const char *full;
};

} // namespace

TEST(JSONTest, ScalarsUseJSONLiterals) {
	EXPECT_EQ(JSON::stringify(Variant()), "null");
	EXPECT_EQ(JSON::stringify(true), "true");
	EXPECT_EQ(JSON::stringify(false), "false");
	EXPECT_EQ(JSON::stringify(int64_t(-9223372036854775807LL - 1)), "-9223372036854775808");
	EXPECT_EQ(JSON::stringify(42), "42");
}

TEST(JSONTest, FloatsFollowTheChosenPrecision) {
	const NumberCase cases[] = {
	    {1.0, "1.0", "1.0"},
	    {0.1, "0.1", "0.1"},
	    {123.0, "123.0", "123.0"},
	    {123456.789, "123456.789", "123456.789"},
	    {0.1 + 0.2, "0.3", "0.30000000000000004"},
	    {0.0001, "0.0001", "0.0001"},
	    {0.000015, "0.000015", "1.5e-05"},
	    {1e15, "1000000000000000.0", "1e+15"},
	    {1e20, "100000000000000000000.0", "1e+20"},
	    {1e-40, "0.0", "1e-40"},
	    {-1e-40, "-0.0", "-1e-40"},
	    {-2.5, "-2.5", "-2.5"},
	    {0.0, "0.0", "0.0"},
	    {-0.0, "0.0", "0.0"},
	    {std::numeric_limits<double>::infinity(), "1e99999", "1e99999"},
	    {-std::numeric_limits<double>::infinity(), "-1e99999", "-1e99999"},
	};
	for (const NumberCase &c : cases) {
		SCOPED_TRACE(c.compact);
		EXPECT_EQ(JSON::stringify(c.value, "", true, false), c.compact);
		EXPECT_EQ(JSON::stringify(c.value, "", true, true), c.full);
	}
}

// The warning is process-wide and once only: this must stay the only test
// that writes a NaN.
TEST(JSONTest, NaNIsWrittenAsNullAndWarnsOnlyOnce) {
	ErrorCapture capture;
	Array values;
	values.push_back(NAN);
	values.push_back(NAN);
	EXPECT_EQ(JSON::stringify(values), "[null,null]");
	EXPECT_EQ(JSON::stringify(NAN), "null");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_NE(capture.reports[0].error.find("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify()."), std::string::npos);
}

TEST(JSONTest, StringsAreQuotedWithJSONEscapes) {
	const struct {
		String text;
		String expected;
	} cases[] = {
	    {"plain", "\"plain\""},
	    {"a\\b", "\"a\\\\b\""},
	    {String("q\"q"), "\"q\\\"q\""},
	    {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
	    // JSON has no "\v"; a vertical tab becomes a \u escape.
	    {"\v", "\"\\u000b\""},
	    // Other control characters, apostrophes and non-ASCII stay raw.
	    {String("\a\x01'"), String("\"\a\x01'\"")},
	    {String::utf8("é€😀"), String::utf8("\"é€😀\"")},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text.utf8().get_data());
		EXPECT_EQ(JSON::stringify(c.text), c.expected);
	}
}

TEST(JSONTest, OtherTypesAreWrittenAsTheirQuotedText) {
	const Variant values[] = {
	    StringName("name"),
	    NodePath("a/b:c"),
	    Vector2(1.5, -2),
	    Color(1, 0, 0, 1),
	    PackedByteArray({1, 2}),
	    PackedVector2Array({Vector2(1, 2)}),
	};
	for (const Variant &v : values) {
		const String text = v.operator String();
		SCOPED_TRACE(text.utf8().get_data());
		EXPECT_EQ(JSON::stringify(v), "\"" + text + "\"");
	}
	// The text is escaped like any String.
	EXPECT_EQ(JSON::stringify(StringName("a\"b")), "\"a\\\"b\"");
}

TEST(JSONTest, NumericAndStringPackedArraysBecomeArrays) {
	EXPECT_EQ(JSON::stringify(PackedInt32Array({1, -2})), "[1,-2]");
	EXPECT_EQ(JSON::stringify(PackedInt64Array({5000000000LL})), "[5000000000]");
	EXPECT_EQ(JSON::stringify(PackedFloat32Array({0.5f, 2.0f})), "[0.5,2.0]");
	EXPECT_EQ(JSON::stringify(PackedFloat64Array({0.25})), "[0.25]");
	EXPECT_EQ(JSON::stringify(PackedStringArray({"a", "b\n"})), "[\"a\",\"b\\n\"]");
	EXPECT_EQ(JSON::stringify(PackedInt32Array()), "[]");
}

TEST(JSONTest, NestedContainersCompactAndIndented) {
	Array inner;
	inner.push_back(1);
	inner.push_back(2.5);
	inner.push_back("x");
	Dictionary d;
	d["b"] = 1;
	d["a"] = inner;

	EXPECT_EQ(JSON::stringify(d, "", false), "{\"b\":1,\"a\":[1,2.5,\"x\"]}");
	EXPECT_EQ(JSON::stringify(d, "", true), "{\"a\":[1,2.5,\"x\"],\"b\":1}");
	EXPECT_EQ(JSON::stringify(d, "\t", true), "{\n\t\"a\": [\n\t\t1,\n\t\t2.5,\n\t\t\"x\"\n\t],\n\t\"b\": 1\n}");
	EXPECT_EQ(JSON::stringify(d, "  ", false), "{\n  \"b\": 1,\n  \"a\": [\n    1,\n    2.5,\n    \"x\"\n  ]\n}");
}

TEST(JSONTest, EmptyContainers) {
	EXPECT_EQ(JSON::stringify(Array()), "[]");
	EXPECT_EQ(JSON::stringify(Array(), "\t"), "[]");
	EXPECT_EQ(JSON::stringify(Dictionary()), "{}");
	EXPECT_EQ(JSON::stringify(Dictionary(), "\t"), "{\n\n}");
	Array outer;
	outer.push_back(Dictionary());
	EXPECT_EQ(JSON::stringify(outer, "\t"), "[\n\t{\n\n\t}\n]");
}

TEST(JSONTest, SortedKeysFollowVariantOrderNotText) {
	const struct {
		Variant first_inserted, second_inserted;
		const char *expected;
	} cases[] = {
	    {10, 9, "{\"9\":0,\"10\":0}"},
	    {"9", "10", "{\"10\":0,\"9\":0}"},
	    // Different types order by type code: int, float, then String.
	    {"0", 5, "{\"5\":0,\"0\":0}"},
	    {2.5, 7, "{\"7\":0,\"2.5\":0}"},
	    {StringName("b"), "a", "{\"a\":0,\"b\":0}"},
	    // Keys that give the same text are both written.
	    {"1", 1, "{\"1\":0,\"1\":0}"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		Dictionary d;
		d[c.first_inserted] = 0;
		d[c.second_inserted] = 0;
		EXPECT_EQ(JSON::stringify(d, "", true), c.expected);
	}
	Dictionary many;
	for (int i = 40; i > 0; i--) {
		many[i] = i;
	}
	const String sorted = JSON::stringify(many);
	for (int i = 1; i < 40; i++) {
		EXPECT_LT(sorted.find("\"" + String::itos(i) + "\":"), sorted.find("\"" + String::itos(i + 1) + "\":"));
	}
}

TEST(JSONTest, CyclesBecomePlaceholdersButRepeatsAreWrittenInFull) {
	ErrorCapture capture;
	Array looped;
	looped.push_back(1);
	looped.push_back(looped);
	EXPECT_EQ(JSON::stringify(looped), "[1,\"[...]\"]");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "Converting circular structure to JSON.");

	Dictionary self;
	self["me"] = self;
	EXPECT_EQ(JSON::stringify(self), "{\"me\":\"{...}\"}");
	EXPECT_EQ(capture.count(), 2u);

	Array shared;
	shared.push_back(7);
	Array twice;
	twice.push_back(shared);
	twice.push_back(shared);
	EXPECT_EQ(JSON::stringify(twice), "[[7],[7]]");
	EXPECT_EQ(capture.count(), 2u);
	looped.clear(); // break the cycles so the containers are freed
	self.clear();
}

TEST(JSONTest, TooDeepNestingIsCutWithOneReport) {
	const int depth = JSON::MAX_DEPTH + 2; // 1026 arrays
	Array root;
	Array current = root;
	for (int i = 1; i < depth; i++) {
		Array next;
		current.push_back(next);
		current = next;
	}
	ErrorCapture capture;
	const String written = JSON::stringify(root);
	EXPECT_EQ(written, repeated("[", depth - 1) + "..." + repeated("]", depth - 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "JSON structure is too deep. Bailing.");

	// One level less is written whole.
	ErrorCapture none;
	EXPECT_EQ(JSON::stringify(root[0]), repeated("[", depth - 2) + "[]" + repeated("]", depth - 2));
	EXPECT_EQ(none.count(), 0u);
}
