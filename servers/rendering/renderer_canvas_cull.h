#pragma once

// The canvas server: canvases, canvas items and their draw commands, 2D
// lights and light occluders. Each frame it culls a canvas's item tree into
// one list ordered by z layer and hands it to the canvas renderer.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid_owner.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "servers/rendering/renderer_canvas_render.h"

struct PropertyInfo;
template <typename T>
class List;

class RendererCanvasCull {
public:
	typedef RendererCanvasRender::Light Light;
	typedef RendererCanvasRender::LightOccluderInstance LightOccluderInstance;

	struct Item : public RendererCanvasRender::Item {
		// A visibility notifier: tells the scene when its item starts or
		// stops being drawn.
		struct VisibilityNotifierData {
			Rect2 area;
			Callable enter_callable;
			Callable exit_callable;
			bool just_visible = false;
			uint64_t visible_in_frame = 0;
			// Links of the server's list of visible notifiers.
			VisibilityNotifierData *visible_prev = nullptr;
			VisibilityNotifierData *visible_next = nullptr;
			bool visible_linked = false;
		};

		RID parent; // canvas or item
		RID self;
		int z_index = 0;
		bool z_as_relative_to_parent = true;
		bool sort_children_by_y = false;
		Color modulate = Color(1, 1, 1, 1);
		Color self_modulate = Color(1, 1, 1, 1);
		bool use_parent_material = false;
		int index = 0;
		bool children_order_dirty = true;
		int ysort_subtree_count = -1; // -1: not counted
		Color ysort_modulate = Color(0, 0, 0, 1);
		Transform2D ysort_transform;
		int ysort_order = 0;
		int ysort_parent_z = 0;
		uint32_t visibility_layer = 0xFFFFFFFF;
		Vector<Item *> child_items;
		VisibilityNotifierData *visibility_notifier = nullptr;

		// Links of the server's item update queue.
		Item *update_prev = nullptr;
		Item *update_next = nullptr;
		bool update_linked = false;
		bool update_dependencies = false;
		// The material the last update resolved (inherited through the parents).
		RID effective_material;
		// Per-instance shader parameter values, by name.
		HashMap<StringName, Variant> instance_shader_parameters;

		Item() = default;
		~Item() override;
	};

	struct RIDHasher {
		static uint32_t hash(const RID &p_rid) { return hash_one_uint64(p_rid.get_id()); }
	};

	struct Canvas {
		HashMap<RID, bool, RIDHasher> viewports;
		HashMap<RendererCanvasRender::Light *, bool> lights;
		HashMap<RendererCanvasRender::Light *, bool> directional_lights;
		HashMap<RendererCanvasRender::LightOccluderInstance *, bool> occluders;
		bool children_order_dirty = true;
		Vector<Item *> child_items;
		Color modulate = Color(1, 1, 1, 1);
		RID parent;
		float parent_scale = 1.0f;

		// The position of p_item in child_items, or -1.
		int find_item(Item *p_item) const;
		void erase_item(Item *p_item);
	};

	struct LightOccluderPolygon {
		bool active = false;
		Rect2 aabb;
		RenderingServer::CanvasOccluderPolygonCullMode cull_mode = RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED;
		RID occluder;
		HashMap<RendererCanvasRender::LightOccluderInstance *, bool> owners;
	};

	// Record ceilings of the pools.
	static constexpr uint32_t RECORD_LIMIT = 262144;
	static constexpr uint32_t ITEM_LIMIT = 4194304;
	static constexpr int Z_RANGE = RenderingServer::CANVAS_ITEM_Z_MAX - RenderingServer::CANVAS_ITEM_Z_MIN + 1;

	RID_Owner<LightOccluderPolygon, true> canvas_light_occluder_polygon_owner;
	RID_Owner<RendererCanvasRender::LightOccluderInstance, true> canvas_light_occluder_owner;
	RID_Owner<Canvas, true> canvas_owner;
	RID_Owner<Item, true> canvas_item_owner;
	RID_Owner<RendererCanvasRender::Light, true> canvas_light_owner;

	// The viewport server's part of freeing a canvas that viewports show:
	// drops the canvas from the viewport's canvases; false (reported) when
	// that could not be done, which stops the freeing.
	bool (*viewport_remove_canvas_func)(RID p_viewport, RID p_canvas) = nullptr;
	// Asked when a visible item wants another frame (the rendering server's
	// redraw request); null when nothing listens.
	void (*redraw_request_func)() = nullptr;
	// Runs notifier callbacks as deferred calls instead of at once, as the
	// rendering server does when it runs on a thread of its own.
	bool deferred_notifier_calls = false;

