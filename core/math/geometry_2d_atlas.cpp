#include "core/math/geometry_2d.h"

#include "core/templates/sort_array.h"

#include <algorithm>
#include <vector>

namespace {

struct AtlasWorkRect {
	Size2i size;
	Point2i pos;
	int32_t index = 0;
};

struct WiderFirst {
	bool operator()(const AtlasWorkRect &p_a, const AtlasWorkRect &p_b) const { return p_a.size.x > p_b.size.x; }
};

struct AtlasCandidate {
	std::vector<AtlasWorkRect> rects;
	Size2i extent;
};

// Widths tried: 2^0 .. 2^12.
constexpr int ATLAS_MAX_WIDTH_EXPONENT = 12;
// Every stacked height must fit in 32 bits.
constexpr int64_t ATLAS_MAX_HEIGHT = INT32_MAX;

// A skyline over unit columns: each rectangle lands on the highest column
// it spans, and stacks on the previous one while it is not taller than the
// first of its row.
AtlasCandidate atlas_pack(const std::vector<AtlasWorkRect> &p_sorted, int32_t p_width) {
	AtlasCandidate candidate;
	candidate.rects = p_sorted;
	std::vector<int32_t> column_height(size_t(p_width), 0);
	int32_t x = 0;
	int32_t limit_height = 0;
	for (AtlasWorkRect &rect : candidate.rects) {
		const int32_t w = rect.size.x;
		const int32_t h = rect.size.y;
		if (x + w > p_width) {
			x = 0;
		}
		int32_t y = 0;
		for (int32_t c = x; c < x + w; c++) {
			y = MAX(y, column_height[size_t(c)]);
		}
		rect.pos = Point2i(x, y);
		const int32_t bottom = y + h;
		const int32_t right = x + w;
		if (x == 0) {
			limit_height = bottom;
		}
		for (int32_t c = x; c < x + w; c++) {
			column_height[size_t(c)] = bottom;
		}
		candidate.extent.x = MAX(candidate.extent.x, right);
		candidate.extent.y = MAX(candidate.extent.y, bottom);
		if (x == 0 || bottom > limit_height) {
			x += w;
		}
	}
	return candidate;
}

} // namespace

void Geometry2D::make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size) {
	ERR_FAIL_COND(p_rects.is_empty());
	int64_t total_height = 0;
	for (int64_t i = 0; i < p_rects.size(); i++) {
		// Sizes are Vector2i: x is the width, y the height.
		if (unlikely(p_rects[i].x <= 0)) {
			report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].width <= 0\" is true.");
			return;
		}
		if (unlikely(p_rects[i].y <= 0)) {
			report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].height <= 0\" is true.");
			return;
		}
		total_height += p_rects[i].y;
	}
	// Stacked heights must stay representable in 32 bits.
	ERR_FAIL_COND_MSG(total_height > ATLAS_MAX_HEIGHT, "The rectangles are too tall to pack into one atlas.");

	std::vector<AtlasWorkRect> sorted(size_t(p_rects.size()));
	for (int64_t i = 0; i < p_rects.size(); i++) {
		sorted[size_t(i)].size = p_rects[i];
		sorted[size_t(i)].index = int32_t(i);
	}
	// Widest first, with the engine's introsort: equal widths end up in the
	// order it leaves, which decides the packing.
	SortArray<AtlasWorkRect, WiderFirst> sorter;
	sorter.sort(sorted.data(), int64_t(sorted.size()));

	const int32_t widest = sorted[0].size.x;
	ERR_FAIL_COND_MSG(widest > (1 << ATLAS_MAX_WIDTH_EXPONENT), "A rectangle is wider than the widest atlas (4096).");

	float best_ratio = 1e20f;
	AtlasCandidate best;
	for (int i = 0; i <= ATLAS_MAX_WIDTH_EXPONENT; i++) {
		const int32_t width = 1 << i;
		if (width < widest) {
			continue;
		}
		AtlasCandidate candidate = atlas_pack(sorted, width);
		const float w = float(next_power_of_2(uint32_t(candidate.extent.x)));
		const float h = float(next_power_of_2(uint32_t(candidate.extent.y)));
		const float ratio = w > h ? w / h : h / w;
		if (ratio < best_ratio) {
			best_ratio = ratio;
			best = std::move(candidate);
		}
	}

	r_result.resize(p_rects.size());
	Point2i *w = r_result.ptrw();
	for (const AtlasWorkRect &rect : best.rects) {
		w[rect.index] = rect.pos;
	}
	r_size = best.extent;
}
