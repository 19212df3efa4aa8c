#include "tests/servers/rendering/test_renderer_canvas_fixture.h"

#include "core/config/project_settings.h"

namespace test_renderer_canvas_records {

using Item = RendererCanvasCull::Item;
using Light = RendererCanvasRender::Light;
using Occluder = RendererCanvasRender::LightOccluderInstance;

TEST_F(CanvasCullTest, SettersOfAMissingRecordReportTheirParameter) {
	struct Case {
		std::function<void(RendererCanvasCull *)> call;
		const char *error;
	};
	const RID none = RID::from_uint64(123456789);
	const Case cases[] = {
	    {[&](RendererCanvasCull *c) { c->canvas_set_modulate(none, Color()); }, "Parameter \"canvas\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_item_set_visible(none, false); }, "Parameter \"canvas_item\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_item_add_rect(none, Rect2(), Color()); }, "Parameter \"canvas_item\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_item_set_default_texture_filter(none, RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST); }, "Parameter \"ci\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_item_set_instance_shader_parameter(none, "a", 1); }, "Parameter \"item\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_light_set_energy(none, 1.0f); }, "Parameter \"clight\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_light_occluder_set_enabled(none, true); }, "Parameter \"occluder\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_occluder_polygon_set_cull_mode(none, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE); }, "Parameter \"occluder_poly\" is null."},
	    {[&](RendererCanvasCull *c) { c->canvas_set_item_repeat(none, Vector2(1, 1), -1); }, "Condition \"p_repeat_times < 0\" is true."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call(cull);
		EXPECT_EQ(capture.errors(), std::vector<std::string>{c.error});
	}
}

TEST_F(CanvasCullTest, ANewItemHasItsDefaults) {
	RID rid = cull->canvas_item_create();
	const Item *item = item_of(rid);
	EXPECT_EQ(item->self, rid);
	EXPECT_TRUE(item->visible);
	EXPECT_TRUE(item->interpolated);
	EXPECT_TRUE(item->z_as_relative_to_parent);
	EXPECT_EQ(item->modulate, Color(1, 1, 1, 1));
	EXPECT_EQ(item->visibility_layer, 0xFFFFFFFFu);
	EXPECT_EQ(item->light_mask, 1u);
	EXPECT_EQ(item->ysort_subtree_count, -1);
	EXPECT_EQ(item->get_rect(), Rect2());
	cull->free(rid);
}

TEST_F(CanvasCullTest, ParentingMovesItemsBetweenChildLists) {
	RID canvas = cull->canvas_create();
	RID a = make_item(canvas);
	RID b = make_item(canvas);
	canvas_of(canvas)->children_order_dirty = false;
	// Re-parenting to the same parent moves the item to the end.
	cull->canvas_item_set_parent(a, canvas);
	EXPECT_EQ(canvas_of(canvas)->child_items[0], item_of(b));
	EXPECT_EQ(canvas_of(canvas)->child_items[1], item_of(a));
	EXPECT_TRUE(canvas_of(canvas)->children_order_dirty);

	cull->canvas_item_set_sort_children_by_y(b, true);
	item_of(b)->ysort_subtree_count = 0;
	cull->canvas_item_set_parent(a, b);
	EXPECT_EQ(item_of(b)->ysort_subtree_count, -1);
	EXPECT_EQ(canvas_of(canvas)->child_items.size(), 1);

	cull->canvas_item_set_parent(a, RID());
	EXPECT_EQ(item_of(a)->parent, RID());
	EXPECT_TRUE(item_of(b)->child_items.is_empty());

	ErrorCapture capture;
	cull->canvas_item_set_parent(a, RID::from_uint64(987654321));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "Invalid parent.");
	EXPECT_EQ(item_of(a)->parent, RID());
}

TEST_F(CanvasCullTest, MirroringAndRepeatSetTheRepeatSource) {
	RID canvas = cull->canvas_create();
	RID item = make_item(canvas);
	RID stranger = cull->canvas_item_create();
	{
		ErrorCapture capture;
		cull->canvas_set_item_mirroring(canvas, stranger, Vector2(1, 1));
		EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"idx == -1\" is true."});
	}
	cull->canvas_set_item_mirroring(canvas, item, Vector2(5, 0));
	EXPECT_TRUE(item_of(item)->repeat_source);
	EXPECT_EQ(item_of(item)->repeat_source_item, item_of(item));
	cull->canvas_set_item_mirroring(canvas, item, Vector2());
	EXPECT_FALSE(item_of(item)->repeat_source);
	EXPECT_EQ(item_of(item)->repeat_times, 1);

	cull->canvas_set_item_repeat(item, Vector2(4, 4), 0);
	EXPECT_FALSE(item_of(item)->repeat_source);
	EXPECT_EQ(item_of(item)->repeat_size, Vector2(4, 4));
	EXPECT_EQ(item_of(item)->repeat_times, 0);
	cull->free(stranger);
}

