// The Windows display server's event side: the message pump, the window
// procedure, activation, key messages and their conversion to key events,
// mouse messages and mouse modes.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/vformat.h"
#include "drivers/sdl/joypad_sdl.h"
#include "platform/windows/display_server_windows_native.h"
#include "platform/windows/key_mapping_windows.h"

uint32_t DisplayServerWindows::pending_key_surrogate = 0;
uint32_t DisplayServerWindows::pending_char_surrogate = 0;

namespace {

bool state_key_down(const BYTE *p_state, int p_vk) {
	return (p_state[p_vk] & 0x80) != 0;
}

// Pairs a UTF-16 unit against a pending high surrogate; false when the
// record carries no character of its own (a first half, or a stray second).
bool pair_surrogate(uint32_t p_unit, uint32_t &r_pending, char32_t &r_code) {
	if ((p_unit & 0xFFFFFC00) == 0xD800) {
		if (r_pending != 0) {
			ERR_PRINT("invalid utf16 surrogate input");
		}
		r_pending = p_unit;
		return false;
	}
	if ((p_unit & 0xFFFFFC00) == 0xDC00) {
		if (r_pending == 0) {
			ERR_PRINT("invalid utf16 surrogate input");
			return false;
		}
		r_code = char32_t((r_pending << 10UL) + p_unit - ((0xD800 << 10UL) + 0xDC00 - 0x10000));
		r_pending = 0;
		return true;
	}
	r_pending = 0;
	r_code = char32_t(p_unit);
	return true;
}

// The character a key gives with no modifier held on the current layout.
bool layout_character(uint32_t p_scan, bool p_extended, char32_t &r_char) {
	if (p_extended) {
		return false;
	}
	BYTE state[256] = {};
	WCHAR chars[256] = {};
	UINT vk_ex = MapVirtualKeyA(p_scan, MAPVK_VSC_TO_VK_EX);
	if (ToUnicodeEx(vk_ex, p_scan, state, chars, 255, 4, GetKeyboardLayout(0)) < 1) {
		return false;
	}
	String s = String::utf16(reinterpret_cast<const char16_t *>(chars), 255);
	if (s.is_empty()) {
		return false;
	}
	r_char = s[0];
	return true;
}

char32_t upper_case(char32_t p_char) {
	String s;
	s += p_char;
	return s.to_upper()[0];
}

void apply_label(const Ref<InputEventKey> &p_event, Key &r_keycode, uint32_t p_vk, uint32_t p_scan, bool p_extended) {
	char32_t c = 0;
	bool has_char = layout_character(p_scan, p_extended, c);
	if (has_char && p_vk >= 0xB8 && p_vk <= 0xE6 && c >= 0x20 && c <= 0x7E) {
		r_keycode = Key(upper_case(c));
	}
	Key label = r_keycode;
	if (has_char && c >= 0x20 && c != 0x7F) {
		label = Key(upper_case(c));
	}
	p_event->set_key_label(label);
}

void apply_modifiers(const Ref<InputEventKey> &p_event, const KeyMessageRecord &p_record, Key p_keycode) {
	if (p_keycode != Key::SHIFT) {
		p_event->set_shift_pressed(p_record.shift);
	}
	if (p_keycode != Key::ALT) {
		p_event->set_alt_pressed(p_record.alt);
	}
	if (p_keycode != Key::CTRL) {
		p_event->set_ctrl_pressed(p_record.control);
	}
	if (p_keycode != Key::META) {
		p_event->set_meta_pressed(p_record.meta);
	}
}

} // namespace

uint32_t DisplayServerWindows::get_modifier_state() {
	BYTE state[256];
	if (!GetKeyboardState(state)) {
		return 0;
	}
	uint32_t modifiers = 0;
	if (state_key_down(state, VK_RMENU)) {
		modifiers |= MODIFIER_ALT_GR;
	}
	if (state_key_down(state, VK_LSHIFT) || state_key_down(state, VK_RSHIFT)) {
		modifiers |= MODIFIER_SHIFT;
	}
	if (state_key_down(state, VK_LMENU) || state_key_down(state, VK_RMENU)) {
		modifiers |= MODIFIER_ALT;
	}
	if (state_key_down(state, VK_LWIN) || state_key_down(state, VK_RWIN)) {
		modifiers |= MODIFIER_META;
	}
	if (state_key_down(state, VK_LCONTROL) || state_key_down(state, VK_RCONTROL)) {
		modifiers |= MODIFIER_CTRL;
	}
	return modifiers;
}

void DisplayServerWindows::_dispatch_input_events(const Ref<InputEvent> &p_event) {
	DisplayServerWindows *server = static_cast<DisplayServerWindows *>(DisplayServer::get_singleton());
	if (server) {
		server->_dispatch_input_event(p_event);
	}
}

