#pragma once

// Constants and small enums shared by every math value type.

#include "core/typedefs.h"

#include <limits>
#include <type_traits>

// Absolute tolerance of the approximate comparisons (and its relative form).
inline constexpr real_t CMP_EPSILON = 0.00001f;
inline constexpr double CMP_EPSILON_D = 0.00001;
// Tolerance of the normalized test on a squared length.
inline constexpr real_t UNIT_EPSILON = 0.001f;

namespace Math {
// Single-precision forms: what the value types compute with.
inline constexpr real_t PI = 3.14159265358979323846f;
inline constexpr real_t TAU = 6.28318530717958647692f;
inline constexpr real_t HALF_PI = 1.57079632679489661923f;
inline constexpr real_t SQRT12 = 0.70710678118654752440f;
inline constexpr real_t SQRT2 = 1.41421356237309504880f;
inline constexpr real_t INF = std::numeric_limits<real_t>::infinity();
inline constexpr real_t NaN = std::numeric_limits<real_t>::quiet_NaN();
// Degrees <-> radians factors in single precision.
inline constexpr real_t DEG_TO_RAD = 0.017453292f;
inline constexpr real_t RAD_TO_DEG = 57.2957763671875f; // 180 / single-precision pi

// Double-precision forms for the steps computed wide.
inline constexpr double PI_D = 3.14159265358979323846;
inline constexpr double TAU_D = 6.28318530717958647692;
inline constexpr double DEG_TO_RAD_D = 0.017453292519943295;
inline constexpr double RAD_TO_DEG_D = 57.29577951308232;
} // namespace Math

// Sides of a rectangle, in the order scripts number them.
enum Side {
	SIDE_LEFT = 0,
	SIDE_TOP = 1,
	SIDE_RIGHT = 2,
	SIDE_BOTTOM = 3,
};

// Horizontal placement of text and items, in the order scripts number them.
enum HorizontalAlignment {
	HORIZONTAL_ALIGNMENT_LEFT = 0,
	HORIZONTAL_ALIGNMENT_CENTER = 1,
	HORIZONTAL_ALIGNMENT_RIGHT = 2,
	HORIZONTAL_ALIGNMENT_FILL = 3,
};

// Order in which Euler angles compose: ABC builds RA * RB * RC. The fixed
// underlying type keeps any 32-bit value a script passes representable, so
// the decomposition can refuse it instead of reading an invalid enum.
enum EulerOrder : int32_t {
	EULER_ORDER_XYZ = 0,
	EULER_ORDER_XZY = 1,
	EULER_ORDER_YXZ = 2,
	EULER_ORDER_YZX = 3,
	EULER_ORDER_ZXY = 4,
	EULER_ORDER_ZYX = 5,
};
