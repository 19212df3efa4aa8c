#include "core/string/ustring.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string search_u8(const String &p_str) {
	return p_str.utf8().get_data();
}

std::vector<std::string> search_fields(const Vector<String> &p_fields) {
	std::vector<std::string> out;
	for (const String &s : p_fields) {
		out.push_back(search_u8(s));
	}
	return out;
}

struct SearchCase {
	const char32_t *text;
	const char32_t *what;
	int from;
	int expected;
};

} // namespace

TEST(StringSearchTest, FindAndRfindFollowTheirWindows) {
	const SearchCase find_cases[] = {
	    {U"hello", U"lo", 0, 3},
	    {U"hello", U"lo", 4, -1},
	    {U"hello", U"lo", -1, 3}, // -1 is the last index where "lo" fits
	    {U"hello", U"lo", -2, 3},
	    {U"hello", U"lo", -5, -1}, // still negative after the shift
	    {U"hello", U"", 0, -1},
	    {U"hello", U"hello!", 0, -1},
	    {U"hello", U"hello", 0, 0},
	    {U"hello", U"l", 0, 2},
	    {U"hello", U"l", 3, 3},
	    {U"hello", U"o", 5, -1},
	    {U"", U"a", 0, -1},
	    {U"aaab", U"aab", 0, 1}, // the first partial match must not skip the real one
	    {U"hello", U"lo", -2147483647 - 1, -1},
	};
	for (const SearchCase &c : find_cases) {
		EXPECT_EQ(String(c.text).find(String(c.what), c.from), c.expected) << search_u8(c.text) << " / " << search_u8(c.what) << " from " << c.from;
	}

	const SearchCase rfind_cases[] = {
	    {U"hello", U"l", -1, 3},
	    {U"hello", U"l", 2, 2},
	    {U"hello", U"l", 1, -1},
	    {U"hello", U"ll", -1, 2},
	    {U"hello", U"he", 99, -1},
	    {U"hello", U"", -1, -1},
	    {U"abab", U"ab", -1, 2},
	    {U"abab", U"ab", -2, 0}, // -2 means index 1, so the match at 0
	};
	for (const SearchCase &c : rfind_cases) {
		EXPECT_EQ(String(c.text).rfind(String(c.what), c.from), c.expected) << search_u8(c.text) << " / " << search_u8(c.what) << " from " << c.from;
	}
}

TEST(StringSearchTest, EightBitNeedlesAreLatin1) {
	const String cafe = U"caf\u00e9";
	EXPECT_EQ(cafe.find("\xe9"), 3);
	EXPECT_EQ(cafe.find("f\xe9"), 2);
	EXPECT_EQ(cafe.find((const char *)nullptr), -1);
	EXPECT_TRUE(cafe.ends_with("\xe9"));
	EXPECT_TRUE(cafe.begins_with("caf"));
	EXPECT_FALSE(cafe.begins_with((const char *)nullptr));
	EXPECT_FALSE(cafe.ends_with((const char *)nullptr));
	EXPECT_EQ(String("a\xe9"
	                 "b")
	              .split("\xe9")
	              .size(),
	          2);
}

TEST(StringSearchTest, FindAgreesWithStandardStrings) {
	// Exhaustive-ish over a two-letter alphabet, where partial matches abound.
	std::mt19937 rng(1234);
	for (int round = 0; round < 3000; round++) {
		std::u32string hay, needle;
		const int hay_len = rng() % 9;
		const int needle_len = 1 + rng() % 3;
		for (int i = 0; i < hay_len; i++) {
			hay += char32_t('a' + rng() % 2);
		}
		for (int i = 0; i < needle_len; i++) {
			needle += char32_t('a' + rng() % 2);
		}
		const String s(hay.c_str());
		const String w(needle.c_str());
		for (int from = 0; from <= hay_len; from++) {
			const size_t std_find = hay.find(needle, from);
			EXPECT_EQ(s.find(w, from), std_find == std::u32string::npos ? -1 : (int)std_find);
			const int last = hay_len - needle_len;
			if (from <= last) {
				const size_t std_rfind = hay.rfind(needle, from);
				EXPECT_EQ(s.rfind(w, from), std_rfind == std::u32string::npos ? -1 : (int)std_rfind);
			}
		}
	}
}

