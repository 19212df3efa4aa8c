// What scripts see of a canvas item: drawing, visibility, redraw and
// transform queries, with their signals and constants.

#include "core/object/class_db.h"
#include "scene/main/canvas_item.h"
#include "scene/resources/texture.h"

void CanvasItem::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_canvas_item"), &CanvasItem::get_canvas_item);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &CanvasItem::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &CanvasItem::is_visible);
	ClassDB::bind_method(D_METHOD("is_visible_in_tree"), &CanvasItem::is_visible_in_tree);
	ClassDB::bind_method(D_METHOD("show"), &CanvasItem::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasItem::hide);
	ClassDB::bind_method(D_METHOD("queue_redraw"), &CanvasItem::queue_redraw);
	ClassDB::bind_method(D_METHOD("set_as_top_level", "enable"), &CanvasItem::set_as_top_level);
	ClassDB::bind_method(D_METHOD("is_set_as_top_level"), &CanvasItem::is_set_as_top_level);
	ClassDB::bind_method(D_METHOD("get_transform"), &CanvasItem::get_transform);
	ClassDB::bind_method(D_METHOD("get_global_transform"), &CanvasItem::get_global_transform);
	ClassDB::bind_method(D_METHOD("set_notify_transform", "enable"), &CanvasItem::set_notify_transform);
	ClassDB::bind_method(D_METHOD("is_transform_notification_enabled"), &CanvasItem::is_transform_notification_enabled);
	ClassDB::bind_method(D_METHOD("set_notify_local_transform", "enable"), &CanvasItem::set_notify_local_transform);
	ClassDB::bind_method(D_METHOD("is_local_transform_notification_enabled"), &CanvasItem::is_local_transform_notification_enabled);
	ClassDB::bind_method(D_METHOD("force_update_transform"), &CanvasItem::force_update_transform);
	ClassDB::bind_method(D_METHOD("set_texture_filter", "mode"), &CanvasItem::set_texture_filter);
	ClassDB::bind_method(D_METHOD("get_texture_filter"), &CanvasItem::get_texture_filter);
	ClassDB::bind_method(D_METHOD("set_texture_repeat", "mode"), &CanvasItem::set_texture_repeat);
	ClassDB::bind_method(D_METHOD("get_texture_repeat"), &CanvasItem::get_texture_repeat);

	ClassDB::bind_method(D_METHOD("draw_line", "from", "to", "color", "width", "antialiased"), &CanvasItem::draw_line, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_dashed_line", "from", "to", "color", "width", "dash", "aligned", "antialiased"), &CanvasItem::draw_dashed_line, -1.0f, 2.0f, true, false);
	ClassDB::bind_method(D_METHOD("draw_polyline", "points", "color", "width", "antialiased"), &CanvasItem::draw_polyline, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_polyline_colors", "points", "colors", "width", "antialiased"), &CanvasItem::draw_polyline_colors, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_multiline", "points", "color", "width", "antialiased"), &CanvasItem::draw_multiline, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_multiline_colors", "points", "colors", "width", "antialiased"), &CanvasItem::draw_multiline_colors, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_rect", "rect", "color", "filled", "width", "antialiased"), &CanvasItem::draw_rect, true, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_circle", "position", "radius", "color", "filled", "width", "antialiased"), &CanvasItem::draw_circle, true, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_ellipse", "position", "major", "minor", "color", "filled", "width", "antialiased"), &CanvasItem::draw_ellipse, true, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_arc", "center", "radius", "start_angle", "end_angle", "point_count", "color", "width", "antialiased"), &CanvasItem::draw_arc, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_ellipse_arc", "center", "major", "minor", "start_angle", "end_angle", "point_count", "color", "width", "antialiased"), &CanvasItem::draw_ellipse_arc, -1.0f, false);
	ClassDB::bind_method(D_METHOD("draw_primitive", "points", "colors", "uvs", "texture"), &CanvasItem::draw_primitive, Ref<Texture2D>());
	ClassDB::bind_method(D_METHOD("draw_polygon", "points", "colors", "uvs", "texture"), &CanvasItem::draw_polygon, Vector<Point2>(), Ref<Texture2D>());
	ClassDB::bind_method(D_METHOD("draw_colored_polygon", "points", "color", "uvs", "texture"), &CanvasItem::draw_colored_polygon, Vector<Point2>(), Ref<Texture2D>());
	ClassDB::bind_method(D_METHOD("draw_set_transform", "position", "rotation", "scale"), &CanvasItem::draw_set_transform, 0.0f, Size2(1.0f, 1.0f));
	ClassDB::bind_method(D_METHOD("draw_set_transform_matrix", "xform"), &CanvasItem::draw_set_transform_matrix);
	ClassDB::bind_method(D_METHOD("draw_animation_slice", "animation_length", "slice_begin", "slice_end", "offset"), &CanvasItem::draw_animation_slice, 0.0);
	ClassDB::bind_method(D_METHOD("draw_end_animation"), &CanvasItem::draw_end_animation);

	ClassDB::add_virtual_method(cls, VirtualHook<void()>::method_info("_draw", false, false));
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "top_level"), "set_as_top_level", "is_set_as_top_level");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "texture_filter", PROPERTY_HINT_ENUM, "Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic"), "set_texture_filter", "get_texture_filter");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "texture_repeat", PROPERTY_HINT_ENUM, "Inherit,Disabled,Enabled,Mirror"), "set_texture_repeat", "get_texture_repeat");

	ClassDB::add_signal(cls, MethodInfo("draw"));
	ClassDB::add_signal(cls, MethodInfo("visibility_changed"));
	ClassDB::add_signal(cls, MethodInfo("hidden"));
	ClassDB::add_signal(cls, MethodInfo("item_rect_changed"));

	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_TRANSFORM_CHANGED", NOTIFICATION_TRANSFORM_CHANGED);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_LOCAL_TRANSFORM_CHANGED", NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_DRAW", NOTIFICATION_DRAW);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_VISIBILITY_CHANGED", NOTIFICATION_VISIBILITY_CHANGED);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_ENTER_CANVAS", NOTIFICATION_ENTER_CANVAS);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_EXIT_CANVAS", NOTIFICATION_EXIT_CANVAS);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_WORLD_2D_CHANGED", NOTIFICATION_WORLD_2D_CHANGED);
	const char *const filters[] = {"TEXTURE_FILTER_PARENT_NODE", "TEXTURE_FILTER_NEAREST", "TEXTURE_FILTER_LINEAR", "TEXTURE_FILTER_NEAREST_WITH_MIPMAPS", "TEXTURE_FILTER_LINEAR_WITH_MIPMAPS", "TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC", "TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC", "TEXTURE_FILTER_MAX"};
	for (int i = 0; i <= TEXTURE_FILTER_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "TextureFilter", filters[i], i);
	}
	const char *const repeats[] = {"TEXTURE_REPEAT_PARENT_NODE", "TEXTURE_REPEAT_DISABLED", "TEXTURE_REPEAT_ENABLED", "TEXTURE_REPEAT_MIRROR", "TEXTURE_REPEAT_MAX"};
	for (int i = 0; i <= TEXTURE_REPEAT_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "TextureRepeat", repeats[i], i);
	}
}
