#pragma once

// The record of one native window of the Windows display server, and one
// buffered keyboard message. Some display-server code knows these under
// other names: window_id = id, creation_completed = created,
// pre_fullscreen_rect(_valid) = restore_rect(_valid), window_focused =
// focused, activation_state = activate_state, fullscreen_before_minimize =
// was_fullscreen_before_minimize, activation_timer_id = activate_timer_id,
// wintab_context = tablet_context, outer_width/outer_height =
// decorated_width/decorated_height, last_pos = last_position,
// initialized = shown; BufferedKeyEvent = KeyMessageRecord; the server's
// mutex = window_lock, next_window_id = window_id_counter, open_popups =
// popup_list, discard_events = dropping_events, last_focused_window_id =
// last_focused_window.

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/object/object_id.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"

#include <cstdint>

class DropTargetWindows;

struct WindowData {
	// Native handles are kept as void pointers so this header stays free of
	// the Win32 layer.
	void *hWnd = nullptr;
	int32_t id = 0;
	Vector<Vector2> passthrough_polygon;
	bool created = false;
	bool restore_rect_valid = false;
	int32_t restore_rect[4] = {}; // left, top, right, bottom (Windows screen coordinates)
	bool maximized = false;
	bool maximized_covers_screen = false;
	bool minimized = false;
	bool fullscreen = false;
	bool non_exclusive_fullscreen = false;
	bool borderless = false;
	bool resizable = true;
	bool minimize_disabled = false;
	bool maximize_disabled = false;
	bool focused = false;
	int32_t activate_state = 0;
	bool was_maximized_before_fullscreen = false;
	bool was_fullscreen_before_minimize = false;
	bool first_activation_done = false;
	bool always_on_top = false;
	bool no_focus = false;
	bool exclusive = false;
	bool rendering_context_created = false;
	bool gl_native_window_created = false;
	bool gl_angle_window_created = false;
	bool mouse_passthrough = false;
	bool sharp_corners = false;
	bool exclude_from_capture = false;
	uint32_t move_timer_id = 0;
	uint32_t activate_timer_id = 0;
	void *tablet_context = nullptr;
	int32_t min_pressure = 0;
	int32_t max_pressure = 0;
	bool tilt_supported = false;
	bool pen_inverted = false;
	int32_t last_pressure_update = 0;
	float last_pressure = 0;
	Vector2 last_tilt;
	bool last_pen_inverted = false;
	Size2 min_size;
	Size2 max_size;
	int32_t width = 0;
	int32_t height = 0;
	int32_t decorated_width = 0;
	int32_t decorated_height = 0;
	Point2 last_position;
	ObjectID instance_id;
	void *ime_context = nullptr;
	Vector2 ime_position;
	bool ime_active = false;
	bool ime_in_progress = false;
	bool ime_suppress_next_keyup = false;
	bool transparent = false;
	Callable rect_changed_callback;
	Callable event_callback;
	Callable input_event_callback;
	Callable input_text_callback;
	Callable drop_files_callback;
	// Created by the first window_set_drop_files_callback, registered with OLE.
	DropTargetWindows *drop_target = nullptr;
	int32_t transient_parent = -1;
	HashMap<int32_t, bool> transient_children; // a set: the values are unused
	bool is_popup = false;
	Rect2i popup_safe_rect;
	bool shown = false;
	void *parent_hwnd = nullptr;
	bool no_redirection_bitmap = false;
};

// One keyboard message the window procedure buffered for the next pump.
struct KeyMessageRecord {
	int32_t window_id = 0;
	bool alt = false;
	bool shift = false;
	bool control = false;
	bool meta = false;
	bool altgr = false;
	uint32_t message = 0; // WM_KEYDOWN, WM_KEYUP or WM_CHAR
	uint64_t wparam = 0;  // virtual key, or one UTF-16 unit
	int64_t lparam = 0;   // scan code bits 16-23, extended bit 24, previous state bit 30
};
// 32 bytes (id, five flags and the message pack into 16, then the two
// 64-bit words): the 512-record buffer is 16 KiB inside the display server.
static_assert(sizeof(KeyMessageRecord) == 32, "KeyMessageRecord layout");
