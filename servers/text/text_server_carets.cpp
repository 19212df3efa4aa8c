// Carets, selection, hit testing and cursor steps over the glyphs of shaped
// text, read only through the interface.

#include "servers/text/text_server.h"

#include <cmath>

namespace {

// Advance of the cluster starting at p_index (its count glyphs, each times
// its repeat), never reading past the array.
float cluster_width(const Glyph *p_glyphs, int64_t p_count, int64_t p_index, bool p_with_repeat) {
	float width = 0.f;
	const int64_t end = MIN(p_index + MAX(int64_t(p_glyphs[p_index].count), int64_t(1)), p_count);
	for (int64_t j = p_index; j < end; j++) {
		width += p_with_repeat ? p_glyphs[j].advance * p_glyphs[j].repeat : p_glyphs[j].advance;
	}
	return width;
}

struct GlyphSpan {
	const Glyph *glyphs = nullptr;
	int64_t count = 0;
	bool empty() const { return glyphs == nullptr || count <= 0; }
};

} // namespace

static GlyphSpan read_glyphs(const TextServer *p_server, const RID &p_shaped) {
	GlyphSpan span;
	span.count = p_server->shaped_text_get_glyph_count(p_shaped);
	span.glyphs = p_server->shaped_text_get_glyphs(p_shaped);
	return span;
}

