#include "core/string/ustring.h"

#include "tests/core/string/unicode_error_capture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef UnicodeErrorCapture UEC;

std::vector<char32_t> code_points(const String &p_str) {
	return std::vector<char32_t>(p_str.get_data(), p_str.get_data() + p_str.length());
}

struct Utf8DecodeCase {
	std::string bytes;
	int64_t len; // -1: up to the first 0
	std::vector<char32_t> expected;
	Error err;
	std::vector<std::string> lines;
};

} // namespace

TEST(StringEncodingsTest, Utf8Decoding) {
	const char32_t R = 0xFFFD;
	const Utf8DecodeCase cases[] = {
		{ "\xef\xbb\xbf"
		  "A",
				4, { U'A' }, OK, {} },
		{ "\xef\xbb\xbf"
		  "A",
				-1, { U'A' }, OK, {} },
		{ "\xef\xbb", 2, { R, R }, ERR_INVALID_DATA, { UEC::critical("Missing ef bb UTF-8 continuation byte"), UEC::critical("Invalid UTF-8 leading byte (bb)") } },
		{ std::string("A\0B", 3), 3, { U'A' }, OK, {} },
		{ "\xc3\xa9", 2, { 0xE9 }, OK, {} },
		{ "\xc3", 1, { R }, ERR_INVALID_DATA, { UEC::critical("Missing c3 UTF-8 continuation byte") } },
		{ "\xc3"
		  "A",
				2, { R, U'A' }, ERR_INVALID_DATA, { UEC::plain("Byte 41 is not a correct continuation byte after c3") } },
		{ "\xc0\x80", 2, { R, R }, ERR_INVALID_DATA, { UEC::plain("Overlong encoding (c0 80)"), UEC::critical("Invalid UTF-8 leading byte (80)") } },
		{ "\xe2\x82"
		  "A",
				3, { R, U'A' }, ERR_INVALID_DATA, { UEC::plain("Byte 41 is not a correct continuation byte after e2 82") } },
		{ "\xe2\x82\xac", 3, { 0x20AC }, OK, {} },
		{ "\xed\xa0\x80", 3, { R, R, R }, ERR_INVALID_DATA, { UEC::plain("Byte a0 is not a correct continuation byte after ed"), UEC::critical("Invalid UTF-8 leading byte (a0)"), UEC::critical("Invalid UTF-8 leading byte (80)") } },
		{ "\xe0\x9f\xbf", 3, { R, R, R }, ERR_INVALID_DATA, { UEC::plain("Byte 9f is not a correct continuation byte after e0"), UEC::critical("Invalid UTF-8 leading byte (9f)"), UEC::critical("Invalid UTF-8 leading byte (bf)") } },
		{ "\xe2", 1, { R }, ERR_INVALID_DATA, { UEC::critical("Missing e2 UTF-8 continuation byte") } },
		{ "\xe2\x82", 2, { R, R }, ERR_INVALID_DATA, { UEC::critical("Missing e2 82 UTF-8 continuation byte"), UEC::critical("Invalid UTF-8 leading byte (82)") } },
		{ "\xf0\x9f\x98\x80", 4, { 0x1F600 }, OK, {} },
		{ "\xf4\x8f\xbf\xbf", 4, { 0x10FFFF }, OK, {} },
		{ "\xf4\x90\x80\x80", 4, { R, R, R, R }, ERR_INVALID_DATA, { UEC::plain("Byte 90 is not a correct continuation byte after f4"), UEC::critical("Invalid UTF-8 leading byte (90)"), UEC::critical("Invalid UTF-8 leading byte (80)"), UEC::critical("Invalid UTF-8 leading byte (80)") } },
		{ "\xf5\x80\x80\x80", 4, { R, R, R, R }, ERR_INVALID_DATA, { UEC::critical("Invalid unicode codepoint (1310720)"), UEC::critical("Invalid UTF-8 leading byte (80)"), UEC::critical("Invalid UTF-8 leading byte (80)"), UEC::critical("Invalid UTF-8 leading byte (80)") } },
		{ "\xf0\x9f\x98"
		  "A",
				4, { R, U'A' }, ERR_INVALID_DATA, { UEC::plain("Byte 41 is not a correct continuation byte after f0 9f 98") } },
		{ "\xf0\x9f"
		  "A",
				3, { R, U'A' }, ERR_INVALID_DATA, { UEC::plain("Byte 41 is not a correct continuation byte after f0 9f") } },
		{ "\xf0\x9f\x98", 3, { R, R, R }, ERR_INVALID_DATA, { UEC::critical("Missing f0 9f 98 UTF-8 continuation byte"), UEC::critical("Invalid UTF-8 leading byte (9f)"), UEC::critical("Invalid UTF-8 leading byte (98)") } },
		{ "\xf0\x9f", 2, { R, R }, ERR_INVALID_DATA, { UEC::critical("Missing f0 9f UTF-8 continuation byte"), UEC::critical("Invalid UTF-8 leading byte (9f)") } },
		{ "\xf0", 1, { R }, ERR_INVALID_DATA, { UEC::critical("Missing f0 UTF-8 continuation byte") } },
		{ "\xf8", 1, { R }, ERR_INVALID_DATA, { UEC::critical("Invalid UTF-8 leading byte (f8)") } },
		{ "", 0, {}, OK, {} },
	};
	for (const Utf8DecodeCase &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.bytes));
		UnicodeErrorCapture capture;
		String s;
		const Error err = s.append_utf8(c.bytes.data(), c.len);
		EXPECT_EQ(err, c.err);
		EXPECT_EQ(code_points(s), c.expected);
		EXPECT_EQ(capture.lines(), c.lines);
	}
}