TEST_F(CanvasCullTest, DrawIndexMarksTheParentsOrderDirty) {
	RID canvas = cull->canvas_create();
	RID a = make_item(canvas);
	RID b = make_item(canvas);
	draw(canvas);
	EXPECT_FALSE(canvas_of(canvas)->children_order_dirty);
	cull->canvas_item_set_draw_index(a, 5);
	EXPECT_TRUE(canvas_of(canvas)->children_order_dirty);
	EXPECT_EQ(draw(canvas), (std::vector<RendererCanvasRender::Item *>{item_of(b), item_of(a)}));
}

TEST_F(CanvasCullTest, CopyToBackBufferAndCustomRect) {
	RID item = cull->canvas_item_create();
	cull->canvas_item_set_copy_to_backbuffer(item, true, Rect2());
	ASSERT_NE(item_of(item)->copy_back_buffer, nullptr);
	EXPECT_TRUE(item_of(item)->copy_back_buffer->full);
	cull->canvas_item_set_copy_to_backbuffer(item, false, Rect2());
	EXPECT_EQ(item_of(item)->copy_back_buffer, nullptr);

	cull->canvas_item_set_custom_rect(item, true, Rect2(1, 2, 3, 4));
	cull->canvas_item_add_rect(item, Rect2(0, 0, 100, 100), Color());
	EXPECT_EQ(cull->_debug_canvas_item_get_rect(item), Rect2(1, 2, 3, 4));
	cull->free(item);
	EXPECT_EQ(cull->_debug_canvas_item_get_rect(RID()), Rect2());
}

TEST_F(CanvasCullTest, ParentMaterialResolvesToTheFirstOwnMaterial) {
	RID canvas = cull->canvas_create();
	RID top = make_item(canvas);
	RID mid = make_item(top);
	RID leaf = make_item(mid);
	const RID material = RID::from_uint64(77);
	cull->canvas_item_set_material(top, material);
	cull->canvas_item_set_material(mid, RID::from_uint64(78));
	cull->canvas_item_set_use_parent_material(mid, true);
	cull->canvas_item_set_use_parent_material(leaf, true);
	cull->update_dirty_items();
	EXPECT_EQ(item_of(leaf)->effective_material, material);
	EXPECT_FALSE(item_of(leaf)->update_linked);

	// An inheriting item directly under a canvas keeps its own material.
	cull->canvas_item_set_use_parent_material(top, true);
	cull->update_dirty_items();
	EXPECT_EQ(item_of(top)->effective_material, material);
}

TEST_F(CanvasCullTest, AFreedQueuedItemLeavesTheUpdateQueue) {
	RID a = cull->canvas_item_create();
	RID b = cull->canvas_item_create();
	cull->canvas_item_set_material(a, RID::from_uint64(5));
	cull->canvas_item_set_material(b, RID::from_uint64(6));
	cull->free(b);
	cull->update_dirty_items();
	EXPECT_EQ(item_of(a)->effective_material, RID::from_uint64(5));
	cull->free(a);
}

TEST_F(CanvasCullTest, InstanceParametersAreStoredByName) {
	RID item = cull->canvas_item_create();
	cull->canvas_item_set_instance_shader_parameter(item, "tint", 3);
	EXPECT_EQ(int(cull->canvas_item_get_instance_shader_parameter(item, "tint")), 3);
	EXPECT_EQ(cull->canvas_item_get_instance_shader_parameter(item, "other").get_type(), Variant::NIL);
	ErrorCapture capture;
	cull->canvas_item_get_instance_shader_parameter_list(item, nullptr);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Parameter \"p_parameters\" is null."});
	cull->free(item);
}

// --- Lights and occluders ----------------------------------------------------------------

