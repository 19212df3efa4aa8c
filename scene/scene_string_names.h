#pragma once

// The names scene code uses again and again, interned once at start-up so no
// hot path interns a text. Read through get_singleton() with no lock: the
// object is built before any scene class exists and never changes.

#include "core/string/node_path.h"
#include "core/string/string_name.h"

// The initialisers run in the constructor, defined out of line.
// One entry per member, in declaration order: (member, text).
#define VN_SCENE_STRING_NAMES(VN_SCENE_NAME, VN_SCENE_PATH)                                 \
	VN_SCENE_NAME(resized, "resized")                                                       \
	VN_SCENE_NAME(draw, "draw")                                                             \
	VN_SCENE_NAME(hidden, "hidden")                                                         \
	VN_SCENE_NAME(visibility_changed, "visibility_changed")                                 \
	VN_SCENE_NAME(input_event, "input_event")                                               \
	VN_SCENE_NAME(gui_input, "gui_input")                                                   \
	VN_SCENE_NAME(window_input, "window_input")                                             \
	VN_SCENE_NAME(nonclient_window_input, "nonclient_window_input")                         \
	VN_SCENE_NAME(tree_entered, "tree_entered")                                             \
	VN_SCENE_NAME(tree_exiting, "tree_exiting")                                             \
	VN_SCENE_NAME(tree_exited, "tree_exited")                                               \
	VN_SCENE_NAME(ready, "ready")                                                           \
	VN_SCENE_NAME(_ready, "_ready")                                                         \
	VN_SCENE_NAME(item_rect_changed, "item_rect_changed")                                   \
	VN_SCENE_NAME(size_flags_changed, "size_flags_changed")                                 \
	VN_SCENE_NAME(minimum_size_changed, "minimum_size_changed")                             \
	VN_SCENE_NAME(sleeping_state_changed, "sleeping_state_changed")                         \
	VN_SCENE_NAME(node_configuration_warning_changed, "node_configuration_warning_changed") \
	VN_SCENE_NAME(update, "update")                                                         \
	VN_SCENE_NAME(updated, "updated")                                                       \
	VN_SCENE_NAME(line_separation, "line_separation")                                       \
	VN_SCENE_NAME(paragraph_separation, "paragraph_separation")                             \
	VN_SCENE_NAME(font, "font")                                                             \
	VN_SCENE_NAME(font_size, "font_size")                                                   \
	VN_SCENE_NAME(font_color, "font_color")                                                 \
	VN_SCENE_NAME(mouse_entered, "mouse_entered")                                           \
	VN_SCENE_NAME(mouse_exited, "mouse_exited")                                             \
	VN_SCENE_NAME(mouse_shape_entered, "mouse_shape_entered")                               \
	VN_SCENE_NAME(mouse_shape_exited, "mouse_shape_exited")                                 \
	VN_SCENE_NAME(focus_entered, "focus_entered")                                           \
	VN_SCENE_NAME(focus_exited, "focus_exited")                                             \
	VN_SCENE_NAME(pre_sort_children, "pre_sort_children")                                   \
	VN_SCENE_NAME(sort_children, "sort_children")                                           \
	VN_SCENE_NAME(finished, "finished")                                                     \
	VN_SCENE_NAME(animation_finished, "animation_finished")                                 \
	VN_SCENE_NAME(animation_changed, "animation_changed")                                   \
	VN_SCENE_NAME(animation_started, "animation_started")                                   \
	VN_SCENE_NAME(RESET, "RESET")                                                           \
	VN_SCENE_NAME(pose_updated, "pose_updated")                                             \
	VN_SCENE_NAME(skeleton_updated, "skeleton_updated")                                     \
	VN_SCENE_NAME(bone_enabled_changed, "bone_enabled_changed")                             \
	VN_SCENE_NAME(show_rest_only_changed, "show_rest_only_changed")                         \
	VN_SCENE_NAME(body_shape_entered, "body_shape_entered")                                 \
	VN_SCENE_NAME(body_entered, "body_entered")                                             \
	VN_SCENE_NAME(body_shape_exited, "body_shape_exited")                                   \
	VN_SCENE_NAME(body_exited, "body_exited")                                               \
	VN_SCENE_NAME(area_shape_entered, "area_shape_entered")                                 \
	VN_SCENE_NAME(area_shape_exited, "area_shape_exited")                                   \
	VN_SCENE_NAME(screen_entered, "screen_entered")                                         \
	VN_SCENE_NAME(screen_exited, "screen_exited")                                           \
	VN_SCENE_NAME(_spatial_editor_group, "_spatial_editor_group")                           \
	VN_SCENE_NAME(_request_gizmo, "_request_gizmo")                                         \
	VN_SCENE_NAME(offset, "offset")                                                         \
	VN_SCENE_NAME(rotation_mode, "rotation_mode")                                           \
	VN_SCENE_NAME(rotate, "rotate")                                                         \
	VN_SCENE_NAME(h_offset, "h_offset")                                                     \
	VN_SCENE_NAME(v_offset, "v_offset")                                                     \
	VN_SCENE_NAME(area_entered, "area_entered")                                             \
	VN_SCENE_NAME(area_exited, "area_exited")                                               \
	VN_SCENE_NAME(frame_changed, "frame_changed")                                           \
	VN_SCENE_NAME(texture_changed, "texture_changed")                                       \
	VN_SCENE_NAME(autoplay, "autoplay")                                                     \
	VN_SCENE_NAME(blend_times, "blend_times")                                               \
	VN_SCENE_NAME(speed, "speed")                                                           \
	VN_SCENE_PATH(parent_path, "..")                                                        \
	VN_SCENE_NAME(default_, "default")                                                      \
	VN_SCENE_NAME(output, "output")                                                         \
	VN_SCENE_NAME(Master, "Master")                                                         \
	VN_SCENE_NAME(theme_changed, "theme_changed")                                           \
	VN_SCENE_NAME(shader, "shader")                                                         \
	VN_SCENE_NAME(_shader_overrides_group_, "_shader_overrides_group_")                     \
	VN_SCENE_NAME(_shader_overrides_group_active_, "_shader_overrides_group_active_")       \
	VN_SCENE_NAME(_custom_type_script, "_custom_type_script")                               \
	VN_SCENE_NAME(pressed, "pressed")                                                       \
	VN_SCENE_NAME(id_pressed, "id_pressed")                                                 \
	VN_SCENE_NAME(toggled, "toggled")                                                       \
	VN_SCENE_NAME(hover, "hover")                                                           \
	VN_SCENE_NAME(panel, "panel")                                                           \
	VN_SCENE_NAME(item_selected, "item_selected")                                           \
	VN_SCENE_NAME(confirmed, "confirmed")                                                   \
	VN_SCENE_NAME(text_changed, "text_changed")                                             \
	VN_SCENE_NAME(text_submitted, "text_submitted")                                         \
	VN_SCENE_NAME(value_changed, "value_changed")                                           \
	VN_SCENE_NAME(Start, "Start")                                                           \
	VN_SCENE_NAME(End, "End")                                                               \
	VN_SCENE_NAME(state_started, "state_started")                                           \
	VN_SCENE_NAME(state_finished, "state_finished")                                         \
	VN_SCENE_NAME(FlatButton, "FlatButton")

class SceneStringNames {
	static SceneStringNames *singleton;

public:
#define VN_DECLARE_SCENE_NAME(m_member, m_text) StringName m_member = StringName(m_text);
#define VN_DECLARE_SCENE_PATH(m_member, m_text) NodePath m_member = NodePath(String(m_text));
	VN_SCENE_STRING_NAMES(VN_DECLARE_SCENE_NAME, VN_DECLARE_SCENE_PATH)
#undef VN_DECLARE_SCENE_NAME
#undef VN_DECLARE_SCENE_PATH

	static constexpr int MEMBER_COUNT = 88;

	_FORCE_INLINE_ static SceneStringNames *get_singleton() {
		return singleton;
	}
	// Builds and publishes the one object; a second call keeps the first.
	static void create();
	// Releases the members in reverse order and clears the pointer.
	static void free();

	SceneStringNames();
};
