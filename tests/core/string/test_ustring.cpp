#include "core/string/ustring.h"

#include "tests/core/string/unicode_error_capture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StringTest, EmptyFormsAreAlike) {
	String from_null(static_cast<const char *>(nullptr));
	String from_empty("");
	String terminator_only;
	terminator_only.resize(1); // what a decoder may leave behind
	const String forms[] = { String(), from_null, from_empty, terminator_only };
	for (const String &a : forms) {
		EXPECT_TRUE(a.is_empty());
		EXPECT_EQ(a.length(), 0);
		EXPECT_NE(a.get_data(), nullptr);
		EXPECT_EQ(a.get_data()[0], 0u);
		EXPECT_EQ(a[0], 0u); // index length reads the terminator
		EXPECT_EQ(a.hash(), 5381u);
		EXPECT_TRUE(a == "");
		for (const String &b : forms) {
			EXPECT_TRUE(a == b);
			EXPECT_FALSE(a < b);
		}
	}
	EXPECT_EQ(from_empty.size(), 0); // nothing allocated for no text
}

TEST(StringTest, EightBitTextIsLatin1) {
	const String s("caf\xe9");
	ASSERT_EQ(s.length(), 4);
	EXPECT_EQ(s[3], 0xE9u);
	EXPECT_TRUE(s == "caf\xe9");
	EXPECT_TRUE("caf\xe9" == s);
	EXPECT_TRUE(s == U"caf\u00e9");
	EXPECT_FALSE(s == "caf");
	EXPECT_FALSE(s == "caf\xe9!");
	EXPECT_TRUE(s != "cafe");
}

TEST(StringTest, AppendLatin1ReplacesNul) {
	UnicodeErrorCapture capture;
	String s;
	s.append_latin1("a\0b", 3);
	s.append_latin1("zzz", 0);
	ASSERT_EQ(s.length(), 3);
	EXPECT_EQ(s[0], U'a');
	EXPECT_EQ(s[1], 0xFFFDu);
	EXPECT_EQ(s[2], U'b');
	EXPECT_EQ(capture.lines(), std::vector<std::string>{ UnicodeErrorCapture::critical("Unexpected NUL character") });
}

TEST(StringTest, AppendUtf32ChecksEachUnit) {
	UnicodeErrorCapture capture;
	String s;
	const char32_t units[] = { 0x41, 0xD800, 0x110000, 0x42, 0 };
	EXPECT_EQ(s.append_utf32(units, 5), ERR_PARSE_ERROR);
	EXPECT_EQ(s, String(U"A\uFFFD\uFFFDB\uFFFD"));
	String clean;
	EXPECT_EQ(clean.append_utf32(U"\U0010FFFF\uD7FF", 2), OK);
	EXPECT_EQ(clean.length(), 2);
	EXPECT_EQ(clean.append_utf32(U"x", 0), OK);
	EXPECT_EQ(capture.lines(), (std::vector<std::string>{
									   UnicodeErrorCapture::critical("Unpaired surrogate (d800)"),
									   UnicodeErrorCapture::critical("Invalid unicode codepoint (110000)"),
									   UnicodeErrorCapture::critical("Unexpected NUL character"),
							   }));
}

