#include "core/math/vector2.h"

#include "core/math/vector_curves.h"
#include "core/string/ustring.h"

void Vector2::normalize() {
	const real_t l = x * x + y * y;
	if (l != 0) {
		const real_t len = Math::sqrt(l);
		x /= len;
		y /= len;
	}
}

Vector2 Vector2::normalized() const {
	Vector2 v = *this;
	v.normalize();
	return v;
}

bool Vector2::is_normalized() const {
	const real_t l = length_squared();
	return l == 1.0f || Math::abs(l - 1.0f) < UNIT_EPSILON;
}

Vector2 Vector2::slerp(const Vector2 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	if (start_length_sq == 0.0f || end_length_sq == 0.0f) {
		// Zero length vectors have no angle, so the best we can do is lerp.
		return lerp(p_to, p_weight);
	}
	const real_t start_length = Math::sqrt(start_length_sq);
	const real_t result_length = start_length + (Math::sqrt(end_length_sq) - start_length) * p_weight;
	const real_t angle = angle_to(p_to);
	return rotated(angle * p_weight) * (result_length / start_length);
}

Vector2 Vector2::rotated(real_t p_by) const {
	const real_t sine = Math::sin(p_by);
	const real_t cosi = Math::cos(p_by);
	return Vector2(x * cosi - y * sine, x * sine + y * cosi);
}

Vector2 Vector2::cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const {
	return Vector2(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
	               Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight));
}

Vector2 Vector2::cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return Vector2(VectorCurves::cubic_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
	               VectorCurves::cubic_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
}

Vector2 Vector2::bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const {
	return Vector2(VectorCurves::bezier(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
	               VectorCurves::bezier(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
}

Vector2 Vector2::bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const {
	return Vector2(VectorCurves::bezier_derivative(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
	               VectorCurves::bezier_derivative(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
}

Vector2::operator String() const {
	return "(" + String::num_real(x) + ", " + String::num_real(y) + ")";
}
