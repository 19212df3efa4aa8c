// Viewport: what scripts see of the class, kept apart from the pipeline.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "core/object/class_db.h"

void Viewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("push_input", "event", "in_local_coords"), &Viewport::push_input, false);
	ClassDB::bind_method(D_METHOD("push_unhandled_input", "event", "in_local_coords"), &Viewport::push_unhandled_input, false);
	ClassDB::bind_method(D_METHOD("push_text_input", "text"), &Viewport::push_text_input);
	ClassDB::bind_method(D_METHOD("set_input_as_handled"), &Viewport::set_input_as_handled);
	ClassDB::bind_method(D_METHOD("is_input_handled"), &Viewport::is_input_handled);
	ClassDB::bind_method(D_METHOD("set_handle_input_locally", "enable"), &Viewport::set_handle_input_locally);
	ClassDB::bind_method(D_METHOD("is_handling_input_locally"), &Viewport::is_handling_input_locally);
	ClassDB::bind_method(D_METHOD("set_disable_input", "disable"), &Viewport::set_disable_input);
	ClassDB::bind_method(D_METHOD("is_input_disabled"), &Viewport::is_input_disabled);
	ClassDB::bind_method(D_METHOD("notify_mouse_entered"), &Viewport::notify_mouse_entered);
	ClassDB::bind_method(D_METHOD("notify_mouse_exited"), &Viewport::notify_mouse_exited);
	ClassDB::bind_method(D_METHOD("set_physics_object_picking", "enable"), &Viewport::set_physics_object_picking);
	ClassDB::bind_method(D_METHOD("get_physics_object_picking"), &Viewport::get_physics_object_picking);
	ClassDB::bind_method(D_METHOD("set_embedding_subwindows", "enable"), &Viewport::set_embedding_subwindows);
	ClassDB::bind_method(D_METHOD("is_embedding_subwindows"), &Viewport::is_embedding_subwindows);
	ClassDB::bind_method(D_METHOD("set_canvas_transform", "xform"), &Viewport::set_canvas_transform);
	ClassDB::bind_method(D_METHOD("get_canvas_transform"), &Viewport::get_canvas_transform);
	ClassDB::bind_method(D_METHOD("set_global_canvas_transform", "xform"), &Viewport::set_global_canvas_transform);
	ClassDB::bind_method(D_METHOD("get_global_canvas_transform"), &Viewport::get_global_canvas_transform);
	ClassDB::bind_method(D_METHOD("get_final_transform"), &Viewport::get_final_transform);
	ClassDB::bind_method(D_METHOD("get_mouse_position"), &Viewport::get_mouse_position);
	ClassDB::bind_method(D_METHOD("get_viewport_rid"), &Viewport::get_viewport_rid);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "handle_input_locally"), "set_handle_input_locally", "is_handling_input_locally");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "physics_object_picking"), "set_physics_object_picking", "get_physics_object_picking");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "gui_disable_input"), "set_disable_input", "is_input_disabled");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "gui_embed_subwindows"), "set_embedding_subwindows", "is_embedding_subwindows");

	const struct {
		const char *enumeration;
		const char *name;
		int64_t value;
	} constants[] = {
	    {"MSAA", "MSAA_DISABLED", MSAA_DISABLED},
	    {"MSAA", "MSAA_2X", MSAA_2X},
	    {"MSAA", "MSAA_4X", MSAA_4X},
	    {"MSAA", "MSAA_8X", MSAA_8X},
	    {"MSAA", "MSAA_MAX", MSAA_MAX},
	    {"ScreenSpaceAA", "SCREEN_SPACE_AA_DISABLED", SCREEN_SPACE_AA_DISABLED},
	    {"ScreenSpaceAA", "SCREEN_SPACE_AA_FXAA", SCREEN_SPACE_AA_FXAA},
	    {"ScreenSpaceAA", "SCREEN_SPACE_AA_SMAA", SCREEN_SPACE_AA_SMAA},
	    {"ScreenSpaceAA", "SCREEN_SPACE_AA_MAX", SCREEN_SPACE_AA_MAX},
	    {"RenderInfo", "RENDER_INFO_OBJECTS_IN_FRAME", RENDER_INFO_OBJECTS_IN_FRAME},
	    {"RenderInfo", "RENDER_INFO_PRIMITIVES_IN_FRAME", RENDER_INFO_PRIMITIVES_IN_FRAME},
	    {"RenderInfo", "RENDER_INFO_DRAW_CALLS_IN_FRAME", RENDER_INFO_DRAW_CALLS_IN_FRAME},
	    {"RenderInfo", "RENDER_INFO_MAX", RENDER_INFO_MAX},
	    {"RenderInfoType", "RENDER_INFO_TYPE_VISIBLE", RENDER_INFO_TYPE_VISIBLE},
	    {"RenderInfoType", "RENDER_INFO_TYPE_SHADOW", RENDER_INFO_TYPE_SHADOW},
	    {"RenderInfoType", "RENDER_INFO_TYPE_CANVAS", RENDER_INFO_TYPE_CANVAS},
	    {"RenderInfoType", "RENDER_INFO_TYPE_MAX", RENDER_INFO_TYPE_MAX},
	    {"DebugDraw", "DEBUG_DRAW_DISABLED", DEBUG_DRAW_DISABLED},
	    {"DebugDraw", "DEBUG_DRAW_UNSHADED", DEBUG_DRAW_UNSHADED},
	    {"DebugDraw", "DEBUG_DRAW_LIGHTING", DEBUG_DRAW_LIGHTING},
	    {"DebugDraw", "DEBUG_DRAW_OVERDRAW", DEBUG_DRAW_OVERDRAW},
	    {"DebugDraw", "DEBUG_DRAW_WIREFRAME", DEBUG_DRAW_WIREFRAME},
	    {"DefaultCanvasItemTextureFilter", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST", DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST},
	    {"DefaultCanvasItemTextureFilter", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR", DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR},
	    {"DefaultCanvasItemTextureFilter", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS", DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS},
	    {"DefaultCanvasItemTextureFilter", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS", DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS},
	    {"DefaultCanvasItemTextureFilter", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX", DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX},
	    {"DefaultCanvasItemTextureRepeat", "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED", DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED},
	    {"DefaultCanvasItemTextureRepeat", "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED", DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED},
	    {"DefaultCanvasItemTextureRepeat", "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR", DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR},
	    {"DefaultCanvasItemTextureRepeat", "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX", DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX},
	};
	for (const auto &c : constants) {
		ClassDB::bind_integer_constant(get_class_static(), StringName(c.enumeration), StringName(c.name), c.value);
	}
}