TEST_F(CanvasCullTest, ANewLightHasItsDefaultsAndABackEndHandle) {
	RID rid = cull->canvas_light_create();
	const Light *light = cull->canvas_light_owner.get_or_null(rid);
	ASSERT_NE(light, nullptr);
	EXPECT_TRUE(light->enabled);
	EXPECT_TRUE(light->interpolated);
	EXPECT_EQ(light->energy, 1.0f);
	EXPECT_EQ(light->z_min, -1024);
	EXPECT_EQ(light->z_max, 1024);
	EXPECT_EQ(light->directional_distance, 10000.0f);
	EXPECT_FALSE(light->use_shadow);
	EXPECT_TRUE(light->light_internal.is_valid());
	cull->canvas_light_set_z_range(rid, 5, -5);
	EXPECT_EQ(light->z_min, 5);
	EXPECT_EQ(light->z_max, -5);
	cull->free(rid);
	EXPECT_EQ(render.freed, std::vector<RID>{light->light_internal});
}

TEST_F(CanvasCullTest, LightTextureAndShadowChangesReachTheBackEndOnce) {
	RID rid = cull->canvas_light_create();
	const Light *light = cull->canvas_light_owner.get_or_null(rid);
	cull->canvas_light_set_texture(rid, RID());
	cull->canvas_light_set_shadow_enabled(rid, false);
	EXPECT_EQ(light->version, 0u);
	EXPECT_TRUE(render.light_textures.empty());
	EXPECT_TRUE(render.light_shadows.empty());
	cull->canvas_light_set_texture(rid, RID::from_uint64(9));
	cull->canvas_light_set_shadow_enabled(rid, true);
	EXPECT_EQ(light->version, 2u);
	EXPECT_EQ(render.light_textures.size(), 1u);
	EXPECT_EQ(render.light_shadows.size(), 1u);
	cull->free(rid);
}

TEST_F(CanvasCullTest, LightsMoveBetweenTheCanvasSetsOfTheirMode) {
	RID canvas = cull->canvas_create();
	RID rid = cull->canvas_light_create();
	Light *light = cull->canvas_light_owner.get_or_null(rid);
	cull->canvas_light_attach_to_canvas(rid, canvas);
	EXPECT_TRUE(canvas_of(canvas)->lights.has(light));
	cull->canvas_light_set_mode(rid, RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL);
	EXPECT_FALSE(canvas_of(canvas)->lights.has(light));
	EXPECT_TRUE(canvas_of(canvas)->directional_lights.has(light));
	cull->canvas_light_attach_to_canvas(rid, RID());
	EXPECT_TRUE(canvas_of(canvas)->directional_lights.is_empty());
	EXPECT_EQ(light->canvas, RID());

	cull->canvas_light_attach_to_canvas(rid, canvas);
	cull->free(rid);
	EXPECT_TRUE(canvas_of(canvas)->directional_lights.is_empty());

	// A freed canvas detaches silently.
	RID other = cull->canvas_light_create();
	cull->free(canvas);
	ErrorCapture capture;
	cull->canvas_light_attach_to_canvas(other, canvas);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(cull->canvas_light_owner.get_or_null(other)->canvas, RID());
	cull->free(other);
}

TEST_F(CanvasCullTest, OccludersShareTheirPolygonsBoundsAndCullMode) {
	RID poly = cull->canvas_occluder_polygon_create();
	RID other_poly = cull->canvas_occluder_polygon_create();
	RID a = cull->canvas_light_occluder_create();
	RID b = cull->canvas_light_occluder_create();
	Occluder *oa = cull->canvas_light_occluder_owner.get_or_null(a);
	Occluder *ob = cull->canvas_light_occluder_owner.get_or_null(b);
	EXPECT_TRUE(oa->enabled);
	EXPECT_FALSE(oa->interpolated);
	cull->canvas_light_occluder_set_polygon(a, poly);
	cull->canvas_light_occluder_set_polygon(b, poly);
	cull->canvas_occluder_polygon_set_shape(poly, {Vector2(1, 2), Vector2(5, 2)}, false);
	cull->canvas_occluder_polygon_set_cull_mode(poly, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
	for (const Occluder *o : {oa, ob}) {
		EXPECT_EQ(o->aabb_cache, Rect2(1, 2, 4, 0));
		EXPECT_EQ(o->cull_cache, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
		EXPECT_TRUE(o->polygon_buffer.is_valid());
	}
	{
		ErrorCapture capture;
		cull->canvas_occluder_polygon_set_shape(poly, {Vector2(9, 9)}, false);
		EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"pc < 2\" is true."});
		EXPECT_EQ(oa->aabb_cache, Rect2(1, 2, 4, 0));
	}
	cull->canvas_light_occluder_set_polygon(b, other_poly);
	EXPECT_FALSE(cull->canvas_light_occluder_polygon_owner.get_or_null(poly)->owners.has(ob));
	EXPECT_TRUE(cull->canvas_light_occluder_polygon_owner.get_or_null(other_poly)->owners.has(ob));
	cull->canvas_light_occluder_set_polygon(b, RID());
	EXPECT_EQ(ob->polygon_buffer, RID());
	{
		ErrorCapture capture;
		cull->canvas_light_occluder_set_polygon(b, RID::from_uint64(4242));
		EXPECT_EQ(capture.errors(), std::vector<std::string>{"Parameter \"occluder_poly\" is null."});
		EXPECT_EQ(ob->polygon, RID());
	}

	// Freeing the polygon leaves its users without a shape, back-end handle included.
	cull->free(poly);
	EXPECT_EQ(oa->polygon, RID());
	EXPECT_EQ(oa->polygon_buffer, RID());
	cull->free(a);
	cull->free(b);
	cull->free(other_poly);
}

