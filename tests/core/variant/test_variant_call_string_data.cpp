// String and StringName methods: hashing, paths, escapes, validation,
// numbers, padding, byte buffers and the static constructors.

#include "tests/core/variant/test_variant_call.h"

#include "core/os/os.h"
#include "tests/core/os/test_os_fixture.h"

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
	    {String(U"\U0001F600"), "hash", {}, 306085},  // the code point, not its UTF-8 bytes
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
	    {"Hello", "contains", {"ell"}, true},
	    {"Hello", "contains", {"ELL"}, false},
	    {"Hello", "containsn", {"ELL"}, true},
	    {"", "contains", {""}, false},
	    {"", "containsn", {""}, false},
	    {"abc", "containsn", {""}, false},
	    {String(U"\u00e9"), "md5_text", {}, "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
	});
	EXPECT_EQ(PackedByteArray(call("x", "md5_buffer", {})).size(), 16);
	EXPECT_EQ(PackedByteArray(call("x", "sha1_buffer", {})).size(), 20);
	const PackedByteArray sha256 = call(StringName("abc"), "sha256_buffer", {});
	ASSERT_EQ(sha256.size(), 32);
	EXPECT_EQ(sha256[0], 0xba);
	EXPECT_EQ(sha256[31], 0xad);

	// Each buffer is its text form's bytes.
	const String text = String(U"d\u00e9j\u00e0");
	for (const char *kind : {"md5", "sha1", "sha256"}) {
		const String hex = call(text, String(kind) + "_text", {});
		const PackedByteArray bytes = call(text, String(kind) + "_buffer", {});
		EXPECT_EQ(hex.length(), bytes.size() * 2) << kind;
		EXPECT_TRUE(same_value(hex.hex_decode(), bytes)) << kind;
	}

	// Hashing stops at a NUL inside the text; a StringName keeps the same hash.
	String with_nul = "ab";
	with_nul.ptrw()[1] = 0;
	EXPECT_TRUE(same_value(call(with_nul, "hash", {}), 177670));
	for (const char *t : {"", "a", "abcdef"}) {
		EXPECT_TRUE(same_value(call(StringName(t), "hash", {}), call(String(t), "hash", {}))) << t;
	}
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
	    {"\\x", "is_absolute_path", {}, true},
	    {"C:\\dir", "is_absolute_path", {}, true},
	    {"\\x", "is_relative_path", {}, false},
	    {"C:\\dir", "is_relative_path", {}, false},
	    {"res://a", "is_relative_path", {}, false},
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
	    {"res://", "get_file", {}, ""},
	    {"a\\b", "get_file", {}, "b"},
	    {"C:/x", "get_file", {}, "x"},
	    {"", "get_file", {}, ""},
	});
}

