// Drawing of shaped text, glyph by glyph, through the font drawing
// operations, with clipping, trimming and ellipsis.

#include "servers/text/text_server.h"

namespace {

struct DrawPass {
	const TextServer *server = nullptr;
	RID canvas;
	Vector2 pos;
	Color color;
	float oversampling = 0.f;
	int64_t outline_size = 0;
	bool outline = false;
	bool horizontal = true;
	Vector2 ofs;

	void advance(float p_advance) {
		if (horizontal) {
			ofs.x += p_advance;
		} else {
			ofs.y += p_advance;
		}
	}
	float line_offset() const { return horizontal ? ofs.x : ofs.y; }

	void draw_glyph(const Glyph &p_glyph) const {
		const Vector2 at = pos + ofs + Vector2(p_glyph.x_off, p_glyph.y_off);
		if (outline) {
			server->font_draw_glyph_outline(p_glyph.font_rid, canvas, p_glyph.font_size, outline_size, at, p_glyph.index, color, oversampling);
		} else {
			server->font_draw_glyph(p_glyph.font_rid, canvas, p_glyph.font_size, at, p_glyph.index, color, oversampling);
		}
	}

	void draw_ellipsis(const Glyph *p_glyphs, int64_t p_count, bool p_reversed) {
		for (int64_t k = 0; k < p_count; k++) {
			const Glyph &glyph = p_glyphs[p_reversed ? p_count - 1 - k : k];
			for (int r = 0; r < glyph.repeat; r++) {
				draw_glyph(glyph);
				advance(glyph.advance);
			}
		}
	}
};

} // namespace

// p_hex: the filled pass draws hex code boxes for glyphs without a font.
static void draw_shaped(const TextServer *p_server, DrawPass &p_pass, const RID &p_shaped, double p_clip_l, double p_clip_r, bool p_rtl, bool p_hex) {
	const int64_t ellipsis_pos = p_server->shaped_text_get_ellipsis_pos(p_shaped);
	const int64_t trim_pos = p_server->shaped_text_get_trim_pos(p_shaped);
	const Glyph *ellipsis = p_server->shaped_text_get_ellipsis_glyphs(p_shaped);
	const int64_t ellipsis_count = p_server->shaped_text_get_ellipsis_glyph_count(p_shaped);
	const int64_t count = p_server->shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = p_server->shaped_text_get_glyphs(p_shaped);
	// A count without records (the dummy answers -1 with no array) draws nothing.
	const bool has_ellipsis = ellipsis_pos >= 0 && ellipsis != nullptr && ellipsis_count > 0;

	if (p_rtl && has_ellipsis) {
		p_pass.draw_ellipsis(ellipsis, ellipsis_count, true);
	}
	for (int64_t i = 0; glyphs != nullptr && i < count; i++) {
		if (trim_pos >= 0) {
			if (p_rtl && i < trim_pos) {
				continue;
			}
			if (!p_rtl && i >= trim_pos) {
				break;
			}
		}
		const Glyph &glyph = glyphs[i];
		for (int r = 0; r < glyph.repeat; r++) {
			const double offset = p_pass.line_offset();
			if (p_clip_r > 0 && offset + glyph.advance > p_clip_r) {
				return;
			}
			if (!(p_clip_l > 0 && offset < p_clip_l)) {
				if (glyph.font_rid.is_valid()) {
					p_pass.draw_glyph(glyph);
				} else if (p_hex && !(glyph.flags & (TextServer::GRAPHEME_IS_VIRTUAL | TextServer::GRAPHEME_IS_EMBEDDED_OBJECT))) {
					// The base's own box, whatever the server overrides.
					p_server->TextServer::draw_hex_code_box(p_pass.canvas, glyph.font_size, p_pass.pos + p_pass.ofs + Vector2(glyph.x_off, glyph.y_off), glyph.index, p_pass.color);
				}
			}
			p_pass.advance(glyph.advance);
		}
	}
	if (!p_rtl && has_ellipsis) {
		p_pass.draw_ellipsis(ellipsis, ellipsis_count, false);
	}
}

void TextServer::shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color, float p_oversampling) const {
	DrawPass pass;
	pass.server = this;
	pass.canvas = p_canvas;
	pass.pos = p_pos;
	pass.color = p_color;
	pass.oversampling = p_oversampling;
	pass.horizontal = shaped_text_get_orientation(p_shaped) == ORIENTATION_HORIZONTAL;
	const bool hex = shaped_text_get_preserve_control(p_shaped) || shaped_text_get_preserve_invalid(p_shaped);
	const bool rtl = shaped_text_get_direction(p_shaped) == DIRECTION_RTL;
	draw_shaped(this, pass, p_shaped, p_clip_l, p_clip_r, rtl, hex);
}

void TextServer::shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling) const {
	DrawPass pass;
	pass.server = this;
	pass.canvas = p_canvas;
	pass.pos = p_pos;
	pass.color = p_color;
	pass.oversampling = p_oversampling;
	pass.outline = true;
	pass.outline_size = p_outline_size;
	pass.horizontal = shaped_text_get_orientation(p_shaped) == ORIENTATION_HORIZONTAL;
	const bool rtl = shaped_text_get_inferred_direction(p_shaped) == DIRECTION_RTL;
	draw_shaped(this, pass, p_shaped, p_clip_l, p_clip_r, rtl, false);
}