	bool disable_scale = false;

private:
	static RendererCanvasCull *singleton;

	// Item update queue (head insertion).
	Item *update_list_head = nullptr;

	// The render state of one canvas pass.
	bool sdf_used = false;
	bool snapping_2d_transforms_to_pixel = false;
	Item **z_list = nullptr;
	Item **z_last_list = nullptr;
	Transform2D canvas_transform_current;

	bool debug_redraw = false;
	double debug_redraw_time = 1.0; // seconds
	Color debug_redraw_color = Color(1.0, 0.2, 0.2, 0.5);

	PagedAllocator<Item::VisibilityNotifierData> visibility_notifier_allocator;
	Item::VisibilityNotifierData *visible_notifier_head = nullptr;

	// Transform-update lists of physics interpolation: one current and one
	// previous list per record kind.
	struct InterpolationLists {
		Vector<RID> lists[2];
		Vector<RID> *current = &lists[0];
		Vector<RID> *previous = &lists[1];
		void swap();
	};
	InterpolationLists item_interpolation;
	InterpolationLists light_interpolation;
	InterpolationLists occluder_interpolation;
	bool physics_interpolation_enabled = false;

	// Culling of one item and its subtree (see render_canvas).
	void _cull_canvas_item(Item *p_canvas_item, const Transform2D &p_parent_xform, const Rect2 &p_clip_rect, const Color &p_modulate, int p_z, Item *p_canvas_clip, Item *p_material_owner, bool p_is_already_y_sorted, uint32_t p_canvas_cull_mask, const Point2 &p_repeat_size, int p_repeat_times, Item *p_repeat_source_item);
	void _render_canvas_item_tree(RID p_to_render_target, Item *const *p_items, int p_item_count, const Transform2D &p_transform, const Rect2 &p_clip_rect, const Color &p_modulate, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, void *p_render_info);
	void _collect_ysort_children(Item *p_canvas_item, Item *p_material_owner, const Color &p_modulate, Item **r_items, int &r_index, int &r_count, int p_z, uint32_t p_canvas_cull_mask);
	int _count_ysort_children(Item *p_canvas_item);
	Transform2D _item_local_transform(const Item *p_item) const;
	void _mark_ysort_dirty(Item *p_item);
	void _item_queue_update(Item *p_item);
	void _item_unlink_update(Item *p_item);
	void _release_visibility_notifier(Item *p_item);
	void _call_notifier(const Callable &p_callable);
	void _unqueue_interpolated(InterpolationLists &r_lists, RID p_rid);
	template <typename T>
	void _interpolation_tick(InterpolationLists &r_lists, RID_Owner<T, true> &r_owner);
	template <typename T>
	void _free_rids(RID_Owner<T, true> &r_owner, const char *p_type);
	bool _free_canvas(RID p_rid);
	bool _free_item(RID p_rid);
	bool _free_light(RID p_rid);
	bool _free_occluder(RID p_rid);
	bool _free_occluder_polygon(RID p_rid);

public:
	static RendererCanvasCull *get_singleton() { return singleton; }

	// --- Canvases (records) ---
	RID canvas_allocate();
	void canvas_initialize(RID p_rid);
	RID canvas_create();
	void canvas_set_item_mirroring(RID p_canvas, RID p_item, const Point2 &p_mirroring);
	void canvas_set_item_repeat(RID p_item, const Point2 &p_repeat_size, int p_repeat_times);
	void canvas_set_modulate(RID p_canvas, const Color &p_color);
	void canvas_set_parent(RID p_canvas, RID p_parent, float p_scale);
	void canvas_set_disable_scale(bool p_disable);

	// --- Canvas textures (forwarded to the texture storage) ---
	RID canvas_texture_allocate();
	void canvas_texture_initialize(RID p_rid);
	void canvas_texture_set_channel(RID p_canvas_texture, RenderingServer::CanvasTextureChannel p_channel, RID p_texture);
	void canvas_texture_set_shading_parameters(RID p_canvas_texture, const Color &p_base_color, float p_shininess);
	void canvas_texture_set_texture_filter(RID p_canvas_texture, RenderingServer::CanvasItemTextureFilter p_filter);
	void canvas_texture_set_texture_repeat(RID p_canvas_texture, RenderingServer::CanvasItemTextureRepeat p_repeat);

