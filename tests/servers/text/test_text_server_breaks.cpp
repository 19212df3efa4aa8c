#include "core/object/class_db.h"
#include "tests/servers/text/fake_text_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_text_server_breaks {

constexpr int64_t DEFAULT_FLAGS = TextServer::BREAK_MANDATORY | TextServer::BREAK_WORD_BOUND;

struct LineCase {
	const char *name;
	const char32_t *text;
	std::vector<float> widths; // one width: both breakers; more: the multi-width one only
	int64_t start;
	bool once;
	int64_t flags;
	std::vector<int32_t> single; // empty: same as multi
	std::vector<int32_t> multi;
};

class TextServerLineBreakTest : public testing::TestWithParam<LineCase> {};

TEST_P(TextServerLineBreakTest, BreaksFixedWidthGlyphs) {
	const LineCase &c = GetParam();
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text(String(c.text));
	PackedFloat32Array widths;
	for (float w : c.widths) {
		widths.push_back(w);
	}
	EXPECT_EQ(to_std(ts->shaped_text_get_line_breaks_adv(RID(), widths, c.start, c.once, c.flags)), c.multi);
	if (c.widths.size() == 1) {
		const std::vector<int32_t> &single = c.single.empty() ? c.multi : c.single;
		EXPECT_EQ(to_std(ts->shaped_text_get_line_breaks(RID(), c.widths[0], c.start, c.flags)), single);
	}
}

const int64_t TRIM_END = DEFAULT_FLAGS | TextServer::BREAK_TRIM_END_EDGE_SPACES;
const int64_t TRIM_BOTH = DEFAULT_FLAGS | TextServer::BREAK_TRIM_EDGE_SPACES;
const int64_t GRAPHEMES = DEFAULT_FLAGS | TextServer::BREAK_GRAPHEME_BOUND;
const int64_t ADAPTIVE = DEFAULT_FLAGS | TextServer::BREAK_ADAPTIVE;
const int64_t INDENT = DEFAULT_FLAGS | TextServer::BREAK_TRIM_INDENT;

INSTANTIATE_TEST_SUITE_P(Cases, TextServerLineBreakTest,
                         testing::Values(
                             LineCase{"fits", U"hello world", {1000}, 0, true, DEFAULT_FLAGS, {}, {0, 11}},
                             LineCase{"soft break stays on its line", U"hello world", {60}, 0, false, DEFAULT_FLAGS, {}, {0, 6, 6, 11}},
                             LineCase{"trim end drops the space", U"hello world", {60}, 0, false, TRIM_END, {}, {0, 5, 6, 11}},
                             LineCase{"trim both skips spaces after a cut", U"hello  world", {60}, 0, false, TRIM_BOTH, {}, {0, 5, 7, 12}},
                             LineCase{"mandatory break", U"ab\ncd", {1000}, 0, false, DEFAULT_FLAGS, {}, {0, 3, 3, 5}},
                             LineCase{"mandatory break trimmed", U"ab\ncd", {1000}, 0, false, TRIM_END, {}, {0, 2, 3, 5}},
                             LineCase{"once stops at the first mandatory break", U"ab\ncd", {1000, 1000}, 0, true, DEFAULT_FLAGS, {}, {0, 3}},
                             LineCase{"long word is not cut", U"abcdefgh", {30}, 0, false, DEFAULT_FLAGS, {}, {0, 8}},
                             LineCase{"grapheme bound cuts a long word", U"abcdefgh", {30}, 0, false, GRAPHEMES, {}, {0, 3, 3, 6, 6, 8}},
                             LineCase{"adaptive falls back only in the single form", U"abcdefgh", {30}, 0, false, ADAPTIVE, {0, 3, 3, 6, 6, 8}, {0, 8}},
                             LineCase{"start skips earlier glyphs", U"hello world", {1000}, 6, false, DEFAULT_FLAGS, {}, {6, 11}},
                             LineCase{"zero width never cuts", U"hello world", {0}, 0, false, DEFAULT_FLAGS, {}, {0, 11}},
                             LineCase{"soft hyphen that fits is a break", U"ab\u00ADcd", {35}, 0, false, DEFAULT_FLAGS, {}, {0, 3, 3, 5}},
                             LineCase{"soft hyphen that does not fit is none", U"ab\u00ADcd", {22}, 0, false, DEFAULT_FLAGS, {}, {0, 5}},
                             LineCase{"indent narrows lines", U"    aa bb cc", {100}, 0, false, INDENT, {0, 10, 10, 12}, {0, 7, 7, 12}},
                             LineCase{"two widths once", U"aa bb cc dd", {30, 30}, 0, true, DEFAULT_FLAGS, {}, {0, 3, 3, 6}},
                             LineCase{"two widths repeat", U"aa bbbb cc", {30, 1000}, 0, false, DEFAULT_FLAGS, {}, {0, 3, 3, 10}}),
                         [](const testing::TestParamInfo<LineCase> &p_info) {
	                         std::string name = p_info.param.name;
	                         for (char &ch : name) {
		                         if (!isalnum(uint8_t(ch))) {
			                         ch = '_';
		                         }
	                         }
	                         return name;
                         });

