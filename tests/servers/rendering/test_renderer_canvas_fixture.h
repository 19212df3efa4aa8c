#pragma once

// A canvas server over a canvas renderer that records what it is asked.

#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

class RecordingCanvasRender : public RendererCanvasRender {
	uint64_t next_handle = 1000;

public:
	struct PolygonRequest {
		std::vector<int> indices;
		std::vector<Vector2> points;
		std::vector<Color> colors;
		int count = 0;
	};

	std::vector<std::vector<Item *>> drawn; // one list per canvas_render_items
	std::vector<Color> canvas_modulates;
	bool report_sdf = false;
	std::vector<PolygonRequest> polygons;
	std::vector<PolygonID> freed_polygons;
	std::vector<RID> freed;
	std::vector<std::pair<RID, RID>> light_textures;
	std::vector<std::pair<RID, bool>> light_shadows;
	std::vector<int> shadow_sizes;
	std::vector<std::pair<RID, int>> cull_modes;
	int shapes_set = 0;

	void canvas_render_items(RID, Item *p_item_list, const Color &p_modulate, Light *, Light *, const Transform2D &, RenderingServer::CanvasItemTextureFilter, RenderingServer::CanvasItemTextureRepeat, bool, bool &r_sdf_used, void *) override {
		std::vector<Item *> list;
		for (Item *item = p_item_list; item; item = item->next) {
			list.push_back(item);
		}
		drawn.push_back(list);
		canvas_modulates.push_back(p_modulate);
		r_sdf_used = report_sdf;
	}
	PolygonID request_polygon(const Vector<int> &p_indices, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &, const Vector<int> &, const Vector<float> &, int p_count) override {
		polygons.push_back({to_std(p_indices), to_std(p_points), to_std(p_colors), p_count});
		return next_handle++;
	}
	void free_polygon(PolygonID p_polygon) override { freed_polygons.push_back(p_polygon); }
	RID light_create() override { return RID::from_uint64(next_handle++); }
	void light_set_texture(RID p_rid, RID p_texture) override { light_textures.push_back({p_rid, p_texture}); }
	void light_set_use_shadow(RID p_rid, bool p_enable) override { light_shadows.push_back({p_rid, p_enable}); }
	void light_update_shadow(RID, int, const Transform2D &, int, float, float, LightOccluderInstance *, const Rect2 &) override {}
	void light_update_directional_shadow(RID, int, const Transform2D &, int, float, const Rect2 &, LightOccluderInstance *) override {}
	void render_sdf(RID, LightOccluderInstance *) override {}
	RID occluder_polygon_create() override { return RID::from_uint64(next_handle++); }
	void occluder_polygon_set_shape(RID, const Vector<Vector2> &, bool) override { shapes_set++; }
	void occluder_polygon_set_cull_mode(RID p_occluder, RenderingServer::CanvasOccluderPolygonCullMode p_mode) override { cull_modes.push_back({p_occluder, int(p_mode)}); }
	void set_shadow_texture_size(int p_size) override { shadow_sizes.push_back(p_size); }
	bool free(RID p_rid) override {
		freed.push_back(p_rid);
		return true;
	}
	struct DebugRedraw {
		bool enabled;
		double time;
		Color color;
	};
	std::vector<DebugRedraw> debug_redraws;
	void set_debug_redraw(bool p_enabled, double p_time, const Color &p_color) override { debug_redraws.push_back({p_enabled, p_time, p_color}); }
};

class CanvasCullTest : public ::testing::Test {
protected:
	RecordingCanvasRender render;
	RendererCanvasCull *cull = nullptr;

	void SetUp() override {
		RSG::canvas_render = &render;
		cull = memnew(RendererCanvasCull);
	}
	void TearDown() override {
		// Tests free what they make; whatever is left is swept quietly.
		{
			ErrorCapture quiet;
			cull->finalize();
		}
		memdelete(cull);
		RSG::canvas_render = nullptr;
	}

	RendererCanvasCull::Item *item_of(RID p_item) { return cull->canvas_item_owner.get_or_null(p_item); }
	RendererCanvasCull::Canvas *canvas_of(RID p_canvas) { return cull->canvas_owner.get_or_null(p_canvas); }

	// Draws the canvas into a clip rectangle and returns what reached the renderer.
	std::vector<RendererCanvasRender::Item *> draw(RID p_canvas, const Rect2 &p_clip = Rect2(0, 0, 800, 600), const Transform2D &p_transform = Transform2D(), uint32_t p_cull_mask = 0xFFFFFFFF, bool p_snap = false) {
		cull->render_canvas(RID(), canvas_of(p_canvas), p_transform, nullptr, nullptr, p_clip, RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT, RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT, p_snap, false, p_cull_mask);
		return render.drawn.empty() ? std::vector<RendererCanvasRender::Item *>() : render.drawn.back();
	}

	// An item under p_parent drawing one rectangle.
	RID make_item(RID p_parent, const Rect2 &p_rect = Rect2(0, 0, 10, 10), const Transform2D &p_xform = Transform2D()) {
		RID item = cull->canvas_item_create();
		cull->canvas_item_set_parent(item, p_parent);
		cull->canvas_item_set_transform(item, p_xform);
		if (p_rect.size != Vector2()) {
			cull->canvas_item_add_rect(item, p_rect, Color(1, 1, 1, 1));
		}
		return item;
	}
};
