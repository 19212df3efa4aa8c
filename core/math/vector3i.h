#pragma once

// 3D integer vector: grid cells and integer coordinates. Components wrap
// modulo 2^32; lengths are taken in double precision without overflow.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

class String;

struct [[nodiscard]] Vector3i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;

	static const Vector3i ZERO;
	static const Vector3i ONE;
	static const Vector3i MIN;
	static const Vector3i MAX;
	static const Vector3i LEFT;
	static const Vector3i RIGHT;
	static const Vector3i UP;
	static const Vector3i DOWN;
	static const Vector3i FORWARD;
	static const Vector3i BACK;

	constexpr Vector3i() = default;
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z)
	    : x(p_x), y(p_y), z(p_z) {}

	operator String() const;

	int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned)p_axis < 3);
		return this->*AXES[p_axis];
	}
	const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned)p_axis < 3);
		return this->*AXES[p_axis];
	}

	// Ties: the last of equal smallest, the first of equal largest.
	Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }
	Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }

	// Squares summed in 64 bits and wrapping there, as the script API types them.
	int64_t length_squared() const { return int64_t(uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y) + uint64_t(int64_t(z) * z)); }
	double length() const {
		const int64_t values[3] = {x, y, z};
		return Math::integer_norm(values, 3);
	}
	int64_t distance_squared_to(const Vector3i &p_to) const {
		const uint64_t dx = uint64_t(int64_t(p_to.x) - x);
		const uint64_t dy = uint64_t(int64_t(p_to.y) - y);
		const uint64_t dz = uint64_t(int64_t(p_to.z) - z);
		return int64_t(dx * dx + dy * dy + dz * dz);
	}
	double distance_to(const Vector3i &p_to) const {
		const int64_t values[3] = {int64_t(p_to.x) - x, int64_t(p_to.y) - y, int64_t(p_to.z) - z};
		return Math::integer_norm(values, 3);
	}

	Vector3i sign() const { return Vector3i(SIGN(x), SIGN(y), SIGN(z)); }
	Vector3i abs() const { return Vector3i(Math::wrap_abs(x), Math::wrap_abs(y), Math::wrap_abs(z)); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const {
		return Vector3i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z));
	}
	Vector3i clampi(int32_t p_min, int32_t p_max) const {
		return Vector3i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max));
	}
	Vector3i snapped(const Vector3i &p_step) const {
		return Vector3i(Math::snapped(x, p_step.x), Math::snapped(y, p_step.y), Math::snapped(z, p_step.z));
	}
	Vector3i snappedi(int32_t p_step) const {
		return Vector3i(Math::snapped(x, p_step), Math::snapped(y, p_step), Math::snapped(z, p_step));
	}
	Vector3i min(const Vector3i &p_with) const { return Vector3i(::MIN(x, p_with.x), ::MIN(y, p_with.y), ::MIN(z, p_with.z)); }
	Vector3i mini(int32_t p_with) const { return Vector3i(::MIN(x, p_with), ::MIN(y, p_with), ::MIN(z, p_with)); }
	Vector3i max(const Vector3i &p_with) const { return Vector3i(::MAX(x, p_with.x), ::MAX(y, p_with.y), ::MAX(z, p_with.z)); }
	Vector3i maxi(int32_t p_with) const { return Vector3i(::MAX(x, p_with), ::MAX(y, p_with), ::MAX(z, p_with)); }

	// Wrapping arithmetic; division and remainder never trap (see Vector2i).
	constexpr Vector3i operator+(const Vector3i &p_v) const { return Vector3i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y), Math::wrap_add(z, p_v.z)); }
	constexpr Vector3i operator-(const Vector3i &p_v) const { return Vector3i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y), Math::wrap_sub(z, p_v.z)); }
	constexpr Vector3i operator*(const Vector3i &p_v) const { return Vector3i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y), Math::wrap_mul(z, p_v.z)); }
	constexpr Vector3i operator/(const Vector3i &p_v) const { return Vector3i(Math::div_unchecked(x, p_v.x), Math::div_unchecked(y, p_v.y), Math::div_unchecked(z, p_v.z)); }
	constexpr Vector3i operator%(const Vector3i &p_v) const { return Vector3i(Math::mod_unchecked(x, p_v.x), Math::mod_unchecked(y, p_v.y), Math::mod_unchecked(z, p_v.z)); }
	constexpr Vector3i operator*(int32_t p_s) const { return *this * Vector3i(p_s, p_s, p_s); }
	constexpr Vector3i operator/(int32_t p_s) const { return *this / Vector3i(p_s, p_s, p_s); }
	constexpr Vector3i operator%(int32_t p_s) const { return *this % Vector3i(p_s, p_s, p_s); }
	constexpr Vector3i operator-() const { return Vector3i(Math::wrap_neg(x), Math::wrap_neg(y), Math::wrap_neg(z)); }
	constexpr Vector3i operator+() const { return *this; }

	Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }
	Vector3i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector3i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	Vector3i &operator%=(int32_t p_s) { return *this = *this % p_s; }

	constexpr bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	constexpr bool operator!=(const Vector3i &p_v) const { return !(*this == p_v); }
	constexpr bool operator<(const Vector3i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z < p_v.z : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator<=(const Vector3i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z <= p_v.z : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator>(const Vector3i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z > p_v.z : y > p_v.y) : x > p_v.x;
	}
	constexpr bool operator>=(const Vector3i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z >= p_v.z : y > p_v.y) : x > p_v.x;
	}

private:
	static constexpr int32_t Vector3i::*AXES[3] = {&Vector3i::x, &Vector3i::y, &Vector3i::z};
};

constexpr Vector3i operator*(int32_t p_s, const Vector3i &p_v) {
	return p_v * p_s;
}

inline constexpr Vector3i Vector3i::ZERO{0, 0, 0};
inline constexpr Vector3i Vector3i::ONE{1, 1, 1};
inline constexpr Vector3i Vector3i::MIN{INT32_MIN, INT32_MIN, INT32_MIN};
inline constexpr Vector3i Vector3i::MAX{INT32_MAX, INT32_MAX, INT32_MAX};
inline constexpr Vector3i Vector3i::LEFT{-1, 0, 0};
inline constexpr Vector3i Vector3i::RIGHT{1, 0, 0};
inline constexpr Vector3i Vector3i::UP{0, 1, 0};
inline constexpr Vector3i Vector3i::DOWN{0, -1, 0};
inline constexpr Vector3i Vector3i::FORWARD{0, 0, -1};
inline constexpr Vector3i Vector3i::BACK{0, 0, 1};

// 12 bytes: three int32, no padding.
static_assert(sizeof(Vector3i) == 12);
static_assert(std::is_standard_layout_v<Vector3i> && std::is_trivially_copyable_v<Vector3i>);
