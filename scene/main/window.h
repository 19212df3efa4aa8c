#pragma once

// Window: a viewport shown in a window of its own, native (a display-server
// window; the root adopts the main window) or embedded in an ancestor
// viewport that embeds sub-windows. It follows its display-server window,
// turns window events into notifications and signals and passes input into
// its viewport.

#include "scene/main/viewport.h"

class Window : public Viewport {
	VNCLASS(Window, Viewport);

public:
	enum Mode {
		MODE_WINDOWED,
		MODE_MINIMIZED,
		MODE_MAXIMIZED,
		MODE_FULLSCREEN,
		MODE_EXCLUSIVE_FULLSCREEN,
	};
	enum Flags : int32_t {
		FLAG_RESIZE_DISABLED,
		FLAG_BORDERLESS,
		FLAG_ALWAYS_ON_TOP,
		FLAG_TRANSPARENT,
		FLAG_NO_FOCUS,
		FLAG_POPUP,
		FLAG_EXTEND_TO_TITLE,
		FLAG_MOUSE_PASSTHROUGH,
		FLAG_SHARP_CORNERS,
		FLAG_EXCLUDE_FROM_CAPTURE,
		FLAG_POPUP_WM_HINT,
		FLAG_MINIMIZE_DISABLED,
		FLAG_MAXIMIZE_DISABLED,
		FLAG_MAX,
	};
	enum ContentScaleMode {
		CONTENT_SCALE_MODE_DISABLED,
		CONTENT_SCALE_MODE_CANVAS_ITEMS,
		CONTENT_SCALE_MODE_VIEWPORT,
	};
	enum ContentScaleAspect {
		CONTENT_SCALE_ASPECT_IGNORE,
		CONTENT_SCALE_ASPECT_KEEP,
		CONTENT_SCALE_ASPECT_KEEP_WIDTH,
		CONTENT_SCALE_ASPECT_KEEP_HEIGHT,
		CONTENT_SCALE_ASPECT_EXPAND,
	};
	enum ContentScaleStretch {
		CONTENT_SCALE_STRETCH_FRACTIONAL,
		CONTENT_SCALE_STRETCH_INTEGER,
	};
	enum WindowInitialPosition {
		WINDOW_INITIAL_POSITION_ABSOLUTE,
		WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS,
	};
	enum {
		NOTIFICATION_VISIBILITY_CHANGED = 30,
		NOTIFICATION_POST_POPUP = 31,
		NOTIFICATION_THEME_CHANGED = 32,
	};
	static constexpr int INVALID_WINDOW_ID = -1;
	static constexpr int MAIN_WINDOW_ID = 0;

private:
	static Window *focused_window;
	static int root_layout_direction;

	int32_t window_id = INVALID_WINDOW_ID;
	String title;
	String displayed_title;
	int32_t current_screen = 0;
	Vector2i position;
	Size2i size = Size2i(100, 100);
	Size2i min_size;
	Size2i max_size;
	Size2i effective_max_size;
	bool wrap_controls = false;
	bool child_controls_update_pending = false;
	bool keep_title_visible = false;
	Size2i content_scale_size;
	ContentScaleMode content_scale_mode = CONTENT_SCALE_MODE_DISABLED;
	ContentScaleAspect content_scale_aspect = CONTENT_SCALE_ASPECT_IGNORE;
	ContentScaleStretch content_scale_stretch = CONTENT_SCALE_STRETCH_FRACTIONAL;
	float content_scale_factor = 1.0f;
	Vector<Vector2> mouse_passthrough_polygon;
	Mode mode = MODE_WINDOWED;
	bool flags[FLAG_MAX] = {};
	bool visible = true;
	bool window_focused = false;
	WindowInitialPosition initial_position = WINDOW_INITIAL_POSITION_ABSOLUTE;
	bool force_native = false;
	bool exclusive = false;
	bool embedded_update_pending = false;
	bool unparent_when_invisible = false;
	bool mouse_inside_window = false;
	Rect2i nonclient_area;
	Window *exclusive_child = nullptr;
	Viewport *embedder = nullptr;
	// Where the viewport's picture goes in the native window, in pixels.
	Rect2i last_attach_rect;
	// On the root only: the window of the tree that holds the mouse.
	Window *hovered_window = nullptr;

