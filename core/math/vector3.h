#pragma once

// 3D real vector: positions, directions, normals, scales, Euler angles and
// the rows of Basis. In 3D y grows upward and FORWARD is -Z; a model's front is +Z.

#include "core/math/vector2.h"
#include "core/math/vector3i.h"

struct Basis;

struct [[nodiscard]] Vector3 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	real_t x = 0;
	real_t y = 0;
	real_t z = 0;

	static const Vector3 ZERO;
	static const Vector3 ONE;
	static const Vector3 INF;
	static const Vector3 LEFT;
	static const Vector3 RIGHT;
	static const Vector3 UP;
	static const Vector3 DOWN;
	static const Vector3 FORWARD;
	static const Vector3 BACK;
	static const Vector3 MODEL_LEFT;
	static const Vector3 MODEL_RIGHT;
	static const Vector3 MODEL_TOP;
	static const Vector3 MODEL_BOTTOM;
	static const Vector3 MODEL_FRONT;
	static const Vector3 MODEL_REAR;

	constexpr Vector3() = default;
	constexpr Vector3(real_t p_x, real_t p_y, real_t p_z)
	    : x(p_x), y(p_y), z(p_z) {}
	constexpr Vector3(const Vector3i &p_v)
	    : x(real_t(p_v.x)), y(real_t(p_v.y)), z(real_t(p_v.z)) {}

	// Truncation toward zero, saturating, NaN gives 0.
	explicit operator Vector3i() const { return Vector3i(Math::real_to_int32(x), Math::real_to_int32(y), Math::real_to_int32(z)); }
	operator String() const;

	real_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned)p_axis < 3);
		return this->*AXES[p_axis];
	}
	const real_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned)p_axis < 3);
		return this->*AXES[p_axis];
	}

	// Ties: the last of equal smallest, the first of equal largest.
	// z wins unless it is above the smaller of x and y, so a NaN z gives AXIS_Z.
	Axis min_axis_index() const {
		const real_t least = x < y ? x : y;
		if (least < z) {
			return x < y ? AXIS_X : AXIS_Y;
		}
		return AXIS_Z;
	}
	Axis max_axis_index() const {
		Axis axis = AXIS_X;
		real_t most = x;
		if (y > most) {
			axis = AXIS_Y;
			most = y;
		}
		return z > most ? AXIS_Z : axis;
	}

	real_t dot(const Vector3 &p_with) const { return x * p_with.x + y * p_with.y + z * p_with.z; }
	Vector3 cross(const Vector3 &p_with) const {
		return Vector3(y * p_with.z - z * p_with.y, z * p_with.x - x * p_with.z, x * p_with.y - y * p_with.x);
	}
	Basis outer(const Vector3 &p_with) const;

	real_t length() const { return Math::sqrt(x * x + y * y + z * z); }
	real_t length_squared() const { return x * x + y * y + z * z; }
	real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }

	void normalize() {
		const real_t l = x * x + y * y + z * z;
		if (l == 0) {
			x = y = z = 0;
		} else {
			const real_t len = Math::sqrt(l);
			x /= len;
			y /= len;
			z /= len;
		}
	}
	Vector3 normalized() const {
		Vector3 v = *this;
		v.normalize();
		return v;
	}
	bool is_normalized() const {
		const real_t l = length_squared();
		return l == 1.0f || Math::abs(l - 1.0f) < UNIT_EPSILON;
	}
	Vector3 direction_to(const Vector3 &p_to) const { return (p_to - *this).normalized(); }
	Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
	Vector3 limit_length(real_t p_len = 1.0f) const { return Math::limit_length(*this, p_len); }
	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const { return Math::move_toward(*this, p_to, p_delta); }

	real_t angle_to(const Vector3 &p_to) const { return Math::atan2(cross(p_to).length(), dot(p_to)); }
	real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
		const real_t unsigned_angle = angle_to(p_to);
		return cross(p_to).dot(p_axis) < 0 ? -unsigned_angle : unsigned_angle;
	}

	// The axis is used as given; a non-unit axis also scales.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;

	Vector3 lerp(const Vector3 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
	Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const;
	Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;
	Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;

	Vector3 project(const Vector3 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }
	// Normals are not checked for unit length.
	Vector3 slide(const Vector3 &p_normal) const { return *this - p_normal * dot(p_normal); }
	Vector3 reflect(const Vector3 &p_normal) const { return p_normal * 2.0f * p_normal.dot(*this) - *this; }
	Vector3 bounce(const Vector3 &p_normal) const { return -reflect(p_normal); }

	Vector3 get_any_perpendicular() const {
		ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
		// Cross with the axis least aligned with this vector.
		if (Math::abs(x) <= Math::abs(y) && Math::abs(x) <= Math::abs(z)) {
			return Vector3(0, z, -y).normalized();
		}
		return Vector3(-z, 0, x).normalized();
	}

	Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3 sign() const { return Vector3(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
	Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
	Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
	// A NaN on either side picks the argument.
	Vector3 min(const Vector3 &p_with) const { return Vector3(::MIN(x, p_with.x), ::MIN(y, p_with.y), ::MIN(z, p_with.z)); }
	Vector3 minf(real_t p_with) const { return Vector3(::MIN(x, p_with), ::MIN(y, p_with), ::MIN(z, p_with)); }
	Vector3 max(const Vector3 &p_with) const { return Vector3(::MAX(x, p_with.x), ::MAX(y, p_with.y), ::MAX(z, p_with.z)); }
	Vector3 maxf(real_t p_with) const { return Vector3(::MAX(x, p_with), ::MAX(y, p_with), ::MAX(z, p_with)); }
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const {
		return Vector3(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z));
	}
	Vector3 clampf(real_t p_min, real_t p_max) const {
		return Vector3(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max));
	}
	Vector3 posmod(real_t p_mod) const { return Vector3(Math::posmod(x, p_mod), Math::posmod(y, p_mod), Math::posmod(z, p_mod)); }
	Vector3 posmodv(const Vector3 &p_modv) const {
		return Vector3(Math::posmod(x, p_modv.x), Math::posmod(y, p_modv.y), Math::posmod(z, p_modv.z));
	}
	Vector3 snapped(const Vector3 &p_step) const {
		return Vector3(Math::snapped(x, p_step.x), Math::snapped(y, p_step.y), Math::snapped(z, p_step.z));
	}
	Vector3 snappedf(real_t p_step) const {
		return Vector3(Math::snapped(x, p_step), Math::snapped(y, p_step), Math::snapped(z, p_step));
	}

	// Octahedral codes pack a direction into [0, 1]^2 (vertex normals and tangents).
	Vector2 octahedron_encode() const;
	static Vector3 octahedron_decode(const Vector2 &p_oct);
	// The second component also carries the sign of p_sign (a bitangent's handedness).
	Vector2 octahedron_encode_with_sign(real_t p_sign) const;
	static Vector3 octahedron_decode_with_sign(const Vector2 &p_oct, real_t &r_sign);

	bool is_equal_approx(const Vector3 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Vector3 &p_v) const {
		return Math::is_identical(x, p_v.x) && Math::is_identical(y, p_v.y) && Math::is_identical(z, p_v.z);
	}

	constexpr Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	constexpr Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	constexpr Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	constexpr Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	constexpr Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
	constexpr Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
	constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
	constexpr Vector3 operator+() const { return *this; }

	Vector3 &operator+=(const Vector3 &p_v) { return *this = *this + p_v; }
	Vector3 &operator-=(const Vector3 &p_v) { return *this = *this - p_v; }
	Vector3 &operator*=(const Vector3 &p_v) { return *this = *this * p_v; }
	Vector3 &operator/=(const Vector3 &p_v) { return *this = *this / p_v; }
	Vector3 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector3 &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact: -0 equals +0, NaN equals nothing.
	constexpr bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	constexpr bool operator!=(const Vector3 &p_v) const { return !(*this == p_v); }
	// Lexicographic; a NaN in the deciding component makes every ordering false.
	constexpr bool operator<(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z < p_v.z : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator<=(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z <= p_v.z : y < p_v.y) : x < p_v.x;
	}
	constexpr bool operator>(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z > p_v.z : y > p_v.y) : x > p_v.x;
	}
	constexpr bool operator>=(const Vector3 &p_v) const {
		return x == p_v.x ? (y == p_v.y ? z >= p_v.z : y > p_v.y) : x > p_v.x;
	}

