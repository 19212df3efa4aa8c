// String and StringName methods: hashing, paths, escapes, validation,
// numbers, padding, byte buffers and the static constructors.

#include "tests/core/variant/test_variant_call.h"

#include "core/os/os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_variant_call {

TEST(StringMethodTest, HashingAndContainment) {
	run_string_cases({
	    {"", "hash", {}, 5381},
	    {"a", "hash", {}, 177670},
	    {"abc", "hash", {}, 193485963},
	    {"abcdef", "hash", {}, int64_t(4048079738u)}, // never negative
	    {"", "md5_text", {}, "d41d8cd98f00b204e9800998ecf8427e"},
	    {"", "sha1_text", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
	    {"abc", "sha256_text", {}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
	    {"", "is_empty", {}, true},
	    {" ", "is_empty", {}, false},
	    {"abc", "contains", {"b"}, true},
	    {"abc", "contains", {""}, false},
	    {"abc", "contains", {"B"}, false},
	    {"abc", "containsn", {"B"}, true},
	    {"a5", "contains", {5}, true},
	});
	EXPECT_EQ(PackedByteArray(call("x", "md5_buffer", {})).size(), 16);
	EXPECT_EQ(PackedByteArray(call("x", "sha1_buffer", {})).size(), 20);
	const PackedByteArray sha256 = call(StringName("abc"), "sha256_buffer", {});
	ASSERT_EQ(sha256.size(), 32);
	EXPECT_EQ(sha256[0], 0xba);
	EXPECT_EQ(sha256[31], 0xad);
}

TEST(StringMethodTest, Paths) {
	run_string_cases({
	    {"/a", "is_absolute_path", {}, true},
	    {"C:/x", "is_absolute_path", {}, true},
	    {"res://x", "is_absolute_path", {}, true},
	    {"a/b", "is_absolute_path", {}, false},
	    {"", "is_absolute_path", {}, false},
	    {"a/b", "is_relative_path", {}, true},
	    {"", "is_relative_path", {}, true},
	    {"/a", "is_relative_path", {}, false},
	    {"a/./b/../c", "simplify_path", {}, "a/c"},
	    {"a\\b//c", "simplify_path", {}, "a/b/c"},
	    {"/a/b/", "simplify_path", {}, "/a/b"},
	    {"a/b/c.txt", "get_base_dir", {}, "a/b"},
	    {"/a", "get_base_dir", {}, "/"},
	    {"res://a/b", "get_base_dir", {}, "res://a"},
	    {"file", "get_base_dir", {}, ""},
	    {"a/b/c.txt", "get_file", {}, "c.txt"},
	    {"c.txt", "get_file", {}, "c.txt"},
	    {"a/", "get_file", {}, ""},
	});
}

TEST(StringMethodTest, EscapesAndValidation) {
	run_string_cases({
	    {"a<b>&c", "xml_escape", {}, "a&lt;b&gt;&amp;c"},
	    {"'\"", "xml_escape", {}, "'\""},
	    {"'\"", "xml_escape", {true}, "&apos;&quot;"},
	    {"&lt;&#65;&#x42;&amp;lt;", "xml_unescape", {}, "<AB&lt;"},
	    {"&#0;&#;&#65", "xml_unescape", {}, "&#0;&#;&#65"},
	    {String(U"a b/\u00e9"), "uri_encode", {}, "a%20b%2F%C3%A9"},
	    {"a+b%2Fc", "uri_decode", {}, "a b/c"},
	    {"a+b%2Fc", "uri_file_decode", {}, "a+b/c"},
	    {"%2f", "uri_decode", {}, "%2f"},
	    {"\\", "c_escape", {}, "\\\\"},
	    // One pass: an escaped backslash is never the start of another escape.
	    {"\\\\n", "c_unescape", {}, "\\n"},
	    {"\\t\\\\t", "c_unescape", {}, "\t\\t"},
	    {"\a'", "json_escape", {}, "\a'"},
	    {"\a'", "c_escape", {}, "\\a\\'"},
	    {"a\"\n", "json_escape", {}, "a\\\"\\n"},
	    {"a.b:c@d/e%f\"g", "validate_node_name", {}, "a_b_c_d_e_f_g"},
	    {" a:b ", "validate_filename", {}, "a_b"},
	    {" a", "is_valid_filename", {}, false},
	    {"a", "is_valid_filename", {}, true},
	    {"", "is_valid_filename", {}, false},
	    {"a?b", "is_valid_filename", {}, false},
	    {"_a1", "is_valid_ascii_identifier", {}, true},
	    {"1a", "is_valid_ascii_identifier", {}, false},
	    {String(U"\u00e9"), "is_valid_ascii_identifier", {}, false},
	    {"", "is_valid_ascii_identifier", {}, false},
	    {"_a1", "is_valid_identifier", {}, true},
	    {String(U"\u00e9"), "is_valid_identifier", {}, false},
	    {String(U"\u00e9"), "is_valid_unicode_identifier", {}, true},
	    {"1a", "is_valid_unicode_identifier", {}, false},
	    {"-12", "is_valid_int", {}, true},
	    {"+", "is_valid_int", {}, false},
	    {"1.0", "is_valid_int", {}, false},
	    {" 1", "is_valid_int", {}, false},
	    {"1.5e-3", "is_valid_float", {}, true},
	    {".5", "is_valid_float", {}, true},
	    {"5.", "is_valid_float", {}, true},
	    {"1e", "is_valid_float", {}, true},
	    {".", "is_valid_float", {}, false},
	    {"1e5.0", "is_valid_float", {}, false},
	    {"e5", "is_valid_float", {}, false},
	    {"ff", "is_valid_hex_number", {}, true},
	    {"0xff", "is_valid_hex_number", {}, false},
	    {"0xff", "is_valid_hex_number", {true}, true},
	    {"0x", "is_valid_hex_number", {true}, false},
	    {"0Xff", "is_valid_hex_number", {true}, false},
	    {"#fff", "is_valid_html_color", {}, true},
	    {"FFFF", "is_valid_html_color", {}, true},
	    {"#12345678", "is_valid_html_color", {}, true},
	    {"#12345", "is_valid_html_color", {}, false},
	    {"192.168.0.1", "is_valid_ip_address", {}, true},
	    {"256.1.1.1", "is_valid_ip_address", {}, false},
	    {"::1", "is_valid_ip_address", {}, true},
	});
}

TEST(StringMethodTest, NumberParsing) {
	run_string_cases({
	    {"123", "to_int", {}, 123},
	    {"-12.9", "to_int", {}, -12},
	    {"a1b2", "to_int", {}, 12},
	    {"0-5", "to_int", {}, -5},
	    {".5", "to_int", {}, 0},
	    {"", "to_int", {}, 0},
	    {"9223372036854775808", "to_int", {}, INT64_MAX, 1},
	    {"-9223372036854775808", "to_int", {}, INT64_MIN},
	    {"99999999999999999999", "to_int", {}, INT64_MAX, 1},
	    {"", "to_float", {}, 0.0},
	    {" 1.5e2x", "to_float", {}, 150.0},
	    {"abc", "to_float", {}, 0.0},
	    {"ff", "hex_to_int", {}, 255},
	    {"0xFF", "hex_to_int", {}, 255},
	    {"-0x10", "hex_to_int", {}, -16},
	    {"fg", "hex_to_int", {}, 0, 1},
	    {"0x", "hex_to_int", {}, 0, 1},
	    {"101", "bin_to_int", {}, 5},
	    {"0b101", "bin_to_int", {}, 5},
	    {"0B101", "bin_to_int", {}, 5},
	    {"-0b1", "bin_to_int", {}, -1},
	    {"102", "bin_to_int", {}, 0},
	});

	ErrorCapture capture;
	call("9223372036854775808", "to_int", {});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large.");
}

TEST(StringMethodTest, PaddingAndAffixes) {
	run_string_cases({
	    {"ab", "lpad", {5}, "   ab"},
	    {"ab", "lpad", {5, "0"}, "000ab"},
	    {"ab", "lpad", {1}, "ab"},
	    {"ab", "lpad", {(int64_t(1) << 32) + 5}, "   ab"},
	    {"ab", "rpad", {5, "-"}, "ab---"},
	    {"ab", "rpad", {4, "xy"}, "abxyxy"},
	    {"ab", "rpad", {4, ""}, "ab"},
	    {"1.5", "pad_decimals", {3}, "1.500"},
	    {"1.2345", "pad_decimals", {2}, "1.23"},
	    {"12", "pad_decimals", {2}, "12.00"},
	    {"1.5", "pad_decimals", {0}, "1"},
	    {"12", "pad_decimals", {0}, "12"},
	    {"5", "pad_zeros", {3}, "005"},
	    {"-5.25", "pad_zeros", {3}, "-005.25"},
	    {"1234", "pad_zeros", {2}, "1234"},
	    {".5", "pad_zeros", {3}, ".5"},
	    {"foobar", "trim_prefix", {"foo"}, "bar"},
	    {"foobar", "trim_prefix", {"bar"}, "foobar"},
	    {"foobar", "trim_prefix", {""}, "foobar"},
	    {"foobar", "trim_suffix", {"bar"}, "foo"},
	});
}

// Results past the longest String are refused up front with one report,
// instead of being built (or attempted) at that size.
TEST(StringMethodTest, OversizedRepeatsAndPaddingAreRefused) {
	run_string_cases({
	    {"ab", "repeat", {1 << 30}, "", 1},
	    {"ab", "lpad", {INT32_MAX, "xy"}, "", 1},
	    {"ab", "rpad", {INT32_MAX, "xy"}, "", 1},
	});
	ErrorCapture capture;
	call("ab", "lpad", {INT32_MAX, "xy"});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"_pad_too_long(p_self, p_min_length, p_character)\" is true. Returning: String()");
	EXPECT_EQ(capture.reports[0].message, "Resulting string would be too long.");
}

TEST(StringMethodTest, ByteBuffers) {
	const String emoji = String(U"\U0001F600");
	run_string_cases({
	    // Unicode problems are printed, not raised as error reports.
	    {String(U"A\u00e9"), "to_ascii_buffer", {}, PackedByteArray({65, 32})},
	    {String(U"\u00e9"), "to_utf8_buffer", {}, PackedByteArray({195, 169})},
	    {"A", "to_utf16_buffer", {}, PackedByteArray({65, 0})},
	    {emoji, "to_utf16_buffer", {}, PackedByteArray({61, 216, 0, 222})},
	    {emoji, "to_wchar_buffer", {}, PackedByteArray({61, 216, 0, 222})},
	    {"A", "to_utf32_buffer", {}, PackedByteArray({65, 0, 0, 0})},
	    {"", "to_ascii_buffer", {}, PackedByteArray()},
	    {"", "to_utf8_buffer", {}, PackedByteArray()},
	    {"", "to_utf16_buffer", {}, PackedByteArray()},
	    {"", "to_utf32_buffer", {}, PackedByteArray()},
	    {"0aFF", "hex_decode", {}, PackedByteArray({10, 255})},
	    {"abc", "hex_decode", {}, PackedByteArray(), 1},
	    {"zz", "hex_decode", {}, PackedByteArray(), 1},
	    {"", "hex_decode", {}, PackedByteArray()},
	});
	// Without an OS layer there is no code page to convert to.
	if (OS::get_singleton() == nullptr) {
		EXPECT_TRUE(same_value(call("abc", "to_multibyte_char_buffer", {}), PackedByteArray()));
	}
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "to_multibyte_char_buffer", 0), Variant::STRING);
}

