#pragma once

// The viewport manager: the records of every viewport, the list of active
// ones in drawing order, and the drawing pass that renders them each frame.

#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid_owner.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

// RIDs as map keys, by their id.
struct RIDHasher {
	static uint32_t hash(const RID &p_rid) { return hash_one_uint64(p_rid.get_id()); }
};

class RendererViewport {
public:
	struct CanvasData {
		Transform2D transform;
		int layer = 0;
		int sublayer = 0;
	};

	struct Viewport {
		RID self;
		RID parent;
		RID render_target;
		RID camera;
		RID scenario;
		Size2i size;
		uint32_t view_count = 1;
		bool use_xr = false;
		bool disable_2d = false;
		bool disable_3d = false;
		bool transparent_bg = false;
		bool measure_render_time = false;
		bool active = false;
		int screen = -1; // -1: not attached to a screen
		Rect2 screen_rect;
		uint32_t canvas_cull_mask = 0xFFFFFFFF;
		RenderingServer::ViewportUpdateMode update_mode = RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE;
		RenderingServer::ViewportClearMode clear_mode = RenderingServer::VIEWPORT_CLEAR_ALWAYS;
		RenderingServer::ViewportMSAA msaa_3d = RenderingServer::VIEWPORT_MSAA_DISABLED;
		RenderingServer::ViewportDebugDraw debug_draw = RenderingServer::VIEWPORT_DEBUG_DRAW_DISABLED;
		Transform2D global_transform;
		HashMap<RID, CanvasData, RIDHasher> canvas_map;
		// Counts of the last draw, [type][info].
		int32_t render_info[RenderingServer::VIEWPORT_RENDER_INFO_TYPE_MAX][RenderingServer::VIEWPORT_RENDER_INFO_MAX] = {};
		uint64_t time_cpu_begin = 0;
		uint64_t time_cpu_end = 0;
		uint64_t time_gpu_begin = 0;
		uint64_t time_gpu_end = 0;
		uint64_t last_pass = 0; // frame of the last draw
		// Rebuilds of the 3D buffers asked since creation, for the renderers.
		uint32_t render_buffers_configured = 0;
	};

private:
	// Reservations come from any thread while the server thread works.
	mutable RID_Owner<Viewport, true> viewport_owner;
	Vector<Viewport *> active_viewports;
	Vector<Viewport *> sorted_active_viewports;
	bool sorted_active_viewports_dirty = false;
	uint64_t draw_viewports_pass = 0;

	void _configure_3d_render_buffers(Viewport *p_viewport);
	void _draw_viewport(Viewport *p_viewport);
	void _sort_active_viewports();

public:
	// Counters of the last frame, summed over the drawn viewports.
	int32_t total_objects_drawn = 0;
	int32_t total_primitives_drawn = 0;
	int32_t total_draw_calls = 0;

	RID viewport_allocate();
	void viewport_initialize(RID p_rid);
	bool owns(RID p_rid) const { return viewport_owner.owns(p_rid); }
	uint32_t get_viewport_count() const { return viewport_owner.get_rid_count(); }
	uint32_t get_active_viewport_count() const { return active_viewports.size(); }

	void viewport_set_use_xr(RID p_viewport, bool p_use_xr);
	void viewport_set_size(RID p_viewport, int p_width, int p_height);
	void viewport_set_active(RID p_viewport, bool p_active);
	void viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport);
	void viewport_set_canvas_cull_mask(RID p_viewport, uint32_t p_canvas_cull_mask);
	void viewport_attach_to_screen(RID p_viewport, const Rect2 &p_rect, int p_screen);
	void viewport_set_update_mode(RID p_viewport, RenderingServer::ViewportUpdateMode p_mode);
	RenderingServer::ViewportUpdateMode viewport_get_update_mode(RID p_viewport) const;
	void viewport_set_clear_mode(RID p_viewport, RenderingServer::ViewportClearMode p_clear_mode);
	RID viewport_get_render_target(RID p_viewport) const;
	void viewport_set_disable_2d(RID p_viewport, bool p_disable);
	void viewport_set_disable_3d(RID p_viewport, bool p_disable);
	void viewport_attach_camera(RID p_viewport, RID p_camera);
	void viewport_set_scenario(RID p_viewport, RID p_scenario);
	void viewport_attach_canvas(RID p_viewport, RID p_canvas);
	void viewport_remove_canvas(RID p_viewport, RID p_canvas);
	void viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D &p_offset);
	void viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer);
	void viewport_set_global_canvas_transform(RID p_viewport, const Transform2D &p_transform);
	void viewport_set_transparent_background(RID p_viewport, bool p_enabled);
	void viewport_set_msaa_3d(RID p_viewport, RenderingServer::ViewportMSAA p_msaa);
	void viewport_set_debug_draw(RID p_viewport, RenderingServer::ViewportDebugDraw p_draw);
	void viewport_set_measure_render_time(RID p_viewport, bool p_enable);
	double viewport_get_measured_render_time_cpu(RID p_viewport) const;
	double viewport_get_measured_render_time_gpu(RID p_viewport) const;
	int viewport_get_render_info(RID p_viewport, RenderingServer::ViewportRenderInfoType p_type, RenderingServer::ViewportRenderInfo p_info);
	RID viewport_find_by_screen(int p_screen);
	const Viewport *get_viewport(RID p_viewport) const { return viewport_owner.get_or_null(p_viewport); }
	// The drawing order of the last pass: children before their parents.
	LocalVector<RID> get_sorted_active_viewports() const;
	uint64_t get_draw_pass() const { return draw_viewports_pass; }

	void draw_all_viewports(bool p_swap_buffers);
	// p_name begins with "vp_begin_" or "vp_end_" and carries the viewport id;
	// times in microseconds.
	void handle_viewport_timestamp(const String &p_name, uint64_t p_cpu_time, uint64_t p_gpu_time);
	void forward_window_vsync_mode(int p_vsync_mode, int p_window);

	// False when the RID is not a viewport.
	bool free(RID p_rid);

	~RendererViewport();
};
