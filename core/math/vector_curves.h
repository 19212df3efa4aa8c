#pragma once

// Per-component curves of the real vector types' interpolation methods. They
// follow the scalar rules of math_funcs.h but fix the order of every product
// and the sign of a zero time, so that a vector method gives the same bits
// whichever form calls it.

#include "core/math/math_funcs.h"

namespace VectorCurves {

// Point of the cubic Bezier curve from p_start through the two controls to
// p_end at p_t.
inline real_t bezier(real_t p_start, real_t p_control_1, real_t p_control_2, real_t p_end, real_t p_t) {
	const real_t u = 1.0f - p_t;
	return p_start * (u * u * u) + p_control_1 * (u * u) * p_t * 3.0f + p_control_2 * u * (p_t * p_t) * 3.0f + p_end * (p_t * p_t * p_t);
}

inline real_t bezier_derivative(real_t p_start, real_t p_control_1, real_t p_control_2, real_t p_end, real_t p_t) {
	const real_t u = 1.0f - p_t;
	return (p_control_1 - p_start) * 3.0f * (u * u) + (p_control_2 - p_control_1) * 6.0f * u * p_t + (p_end - p_control_2) * 3.0f * (p_t * p_t);
}

// Barry-Goldman cubic with p_from at time 0. The time starts as w * T + 0,
// so a weight of -0 runs the curve like +0 does.
inline real_t cubic_in_time(real_t p_from, real_t p_to, real_t p_pre, real_t p_post, real_t p_weight, real_t p_to_t, real_t p_pre_t, real_t p_post_t) {
	const real_t t = p_weight * p_to_t + 0.0f;
	const real_t k2 = p_to_t == 0.0f ? 0.5f : t / p_to_t;
	const real_t a1 = Math::lerp(p_pre, p_from, p_pre_t == 0.0f ? 0.0f : (t - p_pre_t) / -p_pre_t);
	const real_t a2 = Math::lerp(p_from, p_to, k2);
	const real_t a3 = Math::lerp(p_to, p_post, p_post_t - p_to_t == 0.0f ? 1.0f : (t - p_to_t) / (p_post_t - p_to_t));
	const real_t b1 = Math::lerp(a1, a2, p_to_t - p_pre_t == 0.0f ? 0.0f : (t - p_pre_t) / (p_to_t - p_pre_t));
	const real_t b2 = Math::lerp(a2, a3, p_post_t == 0.0f ? 1.0f : t / p_post_t);
	return Math::lerp(b1, b2, k2);
}

} // namespace VectorCurves
