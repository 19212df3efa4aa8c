#pragma once

// The display server of the Windows platform: one native window per engine
// window, all of the class "Engine", fed by the window procedure and pumped
// once per frame. Win32 handles are kept as void pointers here so the header
// stays free of the platform layer.

#include "core/templates/list.h"
#include "platform/windows/window_data_windows.h"
#include "servers/display/display_server.h"

#include <map>

class InputEvent;
class JoypadSDL;

// The window records in ascending id order; `has` is the lookup every
// operation starts with.
struct WindowMap : std::map<int, WindowData> {
	bool has(int p_id) const { return count(p_id) > 0; }
};

class DisplayServerWindows : public DisplayServer {
	// No class of its own in the class database: it answers "DisplayServer".

public:
	static constexpr int KEY_EVENT_BUFFER_SIZE = 512;
	static constexpr uint32_t MOVE_TIMER_ID = 1;
	static constexpr uint32_t ACTIVATION_TIMER_ID = 2;

	// Modifier snapshot bits (get_modifier_state).
	static constexpr uint32_t MODIFIER_ALT_GR = 2;
	static constexpr uint32_t MODIFIER_SHIFT = 4;
	static constexpr uint32_t MODIFIER_ALT = 8;
	static constexpr uint32_t MODIFIER_META = 16;
	static constexpr uint32_t MODIFIER_CTRL = 32;

	// Rendering back ends the last construction tried (bits): desktop OpenGL,
	// ANGLE, Vulkan, Direct3D 12.
	static uint32_t tested_drivers;

private:
	Mutex window_lock;
	uint32_t windows_build_number = 0;
	KeyMessageRecord key_event_buffer[KEY_EVENT_BUFFER_SIZE];
	int32_t key_event_pos = 0;
	bool last_pointer_position_invalid = true;
	Point2i last_pointer_position;
	Point2i captured_center;
	std::map<int, Vector2> touch_points;
	void *hinstance = nullptr;
	String rendering_driver;
	bool keep_screen_on = false;
	JoypadSDL *joypad = nullptr;
	NativeMenu *native_menu = nullptr;
	List<WindowID> *popup_list = nullptr;
	uint64_t last_popup_open_msec = 0;
	WindowID window_id_counter = 0;
	WindowMap windows;
	WindowID last_focused_window = INVALID_WINDOW_ID;
	void *previous_window_proc = nullptr;
	MouseMode mouse_mode = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_base = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_override = MOUSE_MODE_VISIBLE;
	bool mouse_mode_override_enabled = false;
	bool dropping_events = false;
	bool dispatching_input = false;
	bool application_focused = false;
	bool window_class_registered = false;
	WindowID mouse_over_window = INVALID_WINDOW_ID;
	CursorShape cursor_shape = CURSOR_ARROW;
	void *custom_cursors[CURSOR_MAX] = {};
	std::map<int, Vector<Variant>> custom_cursor_sources;
	Callable system_theme_changed_callback;

	// Persist across pumps: halves of surrogate pairs still waiting.
	static uint32_t pending_key_surrogate;
	static uint32_t pending_char_surrogate;

	static void _dispatch_input_events(const Ref<InputEvent> &p_event);
	void _dispatch_input_event(const Ref<InputEvent> &p_event);

	Error _create_window(WindowID p_window_id, WindowMode p_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent, void *p_parent_hwnd, bool p_no_redirection_bitmap);
	void _destroy_native_window(WindowID p_window);
	bool _is_always_on_top_recursive(WindowID p_window) const;
	void _update_window_mouse_passthrough(WindowID p_window);
	void _update_real_mouse_position(WindowID p_window);
	void _get_window_style(bool p_main_window, bool p_initialized, bool p_fullscreen, bool p_multiwindow_fs, bool p_borderless, bool p_resizable, bool p_minimized, bool p_maximized, bool p_maximized_fs, bool p_no_activate_focus, bool p_embed_child, bool p_minimize_disabled, bool p_maximize_disabled, uint32_t &r_style, uint32_t &r_style_ex) const;
	Vector2i _screen_expand_offset_if(const WindowData &p_wd, int p_screen) const;
	void _restore_placement(WindowData &r_wd);
	void _append_key_record(WindowID p_window, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam);
	void _handle_popup_show(WindowID p_id);
	void _process_activation(WindowID p_window);
	int64_t _handle_early_window_message(void *p_hwnd, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam);
	void _window_pos_changed(WindowID p_window, uint32_t p_flags);
	void _update_effective_mouse_mode();
	const WindowData *_ime_target() const;

public:
	// The class window procedure: routes to the display server, or to the
	// default procedure when none exists.
	static int64_t wnd_proc(void *p_hwnd, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam);
	int64_t WndProc(void *p_hwnd, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam);

