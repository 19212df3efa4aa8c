#pragma once

// Rotation as a quaternion (x, y, z vector part, w scalar part). Nothing
// checks unit length: the conversions to Basis divide by the squared length,
// the vector rotation assumes a unit quaternion.

#include "core/math/vector3.h"

struct Basis;

struct [[nodiscard]] Quaternion {
	real_t x = 0;
	real_t y = 0;
	real_t z = 0;
	real_t w = 1;

	static const Quaternion IDENTITY;

	constexpr Quaternion() = default;
	constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w)
	    : x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Rotation by p_angle radians about p_axis (any length; a zero axis gives all zeros).
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// Shortest arc turning direction p_arc_from onto p_arc_to.
	Quaternion(const Vector3 &p_arc_from, const Vector3 &p_arc_to);
	// The trace conversion of a rotation matrix; the basis is not checked.
	explicit Quaternion(const Basis &p_basis);

	// Euler angles in YXZ order.
	static Quaternion from_euler(const Vector3 &p_euler);

	operator String() const;

	real_t &operator[](int p_idx) {
		DEV_ASSERT((unsigned)p_idx < 4);
		return this->*COMPONENTS[p_idx];
	}
	const real_t &operator[](int p_idx) const {
		DEV_ASSERT((unsigned)p_idx < 4);
		return this->*COMPONENTS[p_idx];
	}

	real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	// A zero quaternion becomes NaN.
	void normalize() { *this *= 1.0f / length(); }
	Quaternion normalized() const { return *this * (1.0f / length()); }
	bool is_normalized() const {
		const real_t l = length_squared();
		return l == 1.0f || Math::abs(l - 1.0f) < UNIT_EPSILON;
	}
	// The conjugate; equals the inverse only for unit quaternions.
	Quaternion inverse() const { return Quaternion(-x, -y, -z, w); }
	real_t angle_to(const Quaternion &p_to) const {
		const real_t d = dot(p_to);
		return Math::safe_acos(d * d * 2 - 1);
	}
	Vector3 get_axis() const;
	real_t get_angle() const { return 2 * Math::safe_acos(w); }
	Quaternion log() const;
	Quaternion exp() const;
	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;

	// Rotates p_v; for q = k * unit the result is k^2 R(v) - (k^2 - 1) v.
	Vector3 xform(const Vector3 &p_v) const { return rotate_by_parts(Vector3(x, y, z), w, p_v); }
	Vector3 xform_inv(const Vector3 &p_v) const { return rotate_by_parts(Vector3(-x, -y, -z), w, p_v); }

	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	bool is_equal_approx(const Quaternion &p_q) const {
		return Math::is_equal_approx(x, p_q.x) && Math::is_equal_approx(y, p_q.y) && Math::is_equal_approx(z, p_q.z) && Math::is_equal_approx(w, p_q.w);
	}
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Quaternion &p_q) const {
		return Math::is_identical(x, p_q.x) && Math::is_identical(y, p_q.y) && Math::is_identical(z, p_q.z) && Math::is_identical(w, p_q.w);
	}

	// The Hamilton product: (a * b) rotates by b first, then by a.
	constexpr Quaternion operator*(const Quaternion &p_q) const {
		return Quaternion(w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y,
		                  w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z,
		                  w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x,
		                  w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
	}
	Quaternion &operator*=(const Quaternion &p_q) { return *this = *this * p_q; }
	Vector3 operator*(const Vector3 &p_v) const { return xform(p_v); }

	constexpr Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	constexpr Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	constexpr Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	constexpr Quaternion operator+() const { return *this; }
	constexpr Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	// Multiplies by the single-precision reciprocal; a zero divisor is not checked.
	constexpr Quaternion operator/(real_t p_s) const { return *this * (1.0f / p_s); }
	Quaternion &operator+=(const Quaternion &p_q) { return *this = *this + p_q; }
	Quaternion &operator-=(const Quaternion &p_q) { return *this = *this - p_q; }
	Quaternion &operator*=(real_t p_s) { return *this = *this * p_s; }
	Quaternion &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact: -0 equals +0, NaN equals nothing.
	constexpr bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	constexpr bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

private:
	static Vector3 rotate_by_parts(const Vector3 &p_u, real_t p_w, const Vector3 &p_v) {
		const Vector3 t = p_u.cross(p_v);
		const Vector3 ut = p_u.cross(t);
		return Vector3(p_v.x + 2 * (p_w * t.x + ut.x), p_v.y + 2 * (p_w * t.y + ut.y), p_v.z + 2 * (p_w * t.z + ut.z));
	}

	static constexpr real_t Quaternion::*COMPONENTS[4] = {&Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w};
};

constexpr Quaternion operator*(real_t p_s, const Quaternion &p_q) {
	return p_q * p_s;
}
// v * q rotates by the inverse of a unit q.
inline Vector3 operator*(const Vector3 &p_v, const Quaternion &p_q) {
	return p_q.xform_inv(p_v);
}

inline constexpr Quaternion Quaternion::IDENTITY{0, 0, 0, 1};

// 16 bytes: four floats, no padding.
static_assert(sizeof(Quaternion) == 16);
static_assert(std::is_standard_layout_v<Quaternion> && std::is_trivially_copyable_v<Quaternion>);
