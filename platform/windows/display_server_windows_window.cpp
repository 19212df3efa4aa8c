// Window records of the Windows display server: creation and destruction,
// styles, popups, geometry, modes, flags, callbacks, titles and focus.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "platform/windows/display_server_windows_native.h"
#include "platform/windows/drop_target_windows.h"

#include <vector>

namespace {

std::u16string to_wide(const String &p_text) {
	Char16String w = p_text.utf16();
	return std::u16string(w.get_data(), w.length());
}

} // namespace

void DisplayServerWindows::_get_window_style(bool p_main_window, bool p_initialized, bool p_fullscreen, bool p_multiwindow_fs, bool p_borderless, bool p_resizable, bool p_minimized, bool p_maximized, bool p_maximized_fs, bool p_no_activate_focus, bool p_embed_child, bool p_minimize_disabled, bool p_maximize_disabled, uint32_t &r_style, uint32_t &r_style_ex) const {
	VN_UNUSED(p_multiwindow_fs);
	VN_UNUSED(p_maximized_fs);
	r_style = 0;
	r_style_ex = WS_EX_WINDOWEDGE;
	if (p_main_window) {
		r_style_ex |= WS_EX_APPWINDOW;
	}
	if (p_embed_child) {
		r_style = WS_POPUP;
		return;
	}
	if (p_fullscreen || p_borderless) {
		r_style = WS_POPUP;
		if (p_minimized) {
			r_style |= WS_MINIMIZE;
		} else if (p_maximized) {
			r_style |= WS_MAXIMIZE;
		}
		if (!p_fullscreen) {
			r_style |= WS_SYSMENU;
			if (!p_minimize_disabled) {
				r_style |= WS_MINIMIZEBOX;
			}
			if (!p_maximize_disabled) {
				r_style |= WS_MAXIMIZEBOX;
			}
		}
	} else if (p_resizable) {
		r_style = WS_OVERLAPPEDWINDOW;
		if (p_minimized) {
			r_style |= WS_MINIMIZE;
		} else if (p_maximized) {
			r_style |= WS_MAXIMIZE;
		}
		if (p_minimize_disabled) {
			r_style &= ~WS_MINIMIZEBOX;
		}
		if (p_maximize_disabled) {
			r_style &= ~WS_MAXIMIZEBOX;
		}
	} else {
		r_style = WS_CAPTION | WS_SYSMENU;
		if (p_minimized) {
			r_style |= WS_MINIMIZE;
		}
		if (!p_minimize_disabled) {
			r_style |= WS_MINIMIZEBOX;
		}
		if (!p_maximize_disabled) {
			r_style |= WS_MAXIMIZEBOX;
		}
	}
	if (p_initialized) {
		r_style |= WS_VISIBLE;
	}
	if (p_no_activate_focus) {
		r_style_ex |= WS_EX_TOPMOST | WS_EX_NOACTIVATE;
	}
}