TEST(StringTest, AppendingOneCodePointGoesThroughTheChecks) {
	UnicodeErrorCapture capture;
	String s("a");
	s += char32_t(0xDC00);
	s += U'\u00e9';
	EXPECT_EQ(s, String(U"a\uFFFD\u00e9"));
	EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(StringTest, AppendStrings) {
	String s("ab");
	s += s;
	EXPECT_EQ(s, "abab");

	const String t("xyz");
	String empty;
	empty += t;
	EXPECT_EQ(empty.ptr(), t.ptr()); // takes a reference, no copy

	String u("q");
	const String before = u;
	u += String();
	EXPECT_EQ(u.ptr(), before.ptr()); // nothing appended, nothing copied

	String shared = t;
	shared += "!";
	EXPECT_EQ(t, "xyz"); // the other holder keeps its text
	EXPECT_EQ(shared, "xyz!");

	String w("w");
	w += static_cast<const char *>(nullptr);
	w += L"\u00e9\U0001F600";
	w += U"\u00e9";
	w += u"\xfeff\x00e9"; // 16-bit text: the byte-order mark is honoured
	EXPECT_EQ(w, String(U"w\u00e9\U0001F600\u00e9\u00e9"));

	String self("12");
	self += self.ptr() + 1; // text from the String's own buffer
	EXPECT_EQ(self, "122");
}

TEST(StringTest, ConcatenationForms) {
	const String s("mid");
	EXPECT_EQ("<" + s, "<mid");
	EXPECT_EQ(s + ">", "mid>");
	EXPECT_EQ(U'\u00e9' + s, String(U"\u00e9mid"));
	EXPECT_EQ(s + U'!', "mid!");
	EXPECT_EQ(U"[" + s + U"]", "[mid]");
	EXPECT_EQ(s + s, "midmid");
	EXPECT_EQ(s + String(), s);
	EXPECT_EQ((String() + s).ptr(), s.ptr());
}

TEST(StringTest, AssignmentReplacesContent) {
	String s("long text");
	const String keep = s;
	s = "x";
	EXPECT_EQ(s, "x");
	EXPECT_EQ(keep, "long text");
	s = static_cast<const char *>(nullptr);
	EXPECT_TRUE(s.is_empty());
	s = U"\u00e9";
	EXPECT_EQ(s.length(), 1);
	String t("abc");
	t = t.ptr() + 1; // from its own buffer
	EXPECT_EQ(t, "bc");
}

TEST(StringTest, OrderIsCodePointOrder) {
	struct Case {
		const char32_t *a, *b;
		int cmp;
	};
	const Case cases[] = {
		{ U"abc", U"abd", -1 },
		{ U"ab", U"abc", -1 },
		{ U"", U"a", -1 },
		{ U"B", U"a", -1 },
		{ U"abc", U"abc", 0 },
		{ U"\U0010FFFF", U"\uFFFF", 1 },
		{ U"b", U"abc", 1 },
	};
	for (const Case &c : cases) {
		const String a(c.a), b(c.b);
		EXPECT_EQ(a.casecmp_to(b), c.cmp);
		EXPECT_EQ(b.casecmp_to(a), -c.cmp);
		EXPECT_EQ(a < b, c.cmp < 0);
		EXPECT_EQ(a <= b, c.cmp <= 0);
		EXPECT_EQ(a > b, c.cmp > 0);
		EXPECT_EQ(a >= b, c.cmp >= 0);
		EXPECT_EQ(a == b, c.cmp == 0);
		EXPECT_EQ(a != b, c.cmp != 0);
	}
}

TEST(StringTest, ValuesAboveTheSignedRangeCompareUnsigned) {
	String big;
	big.resize(2);
	big.set(0, char32_t(0x80000000u));
	String small("a");
	EXPECT_TRUE(small < big);
	EXPECT_EQ(big.casecmp_to(small), 1);
}

TEST(StringTest, HashesAreDjb2) {
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String::hash("a"), 177670u);
	EXPECT_EQ(String::hash("\xe9"), 5381u * 33 + 0xE9); // bytes are unsigned
	EXPECT_EQ(String("\xe9").hash(), String::hash("\xe9"));
	EXPECT_EQ(String::hash("abc", 2), String("ab").hash());
	EXPECT_EQ(String::hash(U"ab"), String("ab").hash());
	EXPECT_EQ(String::hash(U"abc", 2), String("ab").hash());

	// Many characters: the 32-bit form wraps, the 64-bit one does not.
	// Stated values, as saved data and name tables depend on them.
	const String long_text("the quick brown fox jumps over the lazy dog");
	EXPECT_EQ(long_text.hash(), 2012963070u);
	EXPECT_EQ(String::hash("the quick brown fox jumps over the lazy dog"), 2012963070u);
	EXPECT_EQ(long_text.hash64(), 1653687373046440190u);
}