TEST(StringMethodTest, StaticConstructors) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	std::vector<StringMethodCase> cases = {
	    {"", "num_scientific", {0.1}, "0.1"},
	    {"", "num_scientific", {100000000000000.0}, "100000000000000"},
	    {"", "num_scientific", {1e15}, "1e+15"},
	    {"", "num_scientific", {0.0001}, "0.0001"},
	    {"", "num_scientific", {0.00001}, "1e-05"},
	    {"", "num_scientific", {-0.0}, "-0"},
	    {"", "num_scientific", {1.5e300}, "1.5e+300"},
	    {"", "num_scientific", {nan}, "nan"},
	    {"", "num", {3.0}, "3.0"},
	    {"", "num", {3.0, 0}, "3"},
	    {"", "num", {2.5}, "2.5"},
	    {"", "num", {1.23456, 2}, "1.23"},
	    {"", "num", {nan}, "nan"},
	    {"", "num", {-inf}, "-inf"},
	    {"", "num_int64", {255}, "255"},
	    {"", "num_int64", {255, 16}, "ff"},
	    {"", "num_int64", {255, 16, true}, "FF"},
	    {"", "num_int64", {-10, 2}, "-1010"},
	    {"", "num_int64", {5, 1}, "", 1},
	    {"", "num_uint64", {-1}, "18446744073709551615"},
	    {"", "chr", {65}, "A"},
	    {"", "chr", {0}, String(U"\uFFFD")},
	    {"", "chr", {0xD800}, String(U"\uFFFD")},
	    {"", "chr", {0x110000}, String(U"\uFFFD")},
	    {"", "chr", {(int64_t(1) << 32) + 65}, "A"},
	    {"", "humanize_size", {1024}, "1024 B"},
	    {"", "humanize_size", {1025}, "1.00 KiB"},
	    {"", "humanize_size", {1536}, "1.50 KiB"},
	    {"", "humanize_size", {1048576}, "1024 KiB"},
	    {"", "humanize_size", {150 * 1048576}, "150.0 MiB"},
	    {"", "humanize_size", {-1}, "16.00 EiB"},
	};
	for (StringMethodCase &c : cases) {
		c.string_only = true;
	}
	run_string_cases(cases);

	for (const char *method : {"num", "num_scientific", "num_int64", "num_uint64", "chr", "humanize_size"}) {
		EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, method)) << method;
		EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, method)) << method;
		EXPECT_EQ(Variant::get_builtin_method_info(Variant::STRING, method).flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC)) << method;
	}
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "num_int64", 2), Variant::BOOL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "num_scientific", 0), Variant::FLOAT);
}

} // namespace test_variant_call