Error DisplayServerWindows::_create_window(WindowID p_window_id, WindowMode p_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent, void *p_parent_hwnd, bool p_no_redirection_bitmap) {
	bool borderless = p_flags & (1u << WINDOW_FLAG_BORDERLESS);
	bool fullscreen_mode = p_mode == WINDOW_MODE_FULLSCREEN || p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN;
	uint32_t style = 0, style_ex = 0;
	if (p_parent_hwnd) {
		style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
		style_ex = WS_EX_WINDOWEDGE;
	} else {
		bool no_activate = p_flags & ((1u << WINDOW_FLAG_NO_FOCUS) | (1u << WINDOW_FLAG_POPUP));
		_get_window_style(p_window_id == MAIN_WINDOW_ID, false, fullscreen_mode, false, borderless, !(p_flags & (1u << WINDOW_FLAG_RESIZE_DISABLED)), p_mode == WINDOW_MODE_MINIMIZED, p_mode == WINDOW_MODE_MAXIMIZED, false, no_activate, false, p_flags & (1u << WINDOW_FLAG_MINIMIZE_DISABLED), p_flags & (1u << WINDOW_FLAG_MAXIMIZE_DISABLED), style, style_ex);
		if (fullscreen_mode) {
			style = WS_POPUP;
		} else if (!borderless && (p_flags & (1u << WINDOW_FLAG_RESIZE_DISABLED)) && p_mode == WINDOW_MODE_MAXIMIZED) {
			style &= ~WS_MAXIMIZE;
		}
		style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
	}
	style_ex |= WS_EX_ACCEPTFILES;
	if (p_no_redirection_bitmap) {
		style_ex |= WS_EX_NOREDIRECTIONBITMAP;
	}

	int screen = get_screen_from_rect(Rect2(p_rect));
	if (screen < 0) {
		screen = get_primary_screen();
	}
	Rect2i usable = screen_get_usable_rect(screen);
	Point2i origin = screens_origin();
	Vector2i offset;
	if (p_mode == WINDOW_MODE_FULLSCREEN || (p_mode == WINDOW_MODE_MAXIMIZED && borderless)) {
		offset = screen_expand_offset(screen);
	}

	Rect2i requested = p_rect;
	RECT rect;
	if (p_parent_hwnd) {
		rect = RECT{requested.position.x, requested.position.y, requested.position.x + requested.size.x + offset.x, requested.position.y + requested.size.y + offset.y};
	} else if (fullscreen_mode) {
		Point2i pos = screen_get_position(screen);
		Size2i size = screen_get_size(screen);
		rect = RECT{pos.x, pos.y, pos.x + size.x + offset.x, pos.y + size.y + offset.y};
	} else {
		if (usable != Rect2i()) {
			int x = requested.position.x < usable.position.x ? usable.position.x : MIN(requested.position.x, usable.position.x + usable.size.x - requested.size.x / 3);
			int y = requested.position.y < usable.position.y ? usable.position.y : MIN(requested.position.y, usable.position.y + usable.size.y - requested.size.y / 3);
			requested.position = Point2i(x, y);
		}
		rect = RECT{requested.position.x, requested.position.y, requested.position.x + requested.size.x + offset.x, requested.position.y + requested.size.y + offset.y};
	}
	rect.left += origin.x;
	rect.right += origin.x;
	rect.top += origin.y;
	rect.bottom += origin.y;
	if (!fullscreen_mode) {
		AdjustWindowRectEx(&rect, style, FALSE, style_ex);
	}

	HWND owner = static_cast<HWND>(p_parent_hwnd);
	if (!p_parent_hwnd && p_transient_parent != INVALID_WINDOW_ID) {
		if (!windows.has(p_transient_parent)) {
			ERR_PRINT("Condition \"!windows.has(p_transient_parent)\" is true.");
			p_transient_parent = INVALID_WINDOW_ID;
		} else if (p_exclusive) {
			owner = hwnd_of(windows[p_transient_parent]);
		}
	}

	WindowData &wd = windows[p_window_id];
	wd = WindowData();
	wd.id = p_window_id;
	HWND hwnd = CreateWindowExW(style_ex, ENGINE_CLASS_NAME, u"", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, static_cast<HINSTANCE>(hinstance), &wd);
	if (!hwnd) {
		MessageBoxW(nullptr, u"Window Creation Error.", u"ERROR", MB_ICONEXCLAMATION);
		windows.erase(p_window_id);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, "Failed to create Windows OS window.");
	}
	wd.hWnd = hwnd;
	wd.parent_hwnd = p_parent_hwnd;

	if (fullscreen_mode) {
		wd.fullscreen = true;
		wd.non_exclusive_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN;
		Rect2i fresh_usable = screen_get_usable_rect(screen);
		Rect2i clamped = p_rect;
		if (fresh_usable != Rect2i()) {
			clamped.position.x = clamped.position.x < fresh_usable.position.x ? fresh_usable.position.x : MIN(clamped.position.x, fresh_usable.position.x + fresh_usable.size.x - clamped.size.x / 3);
			clamped.position.y = clamped.position.y < fresh_usable.position.y ? fresh_usable.position.y : MIN(clamped.position.y, fresh_usable.position.y + fresh_usable.size.y - clamped.size.y / 3);
		}
		clamped.position += origin;
		wd.restore_rect[0] = clamped.position.x;
		wd.restore_rect[1] = clamped.position.y;
		wd.restore_rect[2] = clamped.position.x + clamped.size.x;
		wd.restore_rect[3] = clamped.position.y + clamped.size.y;
		wd.restore_rect_valid = true;
	}
	wd.exclusive = p_exclusive;
	if (p_transient_parent != INVALID_WINDOW_ID) {
		wd.transient_parent = p_transient_parent;
		windows[p_transient_parent].transient_children.insert(p_window_id, true);
	}
	wd.sharp_corners = p_flags & (1u << WINDOW_FLAG_SHARP_CORNERS);
	RegisterTouchWindow(hwnd, 0);
	// IME starts off: the context is kept and detached from the window.
	wd.ime_context = ImmGetContext(hwnd);
	ImmAssociateContext(hwnd, nullptr);
	if (p_mode == WINDOW_MODE_MINIMIZED || p_mode == WINDOW_MODE_MAXIMIZED) {
		wd.maximized = p_mode == WINDOW_MODE_MAXIMIZED;
		wd.minimized = p_mode == WINDOW_MODE_MINIMIZED;
	}
	wd.ime_position = Vector2();

	if (p_mode == WINDOW_MODE_WINDOWED || p_mode == WINDOW_MODE_MINIMIZED) {
		wd.last_position = requested.position;
		wd.width = requested.size.x;
		wd.height = requested.size.y;
	} else {
		RECT client;
		GetClientRect(hwnd, &client);
		POINT top_left{0, 0};
		ClientToScreen(hwnd, &top_left);
		wd.last_position = Point2i(top_left.x, top_left.y) - origin;
		wd.width = client.right - offset.x;
		wd.height = client.bottom - offset.y;
	}
	wd.no_redirection_bitmap = p_no_redirection_bitmap;
	wd.created = true;

	if (borderless && p_mode == WINDOW_MODE_MAXIMIZED && !p_parent_hwnd) {
		SetWindowPos(hwnd, nullptr, usable.position.x + origin.x - offset.x, usable.position.y + origin.y - offset.y, usable.size.x + offset.x, usable.size.y + offset.y, SWP_NOZORDER | SWP_NOACTIVATE);
	}
	_update_window_mouse_passthrough(p_window_id);
	return OK;
}

bool DisplayServerWindows::_is_always_on_top_recursive(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	WindowID id = p_window;
	while (id != INVALID_WINDOW_ID && windows.has(id)) {
		const WindowData &wd = windows.at(id);
		if (wd.always_on_top) {
			return true;
		}
		id = wd.transient_parent;
	}
	return false;
}

Vector2i DisplayServerWindows::_screen_expand_offset_if(const WindowData &p_wd, int p_screen) const {
	if (p_wd.non_exclusive_fullscreen || (!p_wd.fullscreen && p_wd.borderless && p_wd.maximized)) {
		return screen_expand_offset(p_screen);
	}
	return Vector2i();
}

