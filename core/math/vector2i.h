#pragma once

// 2D integer vector: grid cells, pixel sizes. Components wrap modulo 2^32;
// lengths are taken in double precision so extreme components never overflow.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

class String;

struct [[nodiscard]] Vector2i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	int32_t x = 0;
	int32_t y = 0;

	static const Vector2i ZERO;
	static const Vector2i ONE;
	static const Vector2i MIN;
	static const Vector2i MAX;
	static const Vector2i LEFT;
	static const Vector2i RIGHT;
	static const Vector2i UP;
	static const Vector2i DOWN;

	constexpr Vector2i() = default;
	constexpr Vector2i(int32_t p_x, int32_t p_y)
	    : x(p_x), y(p_y) {}

	operator String() const;

	int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned)p_axis < 2);
		return p_axis == AXIS_X ? x : y;
	}
	const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned)p_axis < 2);
		return p_axis == AXIS_X ? x : y;
	}

	real_t aspect() const { return real_t(x) / real_t(y); }
	Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }

	// Squares summed in 64 bits and wrapping there, as the script API types them.
	int64_t length_squared() const { return int64_t(uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y)); }
	double length() const {
		const int64_t values[2] = {x, y};
		return Math::integer_norm(values, 2);
	}
	int64_t distance_squared_to(const Vector2i &p_to) const {
		const uint64_t dx = uint64_t(int64_t(p_to.x) - x);
		const uint64_t dy = uint64_t(int64_t(p_to.y) - y);
		return int64_t(dx * dx + dy * dy);
	}
	double distance_to(const Vector2i &p_to) const {
		const int64_t values[2] = {int64_t(p_to.x) - x, int64_t(p_to.y) - y};
		return Math::integer_norm(values, 2);
	}

	Vector2i sign() const { return Vector2i(SIGN(x), SIGN(y)); }
	Vector2i abs() const { return Vector2i(Math::wrap_abs(x), Math::wrap_abs(y)); }
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const {
		return Vector2i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y));
	}
	Vector2i clampi(int32_t p_min, int32_t p_max) const {
		return Vector2i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max));
	}
	Vector2i snapped(const Vector2i &p_step) const {
		return Vector2i(Math::snapped(x, p_step.x), Math::snapped(y, p_step.y));
	}
	Vector2i snappedi(int32_t p_step) const {
		return Vector2i(Math::snapped(x, p_step), Math::snapped(y, p_step));
	}
	Vector2i min(const Vector2i &p_with) const { return Vector2i(::MIN(x, p_with.x), ::MIN(y, p_with.y)); }
	Vector2i mini(int32_t p_with) const { return Vector2i(::MIN(x, p_with), ::MIN(y, p_with)); }
	Vector2i max(const Vector2i &p_with) const { return Vector2i(::MAX(x, p_with.x), ::MAX(y, p_with.y)); }
	Vector2i maxi(int32_t p_with) const { return Vector2i(::MAX(x, p_with), ::MAX(y, p_with)); }

	// Arithmetic wraps modulo 2^32. Division and remainder never trap: a zero
	// divisor component gives 0 (division) or keeps the dividend (remainder);
	// refusing a zero divisor is the caller's business.
	constexpr Vector2i operator+(const Vector2i &p_v) const { return Vector2i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y)); }
	constexpr Vector2i operator-(const Vector2i &p_v) const { return Vector2i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y)); }
	constexpr Vector2i operator*(const Vector2i &p_v) const { return Vector2i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y)); }
	constexpr Vector2i operator/(const Vector2i &p_v) const { return Vector2i(Math::div_unchecked(x, p_v.x), Math::div_unchecked(y, p_v.y)); }
	constexpr Vector2i operator%(const Vector2i &p_v) const { return Vector2i(Math::mod_unchecked(x, p_v.x), Math::mod_unchecked(y, p_v.y)); }
	constexpr Vector2i operator*(int32_t p_s) const { return Vector2i(Math::wrap_mul(x, p_s), Math::wrap_mul(y, p_s)); }
	constexpr Vector2i operator/(int32_t p_s) const { return Vector2i(Math::div_unchecked(x, p_s), Math::div_unchecked(y, p_s)); }
	constexpr Vector2i operator%(int32_t p_s) const { return Vector2i(Math::mod_unchecked(x, p_s), Math::mod_unchecked(y, p_s)); }
	constexpr Vector2i operator-() const { return Vector2i(Math::wrap_neg(x), Math::wrap_neg(y)); }
	constexpr Vector2i operator+() const { return *this; }

	Vector2i &operator+=(const Vector2i &p_v) { return *this = *this + p_v; }
	Vector2i &operator-=(const Vector2i &p_v) { return *this = *this - p_v; }
	Vector2i &operator*=(const Vector2i &p_v) { return *this = *this * p_v; }
	Vector2i &operator/=(const Vector2i &p_v) { return *this = *this / p_v; }
	Vector2i &operator%=(const Vector2i &p_v) { return *this = *this % p_v; }
	Vector2i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector2i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	Vector2i &operator%=(int32_t p_s) { return *this = *this % p_s; }

	constexpr bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
	constexpr bool operator!=(const Vector2i &p_v) const { return !(*this == p_v); }
	// Lexicographic: the first differing component decides.
	constexpr bool operator<(const Vector2i &p_v) const { return x == p_v.x ? y < p_v.y : x < p_v.x; }
	constexpr bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? y <= p_v.y : x < p_v.x; }
	constexpr bool operator>(const Vector2i &p_v) const { return x == p_v.x ? y > p_v.y : x > p_v.x; }
	constexpr bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? y >= p_v.y : x > p_v.x; }
};

constexpr Vector2i operator*(int32_t p_s, const Vector2i &p_v) {
	return p_v * p_s;
}

inline constexpr Vector2i Vector2i::ZERO{0, 0};
inline constexpr Vector2i Vector2i::ONE{1, 1};
inline constexpr Vector2i Vector2i::MIN{INT32_MIN, INT32_MIN};
inline constexpr Vector2i Vector2i::MAX{INT32_MAX, INT32_MAX};
inline constexpr Vector2i Vector2i::LEFT{-1, 0};
inline constexpr Vector2i Vector2i::RIGHT{1, 0};
inline constexpr Vector2i Vector2i::UP{0, -1};
inline constexpr Vector2i Vector2i::DOWN{0, 1};

// 8 bytes: two int32, no padding.
static_assert(sizeof(Vector2i) == 8);
static_assert(std::is_standard_layout_v<Vector2i> && std::is_trivially_copyable_v<Vector2i>);

typedef Vector2i Size2i;
typedef Vector2i Point2i;
