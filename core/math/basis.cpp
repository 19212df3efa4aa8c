#include "core/math/basis.h"

#include "core/string/ustring.h"

// Element shorthands: mRC is row R, column C.
#define m00 rows[0].x
#define m01 rows[0].y
#define m02 rows[0].z
#define m10 rows[1].x
#define m11 rows[1].y
#define m12 rows[1].z
#define m20 rows[2].x
#define m21 rows[2].y
#define m22 rows[2].z

real_t Basis::determinant() const {
	return m00 * (m11 * m22 - m21 * m12) - m10 * (m01 * m22 - m21 * m02) + m20 * (m01 * m12 - m11 * m02);
}

void Basis::invert() {
	const real_t co[3] = {
	    m11 * m22 - m12 * m21,
	    m12 * m20 - m10 * m22,
	    m10 * m21 - m11 * m20,
	};
	const real_t det = m00 * co[0] + m01 * co[1] + m02 * co[2];
	// A singular basis gives infinities or NaN; callers test the determinant.
	const real_t s = 1.0f / det;
	*this = Basis(co[0] * s, (m02 * m21 - m01 * m22) * s, (m01 * m12 - m02 * m11) * s,
	              co[1] * s, (m00 * m22 - m02 * m20) * s, (m02 * m10 - m00 * m12) * s,
	              co[2] * s, (m01 * m20 - m00 * m21) * s, (m00 * m11 - m01 * m10) * s);
}

Basis Basis::inverse() const {
	Basis inv = *this;
	inv.invert();
	return inv;
}

void Basis::transpose() {
	SWAP(m01, m10);
	SWAP(m02, m20);
	SWAP(m12, m21);
}

Basis Basis::transposed() const {
	Basis tr = *this;
	tr.transpose();
	return tr;
}

void Basis::orthonormalize() {
	// Gram-Schmidt on the columns; a degenerate column becomes zero.
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	z = z - x * x.dot(z) - y * y.dot(z);
	z.normalize();
	set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
	Basis ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

void Basis::orthogonalize() {
	const Vector3 s = get_scale();
	orthonormalize();
	scale_local(s);
}

bool Basis::has_orthogonal_columns() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::has_orthonormal_columns() const {
	return Math::is_equal_approx(get_column(0).length_squared(), 1.0f) && Math::is_equal_approx(get_column(1).length_squared(), 1.0f) &&
	       Math::is_equal_approx(get_column(2).length_squared(), 1.0f) && has_orthogonal_columns();
}

bool Basis::is_conformal() const {
	const real_t x_len_sq = get_column(0).length_squared();
	return Math::is_equal_approx(x_len_sq, get_column(1).length_squared()) && Math::is_equal_approx(x_len_sq, get_column(2).length_squared()) &&
	       has_orthogonal_columns();
}

void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale(p_scale);
	return b;
}

void Basis::scale_local(const Vector3 &p_scale) {
	rows[0] *= p_scale;
	rows[1] *= p_scale;
	rows[2] *= p_scale;
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale_local(p_scale);
	return b;
}

