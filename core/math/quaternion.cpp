#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	const real_t d = p_axis.length_squared();
	if (d == 0) {
		x = y = z = w = 0;
		return;
	}
	const real_t half = p_angle * 0.5f;
	const real_t s = Math::sin(half) / Math::sqrt(d);
	x = p_axis.x * s;
	y = p_axis.y * s;
	z = p_axis.z * s;
	w = Math::cos(half);
}

Quaternion::Quaternion(const Vector3 &p_arc_from, const Vector3 &p_arc_to) {
	const Vector3 n0 = p_arc_from.normalized();
	const Vector3 n1 = p_arc_to.normalized();
	const real_t d = n0.dot(n1);
	// 1 - 2^-22: from it on the directions count as parallel or opposite.
	// Opposite directions' normalised dot product can round to exactly that,
	// leaving a cross product of pure rounding noise.
	if (Math::abs(d) >= 0.99999976f) {
		if (d >= 0) {
			return; // Same direction: the identity.
		}
		// Opposite: a half turn about any perpendicular axis.
		Vector3 axis;
		if (Math::abs(n0.x) <= Math::abs(n0.y) && Math::abs(n0.x) <= Math::abs(n0.z)) {
			axis = Vector3(0, n0.z, -n0.y);
		} else {
			axis = Vector3(-n0.z, 0, n0.x);
		}
		axis.normalize();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		const Vector3 c = n0.cross(n1);
		const real_t s = Math::sqrt((1.0f + d) * 2.0f);
		const real_t rs = 1.0f / s;
		x = c.x * rs;
		y = c.y * rs;
		z = c.z * rs;
		w = s * 0.5f;
	}
	*this *= 1.0f / Math::sqrt(length_squared());
}

Quaternion::Quaternion(const Basis &p_basis) {
	*this = p_basis.get_quaternion();
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	// YXZ order: the product of the three half-angle rotations written out.
	const real_t cy = Math::cos(p_euler.y * 0.5f);
	const real_t sy = Math::sin(p_euler.y * 0.5f);
	const real_t cx = Math::cos(p_euler.x * 0.5f);
	const real_t sx = Math::sin(p_euler.x * 0.5f);
	const real_t cz = Math::cos(p_euler.z * 0.5f);
	const real_t sz = Math::sin(p_euler.z * 0.5f);
	return Quaternion(
	    cy * sx * cz + sy * cx * sz,
	    sy * cx * cz - cy * sx * sz,
	    cy * cx * sz - sy * sx * cz,
	    cy * cx * cz + sy * sx * sz);
}

Vector3 Quaternion::get_axis() const {
	if (Math::abs(w) > 0.99999f) {
		return Vector3(x, y, z);
	}
	const real_t r = 1.0f / Math::sqrt(1.0f - w * w);
	return Vector3(x * r, y * r, z * r);
}

Quaternion Quaternion::log() const {
	const Vector3 src = get_axis() * get_angle();
	return Quaternion(src.x, src.y, src.z, 0);
}

Quaternion Quaternion::exp() const {
	const Vector3 src(x, y, z);
	const real_t theta = src.length();
	const Vector3 axis = src.normalized();
	if (double(theta) < CMP_EPSILON_D || !axis.is_normalized()) {
		return Quaternion();
	}
	return Quaternion(axis, theta);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	Quaternion to1 = p_to;
	real_t cosom = dot(p_to);
	if (cosom < 0.0f) {
		// Take the shorter way round.
		cosom = -cosom;
		to1 = -p_to;
	}
	real_t scale0;
	real_t scale1;
	if ((1.0f - cosom) > CMP_EPSILON) {
		const real_t omega = Math::safe_acos(cosom);
		const real_t sinom = Math::sin(omega);
		scale0 = real_t(Math::sin((1.0 - double(p_weight)) * double(omega)) / double(sinom));
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly equal: a linear blend avoids dividing by a vanishing sine.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(scale0 * x + scale1 * to1.x, scale0 * y + scale1 * to1.y, scale0 * z + scale1 * to1.z, scale0 * w + scale1 * to1.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	const real_t d = dot(p_to);
	if (Math::abs(d) > 0.9999f) {
		return *this;
	}
	const real_t theta = Math::safe_acos(d);
	const real_t sin_t = 1.0f / Math::sin(theta);
	const real_t new_factor = Math::sin(p_weight * theta) * sin_t;
	const real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;
	return Quaternion(inv_factor * x + new_factor * p_to.x, inv_factor * y + new_factor * p_to.y, inv_factor * z + new_factor * p_to.z, inv_factor * w + new_factor * p_to.w);
}

// Shared body of the two spherical cubics: p_cubic(from, to, pre, post)
// interpolates one log-space component.
template <typename F>
static Quaternion quaternion_spherical_cubic(const Quaternion &p_from, const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, F p_cubic) {
	// Align phases: each quaternion through its rotation basis and back.
	Quaternion from_q = Basis(p_from).get_rotation_quaternion();
	Quaternion pre_q = Basis(p_pre_a).get_rotation_quaternion();
	Quaternion to_q = Basis(p_b).get_rotation_quaternion();
	Quaternion post_q = Basis(p_post_b).get_rotation_quaternion();

	// Flip to the shortest path; the sign bit decides, so -0 counts as negative.
	if (std::signbit(from_q.dot(pre_q))) {
		pre_q = -pre_q;
	}
	const bool flip2 = std::signbit(from_q.dot(to_q));
	if (flip2) {
		to_q = -to_q;
		if (!(to_q.dot(post_q) > 0)) {
			post_q = -post_q;
		}
	} else if (std::signbit(to_q.dot(post_q))) {
		post_q = -post_q;
	}

	// Expand once in the space of from and once in the space of to; the final
	// slerp cancels the ambiguity between the two.
	auto expand = [&p_cubic](const Quaternion &p_base, const Quaternion &p_ln_from, const Quaternion &p_ln_to, const Quaternion &p_ln_pre, const Quaternion &p_ln_post) {
		const Quaternion ln(p_cubic(p_ln_from.x, p_ln_to.x, p_ln_pre.x, p_ln_post.x),
		                    p_cubic(p_ln_from.y, p_ln_to.y, p_ln_pre.y, p_ln_post.y),
		                    p_cubic(p_ln_from.z, p_ln_to.z, p_ln_pre.z, p_ln_post.z), 0);
		return p_base * ln.exp();
	};
	const Quaternion ln_zero(0, 0, 0, 0);
	const Quaternion inv_from = from_q.inverse();
	const Quaternion q1 = expand(from_q, ln_zero, (inv_from * to_q).log(), (inv_from * pre_q).log(), (inv_from * post_q).log());
	const Quaternion inv_to = to_q.inverse();
	const Quaternion q2 = expand(to_q, (inv_to * from_q).log(), ln_zero, (inv_to * pre_q).log(), (inv_to * post_q).log());
	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	return quaternion_spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight, [p_weight](real_t p_from, real_t p_to, real_t p_pre, real_t p_post) {
		return Math::cubic_interpolate(p_from, p_to, p_pre, p_post, p_weight);
	});
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return quaternion_spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight, [=](real_t p_from, real_t p_to, real_t p_pre, real_t p_post) {
		return Math::cubic_interpolate_in_time(p_from, p_to, p_pre, p_post, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	});
}

Quaternion::operator String() const {
	// Integral components without the trailing ".0": the identity reads (0, 0, 0, 1).
	return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) + ", " + String::num_real(w, false) + ")";
}
