#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

// Named, so unity builds never merge these helpers with another file's.
namespace string_validate_test {

struct BoolCase {
	const char32_t *text;
	bool expected;
};

struct TextCase {
	const char32_t *text;
	const char32_t *expected;
};

TEST(StringValidateTest, AsciiIdentifiers) {
	const BoolCase cases[] = {
	    {U"_a1", true},
	    {U"a", true},
	    {U"_", true},
	    {U"Z9_", true},
	    {U"1a", false},
	    {U"a-b", false},
	    {U"é", false},
	    {U"", false},
	    {U"a b", false},
	};
	for (const BoolCase &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_ascii_identifier(), c.expected) << String(c.text).utf8().get_data();
	}
}

TEST(StringValidateTest, UnicodeIdentifiers) {
	const BoolCase cases[] = {
	    {U"é_1", true},
	    {U"_", true},
	    {U"名前", true},
	    {U"a\u0301", true}, // combining marks continue
	    {U"x·y", true},     // U+00B7 continues
	    {U"·x", false},     // but does not start
	    {U"1é", false},
	    {U"a b", false},
	    {U"a-b", false},
	    {U"😀", false},
	    {U"", false},
	};
	for (const BoolCase &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_unicode_identifier(), c.expected) << String(c.text).utf8().get_data();
	}
}

TEST(StringValidateTest, ToUnicodeIdentifierRepairsEveryCharacter) {
	const TextCase cases[] = {
	    {U"", U"_"},
	    {U"1abc", U"_1abc"},
	    {U"a-b c", U"a_b_c"},
	    {U"ok", U"ok"},
	    {U"-", U"__"},
	    {U"é😀", U"é_"},
	    {U"\u0301a", U"_\u0301a"},
	};
	for (const TextCase &c : cases) {
		const String result = String(c.text).to_unicode_identifier();
		EXPECT_EQ(result, String(c.expected)) << String(c.text).utf8().get_data();
		EXPECT_TRUE(result.is_valid_unicode_identifier());
	}
	const String ok("ok");
	EXPECT_NE(ok.to_unicode_identifier().ptr(), ok.ptr()); // always a new buffer
}

TEST(StringValidateTest, ValidateNodeNameReplacesTheSixCharacters) {
	EXPECT_EQ(String("a.b:c/d\"e%f").validate_node_name(), String("a_b_c_d_e_f"));
	EXPECT_EQ(String("user@host").validate_node_name(), String("user_host"));
	EXPECT_EQ(String(U"é.é").validate_node_name(), String(U"é_é"));
	EXPECT_EQ(String("a_b-c d").validate_node_name(), String("a_b-c d"));
	const String player("Player");
	EXPECT_EQ(player.validate_node_name().ptr(), player.ptr());
	const String source("a.b");
	EXPECT_EQ(source.validate_node_name(), String("a_b"));
	EXPECT_EQ(source, String("a.b")); // the receiver is unchanged
}

TEST(StringValidateTest, HexNumbers) {
	struct Case {
		const char *text;
		bool plain, prefixed;
	};
	const Case cases[] = {
	    {"ff", true, false},
	    {"-1A", true, false},
	    {"0x1F", false, true},
	    {"-0x1f", false, true},
	    {"+0x1F", false, true},
	    {"0X1F", false, false},
	    {"+0x", false, false},
	    {"0x", false, false},
	    {"+", false, false},
	    {"-", false, false},
	    {"g", false, false},
	    {"a", true, false},
	    {"", false, false},
	    {"1 ", false, false},
	    {"+-1", false, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_hex_number(false), c.plain) << c.text;
		EXPECT_EQ(String(c.text).is_valid_hex_number(true), c.prefixed) << c.text;
	}
}

TEST(StringValidateTest, Floats) {
	const BoolCase cases[] = {
	    {U"1.5", true},
	    {U"-1.5e-3", true},
	    {U"1E5", true},
	    {U"1e", true},
	    {U"1e+", true},
	    {U".5", true},
	    {U"5.", true},
	    {U"+5", true},
	    {U"0", true},
	    {U".", false},
	    {U"e5", false},
	    {U"1e5.0", false},
	    {U"1.2.3", false},
	    {U"+", false},
	    {U"", false},
	    {U"1e--5", false},
	    {U"1e5+", false},
	    {U"1e+5e", false},
	    {U".e5", false},
	    {U"1 ", false},
	    {U"inf", false},
	    {U"١", false}, // only ASCII digits
	};
	for (const BoolCase &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_float(), c.expected) << String(c.text).utf8().get_data();
	}
}

TEST(StringValidateTest, HtmlColorsAndIpAddressesForwardToTheirTypes) {
	EXPECT_TRUE(String("#ff8800").is_valid_html_color());
	EXPECT_TRUE(String("abc").is_valid_html_color());
	EXPECT_TRUE(String("#FF88").is_valid_html_color());
	EXPECT_FALSE(String("#ff880").is_valid_html_color());
	EXPECT_FALSE(String("#").is_valid_html_color());
	EXPECT_FALSE(String("red").is_valid_html_color());
	EXPECT_TRUE(String("192.168.0.1").is_valid_ip_address());
	EXPECT_TRUE(String("::1").is_valid_ip_address());
	EXPECT_FALSE(String("256.1.1.1").is_valid_ip_address());
}

} // namespace string_validate_test
