#pragma once

// Scalar rules shared by every math value type: approximate comparison,
// positive modulo, snapping, interpolation curves, saturating conversions and
// wrapping integer arithmetic. Reals are single precision unless a function
// says otherwise; the double overloads serve the steps computed wide.

#include "core/math/math_defs.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Math {

// --- Thin wrappers, so single precision stays single precision -------------

inline float sin(float p_x) {
	return std::sin(p_x);
}
inline double sin(double p_x) {
	return std::sin(p_x);
}
inline float cos(float p_x) {
	return std::cos(p_x);
}
inline double cos(double p_x) {
	return std::cos(p_x);
}
inline float tan(float p_x) {
	return std::tan(p_x);
}
inline double tan(double p_x) {
	return std::tan(p_x);
}
inline float asin(float p_x) {
	return std::asin(p_x);
}
inline double asin(double p_x) {
	return std::asin(p_x);
}
inline float acos(float p_x) {
	return std::acos(p_x);
}
inline double acos(double p_x) {
	return std::acos(p_x);
}
inline float atan(float p_x) {
	return std::atan(p_x);
}
inline double atan(double p_x) {
	return std::atan(p_x);
}
inline float atan2(float p_y, float p_x) {
	return std::atan2(p_y, p_x);
}
inline double atan2(double p_y, double p_x) {
	return std::atan2(p_y, p_x);
}
inline float sinh(float p_x) {
	return std::sinh(p_x);
}
inline double sinh(double p_x) {
	return std::sinh(p_x);
}
inline float cosh(float p_x) {
	return std::cosh(p_x);
}
inline double cosh(double p_x) {
	return std::cosh(p_x);
}
inline float tanh(float p_x) {
	return std::tanh(p_x);
}
inline double tanh(double p_x) {
	return std::tanh(p_x);
}
inline float sqrt(float p_x) {
	return std::sqrt(p_x);
}
inline double sqrt(double p_x) {
	return std::sqrt(p_x);
}
inline float cbrt(float p_x) {
	return std::cbrt(p_x);
}
inline double cbrt(double p_x) {
	return std::cbrt(p_x);
}
inline float fmod(float p_x, float p_y) {
	return std::fmod(p_x, p_y);
}
inline double fmod(double p_x, double p_y) {
	return std::fmod(p_x, p_y);
}
inline float floor(float p_x) {
	return std::floor(p_x);
}
inline double floor(double p_x) {
	return std::floor(p_x);
}
inline float ceil(float p_x) {
	return std::ceil(p_x);
}
inline double ceil(double p_x) {
	return std::ceil(p_x);
}
// Halves round away from zero.
inline float round(float p_x) {
	return std::round(p_x);
}
inline double round(double p_x) {
	return std::round(p_x);
}
inline float trunc(float p_x) {
	return std::trunc(p_x);
}
inline double trunc(double p_x) {
	return std::trunc(p_x);
}
inline float pow(float p_x, float p_y) {
	return std::pow(p_x, p_y);
}
inline double pow(double p_x, double p_y) {
	return std::pow(p_x, p_y);
}
inline float exp(float p_x) {
	return std::exp(p_x);
}
inline double exp(double p_x) {
	return std::exp(p_x);
}
inline float log(float p_x) {
	return std::log(p_x);
}
inline double log(double p_x) {
	return std::log(p_x);
}
inline float log2(float p_x) {
	return std::log2(p_x);
}
inline double log2(double p_x) {
	return std::log2(p_x);
}
inline float log10(float p_x) {
	return std::log10(p_x);
}
inline double log10(double p_x) {
	return std::log10(p_x);
}
// Clears the sign bit, so -0 and -NaN become positive too.
inline float abs(float p_x) {
	return std::fabs(p_x);
}
inline double abs(double p_x) {
	return std::fabs(p_x);
}

inline bool is_nan(float p_x) {
	return std::isnan(p_x);
}
inline bool is_nan(double p_x) {
	return std::isnan(p_x);
}
inline bool is_inf(float p_x) {
	return std::isinf(p_x);
}
inline bool is_inf(double p_x) {
	return std::isinf(p_x);
}