void DisplayServerWindows::_dispatch_input_event(const Ref<InputEvent> &p_event) {
	if (dispatching_input) {
		return; // an event parsed while one is being dispatched is dropped
	}
	dispatching_input = true;
	if (popup_list && !popup_list->is_empty() && Object::cast_to<InputEventKey>(p_event.ptr())) {
		// Keyboard input goes to the newest popup only.
		WindowID popup = popup_list->back()->get();
		if (windows.has(popup)) {
			Callable callback = windows[popup].input_event_callback;
			if (callback.is_valid()) {
				callback.call(p_event);
			}
		}
		dispatching_input = false;
		return;
	}
	const InputEventFromWindow *event_from_window = Object::cast_to<InputEventFromWindow>(p_event.ptr());
	if (event_from_window && event_from_window->get_window_id() != INVALID_WINDOW_ID) {
		WindowID id = WindowID(event_from_window->get_window_id());
		if (windows.has(id)) {
			Callable callback = windows[id].input_event_callback;
			if (callback.is_valid()) {
				callback.call(p_event);
			}
		}
	} else {
		// Collected first: a callback may change the window list.
		Vector<Callable> callbacks;
		for (const auto &entry : windows) {
			if (entry.second.input_event_callback.is_valid()) {
				callbacks.push_back(entry.second.input_event_callback);
			}
		}
		for (const Callable &callback : callbacks) {
			callback.call(p_event);
		}
	}
	dispatching_input = false;
}

void DisplayServerWindows::handle_touch(WindowID p_window, bool p_pressed, float p_x, float p_y, int p_index) {
	bool down = touch_points.count(p_index) > 0;
	if (down == p_pressed) {
		return; // a repeated report
	}
	if (p_pressed) {
		touch_points[p_index] = Vector2(p_x, p_y);
	} else {
		touch_points.erase(p_index);
	}
	Ref<InputEventScreenTouch> event = Ref<InputEventScreenTouch>::instantiate();
	event->set_index(p_index);
	event->set_window_id(p_window);
	event->set_pressed(p_pressed);
	event->set_position(Vector2(p_x, p_y));
	if (Input::get_singleton()) {
		Input::get_singleton()->parse_input_event(Ref<InputEvent>(event.ptr()));
	}
}

void DisplayServerWindows::handle_touch_drag(WindowID p_window, int p_index, float p_x, float p_y) {
	auto it = touch_points.find(p_index);
	if (it == touch_points.end() || it->second == Vector2(p_x, p_y)) {
		return;
	}
	Ref<InputEventScreenDrag> event = Ref<InputEventScreenDrag>::instantiate();
	event->set_window_id(p_window);
	event->set_index(p_index);
	event->set_position(Vector2(p_x, p_y));
	event->set_relative(Vector2(p_x, p_y) - it->second);
	event->set_screen_relative(Vector2(p_x, p_y) - it->second);
	it->second = Vector2(p_x, p_y);
	if (Input::get_singleton()) {
		Input::get_singleton()->parse_input_event(Ref<InputEvent>(event.ptr()));
	}
}

void DisplayServerWindows::send_window_event(const WindowData &p_wd, WindowEvent p_event) {
	if (p_wd.event_callback.is_valid()) {
		Variant event = int(p_event);
		p_wd.event_callback.call(event);
	}
}

// The pump.

void DisplayServerWindows::process_events() {
	ERR_FAIL_COND(!Thread::is_main_thread());
	if (!dropping_events && joypad) {
		joypad->process_events();
	}
	{
		MutexLock lock(window_lock);
		MSG msg = {};
		while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
			TranslateMessage(&msg);
			DispatchMessageW(&msg);
		}
	}
	if (!dropping_events) {
		_process_key_events();
		if (Input::get_singleton()) {
			Input::get_singleton()->flush_buffered_events();
		}
	}
}

void DisplayServerWindows::force_process_and_drop_events() {
	ERR_FAIL_COND(!Thread::is_main_thread());
	dropping_events = true;
	process_events();
	dropping_events = false;
}

void DisplayServerWindows::release_rendering_thread() {}

void DisplayServerWindows::swap_buffers() {}

void DisplayServerWindows::_append_key_record(WindowID p_window, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam) {
	uint32_t modifiers = get_modifier_state();
	KeyMessageRecord &ke = key_event_buffer[key_event_pos++];
	ke.window_id = p_window;
	ke.alt = modifiers & MODIFIER_ALT;
	ke.shift = modifiers & MODIFIER_SHIFT;
	ke.control = modifiers & MODIFIER_CTRL;
	ke.meta = modifiers & MODIFIER_META;
	ke.altgr = modifiers & MODIFIER_ALT_GR;
	ke.message = p_message == WM_SYSKEYDOWN ? WM_KEYDOWN : (p_message == WM_SYSKEYUP ? WM_KEYUP : p_message);
	ke.wparam = p_wparam;
	ke.lparam = p_lparam;
}

