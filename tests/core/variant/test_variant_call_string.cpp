// String and StringName methods: comparison, slicing, search, matching,
// formatting, editing, case conversion, splitting and trimming.

#include "tests/core/variant/test_variant_call.h"

#include <gtest/gtest.h>

namespace test_variant_call {

TEST(StringMethodTest, ComparisonLengthAndSlicing) {
	run_string_cases({
	    {"A", "casecmp_to", {"a"}, -1},
	    {"abc", "casecmp_to", {"ab"}, 1},
	    {"ab", "casecmp_to", {"abc"}, -1},
	    {"", "casecmp_to", {""}, 0},
	    {"", "casecmp_to", {"a"}, -1},
	    {"a", "casecmp_to", {""}, 1},
	    {"abc", "casecmp_to", {"abd"}, -1},
	    {"abc", "casecmp_to", {"abc"}, 0},
	    {"B", "casecmp_to", {"a"}, -1},
	    {String(U"\u00e9"), "casecmp_to", {String(U"\U0001F600")}, -1}, // unsigned code points
	    {"5", "casecmp_to", {5}, 0},
	    {"aBc", "nocasecmp_to", {"AbC"}, 0},
	    {"img2", "naturalcasecmp_to", {"img10"}, -1},
	    {"img2", "casecmp_to", {"img10"}, 1},
	    {"IMG2", "naturalnocasecmp_to", {"img10"}, -1},
	    {"_a", "filecasecmp_to", {"b"}, -1},
	    {"_a", "filenocasecmp_to", {"B"}, -1},
	    {String(U"h\u00e9llo"), "length", {}, 5},
	    {"", "length", {}, 0},
	    {String(U"h\u00e9y"), "length", {}, 3},
	    {"abcde", "substr", {1}, "bcde"},
	    {"abcde", "substr", {3, 10}, "de"},
	    {"abcde", "substr", {5}, ""},
	    {"abcde", "substr", {-1}, ""},
	    {"abcde", "substr", {0, 0}, ""},
	    {"abcde", "substr", {0, -1}, "abcde"},
	    {"a,b,c", "get_slice", {",", 1}, "b"},
	    {"a,b,c", "get_slice", {",", 5}, ""},
	    {"abc", "get_slice", {",", 3}, "abc"},
	    {"a,b", "get_slice", {",", -1}, ""},
	    {"abc", "get_slice", {"", 0}, ""},
	    {"abc", "get_slicec", {44, 0}, "abc"},
	    {"abc", "get_slicec", {44, 1}, ""},
	    {"a,b", "get_slicec", {"44", 1}, "b"},
	    {"a,b", "get_slicec", {44, -1}, ""},
	    {"a,b,,c", "get_slicec", {44, 0}, "a"},
	    {"a,b,,c", "get_slicec", {44, 2}, ""},
	    {"a,b,,c", "get_slicec", {44, 3}, "c"},
	    {"a,b,,c", "get_slicec", {44, 4}, ""},
	    {"", "get_slicec", {44, 0}, ""},
	    // The String "," parses as the integer 0, which never splits.
	    {"a,b", "get_slicec", {",", 0}, "a,b"},
	    {"a,b", "get_slicec", {",", 1}, ""},
	    {",", "get_slice_count", {","}, 2},
	    {",,", "get_slice_count", {","}, 3},
	    {"a,b,c", "get_slice_count", {","}, 3},
	    {"abc", "get_slice_count", {","}, 1},
	    {"a,,b", "get_slice_count", {","}, 3},
	    {"aaaa", "get_slice_count", {"aa"}, 3},
	    {"aaa", "get_slice_count", {"aa"}, 2},
	    {"abc", "get_slice_count", {""}, 0},
	    {"", "get_slice_count", {","}, 0},
	});
}

TEST(StringMethodTest, SearchAndMatching) {
	run_string_cases({
	    {"abc", "find", {""}, -1},
	    {"abab", "find", {"b"}, 1},
	    {"abab", "find", {"b", 2, 99}, 3}, // a third argument is ignored
	    {"a5", "find", {5}, 1},
	    {"abab", "rfind", {"b"}, 3},
	    {"abab", "count", {"b"}, 2},
	    {"abc", "find", {"c", -1}, 2},
	    {"abc", "find", {"bc", -1}, 1},
	    {"abc", "find", {"a", 5}, -1},
	    {"abcabc", "find", {"bc", 2}, 4},
	    {"aXa", "rfind", {"a"}, 2},
	    {"aXa", "rfind", {"a", 1}, 0},
	    {"abc", "rfind", {"a", 7}, -1},
	    {"aaaa", "count", {"aa"}, 2},
	    {"aaaa", "count", {"a", 1, 3}, 2},
	    {"aaaa", "count", {"a", 2, 2}, 0},
	    {"aaaa", "count", {"a", 0, 100}, 4},
	    {"aaaa", "count", {"a", -1}, 0},
	    {"aaaa", "count", {""}, 0},
	    {"ABC", "findn", {"b"}, 1},
	    {"ABC", "countn", {"abc"}, 1},
	    {"aBAb", "rfindn", {"AB"}, 2},
	    // The dotless i folds to I for matchn but has no lower-case form.
	    {String(U"\u0131"), "matchn", {"i"}, true},
	    {String(U"\u0131"), "findn", {"i"}, -1},
	    {"a.b", "match", {"a?b"}, false},
	    {"a.b", "match", {"a*b"}, true},
	    {"", "match", {"*"}, false},
	    {"abc", "match", {""}, false},
	    {"", "match", {""}, false},
	    {"abc", "match", {"*"}, true},
	    {"abc", "match", {"A?C"}, false},
	    {"abc", "matchn", {"A?C"}, true},
	    {"ABC", "matchn", {"a*"}, true},
	    {"ABC", "match", {"a*"}, false},
	    {"abcabd", "match", {"*ab?"}, true},
	    // The matcher does not recurse per star, so no pattern is too long.
	    {"abc", "match", {String("*").repeat(200000) + "c"}, true},
	    {"", "begins_with", {""}, true},
	    {"abc", "begins_with", {"ab"}, true},
	    {"abc", "begins_with", {"abcd"}, false},
	    {"ab", "begins_with", {"abc"}, false},
	    {"hello", "ends_with", {"lo"}, true},
	    {"hello", "ends_with", {"hello!"}, false},
	    {"", "ends_with", {"a"}, false},
	    {"abc", "ends_with", {"bc"}, true},
	    {"abc", "ends_with", {""}, true},
	    {"", "is_subsequence_of", {"xyz"}, true},
	    {"ac", "is_subsequence_of", {"abc"}, true},
	    {"ca", "is_subsequence_of", {"abc"}, false},
	    {"AC", "is_subsequence_ofn", {"abc"}, true},
	    {"AC", "is_subsequence_of", {"abc"}, false},
	    {"a", "bigrams", {}, PackedStringArray()},
	    {"abc", "bigrams", {}, PackedStringArray({"ab", "bc"})},
	    {"", "similarity", {""}, 1.0},
	    {"abc", "similarity", {"abc"}, 1.0},
	    {"a", "similarity", {"b"}, 0.0},
	    {"ab", "similarity", {"abc"}, double(2.0f / 3.0f)},
	    {"night", "similarity", {"nacht"}, 0.25},
	    {"a", "similarity", {"ab"}, 0.0},
	    {"abc", "similarity", {"abd"}, 0.5},
	    // A bigram of the argument may match several of the receiver's.
	    {"aaaa", "similarity", {"aab"}, double(1.2f)},
	});
}

TEST(StringMethodTest, FormatFillsPlaceholders) {
	Dictionary person;
	person["name"] = "Ann";
	person["age"] = 30;
	run_string_cases({
	    {"{name} is {age}", "format", {person}, "Ann is 30"},
	    {"{0} and {1}", "format", {Array({"Ann", 30})}, "Ann and 30"},
	    {"{0} and {1}", "format", {Array({"x", 7})}, "x and 7"},
	    {"{} {}", "format", {Array({"p", "q"}), "{}"}, "p q"},
	    {"{k}", "format", {Array({Array({"k", "v"})})}, "v"},
	    {"{} and {}", "format", {Array({"Ann", 30}), "{}"}, "Ann and 30"},
	    {"$name", "format", {person, "$_"}, "Ann"},
	    {"{name}", "format", {Array({Array({"name", "Ann"})})}, "Ann"},
	    {"{a}{b}", "format", {Array({Array({"a", 1, 2}), Array({"b", 2})})}, "{a}2", 1},
	    {"{0}", "format", {5}, "{0}", 1},
	    {"{0}", "format", {Variant((Object *)nullptr)}, "{0}", 1},
	});

	ErrorCapture capture;
	call("{0}", "format", {Array({Array({1})})});
	call("{0}", "format", {5});
	call("{0}", "format", {Variant((Object *)nullptr)});
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[2].error, "Parameter \"obj\" is null.");
	EXPECT_EQ(capture.reports[0].error, "Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.");
	EXPECT_EQ(capture.reports[1].error, "Invalid type: use Array, Dictionary or Object.");
}

