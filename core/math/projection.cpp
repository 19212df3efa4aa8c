#include "core/math/projection.h"

#include "core/math/rect2.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

Projection::Projection(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	const Vector3 &o = p_transform.origin;
	columns[0] = Vector4(b.rows[0].x, b.rows[1].x, b.rows[2].x, 0);
	columns[1] = Vector4(b.rows[0].y, b.rows[1].y, b.rows[2].y, 0);
	columns[2] = Vector4(b.rows[0].z, b.rows[1].z, b.rows[2].z, 0);
	columns[3] = Vector4(o.x, o.y, o.z, 1);
}

Projection::operator Transform3D() const {
	return Transform3D(
	    columns[0].x, columns[1].x, columns[2].x,
	    columns[0].y, columns[1].y, columns[2].y,
	    columns[0].z, columns[1].z, columns[2].z,
	    columns[3].x, columns[3].y, columns[3].z);
}

// --- Builders -------------------------------------------------------------------

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;
	Projection proj;
	proj.columns[0] = Vector4(2 / (max.x - min.x), 0, 0, 0);
	proj.columns[1] = Vector4(0, 2 / (max.y - min.y), 0, 0);
	proj.columns[2] = Vector4(0, 0, 2 / (max.z - min.z), 0);
	proj.columns[3] = Vector4(-(max.x + min.x) / (max.x - min.x), -(max.y + min.y) / (max.y - min.y), -(max.z + min.z) / (max.z - min.z), 1);
	return proj;
}

void Projection::set_zero() {
	columns[0] = columns[1] = columns[2] = columns[3] = Vector4();
}

void Projection::set_unit_range_bias() {
	columns[0] = Vector4(0.5f, 0, 0, 0);
	columns[1] = Vector4(0, 0.5f, 0, 0);
	columns[2] = Vector4(0, 0, 0.5f, 0);
	columns[3] = Vector4(0.5f, 0.5f, 0.5f, 1);
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	const real_t z_scale = p_remap_z ? 0.5f : 1.0f;
	columns[0] = Vector4(1, 0, 0, 0);
	columns[1] = Vector4(0, p_flip_y ? -1 : 1, 0, 0);
	columns[2] = Vector4(0, 0, p_reverse_z ? -z_scale : z_scale, 0);
	columns[3] = Vector4(0, 0, p_remap_z ? 0.5f : 0.0f, 1);
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	columns[0] = Vector4(p_rect.size.x, 0, 0, 0);
	columns[1] = Vector4(0, p_rect.size.y, 0, 0);
	columns[2] = Vector4(0, 0, 1, 0);
	columns[3] = Vector4(p_rect.position.x, p_rect.position.y, 0, 1);
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}
	const real_t radians = real_t(double(p_fovy_degrees) * 0.5 * Math::DEG_TO_RAD_D);
	const real_t sine = Math::sin(radians);
	const real_t deltaz = p_z_far - p_z_near;
	if (deltaz == 0 || sine == 0 || p_aspect == 0) {
		return;
	}
	const real_t cotangent = Math::cos(radians) / sine;
	columns[0] = Vector4(cotangent / p_aspect, 0, 0, 0);
	columns[1] = Vector4(0, cotangent, 0, 0);
	columns[2] = Vector4(0, 0, -(p_z_near + p_z_far) / deltaz, -1);
	columns[3] = Vector4(0, 0, (p_z_near * -2) * p_z_far / deltaz, 0);
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}
	// Only the tangent is taken in double precision; the rest rounds as reals.
	const real_t ymax = real_t(Math::tan(double(p_fovy_degrees) * 0.5 * Math::DEG_TO_RAD_D)) * p_z_near;
	const real_t xmax = p_aspect * ymax;
	const real_t frustum_shift = ((p_intraocular_dist * 0.5f) * p_z_near) / p_convergence_dist;
	real_t left, right, model_translation;
	switch (p_eye) {
	case 1: // Left eye.
		left = frustum_shift - xmax;
		right = xmax + frustum_shift;
		model_translation = p_intraocular_dist * 0.5f;
		break;
	case 2: // Right eye.
		left = -xmax - frustum_shift;
		right = xmax - frustum_shift;
		model_translation = p_intraocular_dist * -0.5f;
		break;
	default: // Mono.
		left = -xmax;
		right = xmax;
		model_translation = 0;
		break;
	}
	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// Move the eye sideways by half the interocular distance.
	Projection cm;
	cm.columns[3].x = model_translation;
	*this = *this * cm;
}

