// What scripts see of a window: its methods, properties, signals and enums.

#include "core/object/class_db.h"
#include "scene/main/window.h"

void Window::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_title", "title"), &Window::set_title);
	ClassDB::bind_method(D_METHOD("get_title"), &Window::get_title);
	ClassDB::bind_method(D_METHOD("get_window_id"), &Window::get_window_id);
	ClassDB::bind_method(D_METHOD("set_initial_position", "initial_position"), &Window::set_initial_position);
	ClassDB::bind_method(D_METHOD("get_initial_position"), &Window::get_initial_position);
	ClassDB::bind_method(D_METHOD("set_current_screen", "index"), &Window::set_current_screen);
	ClassDB::bind_method(D_METHOD("get_current_screen"), &Window::get_current_screen);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &Window::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &Window::get_position);
	ClassDB::bind_method(D_METHOD("move_to_center"), &Window::move_to_center);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &Window::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &Window::get_size);
	ClassDB::bind_method(D_METHOD("set_max_size", "max_size"), &Window::set_max_size);
	ClassDB::bind_method(D_METHOD("get_max_size"), &Window::get_max_size);
	ClassDB::bind_method(D_METHOD("set_min_size", "min_size"), &Window::set_min_size);
	ClassDB::bind_method(D_METHOD("get_min_size"), &Window::get_min_size);
	ClassDB::bind_method(D_METHOD("set_mode", "mode"), &Window::set_mode);
	ClassDB::bind_method(D_METHOD("get_mode"), &Window::get_mode);
	ClassDB::bind_method(D_METHOD("set_flag", "flag", "enabled"), &Window::set_flag);
	ClassDB::bind_method(D_METHOD("get_flag", "flag"), &Window::get_flag);
	ClassDB::bind_method(D_METHOD("is_maximize_allowed"), &Window::is_maximize_allowed);
	ClassDB::bind_method(D_METHOD("request_attention"), &Window::request_attention);
	ClassDB::bind_method(D_METHOD("grab_focus"), &Window::grab_focus);
	ClassDB::bind_method(D_METHOD("has_focus"), &Window::has_focus);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Window::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Window::is_visible);
	ClassDB::bind_method(D_METHOD("hide"), &Window::hide);
	ClassDB::bind_method(D_METHOD("show"), &Window::show);
	ClassDB::bind_method(D_METHOD("set_force_native", "force_native"), &Window::set_force_native);
	ClassDB::bind_method(D_METHOD("get_force_native"), &Window::get_force_native);
	ClassDB::bind_method(D_METHOD("can_draw"), &Window::can_draw);
	ClassDB::bind_method(D_METHOD("is_embedded"), &Window::is_embedded);
	ClassDB::bind_method(D_METHOD("set_mouse_passthrough_polygon", "polygon"), &Window::set_mouse_passthrough_polygon);
	ClassDB::bind_method(D_METHOD("get_mouse_passthrough_polygon"), &Window::get_mouse_passthrough_polygon);
	ClassDB::bind_method(D_METHOD("set_nonclient_area", "area"), &Window::set_nonclient_area);
	ClassDB::bind_method(D_METHOD("get_nonclient_area"), &Window::get_nonclient_area);
	ClassDB::bind_method(D_METHOD("set_exclusive", "exclusive"), &Window::set_exclusive);
	ClassDB::bind_method(D_METHOD("is_exclusive"), &Window::is_exclusive);
	ClassDB::bind_method(D_METHOD("reset_size"), &Window::reset_size);
	ClassDB::bind_method(D_METHOD("set_wrap_controls", "enable"), &Window::set_wrap_controls);
	ClassDB::bind_method(D_METHOD("is_wrapping_controls"), &Window::is_wrapping_controls);
	ClassDB::bind_method(D_METHOD("set_keep_title_visible", "title_visible"), &Window::set_keep_title_visible);
	ClassDB::bind_method(D_METHOD("get_keep_title_visible"), &Window::get_keep_title_visible);
	ClassDB::bind_method(D_METHOD("child_controls_changed"), &Window::child_controls_changed);
	ClassDB::bind_method(D_METHOD("get_contents_minimum_size"), &Window::get_contents_minimum_size);
	ClassDB::bind_method(D_METHOD("set_content_scale_size", "size"), &Window::set_content_scale_size);
	ClassDB::bind_method(D_METHOD("get_content_scale_size"), &Window::get_content_scale_size);
	ClassDB::bind_method(D_METHOD("set_content_scale_mode", "mode"), &Window::set_content_scale_mode);
	ClassDB::bind_method(D_METHOD("get_content_scale_mode"), &Window::get_content_scale_mode);
	ClassDB::bind_method(D_METHOD("set_content_scale_aspect", "aspect"), &Window::set_content_scale_aspect);
	ClassDB::bind_method(D_METHOD("get_content_scale_aspect"), &Window::get_content_scale_aspect);
	ClassDB::bind_method(D_METHOD("set_content_scale_stretch", "stretch"), &Window::set_content_scale_stretch);
	ClassDB::bind_method(D_METHOD("get_content_scale_stretch"), &Window::get_content_scale_stretch);
	ClassDB::bind_method(D_METHOD("set_content_scale_factor", "factor"), &Window::set_content_scale_factor);
	ClassDB::bind_method(D_METHOD("get_content_scale_factor"), &Window::get_content_scale_factor);
	ClassDB::bind_static_method<Window>("get_focused_window", &Window::get_focused_window);

	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "title"), "set_title", "get_title");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "initial_position", PROPERTY_HINT_ENUM, "Absolute,Center of Primary Screen,Center of Main Window Screen,Center of Other Screen,Center of Screen With Mouse Pointer,Center of Screen With Keyboard Focus"), "set_initial_position", "get_initial_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mode", PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen"), "set_mode", "get_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "current_screen"), "set_current_screen", "get_current_screen");
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2I, "nonclient_area", PROPERTY_HINT_NONE, "suffix:px"), "set_nonclient_area", "get_nonclient_area");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "exclusive"), "set_exclusive", "is_exclusive");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "force_native"), "set_force_native", "get_force_native");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "min_size", PROPERTY_HINT_NONE, "suffix:px"), "set_min_size", "get_min_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "max_size", PROPERTY_HINT_NONE, "suffix:px"), "set_max_size", "get_max_size");

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "wrap_controls"), "set_wrap_controls", "is_wrapping_controls");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "keep_title_visible"), "set_keep_title_visible", "get_keep_title_visible");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "content_scale_size"), "set_content_scale_size", "get_content_scale_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "content_scale_mode", PROPERTY_HINT_ENUM, "Disabled,Canvas Items,Viewport"), "set_content_scale_mode", "get_content_scale_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "content_scale_aspect", PROPERTY_HINT_ENUM, "Ignore,Keep,Keep Width,Keep Height,Expand"), "set_content_scale_aspect", "get_content_scale_aspect");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "content_scale_stretch", PROPERTY_HINT_ENUM, "Fractional,Integer"), "set_content_scale_stretch", "get_content_scale_stretch");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "content_scale_factor", PROPERTY_HINT_RANGE, "0.5,8.0,0.01"), "set_content_scale_factor", "get_content_scale_factor");

	const char *const flag_properties[FLAG_MAX] = {"unresizable", "borderless", "always_on_top", "transparent", "unfocusable", "popup_window", "extend_to_title", "mouse_passthrough", "sharp_corners", "exclude_from_capture", "popup_wm_hint", "minimize_disabled", "maximize_disabled"};
	for (int i = 0; i < FLAG_MAX; i++) {
		ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, flag_properties[i]), "set_flag", "get_flag", i);
	}

	const PropertyInfo event_arg(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent");
	ClassDB::add_signal(cls, MethodInfo("window_input", event_arg));
	ClassDB::add_signal(cls, MethodInfo("nonclient_window_input", event_arg));
	ClassDB::add_signal(cls, MethodInfo("files_dropped", PropertyInfo(Variant::PACKED_STRING_ARRAY, "files")));
	ClassDB::add_signal(cls, MethodInfo("mouse_entered"));
	ClassDB::add_signal(cls, MethodInfo("mouse_exited"));
	ClassDB::add_signal(cls, MethodInfo("focus_entered"));
	ClassDB::add_signal(cls, MethodInfo("focus_exited"));
	ClassDB::add_signal(cls, MethodInfo("close_requested"));
	ClassDB::add_signal(cls, MethodInfo("go_back_requested"));
	ClassDB::add_signal(cls, MethodInfo("visibility_changed"));
	ClassDB::add_signal(cls, MethodInfo("about_to_popup"));
	ClassDB::add_signal(cls, MethodInfo("theme_changed"));
	ClassDB::add_signal(cls, MethodInfo("dpi_changed"));
	ClassDB::add_signal(cls, MethodInfo("titlebar_changed"));
	ClassDB::add_signal(cls, MethodInfo("title_changed"));

	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_VISIBILITY_CHANGED", NOTIFICATION_VISIBILITY_CHANGED);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_THEME_CHANGED", NOTIFICATION_THEME_CHANGED);
	const char *const modes[] = {"MODE_WINDOWED", "MODE_MINIMIZED", "MODE_MAXIMIZED", "MODE_FULLSCREEN", "MODE_EXCLUSIVE_FULLSCREEN"};
	for (int i = 0; i < 5; i++) {
		ClassDB::bind_integer_constant(cls, "Mode", modes[i], i);
	}
	const char *const flag_names[FLAG_MAX + 1] = {"FLAG_RESIZE_DISABLED", "FLAG_BORDERLESS", "FLAG_ALWAYS_ON_TOP", "FLAG_TRANSPARENT", "FLAG_NO_FOCUS", "FLAG_POPUP", "FLAG_EXTEND_TO_TITLE", "FLAG_MOUSE_PASSTHROUGH", "FLAG_SHARP_CORNERS", "FLAG_EXCLUDE_FROM_CAPTURE", "FLAG_POPUP_WM_HINT", "FLAG_MINIMIZE_DISABLED", "FLAG_MAXIMIZE_DISABLED", "FLAG_MAX"};
	for (int i = 0; i <= FLAG_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "Flags", flag_names[i], i);
	}
	const char *const positions[] = {"WINDOW_INITIAL_POSITION_ABSOLUTE", "WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN", "WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN", "WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN", "WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS", "WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS"};
	for (int i = 0; i < 6; i++) {
		ClassDB::bind_integer_constant(cls, "WindowInitialPosition", positions[i], i);
	}
}