TEST(StringMethodTest, ReplacingRemovingAndEditing) {
	run_string_cases({
	    {"aaa", "replace", {"aa", "b"}, "ba"},
	    {"aaa", "replace", {"", "x"}, "aaa"},
	    {"aaaa", "replace", {"aa", "b"}, "bb"},
	    {"Hello HELLO", "replacen", {"hello", "x"}, "x x"},
	    {"a-b-c", "replace_char", {45, 95}, "a_b_c"},
	    {"xAx", "replace_char", {65.7, 66}, "xBx"}, // truncated to a code point
	    {"a,b;c", "replace_chars", {",;", 32}, "a b c"},
	    {"banana", "remove_char", {97}, "bnn"},
	    {"banana", "remove_chars", {"an"}, "b"},
	    {"a", "reverse", {}, "a"},
	    {"ac", "insert", {1, "b"}, "abc"},
	    {"ab", "insert", {5, "c"}, "abc"},
	    {"abcd", "erase", {1}, "acd"},
	    {"abcd", "erase", {1, 10}, "a"},
	    {"abcd", "erase", {9}, "abcd"},
	    {"ABab", "replacen", {"ab", "x"}, "xx"},
	    {"abc", "replace_char", {98, 66}, "aBc"},
	    {"abc", "replace_char", {98, 0}, "abc", 1},
	    {"abc", "replace_char", {0, 0}, "abc", 1},
	    {"a-b_c", "replace_chars", {"_-", 32}, "a b c"},
	    {"a-b_c", "replace_chars", {"_-", 0}, "a-b_c", 1},
	    {"a-b_c", "remove_chars", {"_-"}, "abc"},
	    {"abc", "remove_char", {0}, "abc"},
	    {"abcb", "remove_char", {98}, "ac"},
	    {"ab", "repeat", {3}, "ababab"},
	    {"ab", "repeat", {0}, ""},
	    {"ab", "repeat", {-1}, "", 1},
	    {"abc", "reverse", {}, "cba"},
	    {"", "reverse", {}, ""},
	    {"abc", "insert", {1, "X"}, "aXbc"},
	    {"abc", "insert", {10, "X"}, "abcX"},
	    {"abc", "insert", {-1, "X"}, "abc"},
	    {"abc", "insert", {1, ""}, "abc"},
	    {"abcdef", "erase", {1}, "acdef"},
	    {"abcdef", "erase", {1, 3}, "aef"},
	    {"abcdef", "erase", {4, 10}, "abcd"},
	    {"abcdef", "erase", {6}, "abcdef"},
	    {"abcdef", "erase", {-1}, "", 1},
	    {"abcdef", "erase", {1, -1}, "", 1},
	});

	ErrorCapture capture;
	call("ab", "repeat", {-1});
	call("abc", "erase", {-2});
	call("abc", "erase", {0, -3});
	call("abc", "replace_char", {97, 0});
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_count < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[0].message, "Parameter count should be a positive number.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_pos < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[1].message, "Invalid starting position for `String.erase()`: -2. Starting position must be positive or zero.");
	EXPECT_EQ(capture.reports[2].message, "Invalid character count for `String.erase()`: -3. Character count must be positive or zero.");
	EXPECT_EQ(capture.reports[3].message, "`with` must not be the NUL character.");
}