void DisplayServerWindows::_process_key_events() {
	if (key_event_pos < 1) {
		key_event_pos = 0;
		return;
	}
	Input *input = Input::get_singleton();
	for (int i = 0; i < key_event_pos; i++) {
		const KeyMessageRecord &ke = key_event_buffer[i];
		uint32_t scan = uint32_t(ke.lparam >> 16) & 0xFF;
		bool extended = (ke.lparam >> 24) & 1;
		bool ime_active = windows.has(ke.window_id) && windows[ke.window_id].ime_active;
		if (ke.message == WM_CHAR) {
			// A character right after a key record went out with that key,
			// whatever its value: '!'..'(' and '-' '.' typed through an IME
			// or VK_PACKET arrive on their own and are delivered here.
			if (i > 0 && key_event_buffer[i - 1].message != WM_CHAR) {
				continue;
			}
			char32_t code = 0;
			if (!pair_surrogate(uint32_t(ke.wparam), pending_char_surrogate, code)) {
				continue;
			}
			Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
			uint32_t vk = MapVirtualKeyA(scan, MAPVK_VSC_TO_VK);
			Key keycode = WindowsKeyMapping::key_from_virtual_key(vk);
			Key physical = WindowsKeyMapping::key_from_scan_code(scan, extended);
			apply_label(k, keycode, vk, scan, extended);
			k->set_window_id(ke.window_id);
			apply_modifiers(k, ke, keycode);
			k->set_pressed(true);
			k->set_keycode(keycode);
			k->set_physical_keycode(physical);
			k->set_unicode((code < 0x20 || code == 0x7F) ? 0 : code);
			if (k->get_unicode() && ke.altgr && ime_active) {
				k->set_alt_pressed(false);
				k->set_ctrl_pressed(false);
			}
			if (input) {
				input->parse_input_event(Ref<InputEvent>(k.ptr()));
			}
		} else if (ke.message == WM_KEYDOWN || ke.message == WM_KEYUP) {
			Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
			k->set_window_id(ke.window_id);
			k->set_pressed(ke.message == WM_KEYDOWN);
			Key keycode = (extended && ke.wparam == VK_RETURN) ? Key::KP_ENTER : WindowsKeyMapping::key_from_virtual_key(uint32_t(ke.wparam));
			Key physical = WindowsKeyMapping::key_from_scan_code(scan, extended);
			KeyLocation location = WindowsKeyMapping::location_from_scan_code(scan, extended);
			apply_label(k, keycode, uint32_t(ke.wparam), scan, extended);
			apply_modifiers(k, ke, keycode);
			k->set_keycode(keycode);
			k->set_physical_keycode(physical);
			k->set_location(location);
			if (i + 1 < key_event_pos && key_event_buffer[i + 1].message == WM_CHAR) {
				char32_t code = 0;
				bool paired = pair_surrogate(uint32_t(key_event_buffer[i + 1].wparam), pending_key_surrogate, code);
				if (!paired) {
					i++;
					continue;
				}
				k->set_unicode((code < 0x20 || code == 0x7F) ? 0 : code);
			}
			if (k->get_unicode() && ke.altgr && ime_active) {
				k->set_alt_pressed(false);
				k->set_ctrl_pressed(false);
			}
			k->set_echo(ke.message == WM_KEYDOWN && (ke.lparam & (1 << 30)));
			if (input) {
				input->parse_input_event(Ref<InputEvent>(k.ptr()));
			}
		}
	}
	key_event_pos = 0;
}

// Activation.

void DisplayServerWindows::_process_activation(WindowID p_window) {
	if (!windows.has(p_window)) {
		return;
	}
	WindowData &wd = windows[p_window];
	WindowEvent event;
	if (wd.activate_state == WA_ACTIVE || wd.activate_state == WA_CLICKACTIVE) {
		last_focused_window = p_window;
		apply_mouse_mode(mouse_mode);
		if (!IsIconic(hwnd_of(wd))) {
			SetFocus(hwnd_of(wd));
		}
		wd.focused = true;
		event = WINDOW_EVENT_FOCUS_IN;
	} else {
		if (Input::get_singleton()) {
			Input::get_singleton()->release_all_inputs();
		}
		bool moving = false;
		for (const auto &entry : windows) {
			moving = moving || entry.second.move_timer_id != 0;
		}
		if (!moving) {
			ReleaseCapture();
		}
		wd.focused = false;
		event = WINDOW_EVENT_FOCUS_OUT;
	}
	send_window_event(wd, event);
}

// The window procedure.

