#include "core/math/transform_3d.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"

void Transform3D::invert() {
	origin = -basis.xform_inv(origin);
	basis.transpose();
}

Transform3D Transform3D::inverse() const {
	Transform3D inv = *this;
	inv.invert();
	return inv;
}

void Transform3D::affine_invert() {
	basis.invert();
	origin = -basis.xform(origin);
}

Transform3D Transform3D::affine_inverse() const {
	Transform3D inv = *this;
	inv.affine_invert();
	return inv;
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	const Basis r(p_axis, p_angle);
	return Transform3D(r * basis, r.xform(origin));
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_weight) const {
	const Quaternion q = basis.get_rotation_quaternion().slerp(p_transform.basis.get_rotation_quaternion(), p_weight);
	// Normalized by one reciprocal and four products.
	const real_t inv_length = 1.0f / q.length();
	const Quaternion rotation(q.x * inv_length, q.y * inv_length, q.z * inv_length, q.w * inv_length);
	Transform3D interp;
	interp.basis.set_quaternion_scale(rotation, basis.get_scale().lerp(p_transform.basis.get_scale(), p_weight));
	interp.origin = origin.lerp(p_transform.origin, p_weight);
	return interp;
}

Plane Transform3D::xform(const Plane &p_plane) const {
	// Normals transform by the inverse transpose, so non-uniform scale keeps
	// them perpendicular to the plane.
	const Vector3 point = xform(p_plane.normal * p_plane.d);
	const Vector3 normal = basis.inverse().xform_inv(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

Plane Transform3D::xform_inv(const Plane &p_plane) const {
	const Vector3 normal = basis.xform_inv(p_plane.normal).normalized();
	const Vector3 point = affine_inverse().xform(p_plane.normal * p_plane.d);
	return Plane(normal, normal.dot(point));
}

AABB Transform3D::xform(const AABB &p_aabb) const {
	// Per basis element only the smaller and larger product with the box's
	// extremes matter; no need to transform all eight corners.
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;
	Vector3 tmin = origin;
	Vector3 tmax = origin;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const real_t e = basis.rows[i][j] * min[j];
			const real_t f = basis.rows[i][j] * max[j];
			if (e < f) {
				tmin[i] += e;
				tmax[i] += f;
			} else {
				tmin[i] += f;
				tmax[i] += e;
			}
		}
	}
	return AABB(tmin, tmax - tmin);
}

AABB Transform3D::xform_inv(const AABB &p_aabb) const {
	const Vector3 p = p_aabb.position;
	const Vector3 e = p_aabb.position + p_aabb.size;
	const Vector3 corners[8] = {
	    Vector3(e.x, e.y, e.z),
	    Vector3(e.x, e.y, p.z),
	    Vector3(e.x, p.y, e.z),
	    Vector3(e.x, p.y, p.z),
	    Vector3(p.x, e.y, e.z),
	    Vector3(p.x, e.y, p.z),
	    Vector3(p.x, p.y, e.z),
	    Vector3(p.x, p.y, p.z),
	};
	AABB result(xform_inv(corners[0]), Vector3());
	for (int i = 1; i < 8; i++) {
		result.expand_to(xform_inv(corners[i]));
	}
	return result;
}

Vector<Vector3> Transform3D::xform(const Vector<Vector3> &p_array) const {
	return Math::map_elements(p_array, [this](const Vector3 &p_point) { return xform(p_point); });
}

Vector<Vector3> Transform3D::xform_inv(const Vector<Vector3> &p_array) const {
	return Math::map_elements(p_array, [this](const Vector3 &p_point) { return xform_inv(p_point); });
}

Transform3D::operator String() const {
	return "[X: " + String(basis.get_column(0)) + ", Y: " + String(basis.get_column(1)) + ", Z: " + String(basis.get_column(2)) + ", O: " + String(origin) + "]";
}