void Projection::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	// Lens-relative extents of the screen halves (the display's distances
	// divided by the distance to the lens), each in double precision.
	real_t f1 = real_t(double(p_intraocular_dist) * 0.5 / double(p_display_to_lens));
	real_t f2 = real_t((double(p_display_width) - double(p_intraocular_dist)) * 0.5 / double(p_display_to_lens));
	const real_t f3 = real_t(double(p_display_width) * 0.25 / double(p_display_to_lens));

	// Oversampling widens both halves equally.
	const real_t add = ((p_oversample - 1.0f) * (f1 + f2)) * 0.5f;
	f1 += add;
	f2 += add;

	real_t left, right;
	switch (p_eye) {
	case 1:
		left = -(f2 * p_z_near);
		right = p_z_near * f1;
		break;
	case 2:
		left = -(f1 * p_z_near);
		right = p_z_near * f2;
		break;
	default:
		return;
	}
	const real_t t = (p_oversample * f3) / p_aspect;
	set_frustum(left, right, -(t * p_z_near), p_z_near * t, p_z_near, p_z_far);
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	columns[0] = Vector4(2.0f / (p_right - p_left), 0, 0, 0);
	columns[1] = Vector4(0, 2.0f / (p_top - p_bottom), 0, 0);
	columns[2] = Vector4(0, 0, -2.0f / (p_zfar - p_znear), 0);
	columns[3] = Vector4(-(p_left + p_right) / (p_right - p_left), -(p_bottom + p_top) / (p_top - p_bottom), -(p_znear + p_zfar) / (p_zfar - p_znear), 1);
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	const real_t width = p_flip_fov ? p_size : p_size * p_aspect;
	const real_t height = width / p_aspect;
	set_orthogonal(width * -0.5f, width * 0.5f, height * -0.5f, height * 0.5f, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	columns[0] = Vector4(2 * p_near / (p_right - p_left), 0, 0, 0);
	columns[1] = Vector4(0, 2 * p_near / (p_top - p_bottom), 0, 0);
	columns[2] = Vector4((p_left + p_right) / (p_right - p_left), (p_bottom + p_top) / (p_top - p_bottom), -(p_near + p_far) / (p_far - p_near), -1);
	columns[3] = Vector4(0, 0, p_near * (p_far * -2) / (p_far - p_near), 0);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_frustum(p_offset.x - p_size / 2, p_offset.x + p_size / 2, p_offset.y - p_size / p_aspect / 2, p_offset.y + p_size / p_aspect / 2, p_near, p_far);
}

// --- Derived matrices -------------------------------------------------------------

void Projection::adjust_perspective_znear(real_t p_new_znear) {
	const real_t zfar = get_z_far();
	const real_t znear = p_new_znear;
	const real_t deltaz = zfar - znear;
	columns[2].z = -(zfar + znear) / deltaz;
	columns[3].z = (znear * -2) * zfar / deltaz;
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
	Projection proj = *this;
	proj.adjust_perspective_znear(p_new_znear);
	return proj;
}

void Projection::flip_y() {
	columns[1] = -columns[1];
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.flip_y();
	return proj;
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3].x += p_offset.x;
	columns[3].y += p_offset.y;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

// --- Camera parameters read back ---------------------------------------------------

real_t Projection::get_fov() const {
	if (columns[2].x == 0) {
		return 2 * Math::atan2(1.0f, columns[0].x) * Math::RAD_TO_DEG;
	}
	// Asymmetric frustum: the two half angles differ.
	return (Math::atan2(columns[2].x + 1, columns[0].x) - Math::atan2(columns[2].x - 1, columns[0].x)) * Math::RAD_TO_DEG;
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	const double half_tan = Math::tan(double(p_fovx * Math::DEG_TO_RAD) * 0.5);
	return real_t(2 * Math::atan(half_tan * double(p_aspect)) * Math::RAD_TO_DEG_D);
}

Vector2 Projection::get_viewport_half_extents() const {
	const real_t near_w = columns[3].w - columns[2].w * get_z_near();
	return Vector2(near_w / columns[0].x, near_w / columns[1].y);
}

Vector2 Projection::get_far_plane_half_extents() const {
	const real_t far_w = columns[3].w - columns[2].w * get_z_far();
	return Vector2(far_w / columns[0].x, far_w / columns[1].y);
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	const real_t near_w = columns[3].w - columns[2].w * get_z_near();
	const real_t width = 2 * near_w / columns[0].x;
	return Math::real_to_int32(real_t(p_for_pixel_width) / width);
}

// --- Algebra --------------------------------------------------------------------------

real_t Projection::determinant() const {
	// Leibniz expansion over the 24 permutations; the sign flips with every swap
	// of the Heap's-algorithm walk.
	int perm[4] = {0, 1, 2, 3};
	int counters[4] = {0, 0, 0, 0};
	real_t sign = 1;
	real_t det = columns[0][perm[0]] * columns[1][perm[1]] * columns[2][perm[2]] * columns[3][perm[3]];
	int i = 1;
	while (i < 4) {
		if (counters[i] < i) {
			const int j = (i % 2 == 0) ? 0 : counters[i];
			SWAP(perm[j], perm[i]);
			sign = -sign;
			det += sign * columns[0][perm[0]] * columns[1][perm[1]] * columns[2][perm[2]] * columns[3][perm[3]];
			counters[i]++;
			i = 1;
		} else {
			counters[i] = 0;
			i++;
		}
	}
	return det;
}

