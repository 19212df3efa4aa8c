#include "core/string/ustring.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string replace_u8(const String &p_str) {
	return p_str.utf8().get_data();
}

// The matcher as first written: one recursion per '*', every split tried.
// Kept as the reference the iterative matcher must agree with.
bool reference_match(const char32_t *p_pattern, const char32_t *p_text) {
	switch (*p_pattern) {
	case 0:
		return *p_text == 0;
	case '*':
		for (const char32_t *t = p_text;; t++) {
			if (reference_match(p_pattern + 1, t)) {
				return true;
			}
			if (*t == 0) {
				return false;
			}
		}
	case '?':
		return *p_text != 0 && *p_text != '.' && reference_match(p_pattern + 1, p_text + 1);
	default:
		return *p_pattern == *p_text && reference_match(p_pattern + 1, p_text + 1);
	}
}

} // namespace

TEST(StringReplaceTest, ReplaceSwapsEveryOccurrence) {
	struct ReplaceCase {
		const char *text, *key, *with, *expected;
	} cases[] = {
	    {"aaaa", "aa", "b", "bb"}, // no overlap
	    {"aaa", "aa", "b", "ba"},
	    {"a", "a", "", ""},
	    {"abcabc", "bc", "XYZ", "aXYZaXYZ"},
	    {"hello", "l", "LL", "heLLLLo"},
	    {"hello", "x", "y", "hello"},
	    {"", "a", "b", ""},
	    {"a.b.c", ".", "::", "a::b::c"},
	};
	for (const ReplaceCase &c : cases) {
		EXPECT_EQ(replace_u8(String(c.text).replace(String(c.key), String(c.with))), c.expected) << c.text;
		EXPECT_EQ(replace_u8(String(c.text).replace(c.key, c.with)), c.expected) << c.text;
	}
	EXPECT_EQ(String("aAa").replacen("A", "x"), "xxx");
	EXPECT_EQ(String("aAa").replace(String("A"), String("x")), "axa");
	EXPECT_EQ(String(U"caf\u00e9").replace("\xe9", "e"), "cafe");
}

TEST(StringReplaceTest, UnchangedResultsShareTheReceiver) {
	const String s = "hello";
	EXPECT_EQ(s.replace(String(), String("x")).ptr(), s.ptr());
	EXPECT_EQ(s.replace("", "x").ptr(), s.ptr());
	EXPECT_EQ(s.replace("z", "x").ptr(), s.ptr());
	EXPECT_EQ(s.replacen("Z", "x").ptr(), s.ptr());
	EXPECT_EQ(s.replace_first("z", "x").ptr(), s.ptr());
	EXPECT_EQ(s.replace_first(String(), String("x")).ptr(), s.ptr());
	EXPECT_EQ(s.replace_chars("xyz", '_').ptr(), s.ptr());
	EXPECT_EQ(s.replace_chars(String(), '_').ptr(), s.ptr());
	EXPECT_EQ(s.repeat(1).ptr(), s.ptr());
	EXPECT_EQ(s.right(9).ptr(), s.ptr());
	EXPECT_EQ(s.strip_escapes().ptr(), s.ptr());
	EXPECT_EQ(s.lstrip("xyz").ptr(), s.ptr());
	EXPECT_EQ(s.rstrip(String()).ptr(), s.ptr());
	EXPECT_EQ(s.trim_prefix("x").ptr(), s.ptr());
	EXPECT_EQ(s.trim_prefix((const char *)nullptr).ptr(), s.ptr());
	EXPECT_EQ(s.trim_suffix(String()).ptr(), s.ptr());
	EXPECT_EQ(s.dedent().ptr(), s.ptr());
	const String one = "x";
	EXPECT_EQ(one.reverse().ptr(), one.ptr());
}

