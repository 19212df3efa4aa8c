// 2D lights, light occluders and occluder polygons of the canvas server.

#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/rendering_server_globals.h"

// --- Lights --------------------------------------------------------------------

RID RendererCanvasCull::canvas_light_allocate() {
	return canvas_light_owner.allocate_rid();
}

void RendererCanvasCull::canvas_light_initialize(RID p_rid) {
	canvas_light_owner.initialize_rid(p_rid);
	Light *clight = canvas_light_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(clight);
	if (RSG::canvas_render) {
		clight->light_internal = RSG::canvas_render->light_create();
	}
}

RID RendererCanvasCull::canvas_light_create() {
	RID rid = canvas_light_allocate();
	if (rid.is_valid()) {
		canvas_light_initialize(rid);
	}
	return rid;
}

void RendererCanvasCull::canvas_light_attach_to_canvas(RID p_light, RID p_canvas) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);

	if (clight->canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(clight->canvas);
		if (canvas) {
			if (clight->mode == RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL) {
				canvas->directional_lights.erase(clight);
			} else {
				canvas->lights.erase(clight);
			}
		}
	}

	if (!canvas_owner.owns(p_canvas)) {
		p_canvas = RID();
	}
	clight->canvas = p_canvas;

	if (clight->canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(clight->canvas);
		if (clight->mode == RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL) {
			canvas->directional_lights.insert(clight, true);
		} else {
			canvas->lights.insert(clight, true);
		}
	}
}

void RendererCanvasCull::canvas_light_set_mode(RID p_light, RenderingServer::CanvasLightMode p_mode) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->mode == p_mode) {
		return;
	}
	RID canvas = clight->canvas;
	if (canvas.is_valid()) {
		canvas_light_attach_to_canvas(p_light, RID());
	}
	clight->mode = p_mode;
	if (canvas.is_valid()) {
		canvas_light_attach_to_canvas(p_light, canvas);
	}
}

void RendererCanvasCull::canvas_light_set_enabled(RID p_light, bool p_enabled) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->enabled = p_enabled;
}

void RendererCanvasCull::canvas_light_set_texture_scale(RID p_light, float p_scale) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->scale = p_scale;
}

void RendererCanvasCull::canvas_light_set_transform(RID p_light, const Transform2D &p_transform) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (physics_interpolation_enabled && clight->interpolated && !clight->on_interpolate_transform_list) {
		light_interpolation.current->push_back(p_light);
		clight->on_interpolate_transform_list = true;
	}
	clight->xform_curr = p_transform;
}

void RendererCanvasCull::canvas_light_set_texture(RID p_light, RID p_texture) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->texture == p_texture) {
		return;
	}
	clight->texture = p_texture;
	clight->version++;
	if (RSG::canvas_render) {
		RSG::canvas_render->light_set_texture(clight->light_internal, p_texture);
	}
}

void RendererCanvasCull::canvas_light_set_texture_offset(RID p_light, const Vector2 &p_offset) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->texture_offset = p_offset;
}

void RendererCanvasCull::canvas_light_set_color(RID p_light, const Color &p_color) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->color = p_color;
}

void RendererCanvasCull::canvas_light_set_height(RID p_light, float p_height) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->height = p_height;
}

void RendererCanvasCull::canvas_light_set_energy(RID p_light, float p_energy) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->energy = p_energy;
}

void RendererCanvasCull::canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->z_min = p_min_z;
	clight->z_max = p_max_z;
}

void RendererCanvasCull::canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->layer_min = p_min_layer;
	clight->layer_max = p_max_layer;
}

void RendererCanvasCull::canvas_light_set_item_cull_mask(RID p_light, int p_mask) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->item_mask = uint32_t(p_mask);
}

void RendererCanvasCull::canvas_light_set_item_shadow_cull_mask(RID p_light, int p_mask) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->item_shadow_mask = uint32_t(p_mask);
}

void RendererCanvasCull::canvas_light_set_directional_distance(RID p_light, float p_distance) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->directional_distance = p_distance;
}

void RendererCanvasCull::canvas_light_set_blend_mode(RID p_light, RenderingServer::CanvasLightBlendMode p_mode) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->blend_mode = p_mode;
}

void RendererCanvasCull::canvas_light_set_shadow_enabled(RID p_light, bool p_enabled) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->use_shadow == p_enabled) {
		return;
	}
	clight->use_shadow = p_enabled;
	clight->version++;
	if (RSG::canvas_render) {
		RSG::canvas_render->light_set_use_shadow(clight->light_internal, p_enabled);
	}
}