void DisplayServerWindows::_update_window_style(WindowID p_window, bool p_repaint) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	bool main = p_window == MAIN_WINDOW_ID;
	bool hidden_kind = wd.no_focus || wd.is_popup;
	bool visible = wd.shown && !wd.borderless && !hidden_kind;
	uint32_t style = 0, style_ex = WS_EX_WINDOWEDGE;
	if (wd.parent_hwnd) {
		style = WS_POPUP;
		if ((wd.shown && main) || visible) {
			style |= WS_VISIBLE;
		}
	} else {
		_get_window_style(main, visible, wd.fullscreen, wd.non_exclusive_fullscreen, wd.borderless, wd.resizable, wd.minimized, wd.maximized, wd.maximized_covers_screen, hidden_kind, false, wd.minimize_disabled, wd.maximize_disabled, style, style_ex);
		if ((wd.fullscreen || wd.borderless) && wd.shown && main) {
			style |= WS_VISIBLE;
		}
	}
	SetWindowLongPtrA(hwnd_of(wd), GWL_STYLE, LONG_PTR(style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
	SetWindowLongPtrA(hwnd_of(wd), GWL_EXSTYLE, LONG_PTR(style_ex | WS_EX_ACCEPTFILES | (wd.no_redirection_bitmap ? WS_EX_NOREDIRECTIONBITMAP : 0)));
	SetWindowPos(hwnd_of(wd), _is_always_on_top_recursive(p_window) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | (hidden_kind ? SWP_NOACTIVATE : 0));
	if (p_repaint) {
		RECT rect;
		GetWindowRect(hwnd_of(wd), &rect);
		Vector2i offset = _screen_expand_offset_if(wd, window_get_current_screen(p_window));
		MoveWindow(hwnd_of(wd), rect.left, rect.top, rect.right - rect.left + offset.x, rect.bottom - rect.top - offset.y, TRUE);
	}
}

void DisplayServerWindows::_handle_popup_show(WindowID p_id) {
	MutexLock lock(window_lock);
	const WindowData &wd = windows[p_id];
	bool ancestor_popup = false;
	for (WindowID parent = wd.transient_parent; parent != INVALID_WINDOW_ID && windows.has(parent); parent = windows[parent].transient_parent) {
		ancestor_popup = ancestor_popup || windows[parent].is_popup;
	}
	bool open_popup = wd.is_popup || (ancestor_popup && !(window_get_flag(WINDOW_FLAG_NO_FOCUS, p_id) && window_get_flag(WINDOW_FLAG_MOUSE_PASSTHROUGH, p_id)));
	if (!open_popup) {
		return;
	}
	if (popup_list && !popup_list->is_empty()) {
		if (wd.transient_parent == INVALID_WINDOW_ID) {
			send_window_event(windows[popup_list->front()->get()], WINDOW_EVENT_CLOSE_REQUEST);
		} else if (popup_list->back()->get() != wd.transient_parent) {
			// The popup directly after the parent closes (the oldest when the
			// parent is not listed).
			List<WindowID>::Element *after_parent = popup_list->front();
			for (List<WindowID>::Element *e = popup_list->back(); e; e = e->prev()) {
				if (e->get() == wd.transient_parent) {
					after_parent = e->next();
					break;
				}
			}
			if (after_parent && windows.has(after_parent->get())) {
				send_window_event(windows[after_parent->get()], WINDOW_EVENT_CLOSE_REQUEST);
			}
		}
	}
	last_popup_open_msec = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() / 1000 : 0;
	if (!popup_list) {
		popup_list = memnew(List<WindowID>);
	}
	popup_list->push_back(p_id);
}

void DisplayServerWindows::show_window(WindowID p_id) {
	ERR_FAIL_COND(!windows.has(p_id));
	_handle_popup_show(p_id);
	if (p_id != MAIN_WINDOW_ID) {
		_update_window_style(p_id, true);
	}
	WindowData &wd = windows[p_id];
	wd.shown = true;
	HWND hwnd = hwnd_of(wd);
	if (wd.maximized) {
		ShowWindow(hwnd, SW_MAXIMIZE);
		SetForegroundWindow(hwnd);
		SetFocus(hwnd);
	} else if (wd.minimized) {
		ShowWindow(hwnd, SW_MINIMIZE);
	} else if (wd.no_focus) {
		ShowWindow(hwnd, SW_SHOWNA);
	} else if (wd.is_popup) {
		ShowWindow(hwnd, SW_SHOWNA);
		SetFocus(hwnd);
	} else {
		ShowWindow(hwnd, SW_SHOW);
		SetForegroundWindow(hwnd);
		SetFocus(hwnd);
	}
	if (windows.has(p_id) && _is_always_on_top_recursive(p_id)) {
		const WindowData &shown = windows[p_id];
		SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | ((shown.no_focus || shown.is_popup) ? SWP_NOACTIVATE : 0));
	}
}

void DisplayServerWindows::delete_sub_window(WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	ERR_FAIL_COND_MSG(p_window == MAIN_WINDOW_ID, "Main window cannot be deleted.");
	if (popup_list) {
		List<WindowID>::Element *e = popup_list->front();
		while (e && e->get() != p_window) {
			e = e->next();
		}
		while (e) {
			List<WindowID>::Element *next = e->next();
			WindowID id = e->get();
			popup_list->erase(e);
			if (id != p_window && windows.has(id)) {
				send_window_event(windows[id], WINDOW_EVENT_CLOSE_REQUEST);
			}
			e = next;
		}
		if (popup_list->is_empty()) {
			memdelete(popup_list);
			popup_list = nullptr;
		}
	}
	while (!windows[p_window].transient_children.is_empty()) {
		window_set_transient(windows[p_window].transient_children.begin()->key, INVALID_WINDOW_ID);
	}
	if (windows[p_window].transient_parent != INVALID_WINDOW_ID) {
		window_set_transient(p_window, INVALID_WINDOW_ID);
	}
	_destroy_native_window(p_window);
	if (last_focused_window == p_window) {
		last_focused_window = INVALID_WINDOW_ID;
	}
}