TEST(StringEncodingsTest, Utf8DecodingAppendsAndShrinks) {
	String s("x");
	EXPECT_EQ(s.append_utf8("\xc3\xa9\xc3\xa9"), OK);
	EXPECT_EQ(s, String(U"x\u00e9\u00e9"));
	EXPECT_EQ(s.size(), 4); // shrunk from the upper bound to the decoded length
	EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s.length(), 3);
	EXPECT_EQ(String::utf8("\xe2\x82\xac", 3), String(U"\u20ac"));
}

TEST(StringEncodingsTest, Utf8Encoding) {
	struct Case {
		std::vector<char32_t> cps;
		std::string bytes;
		std::vector<uint8_t> map;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{ { 0xE9 }, "\xc3\xa9", { 2 }, {} },
		{ { U'a', 0x20AC, 0x1F600 }, "a\xe2\x82\xac\xf0\x9f\x98\x80", { 1, 3, 4 }, {} },
		{ { 0xD800 }, "\xed\xa0\x80", { 3 }, {} },
		{ { 0x110000 }, "\xf4\x90\x80\x80", { 4 }, {} },
		{ { 0x200000 }, "\xf8\x88\x80\x80\x80", { 5 }, { UEC::plain("Invalid unicode codepoint (200000)") } },
		{ { 0x4000000 }, "\xfc\x84\x80\x80\x80\x80", { 6 }, { UEC::plain("Invalid unicode codepoint (4000000)") } },
		{ { 0x80000000 }, "\xef\xbf\xbd", { 3 }, { UEC::critical("Invalid unicode codepoint (80000000), cannot represent as UTF-8"), UEC::critical("Non scalar value (80000000)") } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.bytes));
		String s;
		s.resize(int64_t(c.cps.size()) + 1);
		for (size_t i = 0; i < c.cps.size(); i++) {
			s.set(int64_t(i), c.cps[i]);
		}
		UnicodeErrorCapture capture;
		Vector<uint8_t> map;
		const CharString out = s.utf8(&map);
		EXPECT_EQ(std::string(out.get_data(), size_t(out.length())), c.bytes);
		EXPECT_EQ(out.get_data()[out.length()], 0);
		EXPECT_EQ(std::vector<uint8_t>(map.begin(), map.end()), c.map);
		EXPECT_EQ(capture.lines(), c.lines);
	}

	Vector<uint8_t> untouched = { 9 };
	EXPECT_EQ(String().utf8(&untouched).length(), 0);
	EXPECT_STREQ(String().utf8().get_data(), "");
	EXPECT_EQ(untouched.size(), 1);
}

TEST(StringEncodingsTest, Utf8RoundTripsEveryScalarValueClass) {
	const char32_t samples[] = { 1, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF };
	for (char32_t c : samples) {
		const String s = String(c);
		const CharString bytes = s.utf8();
		EXPECT_EQ(String::utf8(bytes.get_data(), bytes.length()), s) << uint32_t(c);
	}
}