TextServer::CaretInfo TextServer::shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const {
	CaretInfo caret;
	const Orientation orientation = shaped_text_get_orientation(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const float ascent = float(shaped_text_get_ascent(p_shaped));
	const float half = (ascent + float(shaped_text_get_descent(p_shaped))) / 2.f;
	const float full = 2.f * half;
	const GlyphSpan span = read_glyphs(this, p_shaped);
	if (span.empty()) {
		return caret;
	}
	const bool horizontal = orientation == ORIENTATION_HORIZONTAL;
	// Line axis first, cross axis second.
	auto rect = [horizontal](float p_line, float p_line_size, float p_cross, float p_cross_size) {
		return horizontal ? Rect2(p_line, p_cross, p_line_size, p_cross_size) : Rect2(p_cross, p_line, p_cross_size, p_line_size);
	};

	float off = 0.f;
	double pending = -1.0; // advance of an empty embedded object, entered after the next glyph
	for (int64_t i = 0; i < span.count; i++) {
		const Glyph &glyph = span.glyphs[i];
		if (glyph.count > 0) {
			if ((glyph.flags & GRAPHEME_IS_EMBEDDED_OBJECT) && glyph.start == glyph.end) {
				pending = glyph.advance;
				continue;
			}
			const float width = cluster_width(span.glyphs, span.count, i, true);
			const float chars = float(glyph.end - glyph.start);
			const float c = chars != 0.f ? width / chars : 0.f;
			const bool rtl = glyph.flags & GRAPHEME_IS_RTL;
			if (!(glyph.flags & GRAPHEME_IS_VIRTUAL)) {
				if (p_position == glyph.start) {
					caret.trailing_caret = rect(rtl ? off + width : off, rtl ? -c : c, -ascent, glyph.start == range.x ? full : half);
					caret.trailing_direction = rtl ? DIRECTION_RTL : DIRECTION_LTR;
				} else if (p_position == glyph.end) {
					double line = rtl ? off : off + width;
					if (pending >= 0) {
						line += pending;
					}
					const bool last = glyph.end == range.y;
					caret.leading_caret = rect(float(line), rtl ? c : -c, last ? -ascent : half - ascent, last ? full : half);
					caret.leading_direction = rtl ? DIRECTION_RTL : DIRECTION_LTR;
				} else if (p_position > glyph.start && p_position < glyph.end) {
					const float line = rtl ? off + c * float(glyph.end - p_position) : off + c * float(p_position - glyph.start);
					caret.leading_caret = rect(line, rtl ? -c : c, -ascent, full);
					caret.trailing_caret = caret.leading_caret;
				}
			}
		}
		off += glyph.advance * glyph.repeat;
		if (pending >= 0) {
			off += float(pending);
			pending = -1.0;
		}
	}
	return caret;
}

TextServer::Direction TextServer::shaped_text_get_dominant_direction_in_range(const RID &p_shaped, int64_t p_start, int64_t p_end) const {
	if (p_start == p_end) {
		return DIRECTION_AUTO;
	}
	const int64_t lo = MIN(p_start, p_end);
	const int64_t hi = MAX(p_start, p_end);
	const GlyphSpan span = read_glyphs(this, p_shaped);
	int64_t rtl = 0;
	int64_t ltr = 0;
	for (int64_t i = 0; !span.empty() && i < span.count; i++) {
		const Glyph &glyph = span.glyphs[i];
		if (glyph.count > 0 && glyph.end > lo && glyph.start < hi) {
			(glyph.flags & GRAPHEME_IS_RTL) ? rtl++ : ltr++;
		}
	}
	if (ltr == rtl) {
		return DIRECTION_AUTO;
	}
	return ltr > rtl ? DIRECTION_LTR : DIRECTION_RTL;
}

PackedVector2Array TextServer::shaped_text_get_selection(const RID &p_shaped, int64_t p_start, int64_t p_end) const {
	PackedVector2Array ranges;
	if (p_start == p_end) {
		return ranges;
	}
	const GlyphSpan span = read_glyphs(this, p_shaped);
	if (span.empty()) {
		return ranges;
	}
	const int64_t lo = MIN(p_start, p_end);
	const int64_t hi = MAX(p_start, p_end);
	float off = 0.f;
	for (int64_t i = 0; i < span.count; i++) {
		const Glyph &glyph = span.glyphs[i];
		if (glyph.repeat == 0) {
			continue;
		}
		if (glyph.count == 0) {
			off += glyph.advance * glyph.repeat;
			continue;
		}
		const float width = cluster_width(span.glyphs, span.count, i, false);
		const float chars = float(glyph.end - glyph.start);
		const float c = chars != 0.f ? width / chars : 0.f;
		const bool rtl = glyph.flags & GRAPHEME_IS_RTL;
		for (int r = 0; r < glyph.repeat; r++) {
			if ((glyph.index != 0 || (glyph.flags & GRAPHEME_IS_SPACE)) && glyph.start < hi && glyph.end > lo) {
				Vector2 range;
				if (glyph.start >= lo && glyph.end <= hi) {
					range = Vector2(off, off + width);
				} else if (glyph.start >= lo) {
					range = rtl ? Vector2(off + c * float(glyph.end - hi), off + width) : Vector2(off, off + c * float(hi - glyph.start));
				} else if (glyph.end <= hi) {
					range = rtl ? Vector2(off, off + c * float(glyph.end - lo)) : Vector2(off + c * float(lo - glyph.start), off + width);
				} else {
					range = rtl ? Vector2(off + c * float(glyph.end - hi), off + c * float(glyph.end - lo)) : Vector2(off + c * float(lo - glyph.start), off + c * float(hi - glyph.start));
				}
				const int64_t last = ranges.size() - 1;
				if (last >= 0 && (ranges[last].y == range.x || std::fabs(float(ranges[last].y - range.x)) < 0.001f)) {
					ranges.write[last].y = range.y;
				} else {
					ranges.push_back(range);
				}
			}
			off += glyph.advance;
		}
	}
	return ranges;
}

int64_t TextServer::shaped_text_hit_test_grapheme(const RID &p_shaped, double p_coords) const {
	const GlyphSpan span = read_glyphs(this, p_shaped);
	double off = 0.0;
	for (int64_t i = 0; !span.empty() && i < span.count; i++) {
		for (int r = 0; r < span.glyphs[i].repeat; r++) {
			if (p_coords >= off && p_coords < off + span.glyphs[i].advance) {
				return i;
			}
			off += span.glyphs[i].advance;
		}
	}
	return -1;
}

int64_t TextServer::shaped_text_hit_test_position(const RID &p_shaped, double p_coords) const {
	const GlyphSpan span = read_glyphs(this, p_shaped);
	if (std::floor(p_coords) <= 0) {
		if (span.empty()) {
			return 0;
		}
		return (span.glyphs[0].flags & GRAPHEME_IS_RTL) ? span.glyphs[0].end : span.glyphs[0].start;
	}
	if (std::ceil(p_coords) >= shaped_text_get_width(p_shaped)) {
		if (span.empty()) {
			return 0;
		}
		const Glyph &last = span.glyphs[span.count - 1];
		return (last.flags & GRAPHEME_IS_RTL) ? last.start : last.end;
	}
	if (span.empty()) {
		return -1;
	}
	float off = 0.f;
	for (int64_t i = 0; i < span.count; i++) {
		const Glyph &glyph = span.glyphs[i];
		if (glyph.count > 0) {
			const float width = cluster_width(span.glyphs, span.count, i, true);
			const bool rtl = glyph.flags & GRAPHEME_IS_RTL;
			const int64_t near = rtl ? glyph.end : glyph.start;
			const int64_t far = rtl ? glyph.start : glyph.end;
			const bool inside = p_coords >= off && p_coords < off + width;
			if ((glyph.flags & GRAPHEME_IS_VIRTUAL) && inside) {
				return near;
			}
			if (inside && glyph.end > glyph.start + 1) {
				const float c = width / float(glyph.end - glyph.start);
				for (int64_t k = 0; k < glyph.end - glyph.start; k++) {
					const double lo = off + k * c;
					const double mid = off + (k + 0.5) * c;
					const double hi = off + (k + 1) * c;
					if (p_coords >= lo && p_coords < mid) {
						return rtl ? glyph.end - k : glyph.start + k;
					}
					if (p_coords >= mid && p_coords < hi) {
						return rtl ? glyph.end - k - 1 : glyph.start + k + 1;
					}
				}
			}
			const double mid = off + width / 2.0;
			if (p_coords >= off && p_coords < mid) {
				return near;
			}
			if (p_coords >= mid && p_coords < off + width) {
				return far;
			}
		}
		off += glyph.advance * glyph.repeat;
	}
	return -1;
}

Vector2 TextServer::shaped_text_get_grapheme_bounds(const RID &p_shaped, int64_t p_pos) const {
	const GlyphSpan span = read_glyphs(this, p_shaped);
	float off = 0.f;
	for (int64_t i = 0; !span.empty() && i < span.count; i++) {
		const Glyph &glyph = span.glyphs[i];
		if (glyph.count > 0 && (glyph.index != 0 || (glyph.flags & GRAPHEME_IS_SPACE)) && glyph.start <= p_pos && p_pos <= glyph.end) {
			return Vector2(off, off + cluster_width(span.glyphs, span.count, i, false));
		}
		off += glyph.advance * glyph.repeat;
	}
	return Vector2();
}

int64_t TextServer::shaped_text_next_grapheme_pos(const RID &p_shaped, int64_t p_pos) const {
	const GlyphSpan span = read_glyphs(this, p_shaped);
	for (int64_t i = 0; !span.empty() && i < span.count; i++) {
		if (span.glyphs[i].start <= p_pos && p_pos < span.glyphs[i].end) {
			return span.glyphs[i].end;
		}
	}
	return p_pos;
}

int64_t TextServer::shaped_text_prev_grapheme_pos(const RID &p_shaped, int64_t p_pos) const {
	const GlyphSpan span = read_glyphs(this, p_shaped);
	for (int64_t i = 0; !span.empty() && i < span.count; i++) {
		if (span.glyphs[i].start < p_pos && p_pos <= span.glyphs[i].end) {
			return span.glyphs[i].start;
		}
	}
	return p_pos;
}

int64_t TextServer::shaped_text_prev_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	int64_t result = shaped_text_get_range(p_shaped).x;
	for (int32_t position : breaks) {
		if (position >= p_pos) {
			break;
		}
		result = position;
	}
	return result;
}

int64_t TextServer::shaped_text_next_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	const int64_t first = shaped_text_get_range(p_shaped).x;
	for (int32_t position : breaks) {
		if (position > p_pos) {
			return position;
		}
	}
	return breaks.is_empty() ? first : breaks[breaks.size() - 1];
}

int64_t TextServer::shaped_text_closest_character_pos(const RID &p_shaped, int64_t p_pos) const {
	const PackedInt32Array breaks = shaped_text_get_character_breaks(p_shaped);
	int64_t previous = shaped_text_get_range(p_shaped).x;
	for (int32_t position : breaks) {
		if (position == p_pos) {
			return p_pos;
		}
		if (position > p_pos) {
			return (position - p_pos < p_pos - previous) ? position : previous;
		}
		previous = position;
	}
	return breaks.is_empty() ? shaped_text_get_range(p_shaped).x : breaks[breaks.size() - 1];
}