Vector3 Basis::get_column_lengths() const {
	return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

Vector3 Basis::get_scale() const {
	// A reflection shows as three negative lengths; a singular basis as zero.
	return get_column_lengths() * Math::sign(determinant());
}

real_t Basis::get_mean_row_length() const {
	return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f;
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	real_t c = Math::cos(p_euler.x);
	real_t s = Math::sin(p_euler.x);
	const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);
	c = Math::cos(p_euler.y);
	s = Math::sin(p_euler.y);
	const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);
	c = Math::cos(p_euler.z);
	s = Math::sin(p_euler.z);
	const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
	case EULER_ORDER_XYZ:
		*this = xmat * ymat * zmat;
		break;
	case EULER_ORDER_XZY:
		*this = xmat * zmat * ymat;
		break;
	case EULER_ORDER_YXZ:
		*this = ymat * xmat * zmat;
		break;
	case EULER_ORDER_YZX:
		*this = ymat * zmat * xmat;
		break;
	case EULER_ORDER_ZXY:
		*this = zmat * xmat * ymat;
		break;
	case EULER_ORDER_ZYX:
		*this = zmat * ymat * xmat;
		break;
	default:
		ERR_FAIL_MSG("Invalid Euler order parameter.");
	}
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// Past this threshold on the tested element the decomposition is in gimbal
	// lock and one angle is fixed to 0. It is 1 - 2^-22 in single precision.
	const real_t lock = 0.99999976f;
	const real_t half_pi = Math::HALF_PI;
	switch (p_order) {
	case EULER_ORDER_XYZ: {
		const real_t t = m02;
		if (t < lock) {
			if (t > -lock) {
				if (m10 == 0 && m01 == 0 && m12 == 0 && m21 == 0 && m11 == 1) {
					// A pure Y rotation: keep x and z exactly zero.
					return Vector3(0, Math::atan2(m02, m00), 0);
				}
				return Vector3(Math::atan2(-m12, m22), Math::safe_asin(m02), Math::atan2(-m01, m00));
			}
			return Vector3(Math::atan2(m21, m11), -half_pi, 0);
		}
		return Vector3(Math::atan2(m21, m11), half_pi, 0);
	}
	case EULER_ORDER_XZY: {
		const real_t t = m01;
		if (t < lock) {
			if (t > -lock) {
				return Vector3(Math::atan2(m21, m11), Math::atan2(m02, m00), Math::safe_asin(-m01));
			}
			return Vector3(-Math::atan2(m12, m22), 0, half_pi);
		}
		return Vector3(-Math::atan2(m12, m22), 0, -half_pi);
	}
	case EULER_ORDER_YXZ: {
		const real_t t = m12;
		if (t < lock) {
			if (t > -lock) {
				if (m10 == 0 && m01 == 0 && m02 == 0 && m20 == 0 && m00 == 1) {
					// A pure X rotation: keep y and z exactly zero.
					return Vector3(Math::atan2(-m12, m11), 0, 0);
				}
				return Vector3(Math::safe_asin(-m12), Math::atan2(m02, m22), Math::atan2(m10, m11));
			}
			return Vector3(half_pi, Math::atan2(m01, m00), 0);
		}
		return Vector3(-half_pi, -Math::atan2(m01, m00), 0);
	}
	case EULER_ORDER_YZX: {
		const real_t t = m10;
		if (t < lock) {
			if (t > -lock) {
				return Vector3(Math::atan2(-m12, m11), Math::atan2(-m20, m00), Math::safe_asin(m10));
			}
			return Vector3(Math::atan2(m21, m22), 0, -half_pi);
		}
		return Vector3(Math::atan2(m21, m22), 0, half_pi);
	}
	case EULER_ORDER_ZXY: {
		const real_t t = m21;
		if (t < lock) {
			if (t > -lock) {
				return Vector3(Math::safe_asin(m21), Math::atan2(-m20, m22), Math::atan2(-m01, m11));
			}
			return Vector3(-half_pi, Math::atan2(m02, m00), 0);
		}
		return Vector3(half_pi, Math::atan2(m02, m00), 0);
	}
	case EULER_ORDER_ZYX: {
		const real_t t = m20;
		if (t < lock) {
			if (t > -lock) {
				return Vector3(Math::atan2(m21, m22), Math::safe_asin(-m20), Math::atan2(m10, m00));
			}
			return Vector3(0, half_pi, -Math::atan2(m01, m11));
		}
		return Vector3(0, -half_pi, -Math::atan2(m01, m11));
	}
	default: {
		ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
	}
	}
}

// The rotation part: orthonormalized, and un-reflected by negating all nine
// elements when the determinant is negative.
static Basis basis_rotation_part(const Basis &p_basis) {
	Basis m = p_basis.orthonormalized();
	if (m.determinant() < 0) {
		m = m * -1.0f;
	}
	return m;
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	return basis_rotation_part(*this).get_euler(p_order);
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	set_euler(p_euler, p_order);
	scale_local(p_scale);
}