	void _make_window();
	void _clear_window();
	void _update_from_window();
	void _update_window_callbacks();
	void _update_displayed_title();
	void _update_window_size();
	void _update_viewport_size();
	void _propagate_window_notification(Node *p_node, int p_notification);
	void _show_embedded(Viewport *p_embedder);
	void _adopt_main_window();
	void _enter_tree();
	void _exit_tree();

	void _rect_changed_callback(const Rect2i &p_rect);
	void _event_callback(int p_event);
	void _window_input(const Ref<InputEvent> &p_event);
	void _window_input_text(const String &p_text);
	void _window_drop_files(const Vector<String> &p_files);

protected:
	static void _bind_methods();
	void _notification(int p_what);
	virtual void _input_from_window(const Ref<InputEvent> &p_event) { VN_UNUSED(p_event); }

public:
	virtual int64_t get_window_id() const override;
	virtual bool _can_receive_input() const override { return exclusive_child == nullptr; }
	virtual bool _is_embedded() const override { return is_embedded(); }
	virtual void update_mouse_cursor_state();

	static Window *get_focused_window() { return focused_window; }
	static void set_root_layout_direction(int p_direction) { root_layout_direction = p_direction; }

	Viewport *_get_embedder() const;
	bool is_embedded() const { return _get_embedder() != nullptr; }

	void set_title(const String &p_title);
	String get_title() const { return title; }
	String get_displayed_title() const { return displayed_title; }
	void set_initial_position(WindowInitialPosition p_position);
	WindowInitialPosition get_initial_position() const { return initial_position; }
	void set_current_screen(int p_screen);
	int get_current_screen() const;
	void set_position(const Point2i &p_position);
	Point2i get_position() const { return position; }
	void move_to_center();
	void set_size(const Size2i &p_size);
	Size2i get_size() const { return size; }
	void set_min_size(const Size2i &p_min_size);
	Size2i get_min_size() const { return min_size; }
	void set_max_size(const Size2i &p_max_size);
	Size2i get_max_size() const { return max_size; }
	void reset_size();
	void set_wrap_controls(bool p_enable);
	bool is_wrapping_controls() const { return wrap_controls; }
	void set_keep_title_visible(bool p_enable);
	bool get_keep_title_visible() const { return keep_title_visible; }
	Size2i get_effective_max_size() const { return effective_max_size; }
	Rect2i get_attach_rect() const { return last_attach_rect; }
	virtual Vector2 get_contents_minimum_size() const { return Vector2(); }
	void child_controls_changed();
	void _update_child_controls();
	void set_content_scale_size(const Size2i &p_size);
	Size2i get_content_scale_size() const { return content_scale_size; }
	void set_content_scale_mode(ContentScaleMode p_mode);
	ContentScaleMode get_content_scale_mode() const { return content_scale_mode; }
	void set_content_scale_aspect(ContentScaleAspect p_aspect);
	ContentScaleAspect get_content_scale_aspect() const { return content_scale_aspect; }
	void set_content_scale_stretch(ContentScaleStretch p_stretch);
	ContentScaleStretch get_content_scale_stretch() const { return content_scale_stretch; }
	void set_content_scale_factor(float p_factor);
	float get_content_scale_factor() const { return content_scale_factor; }

	void set_mode(Mode p_mode);
	Mode get_mode() const;
	void set_flag(Flags p_flag, bool p_enabled);
	bool get_flag(Flags p_flag) const;
	bool is_maximize_allowed() const;
	void request_attention();
	void grab_focus();
	bool has_focus() const;
	bool can_draw() const;
	virtual void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	void set_force_native(bool p_force_native);
	bool get_force_native() const { return force_native; }
	void set_exclusive(bool p_exclusive) { exclusive = p_exclusive; }
	bool is_exclusive() const { return exclusive; }
	void set_unparent_when_invisible(bool p_unparent) { unparent_when_invisible = p_unparent; }
	void set_mouse_passthrough_polygon(const Vector<Vector2> &p_region);
	Vector<Vector2> get_mouse_passthrough_polygon() const { return mouse_passthrough_polygon; }
	void set_nonclient_area(const Rect2i &p_rect) { nonclient_area = p_rect; }
	Rect2i get_nonclient_area() const { return nonclient_area; }
	// Exclusive children come with transient parents; tests and popups set it.
	void _set_exclusive_child(Window *p_child) { exclusive_child = p_child; }
	Window *get_exclusive_child() const { return exclusive_child; }
	bool is_mouse_inside_window() const { return mouse_inside_window; }

	Window();
	~Window() override;
};
