#pragma once

// 3D affine transform: a Basis (rotation, scale, shear) then an origin.
// A * B applies B first. xform_inv only transposes the basis: exact for
// orthonormal bases; affine_inverse() is the general inverse.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"

template <typename T>
class Vector;

struct [[nodiscard]] Transform3D {
	Basis basis;
	Vector3 origin;

	constexpr Transform3D() = default;
	constexpr Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3())
	    : basis(p_basis), origin(p_origin) {}
	// The three axes become the basis columns.
	constexpr Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin)
	    : basis(Basis::from_columns(p_x, p_y, p_z)), origin(p_origin) {}
	constexpr Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz)
	    : basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz), origin(p_ox, p_oy, p_oz) {}

	operator String() const;

	// The inverse of a rigid transform (transposed basis).
	void invert();
	Transform3D inverse() const;
	// The general inverse by cofactors (no check of the determinant).
	void affine_invert();
	Transform3D affine_inverse() const;

	// Parent-space forms multiply on the left, local forms on the right.
	void rotate(const Vector3 &p_axis, real_t p_angle) { *this = rotated(p_axis, p_angle); }
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const { return Transform3D(basis.rotated_local(p_axis, p_angle), origin); }
	void scale(const Vector3 &p_scale) {
		basis.scale(p_scale);
		origin *= p_scale;
	}
	Transform3D scaled(const Vector3 &p_scale) const {
		Transform3D t = *this;
		t.scale(p_scale);
		return t;
	}
	Transform3D scaled_local(const Vector3 &p_scale) const { return Transform3D(basis.scaled_local(p_scale), origin); }
	Transform3D translated(const Vector3 &p_offset) const { return Transform3D(basis, origin + p_offset); }
	void translate_local(const Vector3 &p_offset) { origin += basis.xform(p_offset); }
	void translate_local(real_t p_tx, real_t p_ty, real_t p_tz) { translate_local(Vector3(p_tx, p_ty, p_tz)); }
	Transform3D translated_local(const Vector3 &p_offset) const { return Transform3D(basis, origin + basis.xform(p_offset)); }

	void orthonormalize() { basis.orthonormalize(); }
	Transform3D orthonormalized() const { return Transform3D(basis.orthonormalized(), origin); }
	void orthogonalize() { basis.orthogonalize(); }

	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const {
		return Transform3D(Basis::looking_at(p_target - origin, p_up, p_use_model_front), origin);
	}
	void place_looking_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) {
		basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
		origin = p_eye;
	}
	// Signed scale, rotation and origin each interpolated, then recombined.
	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_weight) const;

	Vector3 xform(const Vector3 &p_vector) const { return basis.xform(p_vector) + origin; }
	Vector3 xform_inv(const Vector3 &p_vector) const { return basis.xform_inv(p_vector - origin); }
	Plane xform(const Plane &p_plane) const;
	Plane xform_inv(const Plane &p_plane) const;
	// Tightest axis-aligned box around the transformed box.
	AABB xform(const AABB &p_aabb) const;
	AABB xform_inv(const AABB &p_aabb) const;
	Vector<Vector3> xform(const Vector<Vector3> &p_array) const;
	Vector<Vector3> xform_inv(const Vector<Vector3> &p_array) const;

	bool is_equal_approx(const Transform3D &p_transform) const {
		return basis.is_equal_approx(p_transform.basis) && origin.is_equal_approx(p_transform.origin);
	}
	bool is_finite() const { return basis.is_finite() && origin.is_finite(); }
	// Equal component by component, NaN matching NaN: the hashing comparison.
	bool is_identical(const Transform3D &p_transform) const {
		return basis.is_identical(p_transform.basis) && origin.is_identical(p_transform.origin);
	}

	Transform3D &operator*=(const Transform3D &p_transform) {
		origin = origin + basis.xform(p_transform.origin);
		basis = basis * p_transform.basis;
		return *this;
	}
	Transform3D operator*(const Transform3D &p_transform) const {
		Transform3D t = *this;
		t *= p_transform;
		return t;
	}
	Vector3 operator*(const Vector3 &p_vector) const { return xform(p_vector); }
	Plane operator*(const Plane &p_plane) const { return xform(p_plane); }
	AABB operator*(const AABB &p_aabb) const { return xform(p_aabb); }
	// All twelve reals scaled, no check for a zero divisor.
	Transform3D operator*(real_t p_s) const { return Transform3D(basis * p_s, origin * p_s); }
	Transform3D operator/(real_t p_s) const { return Transform3D(basis / p_s, origin / p_s); }
	Transform3D &operator*=(real_t p_s) { return *this = *this * p_s; }
	Transform3D &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact: -0 equals +0, NaN equals nothing.
	bool operator==(const Transform3D &p_transform) const { return basis == p_transform.basis && origin == p_transform.origin; }
	bool operator!=(const Transform3D &p_transform) const { return !(*this == p_transform); }
};

// v * T, plane * T and box * T carry the value back through the transform.
inline Vector3 operator*(const Vector3 &p_vector, const Transform3D &p_transform) {
	return p_transform.xform_inv(p_vector);
}
inline Plane operator*(const Plane &p_plane, const Transform3D &p_transform) {
	return p_transform.xform_inv(p_plane);
}
inline AABB operator*(const AABB &p_aabb, const Transform3D &p_transform) {
	return p_transform.xform_inv(p_aabb);
}

// 48 bytes: a Basis (36) and a Vector3 (12), no padding.
static_assert(sizeof(Transform3D) == 48);
static_assert(std::is_standard_layout_v<Transform3D> && std::is_trivially_copyable_v<Transform3D>);