void DisplayServerWindows::_destroy_native_window(WindowID p_window) {
	WindowData &wd = windows[p_window];
	if (wd.drop_target) {
		RevokeDragDrop(hwnd_of(wd));
		wd.drop_target->Release();
		wd.drop_target = nullptr;
	}
	DestroyWindow(hwnd_of(wd));
	windows.erase(p_window);
}

int64_t DisplayServerWindows::window_get_native_handle(HandleType p_handle_type, WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), 0);
	switch (p_handle_type) {
	case WINDOW_HANDLE:
		return int64_t(reinterpret_cast<intptr_t>(windows.at(p_window).hWnd));
	default:
		return 0;
	}
}

DisplayServer::WindowID DisplayServerWindows::create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) {
	MutexLock lock(window_lock);
	WindowID id = window_id_counter;
	Error err = _create_window(id, p_mode, p_flags, p_rect, p_exclusive, p_transient_parent, nullptr, false);
	ERR_FAIL_COND_V_MSG(err != OK, INVALID_WINDOW_ID, "Failed to create sub window.");
	window_id_counter++;
	window_set_vsync_mode(p_vsync_mode, id);
	WindowData &wd = windows[id];
	if (p_flags & (1u << WINDOW_FLAG_RESIZE_DISABLED)) {
		wd.resizable = false;
	}
	if (p_flags & (1u << WINDOW_FLAG_MINIMIZE_DISABLED)) {
		wd.minimize_disabled = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_MAXIMIZE_DISABLED)) {
		wd.maximize_disabled = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_BORDERLESS)) {
		wd.borderless = true;
	}
	if ((p_flags & (1u << WINDOW_FLAG_ALWAYS_ON_TOP)) && p_mode != WINDOW_MODE_FULLSCREEN && p_mode != WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
		wd.always_on_top = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_SHARP_CORNERS)) {
		wd.sharp_corners = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_NO_FOCUS)) {
		wd.no_focus = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_MOUSE_PASSTHROUGH)) {
		wd.mouse_passthrough = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_EXCLUDE_FROM_CAPTURE)) {
		wd.exclude_from_capture = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_POPUP)) {
		wd.is_popup = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_TRANSPARENT)) {
		wd.transparent = true;
	}
	return id;
}

Vector<int32_t> DisplayServerWindows::get_window_list() const {
	MutexLock lock(window_lock);
	Vector<int32_t> list;
	for (const auto &entry : windows) {
		list.push_back(entry.first);
	}
	return list;
}

DisplayServer::WindowID DisplayServerWindows::get_window_at_screen_position(const Point2i &p_position) const {
	Point2i p = p_position + screens_origin();
	HWND hwnd = WindowFromPoint(POINT{p.x, p.y});
	for (const auto &entry : windows) {
		if (entry.second.hWnd == hwnd) {
			return entry.first;
		}
	}
	return INVALID_WINDOW_ID;
}

DisplayServer::WindowID DisplayServerWindows::window_get_active_popup() const {
	MutexLock lock(window_lock);
	return (popup_list && !popup_list->is_empty()) ? popup_list->back()->get() : INVALID_WINDOW_ID;
}

void DisplayServerWindows::window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].popup_safe_rect = p_rect;
}

Rect2i DisplayServerWindows::window_get_popup_safe_rect(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Rect2i());
	return windows.at(p_window).popup_safe_rect;
}

// Geometry.

int DisplayServerWindows::window_get_current_screen(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), INVALID_SCREEN);
	HMONITOR monitor = MonitorFromWindow(hwnd_of(windows.at(p_window)), MONITOR_DEFAULTTONEAREST);
	struct Search {
		HMONITOR target;
		int index;
		int found;
	} search{monitor, 0, -1};
	EnumDisplayMonitors(
	    nullptr, nullptr, [](HMONITOR p_monitor, HDC, RECT *, LPARAM p_data) -> BOOL {
		    Search *s = reinterpret_cast<Search *>(p_data);
		    if (p_monitor == s->target) {
			    s->found = s->index;
			    return FALSE;
		    }
		    s->index++;
		    return TRUE;
	    },
	    LPARAM(&search));
	return search.found;
}

void DisplayServerWindows::window_set_current_screen(int p_screen, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	switch (p_screen) {
	case SCREEN_OF_MAIN_WINDOW:
		p_screen = window_get_current_screen(MAIN_WINDOW_ID);
		break;
	case SCREEN_PRIMARY:
		p_screen = get_primary_screen();
		break;
	case SCREEN_WITH_KEYBOARD_FOCUS:
		p_screen = get_keyboard_focus_screen();
		break;
	case SCREEN_WITH_MOUSE_FOCUS:
		p_screen = get_screen_from_rect(Rect2(mouse_get_position(), Size2(1, 1)));
		break;
	}
	int screen_count = get_screen_count();
	ERR_FAIL_INDEX(p_screen, screen_count);
	if (window_get_current_screen(p_window) == p_screen) {
		return;
	}
	WindowData &wd = windows[p_window];
	if (wd.parent_hwnd) {
		print_line("Embedded window can't be moved to another screen.");
		return;
	}
	Point2i origin = screens_origin();
	if (wd.fullscreen || wd.maximized) {
		Point2i pos = screen_get_position(p_screen) + origin;
		Size2i size = screen_get_size(p_screen);
		Vector2i offset = _screen_expand_offset_if(wd, p_screen);
		if (wd.maximized && !wd.fullscreen) {
			ShowWindow(hwnd_of(wd), SW_RESTORE);
		}
		MoveWindow(hwnd_of(wd), pos.x, pos.y, size.x + offset.x, size.y + offset.y, TRUE);
		if (wd.maximized && !wd.fullscreen) {
			ShowWindow(hwnd_of(wd), SW_MAXIMIZE);
		}
		return;
	}
	Rect2i usable = screen_get_usable_rect(p_screen);
	Point2i rel = window_get_position(p_window) - screen_get_position(window_get_current_screen(p_window));
	Size2i size = window_get_size(p_window);
	Point2i target;
	target.x = rel.x < 0 ? usable.position.x : MIN(usable.position.x + rel.x, usable.position.x + usable.size.x - size.x / 3);
	target.y = rel.y < 0 ? usable.position.y : MIN(usable.position.y + rel.y, usable.position.y + usable.size.y - size.y / 3);
	window_set_position(target, p_window);
}

