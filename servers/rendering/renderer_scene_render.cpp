#include "servers/rendering/renderer_scene_render.h"

void RendererSceneRender::CameraData::set_camera(const Transform3D &p_transform, const Projection &p_projection, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, const Vector2 &p_taa_jitter, float p_taa_frame_count, uint32_t p_visible_layers) {
	view_count = 1;
	is_orthogonal = p_is_orthogonal;
	is_frustum = p_is_frustum;
	vaspect = p_vaspect;
	visible_layers = p_visible_layers;
	main_transform = p_transform;
	main_projection = p_projection;
	view_offset[0] = Transform3D();
	view_projection[0] = p_projection;
	taa_jitter = p_taa_jitter;
	taa_frame_count = p_taa_frame_count;
}

static Vector3 _normalize_or_zero(const Vector3 &p_v) {
	const real_t len_sq = p_v.length_squared();
	return len_sq == 0 ? Vector3() : p_v / Math::sqrt(len_sq);
}

// The inverse of a transform whose basis is orthonormal: a transpose.
static Transform3D _orthonormal_inverse(const Transform3D &p_transform) {
	const Basis b = p_transform.basis.transposed();
	return Transform3D(b, -(b.xform(p_transform.origin)));
}

void RendererSceneRender::CameraData::set_multiview_camera(uint32_t p_view_count, const Transform3D *p_transforms, const Projection *p_projections, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, uint32_t p_visible_layers) {
	ERR_FAIL_COND_MSG(p_view_count != 2, "Incorrect view count for stereoscopic view");

	view_count = p_view_count;
	is_orthogonal = p_is_orthogonal;
	is_frustum = p_is_frustum;
	visible_layers = p_visible_layers;
	vaspect = p_vaspect;

	const Vector<Plane> planes[2] = {
	    p_projections[0].get_projection_planes(p_transforms[0]),
	    p_projections[1].get_projection_planes(p_transforms[1]),
	};

	// One frustum holding both eyes: the outer side planes of the two.
	const Vector3 a = planes[0][Projection::PLANE_LEFT].normal;
	const Vector3 b = planes[1][Projection::PLANE_RIGHT].normal;
	const Vector3 z = _normalize_or_zero(a + b);
	const Vector3 up = _normalize_or_zero(a.cross(b));
	const Vector3 x = _normalize_or_zero(up.cross(z));
	const Vector3 y = _normalize_or_zero(z.cross(x));
	main_transform.basis.set_columns(x, y, z);

	const Plane horizon(y, p_transforms[0].origin);
	ERR_FAIL_COND_MSG(!horizon.intersect_3(planes[0][Projection::PLANE_LEFT], planes[1][Projection::PLANE_RIGHT], &main_transform.origin), "Can't determine camera origin");

	const Plane &far0 = planes[0][Projection::PLANE_FAR];
	const Plane &far1 = planes[1][Projection::PLANE_FAR];
	const Vector3 far_center = (far0.normal * far0.d + far1.normal * far1.d) * 0.5f;
	const Plane far_plane(-z, far_center);

	Vector3 other;

	Vector3 top_left;
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_LEFT], planes[0][Projection::PLANE_TOP], &top_left), "Can't determine left camera far/left/top vector");
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_LEFT], planes[1][Projection::PLANE_TOP], &other), "Can't determine right camera far/left/top vector");
	if (y.dot(top_left) < y.dot(other)) {
		top_left = other;
	}

	Vector3 bottom_left;
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_LEFT], planes[0][Projection::PLANE_BOTTOM], &bottom_left), "Can't determine left camera far/left/bottom vector");
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_LEFT], planes[1][Projection::PLANE_BOTTOM], &other), "Can't determine right camera far/left/bottom vector");
	if (y.dot(other) < y.dot(bottom_left)) {
		bottom_left = other;
	}

	Vector3 top_right;
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_RIGHT], planes[0][Projection::PLANE_TOP], &top_right), "Can't determine left camera far/right/top vector");
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_RIGHT], planes[1][Projection::PLANE_TOP], &other), "Can't determine right camera far/right/top vector");
	if (y.dot(top_right) < y.dot(other)) {
		top_right = other;
	}

	Vector3 bottom_right;
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_RIGHT], planes[0][Projection::PLANE_BOTTOM], &bottom_right), "Can't determine left camera far/right/bottom vector");
	ERR_FAIL_COND_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_RIGHT], planes[1][Projection::PLANE_BOTTOM], &other), "Can't determine right camera far/right/bottom vector");
	if (y.dot(other) < y.dot(bottom_right)) {
		bottom_right = other;
	}

	const Vector3 o = main_transform.origin;
	const Plane top(_normalize_or_zero((o - top_right).cross(o - top_left)), o);
	const Plane bottom(_normalize_or_zero((o - bottom_right).cross(o - bottom_left)), o);

	const real_t near_d = MAX(-z.dot(p_transforms[0].origin), -z.dot(p_transforms[1].origin));
	const Plane near_plane(-z, near_d);

	Vector3 min_vec;
	ERR_FAIL_COND_MSG(!near_plane.intersect_3(bottom, planes[0][Projection::PLANE_LEFT], &min_vec), "Can't determine left camera near/left/bottom vector");
	ERR_FAIL_COND_MSG(!near_plane.intersect_3(bottom, planes[1][Projection::PLANE_LEFT], &other), "Can't determine right camera near/left/bottom vector");
	if (x.dot(other) < x.dot(min_vec)) {
		min_vec = other;
	}

	Vector3 max_vec;
	ERR_FAIL_COND_MSG(!near_plane.intersect_3(top, planes[0][Projection::PLANE_RIGHT], &max_vec), "Can't determine left camera near/right/top vector");
	ERR_FAIL_COND_MSG(!near_plane.intersect_3(top, planes[1][Projection::PLANE_RIGHT], &other), "Can't determine right camera near/right/top vector");
	if (x.dot(max_vec) < x.dot(other)) {
		max_vec = other;
	}

	const real_t e = -z.dot(o);
	const real_t left = x.dot(min_vec) - x.dot(o);
	const real_t right = x.dot(max_vec) - x.dot(o);
	const real_t bottom_d = y.dot(min_vec) - y.dot(o);
	const real_t top_d = y.dot(max_vec) - y.dot(o);
	const real_t z_near = near_plane.d - e;
	const real_t z_far = far_plane.d - e;
	main_projection.set_frustum(left, right, bottom_d, top_d, z_near, z_far);

	const Transform3D inv = _orthonormal_inverse(main_transform);
	for (uint32_t v = 0; v < 2; v++) {
		view_offset[v] = inv * p_transforms[v];
		view_projection[v] = p_projections[v] * Projection(_orthonormal_inverse(view_offset[v]));
	}
}