TEST(StringReplaceTest, ReplaceFirstAndReplaceChars) {
	EXPECT_EQ(String("hello").replace_first("l", "L"), "heLlo");
	EXPECT_EQ(String("hello").replace_first(String("hel"), String()), "lo");
	EXPECT_EQ(String("hello").replace_first(String("o"), String("o!")), "hello!");
	EXPECT_EQ(String("a.b:c").replace_chars(".:", '_'), "a_b_c");
	EXPECT_EQ(String("a.b:c").replace_chars(String(".:"), '_'), "a_b_c");
	EXPECT_EQ(String("a.b.c").replace_chars(".", '/'), "a/b/c");
	EXPECT_EQ(String(U"\u00e9t\u00e9").replace_chars("\xe9x", 'e'), "ete");
}

TEST(StringReplaceTest, ReplaceCharsRefusesTheNulCharacter) {
	ErrorCapture capture;
	const String s = "a.b";
	EXPECT_EQ(s.replace_chars(".:", 0).ptr(), s.ptr());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_replace_chars_common");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_with == 0\" is true. Returning: p_this");
	EXPECT_EQ(capture.reports[0].message, "`with` must not be the NUL character.");
}

TEST(StringReplaceTest, RepeatDoublesUpToTheCount) {
	for (int count = 0; count < 20; count++) {
		std::string expected;
		for (int i = 0; i < count; i++) {
			expected += "abc";
		}
		EXPECT_EQ(replace_u8(String("abc").repeat(count)), expected) << count;
	}
	EXPECT_EQ(String().repeat(5), "");
}

TEST(StringReplaceTest, RepeatRefusesNegativeAndOversizedCounts) {
	ErrorCapture capture;
	EXPECT_EQ(String("ab").repeat(-1), "");
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].function, "repeat");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_count < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[0].message, "Parameter count should be a positive number.");

	// 3 * 1431655766 exceeds 32-bit lengths; it must not wrap into a small buffer.
	EXPECT_EQ(String("abc").repeat(1431655766), "");
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"new_length > REPLACE_MAX_LENGTH\" is true. Returning: \"\"");
}

TEST(StringReplaceTest, ReverseRightAndUnicodeAt) {
	EXPECT_EQ(String("abc").reverse(), "cba");
	EXPECT_EQ(String(U"a\u00e9").reverse(), String(U"\u00e9a"));
	EXPECT_EQ(String().reverse(), "");

	struct RightCase {
		int count;
		const char *expected;
	} cases[] = {{2, "de"}, {-2, "cde"}, {9, "abcde"}, {0, ""}, {-9, ""}, {5, "abcde"}};
	for (const RightCase &c : cases) {
		EXPECT_EQ(replace_u8(String("abcde").right(c.count)), c.expected) << c.count;
	}

	ErrorCapture capture;
	EXPECT_EQ(String("abc").unicode_at(1), U'b');
	EXPECT_EQ(capture.reports.size(), 0u);
	EXPECT_EQ(String("abc").unicode_at(5), 0u);
	EXPECT_EQ(String("abc").unicode_at(-1), 0u);
	EXPECT_EQ(String("abc").unicode_at(3), 0u);
	ASSERT_EQ(capture.reports.size(), 3u);
	EXPECT_EQ(capture.reports[0].function, "unicode_at");
	EXPECT_EQ(capture.reports[0].error, "Index p_idx = 5 is out of bounds (length() = 3).");
}

TEST(StringReplaceTest, IndentAndDedentWorkLineByLine) {
	struct LineCase {
		const char *text, *expected;
	} indent_cases[] = {
	    {"a\n\nb", "> a\n\n> b"},
	    {"a\n", "> a\n"},
	    {"  \nb", ">   \n> b"}, // lines of spaces are not empty
	    {"", ""},
	    {"\n\n", "\n\n"},
	};
	for (const LineCase &c : indent_cases) {
		EXPECT_EQ(replace_u8(String(c.text).indent("> ")), c.expected) << c.text;
	}

	const LineCase dedent_cases[] = {
	    {"    a\n      b\n  c\n", "a\n  b\nc\n"},
	    {"  \n  x", "\nx"},
	    {"\tx\n\t\ty\n", "x\n\ty\n"},
	    {"  x\n \ty", "x\n\ty"}, // only the shared part of the indentation goes
	    {"x\n  y", "x\n  y"},
	    {"  x\n   \n  y", "x\n\ny"}, // a blank line becomes empty
	    {"", ""},
	};
	for (const LineCase &c : dedent_cases) {
		EXPECT_EQ(replace_u8(String(c.text).dedent()), c.expected) << c.text;
	}
}