// Finite when the exponent bits are not all set (neither infinity nor NaN).
inline bool is_finite(float p_x) {
	return (std::bit_cast<uint32_t>(p_x) & 0x7FFFFFFFu) < 0x7F800000u;
}
inline bool is_finite(double p_x) {
	return (std::bit_cast<uint64_t>(p_x) & 0x7FFFFFFFFFFFFFFFull) < 0x7FF0000000000000ull;
}

// --- Comparison rules ---------------------------------------------------------

// Equal, or closer than a tolerance taken from the first operand alone
// (|a| * 0.00001, never below 0.00001). NaN on either side is never equal.
inline bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = CMP_EPSILON * abs(p_a);
	if (tolerance < CMP_EPSILON) {
		tolerance = CMP_EPSILON;
	}
	return abs(p_a - p_b) < tolerance;
}
inline bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = CMP_EPSILON_D * abs(p_a);
	if (tolerance < CMP_EPSILON_D) {
		tolerance = CMP_EPSILON_D;
	}
	return abs(p_a - p_b) < tolerance;
}
inline bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	return p_a == p_b || abs(p_a - p_b) < p_tolerance;
}
inline bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	return p_a == p_b || abs(p_a - p_b) < p_tolerance;
}

inline bool is_zero_approx(float p_x) {
	return abs(p_x) < CMP_EPSILON;
}
inline bool is_zero_approx(double p_x) {
	return abs(p_x) < CMP_EPSILON_D;
}

// The comparison hashing containers use: equal, or both NaN.
inline bool is_identical(float p_a, float p_b) {
	return p_a == p_b || (is_nan(p_a) && is_nan(p_b));
}
inline bool is_identical(double p_a, double p_b) {
	return p_a == p_b || (is_nan(p_a) && is_nan(p_b));
}

// 1 above zero, -1 below, 0 for zero and NaN.
inline float sign(float p_x) {
	return p_x > 0.0f ? 1.0f : (p_x < 0.0f ? -1.0f : 0.0f);
}
inline double sign(double p_x) {
	return p_x > 0.0 ? 1.0 : (p_x < 0.0 ? -1.0 : 0.0);
}

// --- Modulo, snapping, clamped inverse trigonometry -----------------------------

// Remainder carrying the divisor's sign; never returns -0. A zero divisor gives NaN.
inline float posmod(float p_x, float p_y) {
	float r = fmod(p_x, p_y);
	if ((p_y > 0.0f && r < 0.0f) || (p_y < 0.0f && r > 0.0f)) {
		r += p_y;
	}
	return r + 0.0f;
}
inline double posmod(double p_x, double p_y) {
	double r = fmod(p_x, p_y);
	if ((p_y > 0.0 && r < 0.0) || (p_y < 0.0 && r > 0.0)) {
		r += p_y;
	}
	return r + 0.0;
}