TEST(StringMethodTest, CaseConversions) {
	struct Row {
		const char *text, *capitalized, *camel, *pascal, *snake, *kebab;
	};
	const Row rows[] = {
	    {"HTMLParser", "Html Parser", "htmlParser", "HtmlParser", "html_parser", "html-parser"},
	    {"Node2DName", "Node 2d Name", "node2dName", "Node2dName", "node_2d_name", "node-2d-name"},
	    {"vector2D", "Vector 2d", "vector2d", "Vector2d", "vector_2d", "vector-2d"},
	    {"2D", "2d", "2d", "2d", "2d", "2d"},
	    {"_private_var", "Private Var", "privateVar", "PrivateVar", "_private_var", "-private-var"},
	    {"a  b", "A B", "aB", "AB", "a__b", "a--b"},
	    {"XMLParser", "Xml Parser", "xmlParser", "XmlParser", "xml_parser", "xml-parser"},
	    {"my-var_name", "My Var Name", "myVarName", "MyVarName", "my_var_name", "my-var-name"},
	    {"Vector2D", "Vector 2d", "vector2d", "Vector2d", "vector_2d", "vector-2d"},
	    {"get2DPosition", "Get 2d Position", "get2dPosition", "Get2dPosition", "get_2d_position", "get-2d-position"},
	    {"ABCd", "Ab Cd", "abCd", "AbCd", "ab_cd", "ab-cd"},
	    {"ABC", "Abc", "abc", "Abc", "abc", "abc"},
	    // Only the joined forms strip the edges.
	    {" Hello World ", "Hello World", "helloWorld", "HelloWorld", "_hello_world_", "-hello-world-"},
	    {"a__b", "A B", "aB", "AB", "a__b", "a--b"},
	    {"a\tb", "A B", "aB", "AB", "a_b", "a-b"},
	    {"", "", "", "", "", ""},
	    {"x", "X", "x", "X", "x", "x"},
	};
	std::vector<StringMethodCase> cases;
	for (const Row &r : rows) {
		cases.push_back({r.text, "capitalize", {}, r.capitalized});
		cases.push_back({r.text, "to_camel_case", {}, r.camel});
		cases.push_back({r.text, "to_pascal_case", {}, r.pascal});
		cases.push_back({r.text, "to_snake_case", {}, r.snake});
		cases.push_back({r.text, "to_kebab_case", {}, r.kebab});
	}
	cases.push_back({String(U"stra\u00dfe \u00c9t\u00e9"), "to_upper", {}, String(U"STRA\u00dfE \u00c9T\u00c9")});
	cases.push_back({String(U"\u00c9T\u00c9"), "to_lower", {}, String(U"\u00e9t\u00e9")});
	run_string_cases(cases);
}