TEST(StringReplaceTest, StrippingCharactersPrefixesAndSuffixes) {
	EXPECT_EQ(String("a\tb\x1b[0mc\n").strip_escapes(), "ab[0mc");
	EXPECT_EQ(String("abbac").lstrip("ab"), "c");
	EXPECT_EQ(String("cabba").rstrip("ab"), "c");
	EXPECT_EQ(String("abab").lstrip("ab"), "");
	EXPECT_EQ(String("abab").rstrip("ba"), "");
	EXPECT_EQ(String("res://a.png").trim_prefix("res://"), "a.png");
	EXPECT_EQ(String("res://a.png").trim_prefix(String("res://")), "a.png");
	EXPECT_EQ(String("a.png").trim_suffix(".png"), "a");
	EXPECT_EQ(String("a.png").trim_suffix(String(".png")), "a");
	EXPECT_EQ(String(".png").trim_suffix(".png"), "");
	EXPECT_EQ(String("a.png").trim_suffix(".jpg"), "a.png");
}

TEST(StringReplaceTest, MatchTreatsStarsAndQuestionMarks) {
	struct MatchCase {
		const char *text, *pattern;
		bool match, matchn;
	} cases[] = {
	    {"icon.png", "*.png", true, true},
	    {".png", "?.png", false, false},
	    {"a.c", "a?c", false, false}, // '?' never takes a '.'
	    {"abc", "a?c", true, true},
	    {"anything", "*", true, true},
	    {"", "*", false, false}, // an empty text never matches
	    {"abc", "", false, false},
	    {"x.png", "*.PNG", false, true},
	    {"abc", "a*b*c*", true, true},
	    {"abcbd", "a*b?", true, true},
	    {"ab", "a*b*c", false, false},
	};
	for (const MatchCase &c : cases) {
		EXPECT_EQ(String(c.text).match(c.pattern), c.match) << c.text << " ~ " << c.pattern;
		EXPECT_EQ(String(c.text).matchn(c.pattern), c.matchn) << c.text << " ~ " << c.pattern;
	}
}

TEST(StringReplaceTest, IterativeMatchAgreesWithEverySplitTried) {
	std::mt19937 rng(77);
	const char32_t pattern_chars[] = {'a', 'b', '.', '*', '?'};
	const char32_t text_chars[] = {'a', 'b', '.'};
	for (int round = 0; round < 20000; round++) {
		std::u32string pattern, text;
		const int pattern_len = 1 + rng() % 6;
		const int text_len = 1 + rng() % 7;
		for (int i = 0; i < pattern_len; i++) {
			pattern += pattern_chars[rng() % 5];
		}
		for (int i = 0; i < text_len; i++) {
			text += text_chars[rng() % 3];
		}
		EXPECT_EQ(String(text.c_str()).match(String(pattern.c_str())), reference_match(pattern.c_str(), text.c_str()))
		    << replace_u8(String(text.c_str())) << " ~ " << replace_u8(String(pattern.c_str()));
	}
}

TEST(StringReplaceTest, ManyStarsStayCheap) {
	// With one recursion per star this pattern takes exponential time.
	String pattern;
	for (int i = 0; i < 40; i++) {
		pattern += "*a";
	}
	pattern += "*b";
	const String text = String("a").repeat(200);
	EXPECT_FALSE(text.match(pattern));
	EXPECT_TRUE((text + "b").match(pattern));
}