TEST(StringMethodTest, EscapesAndValidation) {
	run_string_cases({
	    {"a<b>&c", "xml_escape", {}, "a&lt;b&gt;&amp;c"},
	    {"'\"", "xml_escape", {}, "'\""},
	    {"'\"", "xml_escape", {true}, "&apos;&quot;"},
	    {"&lt;&#65;&#x42;&amp;lt;", "xml_unescape", {}, "<AB&lt;"},
	    {"&#0;&#;&#65", "xml_unescape", {}, "&#0;&#;&#65"},
	    {"&lt;", "xml_escape", {}, "&amp;lt;"},
	    {"&amp;lt;", "xml_unescape", {}, "&lt;"},
	    {"&#65;&#x41;", "xml_unescape", {}, "AA"},
	    {"&bogus;", "xml_unescape", {}, "&bogus;"},
	    // Surrogates and values past U+10FFFF name no character.
	    {"&#xD800;&#55296;&#x110000;&#1114112;&#99999999999;", "xml_unescape", {}, "&#xD800;&#55296;&#x110000;&#1114112;&#99999999999;"},
	    {"&#x10FFFF;", "xml_unescape", {}, String(U"\U0010FFFF")},
	    {String(U" /\u00fc-._~"), "uri_encode", {}, "%20%2F%C3%BC-._~"},
	    {"a+b%20c", "uri_decode", {}, "a b c"},
	    {"a+b%20c", "uri_file_decode", {}, "a+b c"},
	    {"%GZ%4", "uri_decode", {}, "%GZ%4"}, // only hexadecimal pairs name a byte
	    {"\n\v'\a", "json_escape", {}, "\\n\\v'\a"},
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
	    {"a:/\\?*\"|%<>b", "validate_filename", {}, "a__________b"},
	    {" a", "is_valid_filename", {}, false},
	    {"a", "is_valid_filename", {}, true},
	    {"", "is_valid_filename", {}, false},
	    {"a?b", "is_valid_filename", {}, false},
	    {"_a1", "is_valid_ascii_identifier", {}, true},
	    {"1a", "is_valid_ascii_identifier", {}, false},
	    {String(U"\u00e9"), "is_valid_ascii_identifier", {}, false},
	    {"", "is_valid_ascii_identifier", {}, false},
	    {"9a", "is_valid_ascii_identifier", {}, false},
	    {"a-b", "is_valid_ascii_identifier", {}, false},
	    {"_", "is_valid_ascii_identifier", {}, true},
	    {"a9", "is_valid_ascii_identifier", {}, true},
	    {"__init", "is_valid_ascii_identifier", {}, true},
	    {"9a", "is_valid_identifier", {}, false},
	    {"__init", "is_valid_identifier", {}, true},
	    {"_x", "is_valid_unicode_identifier", {}, true},
	    {String(U"x\u00b7"), "is_valid_unicode_identifier", {}, true},
	    {String(U"\u00b7x"), "is_valid_unicode_identifier", {}, false},
	    {"", "is_valid_unicode_identifier", {}, false},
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
	    {"ff", "is_valid_hex_number", {true}, false},
	    {"0X1F", "is_valid_hex_number", {true}, false},
	    {"-0x1f", "is_valid_hex_number", {true}, true},
	    {"#fff", "is_valid_html_color", {}, true},
	    {"FFFF", "is_valid_html_color", {}, true},
	    {"#12345678", "is_valid_html_color", {}, true},
	    {"#12345", "is_valid_html_color", {}, false},
	    {"192.168.0.1", "is_valid_ip_address", {}, true},
	    {"256.1.1.1", "is_valid_ip_address", {}, false},
	    {"::1", "is_valid_ip_address", {}, true},
	    // Longer than 40 characters is never an address; 40 may be one.
	    {"0000:0000:0000:00:0:ffff:255.255.255.255", "is_valid_ip_address", {}, true},
	    {"0000:0000:0000:000:0:ffff:255.255.255.255", "is_valid_ip_address", {}, false},
	    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "is_valid_ip_address", {}, true},
	});

	// Escaping then unescaping gives back any text without a backslash.
	const String controls = "a'\"\a\b\f\n\r\t\vz";
	EXPECT_TRUE(same_value(call(call(controls, "c_escape", {}), "c_unescape", {}), controls));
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
	    {"  1.5e3xyz", "to_float", {}, 1500.0},
	    {"-.5", "to_float", {}, -0.5},
	    {"\t\n 2", "to_float", {}, 2.0},
	    {"\r2", "to_float", {}, 0.0}, // only blanks, tabs and line feeds lead
	    {"12.7", "to_int", {}, 12},
	    {"0xff", "hex_to_int", {}, 255},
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
	call("-99999999999999999999", "to_int", {});
	call("0x1g", "hex_to_int", {});
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[1].message, "Cannot represent -99999999999999999999 as a 64-bit signed integer, since the value is too small.");
	EXPECT_EQ(capture.reports[2].message, "Invalid hexadecimal notation character \"g\" (U+0067) in string \"0x1g\".");
}

TEST(StringMethodTest, PaddingAndAffixes) {
	run_string_cases({
	    {"ab", "lpad", {5}, "   ab"},
	    {"7", "lpad", {3}, "  7"},
	    {"ab", "rpad", {5, "xy"}, "abxyxyxy"}, // the whole fill text, three times
	    {"ab", "lpad", {2, "x"}, "ab"},
	    {"ab", "rpad", {-3, "x"}, "ab"},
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
	    {"", "to_wchar_buffer", {}, PackedByteArray()},
	    {"0g", "hex_decode", {}, PackedByteArray(), 1},
	    {"ab", "to_utf32_buffer", {}, PackedByteArray({97, 0, 0, 0, 98, 0, 0, 0})},
	});
	ErrorCapture capture;
	call("abc", "hex_decode", {});
	call("0aFg", "hex_decode", {});
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Hexadecimal string of uneven length.");
	EXPECT_EQ(capture.reports[1].message, "Invalid hexadecimal character \"g\" at index 3.");
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "to_multibyte_char_buffer", 0), Variant::STRING);
}

// The code-page conversion is the OS layer's: the method hands it the
// encoding (empty by default) and the text, and returns its bytes as given.
TEST(StringMethodTest, MultibyteBufferComesFromTheOSLayer) {
	struct CodePageOS : TestOS {
		mutable std::vector<std::pair<String, String>> requests;
		PackedByteArray string_to_multibyte(const String &p_encoding, const String &p_string) const override {
			requests.push_back({p_encoding, p_string});
			return p_encoding == "CP_ACP" ? PackedByteArray({0x61, 0x00}) : PackedByteArray();
		}
	};
	{
		CodePageOS os;
		run_string_cases({
		    {"a", "to_multibyte_char_buffer", {}, PackedByteArray()},
		    {"a", "to_multibyte_char_buffer", {"CP_ACP"}, PackedByteArray({0x61, 0x00})},
		});
		ASSERT_EQ(os.requests.size(), 4u); // String and StringName forms
		EXPECT_EQ(os.requests[0], std::make_pair(String(), String("a")));
		EXPECT_EQ(os.requests[3], std::make_pair(String("CP_ACP"), String("a")));
	}
	// Without an OS layer there is nothing to convert with.
	EXPECT_TRUE(same_value(call("abc", "to_multibyte_char_buffer", {}), PackedByteArray()));
}

