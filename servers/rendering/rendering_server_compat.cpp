#include "servers/rendering/rendering_server.h"

#include "core/object/class_db.h"

// Older script signatures, forwarding to the current operations with the
// argument each later gained set to its earlier behaviour.

// Reports name the file the older forms are kept in.
#define COMPAT_FILE "servers/rendering/rendering_server.compat"

void RenderingServer::_multimesh_allocate_data_bind_compat(RID p_multimesh, int p_instances, MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data) {
	multimesh_allocate_data(p_multimesh, p_instances, p_transform_format, p_use_colors, p_use_custom_data, false);
}

void RenderingServer::_environment_set_fog_bind_compat(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect) {
	environment_set_fog(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, ENV_FOG_MODE_EXPONENTIAL);
}

void RenderingServer::_canvas_item_add_multiline_bind_compat(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width) {
	canvas_item_add_multiline(p_item, p_points, p_colors, p_width, false);
}

void RenderingServer::_canvas_item_add_rect_bind_compat(RID p_item, const Rect2 &p_rect, const Color &p_color) {
	canvas_item_add_rect(p_item, p_rect, p_color, false);
}

void RenderingServer::_canvas_item_add_circle_bind_compat(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color) {
	canvas_item_add_circle(p_item, p_pos, p_radius, p_color, false);
}

void RenderingServer::_instance_set_interpolated_bind_compat(RID p_instance, bool p_interpolated) {
	(void)p_instance;
	(void)p_interpolated;
	static bool warned = false;
	if (!warned) {
		warned = true;
		_report_text("_instance_set_interpolated_bind_compat_104269", COMPAT_FILE, 54, "instance_set_interpolated() is deprecated.", false, ERR_HANDLER_WARNING);
	}
}

void RenderingServer::_instance_reset_physics_interpolation_bind_compat(RID p_instance) {
	(void)p_instance;
	static bool warned = false;
	if (!warned) {
		warned = true;
		_report_text("_instance_reset_physics_interpolation_bind_compat_104269", COMPAT_FILE, 58, "instance_reset_physics_interpolation() is deprecated.", false, ERR_HANDLER_WARNING);
	}
}

void RenderingServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("multimesh_allocate_data"), &RenderingServer::_multimesh_allocate_data_bind_compat, false, false);
	ClassDB::bind_compatibility_method(D_METHOD("environment_set_fog"), &RenderingServer::_environment_set_fog_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("canvas_item_add_multiline"), &RenderingServer::_canvas_item_add_multiline_bind_compat, -1.0f);
	ClassDB::bind_compatibility_method(D_METHOD("canvas_item_add_rect"), &RenderingServer::_canvas_item_add_rect_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("canvas_item_add_circle"), &RenderingServer::_canvas_item_add_circle_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("instance_set_interpolated"), &RenderingServer::_instance_set_interpolated_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("instance_reset_physics_interpolation"), &RenderingServer::_instance_reset_physics_interpolation_bind_compat);
}
