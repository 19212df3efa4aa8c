#pragma once

// 2D affine transform: the columns x and y (images of the unit axes) and the
// translation origin. A point p maps to x * p.x + y * p.y + origin. The
// inverse-direction transforms only transpose: exact for orthonormal bases.

#include "core/math/rect2.h"

template <typename T>
class Vector;

struct [[nodiscard]] Transform2D {
	Vector2 x = Vector2(1, 0);
	Vector2 y = Vector2(0, 1);
	Vector2 origin;

	static const Transform2D IDENTITY;
	static const Transform2D FLIP_X;
	static const Transform2D FLIP_Y;

	constexpr Transform2D() = default;
	constexpr Transform2D(const Vector2 &p_x_axis, const Vector2 &p_y_axis, const Vector2 &p_origin)
	    : x(p_x_axis), y(p_y_axis), origin(p_origin) {}
	constexpr Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy)
	    : x(p_xx, p_xy), y(p_yx, p_yy), origin(p_ox, p_oy) {}
	// Rotation in radians.
	Transform2D(real_t p_rotation, const Vector2 &p_position);
	Transform2D(real_t p_rotation, const Size2 &p_scale, real_t p_skew, const Vector2 &p_position);

	operator String() const;

	// Columns by index: 0 x, 1 y, 2 origin.
	Vector2 &operator[](int p_idx) {
		DEV_ASSERT((unsigned)p_idx < 3);
		return this->*COLUMNS[p_idx];
	}
	const Vector2 &operator[](int p_idx) const {
		DEV_ASSERT((unsigned)p_idx < 3);
		return this->*COLUMNS[p_idx];
	}

	real_t determinant() const { return x.x * y.y - x.y * y.x; }

	// Transposes the basis: the inverse of a rigid transform.
	void invert();
	Transform2D inverse() const;
	// Full inverse through the determinant (no check for a singular basis).
	void invert_affine();
	Transform2D affine_inverse() const;

	const Vector2 &get_origin() const { return origin; }
	void set_origin(const Vector2 &p_origin) { origin = p_origin; }
	real_t get_rotation() const { return Math::atan2(x.y, x.x); }
	void set_rotation(real_t p_rotation);
	// The y scale carries the determinant's sign.
	Size2 get_scale() const;
	void set_scale(const Size2 &p_scale);
	real_t get_skew() const;
	void set_skew(real_t p_angle);

	void rotate(real_t p_angle) { *this = rotated(p_angle); }
	Transform2D rotated(real_t p_angle) const { return Transform2D(p_angle, Vector2()) * *this; }
	Transform2D rotated_local(real_t p_angle) const { return *this * Transform2D(p_angle, Vector2()); }
	void scale(const Size2 &p_scale) {
		scale_without_origin(p_scale);
		origin *= p_scale;
	}
	Transform2D scaled(const Size2 &p_scale) const {
		Transform2D t = *this;
		t.scale(p_scale);
		return t;
	}
	Transform2D scaled_local(const Size2 &p_scale) const { return Transform2D(x * p_scale.x, y * p_scale.y, origin); }
	void scale_without_origin(const Size2 &p_scale) {
		x *= p_scale;
		y *= p_scale;
	}
	Transform2D translated(const Vector2 &p_offset) const { return Transform2D(x, y, origin + p_offset); }
	Transform2D translated_local(const Vector2 &p_offset) const { return Transform2D(x, y, origin + basis_xform(p_offset)); }
	void local_translate(const Vector2 &p_offset) { origin += basis_xform(p_offset); }
	void local_translate(real_t p_tx, real_t p_ty) { local_translate(Vector2(p_tx, p_ty)); }
	Transform2D without_origin() const { return Transform2D(x, y, Vector2()); }

	void orthonormalize();
	Transform2D orthonormalized() const;
	bool is_conformal() const;

	// Unit scale, same origin, turned toward the target point.
	Transform2D looking_at(const Vector2 &p_target = Vector2()) const;
	// Rotation, scale, skew and origin each interpolated, then recombined.
	Transform2D interpolate_with(const Transform2D &p_transform, real_t p_weight) const;

	Vector2 basis_xform(const Vector2 &p_vec) const { return Vector2(x.x * p_vec.x + y.x * p_vec.y, x.y * p_vec.x + y.y * p_vec.y); }
	Vector2 basis_xform_inv(const Vector2 &p_vec) const { return Vector2(x.dot(p_vec), y.dot(p_vec)); }
	Vector2 xform(const Vector2 &p_vec) const { return basis_xform(p_vec) + origin; }
	Vector2 xform_inv(const Vector2 &p_vec) const { return basis_xform_inv(p_vec - origin); }
	// Axis-aligned bounds of the transformed rectangle.
	Rect2 xform(const Rect2 &p_rect) const;
	Rect2 xform_inv(const Rect2 &p_rect) const;
	// Every point of the array, into a new array of the same size.
	Vector<Vector2> xform(const Vector<Vector2> &p_array) const;
	Vector<Vector2> xform_inv(const Vector<Vector2> &p_array) const;

	bool is_equal_approx(const Transform2D &p_transform) const {
		return x.is_equal_approx(p_transform.x) && y.is_equal_approx(p_transform.y) && origin.is_equal_approx(p_transform.origin);
	}
	bool is_finite() const { return x.is_finite() && y.is_finite() && origin.is_finite(); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Transform2D &p_transform) const {
		return x.is_identical(p_transform.x) && y.is_identical(p_transform.y) && origin.is_identical(p_transform.origin);
	}

	Transform2D operator*(const Transform2D &p_transform) const {
		return Transform2D(basis_xform(p_transform.x), basis_xform(p_transform.y), xform(p_transform.origin));
	}
	Transform2D &operator*=(const Transform2D &p_transform) { return *this = *this * p_transform; }
	Vector2 operator*(const Vector2 &p_vec) const { return xform(p_vec); }
	Rect2 operator*(const Rect2 &p_rect) const { return xform(p_rect); }
	// Every real, the origin included, scaled; no check for a zero divisor.
	Transform2D operator*(real_t p_s) const { return Transform2D(x * p_s, y * p_s, origin * p_s); }
	Transform2D operator/(real_t p_s) const { return Transform2D(x / p_s, y / p_s, origin / p_s); }
	Transform2D &operator*=(real_t p_s) { return *this = *this * p_s; }
	Transform2D &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact: -0 equals +0, NaN equals nothing.
	bool operator==(const Transform2D &p_transform) const { return x == p_transform.x && y == p_transform.y && origin == p_transform.origin; }
	bool operator!=(const Transform2D &p_transform) const { return !(*this == p_transform); }

private:
	static constexpr Vector2 Transform2D::*COLUMNS[3] = {&Transform2D::x, &Transform2D::y, &Transform2D::origin};
};

// p * t and r * t apply the transposed (inverse for orthonormal) transform.
inline Vector2 operator*(const Vector2 &p_vec, const Transform2D &p_transform) {
	return p_transform.xform_inv(p_vec);
}
inline Rect2 operator*(const Rect2 &p_rect, const Transform2D &p_transform) {
	return p_transform.xform_inv(p_rect);
}

inline constexpr Transform2D Transform2D::IDENTITY{};
inline constexpr Transform2D Transform2D::FLIP_X{Vector2(-1, 0), Vector2(0, 1), Vector2()};
inline constexpr Transform2D Transform2D::FLIP_Y{Vector2(1, 0), Vector2(0, -1), Vector2()};

// 24 bytes: three Vector2, no padding.
static_assert(sizeof(Transform2D) == 24);
static_assert(std::is_standard_layout_v<Transform2D> && std::is_trivially_copyable_v<Transform2D>);