void RendererCanvasCull::canvas_light_set_shadow_filter(RID p_light, RenderingServer::CanvasLightShadowFilter p_filter) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->shadow_filter = p_filter;
}

void RendererCanvasCull::canvas_light_set_shadow_color(RID p_light, const Color &p_color) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->shadow_color = p_color;
}

void RendererCanvasCull::canvas_light_set_shadow_smooth(RID p_light, float p_smooth) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->shadow_smooth = p_smooth;
}

void RendererCanvasCull::canvas_light_set_interpolated(RID p_light, bool p_interpolated) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_light_reset_physics_interpolation(RID p_light) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->xform_prev = clight->xform_curr;
}

void RendererCanvasCull::canvas_light_transform_physics_interpolation(RID p_light, const Transform2D &p_transform) {
	Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->xform_prev = p_transform * clight->xform_prev;
	clight->xform_curr = p_transform * clight->xform_curr;
}

void RendererCanvasCull::canvas_set_shadow_texture_size(int p_size) {
	if (RSG::canvas_render) {
		RSG::canvas_render->set_shadow_texture_size(p_size);
	}
}

bool RendererCanvasCull::_free_light(RID p_rid) {
	Light *canvas_light = canvas_light_owner.get_or_null(p_rid);
	ERR_FAIL_NULL_V(canvas_light, true);

	canvas_light->on_interpolate_transform_list = false;
	if (physics_interpolation_enabled) {
		_unqueue_interpolated(light_interpolation, p_rid);
	}
	if (canvas_light->canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(canvas_light->canvas);
		if (canvas) {
			if (canvas_light->mode == RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL) {
				canvas->directional_lights.erase(canvas_light);
			} else {
				canvas->lights.erase(canvas_light);
			}
		}
	}
	if (RSG::canvas_render) {
		RSG::canvas_render->free(canvas_light->light_internal);
	}
	canvas_light_owner.free(p_rid);
	return true;
}

// --- Light occluders ---------------------------------------------------------------

RID RendererCanvasCull::canvas_light_occluder_allocate() {
	return canvas_light_occluder_owner.allocate_rid();
}

void RendererCanvasCull::canvas_light_occluder_initialize(RID p_rid) {
	canvas_light_occluder_owner.initialize_rid(p_rid);
}

RID RendererCanvasCull::canvas_light_occluder_create() {
	RID rid = canvas_light_occluder_allocate();
	if (rid.is_valid()) {
		canvas_light_occluder_initialize(rid);
	}
	return rid;
}

void RendererCanvasCull::canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);

	if (occluder->canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(occluder->canvas);
		if (canvas) {
			canvas->occluders.erase(occluder);
		}
	}

	if (!canvas_owner.owns(p_canvas)) {
		p_canvas = RID();
	}
	occluder->canvas = p_canvas;

	if (occluder->canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(occluder->canvas);
		canvas->occluders.insert(occluder, true);
	}
}

void RendererCanvasCull::canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->enabled = p_enabled;
}

void RendererCanvasCull::canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);

	if (occluder->polygon.is_valid()) {
		LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(occluder->polygon);
		if (occluder_poly) {
			occluder_poly->owners.erase(occluder);
		}
	}

	occluder->polygon = p_polygon;
	occluder->polygon_buffer = RID();

	if (occluder->polygon.is_valid()) {
		LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_polygon);
		if (!occluder_poly) {
			occluder->polygon = RID();
			ERR_FAIL_NULL(occluder_poly);
		} else {
			occluder_poly->owners.insert(occluder, true);
			occluder->polygon_buffer = occluder_poly->occluder;
			occluder->aabb_cache = occluder_poly->aabb;
			occluder->cull_cache = occluder_poly->cull_mode;
		}
	}
}

void RendererCanvasCull::canvas_light_occluder_set_as_sdf_collision(RID p_occluder, bool p_enable) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->sdf_collision = p_enable;
}

void RendererCanvasCull::canvas_light_occluder_set_transform(RID p_occluder, const Transform2D &p_xform) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	if (physics_interpolation_enabled && occluder->interpolated && !occluder->on_interpolate_transform_list) {
		occluder_interpolation.current->push_back(p_occluder);
		occluder->on_interpolate_transform_list = true;
	}
	occluder->xform_curr = p_xform;
}