int64_t DisplayServerWindows::_handle_early_window_message(void *p_hwnd, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam) {
	static bool reported = false;
	if (p_message == WM_NCCREATE) {
		const CREATESTRUCTW *cs = reinterpret_cast<const CREATESTRUCTW *>(p_lparam);
		WindowData *wd = static_cast<WindowData *>(cs->lpCreateParams);
		if (wd) {
			wd->hWnd = p_hwnd;
		}
	} else if (p_message != WM_GETMINMAXINFO && !reported) {
		reported = true;
		ERR_PRINT(vformat("Unexpected window message 0x%x received for window we cannot recognize in our collection; sequence error.", int64_t(p_message)));
	}
	if (previous_window_proc) {
		return CallWindowProcW(reinterpret_cast<WNDPROC>(previous_window_proc), static_cast<HWND>(p_hwnd), p_message, WPARAM(p_wparam), LPARAM(p_lparam));
	}
	return DefWindowProcW(static_cast<HWND>(p_hwnd), p_message, WPARAM(p_wparam), LPARAM(p_lparam));
}

void DisplayServerWindows::_window_pos_changed(WindowID p_window, uint32_t p_flags) {
	WindowData &wd = windows[p_window];
	HWND hwnd = hwnd_of(wd);
	int screen = window_get_current_screen(p_window);
	Vector2i offset = _screen_expand_offset_if(wd, screen);
	Point2i origin = screens_origin();
	RECT client;
	GetClientRect(hwnd, &client);
	POINT top_left{0, 0};
	ClientToScreen(hwnd, &top_left);
	RECT outer;
	GetWindowRect(hwnd, &outer);
	Size2i client_size(client.right - offset.x, client.bottom - offset.y);
	Size2i outer_size(outer.right - outer.left - offset.x, outer.bottom - outer.top - offset.y);
	Point2i client_pos = Point2i(top_left.x, top_left.y) - origin;
	Point2i outer_pos = Point2i(outer.left, outer.top) - origin;
	bool rect_changed = false;
	if (!(p_flags & SWP_NOSIZE) || (p_flags & SWP_FRAMECHANGED)) {
		Rect2i screen_rect(screen_get_position(screen), screen_get_size(screen));
		Rect2i usable = screen_get_usable_rect(screen);
		wd.maximized = false;
		wd.minimized = false;
		wd.fullscreen = false;
		if (IsIconic(hwnd)) {
			wd.minimized = true;
		} else if (IsZoomed(hwnd)) {
			wd.maximized = true;
			if (!wd.maximized_covers_screen && wd.borderless && Rect2i(outer_pos, outer_size) == screen_rect) {
				wd.maximized_covers_screen = true;
				_update_window_style(p_window, false);
			}
		} else if (Rect2i(outer_pos, outer_size) == screen_rect) {
			wd.fullscreen = true;
		} else if (wd.borderless && Rect2i(outer_pos, outer_size) == usable) {
			wd.maximized = true;
		}
		if (wd.maximized_covers_screen && !wd.maximized) {
			wd.maximized_covers_screen = false;
			_update_window_style(p_window, false);
		}
		if (!wd.minimized) {
			wd.width = client_size.x;
			wd.height = client_size.y;
			wd.decorated_width = outer_size.x;
			wd.decorated_height = outer_size.y;
			rect_changed = true;
		}
	}
	if (!wd.minimized && (!(p_flags & SWP_NOMOVE) || (p_flags & SWP_FRAMECHANGED))) {
		wd.last_position = client_pos;
		rect_changed = true;
	}
	if (!rect_changed) {
		return;
	}
	if (wd.rect_changed_callback.is_valid()) {
		Variant rect = Rect2i(Point2i(wd.last_position), Size2i(wd.width, wd.height));
		wd.rect_changed_callback.call(rect);
	}
	if (windows.has(p_window) && (mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED || mouse_mode == MOUSE_MODE_CONFINED_HIDDEN)) {
		RECT crect;
		GetClientRect(hwnd, &crect);
		crect.right -= offset.x;
		crect.bottom -= offset.y;
		POINT a{crect.left, crect.top}, b{crect.right, crect.bottom};
		ClientToScreen(hwnd, &a);
		ClientToScreen(hwnd, &b);
		RECT clip{a.x, a.y, b.x, b.y};
		ClipCursor(&clip);
	}
	if (windows.has(p_window) && !wd.minimized && wd.was_fullscreen_before_minimize) {
		wd.was_fullscreen_before_minimize = false;
		wd.maximized = false;
		wd.minimized = false;
		wd.fullscreen = true;
		_update_window_style(p_window, false);
		Point2i pos = screen_get_position(screen) + origin;
		Size2i size = screen_get_size(screen);
		MoveWindow(hwnd, pos.x, pos.y, size.x, size.y, TRUE);
	}
}