TEST(TextServerLineBreakErrorsTest, EmptyWidthsReportAndReturnNothing) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("abc");
	ErrorCapture capture;
	const PackedInt32Array lines = ts->shaped_text_get_line_breaks_adv(RID(), PackedFloat32Array(), 0, true, DEFAULT_FLAGS);
	EXPECT_TRUE(lines.is_empty());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_width.is_empty()\" is true. Returning: lines");
	EXPECT_EQ(ts->update_breaks_calls, 0);
}

TEST(TextServerLineBreakErrorsTest, TextWithoutGlyphsGivesOneEmptyLine) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->range = Vector2i(3, 9);
	PackedFloat32Array widths;
	widths.push_back(100);
	EXPECT_EQ(to_std(ts->shaped_text_get_line_breaks_adv(RID(), widths, 0, true, DEFAULT_FLAGS)), (std::vector<int32_t>{0, 0}));
	EXPECT_EQ(to_std(ts->shaped_text_get_line_breaks(RID(), 100, 0, DEFAULT_FLAGS)), (std::vector<int32_t>{0, 0}));
	EXPECT_TRUE(ts->shaped_text_get_word_breaks(RID(), TextServer::GRAPHEME_IS_SPACE, 0).is_empty());
}

TEST(TextServerLineBreakErrorsTest, GraphemeCountsPastTheArrayAreNotFollowed) {
	// A server that fills count beyond the array must not send the walks
	// past its end.
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("a b  ");
	ts->glyphs.write[4].count = 200;
	ts->glyphs.write[3].count = 200;
	PackedFloat32Array widths;
	widths.push_back(15);
	const PackedInt32Array lines = ts->shaped_text_get_line_breaks_adv(RID(), widths, 0, false, TRIM_BOTH);
	EXPECT_FALSE(lines.is_empty());
	const PackedInt32Array words = ts->shaped_text_get_word_breaks(RID(), TextServer::GRAPHEME_IS_SPACE, 0);
	EXPECT_EQ(to_std(words), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

struct WordCase {
	const char *name;
	const char32_t *text;
	int64_t grapheme_flags;
	int64_t skip_flags;
	std::vector<int32_t> words;
};

TEST(TextServerWordBreakTest, SeparatorsNeverBelongToWords) {
	const int64_t both = TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_PUNCTUATION;
	const WordCase cases[] = {
	    {"space and comma", U"hello, world", both, TextServer::GRAPHEME_IS_VIRTUAL, {0, 5, 7, 12}},
	    {"spaces only", U"hello, world", TextServer::GRAPHEME_IS_SPACE, 0, {0, 6, 7, 12}},
	    {"runs of separators", U"  a  b  ", both, 0, {2, 3, 5, 6}},
	    {"no separator", U"word", both, 0, {0, 4}},
	};
	for (const WordCase &c : cases) {
		Ref<FakeTextServer> ts(memnew(FakeTextServer));
		ts->set_text(String(c.text));
		EXPECT_EQ(to_std(ts->shaped_text_get_word_breaks(RID(), c.grapheme_flags, c.skip_flags)), c.words) << c.name;
	}
}

TEST(TextServerWordBreakTest, SkippedGraphemesAreNotSeparators) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("ab cd");
	ts->glyphs.write[2].flags |= TextServer::GRAPHEME_IS_VIRTUAL;
	EXPECT_EQ(to_std(ts->shaped_text_get_word_breaks(RID(), TextServer::GRAPHEME_IS_SPACE, TextServer::GRAPHEME_IS_VIRTUAL)), (std::vector<int32_t>{0, 5}));
	// Through the script API: the default skips virtual graphemes, an
	// explicit 0 does not.
	ClassDB::register_class<TextServerDummy>();
	const Variant args[3] = {RID(), int64_t(TextServer::GRAPHEME_IS_SPACE), int64_t(0)};
	const Variant *argptrs[3] = {&args[0], &args[1], &args[2]};
	Callable::CallError ce;
	const StringName method("shaped_text_get_word_breaks");
	EXPECT_EQ(to_std(PackedInt32Array(ts->callp(method, argptrs, 2, ce))), (std::vector<int32_t>{0, 5}));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(to_std(PackedInt32Array(ts->callp(method, argptrs, 3, ce))), (std::vector<int32_t>{0, 2, 3, 5}));
}

} // namespace test_text_server_breaks