void RendererCanvasCull::canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->light_mask = p_mask;
}

void RendererCanvasCull::canvas_light_occluder_set_interpolated(RID p_occluder, bool p_interpolated) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_light_occluder_reset_physics_interpolation(RID p_occluder) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->xform_prev = occluder->xform_curr;
}

void RendererCanvasCull::canvas_light_occluder_transform_physics_interpolation(RID p_occluder, const Transform2D &p_transform) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->xform_prev = p_transform * occluder->xform_prev;
	occluder->xform_curr = p_transform * occluder->xform_curr;
}

bool RendererCanvasCull::_free_occluder(RID p_rid) {
	LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_rid);
	ERR_FAIL_NULL_V(occluder, true);

	occluder->on_interpolate_transform_list = false;
	if (physics_interpolation_enabled) {
		_unqueue_interpolated(occluder_interpolation, p_rid);
	}
	if (occluder->polygon.is_valid()) {
		LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(occluder->polygon);
		if (occluder_poly) {
			occluder_poly->owners.erase(occluder);
		}
	}
	if (occluder->canvas.is_valid() && canvas_owner.owns(occluder->canvas)) {
		Canvas *canvas = canvas_owner.get_or_null(occluder->canvas);
		canvas->occluders.erase(occluder);
	}
	canvas_light_occluder_owner.free(p_rid);
	return true;
}

// --- Occluder polygons ---------------------------------------------------------------

RID RendererCanvasCull::canvas_occluder_polygon_allocate() {
	return canvas_light_occluder_polygon_owner.allocate_rid();
}

void RendererCanvasCull::canvas_occluder_polygon_initialize(RID p_rid) {
	canvas_light_occluder_polygon_owner.initialize_rid(p_rid);
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(occluder_poly);
	if (RSG::canvas_render) {
		occluder_poly->occluder = RSG::canvas_render->occluder_polygon_create();
	}
}

RID RendererCanvasCull::canvas_occluder_polygon_create() {
	RID rid = canvas_occluder_polygon_allocate();
	if (rid.is_valid()) {
		canvas_occluder_polygon_initialize(rid);
	}
	return rid;
}

void RendererCanvasCull::canvas_occluder_polygon_set_shape(RID p_occluder_polygon, const Vector<Vector2> &p_shape, bool p_closed) {
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_occluder_polygon);
	ERR_FAIL_NULL(occluder_poly);

	uint32_t pc = uint32_t(p_shape.size());
	ERR_FAIL_COND(pc < 2);

	occluder_poly->aabb = Rect2();
	const Vector2 *r = p_shape.ptr();
	for (uint32_t i = 0; i < pc; i++) {
		if (i == 0) {
			occluder_poly->aabb.position = r[i];
		} else {
			occluder_poly->aabb.expand_to(r[i]);
		}
	}

	if (RSG::canvas_render) {
		RSG::canvas_render->occluder_polygon_set_shape(occluder_poly->occluder, p_shape, p_closed);
	}
	for (KeyValue<LightOccluderInstance *, bool> &E : occluder_poly->owners) {
		E.key->aabb_cache = occluder_poly->aabb;
	}
}

void RendererCanvasCull::canvas_occluder_polygon_set_cull_mode(RID p_occluder_polygon, RenderingServer::CanvasOccluderPolygonCullMode p_mode) {
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_occluder_polygon);
	ERR_FAIL_NULL(occluder_poly);
	occluder_poly->cull_mode = p_mode;
	if (RSG::canvas_render) {
		RSG::canvas_render->occluder_polygon_set_cull_mode(occluder_poly->occluder, p_mode);
	}
	for (KeyValue<LightOccluderInstance *, bool> &E : occluder_poly->owners) {
		E.key->cull_cache = p_mode;
	}
}

bool RendererCanvasCull::_free_occluder_polygon(RID p_rid) {
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_rid);
	ERR_FAIL_NULL_V(occluder_poly, true);

	if (RSG::canvas_render) {
		RSG::canvas_render->free(occluder_poly->occluder);
	}
	while (!occluder_poly->owners.is_empty()) {
		LightOccluderInstance *owner = occluder_poly->owners.begin()->key;
		owner->polygon = RID();
		// The back end's shape is gone: no occluder may still draw with it.
		owner->polygon_buffer = RID();
		occluder_poly->owners.erase(owner);
	}
	canvas_light_occluder_polygon_owner.free(p_rid);
	return true;
}
