#pragma once

// CanvasItem: the base of every 2D node. It owns one rendering-server canvas
// item for its whole life and keeps it in step with the node: parent item or
// canvas, visibility, draw pass. Drawing operations record commands on that
// item while the node's draw pass runs.

#include "core/math/transform_2d.h"
#include "core/variant/variant.h"
#include "scene/main/node.h"
#include "scene/resources/texture.h"

class CanvasLayer;
class Window;

class CanvasItem : public Node {
	VNCLASS(CanvasItem, Node);

public:
	enum TextureFilter {
		TEXTURE_FILTER_PARENT_NODE,
		TEXTURE_FILTER_NEAREST,
		TEXTURE_FILTER_LINEAR,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_MAX,
	};
	enum TextureRepeat {
		TEXTURE_REPEAT_PARENT_NODE,
		TEXTURE_REPEAT_DISABLED,
		TEXTURE_REPEAT_ENABLED,
		TEXTURE_REPEAT_MIRROR,
		TEXTURE_REPEAT_MAX,
	};
	enum {
		NOTIFICATION_TRANSFORM_CHANGED = 2000,
		NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 35,
		NOTIFICATION_DRAW = 30,
		NOTIFICATION_VISIBILITY_CHANGED = 31,
		NOTIFICATION_ENTER_CANVAS = 32,
		NOTIFICATION_EXIT_CANVAS = 33,
		NOTIFICATION_WORLD_2D_CHANGED = 36,
	};
	// Generated points per call: beyond this an arc or a dash pattern is
	// refused instead of allocating without bound.
	static constexpr int MAX_DRAW_POINTS = 1 << 16;
	static constexpr uint32_t INDEX_UNSET = 0xFFFFFFFF;

private:
	static CanvasItem *current_item_drawn;

	RID canvas_item;
	StringName root_canvas_group;
	CanvasLayer *canvas_layer = nullptr;
	Color modulate = Color(1, 1, 1, 1);
	Color self_modulate = Color(1, 1, 1, 1);
	Vector<CanvasItem *> canvas_children;
	uint32_t index_in_parent = INDEX_UNSET;
	int light_mask = 1;
	uint32_t visibility_layer = 1;
	Window *window = nullptr;
	bool visible = true;
	bool parent_visible = false;
	bool redraw_pending = false;
	bool commands_stale = false;
	bool top_level = false;
	bool drawing = false;
	bool transform_notify_blocked = false;
	bool local_transform_notify = false;
	bool transform_notify = false;
	bool in_transform_list = false;
	int resolved_texture_filter = 2;
	int resolved_texture_repeat = 1;
	TextureFilter texture_filter = TEXTURE_FILTER_PARENT_NODE;
	TextureRepeat texture_repeat = TEXTURE_REPEAT_PARENT_NODE;
	mutable Transform2D global_transform_cache;
	mutable bool global_transform_dirty = false;

	CanvasItem *_parent_item() const;
	void _enter_tree();
	void _exit_tree();
	void _enter_canvas();
	void _exit_canvas();
	void _propagate_visibility_changed(bool p_visible);
	void _parent_visibility_changed(bool p_visible);
	void _on_window_visibility_changed();
	void _perform_redraw();
	void _deferred_transform_notify();
	void _queue_transform_notification();
	void _update_texture_filter(bool p_propagate);
	void _update_texture_repeat(bool p_propagate);

protected:
	VNVIRTUAL(_draw, void());

	void _notification(int p_what);
	static void _bind_methods();
	// Subclasses call it when their local transform changes.
	void _notify_transform() { _notify_transform(this, this); }
	static void _notify_transform(CanvasItem *p_origin, CanvasItem *p_node);
	virtual void apply_texture_filter(int p_filter);
	virtual void apply_texture_repeat(int p_repeat);

public:
	static CanvasItem *get_current_item_drawn() { return current_item_drawn; }

	RID get_canvas_item() const { return canvas_item; }
	CanvasLayer *get_canvas_layer() const { return canvas_layer; }

	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	bool is_visible_in_tree() const { return visible && parent_visible; }
	void show() { set_visible(true); }
	void hide() { set_visible(false); }

	void queue_redraw();
	bool is_redraw_pending() const { return redraw_pending; }
	void item_rect_changed(bool p_size_changed = true);

	virtual Transform2D get_transform() const = 0;
	virtual Transform2D get_global_transform() const;
	virtual Transform2D get_global_transform_no_validate() const;
	void force_update_transform();
	void set_notify_transform(bool p_enable);
	bool is_transform_notification_enabled() const { return transform_notify; }
	void set_notify_local_transform(bool p_enable) { local_transform_notify = p_enable; }
	bool is_local_transform_notification_enabled() const { return local_transform_notify; }
	void set_transform_notify_blocked(bool p_blocked) { transform_notify_blocked = p_blocked; }
	void set_as_top_level(bool p_top_level);
	bool is_set_as_top_level() const { return top_level; }

	void set_texture_filter(TextureFilter p_filter);
	TextureFilter get_texture_filter() const { return texture_filter; }
	void set_texture_repeat(TextureRepeat p_repeat);
	TextureRepeat get_texture_repeat() const { return texture_repeat; }
	int get_resolved_texture_filter() const { return resolved_texture_filter; }
	int get_canvas_children_count() const { return canvas_children.size(); }
	uint32_t get_index_in_parent() const { return index_in_parent; }

	// --- Drawing (only during the draw pass) ---
	void draw_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width = -1.0f, bool p_antialiased = false);
	void draw_dashed_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width = -1.0f, float p_dash = 2.0f, bool p_aligned = true, bool p_antialiased = false);
	void draw_polyline(const Vector<Point2> &p_points, const Color &p_color, float p_width = -1.0f, bool p_antialiased = false);
	void draw_polyline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0f, bool p_antialiased = false);
	void draw_multiline(const Vector<Point2> &p_points, const Color &p_color, float p_width = -1.0f, bool p_antialiased = false);
	void draw_multiline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0f, bool p_antialiased = false);
	void draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled = true, float p_width = -1.0f, bool p_antialiased = false);
	void draw_circle(const Point2 &p_pos, float p_radius, const Color &p_color, bool p_filled = true, float p_width = -1.0f, bool p_antialiased = false);
	void draw_ellipse(const Point2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_filled = true, float p_width = -1.0f, bool p_antialiased = false);
	void draw_arc(const Vector2 &p_center, float p_radius, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width = -1.0f, bool p_antialiased = false);
	void draw_ellipse_arc(const Vector2 &p_center, float p_major, float p_minor, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width = -1.0f, bool p_antialiased = false);
	void draw_primitive(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_polygon(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs = Vector<Point2>(), const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_colored_polygon(const Vector<Point2> &p_points, const Color &p_color, const Vector<Point2> &p_uvs = Vector<Point2>(), const Ref<Texture2D> &p_texture = Ref<Texture2D>());
	void draw_set_transform(const Point2 &p_offset, float p_rot = 0.0f, const Size2 &p_scale = Size2(1.0f, 1.0f));
	void draw_set_transform_matrix(const Transform2D &p_matrix);
	void draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset = 0);
	void draw_end_animation();

	CanvasItem();
	~CanvasItem() override;
};
