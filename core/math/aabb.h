#pragma once

// Axis-aligned box: position then size, end = position + size. Sizes are
// normally non-negative; only abs() corrects a negative one.

#include "core/math/plane.h"
#include "core/math/vector3.h"

struct [[nodiscard]] AABB {
	Vector3 position;
	Vector3 size;

	constexpr AABB() = default;
	constexpr AABB(const Vector3 &p_position, const Vector3 &p_size)
	    : position(p_position), size(p_size) {}

	operator String() const;

	Vector3 get_end() const { return position + size; }
	// Keeps the position; the size follows the new far corner.
	void set_end(const Vector3 &p_end) { size = p_end - position; }

	real_t get_volume() const { return size.x * size.y * size.z; }
	Vector3 get_center() const { return position + size * 0.5f; }
	bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
	bool has_surface() const { return size.x > 0.0f || size.y > 0.0f || size.z > 0.0f; }

	// Bounds included.
	bool has_point(const Vector3 &p_point) const;
	// Boxes that only touch do not intersect.
	bool intersects(const AABB &p_aabb) const;
	bool encloses(const AABB &p_aabb) const;
	// The overlap (touching faces give a zero-thickness box); all zeros when apart.
	AABB intersection(const AABB &p_aabb) const;
	void merge_with(const AABB &p_aabb);
	AABB merge(const AABB &p_aabb) const {
		AABB a = *this;
		a.merge_with(p_aabb);
		return a;
	}
	// Grows to contain the point; a NaN coordinate changes nothing.
	void expand_to(const Vector3 &p_point);
	AABB expand(const Vector3 &p_point) const {
		AABB a = *this;
		a.expand_to(p_point);
		return a;
	}
	void grow_by(real_t p_amount);
	AABB grow(real_t p_by) const {
		AABB a = *this;
		a.grow_by(p_by);
		return a;
	}
	AABB abs() const { return AABB(position + size.minf(0), size.abs()); }

	Vector3 get_support(const Vector3 &p_direction) const;
	// Corner i: bit 2 picks end.x, bit 1 end.y, bit 0 end.z.
	Vector3 get_endpoint(int p_point) const;
	// Edges 0-3 go round the bottom face, 4-7 the top face, 8-11 are vertical.
	void get_edge(uint32_t p_edge, Vector3 &r_from, Vector3 &r_to) const;

	int get_longest_axis_index() const;
	Vector3 get_longest_axis() const;
	real_t get_longest_axis_size() const { return size[get_longest_axis_index()]; }
	int get_shortest_axis_index() const;
	Vector3 get_shortest_axis() const;
	real_t get_shortest_axis_size() const { return size[get_shortest_axis_index()]; }

	// Outputs are optional and written only on a hit.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const {
		return Math::clip_segment_to_box(position, size, p_from, p_to, 3, r_intersection_point, r_normal);
	}
	// *r_inside is written first (false), then true when the ray starts inside.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool *r_inside = nullptr, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// Some corner lies over the plane and some does not.
	bool intersects_plane(const Plane &p_plane) const;

	bool is_equal_approx(const AABB &p_aabb) const { return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const AABB &p_aabb) const { return position.is_identical(p_aabb.position) && size.is_identical(p_aabb.size); }

	// Exact: -0 equals +0, NaN equals nothing.
	constexpr bool operator==(const AABB &p_aabb) const { return position == p_aabb.position && size == p_aabb.size; }
	constexpr bool operator!=(const AABB &p_aabb) const { return !(*this == p_aabb); }
};

// 24 bytes: two Vector3, no padding.
static_assert(sizeof(AABB) == 24);
static_assert(std::is_standard_layout_v<AABB> && std::is_trivially_copyable_v<AABB>);
