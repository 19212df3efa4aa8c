#include "core/string/ustring.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/core/string/unicode_error_capture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Named, so unity builds never merge these helpers with another file's.
namespace string_escape_test {

struct EscapeCase {
	const char32_t *text;
	const char32_t *escaped;
};

String bytes_text(const PackedByteArray &p_bytes) {
	String s;
	for (int64_t i = 0; i < p_bytes.size(); i++) {
		s += String::num_int64(p_bytes[i]) + " ";
	}
	return s;
}

TEST(StringEscapeTest, CEscapeCoversControlsQuotesAndBackslash) {
	const EscapeCase cases[] = {
	    {U"a\\b\t\"c\"", U"a\\\\b\\t\\\"c\\\""},
	    {U"\a\b\f\n\r\t\v", U"\\a\\b\\f\\n\\r\\t\\v"},
	    {U"it's", U"it\\'s"},
	    {U"\\n", U"\\\\n"},       // a backslash and a letter, not a line feed
	    {U"é\u0001", U"é\u0001"}, // other controls pass through
	    {U"", U""},
	};
	for (const EscapeCase &c : cases) {
		EXPECT_EQ(String(c.text).c_escape(), String(c.escaped));
		EXPECT_EQ(String(c.escaped).c_unescape(), String(c.text));
	}
}

TEST(StringEscapeTest, JsonAndMultilineEscapesKeepWhatTheyDoNotName) {
	EXPECT_EQ(String(U"'\a\"\\\n\v").json_escape(), String(U"'\a\\\"\\\\\\n\\v"));
	EXPECT_EQ(String(U"a\n\"b\\\t").c_escape_multiline(), String(U"a\n\\\"b\\\\\t"));
}

TEST(StringEscapeTest, EscapingWithoutChangesSharesTheBuffer) {
	const String plain("plain text");
	EXPECT_EQ(plain.c_escape().ptr(), plain.ptr());
	EXPECT_EQ(plain.json_escape().ptr(), plain.ptr());
	EXPECT_EQ(plain.xml_escape(true).ptr(), plain.ptr());
	EXPECT_EQ(plain.c_unescape().ptr(), plain.ptr());
}

TEST(StringEscapeTest, CUnescapeDecodesInOnePassFromTheLeft) {
	const EscapeCase cases[] = {
	    // An escaped backslash is never the start of another escape.
	    {U"C:\\\\new", U"C:\\new"},
	    {U"\\\\\\n", U"\\\n"},
	    {U"\\\\\\\\", U"\\\\"},
	    {U"\\\\t", U"\\t"},
	    // Unknown escapes and a trailing backslash stay as they are.
	    {U"\\x41\\", U"\\x41\\"},
	    {U"\\q\\n", U"\\q\n"},
	    {U"\\'\\\"", U"'\""},
	};
	for (const EscapeCase &c : cases) {
		EXPECT_EQ(String(c.text).c_unescape(), String(c.escaped)) << String(c.text).utf8().get_data();
	}
}

TEST(StringEscapeTest, CUnescapeInvertsCEscapeForAnyText) {
	const char32_t alphabet[] = {'a', 'n', 't', 'x', '\\', '\'', '"', '\a', '\b', '\f', '\n', '\r', '\t', '\v', 0xE9, 0x1F600};
	std::mt19937 rng(1234);
	for (int round = 0; round < 2000; round++) {
		const int len = int(rng() % 12);
		std::vector<char32_t> text;
		for (int i = 0; i < len; i++) {
			text.push_back(alphabet[rng() % std::size(alphabet)]);
		}
		text.push_back(0);
		const String s(text.data());
		ASSERT_EQ(s.c_escape().c_unescape(), s) << s.c_escape().utf8().get_data();
	}
}

TEST(StringEscapeTest, XmlEscapeAndUnescape) {
	EXPECT_EQ(String("a<b & 'c'").xml_escape(), String("a&lt;b &amp; 'c'"));
	EXPECT_EQ(String("a<b & 'c'").xml_escape(true), String("a&lt;b &amp; &apos;c&apos;"));
	EXPECT_EQ(String("\"x\">").xml_escape(true), String("&quot;x&quot;&gt;"));

	const EscapeCase cases[] = {
	    {U"&lt;&#65;&#x42;&amp;", U"<AB&"},
	    {U"&gt;&quot;&apos;", U">\"'"},
	    {U"&#x1F600;&#233;", U"😀é"},
	    {U"&#x0041;", U"A"},
	    {U"&#0;", U"&#0;"},
	    {U"&#x;", U"&#x;"},
	    {U"&#;", U"&#;"},
	    {U"&unknown;", U"&unknown;"},
	    {U"&LT;", U"&LT;"}, // names are lower case only
	    {U"&lt", U"&lt"},
	    {U"a&", U"a&"},
	    {U"&#65", U"&#65"},
	    {U"&#6a;", U"&#6a;"},
	    {U"&#xG1;", U"&#xG1;"},
	    // Values that name no character stay as text.
	    {U"&#x110000;", U"&#x110000;"},
	    {U"&#1114112;", U"&#1114112;"},
	    {U"&#xD800;", U"&#xD800;"},
	    {U"&#57343;", U"&#57343;"},
	    {U"&#xFFFFFFFFF;", U"&#xFFFFFFFFF;"},
	    {U"&#99999999999999999999;", U"&#99999999999999999999;"},
	    {U"&#x10FFFF;", U"\U0010FFFF"},
	    {U"&amp;lt;", U"&lt;"}, // one level only
	    {U"&&lt;", U"&<"},
	};
	for (const EscapeCase &c : cases) {
		EXPECT_EQ(String(c.text).xml_unescape(), String(c.escaped)) << String(c.text).utf8().get_data();
	}
	EXPECT_TRUE(String().xml_unescape().is_empty());
}

TEST(StringEscapeTest, XmlUnescapeInvertsXmlEscape) {
	const String text(U"<tag a=\"1\" b='&x;'>é & ü</tag>");
	EXPECT_EQ(text.xml_escape(true).xml_unescape(), text);
	EXPECT_EQ(text.xml_escape(false).xml_unescape(), text);
}

TEST(StringEscapeTest, UriEncodeAndDecode) {
	EXPECT_EQ(String(U"a b/é").uri_encode(), String("a%20b%2F%C3%A9"));
	EXPECT_EQ(String("AZaz09-._~").uri_encode(), String("AZaz09-._~"));
	EXPECT_EQ(String("+%").uri_encode(), String("%2B%25"));
	EXPECT_TRUE(String().uri_encode().is_empty());

	const EscapeCase cases[] = {
	    {U"a+b%20c%zz%4", U"a b c%zz%4"},
	    {U"%4g", U"%4g"},
	    {U"%C3%A9%41", U"éA"},
	    {U"%2f", U"%2f"}, // lower-case digits are not decoded
	    {U"%", U"%"},
	    {U"%%41", U"%A"},
	    {U"%41%", U"A%"},
	    // Only two hexadecimal digits make a byte; "%ZZ" used to become a 0
	    // byte and cut off the rest.
	    {U"a%ZZb", U"a%ZZb"},
	    {U"%4Gx", U"%4Gx"},
	    {U"%G4x", U"%G4x"},
	    {U"é+", U"é "},
	};
	for (const EscapeCase &c : cases) {
		EXPECT_EQ(String(c.text).uri_decode(), String(c.escaped)) << String(c.text).utf8().get_data();
	}
	EXPECT_EQ(String("a+b%20c").uri_file_decode(), String("a+b c"));
}

TEST(StringEscapeTest, UriDecodeReportsBytesThatAreNoUtf8) {
	UnicodeErrorCapture capture;
	EXPECT_EQ(String("a%FFb").uri_decode(), String(U"a\uFFFDb"));
	EXPECT_EQ(capture.lines(), std::vector<std::string>({UnicodeErrorCapture::critical("Invalid UTF-8 leading byte (ff)")}));
}

TEST(StringEscapeTest, UriDecodeInvertsUriEncode) {
	const String text(U"päth/to file+name?&=😀%");
	EXPECT_EQ(text.uri_encode().uri_decode(), text);
	EXPECT_EQ(text.uri_encode().uri_file_decode(), text);
}

TEST(StringEscapeTest, EncodePropertyNameQuotesOnlyWhenNeeded) {
	const EscapeCase cases[] = {
	    {U"speed", U"speed"},
	    {U"my key", U"\"my key\""},
	    {U"a=b", U"\"a=b\""},
	    {U"é", U"\"é\""},
	    {U"a;b", U"\"a;b\""},
	    {U"x[0]", U"\"x[0]\""},
	    {U"say \"hi\"", U"\"say \\\"hi\\\"\""},
	    {U"back\\slash", U"back\\slash"},
	    {U"tab\t", U"\"tab\t\""},
	    {U"~", U"~"},
	    {U"\u007F", U"\"\u007F\""},
	};
	for (const EscapeCase &c : cases) {
		EXPECT_EQ(String(c.text).encode_property_name(), String(c.escaped)) << String(c.text).utf8().get_data();
	}
}

TEST(StringEscapeTest, QuotedAndUnquoted) {
	EXPECT_EQ(String("a").quoted(), String("\"a\""));
	EXPECT_EQ(String("a").quoted("'"), String("'a'"));
	EXPECT_EQ(String("a").quoted("<<"), String("<<a<<"));
	const EscapeCase cases[] = {
	    {U"\"a\"", U"a"},
	    {U"'a'", U"a"},
	    {U"\"a", U"\"a"},
	    {U"\"a'", U"\"a'"},
	    {U"\"\"", U""},
	    {U"\"", U""},
	    {U"a", U"a"},
	    {U"", U""},
	};
	for (const EscapeCase &c : cases) {
		EXPECT_EQ(String(c.text).unquoted(), String(c.escaped)) << String(c.text).utf8().get_data();
	}
}

TEST(StringEscapeTest, AsciiBufferReportsWhatAsciiCannotHold) {
	UnicodeErrorCapture capture;
	const PackedByteArray bytes = String(U"aé").to_ascii_buffer();
	ASSERT_EQ(bytes.size(), 2);
	EXPECT_EQ(bytes[1], ' ');
	EXPECT_EQ(capture.lines(), std::vector<std::string>({UnicodeErrorCapture::plain("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1")}));
}

TEST(StringEscapeTest, ByteBuffersHoldTheEncodingsWithoutTerminator) {
	struct Case {
		const char32_t *text;
		std::vector<uint8_t> ascii, utf8, utf16, utf32;
	};
	const Case cases[] = {
	    {U"A", {65}, {65}, {65, 0}, {65, 0, 0, 0}},
	    {U"é", {32}, {0xC3, 0xA9}, {0xE9, 0}, {0xE9, 0, 0, 0}},
	    {U"😀", {32}, {0xF0, 0x9F, 0x98, 0x80}, {0x3D, 0xD8, 0x00, 0xDE}, {0x00, 0xF6, 0x01, 0}},
	    {U"", {}, {}, {}, {}},
	};
	UnicodeErrorCapture quiet; // the ASCII form reports the characters it replaces
	for (const Case &c : cases) {
		const String s(c.text);
		SCOPED_TRACE(s.utf8().get_data());
		const PackedByteArray ascii = s.to_ascii_buffer();
		const PackedByteArray utf8 = s.to_utf8_buffer();
		const PackedByteArray utf16 = s.to_utf16_buffer();
		const PackedByteArray utf32 = s.to_utf32_buffer();
		const PackedByteArray wchar = s.to_wchar_buffer();
		EXPECT_EQ(std::vector<uint8_t>(ascii.ptr(), ascii.ptr() + ascii.size()), c.ascii) << bytes_text(ascii).utf8().get_data();
		EXPECT_EQ(std::vector<uint8_t>(utf8.ptr(), utf8.ptr() + utf8.size()), c.utf8) << bytes_text(utf8).utf8().get_data();
		EXPECT_EQ(std::vector<uint8_t>(utf16.ptr(), utf16.ptr() + utf16.size()), c.utf16) << bytes_text(utf16).utf8().get_data();
		EXPECT_EQ(std::vector<uint8_t>(utf32.ptr(), utf32.ptr() + utf32.size()), c.utf32) << bytes_text(utf32).utf8().get_data();
		EXPECT_EQ(std::vector<uint8_t>(wchar.ptr(), wchar.ptr() + wchar.size()), c.utf16);
	}
}

// Records what the String asks of the OS and answers with the encoding's
// name followed by the text's code points as bytes.
class CodePageOS : public TestOS {
public:
	mutable std::vector<std::pair<String, String>> requests;

	PackedByteArray string_to_multibyte(const String &p_encoding, const String &p_string) const override {
		requests.push_back({ p_encoding, p_string });
		PackedByteArray bytes = p_encoding.to_ascii_buffer();
		for (int i = 0; i < p_string.length(); i++) {
			bytes.push_back(uint8_t(p_string[i]));
		}
		return bytes;
	}
};

TEST(StringEscapeTest, MultibyteBufferIsTheOSConversion) {
	const String text = "abc";
	{
		CodePageOS os;
		EXPECT_EQ(text.to_multibyte_char_buffer("CP1252"), PackedByteArray({ 'C', 'P', '1', '2', '5', '2', 'a', 'b', 'c' }));
		EXPECT_EQ(text.to_multibyte_char_buffer(), PackedByteArray({ 'a', 'b', 'c' }));
		ASSERT_EQ(os.requests.size(), 2u);
		EXPECT_EQ(os.requests[0].first, "CP1252");
		EXPECT_EQ(os.requests[0].second, text);
	}
	// Without an OS layer there is no code page to convert to.
	ASSERT_EQ(OS::get_singleton(), nullptr);
	EXPECT_TRUE(text.to_multibyte_char_buffer("CP1252").is_empty());
}

} // namespace string_escape_test
