// Closest points, barycentric weights and segment tests against spheres,
// cylinders and convex volumes, and polygon clipping by a plane.

#include "core/math/geometry_3d.h"

#include "core/error/error_macros.h"

#include <alloca.h>

namespace {

// (p_point - p_a) projected on a-b, as a fraction of a-b; false for a
// zero-length segment.
bool geometry_3d_segment_fraction(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b, Vector3 &r_n, real_t &r_s) {
	r_n = p_b - p_a;
	const real_t l2 = r_n.dot(r_n);
	if (l2 < 1e-20f) {
		return false;
	}
	r_s = (p_point - p_a).dot(r_n) / l2;
	return true;
}

} // namespace

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	Vector3 n;
	real_t s;
	if (!geometry_3d_segment_fraction(p_point, p_a, p_b, n, s) || s <= 0.0f) {
		return p_a;
	}
	if (s >= 1.0f) {
		return p_b;
	}
	return p_a + n * s;
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	Vector3 n;
	real_t s;
	if (!geometry_3d_segment_fraction(p_point, p_a, p_b, n, s)) {
		return p_a;
	}
	return p_a + n * s;
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c) {
	const Vector3 ab = p_b - p_a;
	const Vector3 ac = p_c - p_a;
	const Vector3 ap = p_point - p_a;
	const real_t d00 = ab.dot(ab);
	const real_t d01 = ab.dot(ac);
	const real_t d11 = ac.dot(ac);
	const real_t d20 = ap.dot(ab);
	const real_t d21 = ap.dot(ac);
	const real_t denom = d00 * d11 - d01 * d01;
	if (denom == 0.0f) {
		return Vector3();
	}
	const real_t v = (d11 * d20 - d01 * d21) / denom;
	const real_t w = (d00 * d21 - d01 * d20) / denom;
	return Vector3(1.0f - v - w, v, w);
}

bool Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 rel = p_to - p_from;
	const real_t length = rel.length();
	if (length < CMP_EPSILON) {
		return false;
	}
	const Vector3 n = rel / length;
	const Vector3 c = p_sphere_pos - p_from;
	const real_t along = n.dot(c);
	const real_t dist = (n * along - c).length();
	if (dist >= p_sphere_radius) {
		return false; // Touching the surface is no hit.
	}

	const real_t h2 = p_sphere_radius * p_sphere_radius - dist * dist;
	real_t depth = along;
	if (h2 >= CMP_EPSILON) {
		depth -= Math::sqrt(h2); // The entry point.
	}
	if (depth < 0.0f || depth > length) {
		return false;
	}

	const Vector3 hit = p_from + n * depth;
	if (r_res) {
		*r_res = hit;
	}
	if (r_norm) {
		*r_norm = (hit - p_sphere_pos).normalized();
	}
	return true;
}

