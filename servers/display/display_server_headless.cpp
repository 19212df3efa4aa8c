#include "servers/display/display_server_headless.h"

#include "core/input/input.h"
#include "core/variant/typed_array.h"
#include "servers/display/native_menu.h"

Vector<String> DisplayServerHeadless::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("dummy");
	return drivers;
}

DisplayServer *DisplayServerHeadless::create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Point2i *p_position, const Size2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error) {
	VN_UNUSED(p_rendering_driver);
	VN_UNUSED(p_mode);
	VN_UNUSED(p_vsync_mode);
	VN_UNUSED(p_flags);
	VN_UNUSED(p_position);
	VN_UNUSED(p_resolution);
	VN_UNUSED(p_screen);
	VN_UNUSED(p_context);
	VN_UNUSED(p_parent_window);
	r_error = OK;
	DisplayServerHeadless *server = memnew(DisplayServerHeadless);
	return server;
}

void DisplayServerHeadless::_dispatch_input_events(const Ref<InputEvent> &p_event) {
	// Input may outlive the display server: reach only a live one.
	DisplayServerHeadless *server = static_cast<DisplayServerHeadless *>(DisplayServer::get_singleton());
	if (server == nullptr || !server->input_event_callback.is_valid()) {
		return;
	}
	server->input_event_callback.call(p_event);
}

bool DisplayServerHeadless::has_feature(Feature p_feature) const {
	VN_UNUSED(p_feature);
	return false;
}

String DisplayServerHeadless::get_name() const {
	return "headless";
}

void DisplayServerHeadless::help_set_search_callbacks(const Callable &, const Callable &) {}

bool DisplayServerHeadless::tts_is_speaking() const {
	return false;
}

bool DisplayServerHeadless::tts_is_paused() const {
	return false;
}

TypedArray<Dictionary> DisplayServerHeadless::tts_get_voices() const {
	return TypedArray<Dictionary>();
}

void DisplayServerHeadless::tts_speak(const String &, const String &, int, float, float, int64_t, bool) {}
void DisplayServerHeadless::tts_pause() {}
void DisplayServerHeadless::tts_resume() {}
void DisplayServerHeadless::tts_stop() {}

void DisplayServerHeadless::mouse_set_mode(MouseMode) {}
void DisplayServerHeadless::mouse_set_mode_override(MouseMode) {}
void DisplayServerHeadless::mouse_set_mode_override_enabled(bool) {}

Point2i DisplayServerHeadless::mouse_get_position() const {
	return Point2i();
}

void DisplayServerHeadless::clipboard_set(const String &) {}
void DisplayServerHeadless::clipboard_set_primary(const String &) {}

int DisplayServerHeadless::get_screen_count() const {
	return 0;
}

int DisplayServerHeadless::get_primary_screen() const {
	return 0;
}

Point2i DisplayServerHeadless::screen_get_position(int) const {
	return Point2i();
}

Size2i DisplayServerHeadless::screen_get_size(int) const {
	return Size2i();
}

Rect2i DisplayServerHeadless::screen_get_usable_rect(int) const {
	return Rect2i();
}

int DisplayServerHeadless::screen_get_dpi(int) const {
	return 96;
}

float DisplayServerHeadless::screen_get_scale(int) const {
	return 1.0f;
}

float DisplayServerHeadless::screen_get_max_scale() const {
	return 1.0f;
}

float DisplayServerHeadless::screen_get_refresh_rate(int) const {
	return refresh_rate_fallback;
}

void DisplayServerHeadless::screen_set_orientation(ScreenOrientation, int) {}
void DisplayServerHeadless::screen_set_keep_on(bool) {}

Vector<int32_t> DisplayServerHeadless::get_window_list() const {
	return Vector<int32_t>();
}

DisplayServer::WindowID DisplayServerHeadless::create_sub_window(WindowMode, VSyncMode, uint32_t, const Rect2i &, bool, WindowID) {
	// The main window's id: scene code treats every window as that one.
	return 0;
}

void DisplayServerHeadless::show_window(WindowID) {}
void DisplayServerHeadless::delete_sub_window(WindowID) {}

int64_t DisplayServerHeadless::window_get_native_handle(HandleType, WindowID) const {
	return 0;
}

DisplayServer::WindowID DisplayServerHeadless::get_window_at_screen_position(const Point2i &) const {
	return 0;
}

void DisplayServerHeadless::window_attach_instance_id(ObjectID, WindowID) {}

ObjectID DisplayServerHeadless::window_get_attached_instance_id(WindowID) const {
	return ObjectID();
}

void DisplayServerHeadless::window_set_rect_changed_callback(const Callable &, WindowID) {}
void DisplayServerHeadless::window_set_window_event_callback(const Callable &, WindowID) {}

void DisplayServerHeadless::window_set_input_event_callback(const Callable &p_callable, WindowID) {
	input_event_callback = p_callable;
}

void DisplayServerHeadless::window_set_input_text_callback(const Callable &, WindowID) {}
void DisplayServerHeadless::window_set_drop_files_callback(const Callable &, WindowID) {}
void DisplayServerHeadless::window_set_title(const String &, WindowID) {}
void DisplayServerHeadless::window_set_mouse_passthrough(const Vector<Vector2> &, WindowID) {}

