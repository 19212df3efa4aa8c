#include "core/math/face3.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"

bool Face3::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
	return Geometry3D::ray_intersects_triangle(p_from, p_dir, vertex[0], vertex[1], vertex[2], r_intersection);
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection) const {
	return Geometry3D::segment_intersects_triangle(p_from, p_to, vertex[0], vertex[1], vertex[2], r_intersection);
}

Vector3 Face3::get_random_point_inside() const {
	real_t a = real_t(Math::random(0.0, 1.0));
	real_t b = real_t(Math::random(0.0, 1.0));
	if (a > b) {
		SWAP(a, b);
	}
	// Barycentric weights a, b - a, 1 - b.
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

Plane Face3::get_plane(ClockDirection p_dir) const {
	Vector3 normal;
	if (p_dir == CLOCKWISE) {
		normal = (vertex[0] - vertex[2]).cross(vertex[0] - vertex[1]);
	} else {
		normal = (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
	}
	normal.normalize();
	return Plane(normal, normal.dot(vertex[0]));
}

real_t Face3::get_area() const {
	return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length() * 0.5f;
}

namespace {

// A degenerate triangle makes some quotients 0 / 0: those count as 0, so the
// answer is a vertex or an edge point instead of NaN.
real_t face3_clamp01(real_t p_v) {
	return p_v > 1.0f ? 1.0f : (p_v > 0.0f ? p_v : 0.0f);
}

} // namespace

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	const Vector3 edge0 = vertex[1] - vertex[0];
	const Vector3 edge1 = vertex[2] - vertex[0];
	const Vector3 v0 = vertex[0] - p_point;

	const real_t a = edge0.dot(edge0);
	const real_t b = edge0.dot(edge1);
	const real_t c = edge1.dot(edge1);
	const real_t d = edge0.dot(v0);
	const real_t e = edge1.dot(v0);

	const real_t det = a * c - b * b;
	real_t s = b * e - c * d;
	real_t t = b * d - a * e;

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = face3_clamp01(-d / a);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = face3_clamp01(-e / c);
				}
			} else {
				s = 0.0f;
				t = face3_clamp01(-e / c);
			}
		} else if (t < 0.0f) {
			s = face3_clamp01(-d / a);
			t = 0.0f;
		} else {
			// Inside the triangle.
			s /= det;
			t /= det;
		}
	} else {
		// Beyond the edge from vertex 1 to vertex 2.
		const real_t denom = a - 2 * b + c;
		if (s < 0.0f) {
			if (c + e > b + d) {
				s = face3_clamp01((c + e - b - d) / denom);
				t = 1.0f - s;
			} else {
				s = 0.0f;
				t = face3_clamp01(-e / c);
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				s = face3_clamp01((c + e - b - d) / denom);
				t = 1.0f - s;
			} else {
				s = face3_clamp01(-d / a);
				t = 0.0f;
			}
		} else {
			s = face3_clamp01((c + e - b - d) / denom);
			t = 1.0f - s;
		}
	}

	return vertex[0] + edge0 * s + edge1 * t;
}