TEST(StringSearchTest, CaseInsensitiveSearchFoldsBothSides) {
	EXPECT_EQ(String("hello").findn("LO"), 3);
	EXPECT_EQ(String("HELLO").findn(String("lo")), 3);
	EXPECT_EQ(String("hello").find("LO"), -1);
	EXPECT_EQ(String("aBcAbC").rfindn("abc"), 3);
	EXPECT_EQ(String(U"\u00c9t\u00c9").findn(U"\u00e9", 1), 2);
	EXPECT_EQ(String("aAaA").countn("aa"), 2);
	EXPECT_TRUE(String("HLO").is_subsequence_ofn("hello"));
	EXPECT_FALSE(String("HLO").is_subsequence_of("hello"));
}

TEST(StringSearchTest, FindCharCountsNegativeStartsFromTheEnd) {
	const String s = "hello";
	EXPECT_EQ(s.find_char('l'), 2);
	EXPECT_EQ(s.find_char('l', 3), 3);
	EXPECT_EQ(s.find_char('l', -2), 3);
	EXPECT_EQ(s.find_char('h', 5), -1);
	EXPECT_EQ(s.find_char('h', -6), -1);
	EXPECT_EQ(s.rfind_char('l'), 3);
	EXPECT_EQ(s.rfind_char('l', 2), 2);
	EXPECT_EQ(s.rfind_char('l', 1), -1);
	EXPECT_EQ(s.rfind_char('o', 5), -1);
	EXPECT_EQ(String().find_char('a'), -1);
	EXPECT_EQ(String().rfind_char('a'), -1);
}

TEST(StringSearchTest, CountIsNonOverlappingInsideTheRange) {
	struct CountCase {
		const char *text, *what;
		int from, to, expected;
	} cases[] = {
	    {"aaaa", "aa", 0, 0, 2},
	    {"aaaa", "aa", 1, 3, 1},
	    {"aaaa", "aa", 1, 0, 1}, // to 0 counts to the end
	    {"aaaa", "", 0, 0, 0},
	    {"aaaa", "aa", 3, 3, 0},
	    {"aaaa", "aa", 0, 99, 2}, // the end is limited to the length
	    {"aaaa", "aa", -1, 0, 0},
	    {"aaaa", "aa", 0, -1, 0},
	    {"a", "aa", 0, 0, 0},
	    {"abcabc", "bc", 0, 5, 1}, // an occurrence crossing the end does not count
	};
	for (const CountCase &c : cases) {
		EXPECT_EQ(String(c.text).count(c.what, c.from, c.to), c.expected) << c.text << " / " << c.what << " [" << c.from << ", " << c.to << ")";
	}
}

TEST(StringSearchTest, PrefixSuffixAndQuoting) {
	const String s = "hello";
	EXPECT_TRUE(s.begins_with(""));
	EXPECT_TRUE(s.begins_with(String()));
	EXPECT_TRUE(s.ends_with("lo"));
	EXPECT_TRUE(s.ends_with(String("lo")));
	EXPECT_FALSE(s.ends_with("hello!"));
	EXPECT_FALSE(s.begins_with(String("hello!")));
	EXPECT_FALSE(String().begins_with("a"));
	EXPECT_TRUE(String().begins_with(""));
	EXPECT_TRUE(String("\"a\"").is_quoted());
	EXPECT_TRUE(String("'").is_quoted());
	EXPECT_FALSE(String("\"a'").is_quoted());
	EXPECT_FALSE(String().is_quoted());
	EXPECT_TRUE(String("*x*").is_enclosed_in("*"));
	EXPECT_FALSE(String("*x").is_enclosed_in("*"));
}