int DisplayServerHeadless::window_get_current_screen(WindowID) const {
	return -1;
}

void DisplayServerHeadless::window_set_current_screen(int, WindowID) {}

Point2i DisplayServerHeadless::window_get_position(WindowID) const {
	return Point2i();
}

Point2i DisplayServerHeadless::window_get_position_with_decorations(WindowID) const {
	return Point2i();
}

void DisplayServerHeadless::window_set_position(const Point2i &, WindowID) {}
void DisplayServerHeadless::window_set_transient(WindowID, WindowID) {}
void DisplayServerHeadless::window_set_max_size(const Size2i, WindowID) {}

Size2i DisplayServerHeadless::window_get_max_size(WindowID) const {
	return Size2i();
}

void DisplayServerHeadless::window_set_min_size(const Size2i, WindowID) {}

Size2i DisplayServerHeadless::window_get_min_size(WindowID) const {
	return Size2i();
}

void DisplayServerHeadless::window_set_size(const Size2i, WindowID) {}

Size2i DisplayServerHeadless::window_get_size(WindowID) const {
	return Size2i();
}

Size2i DisplayServerHeadless::window_get_size_with_decorations(WindowID) const {
	return Size2i();
}

void DisplayServerHeadless::window_set_mode(WindowMode, WindowID) {}

DisplayServer::WindowMode DisplayServerHeadless::window_get_mode(WindowID) const {
	return WINDOW_MODE_MINIMIZED;
}

void DisplayServerHeadless::window_set_vsync_mode(VSyncMode, WindowID) {}

DisplayServer::VSyncMode DisplayServerHeadless::window_get_vsync_mode(WindowID) const {
	return VSYNC_ENABLED;
}

bool DisplayServerHeadless::window_is_maximize_allowed(WindowID) const {
	return false;
}

void DisplayServerHeadless::window_set_flag(WindowFlags, bool, WindowID) {}

bool DisplayServerHeadless::window_get_flag(WindowFlags, WindowID) const {
	return false;
}

void DisplayServerHeadless::window_request_attention(WindowID) {}
void DisplayServerHeadless::window_move_to_foreground(WindowID) {}

bool DisplayServerHeadless::window_is_focused(WindowID) const {
	return true;
}

bool DisplayServerHeadless::window_can_draw(WindowID) const {
	return false;
}

bool DisplayServerHeadless::can_any_window_draw() const {
	return false;
}

void DisplayServerHeadless::window_set_ime_active(const bool, WindowID) {}
void DisplayServerHeadless::window_set_ime_position(const Point2i &, WindowID) {}
void DisplayServerHeadless::virtual_keyboard_show(const String &, const Rect2 &, VirtualKeyboardType, int, int, int) {}
void DisplayServerHeadless::virtual_keyboard_hide() {}
void DisplayServerHeadless::cursor_set_shape(CursorShape) {}
void DisplayServerHeadless::cursor_set_custom_image(const Ref<Resource> &, CursorShape, const Vector2 &) {}

Error DisplayServerHeadless::dialog_show(String, String, Vector<String>, const Callable &) {
	return ERR_UNAVAILABLE;
}

Error DisplayServerHeadless::dialog_input_text(String, String, String, const Callable &) {
	return ERR_UNAVAILABLE;
}

Error DisplayServerHeadless::file_dialog_show(const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const Callable &, WindowID) {
	return ERR_UNAVAILABLE;
}

Error DisplayServerHeadless::file_dialog_with_options_show(const String &, const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const TypedArray<Dictionary> &, const Callable &, WindowID) {
	return ERR_UNAVAILABLE;
}

void DisplayServerHeadless::process_events() {
	if (Input::get_singleton() != nullptr) {
		Input::get_singleton()->flush_buffered_events();
	}
}

void DisplayServerHeadless::release_rendering_thread() {}
void DisplayServerHeadless::swap_buffers() {}
void DisplayServerHeadless::set_native_icon(const String &) {}
void DisplayServerHeadless::set_icon(const Ref<Image> &) {}

DisplayServer::IndicatorID DisplayServerHeadless::create_status_indicator(const Ref<Texture2D> &, const String &, const Callable &) {
	return INVALID_INDICATOR_ID;
}

void DisplayServerHeadless::status_indicator_set_icon(IndicatorID, const Ref<Texture2D> &) {}
void DisplayServerHeadless::status_indicator_set_tooltip(IndicatorID, const String &) {}
void DisplayServerHeadless::status_indicator_set_callback(IndicatorID, const Callable &) {}
void DisplayServerHeadless::delete_status_indicator(IndicatorID) {}

DisplayServerHeadless::DisplayServerHeadless() {
	native_menu = memnew(NativeMenu);
	if (Input::get_singleton() != nullptr) {
		Input::get_singleton()->set_dispatch_callback(&DisplayServerHeadless::_dispatch_input_events);
	}
}

DisplayServerHeadless::~DisplayServerHeadless() {
	// The dispatcher would otherwise reach a destroyed server.
	if (Input::get_singleton() != nullptr && DisplayServer::get_singleton() == this) {
		Input::get_singleton()->set_dispatch_callback(nullptr);
	}
	if (native_menu != nullptr) {
		memdelete(native_menu);
		native_menu = nullptr;
	}
	input_event_callback = Callable();
}