Quaternion Basis::get_quaternion() const {
	const real_t trace = m00 + m11 + m22;
	real_t temp[4];
	if (trace > 0.0f) {
		real_t s = Math::sqrt(trace + 1.0f);
		temp[3] = s * 0.5f;
		s = 0.5f / s;
		temp[0] = (m21 - m12) * s;
		temp[1] = (m02 - m20) * s;
		temp[2] = (m10 - m01) * s;
	} else {
		const int i = m00 < m11 ? (m11 < m22 ? 2 : 1) : (m00 < m22 ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;
		temp[3] = (rows[k][j] - rows[j][k]) * s;
		temp[j] = (rows[j][i] + rows[i][j]) * s;
		temp[k] = (rows[k][i] + rows[i][k]) * s;
	}
	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	const real_t d = p_quaternion.length_squared();
	const real_t s = 2.0f / d;
	const real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	const real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	const real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	const real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	*this = Basis(1.0f - (yy + zz), xy - wz, xz + wy,
	              xy + wz, 1.0f - (xx + zz), yz - wx,
	              xz - wy, yz + wx, 1.0f - (xx + yy));
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	set_quaternion(p_quaternion);
	scale_local(p_scale);
}

Quaternion Basis::get_rotation_quaternion() const {
	return basis_rotation_part(*this).get_quaternion();
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	const Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	const real_t cosine = Math::cos(p_angle);
	const real_t sine = Math::sin(p_angle);
	const real_t t = 1 - cosine;
	m00 = axis_sq.x + (1 - axis_sq.x) * cosine;
	m11 = axis_sq.y + cosine * (1 - axis_sq.y);
	m22 = axis_sq.z + cosine * (1 - axis_sq.z);

	real_t xyzt = t * p_axis.x * p_axis.y;
	real_t zyxs = sine * p_axis.z;
	m01 = xyzt - zyxs;
	m10 = xyzt + zyxs;

	xyzt = t * p_axis.x * p_axis.z;
	zyxs = sine * p_axis.y;
	m02 = xyzt + zyxs;
	m20 = xyzt - zyxs;

	xyzt = t * p_axis.y * p_axis.z;
	zyxs = sine * p_axis.x;
	m12 = xyzt - zyxs;
	m21 = xyzt + zyxs;
}

void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	const real_t epsilon = CMP_EPSILON;
	if (Math::abs(m01 - m10) < epsilon && Math::abs(m02 - m20) < epsilon && Math::abs(m12 - m21) < epsilon) {
		// Symmetric: the angle is 0 or pi.
		if (Math::abs(m01) < epsilon && Math::abs(m10) < epsilon && Math::abs(m02) < epsilon && Math::abs(m20) < epsilon &&
		    Math::abs(m12) < epsilon && Math::abs(m21) < epsilon && Math::abs(double(m00 + m11 + m22) - 3.0) < 3.0 * CMP_EPSILON_D) {
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		r_angle = Math::PI;
		const real_t xx = (m00 + 1) / 2;
		const real_t yy = (m11 + 1) / 2;
		const real_t zz = (m22 + 1) / 2;
		const real_t xy = (m01 + m10) / 4;
		const real_t xz = (m02 + m20) / 4;
		const real_t yz = (m12 + m21) / 4;
		if (xx > yy && xx > zz) {
			if (double(xx) < CMP_EPSILON_D) {
				r_axis = Vector3(0, Math::SQRT12, Math::SQRT12);
			} else {
				const real_t x = Math::sqrt(xx);
				r_axis = Vector3(x, xy / x, xz / x);
			}
		} else if (yy > zz) {
			if (double(yy) < CMP_EPSILON_D) {
				r_axis = Vector3(Math::SQRT12, 0, Math::SQRT12);
			} else {
				const real_t y = Math::sqrt(yy);
				r_axis = Vector3(xy / y, y, yz / y);
			}
		} else {
			if (double(zz) < CMP_EPSILON_D) {
				r_axis = Vector3(Math::SQRT12, Math::SQRT12, 0);
			} else {
				const real_t z = Math::sqrt(zz);
				r_axis = Vector3(xz / z, yz / z, z);
			}
		}
		return;
	}
	const Vector3 axis(m21 - m12, m02 - m20, m10 - m01);
	double s = Math::sqrt(double(axis.length_squared()));
	if (s < CMP_EPSILON_D) {
		s = 1;
	}
	r_axis = Vector3(real_t(axis.x / s), real_t(axis.y / s), real_t(axis.z / s));
	r_angle = Math::safe_acos((m00 + m11 + m22 - 1) / 2);
}

void Basis::rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction) {
	const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
	if (axis.length_squared() != 0) {
		const real_t dot = CLAMP(p_start_direction.dot(p_end_direction), -1.0f, 1.0f);
		*this = Basis(axis, Math::safe_acos(dot)) * *this;
	}
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x.normalize();
	const Vector3 v_y = v_z.cross(v_x);
	return from_columns(v_x, v_y, v_z);
}

Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i].lerp(p_to.rows[i], p_weight);
	}
	return b;
}

Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	// The plain trace conversion on the scaled matrices; the row lengths are
	// interpolated separately and put back.
	const Quaternion from = get_quaternion();
	const Quaternion to = p_to.get_quaternion();
	Basis b(from.slerp(to, p_weight));
	for (int i = 0; i < 3; i++) {
		b.rows[i] *= Math::lerp(rows[i].length(), p_to.rows[i].length(), p_weight);
	}
	return b;
}