// --- Freeing -----------------------------------------------------------------------------

TEST_F(CanvasCullTest, FreeingACanvasDetachesEverythingOnIt) {
	RID canvas = cull->canvas_create();
	RID item = make_item(canvas);
	RID light = cull->canvas_light_create();
	RID directional = cull->canvas_light_create();
	RID occluder = cull->canvas_light_occluder_create();
	cull->canvas_light_set_mode(directional, RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL);
	cull->canvas_light_attach_to_canvas(light, canvas);
	cull->canvas_light_attach_to_canvas(directional, canvas);
	cull->canvas_light_occluder_attach_to_canvas(occluder, canvas);
	std::vector<std::pair<RID, RID>> removed;
	static std::vector<std::pair<RID, RID>> *removed_ptr;
	removed_ptr = &removed;
	cull->viewport_remove_canvas_func = [](RID p_viewport, RID p_canvas) {
		removed_ptr->push_back({p_viewport, p_canvas});
		return true;
	};
	canvas_of(canvas)->viewports.insert(RID::from_uint64(1), true);
	canvas_of(canvas)->viewports.insert(RID::from_uint64(2), true);

	EXPECT_TRUE(cull->free(canvas));
	EXPECT_EQ(removed.size(), 2u);
	EXPECT_EQ(item_of(item)->parent, RID());
	EXPECT_EQ(cull->canvas_light_owner.get_or_null(light)->canvas, RID());
	EXPECT_EQ(cull->canvas_light_owner.get_or_null(directional)->canvas, RID());
	EXPECT_EQ(cull->canvas_light_occluder_owner.get_or_null(occluder)->canvas, RID());
	EXPECT_FALSE(cull->free(RID::from_uint64(31337)));
	for (RID rid : {item, light, directional, occluder}) {
		EXPECT_TRUE(cull->free(rid));
	}
}

TEST_F(CanvasCullTest, FreeingAChildMarksOnlyYSortingParents) {
	RID parent = cull->canvas_item_create();
	RID child = make_item(parent);
	item_of(parent)->ysort_subtree_count = 3;
	cull->free(child);
	EXPECT_TRUE(item_of(parent)->child_items.is_empty());
	EXPECT_EQ(item_of(parent)->ysort_subtree_count, 3);

	cull->canvas_item_set_sort_children_by_y(parent, true);
	child = make_item(parent);
	item_of(parent)->ysort_subtree_count = 3;
	cull->free(child);
	EXPECT_EQ(item_of(parent)->ysort_subtree_count, -1);
	cull->free(parent);
}

TEST_F(CanvasCullTest, ShutdownReportsAndFreesLeakedRecords) {
	cull->canvas_item_create();
	cull->canvas_item_create();
	cull->canvas_light_create();
	ErrorCapture capture;
	cull->finalize();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "2 RIDs of type \"CanvasItem\" were leaked.");
	EXPECT_EQ(capture.reports[1].error, "1 RID of type \"CanvasLight\" was leaked.");
	EXPECT_EQ(cull->canvas_item_owner.get_rid_count(), 0u);
	EXPECT_EQ(cull->canvas_light_owner.get_rid_count(), 0u);
}