TEST(StringEncodingsTest, Utf16Decoding) {
	struct Case {
		std::vector<char16_t> units;
		int64_t len; // -2: the unit count
		bool little_endian;
		std::vector<char32_t> expected;
		Error err;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{ { 0xFFFE, 0x4100 }, -2, true, { U'A' }, OK, {} },
		{ { 0xFEFF, 0x0041 }, -2, false, { U'A' }, OK, {} },
		{ { 0x4100 }, -2, false, { U'A' }, OK, {} },
		{ { 0xD83D, 0xDE00 }, -2, true, { 0x1F600 }, OK, {} },
		// A lead followed by an ordinary unit is unpaired too.
		{ { 0xD800, 0x0041 }, -2, true, { 0xD800, U'A' }, ERR_PARSE_ERROR, { UEC::plain("Unpaired lead surrogate (d800 [trail?] 41)") } },
		{ { 0xDC00 }, -2, true, { 0xDC00 }, ERR_PARSE_ERROR, { UEC::plain("Unpaired trail surrogate (0 [lead?] dc00)") } },
		{ { 0x0041, 0xD800 }, -2, true, { U'A', 0xD800 }, ERR_PARSE_ERROR, { UEC::plain("Unpaired lead surrogate (d800 [eol])") } },
		{ { 0xD800, 0xD801, 0xDC00 }, -2, true, { 0xD800, 0x10400 }, ERR_PARSE_ERROR, { UEC::plain("Unpaired lead surrogate (d800 [trail?] d801)") } },
		{ { 0xD800, 0xDC00, 0xDC00 }, -2, true, { 0x10000, 0xDC00 }, ERR_PARSE_ERROR, { UEC::plain("Unpaired trail surrogate (dc00 [lead?] dc00)") } },
		{ { 0x0041, 0x0000, 0x0042 }, 3, true, { U'A' }, OK, {} },
		{ { 0x0041, 0x0042, 0x0000 }, -1, true, { U'A', U'B' }, OK, {} },
		{ { 0x0041, 0x0042 }, 1, true, { U'A' }, OK, {} },
		{ { 0xFEFF }, -2, true, {}, OK, {} },
		{ { 0x0041 }, 0, true, {}, OK, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.units.begin(), c.units.end())));
		UnicodeErrorCapture capture;
		String s("old content");
		const int64_t len = c.len == -2 ? int64_t(c.units.size()) : c.len;
		EXPECT_EQ(s.parse_utf16(c.units.data(), len, c.little_endian), c.err);
		EXPECT_EQ(code_points(s), c.expected);
		EXPECT_EQ(capture.lines(), c.lines);
	}

	String untouched("keep");
	EXPECT_EQ(untouched.parse_utf16(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(untouched, "keep");
}

TEST(StringEncodingsTest, Utf16Encoding) {
	struct Case {
		char32_t cp;
		std::vector<char16_t> units;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{ 0x41, { 0x41 }, {} },
		{ 0x1F600, { 0xD83D, 0xDE00 }, {} },
		{ 0x10FFFF, { 0xDBFF, 0xDFFF }, {} },
		{ 0xDFFF, { 0xDFFF }, { UEC::plain("Unpaired surrogate (dfff)") } },
		{ 0x110000, { 0xFFFD }, { UEC::critical("Invalid unicode codepoint (110000), cannot represent as UTF-16") } },
	};
	for (const Case &c : cases) {
		String s;
		s.resize(2);
		s.set(0, c.cp);
		UnicodeErrorCapture capture;
		const Char16String out = s.utf16();
		EXPECT_EQ(std::vector<char16_t>(out.get_data(), out.get_data() + out.length()), c.units) << uint32_t(c.cp);
		EXPECT_EQ(out.get_data()[out.length()], 0);
		EXPECT_EQ(capture.lines(), c.lines);
	}
	EXPECT_EQ(String().utf16().length(), 0);

	const String mixed(U"a\U0001F600\u00e9");
	const Char16String units = mixed.utf16();
	EXPECT_EQ(String::utf16(units.get_data()), mixed);
}

TEST(StringEncodingsTest, AsciiIn) {
	UnicodeErrorCapture capture;
	String s;
	EXPECT_EQ(s.append_ascii("ab", 2), OK);
	EXPECT_EQ(s.append_ascii("\xe9", 1), ERR_INVALID_DATA);
	EXPECT_EQ(s.append_ascii("\0", 1), OK); // a NUL is replaced but is not invalid data
	EXPECT_EQ(s.append_ascii("zz", 0), OK);
	EXPECT_EQ(s, String(U"ab\uFFFD\uFFFD"));
	EXPECT_EQ(capture.lines(), (std::vector<std::string>{ UEC::critical("Invalid ASCII codepoint (e9)"), UEC::critical("Unexpected NUL character") }));
}

TEST(StringEncodingsTest, AsciiOut) {
	UnicodeErrorCapture capture;
	const String s(U"a\u00e9\u0101");
	const CharString plain = s.ascii();
	EXPECT_STREQ(plain.get_data(), "a  ");
	EXPECT_EQ(plain.length(), 3);
	EXPECT_STREQ(s.ascii(true).get_data(), "a\xe9 ");
	EXPECT_STREQ(String().ascii().get_data(), "");
	EXPECT_EQ(capture.lines(), (std::vector<std::string>{
									   UEC::plain("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"),
									   UEC::plain("Invalid unicode codepoint (101), cannot represent as ASCII/Latin-1"),
									   UEC::plain("Invalid unicode codepoint (101), cannot represent as ASCII/Latin-1"),
							   }));
}

TEST(StringEncodingsTest, CharStringBuffers) {
	CharString a("abc");
	CharString b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b += 'd';
	EXPECT_STREQ(a.get_data(), "abc");
	EXPECT_STREQ(b.get_data(), "abcd");
	EXPECT_EQ(b.length(), 4);
	EXPECT_EQ(b.size(), 5);
	EXPECT_TRUE(a < b);
	EXPECT_FALSE(b < a);
	EXPECT_TRUE(CharString("\x7f") < CharString("\x80")); // bytes compare unsigned
	EXPECT_TRUE(a == CharString("abc"));
	a = a.get_data() + 1; // from its own buffer
	EXPECT_STREQ(a.get_data(), "bc");
	a = static_cast<const char *>(nullptr);
	EXPECT_TRUE(a.is_empty());
	EXPECT_STREQ(a.get_data(), "");
	EXPECT_EQ(a[0], 0);
}