TEST(StringSearchTest, SubsequenceKeepsOrder) {
	EXPECT_TRUE(String("hlo").is_subsequence_of("hello"));
	EXPECT_FALSE(String("olh").is_subsequence_of("hello"));
	EXPECT_TRUE(String().is_subsequence_of("anything"));
	EXPECT_TRUE(String().is_subsequence_of(String()));
	EXPECT_FALSE(String("helloo").is_subsequence_of("hello"));
	EXPECT_FALSE(String("ll").is_subsequence_of("hel"));
}

TEST(StringSearchTest, SplitKeepsOrDropsEmptyFields) {
	struct SplitCase {
		const char *text, *splitter;
		bool allow_empty;
		int maxsplit;
		std::vector<std::string> split, rsplit;
	} cases[] = {
	    {"a,b,,c", ",", true, 0, {"a", "b", "", "c"}, {"a", "b", "", "c"}},
	    {"a,b,,c", ",", false, 0, {"a", "b", "c"}, {"a", "b", "c"}},
	    {"a,b,,c", ",", true, 1, {"a", "b,,c"}, {"a,b,", "c"}},
	    {"a,b,c", ",", true, 1, {"a", "b,c"}, {"a,b", "c"}},
	    {"", ",", true, 0, {""}, {""}},
	    {"", ",", false, 0, {}, {}},
	    {"abc", "", true, 0, {"a", "b", "c"}, {"a", "b", "c"}},
	    {"abc", "", true, 1, {"a", "bc"}, {"ab", "c"}},
	    {",a,", ",", true, 0, {"", "a", ""}, {"", "a", ""}},
	    {",a,", ",", false, 0, {"a"}, {"a"}},
	    {"a::b::c", "::", true, 0, {"a", "b", "c"}, {"a", "b", "c"}},
	    {"abc", "x", false, 0, {"abc"}, {"abc"}},
	    {"aaa", "aa", true, 0, {"", "a"}, {"a", ""}}, // each side takes its own first match
	};
	for (const SplitCase &c : cases) {
		const String text = c.text;
		EXPECT_EQ(search_fields(text.split(c.splitter, c.allow_empty, c.maxsplit)), c.split) << "split '" << c.text << "' at '" << c.splitter << "'";
		EXPECT_EQ(search_fields(text.split(String(c.splitter), c.allow_empty, c.maxsplit)), c.split) << "split '" << c.text << "'";
		EXPECT_EQ(search_fields(text.rsplit(c.splitter, c.allow_empty, c.maxsplit)), c.rsplit) << "rsplit '" << c.text << "' at '" << c.splitter << "'";
	}
}

TEST(StringSearchTest, SplitOfANonOccurringSplitterSharesTheBuffer) {
	const String s = "abc";
	const Vector<String> fields = s.split(",");
	ASSERT_EQ(fields.size(), 1);
	EXPECT_EQ(fields[0].ptr(), s.ptr());
	EXPECT_EQ(s.rsplit(",")[0].ptr(), s.ptr());
}

TEST(StringSearchTest, SplitSpacesDropsBlanks) {
	EXPECT_EQ(search_fields(String("  a \t b\n").split_spaces()), (std::vector<std::string>{"a", "b"}));
	EXPECT_EQ(search_fields(String("  a \t b\n").split_spaces(1)), (std::vector<std::string>{"a", "b\n"}));
	EXPECT_EQ(search_fields(String("a b c d").split_spaces(2)), (std::vector<std::string>{"a", "b", "c d"}));
	EXPECT_TRUE(String(" \t\r\n").split_spaces().is_empty());
	EXPECT_TRUE(String().split_spaces().is_empty());
	EXPECT_EQ(search_fields(String("one").split_spaces()), (std::vector<std::string>{"one"}));
}

