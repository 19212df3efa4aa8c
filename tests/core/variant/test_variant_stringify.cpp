#include "core/variant/variant.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace test_variant_stringify {

TEST(VariantStringifyTest, TextOfEachKind) {
	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
	    {Variant(), "<null>"},
	    {Variant(true), "true"},
	    {Variant(false), "false"},
	    {Variant(-9), "-9"},
	    {Variant(3.0), "3.0"},
	    {Variant(0.5), "0.5"},
	    {Variant(std::numeric_limits<double>::infinity()), "inf"},
	    {Variant("a"), "a"},
	    {Variant(Vector2(1, 2)), "(1.0, 2.0)"},
	    {Variant(Vector2i(1, 2)), "(1, 2)"},
	    {Variant(Quaternion()), "(0, 0, 0, 1)"},
	    {Variant(Color(1, 1, 1, 1)), "(1.0, 1.0, 1.0, 1.0)"},
	    {Variant(Color(1, 0.5, 0, 1)), "(1.0, 0.5, 0.0, 1.0)"},
	    {Variant(Rect2(0, 0, 2, 3)), "[P: (0.0, 0.0), S: (2.0, 3.0)]"},
	    {Variant(Plane(Vector3(0, 1, 0), 0)), "[N: (0.0, 1.0, 0.0), D: 0]"},
	    {Variant(RID::from_uint64(5)), "RID(5)"},
	    {Variant(StringName("name")), "name"},
	    {Variant(NodePath("/root/Main:position:x")), "/root/Main:position:x"},
	    {Variant(Array()), "[]"},
	    {Variant(Dictionary()), "{  }"},
	    {Variant(PackedStringArray({"a", "b"})), "[\"a\", \"b\"]"},
	    {Variant(PackedFloat32Array({0.1f})), "[0.10000000149012]"},
	    {Variant(PackedByteArray({1, 255})), "[1, 255]"},
	    {Variant(PackedInt32Array()), "[]"},
	    {Variant(Callable()), "null::null"},
	    {Variant(Signal()), "null::[signal]"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.stringify(), c.text);
	}
}

TEST(VariantStringifyTest, StringLikeElementsAreQuotedInsideContainers) {
	const Array array({1, "a", StringName("n"), NodePath("p")});
	EXPECT_EQ(Variant(array).stringify(), "[1, \"a\", &\"n\", ^\"p\"]");
	EXPECT_EQ(Variant(Array({"say \"hi\"\n"})).stringify(), "[\"say \\\"hi\\\"\\n\"]");

	Dictionary dictionary;
	dictionary["k"] = Array({1});
	dictionary[2] = "v";
	EXPECT_EQ(Variant(dictionary).stringify(), "{ \"k\": [1], 2: \"v\" }");
}

TEST(VariantStringifyTest, SelfContainingContainersStopAtTheLimit) {
	Array array;
	array.push_back(array);
	ErrorCapture capture;
	const String text = Variant(array).stringify();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
	EXPECT_EQ(capture.reports[0].message, "Maximum array recursion reached!");
	EXPECT_EQ(capture.reports[0].function, "stringify");
	EXPECT_EQ(capture.reports[0].file, "core/variant/variant.cpp");
	// 101 levels, then the placeholder.
	String expected;
	for (int i = 0; i < 101; i++) {
		expected += "[";
	}
	expected += "[...]";
	for (int i = 0; i < 101; i++) {
		expected += "]";
	}
	EXPECT_EQ(text, expected);
	array.clear();

	Dictionary dictionary;
	dictionary["self"] = dictionary;
	ErrorCapture dictionary_capture;
	const std::string dictionary_text = Variant(dictionary).stringify().utf8().get_data();
	EXPECT_NE(dictionary_text.find("\"self\": { ... } }"), std::string::npos);
	ASSERT_EQ(dictionary_capture.count(), 1u);
	EXPECT_EQ(dictionary_capture.reports[0].error, "Condition \"recursion_count > 100\" is true. Returning: \"{ ... }\"");
	EXPECT_EQ(dictionary_capture.reports[0].message, "Maximum dictionary recursion reached!");
	dictionary.clear();
}

} // namespace test_variant_stringify