// Nearest multiple of the step, halves rounding up, computed in double
// precision. A zero step leaves the value.
inline double snapped(double p_value, double p_step) {
	if (p_step != 0.0) {
		p_value = floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}
inline float snapped(float p_value, float p_step) {
	return float(snapped(double(p_value), double(p_step)));
}

// Arc cosine of a value that rounding may have pushed past +-1.
inline float safe_acos(float p_x) {
	return p_x < -1.0f ? PI : (p_x > 1.0f ? 0.0f : acos(p_x));
}
inline double safe_acos(double p_x) {
	return p_x < -1.0 ? PI_D : (p_x > 1.0 ? 0.0 : acos(p_x));
}
inline float safe_asin(float p_x) {
	return p_x < -1.0f ? -HALF_PI : (p_x > 1.0f ? HALF_PI : asin(p_x));
}
inline double safe_asin(double p_x) {
	return p_x < -1.0 ? -PI_D * 0.5 : (p_x > 1.0 ? PI_D * 0.5 : asin(p_x));
}

inline float deg_to_rad(float p_y) {
	return p_y * DEG_TO_RAD;
}
inline double deg_to_rad(double p_y) {
	return p_y * DEG_TO_RAD_D;
}
inline float rad_to_deg(float p_y) {
	return p_y * RAD_TO_DEG;
}
inline double rad_to_deg(double p_y) {
	return p_y * RAD_TO_DEG_D;
}

// --- Interpolation curves -------------------------------------------------------

inline float lerp(float p_from, float p_to, float p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}
inline double lerp(double p_from, double p_to, double p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}

// Catmull-Rom style cubic through p_from (t = 0) and p_to (t = 1), shaped by
// the neighbours p_pre and p_post.
template <typename T>
inline T cubic_interpolate(T p_from, T p_to, T p_pre, T p_post, T p_weight) {
	const T t2 = p_weight * p_weight;
	const T t3 = t2 * p_weight;
	return T(0.5) * (T(2) * p_from + (p_to - p_pre) * p_weight + (T(2) * p_pre - T(5) * p_from + T(4) * p_to - p_post) * t2 + (-p_pre + T(3) * p_from - T(3) * p_to + p_post) * t3);
}

// Barry-Goldman form of the cubic with the times of p_to, p_pre and p_post
// (p_from sits at time 0). Every division is guarded by an exact zero test.
template <typename T>
inline T cubic_interpolate_in_time(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t, T p_post_t) {
	const T t = p_to_t * p_weight;
	const T f_a2 = p_to_t == T(0) ? T(0.5) : t / p_to_t;
	const T a1 = p_pre + (p_from - p_pre) * (p_pre_t == T(0) ? T(0) : (t - p_pre_t) / -p_pre_t);
	const T a2 = p_from + (p_to - p_from) * f_a2;
	const T a3 = p_to + (p_post - p_to) * (p_post_t - p_to_t == T(0) ? T(1) : (t - p_to_t) / (p_post_t - p_to_t));
	const T b1 = a1 + (a2 - a1) * (p_to_t - p_pre_t == T(0) ? T(0) : (t - p_pre_t) / (p_to_t - p_pre_t));
	const T b2 = a2 + (a3 - a2) * (p_post_t == T(0) ? T(1) : t / p_post_t);
	return b1 + (b2 - b1) * f_a2;
}

template <typename T>
inline T bezier_interpolate(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T s = T(1) - p_t;
	const T s2 = s * s;
	const T s3 = s2 * s;
	const T t2 = p_t * p_t;
	const T t3 = t2 * p_t;
	return p_start * s3 + T(3) * p_control_1 * s2 * p_t + T(3) * p_control_2 * s * t2 + p_end * t3;
}

template <typename T>
inline T bezier_derivative(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T s = T(1) - p_t;
	return T(3) * (p_control_1 - p_start) * s * s + T(6) * (p_control_2 - p_control_1) * s * p_t + T(3) * (p_end - p_control_2) * p_t * p_t;
}

// --- Conversions from reals to integers -------------------------------------------

// Truncates toward zero, saturates at the bounds of I; NaN gives 0. A plain
// cast is undefined for values out of range, so every real-to-integer
// conversion goes through here. -min (2^31 or 2^63) is exact as a double,
// unlike max at 64 bits, so it marks the overflow.
template <typename I>
constexpr I real_to_int_clamped(double p_value) {
	constexpr I min = std::numeric_limits<I>::min();
	constexpr double limit = -double(min);
	if (p_value != p_value) {
		return 0;
	}
	if (p_value >= limit) {
		return std::numeric_limits<I>::max();
	}
	if (p_value <= -limit) {
		return min;
	}
	return I(p_value);
}

constexpr int32_t real_to_int32(double p_value) {
	return real_to_int_clamped<int32_t>(p_value);
}
constexpr int64_t real_to_int64(double p_value) {
	return real_to_int_clamped<int64_t>(p_value);
}

// --- Wrapping 32-bit integer arithmetic ---------------------------------------
// Signed overflow is undefined in C++, so the integer vectors compute in
// unsigned and convert back (modulo 2^32, well defined since C++20).

constexpr int32_t wrap_add(int32_t p_a, int32_t p_b) {
	return int32_t(uint32_t(p_a) + uint32_t(p_b));
}
constexpr int32_t wrap_sub(int32_t p_a, int32_t p_b) {
	return int32_t(uint32_t(p_a) - uint32_t(p_b));
}
constexpr int32_t wrap_mul(int32_t p_a, int32_t p_b) {
	return int32_t(uint32_t(p_a) * uint32_t(p_b));
}
constexpr int32_t wrap_neg(int32_t p_a) {
	return int32_t(0u - uint32_t(p_a));
}
// |a| with INT32_MIN staying INT32_MIN.
constexpr int32_t wrap_abs(int32_t p_a) {
	return p_a < 0 ? wrap_neg(p_a) : p_a;
}

// Truncating division that never traps: a zero divisor gives 0 and
// INT32_MIN / -1 gives INT32_MIN. Callers that must refuse a zero divisor test it first.
constexpr int32_t div_unchecked(int32_t p_a, int32_t p_b) {
	if (p_b == 0) {
		return 0;
	}
	if (p_b == -1) {
		return wrap_neg(p_a);
	}
	return p_a / p_b;
}
// Remainder with the dividend's sign that never traps: a zero divisor keeps
// the dividend and INT32_MIN % -1 gives 0.
constexpr int32_t mod_unchecked(int32_t p_a, int32_t p_b) {
	if (p_b == 0) {
		return p_a;
	}
	if (p_b == -1) {
		return 0;
	}
	return p_a % p_b;
}

// Nearest multiple of an integer step (halves up), in double precision,
// saturated back into 32 bits. A zero step leaves the value.
inline int32_t snapped(int32_t p_value, int32_t p_step) {
	if (p_step == 0) {
		return p_value;
	}
	return real_to_int32(snapped(double(p_value), double(p_step)));
}

// --- Shared real-vector rules ---------------------------------------------------

// Scales a vector down to p_len when it is longer; a zero vector (or a NaN
// limit) leaves it unchanged.
template <typename V>
inline V limit_length(const V &p_v, real_t p_len) {
	const real_t l2 = p_v.length_squared();
	V v = p_v;
	if (l2 > 0) {
		const real_t l = sqrt(l2);
		if (p_len < l) {
			v /= l;
			v *= p_len;
		}
	}
	return v;
}

// Steps from p_from toward p_to by p_delta; lands exactly on the target when
// within reach, when nearly there, or when the distance is NaN.
template <typename V>
inline V move_toward(const V &p_from, const V &p_to, real_t p_delta) {
	const V vd = p_to - p_from;
	const real_t len = vd.length();
	if (len <= p_delta || len < CMP_EPSILON || is_nan(len)) {
		return p_to;
	}
	return p_from + vd / len * p_delta;
}

// Slab clipping of the segment p_from -> p_to against the box spanning
// p_position to p_position + p_size, over the first p_axes components. On a
// hit writes the entry point and the entry face's normal (zero when the
// segment starts inside), each only when asked for; a miss writes nothing.
template <typename V>
bool clip_segment_to_box(const V &p_position, const V &p_size, const V &p_from, const V &p_to, int p_axes, V *r_point, V *r_normal) {
	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;
	for (int i = 0; i < p_axes; i++) {
		const real_t seg_from = p_from[i];
		const real_t seg_to = p_to[i];
		const real_t box_begin = p_position[i];
		const real_t box_end = box_begin + p_size[i];
		real_t cmin, cmax, csign;
		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = seg_from < box_begin ? (box_begin - seg_from) / length : 0;
			cmax = seg_to > box_end ? (box_end - seg_from) / length : 1;
			csign = -1;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = seg_from > box_end ? (box_end - seg_from) / length : 0;
			cmax = seg_to < box_begin ? (box_begin - seg_from) / length : 1;
			csign = 1;
		}
		if (cmin > min) {
			min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}
	if (r_normal) {
		V normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_point) {
		*r_point = p_from + (p_to - p_from) * min;
	}
	return true;
}

// A new array (Vector-like: size, resize, ptr, ptrw) holding p_map of each element.
template <typename C, typename F>
C map_elements(const C &p_array, F p_map) {
	C result;
	result.resize(p_array.size());
	const auto *r = p_array.ptr();
	auto *w = result.ptrw();
	for (decltype(p_array.size()) i = 0; i < p_array.size(); i++) {
		w[i] = p_map(r[i]);
	}
	return result;
}

// Square root of the sum of squares of up to four integers (components, or
// 64-bit differences of int32 components), exact beyond 2^64: the squares are
// summed with a carry instead of wrapping in 64 bits.
double integer_norm(const int64_t *p_values, int p_count);

// IEEE binary16 <-> binary32: the half is decoded exactly; encoding cuts
// the low fraction bits, sends magnitudes below 2^-14 to +0 and from 2^16
// on to infinity (NaN keeps all fraction bits set). Half files and byte
// arrays written so far rely on exactly this.
float half_to_float(uint16_t p_half);
uint16_t float_to_half(float p_value);

} // namespace Math

