// Line and word breaking over the glyphs of shaped text. The server marks
// the break opportunities on the glyphs; these walks only measure and choose.

#include "servers/text/text_server.h"

namespace {

constexpr uint16_t EDGE_FLAGS = TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_BREAK_HARD | TextServer::GRAPHEME_IS_BREAK_SOFT;
constexpr uint16_t BLANK_FLAGS = TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_TAB;

bool is_edge(const Glyph &p_glyph) {
	return (p_glyph.flags & EDGE_FLAGS) != 0;
}

bool is_blank(const Glyph &p_glyph) {
	return (p_glyph.flags & BLANK_FLAGS) != 0;
}

bool is_soft_hyphen(const Glyph &p_glyph) {
	return (p_glyph.flags & TextServer::GRAPHEME_IS_SOFT_HYPHEN) != 0;
}

// A glyph's count steps over its grapheme; a record a server filled badly
// (count 0 where a step is taken) still moves the walk on.
int step_of(const Glyph &p_glyph) {
	return p_glyph.count > 0 ? p_glyph.count : 1;
}

float glyph_width(const Glyph &p_glyph) {
	return p_glyph.advance * p_glyph.repeat;
}

// Width of the grapheme starting at p_index: the glyph and the ones after it
// with the same range, in float32 (p_single: each product widened and
// summed in double).
double grapheme_width(const Glyph *p_glyphs, int p_count, int p_index, bool p_single) {
	double single_sum = 0.0;
	float sum = 0.f;
	const Glyph &first = p_glyphs[p_index];
	for (int j = p_index; j < p_count && p_glyphs[j].start == first.start && p_glyphs[j].end == first.end; j++) {
		single_sum += double(glyph_width(p_glyphs[j]));
		sum += glyph_width(p_glyphs[j]);
	}
	return p_single ? single_sum : double(sum);
}

int first_glyph_after(const Glyph *p_glyphs, int p_count, int p_index, int p_line_start) {
	for (int j = p_index + 1; j < p_count; j++) {
		if (p_glyphs[j].end != p_line_start) {
			return j;
		}
	}
	return p_count;
}

struct LinePass {
	const Glyph *glyphs = nullptr;
	int count = 0;
	int64_t flags = 0;
	PackedInt32Array lines;
	int last_end = 0;
	bool trim = false;

	// Appends the line from p_first to p_last (a glyph index), trimming its
	// edge graphemes as the flags ask. p_stop_at_hyphen keeps a soft hyphen
	// at a cut by width. p_end_of: glyph whose end becomes the last end
	// (-1: the trimmed end glyph).
	void append_trimmed(int p_first, int p_last, bool p_stop_at_hyphen, int p_end_of) {
		int s = p_first;
		if ((flags & TextServer::BREAK_TRIM_START_EDGE_SPACES) && trim) {
			while (s < p_last && is_edge(glyphs[s]) && !(p_stop_at_hyphen && is_soft_hyphen(glyphs[s]))) {
				s += step_of(glyphs[s]);
			}
		}
		s = MIN(s, count - 1);
		int e = p_last;
		if ((flags & TextServer::BREAK_TRIM_END_EDGE_SPACES) && e >= 1 && s <= e) {
			do {
				if (!is_edge(glyphs[e]) || (p_stop_at_hyphen && is_soft_hyphen(glyphs[e]))) {
					break;
				}
				e -= step_of(glyphs[e]);
			} while (s <= e && e > 0);
			e = MAX(e, 0);
		}
		if (last_end <= glyphs[s].start && glyphs[s].start != glyphs[e].end) {
			lines.push_back(glyphs[s].start);
			lines.push_back(glyphs[e].end);
			last_end = p_end_of >= 0 ? glyphs[p_end_of].end : glyphs[e].end;
		}
		trim = true;
	}

