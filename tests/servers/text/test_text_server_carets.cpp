#include "tests/servers/text/fake_text_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_text_server_carets {

// Ascent 8 and descent 2: a half-height caret is 5 high, a full one 10.
struct CaretCase {
	const char *name;
	const char32_t *text;
	bool rtl;
	int64_t position;
	Rect2 leading;
	TextServer::Direction leading_direction;
	Rect2 trailing;
	TextServer::Direction trailing_direction;
};

TEST(TextServerCaretTest, CaretsAtGraphemeBoundaries) {
	const CaretCase cases[] = {
	    {"first position", U"abc", false, 0, Rect2(), TextServer::DIRECTION_AUTO, Rect2(0, -8, 10, 10), TextServer::DIRECTION_LTR},
	    {"between graphemes", U"abc", false, 1, Rect2(10, -3, -10, 5), TextServer::DIRECTION_LTR, Rect2(10, -8, 10, 5), TextServer::DIRECTION_LTR},
	    {"last position", U"abc", false, 3, Rect2(30, -8, -10, 10), TextServer::DIRECTION_LTR, Rect2(), TextServer::DIRECTION_AUTO},
	    {"right to left", U"abc", true, 1, Rect2(0, -3, 10, 5), TextServer::DIRECTION_RTL, Rect2(20, -8, -10, 5), TextServer::DIRECTION_RTL},
	    {"outside the text", U"abc", false, 7, Rect2(), TextServer::DIRECTION_AUTO, Rect2(), TextServer::DIRECTION_AUTO},
	};
	for (const CaretCase &c : cases) {
		Ref<FakeTextServer> ts(memnew(FakeTextServer));
		ts->set_text(String(c.text), 10.f, c.rtl);
		const TextServer::CaretInfo caret = ts->shaped_text_get_carets(RID(), c.position);
		EXPECT_EQ(caret.leading_caret, c.leading) << c.name;
		EXPECT_EQ(caret.leading_direction, c.leading_direction) << c.name;
		EXPECT_EQ(caret.trailing_caret, c.trailing) << c.name;
		EXPECT_EQ(caret.trailing_direction, c.trailing_direction) << c.name;
	}
}

TEST(TextServerCaretTest, LigatureCaretSplitsItsAdvance) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("ffi");
	ts->glyphs.resize(1);
	ts->glyphs.write[0].end = 3;
	ts->glyphs.write[0].advance = 30;
	const TextServer::CaretInfo caret = ts->shaped_text_get_carets(RID(), 2);
	EXPECT_EQ(caret.leading_caret, Rect2(20, -8, 10, 10));
	EXPECT_EQ(caret.trailing_caret, caret.leading_caret);
	EXPECT_EQ(caret.leading_direction, TextServer::DIRECTION_AUTO);
	// Vertical text swaps the axes.
	ts->orientation = TextServer::ORIENTATION_VERTICAL;
	EXPECT_EQ(ts->shaped_text_get_carets(RID(), 2).leading_caret, Rect2(-8, 20, 10, 10));
}

TEST(TextServerCaretTest, VirtualGlyphGivesNoCaretAndEmptyObjectShiftsTheLeadingOne) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("ab");
	ts->glyphs.write[0].flags |= TextServer::GRAPHEME_IS_VIRTUAL;
	EXPECT_EQ(ts->shaped_text_get_carets(RID(), 0).trailing_caret, Rect2());

	Ref<FakeTextServer> object(memnew(FakeTextServer));
	object->set_text("xab");
	Glyph &empty = object->glyphs.write[0];
	empty.flags = TextServer::GRAPHEME_IS_VALID | TextServer::GRAPHEME_IS_EMBEDDED_OBJECT;
	empty.start = empty.end = 0;
	empty.advance = 7;
	for (int i = 1; i < 3; i++) {
		object->glyphs.write[i].start -= 1;
		object->glyphs.write[i].end -= 1;
	}
	object->range = Vector2i(0, 2);
	EXPECT_EQ(object->shaped_text_get_carets(RID(), 0).trailing_caret, Rect2(0, -8, 10, 10));
	EXPECT_EQ(object->shaped_text_get_carets(RID(), 1).leading_caret, Rect2(17, -3, -10, 5));
}

TEST(TextServerCaretTest, DominantDirectionCountsGraphemes) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("abcd");
	ts->glyphs.write[2].flags |= TextServer::GRAPHEME_IS_RTL;
	ts->glyphs.write[3].flags |= TextServer::GRAPHEME_IS_RTL;
	struct Case {
		int64_t start, end;
		TextServer::Direction direction;
	};
	const Case cases[] = {{0, 0, TextServer::DIRECTION_AUTO}, {0, 4, TextServer::DIRECTION_AUTO}, {0, 3, TextServer::DIRECTION_LTR}, {4, 1, TextServer::DIRECTION_RTL}, {9, 12, TextServer::DIRECTION_AUTO}};
	for (const Case &c : cases) {
		EXPECT_EQ(ts->shaped_text_get_dominant_direction_in_range(RID(), c.start, c.end), c.direction) << c.start << ".." << c.end;
	}
}

