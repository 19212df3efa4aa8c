#include "core/math/transform_2d.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_position) {
	const real_t cr = Math::cos(p_rotation);
	const real_t sr = Math::sin(p_rotation);
	x = Vector2(cr, sr);
	y = Vector2(-sr, cr);
	origin = p_position;
}

Transform2D::Transform2D(real_t p_rotation, const Size2 &p_scale, real_t p_skew, const Vector2 &p_position) {
	const real_t skewed = p_rotation + p_skew;
	x = Vector2(Math::cos(p_rotation) * p_scale.x, Math::sin(p_rotation) * p_scale.x);
	y = Vector2(-Math::sin(skewed) * p_scale.y, Math::cos(skewed) * p_scale.y);
	origin = p_position;
}

// Both inverses negate the transformed origin rather than transforming the
// negated one, as the 3D inverses do: a zero origin comes out as -0, which
// the printed form shows.
void Transform2D::invert() {
	SWAP(x.y, y.x);
	origin = -basis_xform(origin);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::invert_affine() {
	const real_t idet = 1.0f / determinant();
	const real_t xx = x.x;
	x = Vector2(y.y * idet, -x.y * idet);
	y = Vector2(-y.x * idet, xx * idet);
	origin = -basis_xform(origin);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.invert_affine();
	return inv;
}

void Transform2D::set_rotation(real_t p_rotation) {
	const Size2 s = get_scale();
	const real_t cr = Math::cos(p_rotation);
	const real_t sr = Math::sin(p_rotation);
	x = Vector2(cr, sr);
	y = Vector2(-sr, cr);
	set_scale(s);
}

Size2 Transform2D::get_scale() const {
	const real_t det_sign = Math::sign(determinant());
	return Size2(x.length(), det_sign * y.length());
}

void Transform2D::set_scale(const Size2 &p_scale) {
	x.normalize();
	y.normalize();
	x *= p_scale.x;
	y *= p_scale.y;
}

real_t Transform2D::get_skew() const {
	const real_t det_sign = Math::sign(determinant());
	return Math::safe_acos(x.normalized().dot(y.normalized() * det_sign)) - Math::HALF_PI;
}

void Transform2D::set_skew(real_t p_angle) {
	const real_t det_sign = Math::sign(determinant());
	y = det_sign * x.rotated(Math::HALF_PI + p_angle).normalized() * y.length();
}

void Transform2D::orthonormalize() {
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

bool Transform2D::is_conformal() const {
	// Rotation times uniform scale, or its mirror image.
	if (Math::is_equal_approx(x.x, y.y) && Math::is_equal_approx(x.y, -y.x)) {
		return true;
	}
	return Math::is_equal_approx(x.x, -y.y) && Math::is_equal_approx(x.y, y.x);
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	Transform2D return_trans(get_rotation(), origin);
	const Vector2 target_position = affine_inverse().xform(p_target);
	const Size2 s = get_scale();
	return_trans.set_rotation(return_trans.get_rotation() + Math::atan2(target_position.y * s.y, target_position.x * s.x));
	return return_trans;
}

// The signed angle from p_from to p_to along the shorter way round.
static real_t transform_2d_angle_difference(real_t p_from, real_t p_to) {
	const real_t difference = Math::fmod(p_to - p_from, Math::TAU);
	return Math::fmod(2.0f * difference, Math::TAU) - difference;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_weight) const {
	const real_t r1 = get_rotation();
	const real_t k1 = get_skew();
	return Transform2D(
	    r1 + transform_2d_angle_difference(r1, p_transform.get_rotation()) * p_weight,
	    get_scale().lerp(p_transform.get_scale(), p_weight),
	    k1 + transform_2d_angle_difference(k1, p_transform.get_skew()) * p_weight,
	    origin.lerp(p_transform.origin, p_weight));
}

Rect2 Transform2D::xform(const Rect2 &p_rect) const {
	const Vector2 ex = x * p_rect.size.x;
	const Vector2 ey = y * p_rect.size.y;
	const Vector2 pos = xform(p_rect.position);
	Rect2 new_rect(pos, Size2());
	new_rect.expand_to(pos + ex);
	new_rect.expand_to(pos + ey);
	new_rect.expand_to(pos + ex + ey);
	return new_rect;
}

Rect2 Transform2D::xform_inv(const Rect2 &p_rect) const {
	const Vector2 ends[4] = {
	    xform_inv(p_rect.position),
	    xform_inv(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
	    xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	    xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
	};
	Rect2 new_rect(ends[0], Size2());
	new_rect.expand_to(ends[1]);
	new_rect.expand_to(ends[2]);
	new_rect.expand_to(ends[3]);
	return new_rect;
}

Vector<Vector2> Transform2D::xform(const Vector<Vector2> &p_array) const {
	return Math::map_elements(p_array, [this](const Vector2 &p_point) { return xform(p_point); });
}

Vector<Vector2> Transform2D::xform_inv(const Vector<Vector2> &p_array) const {
	return Math::map_elements(p_array, [this](const Vector2 &p_point) { return xform_inv(p_point); });
}

Transform2D::operator String() const {
	return "[X: " + String(x) + ", Y: " + String(y) + ", O: " + String(origin) + "]";
}