TEST(StringSearchTest, SlicesPickOneField) {
	const String ab = "a,b";
	EXPECT_EQ(ab.get_slice(",", 1), "b");
	EXPECT_EQ(ab.get_slice(String(","), 0), "a");
	EXPECT_EQ(ab.get_slice(",", 2), "");
	EXPECT_EQ(ab.get_slice(",", -1), "");
	EXPECT_EQ(ab.get_slice("", 0), "");
	EXPECT_EQ(String("abc").get_slice(",", 5), "abc"); // splitter absent: the whole text
	EXPECT_EQ(String("a,,b").get_slice(",", 1), "");
	EXPECT_EQ(String("a,,b").get_slice(",", 2), "b");
	EXPECT_EQ(String("a::b").get_slice("::", 1), "b");
	EXPECT_EQ(String("a,").get_slice(",", 1), "");

	EXPECT_EQ(String("abc").get_slicec(',', 0), "abc");
	EXPECT_EQ(String("abc").get_slicec(',', 1), "");
	EXPECT_EQ(String("a,b,c").get_slicec(',', 2), "c");
	EXPECT_EQ(String("a,b,c").get_slicec(',', -1), "");
	EXPECT_EQ(String().get_slicec(',', 0), "");

	EXPECT_EQ(String("a,b,c").get_slice_count(","), 3);
	EXPECT_EQ(String("a,b,c").get_slice_count(String(",")), 3);
	EXPECT_EQ(String("").get_slice_count(","), 0);
	EXPECT_EQ(String("abc").get_slice_count(""), 0);
	EXPECT_EQ(String("aaaa").get_slice_count("aa"), 3);
}

TEST(StringSearchTest, JoinPutsTheReceiverBetweenParts) {
	EXPECT_EQ(String(", ").join({}), "");
	const String only = "x";
	EXPECT_EQ(String(", ").join({only}).ptr(), only.ptr());
	EXPECT_EQ(String(", ").join({"a", "b", "c"}), "a, b, c");
	EXPECT_EQ(String().join({"a", "b"}), "ab");
	EXPECT_EQ(String("-").join({"", ""}), "-");
	EXPECT_EQ(String().join({"", ""}), "");
}

TEST(StringSearchTest, StripEdgesRemovesBlanks) {
	const String s = " \t x y \n";
	EXPECT_EQ(s.strip_edges(), "x y");
	EXPECT_EQ(s.strip_edges(true, false), "x y \n");
	EXPECT_EQ(s.strip_edges(false, true), " \t x y");
	EXPECT_EQ(String(" \x01\x1f ").strip_edges(), "");
	const String clean = "x";
	EXPECT_EQ(clean.strip_edges().ptr(), clean.ptr());
	EXPECT_EQ(String(U"\u00a0x").strip_edges(), String(U"\u00a0x")); // only code points up to U+0020 are blanks
}

TEST(StringSearchTest, RemovingAndReplacingSingleCharacters) {
	const String s = "a-b_c";
	EXPECT_EQ(s.remove_chars("-_"), "abc");
	EXPECT_EQ(s.remove_chars(String("-_")), "abc");
	EXPECT_EQ(s.remove_chars("-"), "ab_c");
	EXPECT_EQ(s.remove_chars("xy").ptr(), s.ptr());
	EXPECT_EQ(s.remove_chars("").ptr(), s.ptr());
	EXPECT_EQ(s.remove_char('-'), "ab_c");
	EXPECT_EQ(s.remove_char(0).ptr(), s.ptr());
	EXPECT_EQ(s.remove_char('z').ptr(), s.ptr());
	EXPECT_EQ(String("---").remove_char('-'), "");
	EXPECT_EQ(String("banana").replace_char('a', 'o'), "bonono");
	EXPECT_EQ(s.replace_char('z', 'o').ptr(), s.ptr());
	EXPECT_EQ(s.replace_char(0, 'o').ptr(), s.ptr());
}