TEST(StringMethodTest, SplittingJoiningAndTrimming) {
	run_string_cases({
	    {"abc", "split", {}, PackedStringArray({"a", "b", "c"})},
	    {"", "split", {","}, PackedStringArray({""})},
	    {"", "split", {",", false}, PackedStringArray()},
	    {"a,,b", "split", {","}, PackedStringArray({"a", "", "b"})},
	    {"a,,b", "split", {",", false}, PackedStringArray({"a", "b"})},
	    {"a,b,c", "split", {",", true, 1}, PackedStringArray({"a", "b,c"})},
	    {"a,b,c", "rsplit", {",", true, 1}, PackedStringArray({"a,b", "c"})},
	    {"a,,b", "split", {",", false, 1}, PackedStringArray({"a", "b"})}, // skipped fields do not count
	    {"a,,b", "split", {",", ""}, PackedStringArray({"a", "b"})},       // an empty String is false
	    {"a,,b", "split", {",", Array()}, PackedStringArray({"a", "b"})},
	    {"a,,b", "split", {",", 0.0}, PackedStringArray({"a", "b"})},
	    {"a,b,c", "rsplit", {","}, PackedStringArray({"a", "b", "c"})},
	    {"aaa", "split", {"aa"}, PackedStringArray({"", "a"})},
	    {"aaa", "rsplit", {"aa"}, PackedStringArray({"a", ""})},
	    {"", "split", {"", false}, PackedStringArray()},
	    {"", "rsplit", {"", false}, PackedStringArray({""})},
	    {"abc", "split", {"", true, 1}, PackedStringArray({"a", "bc"})},
	    {"abc", "rsplit", {"", true, 1}, PackedStringArray({"ab", "c"})},
	    {"abc", "rsplit", {""}, PackedStringArray({"a", "b", "c"})},
	    {"a,", "rsplit", {",", false}, PackedStringArray({"a"})},
	    {"a5b", "split", {5}, PackedStringArray({"a", "b"})},
	    {"", "split_floats", {","}, PackedFloat64Array()},
	    {"", "split_floats", {",", false}, PackedFloat64Array()},
	    {"1,,2", "split_floats", {","}, PackedFloat64Array({1.0, 0.0, 2.0})},
	    {"1,,2", "split_floats", {",", false}, PackedFloat64Array({1.0, 2.0})},
	    {"1,2.5,,x", "split_floats", {","}, PackedFloat64Array({1.0, 2.5, 0.0, 0.0})},
	    {"1,2.5,,x", "split_floats", {",", false}, PackedFloat64Array({1.0, 2.5, 0.0})},
	    {" 3e2;-1", "split_floats", {";"}, PackedFloat64Array({300.0, -1.0})},
	    {",", "join", {PackedStringArray({"a", "b"})}, "a,b"},
	    {",", "join", {PackedStringArray()}, ""},
	    {",", "join", {Array({1, 2})}, "1,2"},
	    {", ", "join", {PackedStringArray({"a", "b", "c"})}, "a, b, c"},
	    {", ", "join", {PackedStringArray({"x"})}, "x"},
	    {", ", "join", {Array({"a", 1, true})}, "a, 1, true"},
	    {", ", "join", {7}, ""},
	    {"hello", "left", {2}, "he"},
	    {"hello", "left", {-2}, "hel"},
	    {"hello", "left", {9}, "hello"},
	    {"hello", "right", {2}, "lo"},
	    {"hello", "right", {-2}, "llo"},
	    {"hello", "right", {-9}, ""},
	    {"\tx ", "strip_edges", {}, "x"},
	    {"\tx ", "strip_edges", {true, false}, "x "},
	    {"\tx ", "strip_edges", {false, false}, "\tx "},
	    {" \r\n ", "strip_edges", {}, ""},
	    {String(U"\u00a0x"), "strip_edges", {}, String(U"\u00a0x")},
	    {"abc1", "to_upper", {}, "ABC1"},
	    {String(U"\u00c0B"), "to_lower", {}, String(U"\u00e0b")},
	    {"abc", "left", {-1}, "ab"},
	    {"abc", "left", {0}, ""},
	    {"abc", "left", {10}, "abc"},
	    {"abc", "right", {-1}, "bc"},
	    {"abc", "right", {2}, "bc"},
	    {" \t\na b\n ", "strip_edges", {}, "a b"},
	    {" \t\na b\n ", "strip_edges", {false, true}, " \t\na b"},
	    {"a\tb\n", "strip_escapes", {}, "ab"},
	    {"abcab", "lstrip", {"ab"}, "cab"},
	    {"abcab", "rstrip", {"ab"}, "abc"},
	    {"aaa", "lstrip", {"a"}, ""},
	    {"xxabcxx", "lstrip", {"x"}, "abcxx"},
	    {"xxabcxx", "rstrip", {"x"}, "xxabc"},
	    {"aaa", "rstrip", {"a"}, ""},
	    {"xxabc", "lstrip", {""}, "xxabc"},
	    {"archive.tar.gz", "get_extension", {}, "gz"},
	    {"archive.tar.gz", "get_basename", {}, "archive.tar"},
	    {"noext", "get_basename", {}, "noext"},
	    {"dir.d\\readme", "get_basename", {}, "dir.d\\readme"},
	    {"a/b.c", "get_basename", {}, "a/b"},
	    {"file.tar.gz", "get_extension", {}, "gz"},
	    {"file.tar.gz", "get_basename", {}, "file.tar"},
	    {"dir.x/file", "get_extension", {}, ""},
	    {"dir.x/file", "get_basename", {}, "dir.x/file"},
	    {".cfg", "get_extension", {}, "cfg"},
	    {".cfg", "get_basename", {}, ""},
	    {"a", "path_join", {"b"}, "a/b"},
	    {"a/", "path_join", {"b"}, "a/b"},
	    {"a", "path_join", {"/b"}, "a/b"},
	    {"", "path_join", {"b"}, "b"},
	    {"a/", "path_join", {"/b"}, "a//b"},
	    {"a", "path_join", {""}, "a/"},
	    {"a\\", "path_join", {"b"}, "a\\/b"}, // only "/" counts
	    {"A", "unicode_at", {0}, 65},
	    {"AB", "unicode_at", {(int64_t(1) << 32) + 1}, 66}, // low 32 bits
	    {"", "unicode_at", {0}, 0, 1},
	    {"abc", "unicode_at", {1}, 98},
	    {String(U"\U0001F600"), "unicode_at", {0}, 0x1F600},
	    {"abc", "unicode_at", {3}, 0, 1},
	    {"abc", "unicode_at", {-1}, 0, 1},
	    {"a\n\nb", "indent", {"  "}, "  a\n\n  b"},
	    {"    a\n  b", "dedent", {}, "a\nb"},
	    {"  a\n    b", "dedent", {}, "a\n  b"},
	    {"    a\n    \n  b", "dedent", {}, "a\n\nb"},
	    {"  a\n\tb\n b", "dedent", {}, "a\n\tb\nb"}, // removed only where the indentation matches
	    {"a\n", "indent", {">"}, ">a\n"},
	    {"a\n  \nb", "indent", {">"}, ">a\n>  \n>b"},
	});

	ErrorCapture capture;
	call("abc", "unicode_at", {3});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_idx = 3 is out of bounds (length() = 3).");
	EXPECT_EQ(capture.reports[0].function, "unicode_at");
}