	void append_plain(int p_line_start, int p_end) {
		if (last_end <= p_line_start) {
			lines.push_back(p_line_start);
			lines.push_back(p_end);
			last_end = p_end;
		}
	}

	PackedInt32Array close(int p_first, int p_line_start, int p_range_end) {
		if (!lines.is_empty() && (lines[lines.size() - 1] >= p_range_end || p_first >= count)) {
			return lines;
		}
		if (flags & TextServer::BREAK_TRIM_START_EDGE_SPACES) {
			int s = MIN(p_first, count - 1);
			if (last_end > glyphs[s].start) {
				lines.push_back(last_end);
			} else {
				if (trim && s < count - 1) {
					while (s < count - 1 && is_edge(glyphs[s])) {
						s = MIN(s + step_of(glyphs[s]), count - 1);
					}
				}
				lines.push_back(glyphs[s].start);
			}
		} else {
			lines.push_back(MAX(last_end, p_line_start));
		}
		lines.push_back(p_range_end);
		return lines;
	}
};

} // namespace

static double soft_hyphen_advance(const TextServer *p_server, const Glyph &p_glyph, TextServer::Orientation p_orientation) {
	const int64_t hyphen = p_server->font_get_glyph_index(p_glyph.font_rid, p_glyph.font_size, 0x00AD, 0);
	const Vector2 advance = p_server->font_get_glyph_advance(p_glyph.font_rid, p_glyph.font_size, hyphen);
	return p_orientation == TextServer::ORIENTATION_HORIZONTAL ? advance.x : advance.y;
}

static int64_t expand_trim_flags(int64_t p_flags) {
	if (p_flags & TextServer::BREAK_TRIM_EDGE_SPACES) {
		p_flags |= TextServer::BREAK_TRIM_START_EDGE_SPACES | TextServer::BREAK_TRIM_END_EDGE_SPACES;
	}
	return p_flags;
}

