#include "core/math/plane.h"

#include "core/string/ustring.h"

Plane::Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3) {
	normal = (p_point1 - p_point3).cross(p_point1 - p_point2);
	normal.normalize();
	d = normal.dot(p_point1);
}

void Plane::normalize() {
	const real_t l = normal.length_squared();
	if (l == 0) {
		*this = Plane(0, 0, 0, 0);
		return;
	}
	const real_t len = Math::sqrt(l);
	normal /= len;
	d /= len;
}

Plane Plane::normalized() const {
	Plane p = *this;
	p.normalize();
	return p;
}

Vector3 Plane::get_perpendicular_direction() const {
	Vector3 p = Math::abs(normal.dot(Vector3(1, 0, 0))) > 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
	p -= normal * normal.dot(p);
	p.normalize();
	return p;
}

bool Plane::intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result) const {
	const Vector3 &normal1 = p_plane1.normal;
	const Vector3 &normal2 = p_plane2.normal;
	const real_t denom = normal.cross(normal1).dot(normal2);
	if (Math::is_zero_approx(denom)) {
		return false;
	}
	if (r_result) {
		*r_result = ((normal1.cross(normal2) * d) + (normal2.cross(normal) * p_plane1.d) + (normal.cross(normal1) * p_plane2.d)) / denom;
	}
	return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
	const real_t den = normal.dot(p_dir);
	if (Math::is_zero_approx(den)) {
		return false; // Parallel.
	}
	const real_t dist = (normal.dot(p_from) - d) / den;
	if (dist > CMP_EPSILON) {
		return false; // The plane lies behind the start of the ray.
	}
	if (r_intersection) {
		*r_intersection = p_from - p_dir * dist;
	}
	return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const {
	const Vector3 segment = p_begin - p_end;
	const real_t den = normal.dot(segment);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	const real_t dist = (normal.dot(p_begin) - d) / den;
	// The tolerance admits hits a hair beyond either end.
	if (dist < -CMP_EPSILON || dist > (1.0f + CMP_EPSILON)) {
		return false;
	}
	if (r_intersection) {
		*r_intersection = p_begin - segment * dist;
	}
	return true;
}

Plane::operator String() const {
	// The distance is written without the trailing ".0".
	return "[N: " + String(normal) + ", D: " + String::num_real(d, false) + "]";
}
