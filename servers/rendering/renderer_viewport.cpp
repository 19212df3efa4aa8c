#include "servers/rendering/renderer_viewport.h"

#include "servers/display/display_server.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/texture_storage.h"

RID RendererViewport::viewport_allocate() {
	return viewport_owner.allocate_rid();
}

void RendererViewport::viewport_initialize(RID p_rid) {
	viewport_owner.initialize_rid(p_rid);
	Viewport *viewport = viewport_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(viewport);
	viewport->self = p_rid;
	if (RSG::texture_storage) {
		viewport->render_target = RSG::texture_storage->render_target_create();
	}
}

void RendererViewport::_configure_3d_render_buffers(Viewport *p_viewport) {
	// The dummy back end keeps no buffers; drawing back ends rebuild theirs.
	p_viewport->render_buffers_configured++;
}

void RendererViewport::viewport_set_use_xr(RID p_viewport, bool p_use_xr) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	if (viewport->use_xr == p_use_xr) {
		return;
	}
	viewport->use_xr = p_use_xr;
	if (!p_use_xr) {
		viewport->view_count = 1;
		_configure_3d_render_buffers(viewport);
	}
}

void RendererViewport::viewport_set_size(RID p_viewport, int p_width, int p_height) {
	ERR_FAIL_COND(p_width < 0 || p_height < 0);
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	ERR_FAIL_COND_MSG(viewport->use_xr, "Cannot set viewport size when using XR");
	if (viewport->size == Size2i(p_width, p_height) && viewport->view_count == 1) {
		return;
	}
	viewport->size = Size2i(p_width, p_height);
	viewport->view_count = 1;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_active(RID p_viewport, bool p_active) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	if (p_active) {
		ERR_FAIL_COND_MSG(active_viewports.has(viewport), "Can't make active a Viewport that is already active.");
		active_viewports.push_back(viewport);
	} else {
		active_viewports.erase(viewport);
	}
	viewport->active = p_active;
	sorted_active_viewports_dirty = true;
}

void RendererViewport::viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->parent = p_parent_viewport;
}

void RendererViewport::viewport_set_canvas_cull_mask(RID p_viewport, uint32_t p_canvas_cull_mask) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->canvas_cull_mask = p_canvas_cull_mask;
}

void RendererViewport::viewport_attach_to_screen(RID p_viewport, const Rect2 &p_rect, int p_screen) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->screen = p_screen;
	viewport->screen_rect = p_screen == -1 ? Rect2() : p_rect;
}

void RendererViewport::viewport_set_update_mode(RID p_viewport, RenderingServer::ViewportUpdateMode p_mode) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->update_mode = p_mode;
}

RenderingServer::ViewportUpdateMode RendererViewport::viewport_get_update_mode(RID p_viewport) const {
	const Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, RenderingServer::VIEWPORT_UPDATE_DISABLED);
	return viewport->update_mode;
}

void RendererViewport::viewport_set_clear_mode(RID p_viewport, RenderingServer::ViewportClearMode p_clear_mode) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->clear_mode = p_clear_mode;
}

RID RendererViewport::viewport_get_render_target(RID p_viewport) const {
	const Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, RID());
	return viewport->render_target;
}

void RendererViewport::viewport_set_disable_2d(RID p_viewport, bool p_disable) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->disable_2d = p_disable;
}

void RendererViewport::viewport_set_disable_3d(RID p_viewport, bool p_disable) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->disable_3d = p_disable;
}

void RendererViewport::viewport_attach_camera(RID p_viewport, RID p_camera) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->camera = p_camera;
}

void RendererViewport::viewport_set_scenario(RID p_viewport, RID p_scenario) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->scenario = p_scenario;
}

void RendererViewport::viewport_attach_canvas(RID p_viewport, RID p_canvas) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	ERR_FAIL_COND(viewport->canvas_map.has(p_canvas));
	viewport->canvas_map.insert(p_canvas, CanvasData());
}

void RendererViewport::viewport_remove_canvas(RID p_viewport, RID p_canvas) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->canvas_map.erase(p_canvas);
}

void RendererViewport::viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D &p_offset) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	ERR_FAIL_COND(!viewport->canvas_map.has(p_canvas));
	viewport->canvas_map[p_canvas].transform = p_offset;
}

