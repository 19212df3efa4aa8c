#pragma once

// Axis-aligned rectangle in 32-bit integers (grid regions, pixel areas).
// Coordinates wrap modulo 2^32; the area is formed in 64 bits.

#include "core/math/vector2i.h"

struct [[nodiscard]] Rect2i {
	Point2i position;
	Size2i size;

	constexpr Rect2i() = default;
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height)
	    : position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2i(const Point2i &p_position, const Size2i &p_size)
	    : position(p_position), size(p_size) {}

	operator String() const;

	Point2i get_end() const { return position + size; }
	// Keeps the position; the size follows the new far corner.
	void set_end(const Point2i &p_end) { size = p_end - position; }

	// Halves truncate toward zero: a size of -3 moves the centre by -1.
	Point2i get_center() const { return position + size / 2; }
	int64_t get_area() const { return int64_t(size.x) * size.y; }
	bool has_area() const { return size.x > 0 && size.y > 0; }

	// Near edges inside, far edges outside.
	bool has_point(const Point2i &p_point) const {
		if (p_point.x < position.x) {
			return false;
		}
		const Point2i end = get_end();
		return p_point.y >= position.y && p_point.x < end.x && p_point.y < end.y;
	}
	// Rectangles that only touch do not intersect.
	bool intersects(const Rect2i &p_rect) const {
		const Point2i end = get_end();
		const Point2i other_end = p_rect.get_end();
		return position.x < other_end.x && p_rect.position.x < end.x && position.y < other_end.y && p_rect.position.y < end.y;
	}
	bool encloses(const Rect2i &p_rect) const {
		const Point2i end = get_end();
		const Point2i other_end = p_rect.get_end();
		return p_rect.position.x >= position.x && p_rect.position.y >= position.y && end.x >= other_end.x && end.y >= other_end.y;
	}
	// The overlap; four zeros when the rectangles do not intersect.
	Rect2i intersection(const Rect2i &p_rect) const {
		if (!intersects(p_rect)) {
			return Rect2i();
		}
		const Point2i begin = position.max(p_rect.position);
		return Rect2i(begin, get_end().min(p_rect.get_end()) - begin);
	}
	Rect2i merge(const Rect2i &p_rect) const {
		const Point2i begin = position.min(p_rect.position);
		return Rect2i(begin, get_end().max(p_rect.get_end()) - begin);
	}
	// The point ends on the far edge, which has_point counts as outside.
	Rect2i expand(const Vector2i &p_vector) const {
		const Point2i begin = position.min(p_vector);
		return Rect2i(begin, get_end().max(p_vector) - begin);
	}

	Rect2i grow(int32_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
	Rect2i grow_side(int p_side, int32_t p_amount) const {
		return grow_individual(p_side == SIDE_LEFT ? p_amount : 0, p_side == SIDE_TOP ? p_amount : 0,
		                       p_side == SIDE_RIGHT ? p_amount : 0, p_side == SIDE_BOTTOM ? p_amount : 0);
	}
	Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
		return Rect2i(position - Point2i(p_left, p_top), Size2i(p_right, p_bottom) + Size2i(p_left, p_top) + size);
	}
	// -2147483648 stays -2147483648 in the size.
	Rect2i abs() const {
		return Rect2i(position + Point2i(::MIN(size.x, 0), ::MIN(size.y, 0)), size.abs());
	}

	constexpr bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	constexpr bool operator!=(const Rect2i &p_rect) const { return !(*this == p_rect); }
};

// 16 bytes: two Vector2i, no padding.
static_assert(sizeof(Rect2i) == 16);
static_assert(std::is_standard_layout_v<Rect2i> && std::is_trivially_copyable_v<Rect2i>);