TEST(StringTest, Substr) {
	const String s("hello");
	struct Case {
		int64_t from, chars;
		const char *expected;
	};
	const Case cases[] = {
		{ 2, -1, "llo" },
		{ 1, 3, "ell" },
		{ 4, 99, "o" },
		{ 5, -1, "" },
		{ -1, 2, "" },
		{ 1, -2, "" },
		{ 1, 0, "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(s.substr(c.from, c.chars), c.expected) << c.from << "," << c.chars;
	}
	EXPECT_EQ(s.substr(0, 99).ptr(), s.ptr());
	EXPECT_EQ(s.substr(0).ptr(), s.ptr());
}

TEST(StringTest, Left) {
	const String s("hello");
	EXPECT_EQ(s.left(-2), "hel");
	EXPECT_EQ(s.left(-9), "");
	EXPECT_EQ(s.left(0), "");
	EXPECT_EQ(s.left(2), "he");
	EXPECT_EQ(s.left(5).ptr(), s.ptr());
	EXPECT_EQ(s.left(50).ptr(), s.ptr());
}

TEST(StringTest, Insert) {
	const String s("ab");
	EXPECT_EQ(s.insert(99, "x"), "abx");
	EXPECT_EQ(s.insert(1, "xy"), "axyb");
	EXPECT_EQ(s.insert(0, "x"), "xab");
	EXPECT_EQ(s.insert(-1, "x").ptr(), s.ptr());
	EXPECT_EQ(s.insert(1, "").ptr(), s.ptr());
	EXPECT_EQ(String().insert(0, "z"), "z");
}

TEST(StringTest, Erase) {
	const String s("hello");
	EXPECT_EQ(s.erase(1, 2), "hlo");
	EXPECT_EQ(s.erase(9, 1), "hello");
	EXPECT_EQ(s.erase(3, 99), "hel");
	EXPECT_EQ(s.erase(2, INT64_MAX), "he");
	EXPECT_EQ(s.erase(0, 0), "hello");

	ErrorCapture capture;
	EXPECT_EQ(s.erase(-1, 1), "");
	EXPECT_EQ(s.erase(1, -3), "");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_pos < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[0].message, "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_chars < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[1].message, "Invalid character count for `String.erase()`: -3. Character count must be positive or zero.");
}

TEST(StringTest, OperationsCopyStoredValuesAsTheyAre) {
	// Only decoders check code points; slicing keeps lone surrogates.
	String s;
	s.resize(4);
	s.set(0, 0xD800);
	s.set(1, 0x110000);
	s.set(2, U'x');
	EXPECT_EQ(s.length(), 3);
	const String part = s.substr(0, 2) + s.substr(2);
	EXPECT_EQ(part, s);
	EXPECT_EQ(part[0], 0xD800u);
	EXPECT_EQ(part[1], 0x110000u);
}

TEST(StringTest, WritesAffectOnlyTheWriter) {
	const String a("abc");
	String b = a;
	EXPECT_EQ(a.refcount(), 2u);
	b.set(0, U'z');
	EXPECT_EQ(a, "abc");
	EXPECT_EQ(b, "zbc");
	b.ptrw()[1] = U'y';
	EXPECT_EQ(b, "zyc");
	String moved = std::move(b);
	EXPECT_TRUE(b.is_empty());
	EXPECT_EQ(moved, "zyc");
}

TEST(StringTest, NumInt64Bases) {
	struct Case {
		int64_t value;
		int base;
		bool capitalize;
		const char *expected;
	};
	const Case cases[] = {
		{ 0, 10, false, "0" },
		{ -255, 16, false, "-ff" },
		{ -255, 16, true, "-FF" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MAX, 36, false, "1y2p0ij32e8e7" },
		{ 5, 2, false, "101" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String::num_int64(c.value, c.base, c.capitalize), c.expected);
	}
	ErrorCapture capture;
	EXPECT_EQ(String::num_int64(5, 1), "");
	EXPECT_EQ(String::num_int64(5, 37), "");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Cannot convert to base 1, since the value is less than 2.");
	EXPECT_EQ(capture.reports[1].message, "Cannot convert to base 37, since the value is greater than 36.");
	EXPECT_EQ(capture.reports[0].error, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"");
}

TEST(StringDeathTest, ReadingPastTheTerminatorStops) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const String s("ab");
	EXPECT_EQ(s[2], 0u); // the terminator
	EXPECT_DEATH((void)s[3], "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)");
}