	void _process_key_events();
	static uint32_t get_modifier_state();
	void send_window_event(const WindowData &p_wd, WindowEvent p_event);
	void handle_touch(WindowID p_window, bool p_pressed, float p_x, float p_y, int p_index);
	void handle_touch_drag(WindowID p_window, int p_index, float p_x, float p_y);
	Point2i screens_origin() const;
	Vector2i screen_expand_offset(int p_screen) const;
	void _update_window_style(WindowID p_window, bool p_repaint = true);
	void apply_mouse_mode(MouseMode p_mode);
	static String application_user_model_id(const String &p_name, const String &p_version);
	static bool alt_space_menu_enabled();

	static Vector<String> get_rendering_drivers_func();
	static DisplayServer *create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Point2i *p_position, const Size2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);
	static void register_windows_driver();

	// What the window procedure and tests read of a window's record.
	const WindowData *get_window_data(WindowID p_window) const;
	int get_key_event_count() const { return key_event_pos; }

	bool has_feature(Feature p_feature) const override;
	bool tts_is_speaking() const override;
	bool tts_is_paused() const override;
	TypedArray<Dictionary> tts_get_voices() const override;
	void tts_speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.0f, float p_rate = 1.0f, int64_t p_utterance_id = 0, bool p_interrupt = false) override;
	void tts_pause() override;
	void tts_resume() override;
	void tts_stop() override;
	String get_name() const override;
	void beep() const override;

	void mouse_set_mode(MouseMode p_mode) override;
	MouseMode mouse_get_mode() const override;
	void mouse_set_mode_override(MouseMode p_mode) override;
	MouseMode mouse_get_mode_override() const override;
	void mouse_set_mode_override_enabled(bool p_override_enabled) override;
	bool mouse_is_mode_override_enabled() const override;
	void warp_mouse(const Point2i &p_position) override;
	Point2i mouse_get_position() const override;
	BitField<MouseButtonMask> mouse_get_button_state() const override;

	void clipboard_set(const String &p_text) override;
	String clipboard_get() const override;
	Ref<Image> clipboard_get_image() const override;
	bool clipboard_has() const override;
	bool clipboard_has_image() const override;

	int get_screen_count() const override;
	int get_primary_screen() const override;
	int get_keyboard_focus_screen() const override;
	Point2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Size2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	int screen_get_dpi(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	float screen_get_refresh_rate(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	void screen_set_keep_on(bool p_enable) override;
	bool screen_is_kept_on() const override;

	Vector<int32_t> get_window_list() const override;
	WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect = Rect2i(), bool p_exclusive = false, WindowID p_transient_parent = INVALID_WINDOW_ID) override;
	void show_window(WindowID p_id) override;
	void delete_sub_window(WindowID p_window) override;
	WindowID window_get_active_popup() const override;
	void window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) override;
	Rect2i window_get_popup_safe_rect(WindowID p_window) const override;
	int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID get_window_at_screen_position(const Point2i &p_position) const override;
	void window_attach_instance_id(ObjectID p_instance, WindowID p_window = MAIN_WINDOW_ID) override;
	ObjectID window_get_attached_instance_id(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_window_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_text_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window = MAIN_WINDOW_ID) override;
	int window_get_current_screen(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_current_screen(int p_screen, WindowID p_window = MAIN_WINDOW_ID) override;
	Point2i window_get_position(WindowID p_window = MAIN_WINDOW_ID) const override;
	Point2i window_get_position_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_position(const Point2i &p_position, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_transient(WindowID p_window, WindowID p_parent) override;
	void window_set_exclusive(WindowID p_window, bool p_exclusive) override;
	void window_set_max_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_max_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_min_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_min_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	Size2i window_get_size_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_mode(WindowMode p_mode, WindowID p_window = MAIN_WINDOW_ID) override;
	WindowMode window_get_mode(WindowID p_window = MAIN_WINDOW_ID) const override;
	bool window_is_maximize_allowed(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_get_flag(WindowFlags p_flag, WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_request_attention(WindowID p_window = MAIN_WINDOW_ID) override;
	void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_is_focused(WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID get_focused_window() const override;
	bool window_can_draw(WindowID p_window = MAIN_WINDOW_ID) const override;
	bool can_any_window_draw() const override;
	void window_set_ime_active(const bool p_active, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_ime_position(const Point2i &p_pos, WindowID p_window = MAIN_WINDOW_ID) override;
	String ime_get_text() const override;
	Point2i ime_get_selection() const override;

	void cursor_set_shape(CursorShape p_shape) override;
	CursorShape cursor_get_shape() const override;
	void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2()) override;

	int keyboard_get_layout_count() const override;
	int keyboard_get_current_layout() const override;
	void keyboard_set_current_layout(int p_index) override;
	String keyboard_get_layout_language(int p_index) const override;
	Key keyboard_get_keycode_from_physical(Key p_keycode) const override;
	Key keyboard_get_label_from_physical(Key p_keycode) const override;

	void process_events() override;
	void force_process_and_drop_events() override;
	void release_rendering_thread() override;
	void swap_buffers() override;

	DisplayServerWindows(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Point2i *p_position, const Size2i &p_resolution, int p_screen, int64_t p_parent_window, Error &r_error);
	~DisplayServerWindows() override;
};