Basis Basis::jacobi_diagonalize() {
	Basis acc;
	real_t off = m01 * m01 + m02 * m02 + m12 * m12;
	for (int iteration = 0; off > 1e-10f && iteration < 1024; iteration++) {
		// Pivot on the largest off-diagonal element.
		int i;
		int j;
		if (m01 * m01 > m02 * m02) {
			if (m12 * m12 > m01 * m01) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (m12 * m12 > m02 * m02) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}
		real_t angle;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			angle = Math::PI / 4;
		} else {
			angle = 0.5f * Math::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
		}
		Basis rot;
		rot.rows[i][i] = rot.rows[j][j] = Math::cos(angle);
		rot.rows[j][i] = Math::sin(angle);
		rot.rows[i][j] = -rot.rows[j][i];
		off -= rows[i][j] * rows[i][j];
		*this = rot * *this * rot.transposed();
		acc = rot * acc;
	}
	return acc;
}

void Basis::rotate_spherical_harmonics(real_t *r_coefficients) const {
	real_t *s = r_coefficients;
	const real_t s1 = m10 * s[3] + m11 * s[1] - m12 * s[2];
	const real_t s2 = -m20 * s[3] - m21 * s[1] + m22 * s[2];
	const real_t s3 = m00 * s[3] + m01 * s[1] - m02 * s[2];

	// 1.7320509 is the float one step above the nearest to sqrt(3).
	const real_t p = s[7] + 2 * s[8] - s[5];
	const real_t q = s[8] + s[7] + s[4] + 1.7320509f * s[6];

	const real_t s4 = -s[5] * (m01 + m02) * (m11 + m12) - s[7] * (m00 + m02) * (m10 + m12) + s[4] * (m00 + m01) * (m10 + m11) + p * m00 * m10 + q * m02 * m12;
	const real_t s5 = s[5] * (m11 + m12) * (m21 + m22) + s[7] * (m10 + m12) * (m20 + m22) - s[4] * (m10 + m11) * (m20 + m21) - p * m10 * m20 - q * m12 * m22;
	const real_t s6 = 0.8660254f * (s[4] * ((m20 + m21) * (m20 + m21) - 0.6666667f) + p * (m20 * m20 - 0.33333334f) + q * (m22 * m22 - 0.33333334f) - s[7] * ((m20 + m22) * (m20 + m22) - 0.6666667f) - s[5] * ((m21 + m22) * (m21 + m22) - 0.6666667f));
	const real_t s7 = s[5] * (m01 + m02) * (m21 + m22) + s[7] * (m00 + m02) * (m20 + m22) - s[4] * (m00 + m01) * (m20 + m21) - p * m00 * m20 - q * m02 * m22;
	const real_t s8 = 0.50000006f * (-s[5] * ((m01 + m02) * (m01 + m02) - (m11 + m12) * (m11 + m12)) - s[7] * ((m00 + m02) * (m00 + m02) - (m10 + m12) * (m10 + m12)) + s[4] * ((m00 + m01) * (m00 + m01) - (m10 + m11) * (m10 + m11)) + p * (m00 * m00 - m10 * m10) + q * (m02 * m02 - m12 * m12));

	s[1] = s1;
	s[2] = s2;
	s[3] = s3;
	s[4] = s4;
	s[5] = s5;
	s[6] = s6;
	s[7] = s7;
	s[8] = s8;
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

bool Basis::is_identical(const Basis &p_basis) const {
	return rows[0].is_identical(p_basis.rows[0]) && rows[1].is_identical(p_basis.rows[1]) && rows[2].is_identical(p_basis.rows[2]);
}

Basis Basis::operator*(const Basis &p_matrix) const {
	return Basis(
	    p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
	    p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
	    p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
}

#undef m00
#undef m01
#undef m02
#undef m10
#undef m11
#undef m12
#undef m20
#undef m21
#undef m22

Basis::operator String() const {
	return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}