PackedInt32Array TextServer::shaped_text_get_line_breaks_adv(const RID &p_shaped, const PackedFloat32Array &p_width, int64_t p_start, bool p_once, BitField<LineBreakFlag> p_break_flags) const {
	PackedInt32Array lines;
	ERR_FAIL_COND_V(p_width.is_empty(), lines);

	TextServer *self = const_cast<TextServer *>(this);
	const Orientation orientation = shaped_text_get_orientation(p_shaped);
	self->shaped_text_update_breaks(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = self->shaped_text_sort_logical(p_shaped);
	const int64_t flags = expand_trim_flags(p_break_flags);
	if (glyph_count <= 0 || glyphs == nullptr) {
		lines.push_back(0);
		lines.push_back(0);
		return lines;
	}

	LinePass pass;
	pass.glyphs = glyphs;
	pass.count = int(MIN(glyph_count, int64_t(INT32_MAX)));
	pass.flags = flags;
	const int count = pass.count;

	int line_start = MAX(int(p_start), range.x);
	pass.last_end = line_start;
	int first = 0;
	int safe_break = -1;
	int word_count = 0;
	int width_index = 0;
	float running = 0.f;
	double indent = 0.0;
	int indent_end = 0;
	int indent_width_index = -1;

	for (int i = 0; i < count; i++) {
		double width = double(p_width[width_index]);
		if ((flags & BREAK_TRIM_INDENT) && width_index != indent_width_index) {
			indent = 0.0;
			if (indent_end < count && is_blank(glyphs[indent_end])) {
				int j = indent_end;
				for (; j < count && is_blank(glyphs[j]); j++) {
					const double a = double(glyph_width(glyphs[j]));
					if (indent + a > width) {
						indent = 0.0;
					}
					indent += a;
				}
				indent_end = j;
			}
			indent_width_index = width_index;
			indent = MIN(indent, 0.6 * width);
		}
		if (i > indent_end && indent < width) {
			width -= indent;
		}

		const Glyph &glyph = glyphs[i];
		if (glyph.start < p_start) {
			first = i + 1;
			continue;
		}
		if (glyph.count == 0) {
			running += glyph_width(glyph);
			continue;
		}

		const double grapheme = grapheme_width(glyphs, count, i, false);
		if (width > 0 && double(float(running + float(grapheme))) > width && safe_break >= 0) {
			if (flags & (BREAK_TRIM_START_EDGE_SPACES | BREAK_TRIM_END_EDGE_SPACES)) {
				pass.append_trimmed(first, safe_break, true, -1);
			} else {
				pass.append_plain(line_start, glyphs[safe_break].end);
			}
			line_start = glyphs[safe_break].end;
			first = first_glyph_after(glyphs, count, safe_break, line_start);
			running = 0.f;
			word_count = 0;
			width_index++;
			if (width_index >= p_width.size()) {
				width_index = 0;
				if (p_once) {
					return pass.lines;
				}
			}
			i = safe_break; // the loop steps to the glyph after it
			safe_break = -1;
			continue;
		}

		if ((flags & BREAK_MANDATORY) && (glyph.flags & GRAPHEME_IS_BREAK_HARD)) {
			if (flags & (BREAK_TRIM_START_EDGE_SPACES | BREAK_TRIM_END_EDGE_SPACES)) {
				pass.append_trimmed(first, i, false, i);
			} else {
				pass.append_plain(line_start, glyph.end);
			}
			line_start = glyph.end;
			first = first_glyph_after(glyphs, count, i, line_start);
			if (p_once) {
				return pass.lines;
			}
			width_index = 0;
			running = 0.f;
			safe_break = -1;
			continue;
		}

		if ((flags & BREAK_WORD_BOUND) && (glyph.flags & GRAPHEME_IS_BREAK_SOFT)) {
			if (glyph.flags & GRAPHEME_IS_SOFT_HYPHEN) {
				const double hyphen = soft_hyphen_advance(this, glyph, orientation);
				const double full = double(p_width[width_index]);
				if (hyphen >= full || double(running) + grapheme + hyphen <= full) {
					safe_break = i;
					word_count++;
				}
			} else if (i >= indent_end) {
				safe_break = i;
				word_count++;
			}
		}
		if (word_count == 0 && (flags & BREAK_GRAPHEME_BOUND)) {
			safe_break = i;
		}
		running += glyph_width(glyph);
	}
	return pass.close(first, line_start, range.y);
}

PackedInt32Array TextServer::shaped_text_get_line_breaks(const RID &p_shaped, double p_width, int64_t p_start, BitField<LineBreakFlag> p_break_flags) const {
	TextServer *self = const_cast<TextServer *>(this);
	self->shaped_text_update_breaks(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const Orientation orientation = shaped_text_get_orientation(p_shaped);
	const int64_t glyph_count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = self->shaped_text_sort_logical(p_shaped);
	const int64_t flags = expand_trim_flags(p_break_flags);

	PackedInt32Array empty_text;
	if (glyph_count <= 0 || glyphs == nullptr) {
		empty_text.push_back(0);
		empty_text.push_back(0);
		return empty_text;
	}

	LinePass pass;
	pass.glyphs = glyphs;
	pass.count = int(MIN(glyph_count, int64_t(INT32_MAX)));
	pass.flags = flags;
	const int count = pass.count;

	double indent = 0.0;
	int indent_end = 0;
	if ((flags & BREAK_TRIM_INDENT) && is_blank(glyphs[0])) {
		int j = 0;
		for (; j < count && is_blank(glyphs[j]); j++) {
			const double a = double(glyph_width(glyphs[j]));
			if (indent + a > p_width) {
				indent = 0.0;
			}
			indent += a;
		}
		indent_end = j;
		indent = MIN(indent, 0.6 * p_width);
	}

	double width = p_width;
	int line_start = MAX(int(p_start), range.x);
	pass.last_end = line_start;
	int first = 0;
	int safe_break = -1;
	int word_count = 0;
	double running = 0.0;

	for (int i = 0; i < count; i++) {
		const Glyph &glyph = glyphs[i];
		if (glyph.start < p_start) {
			first = i + 1;
			continue;
		}
		if (glyph.count == 0) {
			running += double(glyph_width(glyph));
			continue;
		}

		const double grapheme = grapheme_width(glyphs, count, i, true);
		if (width > 0 && running + grapheme > width && safe_break >= 0) {
			const int lines_before = pass.lines.size();
			if (flags & (BREAK_TRIM_START_EDGE_SPACES | BREAK_TRIM_END_EDGE_SPACES)) {
				pass.append_trimmed(first, safe_break, true, -1);
			} else {
				pass.append_plain(line_start, glyphs[safe_break].end);
			}
			if (pass.lines.size() != lines_before && i > indent_end && p_width > indent) {
				width = p_width - indent;
			}
			line_start = glyphs[safe_break].end;
			first = first_glyph_after(glyphs, count, safe_break, line_start);
			running = 0.0;
			word_count = 0;
			i = safe_break;
			safe_break = -1;
			continue;
		}

		if ((flags & BREAK_MANDATORY) && (glyph.flags & GRAPHEME_IS_BREAK_HARD)) {
			const int lines_before = pass.lines.size();
			if (flags & (BREAK_TRIM_START_EDGE_SPACES | BREAK_TRIM_END_EDGE_SPACES)) {
				pass.append_trimmed(first, i, false, i);
			} else {
				pass.append_plain(line_start, glyph.end);
			}
			if (pass.lines.size() != lines_before && i > indent_end && p_width > indent) {
				width = p_width - indent;
			}
			line_start = glyph.end;
			first = first_glyph_after(glyphs, count, i, line_start);
			running = 0.0;
			safe_break = -1;
			continue;
		}

		if (flags & BREAK_WORD_BOUND) {
			if (glyph.flags & GRAPHEME_IS_BREAK_SOFT) {
				if (glyph.flags & GRAPHEME_IS_SOFT_HYPHEN) {
					const double hyphen = soft_hyphen_advance(this, glyph, orientation);
					if (hyphen >= p_width || running + grapheme + hyphen <= p_width) {
						safe_break = i;
						word_count++;
					}
				} else if (i >= indent_end) {
					safe_break = i;
					word_count++;
				}
			}
			if (word_count == 0 && (flags & BREAK_ADAPTIVE)) {
				safe_break = i;
			}
		}
		if (flags & BREAK_GRAPHEME_BOUND) {
			safe_break = i;
		}
		running += double(glyph_width(glyph));
	}
	return pass.close(first, line_start, range.y);
}

PackedInt32Array TextServer::shaped_text_get_word_breaks(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags, BitField<GraphemeFlag> p_skip_grapheme_flags) const {
	TextServer *self = const_cast<TextServer *>(this);
	self->shaped_text_update_justification_ops(p_shaped);
	const Vector2i range = shaped_text_get_range(p_shaped);
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	const Glyph *glyphs = self->shaped_text_sort_logical(p_shaped);
	PackedInt32Array words;
	if (count < 1 || glyphs == nullptr) {
		return words;
	}
	int word_start = range.x;
	const int64_t separators = p_grapheme_flags;
	const int64_t skipped = p_skip_grapheme_flags;
	for (int64_t i = 0; i < count; i += step_of(glyphs[i])) {
		const Glyph &glyph = glyphs[i];
		if ((glyph.flags & separators) == 0 || (glyph.flags & skipped) != 0) {
			continue;
		}
		const int before = i == 0 ? glyphs[0].start : glyphs[i - 1].end;
		if (word_start < before) {
			words.push_back(word_start);
			words.push_back(before);
		}
		word_start = glyph.end;
	}
	if (word_start != range.y) {
		words.push_back(word_start);
		words.push_back(range.y);
	}
	return words;
}
