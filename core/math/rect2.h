#pragma once

// Axis-aligned rectangle in reals: position then size, the far corner
// (end) being position + size. Only abs() corrects a negative size; every
// other operation takes position and end as they come.

#include "core/math/rect2i.h"
#include "core/math/vector2.h"

struct Transform2D;

struct [[nodiscard]] Rect2 {
	Point2 position;
	Size2 size;

	constexpr Rect2() = default;
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height)
	    : position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2(const Point2 &p_position, const Size2 &p_size)
	    : position(p_position), size(p_size) {}
	constexpr Rect2(const Rect2i &p_rect)
	    : position(p_rect.position), size(p_rect.size) {}

	// Each component truncated toward zero, saturating, NaN gives 0.
	explicit operator Rect2i() const { return Rect2i(Vector2i(position), Vector2i(size)); }
	operator String() const;

	Point2 get_end() const { return position + size; }
	// Keeps the position; the size follows the new far corner.
	void set_end(const Point2 &p_end) { size = p_end - position; }

	Point2 get_center() const { return Point2(position.x + size.x * 0.5f, position.y + size.y * 0.5f); }
	real_t get_area() const { return size.x * size.y; }
	bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

	// Near edges inside, far edges outside; a comparison with NaN never rejects.
	bool has_point(const Point2 &p_point) const {
		if (p_point.x < position.x) {
			return false;
		}
		if (p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= position.x + size.x) {
			return false;
		}
		return !(p_point.y >= position.y + size.y);
	}

	// Rectangles sharing only an edge or a corner intersect only with p_include_borders.
	bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const {
		if (p_include_borders) {
			return !(position.x > p_rect.position.x + p_rect.size.x || position.x + size.x < p_rect.position.x ||
			         position.y > p_rect.position.y + p_rect.size.y || position.y + size.y < p_rect.position.y);
		}
		return !(position.x >= p_rect.position.x + p_rect.size.x || position.x + size.x <= p_rect.position.x ||
		         position.y >= p_rect.position.y + p_rect.size.y || position.y + size.y <= p_rect.position.y);
	}
	bool encloses(const Rect2 &p_rect) const {
		return p_rect.position.x >= position.x && p_rect.position.y >= position.y &&
		       p_rect.position.x + p_rect.size.x <= position.x + size.x && p_rect.position.y + p_rect.size.y <= position.y + size.y;
	}
	// The overlap; four zeros when the rectangles do not overlap.
	Rect2 intersection(const Rect2 &p_rect) const;
	Rect2 merge(const Rect2 &p_rect) const;
	// Grows to contain the point, which may end up on the far edge.
	void expand_to(const Vector2 &p_vector);
	Rect2 expand(const Vector2 &p_vector) const {
		Rect2 r = *this;
		r.expand_to(p_vector);
		return r;
	}
	// The corner furthest along the direction (near edges for zero or NaN).
	Vector2 get_support(const Vector2 &p_direction) const {
		return Vector2(p_direction.x > 0 ? position.x + size.x : position.x, p_direction.y > 0 ? position.y + size.y : position.y);
	}

	Rect2 grow(real_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
	Rect2 grow_side(int p_side, real_t p_amount) const;
	Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
		return Rect2(position.x - p_left, position.y - p_top, p_left + p_right + size.x, p_top + p_bottom + size.y);
	}
	Rect2 abs() const {
		return Rect2(position.x + ::MIN(size.x, 0.0f), position.y + ::MIN(size.y, 0.0f), Math::abs(size.x), Math::abs(size.y));
	}

	// Clips the segment against the slabs; on a hit writes the entry point and
	// the entry face's normal (zero when the segment starts inside), each when asked for.
	bool intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos = nullptr, Point2 *r_normal = nullptr) const;
	// Separating-axis test of this rectangle against p_rect placed by p_xform.
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;
	bool overlaps_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const { return intersects_transformed(p_xform, p_rect); }

	bool is_equal_approx(const Rect2 &p_rect) const { return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Rect2 &p_rect) const { return position.is_identical(p_rect.position) && size.is_identical(p_rect.size); }

	constexpr bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	constexpr bool operator!=(const Rect2 &p_rect) const { return !(*this == p_rect); }
};

// 16 bytes: two Vector2, no padding.
static_assert(sizeof(Rect2) == 16);
static_assert(std::is_standard_layout_v<Rect2> && std::is_trivially_copyable_v<Rect2>);
