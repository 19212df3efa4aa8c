// The method tables of Transform2D and Basis, bound straight to the math
// classes: every method leaves its receiver alone. Basis has three static
// constructors; the Euler order travels as an int, YXZ by default.

#include "core/math/basis.h"
#include "core/math/transform_2d.h"
#include "core/variant/variant_call.h"

static void register_builtin_transform2d_methods() {
	bind_builtin_method<&Transform2D::inverse>("inverse");
	bind_builtin_method<&Transform2D::affine_inverse>("affine_inverse");
	bind_builtin_method<&Transform2D::get_rotation>("get_rotation");
	bind_builtin_method<&Transform2D::get_origin>("get_origin");
	bind_builtin_method<&Transform2D::get_scale>("get_scale");
	bind_builtin_method<&Transform2D::get_skew>("get_skew");
	bind_builtin_method<&Transform2D::orthonormalized>("orthonormalized");
	bind_builtin_method<&Transform2D::rotated>("rotated");
	bind_builtin_method<&Transform2D::rotated_local>("rotated_local");
	bind_builtin_method<&Transform2D::scaled>("scaled");
	bind_builtin_method<&Transform2D::scaled_local>("scaled_local");
	bind_builtin_method<&Transform2D::translated>("translated");
	bind_builtin_method<&Transform2D::translated_local>("translated_local");
	bind_builtin_method<&Transform2D::determinant>("determinant");
	bind_builtin_method<static_cast<Vector2 (Transform2D::*)(const Vector2 &) const>(&Transform2D::basis_xform)>("basis_xform");
	bind_builtin_method<static_cast<Vector2 (Transform2D::*)(const Vector2 &) const>(&Transform2D::basis_xform_inv)>("basis_xform_inv");
	bind_builtin_method<&Transform2D::interpolate_with>("interpolate_with");
	bind_builtin_method<&Transform2D::is_conformal>("is_conformal");
	bind_builtin_method<&Transform2D::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Transform2D::is_finite>("is_finite");
	bind_builtin_method<&Transform2D::looking_at>("looking_at", {Vector2()});
}

static void register_builtin_basis_methods() {
	bind_builtin_method<&Basis::inverse>("inverse");
	bind_builtin_method<&Basis::transposed>("transposed");
	bind_builtin_method<&Basis::orthonormalized>("orthonormalized");
	bind_builtin_method<&Basis::determinant>("determinant");
	bind_builtin_method<static_cast<Basis (Basis::*)(const Vector3 &, real_t) const>(&Basis::rotated)>("rotated");
	bind_builtin_method<&Basis::scaled>("scaled");
	bind_builtin_method<&Basis::scaled_local>("scaled_local");
	bind_builtin_method<&Basis::get_scale>("get_scale");
	bind_builtin_method<&Basis::get_euler>("get_euler", {int64_t(EULER_ORDER_YXZ)});
	bind_builtin_method<&Basis::tdotx>("tdotx");
	bind_builtin_method<&Basis::tdoty>("tdoty");
	bind_builtin_method<&Basis::tdotz>("tdotz");
	bind_builtin_method<&Basis::slerp>("slerp");
	bind_builtin_method<&Basis::is_conformal>("is_conformal");
	bind_builtin_method<&Basis::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Basis::is_finite>("is_finite");
	bind_builtin_method<&Basis::get_rotation_quaternion>("get_rotation_quaternion");
	bind_builtin_static_method<Basis, &Basis::looking_at>("looking_at", {Vector3(0, 1, 0), false});
	bind_builtin_static_method<Basis, &Basis::from_scale>("from_scale");
	bind_builtin_static_method<Basis, &Basis::from_euler>("from_euler", {int64_t(EULER_ORDER_YXZ)});
}

void register_builtin_transform_methods() {
	register_builtin_transform2d_methods();
	register_builtin_basis_methods();
	// The 3D box, transform and projection tables live in their own unit to
	// keep each one's compile time down.
	register_builtin_aabb_transform3d_projection_methods();
}