Point2i DisplayServerWindows::window_get_position(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Point2i());
	const WindowData &wd = windows.at(p_window);
	if (wd.minimized) {
		return Point2i(wd.last_position);
	}
	POINT p{0, 0};
	ClientToScreen(hwnd_of(wd), &p);
	return Point2i(p.x, p.y) - screens_origin();
}

Point2i DisplayServerWindows::window_get_position_with_decorations(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Point2i());
	const WindowData &wd = windows.at(p_window);
	if (wd.minimized) {
		return Point2i(wd.last_position);
	}
	RECT r;
	if (!GetWindowRect(hwnd_of(wd), &r)) {
		return Point2i();
	}
	return Point2i(r.left, r.top) - screens_origin();
}

void DisplayServerWindows::_update_real_mouse_position(WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	POINT p;
	if (!GetCursorPos(&p) || !ScreenToClient(hwnd_of(windows[p_window]), &p)) {
		return;
	}
	const WindowData &wd = windows[p_window];
	if (p.x > 0 && p.y > 0 && p.x <= wd.width && p.y <= wd.height) {
		last_pointer_position = Point2i(p.x, p.y);
		last_pointer_position_invalid = false;
		if (Input::get_singleton()) {
			Input::get_singleton()->set_stored_mouse_position(Vector2(p.x, p.y));
		}
	}
}

void DisplayServerWindows::window_set_position(const Point2i &p_position, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.parent_hwnd) {
		print_line("Embedded window can't be moved.");
		return;
	}
	if (wd.fullscreen || wd.maximized) {
		return;
	}
	Point2i origin = screens_origin();
	RECT rc{origin.x + p_position.x, origin.y + p_position.y, origin.x + p_position.x + wd.width, origin.y + p_position.y + wd.height};
	AdjustWindowRectEx(&rc, DWORD(GetWindowLongPtrW(hwnd_of(wd), GWL_STYLE)), FALSE, DWORD(GetWindowLongPtrW(hwnd_of(wd), GWL_EXSTYLE)));
	MoveWindow(hwnd_of(wd), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
	wd.last_position = p_position;
	_update_real_mouse_position(p_window);
}

void DisplayServerWindows::window_set_transient(WindowID p_window, WindowID p_parent) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(p_window == p_parent);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd_window = windows[p_window];
	ERR_FAIL_COND(wd_window.transient_parent == p_parent);
	ERR_FAIL_COND_MSG(wd_window.always_on_top, "Windows with the 'on top' can't become transient.");
	if (p_parent == INVALID_WINDOW_ID) {
		ERR_FAIL_COND(wd_window.transient_parent == INVALID_WINDOW_ID);
		ERR_FAIL_COND(!windows.has(wd_window.transient_parent));
		windows[wd_window.transient_parent].transient_children.erase(p_window);
		wd_window.transient_parent = INVALID_WINDOW_ID;
		if (wd_window.exclusive) {
			SetWindowLongPtrA(hwnd_of(wd_window), GWLP_HWNDPARENT, 0);
		}
	} else {
		ERR_FAIL_COND(!windows.has(p_parent));
		ERR_FAIL_COND_MSG(wd_window.transient_parent != INVALID_WINDOW_ID, "Window already has a transient parent");
		wd_window.transient_parent = p_parent;
		windows[p_parent].transient_children.insert(p_window, true);
		if (wd_window.exclusive) {
			SetWindowLongPtrA(hwnd_of(wd_window), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(windows[p_parent].hWnd));
		}
	}
}

void DisplayServerWindows::window_set_exclusive(WindowID p_window, bool p_exclusive) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.exclusive == p_exclusive) {
		return;
	}
	wd.exclusive = p_exclusive;
	if (wd.transient_parent != INVALID_WINDOW_ID && windows.has(wd.transient_parent)) {
		SetWindowLongPtrA(hwnd_of(wd), GWLP_HWNDPARENT, p_exclusive ? reinterpret_cast<LONG_PTR>(windows[wd.transient_parent].hWnd) : 0);
	}
}

void DisplayServerWindows::window_set_max_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.parent_hwnd) {
		print_line("Embedded windows can't have a maximum size.");
		return;
	}
	if ((p_size != Size2i()) && ((p_size.x < wd.min_size.x) || (p_size.y < wd.min_size.y))) {
		ERR_PRINT("Maximum window size can't be smaller than minimum window size!");
		return;
	}
	wd.max_size = p_size;
}

Size2i DisplayServerWindows::window_get_max_size(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	return Size2i(windows.at(p_window).max_size);
}

void DisplayServerWindows::window_set_min_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.parent_hwnd) {
		print_line("Embedded windows can't have a minimum size.");
		return;
	}
	if ((p_size != Size2i()) && (wd.max_size != Size2()) && ((p_size.x > wd.max_size.x) || (p_size.y > wd.max_size.y))) {
		ERR_PRINT("Minimum window size can't be larger than maximum window size!");
		return;
	}
	wd.min_size = p_size;
}

Size2i DisplayServerWindows::window_get_min_size(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	return Size2i(windows.at(p_window).min_size);
}