bool Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res, Vector3 *r_norm, int p_cylinder_axis) {
	const Vector3 rel = p_to - p_from;
	const real_t length = rel.length();
	if (length < CMP_EPSILON) {
		return false;
	}
	ERR_FAIL_COND_V(p_cylinder_axis < 0, false);
	ERR_FAIL_COND_V(p_cylinder_axis > 2, false);

	Vector3 axis;
	axis[p_cylinder_axis] = 1.0f;
	const Vector3 n = rel / length;
	const Vector3 crossed = n.cross(axis);
	const real_t crossed_length = crossed.length();
	Vector3 side;
	if (crossed_length < CMP_EPSILON) {
		side[(p_cylinder_axis + 1) % 3] = 1.0f; // Parallel to the axis.
	} else {
		side = crossed / crossed_length;
	}

	const real_t dist = side.dot(p_from);
	if (dist >= p_radius) {
		return false;
	}
	const real_t w2 = p_radius * p_radius - dist * dist;
	if (w2 < CMP_EPSILON) {
		return false;
	}

	// The rest is a 2D box test in the plane through the segment parallel to
	// the axis: across the cylinder, then along its axis.
	const Vector3 across = side.cross(axis).normalized();
	const real_t half[2] = { Math::sqrt(w2), p_height * 0.5f };
	const real_t start[2] = { across.dot(p_from), p_from[p_cylinder_axis] };
	const real_t end[2] = { across.dot(p_to), p_to[p_cylinder_axis] };

	real_t min = 0.0f;
	real_t max = 1.0f;
	int entering = -1;
	for (int i = 0; i < 2; i++) {
		const real_t f = start[i];
		const real_t t = end[i];
		const real_t hi = half[i];
		const real_t lo = -hi;
		const real_t len = t - f;
		real_t cmin, cmax;
		if (f < t) {
			if (f > hi || t < lo) {
				return false;
			}
			cmin = f < lo ? (lo - f) / len : 0.0f;
			cmax = t > hi ? (hi - f) / len : 1.0f;
		} else {
			if (t > hi || f < lo) {
				return false;
			}
			cmin = f > hi ? (hi - f) / len : 0.0f;
			cmax = t < lo ? (lo - f) / len : 1.0f;
		}
		if (cmin > min) {
			min = cmin;
			entering = i;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	const Vector3 hit = p_from + rel * min;
	Vector3 normal = hit;
	if (entering == 0) {
		normal[p_cylinder_axis] = 0.0f; // Through the curved side.
	} else {
		normal[(p_cylinder_axis + 1) % 3] = 0.0f;
		normal[(p_cylinder_axis + 2) % 3] = 0.0f;
	}
	if (r_res) {
		*r_res = hit;
	}
	if (r_norm) {
		*r_norm = normal.normalized();
	}
	return true;
}

bool Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 rel = p_to - p_from;
	const real_t length = rel.length();
	if (length < CMP_EPSILON) {
		return false;
	}
	const Vector3 n = rel / length;

	real_t min = -1e20f;
	real_t max = 1e20f;
	const Plane *entry = nullptr;
	for (int i = 0; i < p_plane_count; i++) {
		const Plane &plane = p_planes[i];
		const real_t den = plane.normal.dot(n);
		if (Math::abs(den) <= CMP_EPSILON) {
			if (plane.normal.dot(p_from) > plane.d) {
				return false; // Parallel and outside: a separating plane.
			}
			continue;
		}
		const real_t dist = -(plane.normal.dot(p_from) - plane.d) / den;
		if (den > 0.0f) {
			if (dist < max) {
				max = dist;
			}
		} else if (dist > min) {
			min = dist;
			entry = &plane;
		}
	}

	if (max <= min || min < 0.0f || min > length || entry == nullptr) {
		return false;
	}
	if (r_res) {
		*r_res = p_from + n * min;
	}
	if (r_norm) {
		*r_norm = entry->normal;
	}
	return true;
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane) {
	enum LocationCache : int8_t {
		LOC_INSIDE = 1,
		LOC_BOUNDARY = 0,
		LOC_OUTSIDE = -1,
	};

	const int count = int(p_polygon.size());
	if (count == 0) {
		return p_polygon;
	}

	// One entry per vertex; polygons are small, so the stack holds them.
	int8_t *location = static_cast<int8_t *>(alloca(count));
	int inside = 0;
	int outside = 0;
	const Vector3 *points = p_polygon.ptr();
	for (int i = 0; i < count; i++) {
		const real_t dist = p_plane.distance_to(points[i]);
		if (dist < -CMP_EPSILON) {
			location[i] = LOC_INSIDE;
			inside++;
		} else if (dist > CMP_EPSILON) {
			location[i] = LOC_OUTSIDE;
			outside++;
		} else {
			location[i] = LOC_BOUNDARY;
		}
	}

	if (outside == 0) {
		return p_polygon;
	}
	if (inside == 0) {
		return Vector<Vector3>();
	}

	Vector<Vector3> clipped;
	int previous = count - 1;
	for (int i = 0; i < count; i++) {
		const Vector3 &cur = points[i];
		const Vector3 &prev = points[previous];
		if (location[i] == LOC_OUTSIDE) {
			if (location[previous] == LOC_INSIDE) {
				const real_t k = -(p_plane.normal.dot(prev) - p_plane.d) / p_plane.normal.dot(prev - cur);
				clipped.push_back(prev + (prev - cur) * k);
			}
		} else {
			if (location[i] == LOC_INSIDE && location[previous] == LOC_OUTSIDE) {
				const real_t k = -(p_plane.normal.dot(cur) - p_plane.d) / p_plane.normal.dot(cur - prev);
				clipped.push_back(cur + (cur - prev) * k);
			}
			clipped.push_back(cur);
		}
		previous = i;
	}
	return clipped;
}