void Projection::invert() {
	// Each row: the matrix row, then the identity row. The row pointers are
	// swapped for pivoting; the matrix is only written once everything succeeded.
	real_t wtmp[4][8];
	real_t *r0 = wtmp[0], *r1 = wtmp[1], *r2 = wtmp[2], *r3 = wtmp[3];
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			wtmp[r][c] = columns[c][r];
			wtmp[r][4 + c] = r == c ? 1 : 0;
		}
	}

	// Column 0: largest magnitude into row 0.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		SWAP(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		SWAP(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);
	real_t m1 = r1[0] / r0[0];
	real_t m2 = r2[0] / r0[0];
	real_t m3 = r3[0] / r0[0];
	for (int c = 1; c < 8; c++) {
		const real_t s = r0[c];
		if (c >= 4 && s == 0) {
			continue;
		}
		r1[c] -= m1 * s;
		r2[c] -= m2 * s;
		r3[c] -= m3 * s;
	}

	// Column 1.
	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		SWAP(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);
	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	for (int c = 2; c < 8; c++) {
		const real_t s = r1[c];
		if (c >= 4 && s == 0) {
			continue;
		}
		r2[c] -= m2 * s;
		r3[c] -= m3 * s;
	}

	// Column 2.
	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		SWAP(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);
	m3 = r3[2] / r2[2];
	for (int c = 3; c < 8; c++) {
		r3[c] -= m3 * r2[c];
	}

	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution, row 3 up to row 0.
	real_t *rows[4] = {r0, r1, r2, r3};
	for (int r = 3; r >= 0; r--) {
		real_t *row = rows[r];
		const real_t s = 1.0f / row[r];
		for (int c = 4; c < 8; c++) {
			row[c] *= s;
		}
		for (int above = r - 1; above >= 0; above--) {
			const real_t m = rows[above][r];
			for (int c = 4; c < 8; c++) {
				rows[above][c] -= row[c] * m;
			}
		}
	}

	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			columns[c][r] = rows[r][4 + c];
		}
	}
}

Projection Projection::inverse() const {
	Projection proj = *this;
	proj.invert();
	return proj;
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;
	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			real_t ab = 0;
			for (int k = 0; k < 4; k++) {
				ab += columns[k][i] * p_matrix.columns[j][k];
			}
			new_matrix.columns[j][i] = ab;
		}
	}
	return new_matrix;
}

Vector4 Projection::xform(const Vector4 &p_vec4) const {
	return columns[0] * p_vec4.x + columns[1] * p_vec4.y + columns[2] * p_vec4.z + columns[3] * p_vec4.w;
}

Vector4 Projection::xform_inv(const Vector4 &p_vec4) const {
	return Vector4(columns[0].dot(p_vec4), columns[1].dot(p_vec4), columns[2].dot(p_vec4), columns[3].dot(p_vec4));
}

bool Projection::is_identical(const Projection &p_matrix) const {
	for (int i = 0; i < 4; i++) {
		if (!columns[i].is_identical(p_matrix.columns[i])) {
			return false;
		}
	}
	return true;
}

// --- Clip planes and corners ----------------------------------------------------------

Plane Projection::get_projection_plane(Planes p_plane) const {
	const Vector4 row0(columns[0].x, columns[1].x, columns[2].x, columns[3].x);
	const Vector4 row1(columns[0].y, columns[1].y, columns[2].y, columns[3].y);
	const Vector4 row2(columns[0].z, columns[1].z, columns[2].z, columns[3].z);
	const Vector4 row3(columns[0].w, columns[1].w, columns[2].w, columns[3].w);
	Vector4 v;
	switch (p_plane) {
	case PLANE_NEAR:
		v = row3 + row2;
		break;
	case PLANE_FAR:
		v = row3 - row2;
		break;
	case PLANE_LEFT:
		v = row3 + row0;
		break;
	case PLANE_TOP:
		v = row3 - row1;
		break;
	case PLANE_RIGHT:
		v = row3 - row0;
		break;
	case PLANE_BOTTOM:
		v = row3 + row1;
		break;
	default:
		return Plane();
	}
	const Vector3 normal(v.x, v.y, v.z);
	const real_t length_sq = normal.length_squared();
	if (length_sq == 0) {
		return Plane();
	}
	const real_t length = Math::sqrt(length_sq);
	return Plane(-normal / length, v.w / length);
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Vector<Plane> planes;
	planes.resize(6);
	Plane *w = planes.ptrw();
	for (int i = 0; i < 6; i++) {
		w[i] = p_transform.xform(get_projection_plane(Planes(i)));
	}
	return planes;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	const Vector<Plane> planes = get_projection_planes(Transform3D());
	static const Planes intersections[8][3] = {
	    {PLANE_FAR, PLANE_LEFT, PLANE_TOP},
	    {PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM},
	    {PLANE_FAR, PLANE_RIGHT, PLANE_TOP},
	    {PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM},
	    {PLANE_NEAR, PLANE_LEFT, PLANE_TOP},
	    {PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM},
	    {PLANE_NEAR, PLANE_RIGHT, PLANE_TOP},
	    {PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM},
	};
	for (int i = 0; i < 8; i++) {
		Vector3 point;
		const bool res = planes[intersections[i][0]].intersect_3(planes[intersections[i][1]], planes[intersections[i][2]], &point);
		ERR_FAIL_COND_V(!res, false);
		p_8points[i] = p_transform.xform(point);
	}
	return true;
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}