int64_t DisplayServerWindows::WndProc(void *p_hwnd, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam) {
	HWND hwnd = static_cast<HWND>(p_hwnd);
	WPARAM wparam = WPARAM(p_wparam);
	LPARAM lparam = LPARAM(p_lparam);
	if (dropping_events) {
		if (previous_window_proc) {
			return CallWindowProcW(reinterpret_cast<WNDPROC>(previous_window_proc), hwnd, p_message, wparam, lparam);
		}
		return DefWindowProcW(hwnd, p_message, wparam, lparam);
	}
	WindowID window_id = INVALID_WINDOW_ID;
	for (const auto &entry : windows) {
		if (entry.second.hWnd == p_hwnd) {
			window_id = entry.first;
			break;
		}
	}
	if (window_id == INVALID_WINDOW_ID) {
		return _handle_early_window_message(p_hwnd, p_message, p_wparam, p_lparam);
	}
	switch (p_message) {
	case WM_ACTIVATE: {
		WindowData &wd = windows[window_id];
		wd.activate_state = LOWORD(wparam);
		if (wd.first_activation_done && (wd.activate_state == WA_ACTIVE || wd.activate_state == WA_CLICKACTIVE)) {
			_process_activation(window_id);
		} else {
			wd.activate_timer_id = uint32_t(SetTimer(hwnd, ACTIVATION_TIMER_ID, 10, nullptr));
		}
		return 0;
	}
	case WM_ACTIVATEAPP: {
		bool focused = wparam != 0;
		if (focused != application_focused) {
			application_focused = focused;
			MainLoop *main_loop = OS::get_singleton() ? OS::get_singleton()->get_main_loop() : nullptr;
			if (main_loop) {
				main_loop->notification(focused ? MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN : MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
			}
		}
		break;
	}
	case WM_MOUSEACTIVATE: {
		const WindowData &wd = windows[window_id];
		if (wd.no_focus || wd.is_popup) {
			return MA_NOACTIVATE;
		}
		if (wd.parent_hwnd) {
			SetFocus(hwnd);
			return MA_ACTIVATE;
		}
		break;
	}
	case WM_CLOSE: {
		WindowData &wd = windows[window_id];
		if (wd.activate_timer_id) {
			KillTimer(hwnd, wd.activate_timer_id);
			wd.activate_timer_id = 0;
		}
		send_window_event(wd, WINDOW_EVENT_CLOSE_REQUEST);
		return 0;
	}
	case WM_DESTROY:
		if (Input::get_singleton()) {
			Input::get_singleton()->flush_buffered_events();
		}
		if (mouse_over_window == window_id) {
			mouse_over_window = INVALID_WINDOW_ID;
			send_window_event(windows[window_id], WINDOW_EVENT_MOUSE_EXIT);
		}
		break;
	case WM_GETMINMAXINFO: {
		WindowData &wd = windows[window_id];
		if (!wd.resizable || wd.fullscreen) {
			break;
		}
		MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(lparam);
		Size2i decor = window_get_size_with_decorations(window_id) - window_get_size(window_id);
		if (wd.min_size != Size2()) {
			info->ptMinTrackSize.x = LONG(wd.min_size.x + decor.x);
			info->ptMinTrackSize.y = LONG(wd.min_size.y + decor.y);
		}
		if (wd.max_size != Size2()) {
			info->ptMaxTrackSize.x = LONG(wd.max_size.x + decor.x);
			info->ptMaxTrackSize.y = LONG(wd.max_size.y + decor.y);
		}
		if (wd.borderless) {
			Rect2i usable = screen_get_usable_rect(window_get_current_screen(window_id));
			info->ptMaxPosition = POINT{usable.position.x, usable.position.y};
			info->ptMaxSize = POINT{usable.size.x, usable.size.y};
		}
		return 0;
	}
	case WM_WINDOWPOSCHANGED: {
		const WINDOWPOS *pos = reinterpret_cast<const WINDOWPOS *>(lparam);
		_window_pos_changed(window_id, pos->flags);
		return 0;
	}
	case WM_NCHITTEST:
		if (windows[window_id].mouse_passthrough) {
			return HTTRANSPARENT;
		}
		break;
	case WM_SYSCOMMAND:
		switch (wparam) {
		case SC_SCREENSAVE:
		case SC_MONITORPOWER:
			return 0;
		case SC_KEYMENU:
			if (int64_t(lparam) < 0x10000 && !alt_space_menu_enabled()) {
				return 0; // Alt or F10 from the keyboard opens no window menu
			}
			if (!(get_modifier_state() & MODIFIER_ALT) || !(GetAsyncKeyState(VK_SPACE) & 0x8000)) {
				return 0;
			}
			SendMessageA(hwnd, WM_SYSKEYUP, VK_SPACE, 0);
			SendMessageA(hwnd, WM_SYSKEYUP, VK_MENU, 0);
			break;
		default:
			break;
		}
		break;
	case WM_TIMER: {
		WindowData &wd = windows[window_id];
		if (wd.move_timer_id && wparam == wd.move_timer_id) {
			window_lock.unlock();
			_process_key_events();
			window_lock.lock();
		} else if (wd.activate_timer_id && wparam == wd.activate_timer_id) {
			_process_activation(window_id);
			if (windows.has(window_id)) {
				WindowData &still = windows[window_id];
				KillTimer(hwnd, still.activate_timer_id);
				still.activate_timer_id = 0;
				still.first_activation_done = true;
			}
		}
		break;
	}
	case WM_ENTERSIZEMOVE:
		if (Input::get_singleton()) {
			Input::get_singleton()->release_all_inputs();
		}
		windows[window_id].move_timer_id = uint32_t(SetTimer(hwnd, MOVE_TIMER_ID, 10, nullptr));
		break;
	case WM_EXITSIZEMOVE:
		KillTimer(hwnd, windows[window_id].move_timer_id);
		windows[window_id].move_timer_id = 0;
		apply_mouse_mode(mouse_mode);
		break;
	case WM_KEYUP:
	case WM_SYSKEYUP:
	case WM_KEYDOWN:
	case WM_SYSKEYDOWN: {
		WindowData &wd = windows[window_id];
		if ((p_message == WM_KEYUP || p_message == WM_SYSKEYUP) && wd.ime_suppress_next_keyup) {
			wd.ime_suppress_next_keyup = false;
			break;
		}
		if (wd.ime_in_progress) {
			break;
		}
		if (wparam == VK_F4 && mouse_mode == MOUSE_MODE_CAPTURED && (p_message == WM_KEYDOWN || p_message == WM_SYSKEYDOWN) && (get_modifier_state() & MODIFIER_ALT)) {
			send_window_event(wd, WINDOW_EVENT_CLOSE_REQUEST);
		}
		[[fallthrough]];
	}
	case WM_CHAR:
		if (key_event_pos >= KEY_EVENT_BUFFER_SIZE) {
			ERR_PRINT("Condition \"key_event_pos >= KEY_EVENT_BUFFER_SIZE\" is true. Breaking.");
			break;
		}
		_append_key_record(window_id, p_message, p_wparam, p_lparam);
		break;
	case WM_IME_STARTCOMPOSITION: {
		WindowData &wd = windows[window_id];
		if (wd.ime_active) {
			wd.ime_in_progress = true;
			if (key_event_pos > 0) {
				key_event_pos--;
			}
		}
		return 0;
	}
	case WM_IME_ENDCOMPOSITION: {
		WindowData &wd = windows[window_id];
		if (wd.ime_active) {
			wd.ime_in_progress = false;
			wd.ime_suppress_next_keyup = true;
		}
		return 0;
	}
	case WM_IME_NOTIFY:
		return 0;
	case WM_IME_COMPOSITION: {
		WindowData &wd = windows[window_id];
		POINT at{LONG(wd.ime_position.x), LONG(wd.ime_position.y)};
		CANDIDATEFORM form = {};
		form.dwIndex = 0;
		form.dwStyle = CFS_CANDIDATEPOS;
		form.ptCurrentPos = at;
		ImmSetCandidateWindow(static_cast<HIMC>(wd.ime_context), &form);
		form.dwStyle = CFS_EXCLUDE;
		form.rcArea = RECT{at.x, at.y, at.x, at.y};
		ImmSetCandidateWindow(static_cast<HIMC>(wd.ime_context), &form);
		if (wd.ime_active) {
			SetCaretPos(at.x, at.y);
			MainLoop *main_loop = OS::get_singleton() ? OS::get_singleton()->get_main_loop() : nullptr;
			if (main_loop) {
				main_loop->notification(MainLoop::NOTIFICATION_OS_IME_UPDATE);
			}
		}
		break;
	}
	case WM_TOUCH: {
		UINT count = LOWORD(wparam);
		Vector<TOUCHINPUT> inputs;
		inputs.resize(count);
		HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lparam);
		if (count && GetTouchInputInfo(handle, count, inputs.ptrw(), sizeof(TOUCHINPUT))) {
			for (const TOUCHINPUT &ti : inputs) {
				POINT p{ti.x / 100, ti.y / 100};
				ScreenToClient(hwnd, &p);
				if (ti.dwFlags & TOUCHEVENTF_MOVE) {
					handle_touch_drag(window_id, int(ti.dwID), float(p.x), float(p.y));
				} else if (ti.dwFlags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_UP)) {
					handle_touch(window_id, (ti.dwFlags & TOUCHEVENTF_DOWN) != 0, float(p.x), float(p.y), int(ti.dwID));
				}
			}
			CloseTouchInputHandle(handle);
			return 0;
		}
		break;
	}
	case WM_MOUSEMOVE:
	case WM_LBUTTONDOWN:
	case WM_LBUTTONUP:
	case WM_LBUTTONDBLCLK:
	case WM_RBUTTONDOWN:
	case WM_RBUTTONUP:
	case WM_MBUTTONDOWN:
	case WM_MBUTTONUP:
	case WM_MOUSEWHEEL: {
		if (!Input::get_singleton()) {
			break;
		}
		uint32_t modifiers = get_modifier_state();
		WindowData &wd = windows[window_id];
		if (p_message == WM_MOUSEMOVE) {
			if (mouse_over_window != window_id) {
				WindowID old = mouse_over_window;
				mouse_over_window = window_id;
				if (old != INVALID_WINDOW_ID && windows.has(old)) {
					send_window_event(windows[old], WINDOW_EVENT_MOUSE_EXIT);
				}
				send_window_event(wd, WINDOW_EVENT_MOUSE_ENTER);
			}
			Ref<InputEventMouseMotion> mm = Ref<InputEventMouseMotion>::instantiate();
			mm->set_window_id(window_id);
			mm->set_ctrl_pressed(modifiers & MODIFIER_CTRL);
			mm->set_shift_pressed(modifiers & MODIFIER_SHIFT);
			mm->set_alt_pressed(modifiers & MODIFIER_ALT);
			mm->set_meta_pressed(modifiers & MODIFIER_META);
			Vector2 position(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
			mm->set_position(position);
			mm->set_global_position(position);
			mm->set_button_mask(mouse_get_button_state());
			if (last_pointer_position_invalid) {
				last_pointer_position = Point2i(position);
				last_pointer_position_invalid = false;
			}
			mm->set_relative(position - Vector2(last_pointer_position));
			last_pointer_position = Point2i(position);
			Input::get_singleton()->parse_input_event(Ref<InputEvent>(mm.ptr()));
			break;
		}
		Ref<InputEventMouseButton> mb = Ref<InputEventMouseButton>::instantiate();
		mb->set_window_id(window_id);
		mb->set_ctrl_pressed(modifiers & MODIFIER_CTRL);
		mb->set_shift_pressed(modifiers & MODIFIER_SHIFT);
		mb->set_alt_pressed(modifiers & MODIFIER_ALT);
		mb->set_meta_pressed(modifiers & MODIFIER_META);
		switch (p_message) {
		case WM_LBUTTONDOWN:
		case WM_LBUTTONUP:
		case WM_LBUTTONDBLCLK:
			mb->set_button_index(MouseButton::LEFT);
			break;
		case WM_RBUTTONDOWN:
		case WM_RBUTTONUP:
			mb->set_button_index(MouseButton::RIGHT);
			break;
		case WM_MBUTTONDOWN:
		case WM_MBUTTONUP:
			mb->set_button_index(MouseButton::MIDDLE);
			break;
		default: {
			short delta = short(HIWORD(wparam));
			mb->set_button_index(delta > 0 ? MouseButton::WHEEL_UP : MouseButton::WHEEL_DOWN);
			mb->set_factor(float(delta < 0 ? -delta : delta) / WHEEL_DELTA);
			break;
		}
		}
		bool pressed = p_message == WM_LBUTTONDOWN || p_message == WM_RBUTTONDOWN || p_message == WM_MBUTTONDOWN || p_message == WM_LBUTTONDBLCLK || p_message == WM_MOUSEWHEEL;
		mb->set_pressed(pressed);
		mb->set_double_click(p_message == WM_LBUTTONDBLCLK);
		Vector2 position(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
		if (p_message == WM_MOUSEWHEEL) {
			POINT p{LONG(position.x), LONG(position.y)};
			ScreenToClient(hwnd, &p);
			position = Vector2(p.x, p.y);
		}
		mb->set_position(position);
		mb->set_global_position(position);
		mb->set_button_mask(mouse_get_button_state());
		Input::get_singleton()->parse_input_event(Ref<InputEvent>(mb.ptr()));
		if (p_message == WM_MOUSEWHEEL) {
			// The wheel "button" is released at once.
			Ref<InputEventMouseButton> release = Ref<InputEventMouseButton>::instantiate();
			release->set_window_id(window_id);
			release->set_button_index(mb->get_button_index());
			release->set_factor(mb->get_factor());
			release->set_position(position);
			release->set_global_position(position);
			release->set_pressed(false);
			Input::get_singleton()->parse_input_event(Ref<InputEvent>(release.ptr()));
		}
		break;
	}
	default:
		if (previous_window_proc) {
			return CallWindowProcW(reinterpret_cast<WNDPROC>(previous_window_proc), hwnd, p_message, wparam, lparam);
		}
		break;
	}
	return DefWindowProcW(hwnd, p_message, wparam, lparam);
}

// Mouse modes and pointer.

void DisplayServerWindows::apply_mouse_mode(MouseMode p_mode) {
	if (p_mode == MOUSE_MODE_HIDDEN || p_mode == MOUSE_MODE_CAPTURED || p_mode == MOUSE_MODE_CONFINED_HIDDEN) {
		SetCursor(nullptr);
	}
	if (windows.has(MAIN_WINDOW_ID) && (p_mode == MOUSE_MODE_CAPTURED || p_mode == MOUSE_MODE_CONFINED || p_mode == MOUSE_MODE_CONFINED_HIDDEN)) {
		WindowID target = (popup_list && !popup_list->is_empty()) ? popup_list->back()->get() : last_focused_window;
		if (!windows.has(target)) {
			target = MAIN_WINDOW_ID;
		}
		const WindowData &wd = windows[target];
		HWND hwnd = hwnd_of(wd);
		Vector2i offset = _screen_expand_offset_if(wd, window_get_current_screen(target));
		RECT clip;
		GetClientRect(hwnd, &clip);
		clip.right -= offset.x;
		clip.bottom -= offset.y;
		POINT a{clip.left, clip.top}, b{clip.right, clip.bottom};
		ClientToScreen(hwnd, &a);
		ClientToScreen(hwnd, &b);
		RECT screen_clip{a.x, a.y, b.x, b.y};
		ClipCursor(&screen_clip);
		if (p_mode == MOUSE_MODE_CAPTURED) {
			Size2i size = window_get_size(MAIN_WINDOW_ID);
			captured_center = Point2i(size.x / 2, size.y / 2);
			POINT centre{captured_center.x, captured_center.y};
			ClientToScreen(hwnd, &centre);
			SetCursorPos(centre.x, centre.y);
			SetCapture(hwnd);
		}
		if (p_mode == MOUSE_MODE_CONFINED) {
			CursorShape shape = cursor_shape;
			cursor_shape = CURSOR_MAX;
			cursor_set_shape(shape);
		}
		return;
	}
	bool moving = false;
	for (const auto &entry : windows) {
		moving = moving || entry.second.move_timer_id != 0;
	}
	if (!moving) {
		ReleaseCapture();
	}
	ClipCursor(nullptr);
	if (p_mode == MOUSE_MODE_VISIBLE) {
		CursorShape shape = cursor_shape;
		cursor_shape = CURSOR_MAX;
		cursor_set_shape(shape);
	}
}

void DisplayServerWindows::_update_effective_mouse_mode() {
	MutexLock lock(window_lock);
	MouseMode effective = mouse_mode_override_enabled ? mouse_mode_override : mouse_mode_base;
	if (effective != mouse_mode) {
		mouse_mode = effective;
		apply_mouse_mode(mouse_mode);
	}
}

void DisplayServerWindows::mouse_set_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (p_mode == mouse_mode_base) {
		return;
	}
	mouse_mode_base = p_mode;
	_update_effective_mouse_mode();
}