	// --- Canvas items (records) ---
	RID canvas_item_allocate();
	void canvas_item_initialize(RID p_rid);
	RID canvas_item_create();
	void canvas_item_set_parent(RID p_item, RID p_parent);
	void canvas_item_set_visible(RID p_item, bool p_visible);
	void canvas_item_set_light_mask(RID p_item, int p_mask);
	void canvas_item_set_visibility_layer(RID p_item, uint32_t p_layer);
	uint32_t canvas_item_get_visibility_layer(RID p_item);
	void canvas_item_set_transform(RID p_item, const Transform2D &p_transform);
	void canvas_item_set_clip(RID p_item, bool p_clip);
	void canvas_item_set_distance_field_mode(RID p_item, bool p_enable);
	void canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2 &p_rect = Rect2());
	void canvas_item_set_modulate(RID p_item, const Color &p_color);
	void canvas_item_set_self_modulate(RID p_item, const Color &p_color);
	void canvas_item_set_draw_behind_parent(RID p_item, bool p_enable);
	void canvas_item_set_use_identity_transform(RID p_item, bool p_enable);
	void canvas_item_set_update_when_visible(RID p_item, bool p_update);
	void canvas_item_set_sort_children_by_y(RID p_item, bool p_enable);
	void canvas_item_set_z_index(RID p_item, int p_z);
	void canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable);
	void canvas_item_attach_skeleton(RID p_item, RID p_skeleton);
	void canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2 &p_rect);
	void canvas_item_clear(RID p_item);
	void canvas_item_set_material(RID p_item, RID p_material);

	// --- Draw commands ---
	void canvas_item_add_line(RID p_item, const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_polyline(RID p_item, const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_multiline(RID p_item, const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_circle(RID p_item, const Point2 &p_pos, float p_radius, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_ellipse(RID p_item, const Point2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_texture_rect(RID p_item, const Rect2 &p_rect, RID p_texture, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false);
	void canvas_item_add_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = false);
	void canvas_item_add_msdf_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), int p_outline_size = 0, float p_px_range = 1.0, float p_scale = 1.0);
	void canvas_item_add_lcd_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1));
	void canvas_item_add_nine_patch(RID p_item, const Rect2 &p_rect, const Rect2 &p_source, RID p_texture, const Vector2 &p_topleft, const Vector2 &p_bottomright, RenderingServer::NinePatchAxisMode p_x_axis_mode = RenderingServer::NINE_PATCH_STRETCH, RenderingServer::NinePatchAxisMode p_y_axis_mode = RenderingServer::NINE_PATCH_STRETCH, bool p_draw_center = true, const Color &p_modulate = Color(1, 1, 1, 1));
	void canvas_item_add_primitive(RID p_item, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, RID p_texture);
	void canvas_item_add_polygon(RID p_item, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs = Vector<Point2>(), RID p_texture = RID());
	void canvas_item_add_triangle_array(RID p_item, const Vector<int> &p_indices, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs = Vector<Point2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), RID p_texture = RID(), int p_count = -1);
	void canvas_item_add_mesh(RID p_item, const RID &p_mesh, const Transform2D &p_transform = Transform2D(), const Color &p_modulate = Color(1, 1, 1), RID p_texture = RID());
	void canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture = RID());
	void canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture);
	void canvas_item_add_set_transform(RID p_item, const Transform2D &p_transform);
	void canvas_item_add_clip_ignore(RID p_item, bool p_ignore);
	void canvas_item_add_animation_slice(RID p_item, double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset);

	// --- Item extras ---
	void canvas_item_set_draw_index(RID p_item, int p_index);
	void canvas_item_set_use_parent_material(RID p_item, bool p_enable);
	void canvas_item_set_instance_shader_parameter(RID p_item, const StringName &p_parameter, const Variant &p_value);
	Variant canvas_item_get_instance_shader_parameter(RID p_item, const StringName &p_parameter) const;
	Variant canvas_item_get_instance_shader_parameter_default_value(RID p_item, const StringName &p_parameter) const;
	void canvas_item_get_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const;
	void canvas_item_set_visibility_notifier(RID p_item, bool p_enable, const Rect2 &p_area, const Callable &p_enter_callable, const Callable &p_exit_callable);
	void canvas_item_set_interpolated(RID p_item, bool p_interpolated);
	void canvas_item_reset_physics_interpolation(RID p_item);
	void canvas_item_transform_physics_interpolation(RID p_item, const Transform2D &p_transform);
	void canvas_item_set_canvas_group_mode(RID p_item, RenderingServer::CanvasGroupMode p_mode, float p_clear_margin = 5.0, bool p_fit_empty = false, float p_fit_margin = 0.0, bool p_blur_mipmaps = false);
	void canvas_item_set_default_texture_filter(RID p_item, RenderingServer::CanvasItemTextureFilter p_filter);
	void canvas_item_set_default_texture_repeat(RID p_item, RenderingServer::CanvasItemTextureRepeat p_repeat);
	Rect2 _debug_canvas_item_get_rect(RID p_item);
	void set_debug_redraw(bool p_enabled);
	bool get_debug_redraw() const { return debug_redraw; }

	// Per frame: before the viewports are drawn, and after the frame ended.
	void update_dirty_items();
	void update_visibility_notifiers();

	// --- Lights ---
	RID canvas_light_allocate();
	void canvas_light_initialize(RID p_rid);
	RID canvas_light_create();
	void canvas_light_attach_to_canvas(RID p_light, RID p_canvas);
	void canvas_light_set_enabled(RID p_light, bool p_enabled);
	void canvas_light_set_texture_scale(RID p_light, float p_scale);
	void canvas_light_set_transform(RID p_light, const Transform2D &p_transform);
	void canvas_light_set_texture(RID p_light, RID p_texture);
	void canvas_light_set_texture_offset(RID p_light, const Vector2 &p_offset);
	void canvas_light_set_color(RID p_light, const Color &p_color);
	void canvas_light_set_height(RID p_light, float p_height);
	void canvas_light_set_energy(RID p_light, float p_energy);
	void canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z);
	void canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer);
	void canvas_light_set_item_cull_mask(RID p_light, int p_mask);
	void canvas_light_set_item_shadow_cull_mask(RID p_light, int p_mask);
	void canvas_light_set_directional_distance(RID p_light, float p_distance);
	void canvas_light_set_mode(RID p_light, RenderingServer::CanvasLightMode p_mode);
	void canvas_light_set_blend_mode(RID p_light, RenderingServer::CanvasLightBlendMode p_mode);
	void canvas_light_set_shadow_enabled(RID p_light, bool p_enabled);
	void canvas_light_set_shadow_filter(RID p_light, RenderingServer::CanvasLightShadowFilter p_filter);
	void canvas_light_set_shadow_color(RID p_light, const Color &p_color);
	void canvas_light_set_shadow_smooth(RID p_light, float p_smooth);
	void canvas_light_set_interpolated(RID p_light, bool p_interpolated);
	void canvas_light_reset_physics_interpolation(RID p_light);
	void canvas_light_transform_physics_interpolation(RID p_light, const Transform2D &p_transform);
	void canvas_set_shadow_texture_size(int p_size);

	// --- Light occluders and occluder polygons ---
	RID canvas_light_occluder_allocate();
	void canvas_light_occluder_initialize(RID p_rid);
	RID canvas_light_occluder_create();
	void canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas);
	void canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled);
	void canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon);
	void canvas_light_occluder_set_as_sdf_collision(RID p_occluder, bool p_enable);
	void canvas_light_occluder_set_transform(RID p_occluder, const Transform2D &p_xform);
	void canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask);
	void canvas_light_occluder_set_interpolated(RID p_occluder, bool p_interpolated);
	void canvas_light_occluder_reset_physics_interpolation(RID p_occluder);
	void canvas_light_occluder_transform_physics_interpolation(RID p_occluder, const Transform2D &p_transform);

	RID canvas_occluder_polygon_allocate();
	void canvas_occluder_polygon_initialize(RID p_rid);
	RID canvas_occluder_polygon_create();
	void canvas_occluder_polygon_set_shape(RID p_occluder_polygon, const Vector<Vector2> &p_shape, bool p_closed);
	void canvas_occluder_polygon_set_cull_mode(RID p_occluder_polygon, RenderingServer::CanvasOccluderPolygonCullMode p_mode);

	// --- Rendering ---
	void render_canvas(RID p_render_target, Canvas *p_canvas, const Transform2D &p_transform, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, const Rect2 &p_clip_rect, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_transforms_to_pixel, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, void *p_render_info = nullptr);
	bool was_sdf_used() const { return sdf_used; }

	// --- Physics interpolation ---
	void set_physics_interpolation_enabled(bool p_enabled) { physics_interpolation_enabled = p_enabled; }
	bool is_physics_interpolation_enabled() const { return physics_interpolation_enabled; }
	// Once per physics tick while interpolation is on.
	void update_interpolation_tick();

	// --- Freeing ---
	// True when the RID was one of the canvas server's records.
	virtual bool free(RID p_rid);
	// Frees and reports the records still alive, before destruction.
	void finalize();

	RendererCanvasCull();
	virtual ~RendererCanvasCull();
};
