#pragma once

// 4x4 real matrix stored as four Vector4 columns; element (row r, column c)
// is columns[c][r]. Camera builders use OpenGL clip space (x, y, z in
// [-w, w]) looking along -Z, and take fields of view in degrees.

#include "core/math/transform_3d.h"
#include "core/math/vector4.h"

struct Rect2;

template <typename T>
class Vector;

struct [[nodiscard]] Projection {
	enum Planes {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM,
	};

	Vector4 columns[4] = {
	    Vector4(1, 0, 0, 0),
	    Vector4(0, 1, 0, 0),
	    Vector4(0, 0, 1, 0),
	    Vector4(0, 0, 0, 1),
	};

	constexpr Projection() = default;
	constexpr Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w)
	    : columns{p_x, p_y, p_z, p_w} {}
	// The basis columns with w = 0, then (origin, 1).
	explicit Projection(const Transform3D &p_transform);

	explicit operator Transform3D() const;
	operator String() const;

	const Vector4 &operator[](int p_axis) const {
		DEV_ASSERT((unsigned)p_axis < 4);
		return columns[p_axis];
	}
	Vector4 &operator[](int p_axis) {
		DEV_ASSERT((unsigned)p_axis < 4);
		return columns[p_axis];
	}

	// --- Builders: the create forms start from the identity; a set form that
	// stops early leaves its matrix as it was. ---

	static Projection create_depth_correction(bool p_flip_y);
	static Projection create_light_atlas_rect(const Rect2 &p_rect);
	static Projection create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	static Projection create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	static Projection create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	static Projection create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	static Projection create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	static Projection create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	static Projection create_frustum_aspect(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);
	// Maps the box onto [-1, 1]^3.
	static Projection create_fit_aabb(const AABB &p_aabb);

	void set_identity() { *this = Projection(); }
	void set_zero();
	// Maps [-1, 1]^3 to [0, 1]^3.
	void set_unit_range_bias();
	void set_depth_correction(bool p_flip_y = true, bool p_reverse_z = true, bool p_remap_z = true);
	void set_light_atlas_rect(const Rect2 &p_rect);
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	// One eye of a stereo pair: eye 1 left, 2 right, anything else the centre.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	void set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	void set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	void set_frustum(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);

	// --- Derived matrices ---

	void adjust_perspective_znear(real_t p_new_znear);
	Projection perspective_znear_adjusted(real_t p_new_znear) const;
	void flip_y();
	Projection flipped_y() const;
	void add_jitter_offset(const Vector2 &p_offset);
	Projection jitter_offseted(const Vector2 &p_offset) const;

	// --- Camera parameters read back ---

	real_t get_z_near() const { return (columns[3].w + columns[3].z) / (columns[2].w + columns[2].z); }
	real_t get_z_far() const { return (columns[3].w - columns[3].z) / (columns[2].w - columns[2].z); }
	real_t get_aspect() const { return columns[1].y / columns[0].x; }
	// Horizontal field of view in degrees.
	real_t get_fov() const;
	// The vertical field of view (degrees) matching a horizontal one.
	static real_t get_fovy(real_t p_fovx, real_t p_aspect);
	bool is_orthogonal() const { return columns[2].w == 0.0f; }
	// Half size of the near (or far) plane.
	Vector2 get_viewport_half_extents() const;
	Vector2 get_far_plane_half_extents() const;
	int get_pixels_per_meter(int p_for_pixel_width) const;
	real_t get_lod_multiplier() const { return 2.0f / columns[0].x; }

	real_t determinant() const;
	// Gaussian elimination with partial pivoting; a singular matrix is
	// reported and left unchanged.
	void invert();
	Projection inverse() const;

	// The clip plane, normal pointing out of the frustum; zero for an unknown plane.
	Plane get_projection_plane(Planes p_plane) const;
	// The six clip planes in Planes order, carried by p_transform.
	Vector<Plane> get_projection_planes(const Transform3D &p_transform) const;
	// The eight frustum corners (far then near; left then right; top then
	// bottom), carried by p_transform.
	bool get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const;

	Vector4 xform(const Vector4 &p_vec4) const;
	Vector4 xform_inv(const Vector4 &p_vec4) const;

	// Equal element by element, NaN matching NaN: the hashing comparison.
	bool is_identical(const Projection &p_matrix) const;

	Projection operator*(const Projection &p_matrix) const;
	Vector4 operator*(const Vector4 &p_vec4) const { return xform(p_vec4); }

	// Exact: -0 equals +0, NaN equals nothing.
	bool operator==(const Projection &p_cam) const {
		return columns[0] == p_cam.columns[0] && columns[1] == p_cam.columns[1] && columns[2] == p_cam.columns[2] && columns[3] == p_cam.columns[3];
	}
	bool operator!=(const Projection &p_cam) const { return !(*this == p_cam); }
};

inline Vector4 operator*(const Vector4 &p_vec4, const Projection &p_projection) {
	return p_projection.xform_inv(p_vec4);
}

// 64 bytes: four Vector4 columns, no padding.
static_assert(sizeof(Projection) == 64);
static_assert(std::is_standard_layout_v<Projection> && std::is_trivially_copyable_v<Projection>);
