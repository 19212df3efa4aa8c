#include "tests/servers/text/fake_text_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_text_server_draw {

std::vector<Rect2> drawn_rects;

void record_rect(const RID &, const Rect2 &p_rect, const Color &) {
	drawn_rects.push_back(p_rect);
}

struct RectHook {
	RectHook() {
		drawn_rects.clear();
		TextServer::set_canvas_item_add_rect_hook(&record_rect);
	}
	~RectHook() { TextServer::set_canvas_item_add_rect_hook(nullptr); }
};

std::vector<float> drawn_x(const FakeTextServer &p_ts) {
	std::vector<float> xs;
	for (const FakeTextServer::DrawCall &d : p_ts.draws) {
		xs.push_back(d.pos.x);
	}
	return xs;
}

struct ClipCase {
	const char *name;
	double clip_l, clip_r;
	std::vector<float> xs;
};

TEST(TextServerDrawTest, ClipsWholeRepetitions) {
	const ClipCase cases[] = {
	    {"no clipping", -1, -1, {100, 110, 120, 130}},
	    {"zero right clip is off", -1, 0, {100, 110, 120, 130}},
	    {"right clip ends the drawing", -1, 25, {100, 110}},
	    {"left clip drops a crossing glyph", 5, -1, {110, 120, 130}},
	};
	for (const ClipCase &c : cases) {
		Ref<FakeTextServer> ts(memnew(FakeTextServer));
		ts->set_text("abcd");
		ts->shaped_text_draw(RID(), RID(), Vector2(100, 50), c.clip_l, c.clip_r, Color(1, 1, 1), 0.f);
		EXPECT_EQ(drawn_x(**ts), c.xs) << c.name;
	}
}

TEST(TextServerDrawTest, TrimmingPlacesTheEllipsisByDirection) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("abcdefgh");
	ts->trim_pos = 5;
	ts->ellipsis_pos = 5;
	Glyph dot;
	dot.font_rid = ts->font;
	dot.advance = 3;
	dot.index = 1;
	ts->ellipsis.push_back(dot);
	dot.index = 2;
	ts->ellipsis.push_back(dot);

	ts->shaped_text_draw(RID(), RID(), Vector2(), -1, -1, Color(1, 1, 1), 0.f);
	std::vector<int64_t> indices;
	for (const FakeTextServer::DrawCall &d : ts->draws) {
		indices.push_back(d.index);
	}
	EXPECT_EQ(indices, (std::vector<int64_t>{'a', 'b', 'c', 'd', 'e', 1, 2}));

	// Right to left: the ellipsis in reverse first, then glyphs from the trim.
	ts->draws.clear();
	ts->direction = TextServer::DIRECTION_RTL;
	ts->shaped_text_draw(RID(), RID(), Vector2(), -1, -1, Color(1, 1, 1), 0.f);
	indices.clear();
	for (const FakeTextServer::DrawCall &d : ts->draws) {
		indices.push_back(d.index);
	}
	EXPECT_EQ(indices, (std::vector<int64_t>{2, 1, 'f', 'g', 'h'}));

	// The outline pass follows the inferred direction instead.
	ts->draws.clear();
	ts->direction = TextServer::DIRECTION_AUTO;
	ts->inferred = TextServer::DIRECTION_RTL;
	ts->shaped_text_draw_outline(RID(), RID(), Vector2(), -1, -1, 1, Color(1, 1, 1), 0.f);
	ASSERT_FALSE(ts->draws.empty());
	EXPECT_EQ(ts->draws.front().index, 2);
	EXPECT_TRUE(ts->draws.front().outline);
}