// Characters that a conversion cannot represent are printed as Unicode
// errors, and the call still gives its result.
TEST(StringMethodTest, UnrepresentableCharactersArePrinted) {
	struct Case {
		Variant (*run)();
		const char *ends_with;
	};
	const Case cases[] = {
	    {[] { return call_static(Variant::STRING, "chr", {0}); }, "Unexpected NUL character"},
	    {[] { return call_static(Variant::STRING, "chr", {0xD800}); }, "Unpaired surrogate (d800)"},
	    {[] { return call_static(Variant::STRING, "chr", {0x110000}); }, "Invalid unicode codepoint (110000)"},
	    {[] { return call_static(Variant::STRING, "chr", {-1}); }, "Invalid unicode codepoint (ffffffff)"},
	    {[] { return call(String(U"\u00e9"), "to_ascii_buffer", {}); }, "Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"},
	};
	for (const Case &c : cases) {
		PrintLineCapture capture;
		c.run();
		ASSERT_EQ(capture.lines.size(), 1u) << c.ends_with;
		EXPECT_TRUE(capture.lines[0].error) << c.ends_with;
		EXPECT_TRUE(String::utf8(capture.lines[0].text.c_str()).ends_with(c.ends_with)) << capture.lines[0].text;
	}
	EXPECT_TRUE(same_value(call(String(U"\u00e9"), "to_ascii_buffer", {}), PackedByteArray({0x20})));
}

// A float given for an integer parameter truncates toward zero and
// saturates at the parameter's range; NaN reads as 0.
TEST(StringMethodTest, FloatArgumentsSaturateAtTheIntegerRange) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	run_string_cases({
	    {"hello", "left", {2.9}, "he"},
	    {"hello", "left", {-2.9}, "hel"},
	    {"hello", "left", {1e20}, "hello"},
	    {"hello", "left", {-1e20}, ""},
	    {"hello", "substr", {nan, 2.5}, "he"},
	    {"ab", "repeat", {1e300}, "", 1},
	    {"ab", "lpad", {1e300, "xy"}, "", 1},
	    {"ab", "unicode_at", {nan}, 97},
	});
	std::vector<StringMethodCase> statics = {
	    {"", "num_int64", {1e300}, "9223372036854775807"},
	    {"", "num_int64", {-1e300}, "-9223372036854775808"},
	    {"", "num_uint64", {-5.0}, "0"},
	    {"", "num_uint64", {1e300}, "18446744073709551615"},
	    {"", "humanize_size", {1e300}, "16.00 EiB"},
	    {"", "num", {1.5, 1e300}, "1.5"},
	};
	for (StringMethodCase &c : statics) {
		c.string_only = true;
	}
	run_string_cases(statics);
}

TEST(StringMethodTest, StaticConstructors) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	std::vector<StringMethodCase> cases = {
	    {"", "num_scientific", {0.1}, "0.1"},
	    {"", "num_scientific", {0.0}, "0"},
	    {"", "num_scientific", {1.0}, "1"},
	    {"", "num_scientific", {1.5e-7}, "1.5e-07"},
	    {"", "num_scientific", {123.456}, "123.456"},
	    {"", "num_scientific", {inf}, "inf"},
	    {"", "num_scientific", {-inf}, "-inf"},
	    {"", "num", {5.0}, "5.0"},
	    {"", "num", {5.0, 0}, "5"},
	    {"", "num", {3.14159, 2}, "3.14"},
	    {"", "num_int64", {-255, 16}, "-ff"},
	    {"", "num_int64", {-255, 16, true}, "-FF"},
	    {"", "num_int64", {0}, "0"},
	    {"", "num_int64", {INT64_MIN}, "-9223372036854775808"},
	    {"", "num_uint64", {255, 37}, "", 1},
	    {"", "chr", {-1}, String(U"\uFFFD")},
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

	ErrorCapture capture;
	call_static(Variant::STRING, "num_int64", {5, 1});
	call_static(Variant::STRING, "num_uint64", {5, 37});
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Cannot convert to base 1, since the value is less than 2.");
	EXPECT_EQ(capture.reports[1].message, "Cannot convert to base 37, since the value is greater than 36.");
}

} // namespace test_variant_call