void DisplayServerWindows::window_set_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.parent_hwnd) {
		print_line("Embedded window can't be resized.");
		return;
	}
	if (wd.fullscreen || wd.maximized) {
		return;
	}
	int w = p_size.x;
	int h = p_size.y;
	RECT rect;
	GetWindowRect(hwnd_of(wd), &rect);
	if (!wd.borderless) {
		RECT crect;
		GetClientRect(hwnd_of(wd), &crect);
		w += (rect.right - rect.left) - (crect.right - crect.left);
		h += (rect.bottom - rect.top) - (crect.bottom - crect.top);
	}
	MoveWindow(hwnd_of(wd), rect.left, rect.top, w, h, TRUE);
}

Size2i DisplayServerWindows::window_get_size(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	const WindowData &wd = windows.at(p_window);
	if (wd.minimized) {
		return Size2i(wd.width, wd.height);
	}
	RECT r;
	if (!GetClientRect(hwnd_of(wd), &r)) {
		return Size2i();
	}
	Vector2i offset = _screen_expand_offset_if(wd, window_get_current_screen(p_window));
	return Size2i(r.right - r.left - offset.x, r.bottom - r.top - offset.y);
}

Size2i DisplayServerWindows::window_get_size_with_decorations(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	const WindowData &wd = windows.at(p_window);
	if (wd.minimized) {
		return Size2i(wd.decorated_width, wd.decorated_height);
	}
	RECT r;
	if (!GetWindowRect(hwnd_of(wd), &r)) {
		return Size2i();
	}
	Vector2i offset = _screen_expand_offset_if(wd, window_get_current_screen(p_window));
	return Size2i(r.right - r.left - offset.x, r.bottom - r.top - offset.y);
}

DisplayServer::WindowMode DisplayServerWindows::window_get_mode(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), WINDOW_MODE_WINDOWED);
	const WindowData &wd = windows.at(p_window);
	if (wd.fullscreen) {
		return wd.non_exclusive_fullscreen ? WINDOW_MODE_FULLSCREEN : WINDOW_MODE_EXCLUSIVE_FULLSCREEN;
	}
	if (wd.minimized) {
		return WINDOW_MODE_MINIMIZED;
	}
	if (wd.maximized) {
		return WINDOW_MODE_MAXIMIZED;
	}
	return WINDOW_MODE_WINDOWED;
}

void DisplayServerWindows::_restore_placement(WindowData &r_wd) {
	ShowWindow(hwnd_of(r_wd), SW_RESTORE);
	if (r_wd.restore_rect_valid) {
		MoveWindow(hwnd_of(r_wd), r_wd.restore_rect[0], r_wd.restore_rect[1], r_wd.restore_rect[2] - r_wd.restore_rect[0], r_wd.restore_rect[3] - r_wd.restore_rect[1], TRUE);
	} else {
		MoveWindow(hwnd_of(r_wd), 0, 0, r_wd.width, r_wd.height, TRUE);
	}
}

void DisplayServerWindows::window_set_mode(WindowMode p_mode, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	HWND hwnd = hwnd_of(wd);
	if (wd.parent_hwnd && p_mode != WINDOW_MODE_WINDOWED) {
		print_line("Embedded window only supports Windowed mode.");
		return;
	}
	wd.was_fullscreen_before_minimize = false;
	bool was_fs = wd.fullscreen;
	int screen = window_get_current_screen(p_window);
	bool skip_leave = false;
	if (p_mode == WINDOW_MODE_MAXIMIZED && wd.borderless) {
		Rect2i usable = screen_get_usable_rect(screen);
		if (usable == Rect2i(screen_get_position(screen), screen_get_size(screen))) {
			p_mode = WINDOW_MODE_FULLSCREEN;
			skip_leave = true;
		}
	}
	bool fullscreen_mode = p_mode == WINDOW_MODE_FULLSCREEN || p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN;
	if (!skip_leave && !fullscreen_mode && wd.fullscreen) {
		wd.fullscreen = false;
		wd.non_exclusive_fullscreen = false;
		wd.maximized = wd.was_maximized_before_fullscreen;
		_update_window_style(p_window, false);
		_restore_placement(wd);
	}
	bool enter_fullscreen = false;
	if ((wd.maximized || wd.was_maximized_before_fullscreen) && wd.borderless) {
		if (p_mode == WINDOW_MODE_MINIMIZED) {
			ShowWindow(hwnd, SW_MINIMIZE);
			wd.maximized = false;
			wd.minimized = true;
			wd.was_fullscreen_before_minimize = was_fs;
			_update_window_style(p_window, false);
			_update_window_mouse_passthrough(p_window);
			return;
		}
		if (fullscreen_mode) {
			wd.non_exclusive_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN;
			_update_window_style(p_window, false);
			enter_fullscreen = true;
		} else {
			_restore_placement(wd);
		}
	}
	if (!enter_fullscreen) {
		switch (p_mode) {
		case WINDOW_MODE_WINDOWED:
			ShowWindow(hwnd, SW_RESTORE);
			wd.maximized = false;
			wd.minimized = false;
			_update_window_style(p_window, false);
			_update_window_mouse_passthrough(p_window);
			break;
		case WINDOW_MODE_MINIMIZED:
			ShowWindow(hwnd, SW_MINIMIZE);
			wd.maximized = false;
			wd.minimized = true;
			wd.was_fullscreen_before_minimize = was_fs;
			_update_window_style(p_window, false);
			_update_window_mouse_passthrough(p_window);
			break;
		case WINDOW_MODE_MAXIMIZED:
			if (!wd.borderless) {
				ShowWindow(hwnd, SW_MAXIMIZE);
				wd.minimized = false;
				wd.maximized = true;
			} else {
				if (!was_fs && !wd.maximized) {
					RECT r;
					GetWindowRect(hwnd, &r);
					wd.restore_rect[0] = r.left;
					wd.restore_rect[1] = r.top;
					wd.restore_rect[2] = r.right;
					wd.restore_rect[3] = r.bottom;
					wd.restore_rect_valid = true;
				}
				ShowWindow(hwnd, SW_RESTORE);
				wd.maximized = true;
				wd.minimized = false;
				Rect2i usable = screen_get_usable_rect(screen);
				Point2i origin = screens_origin();
				MoveWindow(hwnd, usable.position.x + origin.x, usable.position.y + origin.y, usable.size.x, usable.size.y, TRUE);
			}
			_update_window_style(p_window, false);
			_update_window_mouse_passthrough(p_window);
			break;
		case WINDOW_MODE_FULLSCREEN:
		case WINDOW_MODE_EXCLUSIVE_FULLSCREEN:
			wd.non_exclusive_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN;
			enter_fullscreen = true;
			break;
		default:
			_update_window_style(p_window, false);
			break;
		}
	}
	if (enter_fullscreen && !wd.fullscreen) {
		bool was_borderless_maximized = wd.maximized && wd.borderless;
		if (wd.minimized || wd.maximized) {
			ShowWindow(hwnd, SW_RESTORE);
			wd.was_maximized_before_fullscreen = wd.maximized;
		} else {
			wd.was_maximized_before_fullscreen = false;
		}
		if (!was_fs && !was_borderless_maximized) {
			RECT r;
			GetWindowRect(hwnd, &r);
			wd.restore_rect[0] = r.left;
			wd.restore_rect[1] = r.top;
			wd.restore_rect[2] = r.right;
			wd.restore_rect[3] = r.bottom;
			wd.restore_rect_valid = true;
		}
		Point2i pos = screen_get_position(screen) + screens_origin();
		Size2i size = screen_get_size(screen);
		wd.maximized = false;
		wd.minimized = false;
		wd.fullscreen = true;
		_update_window_style(p_window, false);
		Vector2i offset = wd.non_exclusive_fullscreen ? screen_expand_offset(screen) : Vector2i();
		MoveWindow(hwnd, pos.x, pos.y, size.x + offset.x, size.y + offset.y, TRUE);
	}
	_update_window_mouse_passthrough(p_window);
}