TEST(StringSearchTest, ReplaceCharRefusesTheNulCharacter) {
	ErrorCapture capture;
	const String s = "banana";
	EXPECT_EQ(s.replace_char('a', 0).ptr(), s.ptr());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_with == 0\" is true. Returning: *this");
	EXPECT_EQ(capture.reports[0].message, "`with` must not be the NUL character.");
}

TEST(StringSearchTest, BigramsAndSimilarity) {
	EXPECT_EQ(search_fields(String("abc").bigrams()), (std::vector<std::string>{"ab", "bc"}));
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_TRUE(String().bigrams().is_empty());

	struct SimilarityCase {
		const char *a, *b;
		float expected;
	} cases[] = {
	    {"abc", "abc", 1.0f},
	    {"", "", 1.0f},
	    {"a", "ab", 0.0f},
	    {"ab", "", 0.0f},
	    {"abcd", "abce", 2.0f * 2.0f / 6.0f},
	    {"aaaa", "aa", 1.5f}, // a repeated pair counts each time
	    {"ab", "ba", 0.0f},
	};
	for (const SimilarityCase &c : cases) {
		EXPECT_FLOAT_EQ(String(c.a).similarity(c.b), c.expected) << c.a << " ~ " << c.b;
	}
}

TEST(StringSearchTest, ParseUrlTakesAddressesApart) {
	struct UrlCase {
		const char *url;
		Error err;
		const char *scheme, *host;
		int port;
		const char *path, *fragment;
	} cases[] = {
	    {"Web+S://u@Srv:8080/p/q?x=1#top", OK, "web+s://", "srv", 8080, "/p/q?x=1", "top"},
	    {"ws://[::1]:80/", OK, "ws://", "::1", 80, "/", ""},
	    {"srv", OK, "", "srv", 0, "", ""},
	    {"1ab://x", OK, "1ab://", "x", 0, "", ""},
	    {"://x", OK, "://", "x", 0, "", ""},                         // an empty scheme passes
	    {"a b://x", ERR_INVALID_PARAMETER, "", "a b", 0, "//x", ""}, // not a scheme: "//x" is the path, "a b" the host
	    {"a:b:c", ERR_INVALID_PARAMETER, "", "", 0, "", ""},
	    {"srv:0", ERR_INVALID_PARAMETER, "", "srv", 0, "", ""},
	    {"srv:65536", ERR_INVALID_PARAMETER, "", "srv", 65536, "", ""},
	    {"srv:65535", OK, "", "srv", 65535, "", ""},
	    {"srv:x", ERR_INVALID_PARAMETER, "", "srv", 0, "", ""},
	    {"srv:", ERR_INVALID_PARAMETER, "", "srv", 0, "", ""},
	    {"[::1", ERR_INVALID_PARAMETER, "", "", 0, "", ""},
	    {"http:///path", ERR_INVALID_PARAMETER, "http://", "", 0, "/path", ""},
	    {"http://h#f/x", OK, "http://", "h", 0, "", "f/x"}, // the fragment is cut before the path
	};
	for (const UrlCase &c : cases) {
		String scheme = "junk", host = "junk", path = "junk", fragment = "junk";
		int port = -7;
		EXPECT_EQ(String(c.url).parse_url(scheme, host, port, path, fragment), c.err) << c.url;
		EXPECT_EQ(search_u8(scheme), c.scheme) << c.url;
		EXPECT_EQ(search_u8(host), c.host) << c.url;
		EXPECT_EQ(port, c.port) << c.url;
		EXPECT_EQ(search_u8(path), c.path) << c.url;
		EXPECT_EQ(search_u8(fragment), c.fragment) << c.url;
	}
}

TEST(StringSearchTest, ParseUrlRejectsPortsThatWouldWrap) {
	// 4294967377 is 81 after truncation to 32 bits; it must not pass as port 81.
	String scheme, host, path, fragment;
	int port = 0;
	EXPECT_EQ(String("h:4294967377").parse_url(scheme, host, port, path, fragment), ERR_INVALID_PARAMETER);
	EXPECT_NE(port, 81);
}