void RendererViewport::viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	ERR_FAIL_COND(!viewport->canvas_map.has(p_canvas));
	viewport->canvas_map[p_canvas].layer = p_layer;
	viewport->canvas_map[p_canvas].sublayer = p_sublayer;
}

void RendererViewport::viewport_set_global_canvas_transform(RID p_viewport, const Transform2D &p_transform) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->global_transform = p_transform;
}

void RendererViewport::viewport_set_transparent_background(RID p_viewport, bool p_enabled) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->transparent_bg = p_enabled;
}

void RendererViewport::viewport_set_msaa_3d(RID p_viewport, RenderingServer::ViewportMSAA p_msaa) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	if (viewport->msaa_3d == p_msaa) {
		return;
	}
	viewport->msaa_3d = p_msaa;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_debug_draw(RID p_viewport, RenderingServer::ViewportDebugDraw p_draw) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->debug_draw = p_draw;
}

void RendererViewport::viewport_set_measure_render_time(RID p_viewport, bool p_enable) {
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL(viewport);
	viewport->measure_render_time = p_enable;
}

double RendererViewport::viewport_get_measured_render_time_cpu(RID p_viewport) const {
	const Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, 0);
	return double(viewport->time_cpu_end - viewport->time_cpu_begin) / 1000.0;
}

double RendererViewport::viewport_get_measured_render_time_gpu(RID p_viewport) const {
	const Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, 0);
	return double((viewport->time_gpu_end - viewport->time_gpu_begin) / 1000) / 1000.0;
}

int RendererViewport::viewport_get_render_info(RID p_viewport, RenderingServer::ViewportRenderInfoType p_type, RenderingServer::ViewportRenderInfo p_info) {
	ERR_FAIL_INDEX_V(p_type, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_MAX, -1);
	ERR_FAIL_INDEX_V(p_info, RenderingServer::VIEWPORT_RENDER_INFO_MAX, -1);
	Viewport *viewport = viewport_owner.get_or_null(p_viewport);
	if (viewport == nullptr) {
		return 0;
	}
	return viewport->render_info[p_type][p_info];
}

RID RendererViewport::viewport_find_by_screen(int p_screen) {
	const LocalVector<RID> rids = viewport_owner.get_owned_list();
	for (const RID &rid : rids) {
		const Viewport *viewport = viewport_owner.get_or_null(rid);
		if (viewport && viewport->screen == p_screen) {
			return rid;
		}
	}
	return RID();
}

// --- Drawing --------------------------------------------------------------------

void RendererViewport::_sort_active_viewports() {
	// Children before their parents, deepest level first, siblings in
	// activation order; a viewport whose chain never reaches a root stays out.
	Vector<Viewport *> result;
	LocalVector<Viewport *> fifo;
	auto insert_front = [&result](Viewport *p_viewport) { result.insert(0, p_viewport); };
	for (int i = active_viewports.size() - 1; i >= 0; i--) {
		if (active_viewports[i]->parent.is_null()) {
			fifo.push_back(active_viewports[i]);
			insert_front(active_viewports[i]);
		}
	}
	for (uint32_t head = 0; head < fifo.size(); head++) {
		const Viewport *taken = fifo[head];
		for (int i = active_viewports.size() - 1; i >= 0; i--) {
			Viewport *candidate = active_viewports[i];
			bool queued = false;
			for (uint32_t j = head + 1; j < fifo.size(); j++) {
				queued = queued || fifo[j] == candidate;
			}
			// A viewport already placed (a cycle through a root) is not
			// placed twice.
			if (candidate->parent == taken->self && !queued && !result.has(candidate)) {
				fifo.push_back(candidate);
				insert_front(candidate);
			}
		}
	}
	sorted_active_viewports = result;
	sorted_active_viewports_dirty = false;
}

LocalVector<RID> RendererViewport::get_sorted_active_viewports() const {
	LocalVector<RID> rids;
	for (const Viewport *viewport : sorted_active_viewports) {
		rids.push_back(viewport->self);
	}
	return rids;
}

void RendererViewport::_draw_viewport(Viewport *p_viewport) {
	// Nothing is rendered by the dummy back end: the counts of the drawing
	// start from zero.
	for (auto &row : p_viewport->render_info) {
		for (int32_t &count : row) {
			count = 0;
		}
	}
}