bool DisplayServerWindows::window_is_maximize_allowed(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return (GetWindowLongPtrW(hwnd_of(windows.at(p_window)), GWL_STYLE) & WS_MAXIMIZEBOX) != 0;
}

void DisplayServerWindows::window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	switch (p_flag) {
	case WINDOW_FLAG_RESIZE_DISABLED:
		if (p_enabled && wd.parent_hwnd) {
			print_line("Embedded window resize can't be disabled.");
			return;
		}
		wd.resizable = !p_enabled;
		_update_window_style(p_window, true);
		break;
	case WINDOW_FLAG_BORDERLESS:
		wd.borderless = p_enabled;
		if (!wd.fullscreen) {
			_update_window_mouse_passthrough(p_window);
			_update_window_style(p_window, true);
			ShowWindow(hwnd_of(wd), (wd.no_focus || wd.is_popup) ? SW_SHOWNOACTIVATE : SW_SHOW);
		}
		break;
	case WINDOW_FLAG_ALWAYS_ON_TOP:
		ERR_FAIL_COND_MSG(wd.transient_parent != INVALID_WINDOW_ID && p_enabled, "Transient windows can't become on top.");
		if (p_enabled && wd.parent_hwnd) {
			print_line("Embedded window can't become on top.");
			return;
		}
		wd.always_on_top = p_enabled;
		_update_window_style(p_window, true);
		break;
	case WINDOW_FLAG_TRANSPARENT:
		wd.transparent = p_enabled;
		break;
	case WINDOW_FLAG_NO_FOCUS:
		wd.no_focus = p_enabled;
		_update_window_style(p_window, true);
		break;
	case WINDOW_FLAG_POPUP:
		ERR_FAIL_COND_MSG(p_window == MAIN_WINDOW_ID, "Main window can't be popup.");
		ERR_FAIL_COND_MSG(IsWindowVisible(hwnd_of(wd)) && (wd.is_popup != p_enabled), "Popup flag can't changed while window is opened.");
		if (p_enabled && wd.parent_hwnd) {
			print_line("Embedded window can't be popup.");
			return;
		}
		wd.is_popup = p_enabled;
		break;
	case WINDOW_FLAG_MOUSE_PASSTHROUGH:
		wd.mouse_passthrough = p_enabled;
		break;
	case WINDOW_FLAG_SHARP_CORNERS:
		wd.sharp_corners = p_enabled;
		_update_window_style(p_window, true);
		break;
	case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE:
		wd.exclude_from_capture = p_enabled;
		break;
	case WINDOW_FLAG_MINIMIZE_DISABLED:
		wd.minimize_disabled = p_enabled;
		_update_window_style(p_window, true);
		break;
	case WINDOW_FLAG_MAXIMIZE_DISABLED:
		wd.maximize_disabled = p_enabled;
		_update_window_style(p_window, true);
		break;
	default:
		break;
	}
}

bool DisplayServerWindows::window_get_flag(WindowFlags p_flag, WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	const WindowData &wd = windows.at(p_window);
	switch (p_flag) {
	case WINDOW_FLAG_RESIZE_DISABLED:
		return !wd.resizable;
	case WINDOW_FLAG_BORDERLESS:
		return wd.borderless;
	case WINDOW_FLAG_ALWAYS_ON_TOP:
		return wd.always_on_top;
	case WINDOW_FLAG_TRANSPARENT:
		return wd.transparent;
	case WINDOW_FLAG_NO_FOCUS:
		return wd.no_focus;
	case WINDOW_FLAG_POPUP:
		return wd.is_popup;
	case WINDOW_FLAG_MOUSE_PASSTHROUGH:
		return wd.mouse_passthrough;
	case WINDOW_FLAG_SHARP_CORNERS:
		return wd.sharp_corners;
	case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE:
		return wd.exclude_from_capture;
	case WINDOW_FLAG_MINIMIZE_DISABLED:
		return wd.minimize_disabled;
	case WINDOW_FLAG_MAXIMIZE_DISABLED:
		return wd.maximize_disabled;
	default:
		return false;
	}
}