TEST(CanvasCullSettingsTest, DebugRedrawSettingsAreRegisteredAndPassedOn) {
	ProjectSettings settings;
	settings.set_setting("debug/canvas_items/debug_redraw_time", 0.5);
	RecordingCanvasRender render;
	RSG::canvas_render = &render;
	RendererCanvasCull *cull = memnew(RendererCanvasCull);
	EXPECT_EQ(RendererCanvasCull::get_singleton(), cull);
	PropertyInfo info;
	ASSERT_TRUE(settings.get_custom_property_info("debug/canvas_items/debug_redraw_time", info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(u8(info.hint_string), "0.1,2,0.001,or_greater");
	EXPECT_TRUE(settings.has_setting("debug/canvas_items/debug_redraw_color"));

	cull->set_debug_redraw(true);
	EXPECT_TRUE(cull->get_debug_redraw());
	ASSERT_EQ(render.debug_redraws.size(), 1u);
	EXPECT_EQ(render.debug_redraws[0].time, 0.5);
	EXPECT_EQ(render.debug_redraws[0].color, Color(1.0, 0.2, 0.2, 0.5));
	memdelete(cull);
	EXPECT_EQ(RendererCanvasCull::get_singleton(), nullptr);
	RSG::canvas_render = nullptr;
}

// --- Physics interpolation ---------------------------------------------------------------

TEST_F(CanvasCullTest, TheTickCopiesCurrentTransformsOfMovedRecords) {
	cull->set_physics_interpolation_enabled(true);
	RID light = cull->canvas_light_create();
	Light *l = cull->canvas_light_owner.get_or_null(light);
	for (int tick = 1; tick <= 3; tick++) {
		cull->canvas_light_set_transform(light, Transform2D(0, Vector2(float(tick), 0)));
		cull->canvas_light_set_transform(light, Transform2D(0, Vector2(float(tick * 10), 0)));
		EXPECT_TRUE(l->on_interpolate_transform_list);
		cull->update_interpolation_tick();
		EXPECT_EQ(l->xform_prev.origin, Vector2(float(tick * 10), 0));
		EXPECT_FALSE(l->on_interpolate_transform_list);
	}

	// An item moved once blends over one tick and then stands still.
	RID item = cull->canvas_item_create();
	Item *i = item_of(item);
	cull->canvas_item_set_transform(item, Transform2D(0, Vector2(4, 0)));
	EXPECT_NE(i->xform_prev, i->xform_curr);
	cull->update_interpolation_tick();
	EXPECT_EQ(i->xform_prev, i->xform_curr);

	// Records that are not interpolated are never queued.
	RID occluder = cull->canvas_light_occluder_create();
	cull->canvas_light_occluder_set_transform(occluder, Transform2D(0, Vector2(1, 1)));
	EXPECT_FALSE(cull->canvas_light_occluder_owner.get_or_null(occluder)->on_interpolate_transform_list);
	cull->canvas_light_occluder_set_interpolated(occluder, true);
	cull->canvas_light_occluder_set_transform(occluder, Transform2D(0, Vector2(2, 2)));
	EXPECT_TRUE(cull->canvas_light_occluder_owner.get_or_null(occluder)->on_interpolate_transform_list);

	// A record freed while queued is never touched by the tick.
	cull->canvas_item_set_transform(item, Transform2D(0, Vector2(8, 0)));
	cull->free(item);
	cull->free(occluder);
	cull->update_interpolation_tick();
	cull->free(light);

	cull->set_physics_interpolation_enabled(false);
	RID still = cull->canvas_item_create();
	cull->canvas_item_set_transform(still, Transform2D(0, Vector2(1, 0)));
	EXPECT_FALSE(item_of(still)->on_interpolate_transform_list);
	cull->free(still);
}

TEST_F(CanvasCullTest, InterpolationOperationsMoveBothTransforms) {
	RID light = cull->canvas_light_create();
	Light *l = cull->canvas_light_owner.get_or_null(light);
	cull->canvas_light_set_transform(light, Transform2D(0, Vector2(5, 0)));
	cull->canvas_light_transform_physics_interpolation(light, Transform2D(0, Vector2(0, 3)));
	EXPECT_EQ(l->xform_prev.origin, Vector2(0, 3));
	EXPECT_EQ(l->xform_curr.origin, Vector2(5, 3));
	cull->canvas_light_reset_physics_interpolation(light);
	EXPECT_EQ(l->xform_prev, l->xform_curr);
	cull->free(light);
}

} // namespace test_renderer_canvas_records
