#pragma once

// 2D real vector. In 2D the y axis grows downward (UP is (0, -1)).

#include "core/math/vector2i.h"

class String;

struct [[nodiscard]] Vector2 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	real_t x = 0;
	real_t y = 0;

	static const Vector2 ZERO;
	static const Vector2 ONE;
	static const Vector2 INF;
	static const Vector2 LEFT;
	static const Vector2 RIGHT;
	static const Vector2 UP;
	static const Vector2 DOWN;

	constexpr Vector2() = default;
	constexpr Vector2(real_t p_x, real_t p_y)
	    : x(p_x), y(p_y) {}
	constexpr Vector2(const Vector2i &p_v)
	    : x(real_t(p_v.x)), y(real_t(p_v.y)) {}

	// Truncation toward zero, saturating, NaN gives 0.
	explicit operator Vector2i() const { return Vector2i(Math::real_to_int32(x), Math::real_to_int32(y)); }
	operator String() const;

	real_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned)p_axis < 2);
		return p_axis == AXIS_X ? x : y;
	}
	const real_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned)p_axis < 2);
		return p_axis == AXIS_X ? x : y;
	}

	static Vector2 from_angle(real_t p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }

	real_t angle() const { return Math::atan2(y, x); }
	real_t angle_to(const Vector2 &p_to) const { return Math::atan2(cross(p_to), dot(p_to)); }
	real_t angle_to_point(const Vector2 &p_to) const { return Math::atan2(p_to.y - y, p_to.x - x); }

	real_t dot(const Vector2 &p_with) const { return x * p_with.x + y * p_with.y; }
	real_t cross(const Vector2 &p_with) const { return x * p_with.y - y * p_with.x; }
	real_t length() const { return Math::sqrt(x * x + y * y); }
	real_t length_squared() const { return x * x + y * y; }
	real_t distance_to(const Vector2 &p_to) const { return Math::sqrt(distance_squared_to(p_to)); }
	real_t distance_squared_to(const Vector2 &p_to) const { return (x - p_to.x) * (x - p_to.x) + (y - p_to.y) * (y - p_to.y); }
	real_t aspect() const { return x / y; }

	void normalize();
	Vector2 normalized() const;
	bool is_normalized() const;
	Vector2 direction_to(const Vector2 &p_to) const { return (p_to - *this).normalized(); }
	Vector2 limit_length(real_t p_len = 1.0f) const { return Math::limit_length(*this, p_len); }
	Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const { return Math::move_toward(*this, p_to, p_delta); }

	bool is_equal_approx(const Vector2 &p_v) const { return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Vector2 &p_v) const { return Math::is_identical(x, p_v.x) && Math::is_identical(y, p_v.y); }

	Vector2 posmod(real_t p_mod) const { return Vector2(Math::posmod(x, p_mod), Math::posmod(y, p_mod)); }
	Vector2 posmodv(const Vector2 &p_modv) const { return Vector2(Math::posmod(x, p_modv.x), Math::posmod(y, p_modv.y)); }
	Vector2 project(const Vector2 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }

	Vector2 lerp(const Vector2 &p_to, real_t p_weight) const {
		return Vector2(x + (p_to.x - x) * p_weight, y + (p_to.y - y) * p_weight);
	}
	Vector2 slerp(const Vector2 &p_to, real_t p_weight) const;
	Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const;
	Vector2 cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;
	Vector2 bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;

	// Ties go to x for the largest and to y for the smallest; a NaN compares false.
	Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }

	Vector2 rotated(real_t p_by) const;
	Vector2 orthogonal() const { return Vector2(y, -x); }
	Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
	Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
	Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }

	// The normal is not checked for unit length.
	Vector2 slide(const Vector2 &p_normal) const { return *this - p_normal * dot(p_normal); }
	Vector2 bounce(const Vector2 &p_normal) const { return -reflect(p_normal); }
	Vector2 reflect(const Vector2 &p_line) const { return p_line * 2.0f * p_line.dot(*this) - *this; }

	Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
	Vector2 sign() const { return Vector2(Math::sign(x), Math::sign(y)); }
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const {
		return Vector2(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y));
	}
	Vector2 clampf(real_t p_min, real_t p_max) const { return Vector2(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max)); }
	Vector2 snapped(const Vector2 &p_step) const { return Vector2(Math::snapped(x, p_step.x), Math::snapped(y, p_step.y)); }
	Vector2 snappedf(real_t p_step) const { return Vector2(Math::snapped(x, p_step), Math::snapped(y, p_step)); }
	// A NaN on either side picks the argument.
	Vector2 min(const Vector2 &p_with) const { return Vector2(::MIN(x, p_with.x), ::MIN(y, p_with.y)); }
	Vector2 minf(real_t p_with) const { return Vector2(::MIN(x, p_with), ::MIN(y, p_with)); }
	Vector2 max(const Vector2 &p_with) const { return Vector2(::MAX(x, p_with.x), ::MAX(y, p_with.y)); }
	Vector2 maxf(real_t p_with) const { return Vector2(::MAX(x, p_with), ::MAX(y, p_with)); }

	constexpr Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	constexpr Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	constexpr Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
	constexpr Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
	constexpr Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
	constexpr Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
	constexpr Vector2 operator-() const { return Vector2(-x, -y); }
	constexpr Vector2 operator+() const { return *this; }

	Vector2 &operator+=(const Vector2 &p_v) { return *this = *this + p_v; }
	Vector2 &operator-=(const Vector2 &p_v) { return *this = *this - p_v; }
	Vector2 &operator*=(const Vector2 &p_v) { return *this = *this * p_v; }
	Vector2 &operator/=(const Vector2 &p_v) { return *this = *this / p_v; }
	Vector2 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector2 &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact: -0 equals +0, NaN equals nothing.
	constexpr bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	constexpr bool operator!=(const Vector2 &p_v) const { return !(*this == p_v); }
	// Lexicographic; a NaN in the deciding component makes every ordering false.
	constexpr bool operator<(const Vector2 &p_v) const { return x == p_v.x ? y < p_v.y : x < p_v.x; }
	constexpr bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? y <= p_v.y : x < p_v.x; }
	constexpr bool operator>(const Vector2 &p_v) const { return x == p_v.x ? y > p_v.y : x > p_v.x; }
	constexpr bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? y >= p_v.y : x > p_v.x; }
};

constexpr Vector2 operator*(real_t p_s, const Vector2 &p_v) {
	return p_v * p_s;
}

inline constexpr Vector2 Vector2::ZERO{0, 0};
inline constexpr Vector2 Vector2::ONE{1, 1};
inline constexpr Vector2 Vector2::INF{Math::INF, Math::INF};
inline constexpr Vector2 Vector2::LEFT{-1, 0};
inline constexpr Vector2 Vector2::RIGHT{1, 0};
inline constexpr Vector2 Vector2::UP{0, -1};
inline constexpr Vector2 Vector2::DOWN{0, 1};

// 8 bytes: two floats, no padding.
static_assert(sizeof(Vector2) == 8);
static_assert(std::is_standard_layout_v<Vector2> && std::is_trivially_copyable_v<Vector2>);

typedef Vector2 Size2;
typedef Vector2 Point2;