TEST(TextServerSelectionTest, RangesMergeWhenAdjacent) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("abcd");
	EXPECT_EQ(to_std(ts->shaped_text_get_selection(RID(), 1, 3)), (std::vector<Vector2>{Vector2(10, 30)}));
	EXPECT_EQ(to_std(ts->shaped_text_get_selection(RID(), 3, 1)), (std::vector<Vector2>{Vector2(10, 30)}));
	EXPECT_TRUE(ts->shaped_text_get_selection(RID(), 2, 2).is_empty());
	// A glyph without index or space flag adds no range and splits the run.
	ts->glyphs.write[1].index = 0;
	EXPECT_EQ(to_std(ts->shaped_text_get_selection(RID(), 0, 4)), (std::vector<Vector2>{Vector2(0, 10), Vector2(20, 40)}));
	// Inside a ligature the selection covers its share of the advance.
	Ref<FakeTextServer> lig(memnew(FakeTextServer));
	lig->set_text("abc");
	lig->glyphs.resize(1);
	lig->glyphs.write[0].end = 3;
	lig->glyphs.write[0].advance = 30;
	EXPECT_EQ(to_std(lig->shaped_text_get_selection(RID(), 1, 2)), (std::vector<Vector2>{Vector2(10, 20)}));
	lig->glyphs.write[0].flags |= TextServer::GRAPHEME_IS_RTL;
	EXPECT_EQ(to_std(lig->shaped_text_get_selection(RID(), 0, 1)), (std::vector<Vector2>{Vector2(20, 30)}));
}

TEST(TextServerHitTest, PositionsAndGraphemesUnderCoordinates) {
	// A two-character ligature of width 20, then eight glyphs of 10: width 100.
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("ffabcdefgh");
	ts->glyphs.remove_at(1);
	ts->glyphs.write[0].end = 2;
	ts->glyphs.write[0].advance = 20;
	ASSERT_EQ(ts->total_width(), 100.f);
	struct Case {
		double coords;
		int64_t position;
	};
	const Case positions[] = {{0.5, 0}, {4.9, 0}, {5, 1}, {14.9, 1}, {15, 2}, {24, 2}, {26, 3}, {99, 10}, {99.5, 10}, {-3, 0}};
	for (const Case &c : positions) {
		EXPECT_EQ(ts->shaped_text_hit_test_position(RID(), c.coords), c.position) << c.coords;
	}
	const Case graphemes[] = {{0, 0}, {19.9, 0}, {25, 1}, {99.9, 8}, {100, -1}, {-1, -1}};
	for (const Case &c : graphemes) {
		EXPECT_EQ(ts->shaped_text_hit_test_grapheme(RID(), c.coords), c.position) << c.coords;
	}
	Ref<FakeTextServer> empty(memnew(FakeTextServer));
	EXPECT_EQ(empty->shaped_text_hit_test_position(RID(), 0.0), 0);
	EXPECT_EQ(empty->shaped_text_hit_test_grapheme(RID(), 0.0), -1);
}

TEST(TextServerCursorTest, GraphemeAndCharacterSteps) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("abcd");
	EXPECT_EQ(ts->shaped_text_get_grapheme_bounds(RID(), 1), Vector2(0, 10)); // shared position: the first in visual order
	EXPECT_EQ(ts->shaped_text_get_grapheme_bounds(RID(), 9), Vector2());
	EXPECT_EQ(ts->shaped_text_next_grapheme_pos(RID(), 1), 2);
	EXPECT_EQ(ts->shaped_text_next_grapheme_pos(RID(), 4), 4);
	EXPECT_EQ(ts->shaped_text_prev_grapheme_pos(RID(), 1), 0);
	EXPECT_EQ(ts->shaped_text_prev_grapheme_pos(RID(), 0), 0);

	ts->character_breaks = PackedInt32Array();
	for (int b : {2, 4, 7}) {
		ts->character_breaks.push_back(b);
	}
	struct Case {
		int64_t pos, prev, next, closest;
	};
	const Case cases[] = {
	    {0, 0, 2, 0},
	    {3, 2, 4, 2}, // halfway: the earlier break
	    {4, 2, 7, 4},
	    {6, 4, 7, 7},
	    {9, 7, 7, 7},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ts->shaped_text_prev_character_pos(RID(), c.pos), c.prev) << c.pos;
		EXPECT_EQ(ts->shaped_text_next_character_pos(RID(), c.pos), c.next) << c.pos;
		EXPECT_EQ(ts->shaped_text_closest_character_pos(RID(), c.pos), c.closest) << c.pos;
	}
	ts->character_breaks.clear();
	ts->range = Vector2i(5, 9);
	EXPECT_EQ(ts->shaped_text_next_character_pos(RID(), 6), 5);
	EXPECT_EQ(ts->shaped_text_closest_character_pos(RID(), 6), 5);
}

} // namespace test_text_server_carets
