#pragma once

// 4D integer vector. Components wrap modulo 2^32; lengths are taken in double
// precision without overflow (four INT32_MIN squares sum past 2^64).

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

class String;

struct [[nodiscard]] Vector4i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t w = 0;

	static const Vector4i ZERO;
	static const Vector4i ONE;
	static const Vector4i MIN;
	static const Vector4i MAX;

	constexpr Vector4i() = default;
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w)
	    : x(p_x), y(p_y), z(p_z), w(p_w) {}

	operator String() const;

	int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned)p_axis < 4);
		return this->*AXES[p_axis];
	}
	const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned)p_axis < 4);
		return this->*AXES[p_axis];
	}

	// Ties: the last of equal smallest, the first of equal largest.
	Axis min_axis_index() const {
		int axis = AXIS_X;
		for (int i = 1; i < 4; i++) {
			if ((*this)[i] <= (*this)[axis]) {
				axis = i;
			}
		}
		return Axis(axis);
	}
	Axis max_axis_index() const {
		int axis = AXIS_X;
		for (int i = 1; i < 4; i++) {
			if ((*this)[i] > (*this)[axis]) {
				axis = i;
			}
		}
		return Axis(axis);
	}

	// Squares summed in 64 bits and wrapping there, as the script API types them.
	int64_t length_squared() const {
		return int64_t(uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y) + uint64_t(int64_t(z) * z) + uint64_t(int64_t(w) * w));
	}
	double length() const {
		const int64_t values[4] = {x, y, z, w};
		return Math::integer_norm(values, 4);
	}
	int64_t distance_squared_to(const Vector4i &p_to) const {
		uint64_t sum = 0;
		for (int i = 0; i < 4; i++) {
			const uint64_t d = uint64_t(int64_t(p_to[i]) - (*this)[i]);
			sum += d * d;
		}
		return int64_t(sum);
	}
	double distance_to(const Vector4i &p_to) const {
		const int64_t values[4] = {int64_t(p_to.x) - x, int64_t(p_to.y) - y, int64_t(p_to.z) - z, int64_t(p_to.w) - w};
		return Math::integer_norm(values, 4);
	}

	Vector4i sign() const { return Vector4i(SIGN(x), SIGN(y), SIGN(z), SIGN(w)); }
	Vector4i abs() const { return Vector4i(Math::wrap_abs(x), Math::wrap_abs(y), Math::wrap_abs(z), Math::wrap_abs(w)); }
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const {
		return Vector4i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z), CLAMP(w, p_min.w, p_max.w));
	}
	Vector4i clampi(int32_t p_min, int32_t p_max) const { return clamp(Vector4i(p_min, p_min, p_min, p_min), Vector4i(p_max, p_max, p_max, p_max)); }
	Vector4i snapped(const Vector4i &p_step) const {
		return Vector4i(Math::snapped(x, p_step.x), Math::snapped(y, p_step.y), Math::snapped(z, p_step.z), Math::snapped(w, p_step.w));
	}
	Vector4i snappedi(int32_t p_step) const { return snapped(Vector4i(p_step, p_step, p_step, p_step)); }
	Vector4i min(const Vector4i &p_with) const {
		return Vector4i(::MIN(x, p_with.x), ::MIN(y, p_with.y), ::MIN(z, p_with.z), ::MIN(w, p_with.w));
	}
	Vector4i mini(int32_t p_with) const { return min(Vector4i(p_with, p_with, p_with, p_with)); }
	Vector4i max(const Vector4i &p_with) const {
		return Vector4i(::MAX(x, p_with.x), ::MAX(y, p_with.y), ::MAX(z, p_with.z), ::MAX(w, p_with.w));
	}
	Vector4i maxi(int32_t p_with) const { return max(Vector4i(p_with, p_with, p_with, p_with)); }

	// Wrapping arithmetic; division and remainder never trap (see Vector2i).
	constexpr Vector4i operator+(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y), Math::wrap_add(z, p_v.z), Math::wrap_add(w, p_v.w));
	}
	constexpr Vector4i operator-(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y), Math::wrap_sub(z, p_v.z), Math::wrap_sub(w, p_v.w));
	}
	constexpr Vector4i operator*(const Vector4i &p_v) const {
		return Vector4i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y), Math::wrap_mul(z, p_v.z), Math::wrap_mul(w, p_v.w));
	}
	constexpr Vector4i operator/(const Vector4i &p_v) const {
		return Vector4i(Math::div_unchecked(x, p_v.x), Math::div_unchecked(y, p_v.y), Math::div_unchecked(z, p_v.z), Math::div_unchecked(w, p_v.w));
	}
	constexpr Vector4i operator%(const Vector4i &p_v) const {
		return Vector4i(Math::mod_unchecked(x, p_v.x), Math::mod_unchecked(y, p_v.y), Math::mod_unchecked(z, p_v.z), Math::mod_unchecked(w, p_v.w));
	}
	constexpr Vector4i operator*(int32_t p_s) const { return *this * Vector4i(p_s, p_s, p_s, p_s); }
	constexpr Vector4i operator/(int32_t p_s) const { return *this / Vector4i(p_s, p_s, p_s, p_s); }
	constexpr Vector4i operator%(int32_t p_s) const { return *this % Vector4i(p_s, p_s, p_s, p_s); }
	constexpr Vector4i operator-() const { return Vector4i(Math::wrap_neg(x), Math::wrap_neg(y), Math::wrap_neg(z), Math::wrap_neg(w)); }
	constexpr Vector4i operator+() const { return *this; }

	Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }
	Vector4i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector4i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	Vector4i &operator%=(int32_t p_s) { return *this = *this % p_s; }

	constexpr bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	constexpr bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
	constexpr bool operator<(const Vector4i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w < p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator<=(const Vector4i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w <= p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator>(const Vector4i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w > p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x;
	}
	constexpr bool operator>=(const Vector4i &p_v) const {
		return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w >= p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x;
	}

private:
	static constexpr int32_t Vector4i::*AXES[4] = {&Vector4i::x, &Vector4i::y, &Vector4i::z, &Vector4i::w};
};

constexpr Vector4i operator*(int32_t p_s, const Vector4i &p_v) {
	return p_v * p_s;
}

inline constexpr Vector4i Vector4i::ZERO{0, 0, 0, 0};
inline constexpr Vector4i Vector4i::ONE{1, 1, 1, 1};
inline constexpr Vector4i Vector4i::MIN{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
inline constexpr Vector4i Vector4i::MAX{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};

// 16 bytes: four int32, no padding.
static_assert(sizeof(Vector4i) == 16);
static_assert(std::is_standard_layout_v<Vector4i> && std::is_trivially_copyable_v<Vector4i>);
