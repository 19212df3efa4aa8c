#pragma once

// 3x3 real matrix stored as three rows; its columns are the transformed X, Y
// and Z axes. Vectors are columns (matrix * vector), so A * B applies B first.
// Nothing checks for orthonormality: the rotation extractors take any input.

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

struct [[nodiscard]] Basis {
	Vector3 rows[3] = {
	    Vector3(1, 0, 0),
	    Vector3(0, 1, 0),
	    Vector3(0, 0, 1),
	};

	constexpr Basis() = default;
	constexpr Basis(const Vector3 &p_row0, const Vector3 &p_row1, const Vector3 &p_row2)
	    : rows{p_row0, p_row1, p_row2} {}
	constexpr Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz)
	    : rows{Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz)} {}
	// Any quaternion length is accepted: the conversion divides by it.
	explicit Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Quaternion &p_quaternion, const Vector3 &p_scale) { set_quaternion_scale(p_quaternion, p_scale); }
	// The axis is used as given; a non-unit axis does not give a rotation.
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }

	// The three axes become columns 0, 1 and 2.
	static constexpr Basis from_columns(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) {
		return Basis(p_x_axis.x, p_y_axis.x, p_z_axis.x, p_x_axis.y, p_y_axis.y, p_z_axis.y, p_x_axis.z, p_y_axis.z, p_z_axis.z);
	}
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ) {
		Basis b;
		b.set_euler(p_euler, p_order);
		return b;
	}
	static constexpr Basis from_scale(const Vector3 &p_scale) {
		return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
	}
	// Looks along -Z (along +Z with p_use_model_front) with p_up as the up hint.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	operator String() const;

	const Vector3 &operator[](int p_row) const {
		DEV_ASSERT((unsigned)p_row < 3);
		return rows[p_row];
	}
	Vector3 &operator[](int p_row) {
		DEV_ASSERT((unsigned)p_row < 3);
		return rows[p_row];
	}

	Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
	void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) { *this = from_columns(p_x, p_y, p_z); }
	Vector3 get_main_diagonal() const { return Vector3(rows[0].x, rows[1].y, rows[2].z); }
	void set_zero() { rows[0] = rows[1] = rows[2] = Vector3(); }

	real_t determinant() const;
	void invert();
	Basis inverse() const;
	void transpose();
	Basis transposed() const;

	void orthonormalize();
	Basis orthonormalized() const;
	void orthogonalize();
	bool has_orthogonal_columns() const;
	bool has_orthonormal_columns() const;
	bool is_conformal() const;

	void rotate(const Vector3 &p_axis, real_t p_angle) { *this = rotated(p_axis, p_angle); }
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const { return Basis(p_axis, p_angle) * *this; }
	void rotate_local(const Vector3 &p_axis, real_t p_angle) { *this = rotated_local(p_axis, p_angle); }
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const { return *this * Basis(p_axis, p_angle); }
	void rotate(const Quaternion &p_quaternion) { *this = rotated(p_quaternion); }
	Basis rotated(const Quaternion &p_quaternion) const { return Basis(p_quaternion) * *this; }
	void rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction);

	// Parent-space scaling scales rows; local-space scaling scales columns.
	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;
	Vector3 get_scale() const;
	Vector3 get_column_lengths() const;
	real_t get_mean_row_length() const;

	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	Vector3 get_euler_normalized(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EULER_ORDER_YXZ);

	Quaternion get_quaternion() const;
	void set_quaternion(const Quaternion &p_quaternion);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);
	Quaternion get_rotation_quaternion() const;
	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;
	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);

	real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	Vector3 xform(const Vector3 &p_v) const { return Vector3(rows[0].dot(p_v), rows[1].dot(p_v), rows[2].dot(p_v)); }
	// The transpose applied: the inverse only for orthonormal bases.
	Vector3 xform_inv(const Vector3 &p_v) const { return Vector3(tdotx(p_v), tdoty(p_v), tdotz(p_v)); }

	Basis lerp(const Basis &p_to, real_t p_weight) const;
	Basis slerp(const Basis &p_to, real_t p_weight) const;

	// Diagonalizes a symmetric matrix in place; returns the accumulated rotation.
	Basis jacobi_diagonalize();
	// Rotates nine band 0-2 spherical harmonic coefficients in place.
	void rotate_spherical_harmonics(real_t *r_coefficients) const;

	bool is_equal_approx(const Basis &p_basis) const;
	bool is_finite() const { return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite(); }
	// Equal element by element, NaN matching NaN: the hashing comparison.
	bool is_identical(const Basis &p_basis) const;

	Basis operator*(const Basis &p_matrix) const;
	Basis &operator*=(const Basis &p_matrix) { return *this = *this * p_matrix; }
	Vector3 operator*(const Vector3 &p_v) const { return xform(p_v); }
	Basis operator*(real_t p_s) const { return Basis(rows[0] * p_s, rows[1] * p_s, rows[2] * p_s); }
	Basis operator/(real_t p_s) const { return Basis(rows[0] / p_s, rows[1] / p_s, rows[2] / p_s); }
	Basis &operator*=(real_t p_s) { return *this = *this * p_s; }
	Basis &operator/=(real_t p_s) { return *this = *this / p_s; }
	Basis operator+(const Basis &p_matrix) const { return Basis(rows[0] + p_matrix.rows[0], rows[1] + p_matrix.rows[1], rows[2] + p_matrix.rows[2]); }
	Basis operator-(const Basis &p_matrix) const { return Basis(rows[0] - p_matrix.rows[0], rows[1] - p_matrix.rows[1], rows[2] - p_matrix.rows[2]); }

	// Exact: -0 equals +0, NaN equals nothing.
	bool operator==(const Basis &p_matrix) const { return rows[0] == p_matrix.rows[0] && rows[1] == p_matrix.rows[1] && rows[2] == p_matrix.rows[2]; }
	bool operator!=(const Basis &p_matrix) const { return !(*this == p_matrix); }
};

// v * B applies the transpose.
inline Vector3 operator*(const Vector3 &p_v, const Basis &p_basis) {
	return p_basis.xform_inv(p_v);
}

// 36 bytes: nine floats, no padding.
static_assert(sizeof(Basis) == 36);
static_assert(std::is_standard_layout_v<Basis> && std::is_trivially_copyable_v<Basis>);
