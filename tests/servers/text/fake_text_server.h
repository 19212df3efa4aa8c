#pragma once

// A text server for tests: one glyph per character with a fixed advance, so
// breaks, carets and drawing give exact numbers. Tests may also set the
// glyph records by hand.

#include "servers/text/text_server_dummy.h"

#include <vector>

class FakeTextServer : public TextServerDummy {
public:
	struct DrawCall {
		RID font;
		Vector2 pos;
		int64_t index = 0;
		bool outline = false;
	};

	Vector<Glyph> glyphs;
	Vector<Glyph> ellipsis;
	PackedInt32Array character_breaks;
	Vector2i range;
	Orientation orientation = ORIENTATION_HORIZONTAL;
	Direction direction = DIRECTION_LTR;
	Direction inferred = DIRECTION_LTR;
	bool preserve_invalid = false;
	int64_t trim_pos = -1;
	int64_t ellipsis_pos = -1;
	double ascent = 8.0;
	double descent = 2.0;
	float hyphen_advance = 5.f;
	RID font = RID::from_uint64(0x100000001);
	mutable std::vector<DrawCall> draws;
	mutable int update_breaks_calls = 0;

	// One glyph per character: spaces are soft breaks, "\n" a hard one, ","
	// and "." punctuation, U+00AD a soft hyphen of zero width.
	void set_text(const String &p_text, float p_advance = 10.f, bool p_rtl = false) {
		glyphs.clear();
		character_breaks.clear();
		for (int i = 0; i < p_text.length(); i++) {
			const char32_t c = p_text[i];
			Glyph g;
			g.start = i;
			g.end = i + 1;
			g.count = 1;
			g.advance = p_advance;
			g.font_rid = font;
			g.font_size = 16;
			g.index = int32_t(c);
			g.flags = GRAPHEME_IS_VALID | (p_rtl ? GRAPHEME_IS_RTL : 0);
			if (c == ' ') {
				g.flags |= GRAPHEME_IS_SPACE | GRAPHEME_IS_BREAK_SOFT;
			} else if (c == '\n') {
				g.flags |= GRAPHEME_IS_BREAK_HARD;
				g.advance = 0.f;
			} else if (c == ',' || c == '.') {
				g.flags |= GRAPHEME_IS_PUNCTUATION;
			} else if (c == 0x00AD) {
				g.flags |= GRAPHEME_IS_BREAK_SOFT | GRAPHEME_IS_SOFT_HYPHEN;
				g.advance = 0.f;
			}
			glyphs.push_back(g);
			character_breaks.push_back(i + 1);
		}
		range = Vector2i(0, p_text.length());
	}

	float total_width() const {
		float width = 0.f;
		for (const Glyph &g : glyphs) {
			width += g.advance * g.repeat;
		}
		return width;
	}

	const Glyph *shaped_text_get_glyphs(const RID &) const override { return glyphs.is_empty() ? nullptr : glyphs.ptr(); }
	const Glyph *shaped_text_sort_logical(const RID &) override { return glyphs.is_empty() ? nullptr : glyphs.ptr(); }
	int64_t shaped_text_get_glyph_count(const RID &) const override { return glyphs.size(); }
	Vector2i shaped_text_get_range(const RID &) const override { return range; }
	Orientation shaped_text_get_orientation(const RID &) const override { return orientation; }
	Direction shaped_text_get_direction(const RID &) const override { return direction; }
	Direction shaped_text_get_inferred_direction(const RID &) const override { return inferred; }
	bool shaped_text_get_preserve_invalid(const RID &) const override { return preserve_invalid; }
	bool shaped_text_update_breaks(const RID &) override {
		update_breaks_calls++;
		return true;
	}
	double shaped_text_get_ascent(const RID &) const override { return ascent; }
	double shaped_text_get_descent(const RID &) const override { return descent; }
	double shaped_text_get_width(const RID &) const override { return total_width(); }
	PackedInt32Array shaped_text_get_character_breaks(const RID &) const override { return character_breaks; }
	int64_t shaped_text_get_trim_pos(const RID &) const override { return trim_pos; }
	int64_t shaped_text_get_ellipsis_pos(const RID &) const override { return ellipsis_pos; }
	const Glyph *shaped_text_get_ellipsis_glyphs(const RID &) const override { return ellipsis.is_empty() ? nullptr : ellipsis.ptr(); }
	int64_t shaped_text_get_ellipsis_glyph_count(const RID &) const override { return ellipsis.size(); }
	int64_t font_get_glyph_index(const RID &, int64_t, int64_t p_char, int64_t) const override { return p_char == 0x00AD ? 0xAD : 0; }
	Vector2 font_get_glyph_advance(const RID &, int64_t, int64_t p_glyph) const override { return p_glyph == 0xAD ? Vector2(hyphen_advance, 0) : Vector2(); }
	void font_draw_glyph(const RID &p_font_rid, const RID &, int64_t, const Vector2 &p_pos, int64_t p_index, const Color &, float) const override {
		draws.push_back({p_font_rid, p_pos, p_index, false});
	}
	void font_draw_glyph_outline(const RID &p_font_rid, const RID &, int64_t, int64_t, const Vector2 &p_pos, int64_t p_index, const Color &, float) const override {
		draws.push_back({p_font_rid, p_pos, p_index, true});
	}
};