private:
	static constexpr real_t Vector3::*AXES[3] = {&Vector3::x, &Vector3::y, &Vector3::z};
};

constexpr Vector3 operator*(real_t p_s, const Vector3 &p_v) {
	return p_v * p_s;
}

inline constexpr Vector3 Vector3::ZERO{0, 0, 0};
inline constexpr Vector3 Vector3::ONE{1, 1, 1};
inline constexpr Vector3 Vector3::INF{Math::INF, Math::INF, Math::INF};
inline constexpr Vector3 Vector3::LEFT{-1, 0, 0};
inline constexpr Vector3 Vector3::RIGHT{1, 0, 0};
inline constexpr Vector3 Vector3::UP{0, 1, 0};
inline constexpr Vector3 Vector3::DOWN{0, -1, 0};
inline constexpr Vector3 Vector3::FORWARD{0, 0, -1};
inline constexpr Vector3 Vector3::BACK{0, 0, 1};
inline constexpr Vector3 Vector3::MODEL_LEFT{1, 0, 0};
inline constexpr Vector3 Vector3::MODEL_RIGHT{-1, 0, 0};
inline constexpr Vector3 Vector3::MODEL_TOP{0, 1, 0};
inline constexpr Vector3 Vector3::MODEL_BOTTOM{0, -1, 0};
inline constexpr Vector3 Vector3::MODEL_FRONT{0, 0, 1};
inline constexpr Vector3 Vector3::MODEL_REAR{0, 0, -1};

// 12 bytes: three floats, no padding.
static_assert(sizeof(Vector3) == 12);
static_assert(std::is_standard_layout_v<Vector3> && std::is_trivially_copyable_v<Vector3>);