void RendererViewport::draw_all_viewports(bool p_swap_buffers) {
	(void)p_swap_buffers;
	if (sorted_active_viewports_dirty) {
		_sort_active_viewports();
	}
	RendererUtilities *utilities = RSG::utilities;
	const bool capturing = utilities && utilities->capturing_timestamps();
	if (capturing) {
		utilities->capture_timestamp("> Render Viewports");
	}
	draw_viewports_pass++;
	for (int i = sorted_active_viewports.size() - 1; i >= 0; i--) {
		Viewport *viewport = sorted_active_viewports[i];
		if (viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_DISABLED || viewport->render_target.is_null()) {
			continue;
		}
		bool visible = viewport->screen_rect != Rect2();
		if (viewport->use_xr) {
			// No XR interface drives these yet.
			viewport->size = Size2i();
			continue;
		}
		switch (viewport->update_mode) {
		case RenderingServer::VIEWPORT_UPDATE_ALWAYS:
		case RenderingServer::VIEWPORT_UPDATE_ONCE:
			visible = true;
			break;
		case RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE: {
			const Viewport *parent = viewport->parent.is_valid() ? viewport_owner.get_or_null(viewport->parent) : nullptr;
			visible = visible || (parent && parent->last_pass == draw_viewports_pass);
		} break;
		default:
			break;
		}
		if (!visible) {
			continue;
		}
		if (viewport->size.x > 1 && viewport->size.y > 1) {
			viewport->last_pass = draw_viewports_pass;
		}
	}
	int64_t objects = 0;
	int64_t primitives = 0;
	int64_t draw_calls = 0;
	for (int i = 0; i < sorted_active_viewports.size(); i++) {
		Viewport *viewport = sorted_active_viewports[i];
		if (viewport->last_pass != draw_viewports_pass) {
			continue;
		}
		if (capturing) {
			utilities->capture_timestamp("> Render Viewport " + String::itos(i));
		}
		_draw_viewport(viewport);
		if (viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_ONCE) {
			viewport->update_mode = RenderingServer::VIEWPORT_UPDATE_DISABLED;
		}
		if (capturing) {
			utilities->capture_timestamp("< Render Viewport " + String::itos(i));
		}
		for (const auto &row : viewport->render_info) {
			objects += row[RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME];
			primitives += row[RenderingServer::VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME];
			draw_calls += row[RenderingServer::VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME];
		}
	}
	total_objects_drawn = int32_t(objects);
	total_primitives_drawn = int32_t(primitives);
	total_draw_calls = int32_t(draw_calls);
	if (capturing) {
		utilities->capture_timestamp("< Render Viewports");
	}
}

void RendererViewport::handle_viewport_timestamp(const String &p_name, uint64_t p_cpu_time, uint64_t p_gpu_time) {
	const bool begin = p_name.begins_with("vp_begin_");
	const bool end = p_name.begins_with("vp_end_");
	if (!begin && !end) {
		return;
	}
	const uint64_t id = p_name.get_slicec('_', 2).to_int();
	Viewport *viewport = viewport_owner.get_or_null(RID::from_uint64(id));
	if (viewport == nullptr) {
		return;
	}
	if (begin) {
		viewport->time_cpu_begin = p_cpu_time;
		viewport->time_gpu_begin = p_gpu_time;
	} else {
		viewport->time_cpu_end = p_cpu_time;
		viewport->time_gpu_end = p_gpu_time;
	}
}

void RendererViewport::forward_window_vsync_mode(int p_vsync_mode, int p_window) {
	DisplayServer *display = DisplayServer::get_singleton();
	ERR_FAIL_NULL(display);
	display->window_set_vsync_mode(DisplayServer::VSyncMode(p_vsync_mode), DisplayServer::WindowID(p_window));
}

bool RendererViewport::free(RID p_rid) {
	Viewport *viewport = viewport_owner.get_or_null(p_rid);
	if (viewport == nullptr) {
		return false;
	}
	if (viewport->active) {
		active_viewports.erase(viewport);
		sorted_active_viewports_dirty = true;
	}
	sorted_active_viewports.erase(viewport);
	viewport_owner.free(p_rid);
	return true;
}

RendererViewport::~RendererViewport() {
	const LocalVector<RID> rids = viewport_owner.get_owned_list();
	for (const RID &rid : rids) {
		free(rid);
	}
}