void DisplayServerWindows::window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].passthrough_polygon = p_region;
	_update_window_mouse_passthrough(p_window);
}

void DisplayServerWindows::_update_window_mouse_passthrough(WindowID p_window) {
	// Window regions are not kept by the window system: the polygon stays on
	// the record for hit testing.
	VN_UNUSED(p_window);
}

// Callbacks, titles and focus.

void DisplayServerWindows::window_attach_instance_id(ObjectID p_instance, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].instance_id = p_instance;
}

ObjectID DisplayServerWindows::window_get_attached_instance_id(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), ObjectID());
	return windows.at(p_window).instance_id;
}

void DisplayServerWindows::window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].rect_changed_callback = p_callable;
}

void DisplayServerWindows::window_set_window_event_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].event_callback = p_callable;
}

void DisplayServerWindows::window_set_input_event_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].input_event_callback = p_callable;
}

void DisplayServerWindows::window_set_input_text_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].input_text_callback = p_callable;
}

void DisplayServerWindows::window_set_drop_files_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &window_data = windows[p_window];
	window_data.drop_files_callback = p_callable;
	if (window_data.drop_target == nullptr) {
		window_data.drop_target = new DropTargetWindows(&window_data);
		ERR_FAIL_COND(RegisterDragDrop(hwnd_of(window_data), window_data.drop_target) != S_OK);
	}
}

void DisplayServerWindows::window_set_title(const String &p_title, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	std::u16string title = to_wide(p_title);
	SetWindowTextW(hwnd_of(windows[p_window]), title.c_str());
}

void DisplayServerWindows::window_request_attention(WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	FlashWindow(hwnd_of(windows[p_window]), TRUE);
}

void DisplayServerWindows::window_move_to_foreground(WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	if (!wd.no_focus && !wd.is_popup) {
		SetForegroundWindow(hwnd_of(wd));
	}
}

bool DisplayServerWindows::window_is_focused(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return windows.at(p_window).focused;
}

DisplayServer::WindowID DisplayServerWindows::get_focused_window() const {
	return last_focused_window;
}

bool DisplayServerWindows::window_can_draw(WindowID p_window) const {
	MutexLock lock(window_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return !windows.at(p_window).minimized;
}

bool DisplayServerWindows::can_any_window_draw() const {
	MutexLock lock(window_lock);
	for (const auto &entry : windows) {
		if (!entry.second.minimized) {
			return true;
		}
	}
	return false;
}

void DisplayServerWindows::window_set_ime_active(const bool p_active, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (p_active) {
		wd.ime_active = true;
		ImmAssociateContext(hwnd_of(wd), static_cast<HIMC>(wd.ime_context));
		CreateCaret(hwnd_of(wd), nullptr, 1, 1);
		window_set_ime_position(Point2i(wd.ime_position), p_window);
	} else {
		ImmAssociateContext(hwnd_of(wd), nullptr);
		DestroyCaret();
		wd.ime_active = false;
	}
}

void DisplayServerWindows::window_set_ime_position(const Point2i &p_pos, WindowID p_window) {
	MutexLock lock(window_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	wd.ime_position = p_pos;
	HIMC himc = ImmGetContext(hwnd_of(wd));
	if (himc == nullptr) {
		return;
	}
	COMPOSITIONFORM form = {};
	form.dwStyle = CFS_POINT;
	form.ptCurrentPos = POINT{p_pos.x, p_pos.y};
	ImmSetCompositionWindow(himc, &form);
	ImmReleaseContext(hwnd_of(wd), himc);
}

const WindowData *DisplayServerWindows::_ime_target() const {
	WindowID target = (popup_list && !popup_list->is_empty()) ? popup_list->back()->get() : last_focused_window;
	auto it = windows.find(target);
	return (it == windows.end() || !it->second.ime_active) ? nullptr : &it->second;
}

String DisplayServerWindows::ime_get_text() const {
	MutexLock lock(window_lock);
	const WindowData *wd = _ime_target();
	if (!wd) {
		return String();
	}
	HIMC himc = static_cast<HIMC>(wd->ime_context);
	LONG size = ImmGetCompositionStringW(himc, GCS_COMPSTR, nullptr, 0);
	if (size <= 0) {
		return String();
	}
	Vector<char16_t> units;
	units.resize(size / 2);
	ImmGetCompositionStringW(himc, GCS_COMPSTR, units.ptrw(), DWORD(units.size() * 2));
	return String::utf16(units.ptr(), int(units.size()));
}

Point2i DisplayServerWindows::ime_get_selection() const {
	MutexLock lock(window_lock);
	const WindowData *wd = _ime_target();
	if (!wd) {
		return Point2i();
	}
	HIMC himc = static_cast<HIMC>(wd->ime_context);
	LONG cursor = ImmGetCompositionStringW(himc, GCS_CURSORPOS, nullptr, 0);
	LONG size = ImmGetCompositionStringW(himc, GCS_COMPSTR, nullptr, 0);
	if (size < 2) {
		return Point2i();
	}
	Vector<char16_t> units;
	units.resize(size / 2);
	ImmGetCompositionStringW(himc, GCS_COMPSTR, units.ptrw(), DWORD(units.size() * 2));
	int n = 0;
	// The cursor counts UTF-16 units; a surrogate pair is one code point.
	for (int i = 0; i < units.size();) {
		if ((units[i] & 0xFC00) == 0xD800) {
			i++;
		}
		if (i >= cursor) {
			break;
		}
		i++;
		n++;
	}
	return Point2i(n, 0);
}