// A call that leaves the text as it is gives back the receiver's own
// storage, not a copy.
TEST(StringMethodTest, UnchangedResultsShareTheReceiver) {
	struct Case {
		const char *text, *method;
		std::vector<Variant> args;
	};
	const Case cases[] = {
	    {"hello", "replace", {"z", "y"}},
	    {"hello", "replacen", {"Z", "y"}},
	    {"hello", "replace_char", {122, 121}},
	    {"hello", "replace_chars", {"", 121}},
	    {"hello", "remove_char", {122}},
	    {"hello", "remove_chars", {""}},
	    {"hello", "repeat", {1}},
	    {"h", "reverse", {}},
	    {"hello", "insert", {2, ""}},
	    {"hello", "insert", {-1, "x"}},
	    {"hello", "erase", {9}},
	    {"hello", "left", {9}},
	    {"hello", "right", {5}},
	    {"hello", "strip_edges", {}},
	    {"hello", "lstrip", {"xyz"}},
	    {"hello", "rstrip", {""}},
	    {"a.b/hello", "get_basename", {}},
	    {"hello", "get_file", {}},
	    {"hello", "lpad", {3}},
	    {"hello", "rpad", {5, "x"}},
	    {"hello", "trim_prefix", {"x"}},
	    {"hello", "trim_suffix", {"x"}},
	};
	for (const Case &c : cases) {
		const String text = c.text;
		Callable::CallError error;
		const String result = call_with(text, c.method, c.args, error);
		EXPECT_EQ(result, text) << c.method;
		EXPECT_EQ(result.ptr(), text.ptr()) << c.method;
	}
}

TEST(StringMethodTest, MissingRequiredArgumentsAreRefused) {
	for (const char *method : {"join", "left", "contains", "lpad", "count"}) {
		Callable::CallError error;
		call("abc", method, {}, &error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << method;
		call(StringName("abc"), method, {}, &error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << method;
	}
}

} // namespace test_variant_call
