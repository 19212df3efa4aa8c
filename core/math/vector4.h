#pragma once

// 4D real vector: the columns of Projection and packed shader parameters.

#include "core/math/vector4i.h"

struct [[nodiscard]] Vector4 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	real_t x = 0;
	real_t y = 0;
	real_t z = 0;
	real_t w = 0;

	static const Vector4 ZERO;
	static const Vector4 ONE;
	static const Vector4 INF;

	constexpr Vector4() = default;
	constexpr Vector4(real_t p_x, real_t p_y, real_t p_z, real_t p_w)
	    : x(p_x), y(p_y), z(p_z), w(p_w) {}
	constexpr Vector4(const Vector4i &p_v)
	    : x(real_t(p_v.x)), y(real_t(p_v.y)), z(real_t(p_v.z)), w(real_t(p_v.w)) {}

	// Truncation toward zero, saturating, NaN gives 0.
	explicit operator Vector4i() const {
		return Vector4i(Math::real_to_int32(x), Math::real_to_int32(y), Math::real_to_int32(z), Math::real_to_int32(w));
	}
	operator String() const;

	real_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned)p_axis < 4);
		return this->*AXES[p_axis];
	}
	const real_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned)p_axis < 4);
		return this->*AXES[p_axis];
	}

	// Ties: the last of equal smallest, the first of equal largest.
	Axis min_axis_index() const;
	Axis max_axis_index() const;

	real_t dot(const Vector4 &p_with) const { return x * p_with.x + y * p_with.y + z * p_with.z + w * p_with.w; }
	real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	real_t distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }

	void normalize() {
		const real_t l = length_squared();
		if (l == 0) {
			x = y = z = w = 0;
		} else {
			const real_t len = Math::sqrt(l);
			x /= len;
			y /= len;
			z /= len;
			w /= len;
		}
	}
	Vector4 normalized() const {
		Vector4 v = *this;
		v.normalize();
		return v;
	}
	bool is_normalized() const {
		const real_t l = length_squared();
		return l == 1.0f || Math::abs(l - 1.0f) < UNIT_EPSILON;
	}
	Vector4 direction_to(const Vector4 &p_to) const { return (p_to - *this).normalized(); }
	Vector4 inverse() const { return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w); }

	Vector4 lerp(const Vector4 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
	Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const;
	Vector4 cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4 sign() const { return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
	Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
	Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
	// A NaN on either side picks the argument.
	Vector4 min(const Vector4 &p_with) const {
		return Vector4(::MIN(x, p_with.x), ::MIN(y, p_with.y), ::MIN(z, p_with.z), ::MIN(w, p_with.w));
	}
	Vector4 minf(real_t p_with) const { return min(Vector4(p_with, p_with, p_with, p_with)); }
	Vector4 max(const Vector4 &p_with) const {
		return Vector4(::MAX(x, p_with.x), ::MAX(y, p_with.y), ::MAX(z, p_with.z), ::MAX(w, p_with.w));
	}
	Vector4 maxf(real_t p_with) const { return max(Vector4(p_with, p_with, p_with, p_with)); }
	Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const {
		return Vector4(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z), CLAMP(w, p_min.w, p_max.w));
	}
	Vector4 clampf(real_t p_min, real_t p_max) const { return clamp(Vector4(p_min, p_min, p_min, p_min), Vector4(p_max, p_max, p_max, p_max)); }
	Vector4 posmod(real_t p_mod) const { return posmodv(Vector4(p_mod, p_mod, p_mod, p_mod)); }
	Vector4 posmodv(const Vector4 &p_modv) const {
		return Vector4(Math::posmod(x, p_modv.x), Math::posmod(y, p_modv.y), Math::posmod(z, p_modv.z), Math::posmod(w, p_modv.w));
	}
	Vector4 snapped(const Vector4 &p_step) const {
		return Vector4(Math::snapped(x, p_step.x), Math::snapped(y, p_step.y), Math::snapped(z, p_step.z), Math::snapped(w, p_step.w));
	}
	Vector4 snappedf(real_t p_step) const { return snapped(Vector4(p_step, p_step, p_step, p_step)); }

	bool is_equal_approx(const Vector4 &p_v) const;
	bool is_zero_approx() const;
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Vector4 &p_v) const;

	constexpr Vector4 operator+(const Vector4 &p_v) const { return Vector4(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w); }
	constexpr Vector4 operator-(const Vector4 &p_v) const { return Vector4(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w); }
	constexpr Vector4 operator*(const Vector4 &p_v) const { return Vector4(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w); }
	constexpr Vector4 operator/(const Vector4 &p_v) const { return Vector4(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w); }
	constexpr Vector4 operator*(real_t p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
	constexpr Vector4 operator/(real_t p_s) const { return Vector4(x / p_s, y / p_s, z / p_s, w / p_s); }
	constexpr Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
	constexpr Vector4 operator+() const { return *this; }

	Vector4 &operator+=(const Vector4 &p_v) { return *this = *this + p_v; }
	Vector4 &operator-=(const Vector4 &p_v) { return *this = *this - p_v; }
	Vector4 &operator*=(const Vector4 &p_v) { return *this = *this * p_v; }
	Vector4 &operator/=(const Vector4 &p_v) { return *this = *this / p_v; }
	Vector4 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector4 &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact: -0 equals +0, NaN equals nothing.
	constexpr bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	constexpr bool operator!=(const Vector4 &p_v) const { return !(*this == p_v); }
	// Lexicographic; a NaN in the deciding component makes every ordering false.
	constexpr bool operator<(const Vector4 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w < p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator<=(const Vector4 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w <= p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator>(const Vector4 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w > p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x;
	}
	constexpr bool operator>=(const Vector4 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w >= p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x;
	}

private:
	static constexpr real_t Vector4::*AXES[4] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
};

constexpr Vector4 operator*(real_t p_s, const Vector4 &p_v) {
	return p_v * p_s;
}

inline constexpr Vector4 Vector4::ZERO{0, 0, 0, 0};
inline constexpr Vector4 Vector4::ONE{1, 1, 1, 1};
inline constexpr Vector4 Vector4::INF{Math::INF, Math::INF, Math::INF, Math::INF};

// 16 bytes: four floats, no padding.
static_assert(sizeof(Vector4) == 16);
static_assert(std::is_standard_layout_v<Vector4> && std::is_trivially_copyable_v<Vector4>);