DisplayServer::MouseMode DisplayServerWindows::mouse_get_mode() const {
	return mouse_mode;
}

void DisplayServerWindows::mouse_set_mode_override(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (p_mode == mouse_mode_override) {
		return;
	}
	mouse_mode_override = p_mode;
	_update_effective_mouse_mode();
}

DisplayServer::MouseMode DisplayServerWindows::mouse_get_mode_override() const {
	return mouse_mode_override;
}

void DisplayServerWindows::mouse_set_mode_override_enabled(bool p_override_enabled) {
	if (p_override_enabled == mouse_mode_override_enabled) {
		return;
	}
	mouse_mode_override_enabled = p_override_enabled;
	_update_effective_mouse_mode();
}

bool DisplayServerWindows::mouse_is_mode_override_enabled() const {
	return mouse_mode_override_enabled;
}

void DisplayServerWindows::warp_mouse(const Point2i &p_position) {
	MutexLock lock(window_lock);
	WindowID target = (popup_list && !popup_list->is_empty()) ? popup_list->back()->get() : last_focused_window;
	if (!windows.has(target)) {
		return;
	}
	if (mouse_mode == MOUSE_MODE_CAPTURED) {
		last_pointer_position = p_position;
		return;
	}
	POINT p{p_position.x, p_position.y};
	ClientToScreen(hwnd_of(windows[target]), &p);
	SetCursorPos(p.x, p.y);
}

Point2i DisplayServerWindows::mouse_get_position() const {
	POINT p;
	GetCursorPos(&p);
	return Point2i(p.x, p.y) - screens_origin();
}

BitField<MouseButtonMask> DisplayServerWindows::mouse_get_button_state() const {
	BitField<MouseButtonMask> state;
	const int buttons[][2] = {{0x01, 1}, {0x02, 2}, {0x04, 4}, {0x05, 128}, {0x06, 256}};
	for (const auto &b : buttons) {
		if (GetKeyState(b[0]) & 0x8000) {
			state.set_flag(MouseButtonMask(b[1]));
		}
	}
	return state;
}
