#pragma once

// Infinite plane: points p with normal . p = d. The signed distance
// normal . p - d is positive on the side the normal points to. The normal is
// not required to be unit length; only normalize() makes it so.

#include "core/math/vector3.h"

struct [[nodiscard]] Plane {
	Vector3 normal;
	real_t d = 0;

	constexpr Plane() = default;
	constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d)
	    : normal(p_a, p_b, p_c), d(p_d) {}
	constexpr Plane(const Vector3 &p_normal, real_t p_d = 0.0f)
	    : normal(p_normal), d(p_d) {}
	Plane(const Vector3 &p_normal, const Vector3 &p_point)
	    : normal(p_normal), d(p_normal.dot(p_point)) {}
	// Seen from the side the normal points to, the points run clockwise;
	// colinear points give the zero normal.
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3);

	operator String() const;

	real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	Vector3 get_center() const { return normal * d; }
	bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	bool has_point(const Vector3 &p_point, real_t p_tolerance = CMP_EPSILON) const {
		return Math::abs(normal.dot(p_point) - d) <= p_tolerance;
	}
	Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	// A zero normal turns the whole plane into zeros.
	void normalize();
	Plane normalized() const;
	Vector3 get_perpendicular_direction() const;

	// Each query returns false on a miss and then leaves its output alone;
	// the output is optional.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection = nullptr) const;

	bool is_equal_approx(const Plane &p_plane) const { return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d); }
	bool is_finite() const { return normal.is_finite() && Math::is_finite(d); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Plane &p_plane) const { return normal.is_identical(p_plane.normal) && Math::is_identical(d, p_plane.d); }

	// The same plane facing the other way.
	constexpr Plane operator-() const { return Plane(-normal, -d); }
	constexpr Plane operator+() const { return *this; }
	// Exact: -0 equals +0, NaN equals nothing.
	constexpr bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	constexpr bool operator!=(const Plane &p_plane) const { return !(*this == p_plane); }
};

// 16 bytes: a Vector3 and a float, no padding.
static_assert(sizeof(Plane) == 16);
static_assert(std::is_standard_layout_v<Plane> && std::is_trivially_copyable_v<Plane>);