TEST(TextServerDrawTest, RepeatsVerticalTextAndHexBoxes) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("ab");
	ts->glyphs.write[0].repeat = 3;
	ts->orientation = TextServer::ORIENTATION_VERTICAL;
	ts->shaped_text_draw(RID(), RID(), Vector2(5, 0), -1, -1, Color(1, 1, 1), 0.f);
	ASSERT_EQ(ts->draws.size(), 4u);
	for (size_t i = 0; i < 4; i++) {
		EXPECT_EQ(ts->draws[i].pos, Vector2(5, 10.f * i));
	}

	// A glyph without a font: a hex box in the filled pass when invalid
	// characters are kept, nothing in the outline pass.
	Ref<FakeTextServer> missing(memnew(FakeTextServer));
	missing->set_text("A");
	missing->glyphs.write[0].font_rid = RID();
	missing->preserve_invalid = true;
	RectHook hook;
	missing->shaped_text_draw(RID(), RID(), Vector2(100, 50), -1, -1, Color(1, 1, 1), 0.f);
	EXPECT_EQ(drawn_rects.size(), 10u);
	drawn_rects.clear();
	missing->shaped_text_draw_outline(RID(), RID(), Vector2(100, 50), -1, -1, 1, Color(1, 1, 1), 0.f);
	EXPECT_TRUE(drawn_rects.empty());
	missing->preserve_invalid = false;
	missing->shaped_text_draw(RID(), RID(), Vector2(100, 50), -1, -1, Color(1, 1, 1), 0.f);
	EXPECT_TRUE(drawn_rects.empty());
	EXPECT_TRUE(missing->draws.empty());
}

TEST(TextServerHexBoxTest, DrawsFrameAndSevenSegmentDigits) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	RectHook hook;
	ts->draw_hex_code_box(RID(), 16, Vector2(100, 50), 0x41, Color(1, 1, 1));
	const std::vector<Rect2> expected = {
	    Rect2(100, 38, 1, 15), Rect2(106, 38, 1, 15), Rect2(100, 38, 7, 1), Rect2(100, 52, 7, 1),
	    // 4: upper right, lower right, upper left, middle
	    Rect2(104, 40, 1, 3), Rect2(104, 42, 1, 3), Rect2(102, 40, 1, 3), Rect2(102, 42, 3, 1),
	    // 1: upper right, lower right
	    Rect2(104, 46, 1, 3), Rect2(104, 48, 1, 3)};
	EXPECT_EQ(drawn_rects, expected);
	drawn_rects.clear();
	ts->draw_hex_code_box(RID(), 16, Vector2(100, 50), 0, Color(1, 1, 1));
	EXPECT_TRUE(drawn_rects.empty());
}

TEST(TextServerHexBoxTest, BoxSizeFollowsUnitAndColumns) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	struct Case {
		int64_t size, index;
		Vector2 box;
	};
	const Case cases[] = {
	    {16, 0x41, Vector2(8, 15)},
	    {16, 0x3042, Vector2(12, 15)},
	    {16, 0x1F600, Vector2(16, 15)},
	    {1, 0x41, Vector2(8, 15)}, // the unit is never 0
	    {22, 0x41, Vector2(8, 15)},
	    {23, 0x41, Vector2(16, 30)},
	    {16, -5, Vector2(8, 15)},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ts->get_hex_code_box_size(c.size, c.index), c.box) << c.size << " " << c.index;
	}
}

TEST(TextServerTagTest, NamesAndTagsRoundTrip) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	struct Case {
		const char *name;
		int64_t tag;
	};
	const Case to_tag[] = {{"kern", 0x6B65726E}, {"custom_kern", 0x6B65726E}, {"", 0}, {"custom_", 0}, {"wg", 0x77672020}, {"kerning", 0x6B65726E}};
	for (const Case &c : to_tag) {
		EXPECT_EQ(ts->name_to_tag(c.name), c.tag) << c.name;
	}
	const Case to_name[] = {{"custom_kern", 0x6B65726E}, {"custom_", 0}, {"custom_k", 0x6B006B6B}};
	for (const Case &c : to_name) {
		EXPECT_EQ(ts->tag_to_name(c.tag), String(c.name)) << c.tag;
	}
}

} // namespace test_text_server_draw
