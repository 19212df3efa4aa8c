#include "core/math/vector3.h"

#include "core/math/basis.h"
#include "core/math/vector_curves.h"
#include "core/string/ustring.h"

Basis Vector3::outer(const Vector3 &p_with) const {
	return Basis(Vector3(x * p_with.x, x * p_with.y, x * p_with.z),
	             Vector3(y * p_with.x, y * p_with.y, y * p_with.z),
	             Vector3(z * p_with.x, z * p_with.y, z * p_with.z));
}

void Vector3::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
	// The axis-angle matrix with each product in a fixed order, so the
	// result does not depend on how a Basis would group them.
	const real_t c = Math::cos(p_angle);
	const real_t s = Math::sin(p_angle);
	const real_t t = 1.0f - c;
	const Vector3 &a = p_axis;
	const Vector3 row0(a.x * a.x + (1.0f - a.x * a.x) * c, (a.x * a.y) * t - a.z * s, (a.x * a.z) * t + a.y * s);
	const Vector3 row1((a.x * a.y) * t + a.z * s, a.y * a.y + (1.0f - a.y * a.y) * c, (a.y * a.z) * t - a.x * s);
	const Vector3 row2((a.x * a.z) * t - a.y * s, (a.y * a.z) * t + a.x * s, a.z * a.z + (1.0f - a.z * a.z) * c);
	return Vector3(row0.dot(*this), row1.dot(*this), row2.dot(*this));
}

Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	if (start_length_sq == 0.0f || end_length_sq == 0.0f) {
		// Zero length vectors have no angle, so the best we can do is lerp.
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	const real_t axis_length_sq = axis.length_squared();
	if (axis_length_sq == 0.0f) {
		// Parallel or opposite: no unique rotation axis.
		return lerp(p_to, p_weight);
	}
	const real_t axis_length = Math::sqrt(axis_length_sq);
	axis /= axis_length;
	const real_t start_length = Math::sqrt(start_length_sq);
	const real_t result_length = start_length + (Math::sqrt(end_length_sq) - start_length) * p_weight;
	const real_t angle = Math::atan2(axis_length, dot(p_to));
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

Vector3 Vector3::cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = Math::cubic_interpolate((*this)[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight);
	}
	return res;
}

Vector3 Vector3::cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = VectorCurves::cubic_in_time((*this)[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	}
	return res;
}

Vector3 Vector3::bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = VectorCurves::bezier((*this)[i], p_control_1[i], p_control_2[i], p_end[i], p_t);
	}
	return res;
}

Vector3 Vector3::bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = VectorCurves::bezier_derivative((*this)[i], p_control_1[i], p_control_2[i], p_end[i], p_t);
	}
	return res;
}

Vector2 Vector3::octahedron_encode() const {
	Vector3 n = *this;
	n /= Math::abs(n.x) + Math::abs(n.y) + Math::abs(n.z);
	Vector2 o;
	if (n.z >= 0.0f) {
		o.x = n.x;
		o.y = n.y;
	} else {
		// Fold the lower hemisphere over the diagonals.
		o.x = 1.0f - Math::abs(n.y);
		if (n.x < 0.0f) {
			o.x = -o.x;
		}
		o.y = 1.0f - Math::abs(n.x);
		if (n.y < 0.0f) {
			o.y = -o.y;
		}
	}
	o.x = o.x * 0.5f + 0.5f;
	o.y = o.y * 0.5f + 0.5f;
	return o;
}

// Unfolds a code already mapped back to [-1, 1]^2.
static Vector3 octahedron_unfold(const Vector2 &p_f) {
	Vector3 n(p_f.x, p_f.y, 1.0f - Math::abs(p_f.x) - Math::abs(p_f.y));
	const real_t t = CLAMP(-n.z, 0.0f, 1.0f);
	n.x += n.x >= 0 ? -t : t;
	n.y += n.y >= 0 ? -t : t;
	return n.normalized();
}

Vector3 Vector3::octahedron_decode(const Vector2 &p_oct) {
	return octahedron_unfold(Vector2(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f));
}

Vector2 Vector3::octahedron_encode_with_sign(real_t p_sign) const {
	Vector2 res = octahedron_encode();
	// Keep the second component off 0.5 so the sign survives; 1/32767 as a float.
	const real_t min_y = 0.000030518509f;
	res.y = ::MAX(res.y, min_y) * 0.5f + 0.5f;
	if (p_sign < 0) {
		res.y = 1.0f - res.y;
	}
	return res;
}

Vector3 Vector3::octahedron_decode_with_sign(const Vector2 &p_oct, real_t &r_sign) {
	Vector2 f(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f);
	r_sign = f.y >= 0 ? 1.0f : -1.0f;
	f.y = Math::abs(f.y) * 2.0f - 1.0f;
	return octahedron_unfold(f);
}

Vector3::operator String() const {
	return "(" + String::num_real(x) + ", " + String::num_real(y) + ", " + String::num_real(z) + ")";
}