// --- Global random generator and scalar operations -------------------------------
// The process-wide PCG32 generator (started with the default seed and stream)
// behind the script utility functions and engine code; a small lock keeps it
// consistent when threads share it. Implemented in random_pcg.cpp.

namespace Math {

void seed(uint64_t p_seed);
// Reseeds from the system clock and the microsecond tick counter.
void randomize();
// One raw 32-bit output of the global generator.
uint32_t rand();
// The first output of a generator seeded with p_seed on the default stream;
// the global generator is not touched.
uint32_t rand_from_seed(uint64_t p_seed);
// Uniform between the bounds (either order; integers include both ends).
double random(double p_from, double p_to);
float random(float p_from, float p_to);
int32_t random(int32_t p_from, int32_t p_to);
// Normally distributed, from two double-precision unit draws.
double randfn(double p_mean, double p_deviation);

// Easing of p_x clamped to [0, 1]: curve > 1 eases in, 0..1 eases out,
// negative curves ease in and out; 0 or NaN gives 0.
inline double ease(double p_x, double p_curve) {
	if (p_x < 0.0) {
		p_x = 0.0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_curve > 0.0) {
		if (p_curve < 1.0) {
			return 1.0 - std::pow(1.0 - p_x, 1.0 / p_curve);
		}
		return std::pow(p_x, p_curve);
	} else if (p_curve < 0.0) {
		if (p_x < 0.5) {
			return std::pow(p_x * 2.0, -p_curve) * 0.5;
		}
		return (1.0 - std::pow(1.0 - (p_x - 0.5) * 2.0, -p_curve)) * 0.5 + 0.5;
	}
	return 0.0;
}

// Number of decimals a step needs (0 to 9). A step whose magnitude has no
// 32-bit integer part (2^31 or more, infinite or NaN) gives 0.
inline int step_decimals(double p_step) {
	static constexpr int MAX_DECIMALS = 10;
	static constexpr double thresholds[MAX_DECIMALS] = {
	    0.9999, 0.09999, 0.009999, 0.0009999, 0.00009999, 0.000009999,
	    0.0000009999, 0.00000009999, 0.000000009999, 0.0000000009999};
	const double magnitude = std::fabs(p_step);
	if (!(magnitude < 2147483648.0)) {
		return 0;
	}
	const double fraction = magnitude - double(int32_t(magnitude));
	for (int i = 0; i < MAX_DECIMALS; i++) {
		if (fraction >= thresholds[i]) {
			return i;
		}
	}
	return 0;
}

// As step_decimals, but 16 for steps below 1e-13 (negative ones included).
inline int range_step_decimals(double p_step) {
	if (p_step < 1e-13) {
		return 16;
	}
	return step_decimals(p_step);
}

} // namespace Math
