#pragma once

// A triangle in 3D space given by three vertices (degenerate ones allowed).

#include "core/math/plane.h"
#include "core/math/vector3.h"

// Winding that selects the direction of a triangle's plane normal.
enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};

struct [[nodiscard]] Face3 {
	Vector3 vertex[3];

	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection = nullptr) const;
	// Uniform over the triangle, from two draws of the global generator.
	Vector3 get_random_point_inside() const;
	// Unit normal (zero for a degenerate triangle) and d = normal . vertex[0].
	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
	real_t get_area() const;
	Vector3 get_closest_point_to(const Vector3 &p_point) const;

	constexpr Face3() = default;
	constexpr Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) :
			vertex{ p_v1, p_v2, p_v3 } {}
};

static_assert(sizeof(Face3) == 36);
