#pragma once

// The canvas renderer of the back end that draws nothing: every operation
// does nothing, and the handles it hands out are unique but own nothing.

#include "servers/rendering/renderer_canvas_render.h"

class RasterizerCanvasDummy : public RendererCanvasRender {
	uint64_t next_handle = 1;

public:
	void canvas_render_items(RID, Item *, const Color &, Light *, Light *, const Transform2D &, RenderingServer::CanvasItemTextureFilter, RenderingServer::CanvasItemTextureRepeat, bool, bool &, void *) override {}
	PolygonID request_polygon(const Vector<int> &, const Vector<Point2> &, const Vector<Color> &, const Vector<Point2> &, const Vector<int> &, const Vector<float> &, int) override { return next_handle++; }
	void free_polygon(PolygonID) override {}
	RID light_create() override { return RID::from_uint64(next_handle++); }
	void light_set_texture(RID, RID) override {}
	void light_set_use_shadow(RID, bool) override {}
	void light_update_shadow(RID, int, const Transform2D &, int, float, float, LightOccluderInstance *, const Rect2 &) override {}
	void light_update_directional_shadow(RID, int, const Transform2D &, int, float, const Rect2 &, LightOccluderInstance *) override {}
	void render_sdf(RID, LightOccluderInstance *) override {}
	RID occluder_polygon_create() override { return RID::from_uint64(next_handle++); }
	void occluder_polygon_set_shape(RID, const Vector<Vector2> &, bool) override {}
	void occluder_polygon_set_cull_mode(RID, RenderingServer::CanvasOccluderPolygonCullMode) override {}
	void set_shadow_texture_size(int) override {}
	bool free(RID) override { return true; }
	void set_debug_redraw(bool, double, const Color &) override {}
};
