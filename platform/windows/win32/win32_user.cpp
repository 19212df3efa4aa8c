// Windows, their procedures, message queues, focus and activation, timers
// and monitors of the in-process window system.

#include "platform/windows/win32/win32_internal.h"
#include "platform/windows/win32/win32_ole.h"
#include "platform/windows/win32/win32_user_internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace win32_wm {

Desktop &desktop() {
	static Desktop *instance = [] {
		Desktop *d = new Desktop;
		wm_test::Monitor primary;
		primary.rect = {0, 0, 1920, 1080};
		primary.work = {0, 0, 1920, 1040};
		d->monitors.push_back(primary);
		return d;
	}();
	return *instance;
}

uint64_t now_ms() {
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

Window *find_window(HWND p_hwnd) {
	Desktop &d = desktop();
	auto it = d.windows.find(uintptr_t(p_hwnd));
	return it == d.windows.end() ? nullptr : it->second;
}

Queue &queue_of(std::thread::id p_thread) {
	return desktop().queues[p_thread];
}

} // namespace win32_wm

using namespace win32_wm;

namespace {

typedef std::unique_lock<std::recursive_mutex> Lock;

// The one set of non-client metrics (pixels): AdjustWindowRectEx, the
// rectangle queries and hit testing all use these.
const int CAPTION_HEIGHT = 23;
const int SIZING_FRAME = 8;
const int FIXED_FRAME = 3;
const int CAPTION_BUTTON_WIDTH = 46;

void frame_of(DWORD p_style, int &r_frame, int &r_caption) {
	r_caption = (p_style & WS_CAPTION) == WS_CAPTION ? CAPTION_HEIGHT : 0;
	if (p_style & WS_THICKFRAME) {
		r_frame = SIZING_FRAME;
	} else if (p_style & WS_DLGFRAME) {
		r_frame = FIXED_FRAME;
	} else if (p_style & WS_BORDER) {
		r_frame = 1;
	} else {
		r_frame = 0;
	}
}

const wm_test::Monitor &monitor_for_rect(const RECT &p_rect) {
	Desktop &d = desktop();
	size_t best = 0;
	long best_area = -1;
	for (size_t i = 0; i < d.monitors.size(); i++) {
		const RECT &m = d.monitors[i].rect;
		long w = std::min(p_rect.right, m.right) - std::max(p_rect.left, m.left);
		long h = std::min(p_rect.bottom, m.bottom) - std::max(p_rect.top, m.top);
		long area = (w > 0 && h > 0) ? w * h : 0;
		if (area > best_area) {
			best_area = area;
			best = i;
		}
	}
	return d.monitors[best];
}

// The outer rectangle a window occupies in its show state.
RECT outer_rect(const Window *p_window) {
	if (p_window->show_state == SHOW_MINIMIZED) {
		return RECT{-32000, -32000, -32000 + 160, -32000 + 28};
	}
	if (p_window->show_state == SHOW_MAXIMIZED) {
		const wm_test::Monitor &m = monitor_for_rect(p_window->normal_rect);
		if ((p_window->style & WS_CAPTION) != WS_CAPTION) {
			return m.rect;
		}
		int frame, caption;
		frame_of(p_window->style, frame, caption);
		return RECT{m.work.left - frame, m.work.top - frame, m.work.right + frame, m.work.bottom + frame};
	}
	return p_window->normal_rect;
}

RECT client_rect_screen(const Window *p_window) {
	RECT r = outer_rect(p_window);
	if (p_window->show_state == SHOW_MINIMIZED) {
		return RECT{r.left, r.top, r.left, r.top};
	}
	int frame, caption;
	frame_of(p_window->style, frame, caption);
	RECT c{r.left + frame, r.top + frame + caption, r.right - frame, r.bottom - frame};
	c.right = std::max(c.right, c.left);
	c.bottom = std::max(c.bottom, c.top);
	return c;
}

bool is_topmost(HWND p_hwnd) {
	Window *w = find_window(p_hwnd);
	return w && (w->ex_style & WS_EX_TOPMOST);
}

// Puts a window at the front of its band (topmost windows stay in front).
void bring_to_front(HWND p_hwnd) {
	Desktop &d = desktop();
	d.z_order.erase(std::remove(d.z_order.begin(), d.z_order.end(), p_hwnd), d.z_order.end());
	size_t pos = 0;
	if (!is_topmost(p_hwnd)) {
		while (pos < d.z_order.size() && is_topmost(d.z_order[pos])) {
			pos++;
		}
	}
	d.z_order.insert(d.z_order.begin() + pos, p_hwnd);
}

void log_message(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (d.logging) {
		d.log.push_back({p_hwnd, p_message, p_wparam, p_lparam});
	}
}

// Calls the window's procedure on this thread, without the desktop lock.
LRESULT call_procedure(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	WNDPROC proc;
	{
		Lock lock(desktop().mutex);
		Window *w = find_window(p_hwnd);
		if (!w) {
			return 0;
		}
		proc = w->proc;
	}
	log_message(p_hwnd, p_message, p_wparam, p_lparam);
	return proc ? proc(p_hwnd, p_message, p_wparam, p_lparam) : DefWindowProcW(p_hwnd, p_message, p_wparam, p_lparam);
}

// Runs the messages other threads sent to this one; true when one ran.
bool run_sent_messages(Lock &p_lock) {
	Desktop &d = desktop();
	Queue &q = queue_of(std::this_thread::get_id());
	bool ran = false;
	while (!q.sent.empty()) {
		SentMessage *m = q.sent.front();
		q.sent.pop_front();
		p_lock.unlock();
		LRESULT result = call_procedure(m->hwnd, m->message, m->wparam, m->lparam);
		p_lock.lock();
		m->result = result;
		m->done = true;
		d.wake.notify_all();
		ran = true;
	}
	return ran;
}

bool in_filter(const MSG &p_msg, HWND p_hwnd, UINT p_min, UINT p_max) {
	if (p_hwnd && p_msg.hwnd != p_hwnd) {
		return false;
	}
	if (p_min == 0 && p_max == 0) {
		return true;
	}
	return p_msg.message >= p_min && p_msg.message <= p_max;
}

bool take_from(std::deque<MSG> &r_messages, MSG *r_msg, HWND p_hwnd, UINT p_min, UINT p_max, UINT p_remove) {
	for (auto it = r_messages.begin(); it != r_messages.end(); ++it) {
		if (in_filter(*it, p_hwnd, p_min, p_max)) {
			*r_msg = *it;
			if (p_remove & PM_REMOVE) {
				r_messages.erase(it);
			}
			return true;
		}
	}
	return false;
}

MSG make_msg(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	MSG m = {};
	m.hwnd = p_hwnd;
	m.message = p_message;
	m.wParam = p_wparam;
	m.lParam = p_lparam;
	m.time = DWORD(now_ms());
	m.pt = desktop().cursor;
	return m;
}

// Sends WM_WINDOWPOSCHANGED (and through the default procedure WM_MOVE and
// WM_SIZE) after a window's rectangle, state or frame changed.
void notify_pos_changed(HWND p_hwnd, UINT p_flags) {
	WINDOWPOS pos = {};
	{
		Lock lock(desktop().mutex);
		Window *w = find_window(p_hwnd);
		if (!w) {
			return;
		}
		RECT r = outer_rect(w);
		pos.hwnd = p_hwnd;
		pos.x = r.left;
		pos.y = r.top;
		pos.cx = r.right - r.left;
		pos.cy = r.bottom - r.top;
		pos.flags = p_flags;
	}
	SendMessageW(p_hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
}

HWND next_window_to_activate(HWND p_leaving) {
	Desktop &d = desktop();
	Window *leaving = find_window(p_leaving);
	if (leaving && leaving->owner) {
		Window *o = find_window(leaving->owner);
		if (o && (o->style & WS_VISIBLE) && !o->destroying) {
			return leaving->owner;
		}
	}
	for (HWND h : d.z_order) {
		Window *w = find_window(h);
		if (h != p_leaving && w && !w->destroying && (w->style & WS_VISIBLE) && w->show_state != SHOW_MINIMIZED && !(w->ex_style & WS_EX_NOACTIVATE)) {
			return h;
		}
	}
	return nullptr;
}

void set_focus_window(HWND p_hwnd) {
	HWND old;
	{
		Lock lock(desktop().mutex);
		old = desktop().focus;
		if (old == p_hwnd) {
			return;
		}
		desktop().focus = p_hwnd;
	}
	if (old) {
		SendMessageW(old, WM_KILLFOCUS, WPARAM(p_hwnd), 0);
	}
	if (p_hwnd) {
		SendMessageW(p_hwnd, WM_SETFOCUS, WPARAM(old), 0);
	}
}

} // namespace

namespace win32_wm {

HWND top_window_at(POINT p_point) {
	Desktop &d = desktop();
	for (HWND h : d.z_order) {
		Window *w = find_window(h);
		if (!w || !(w->style & WS_VISIBLE) || w->show_state == SHOW_MINIMIZED) {
			continue;
		}
		RECT r = outer_rect(w);
		if (p_point.x >= r.left && p_point.x < r.right && p_point.y >= r.top && p_point.y < r.bottom) {
			return h;
		}
	}
	return nullptr;
}

void post_input(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam, DWORD p_private) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		return;
	}
	MSG m = make_msg(p_hwnd, p_message, p_wparam, p_lparam);
	m.lPrivate = p_private;
	queue_of(w->thread).input.push_back(m);
	d.wake.notify_all();
}

// Moves activation (and with it the keyboard focus) to a window, sending the
// documented sequence: WM_NCACTIVATE and WM_ACTIVATE to the one that loses
// it, WM_ACTIVATEAPP when the application gains the foreground, then
// WM_NCACTIVATE and WM_ACTIVATE to the new one.
void activate_window(HWND p_hwnd, WORD p_state) {
	HWND old;
	bool app_was_foreground;
	{
		Desktop &d = desktop();
		Lock lock(d.mutex);
		old = d.active;
		app_was_foreground = d.foreground_is_ours;
		if (old == p_hwnd && app_was_foreground) {
			return;
		}
		d.active = p_hwnd;
		d.foreground_is_ours = p_hwnd != nullptr;
		if (p_hwnd) {
			bring_to_front(p_hwnd);
		}
	}
	if (old && old != p_hwnd && IsWindow(old)) {
		SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
		SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(p_hwnd));
	}
	if (!p_hwnd) {
		if (old && IsWindow(old)) {
			SendMessageW(old, WM_ACTIVATEAPP, FALSE, 0);
		}
		set_focus_window(nullptr);
		return;
	}
	if (!app_was_foreground) {
		SendMessageW(p_hwnd, WM_ACTIVATEAPP, TRUE, 0);
	}
	SendMessageW(p_hwnd, WM_NCACTIVATE, TRUE, 0);
	SendMessageW(p_hwnd, WM_ACTIVATE, p_state, LPARAM(old));
}

} // namespace win32_wm

ATOM RegisterClassExW(const WNDCLASSEXW *p_class) {
	if (!p_class || p_class->cbSize != sizeof(WNDCLASSEXW) || !p_class->lpszClassName) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	Desktop &d = desktop();
	Lock lock(d.mutex);
	std::u16string name(p_class->lpszClassName);
	for (WindowClass *c : d.classes) {
		if (c->name == name) {
			SetLastError(1410); // ERROR_CLASS_ALREADY_EXISTS
			return 0;
		}
	}
	WindowClass *c = new WindowClass;
	c->name = name;
	c->proc = p_class->lpfnWndProc;
	c->style = p_class->style;
	c->icon = p_class->hIcon;
	c->instance = p_class->hInstance;
	d.classes.push_back(c);
	return ATOM(0xC000 + d.classes.size());
}

BOOL UnregisterClassW(LPCWSTR p_class_name, HINSTANCE) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	std::u16string name(p_class_name ? p_class_name : u"");
	for (auto it = d.classes.begin(); it != d.classes.end(); ++it) {
		if ((*it)->name == name) {
			for (auto &entry : d.windows) {
				if (entry.second->window_class == *it) {
					SetLastError(1412); // ERROR_CLASS_HAS_WINDOWS
					return FALSE;
				}
			}
			delete *it;
			d.classes.erase(it);
			return TRUE;
		}
	}
	SetLastError(1411); // ERROR_CLASS_DOES_NOT_EXIST
	return FALSE;
}

HWND CreateWindowExW(DWORD p_ex_style, LPCWSTR p_class_name, LPCWSTR p_window_name, DWORD p_style, int p_x, int p_y, int p_width, int p_height, HWND p_parent, HMENU p_menu, HINSTANCE p_instance, LPVOID p_param) {
	Desktop &d = desktop();
	HWND hwnd;
	{
		Lock lock(d.mutex);
		const WindowClass *cls = nullptr;
		std::u16string name(p_class_name ? p_class_name : u"");
		for (WindowClass *c : d.classes) {
			if (c->name == name) {
				cls = c;
			}
		}
		if (!cls) {
			SetLastError(1407); // ERROR_CANNOT_FIND_WND_CLASS
			return nullptr;
		}
		if (p_parent && !find_window(p_parent)) {
			SetLastError(1400); // ERROR_INVALID_WINDOW_HANDLE
			return nullptr;
		}
		Window *w = new Window;
		hwnd = HWND(d.next_handle);
		d.next_handle += 4;
		w->hwnd = hwnd;
		w->window_class = cls;
		w->proc = cls->proc;
		w->style = p_style & ~WS_VISIBLE;
		w->ex_style = p_ex_style;
		if (p_x == CW_USEDEFAULT) {
			p_x = 100;
			p_y = 100;
		}
		if (p_width == CW_USEDEFAULT) {
			p_width = 800;
			p_height = 600;
		}
		w->normal_rect = RECT{p_x, p_y, p_x + p_width, p_y + p_height};
		w->owner = p_parent;
		w->thread = std::this_thread::get_id();
		d.windows[uintptr_t(hwnd)] = w;
		bring_to_front(hwnd);
	}
	CREATESTRUCTW cs = {};
	cs.lpCreateParams = p_param;
	cs.hInstance = p_instance;
	cs.hMenu = p_menu;
	cs.hwndParent = p_parent;
	cs.x = p_x;
	cs.y = p_y;
	cs.cx = p_width;
	cs.cy = p_height;
	cs.style = LONG(p_style);
	cs.lpszName = p_window_name;
	cs.lpszClass = p_class_name;
	cs.dwExStyle = p_ex_style;
	MINMAXINFO mmi = {};
	SendMessageW(hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
	if (!SendMessageW(hwnd, WM_NCCREATE, 0, LPARAM(&cs))) {
		DestroyWindow(hwnd);
		SetLastError(1400);
		return nullptr;
	}
	RECT calc = {};
	GetWindowRect(hwnd, &calc);
	SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, LPARAM(&calc));
	if (SendMessageW(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
		DestroyWindow(hwnd);
		SetLastError(1400);
		return nullptr;
	}
	if (p_style & WS_VISIBLE) {
		ShowWindow(hwnd, (p_style & WS_MAXIMIZE) ? SW_MAXIMIZE : ((p_style & WS_MINIMIZE) ? SW_MINIMIZE : SW_SHOW));
	}
	return hwnd;
}

BOOL DestroyWindow(HWND p_hwnd) {
	Desktop &d = desktop();
	std::vector<HWND> owned;
	bool was_active;
	{
		Lock lock(d.mutex);
		Window *w = find_window(p_hwnd);
		if (!w || w->destroying) {
			SetLastError(ERROR_INVALID_HANDLE);
			return FALSE;
		}
		w->destroying = true;
		for (auto &entry : d.windows) {
			if (entry.second->owner == p_hwnd) {
				owned.push_back(entry.second->hwnd);
			}
		}
		was_active = d.active == p_hwnd;
	}
	// Owned windows go first, as on Windows.
	for (HWND h : owned) {
		DestroyWindow(h);
	}
	if (IsWindowVisible(p_hwnd)) {
		{
			Lock lock(d.mutex);
			find_window(p_hwnd)->style &= ~WS_VISIBLE;
		}
		notify_pos_changed(p_hwnd, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE);
	}
	if (was_active) {
		HWND next;
		{
			Lock lock(d.mutex);
			next = next_window_to_activate(p_hwnd);
		}
		activate_window(next, WA_ACTIVE);
	}
	{
		Lock lock(d.mutex);
		if (d.focus == p_hwnd) {
			d.focus = nullptr;
		}
		if (d.capture == p_hwnd) {
			d.capture = nullptr;
		}
	}
	SendMessageW(p_hwnd, WM_DESTROY, 0, 0);
	SendMessageW(p_hwnd, WM_NCDESTROY, 0, 0);
	Lock lock(d.mutex);
	Window *w = find_window(p_hwnd);
	d.windows.erase(uintptr_t(p_hwnd));
	d.z_order.erase(std::remove(d.z_order.begin(), d.z_order.end(), p_hwnd), d.z_order.end());
	d.timers.erase(std::remove_if(d.timers.begin(), d.timers.end(), [&](const Timer &t) { return t.hwnd == p_hwnd; }), d.timers.end());
	for (auto &entry : d.queues) {
		for (std::deque<MSG> *messages : {&entry.second.posted, &entry.second.input}) {
			messages->erase(std::remove_if(messages->begin(), messages->end(), [&](const MSG &m) { return m.hwnd == p_hwnd; }), messages->end());
		}
	}
	IDropTarget *leftover = w->drop_target;
	delete w->own_context;
	if (d.caret_owner == p_hwnd) {
		d.caret_owner = nullptr;
	}
	delete w;
	lock.unlock();
	if (leftover) {
		leftover->Release();
	}
	return TRUE;
}

BOOL IsWindow(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	return find_window(p_hwnd) != nullptr;
}

LRESULT CallWindowProcW(WNDPROC p_proc, HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam) {
	return p_proc ? p_proc(p_hwnd, p_msg, p_wparam, p_lparam) : DefWindowProcW(p_hwnd, p_msg, p_wparam, p_lparam);
}

namespace {

LRESULT hit_test(HWND p_hwnd, POINT p_point) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		return HTNOWHERE;
	}
	RECT r = outer_rect(w);
	RECT c = client_rect_screen(w);
	if (p_point.x < r.left || p_point.x >= r.right || p_point.y < r.top || p_point.y >= r.bottom) {
		return HTNOWHERE;
	}
	if (p_point.x >= c.left && p_point.x < c.right && p_point.y >= c.top && p_point.y < c.bottom) {
		return HTCLIENT;
	}
	int frame, caption;
	frame_of(w->style, frame, caption);
	if (w->style & WS_THICKFRAME) {
		bool left = p_point.x < r.left + frame, right = p_point.x >= r.right - frame;
		bool top = p_point.y < r.top + frame, bottom = p_point.y >= r.bottom - frame;
		if (top) {
			return left ? HTTOPLEFT : (right ? HTTOPRIGHT : HTTOP);
		}
		if (bottom) {
			return left ? HTBOTTOMLEFT : (right ? HTBOTTOMRIGHT : HTBOTTOM);
		}
		if (left) {
			return HTLEFT;
		}
		if (right) {
			return HTRIGHT;
		}
	}
	if (caption && p_point.y < r.top + frame + caption) {
		int from_right = r.right - frame - p_point.x;
		if ((w->style & WS_SYSMENU) && from_right < CAPTION_BUTTON_WIDTH) {
			return HTCLOSE;
		}
		if ((w->style & WS_MAXIMIZEBOX) && from_right < 2 * CAPTION_BUTTON_WIDTH) {
			return HTMAXBUTTON;
		}
		if ((w->style & WS_MINIMIZEBOX) && from_right < 3 * CAPTION_BUTTON_WIDTH) {
			return HTMINBUTTON;
		}
		return HTCAPTION;
	}
	return HTBORDER;
}

} // namespace

LRESULT DefWindowProcW(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam) {
	switch (p_msg) {
	case WM_NCCREATE: {
		const CREATESTRUCTW *cs = reinterpret_cast<const CREATESTRUCTW *>(p_lparam);
		if (cs && cs->lpszName) {
			Lock lock(desktop().mutex);
			if (Window *w = find_window(p_hwnd)) {
				w->title = cs->lpszName;
			}
		}
		return TRUE;
	}
	case WM_CLOSE:
		DestroyWindow(p_hwnd);
		return 0;
	case WM_SETTEXT: {
		Lock lock(desktop().mutex);
		if (Window *w = find_window(p_hwnd)) {
			w->title = p_lparam ? reinterpret_cast<LPCWSTR>(p_lparam) : u"";
		}
		return TRUE;
	}
	case WM_SYSCOMMAND:
		switch (p_wparam & 0xFFF0) {
		case SC_CLOSE:
			SendMessageW(p_hwnd, WM_CLOSE, 0, 0);
			return 0;
		case SC_MINIMIZE:
			ShowWindow(p_hwnd, SW_MINIMIZE);
			return 0;
		case SC_MAXIMIZE:
			ShowWindow(p_hwnd, SW_MAXIMIZE);
			return 0;
		case SC_RESTORE:
			ShowWindow(p_hwnd, SW_RESTORE);
			return 0;
		case SC_MOVE:
		case SC_SIZE:
			// The modal loop has no scripted steps here: it enters and
			// leaves at once.
			SendMessageW(p_hwnd, WM_ENTERSIZEMOVE, 0, 0);
			SendMessageW(p_hwnd, WM_EXITSIZEMOVE, 0, 0);
			return 0;
		default:
			return 0;
		}
	case WM_SYSKEYDOWN:
		if (p_wparam == VK_F4 && (p_lparam & (1 << 29))) {
			PostMessageW(p_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
		}
		return 0;
	case WM_NCHITTEST:
		return hit_test(p_hwnd, POINT{GET_X_LPARAM(p_lparam), GET_Y_LPARAM(p_lparam)});
	case WM_NCACTIVATE:
		return TRUE;
	case WM_MOUSEACTIVATE:
		return MA_ACTIVATE;
	case WM_ACTIVATE:
		if (LOWORD(p_wparam) != WA_INACTIVE && !IsIconic(p_hwnd)) {
			SetFocus(p_hwnd);
		}
		return 0;
	case WM_WINDOWPOSCHANGED: {
		const WINDOWPOS *pos = reinterpret_cast<const WINDOWPOS *>(p_lparam);
		RECT c = {};
		GetClientRect(p_hwnd, &c);
		if (!(pos->flags & SWP_NOMOVE)) {
			POINT p{0, 0};
			ClientToScreen(p_hwnd, &p);
			SendMessageW(p_hwnd, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
		}
		if (!(pos->flags & SWP_NOSIZE)) {
			WPARAM kind = IsIconic(p_hwnd) ? 1 : (IsZoomed(p_hwnd) ? 2 : 0);
			SendMessageW(p_hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
		}
		return 0;
	}
	case WM_ERASEBKGND:
		return 0;
	case WM_SETCURSOR:
		return FALSE;
	default:
		return 0;
	}
}

BOOL ShowWindow(HWND p_hwnd, int p_cmd) {
	Desktop &d = desktop();
	bool was_visible;
	bool activate = false;
	ShowState old_state;
	{
		Lock lock(d.mutex);
		Window *w = find_window(p_hwnd);
		if (!w) {
			SetLastError(ERROR_INVALID_HANDLE);
			return FALSE;
		}
		was_visible = (w->style & WS_VISIBLE) != 0;
		old_state = w->show_state;
	}
	if (p_cmd == SW_HIDE) {
		if (!was_visible) {
			return FALSE;
		}
		SendMessageW(p_hwnd, WM_SHOWWINDOW, FALSE, 0);
		HWND next = nullptr;
		bool was_active;
		{
			Lock lock(d.mutex);
			find_window(p_hwnd)->style &= ~WS_VISIBLE;
			was_active = d.active == p_hwnd;
			if (was_active) {
				next = next_window_to_activate(p_hwnd);
			}
		}
		notify_pos_changed(p_hwnd, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE);
		if (was_active) {
			activate_window(next, WA_ACTIVE);
		}
		return TRUE;
	}
	ShowState state = old_state;
	switch (p_cmd) {
	case SW_MAXIMIZE:
		state = SHOW_MAXIMIZED;
		activate = true;
		break;
	case SW_MINIMIZE:
	case SW_SHOWMINIMIZED:
	case SW_SHOWMINNOACTIVE:
		state = SHOW_MINIMIZED;
		break;
	case SW_RESTORE:
	case SW_SHOWNORMAL:
		state = SHOW_NORMAL;
		activate = true;
		break;
	case SW_SHOWNOACTIVATE:
		state = SHOW_NORMAL;
		break;
	case SW_SHOWNA:
		break;
	default:
		activate = true;
		break;
	}
	if (!was_visible) {
		SendMessageW(p_hwnd, WM_SHOWWINDOW, TRUE, 0);
	}
	HWND deactivate_to = nullptr;
	bool leave_active = false;
	{
		Lock lock(d.mutex);
		Window *w = find_window(p_hwnd);
		if (!w) {
			return FALSE;
		}
		w->style |= WS_VISIBLE;
		w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
		w->show_state = state;
		if (state == SHOW_MINIMIZED) {
			w->style |= WS_MINIMIZE;
			if (d.active == p_hwnd) {
				leave_active = true;
				deactivate_to = next_window_to_activate(p_hwnd);
			}
		} else if (state == SHOW_MAXIMIZED) {
			w->style |= WS_MAXIMIZE;
		}
		w->needs_paint = true;
		if (w->ex_style & WS_EX_NOACTIVATE) {
			activate = false;
		}
		if (!activate) {
			bring_to_front(p_hwnd);
		}
		d.wake.notify_all();
	}
	UINT flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
	if (was_visible && state == old_state) {
		flags |= SWP_NOSIZE | SWP_NOMOVE;
	}
	notify_pos_changed(p_hwnd, flags);
	if (leave_active) {
		activate_window(deactivate_to, WA_ACTIVE);
	} else if (activate) {
		activate_window(p_hwnd, WA_ACTIVE);
	}
	return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	return w && (w->style & WS_VISIBLE);
}

BOOL IsIconic(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	return w && w->show_state == SHOW_MINIMIZED;
}

BOOL IsZoomed(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	return w && w->show_state == SHOW_MAXIMIZED;
}

BOOL SetWindowPos(HWND p_hwnd, HWND p_insert_after, int p_x, int p_y, int p_cx, int p_cy, UINT p_flags) {
	Desktop &d = desktop();
	bool show = false, hide = false;
	{
		Lock lock(d.mutex);
		Window *w = find_window(p_hwnd);
		if (!w) {
			SetLastError(ERROR_INVALID_HANDLE);
			return FALSE;
		}
		if (!(p_flags & SWP_NOMOVE)) {
			int width = w->normal_rect.right - w->normal_rect.left, height = w->normal_rect.bottom - w->normal_rect.top;
			w->normal_rect = RECT{p_x, p_y, p_x + width, p_y + height};
		}
		if (!(p_flags & SWP_NOSIZE)) {
			w->normal_rect.right = w->normal_rect.left + std::max(0, p_cx);
			w->normal_rect.bottom = w->normal_rect.top + std::max(0, p_cy);
		}
		if (!(p_flags & (SWP_NOMOVE | SWP_NOSIZE)) || !(p_flags & SWP_NOSIZE) || !(p_flags & SWP_NOMOVE)) {
			// Moving or sizing a minimized or maximized window restores it.
			if (w->show_state != SHOW_NORMAL && !(p_flags & SWP_FRAMECHANGED)) {
				w->show_state = SHOW_NORMAL;
				w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
			}
		}
		if (!(p_flags & SWP_NOZORDER)) {
			if (p_insert_after == HWND_TOPMOST) {
				w->ex_style |= WS_EX_TOPMOST;
				bring_to_front(p_hwnd);
			} else if (p_insert_after == HWND_NOTOPMOST) {
				w->ex_style &= ~WS_EX_TOPMOST;
				bring_to_front(p_hwnd);
			} else if (p_insert_after == HWND_TOP) {
				bring_to_front(p_hwnd);
			}
		}
		show = (p_flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
		hide = (p_flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
		w->needs_paint = w->needs_paint || !(p_flags & SWP_NOSIZE);
	}
	if (show) {
		return ShowWindow(p_hwnd, (p_flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW) || TRUE;
	}
	if (hide) {
		ShowWindow(p_hwnd, SW_HIDE);
		return TRUE;
	}
	if ((p_flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) || (p_flags & SWP_FRAMECHANGED)) {
		notify_pos_changed(p_hwnd, p_flags);
	}
	if (!(p_flags & SWP_NOACTIVATE) && !(p_flags & SWP_NOZORDER) && IsWindowVisible(p_hwnd) && (p_insert_after == HWND_TOP)) {
		activate_window(p_hwnd, WA_ACTIVE);
	}
	return TRUE;
}

BOOL MoveWindow(HWND p_hwnd, int p_x, int p_y, int p_width, int p_height, BOOL) {
	return SetWindowPos(p_hwnd, nullptr, p_x, p_y, p_width, p_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND p_hwnd, RECT *r_rect) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w || !r_rect) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	*r_rect = outer_rect(w);
	return TRUE;
}

BOOL GetClientRect(HWND p_hwnd, RECT *r_rect) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w || !r_rect) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	RECT c = client_rect_screen(w);
	*r_rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
	return TRUE;
}

BOOL ClientToScreen(HWND p_hwnd, POINT *r_point) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w || !r_point) {
		return FALSE;
	}
	RECT c = client_rect_screen(w);
	r_point->x += c.left;
	r_point->y += c.top;
	return TRUE;
}

BOOL ScreenToClient(HWND p_hwnd, POINT *r_point) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w || !r_point) {
		return FALSE;
	}
	RECT c = client_rect_screen(w);
	r_point->x -= c.left;
	r_point->y -= c.top;
	return TRUE;
}

BOOL AdjustWindowRectEx(RECT *r_rect, DWORD p_style, BOOL, DWORD) {
	if (!r_rect) {
		return FALSE;
	}
	int frame, caption;
	frame_of(p_style, frame, caption);
	r_rect->left -= frame;
	r_rect->right += frame;
	r_rect->top -= frame + caption;
	r_rect->bottom += frame;
	return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND p_hwnd, int p_index) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		SetLastError(ERROR_INVALID_HANDLE);
		return 0;
	}
	switch (p_index) {
	case GWL_STYLE:
		return LONG_PTR(w->style);
	case GWL_EXSTYLE:
		return LONG_PTR(w->ex_style);
	case GWLP_WNDPROC:
		return reinterpret_cast<LONG_PTR>(w->proc);
	case GWLP_USERDATA:
		return w->user_data;
	case GWLP_HWNDPARENT:
		return reinterpret_cast<LONG_PTR>(w->owner);
	default:
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
}

LONG_PTR SetWindowLongPtrW(HWND p_hwnd, int p_index, LONG_PTR p_value) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		SetLastError(ERROR_INVALID_HANDLE);
		return 0;
	}
	LONG_PTR old = 0;
	switch (p_index) {
	case GWL_STYLE: {
		old = LONG_PTR(w->style);
		// Visibility and the show state follow ShowWindow, not the style.
		DWORD keep = w->style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
		w->style = (DWORD(p_value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) | keep;
		break;
	}
	case GWL_EXSTYLE:
		old = LONG_PTR(w->ex_style);
		w->ex_style = (DWORD(p_value) & ~WS_EX_TOPMOST) | (w->ex_style & WS_EX_TOPMOST);
		break;
	case GWLP_WNDPROC:
		old = reinterpret_cast<LONG_PTR>(w->proc);
		w->proc = reinterpret_cast<WNDPROC>(p_value);
		break;
	case GWLP_USERDATA:
		old = w->user_data;
		w->user_data = p_value;
		break;
	case GWLP_HWNDPARENT:
		old = reinterpret_cast<LONG_PTR>(w->owner);
		w->owner = find_window(reinterpret_cast<HWND>(p_value)) ? reinterpret_cast<HWND>(p_value) : nullptr;
		break;
	default:
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	return old;
}

LONG_PTR SetWindowLongPtrA(HWND p_hwnd, int p_index, LONG_PTR p_value) {
	return SetWindowLongPtrW(p_hwnd, p_index, p_value);
}

BOOL SetWindowTextW(HWND p_hwnd, LPCWSTR p_text) {
	if (!IsWindow(p_hwnd)) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	return BOOL(SendMessageW(p_hwnd, WM_SETTEXT, 0, LPARAM(p_text)));
}

int GetWindowTextW(HWND p_hwnd, LPWSTR r_text, int p_capacity) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w || !r_text || p_capacity <= 0) {
		return 0;
	}
	int n = std::min<int>(int(w->title.size()), p_capacity - 1);
	std::copy(w->title.begin(), w->title.begin() + n, r_text);
	r_text[n] = 0;
	return n;
}

HWND GetParent(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	return w ? w->owner : nullptr;
}

HWND GetWindow(HWND p_hwnd, UINT p_cmd) {
	const UINT GW_OWNER = 4;
	return p_cmd == GW_OWNER ? GetParent(p_hwnd) : nullptr;
}

HWND WindowFromPoint(POINT p_point) {
	Lock lock(desktop().mutex);
	return top_window_at(p_point);
}

BOOL InvalidateRect(HWND p_hwnd, const RECT *, BOOL) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		return FALSE;
	}
	w->needs_paint = true;
	desktop().wake.notify_all();
	return TRUE;
}

BOOL ValidateRect(HWND p_hwnd, const RECT *) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		return FALSE;
	}
	w->needs_paint = false;
	return TRUE;
}

BOOL UpdateWindow(HWND p_hwnd) {
	bool paint;
	{
		Lock lock(desktop().mutex);
		Window *w = find_window(p_hwnd);
		if (!w) {
			return FALSE;
		}
		paint = w->needs_paint && (w->style & WS_VISIBLE);
		w->needs_paint = false;
	}
	if (paint) {
		SendMessageW(p_hwnd, WM_PAINT, 0, 0);
	}
	return TRUE;
}

DWORD GetWindowThreadProcessId(HWND p_hwnd, LPDWORD r_process_id) {
	if (r_process_id) {
		*r_process_id = DWORD(getpid());
	}
	return IsWindow(p_hwnd) ? 1u : 0u;
}

HWND SetFocus(HWND p_hwnd) {
	HWND old;
	{
		Lock lock(desktop().mutex);
		old = desktop().focus;
		if (p_hwnd && !find_window(p_hwnd)) {
			SetLastError(ERROR_INVALID_HANDLE);
			return nullptr;
		}
	}
	set_focus_window(p_hwnd);
	return old;
}

HWND GetFocus() {
	Lock lock(desktop().mutex);
	return desktop().focus;
}

HWND GetActiveWindow() {
	Lock lock(desktop().mutex);
	return desktop().active;
}

HWND SetActiveWindow(HWND p_hwnd) {
	HWND old = GetActiveWindow();
	activate_window(p_hwnd, WA_ACTIVE);
	return old;
}

BOOL SetForegroundWindow(HWND p_hwnd) {
	{
		Lock lock(desktop().mutex);
		Window *w = find_window(p_hwnd);
		if (!w || !(w->style & WS_VISIBLE)) {
			return FALSE;
		}
	}
	activate_window(p_hwnd, WA_ACTIVE);
	return TRUE;
}

HWND GetForegroundWindow() {
	Lock lock(desktop().mutex);
	return desktop().foreground_is_ours ? desktop().active : nullptr;
}

HWND SetCapture(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	HWND old = desktop().capture;
	desktop().capture = find_window(p_hwnd) ? p_hwnd : nullptr;
	return old;
}

BOOL ReleaseCapture() {
	Lock lock(desktop().mutex);
	desktop().capture = nullptr;
	return TRUE;
}

HWND GetCapture() {
	Lock lock(desktop().mutex);
	return desktop().capture;
}

HRESULT RegisterDragDrop(HWND p_hwnd, IDropTarget *p_target) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w || !p_target) {
		return E_FAIL;
	}
	if (w->drop_target) {
		return HRESULT(0x80040101); // DRAGDROP_E_ALREADYREGISTERED
	}
	p_target->AddRef();
	w->drop_target = p_target;
	return S_OK;
}

HRESULT RevokeDragDrop(HWND p_hwnd) {
	IDropTarget *target;
	{
		Lock lock(desktop().mutex);
		Window *w = find_window(p_hwnd);
		if (!w || !w->drop_target) {
			return HRESULT(0x80040100); // DRAGDROP_E_NOTREGISTERED
		}
		target = w->drop_target;
		w->drop_target = nullptr;
	}
	target->Release();
	return S_OK;
}

BOOL FlashWindow(HWND p_hwnd, BOOL) {
	return IsWindow(p_hwnd);
}

// Messages.

BOOL PeekMessageW(MSG *r_msg, HWND p_hwnd, UINT p_min, UINT p_max, UINT p_remove) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	// Messages sent by other threads run first and are never returned.
	run_sent_messages(lock);
	Queue &q = queue_of(std::this_thread::get_id());
	if (take_from(q.posted, r_msg, p_hwnd, p_min, p_max, p_remove)) {
		q.last_message_time = r_msg->time;
		return TRUE;
	}
	if (take_from(q.input, r_msg, p_hwnd, p_min, p_max, p_remove)) {
		q.last_message_time = r_msg->time;
		if (p_remove & PM_REMOVE) {
			note_key_message(q, *r_msg);
		}
		return TRUE;
	}
	if (q.quit && !p_hwnd) {
		*r_msg = make_msg(nullptr, WM_QUIT, WPARAM(q.quit_code), 0);
		if (p_remove & PM_REMOVE) {
			q.quit = false;
		}
		return TRUE;
	}
	std::thread::id self = std::this_thread::get_id();
	for (HWND h : d.z_order) {
		Window *w = find_window(h);
		if (w && w->thread == self && w->needs_paint && (w->style & WS_VISIBLE)) {
			MSG m = make_msg(h, WM_PAINT, 0, 0);
			if (in_filter(m, p_hwnd, p_min, p_max)) {
				*r_msg = m;
				return TRUE;
			}
		}
	}
	uint64_t now = now_ms();
	for (Timer &t : d.timers) {
		if (t.thread == self && t.due_ms <= now) {
			MSG m = make_msg(t.hwnd, WM_TIMER, t.id, LPARAM(reinterpret_cast<intptr_t>(t.proc)));
			if (in_filter(m, p_hwnd, p_min, p_max)) {
				if (p_remove & PM_REMOVE) {
					t.due_ms = now + t.elapse_ms;
				}
				*r_msg = m;
				return TRUE;
			}
		}
	}
	return FALSE;
}

BOOL GetMessageW(MSG *r_msg, HWND p_hwnd, UINT p_min, UINT p_max) {
	Desktop &d = desktop();
	for (;;) {
		if (PeekMessageW(r_msg, p_hwnd, p_min, p_max, PM_REMOVE)) {
			return r_msg->message == WM_QUIT ? FALSE : TRUE;
		}
		Lock lock(d.mutex);
		d.wake.wait_for(lock, std::chrono::milliseconds(5));
	}
}

BOOL TranslateMessage(const MSG *);

LRESULT DispatchMessageW(const MSG *p_msg) {
	if (!p_msg || !p_msg->hwnd) {
		if (p_msg && p_msg->message == WM_TIMER && p_msg->lParam) {
			reinterpret_cast<TIMERPROC>(p_msg->lParam)(nullptr, WM_TIMER, p_msg->wParam, p_msg->time);
		}
		return 0;
	}
	if (p_msg->message == WM_TIMER && p_msg->lParam) {
		reinterpret_cast<TIMERPROC>(p_msg->lParam)(p_msg->hwnd, WM_TIMER, p_msg->wParam, p_msg->time);
		return 0;
	}
	LRESULT result = call_procedure(p_msg->hwnd, p_msg->message, p_msg->wParam, p_msg->lParam);
	if (p_msg->message == WM_PAINT) {
		ValidateRect(p_msg->hwnd, nullptr);
	}
	return result;
}

BOOL PostMessageW(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	std::thread::id thread = std::this_thread::get_id();
	if (p_hwnd) {
		Window *w = find_window(p_hwnd);
		if (!w) {
			SetLastError(ERROR_INVALID_HANDLE);
			return FALSE;
		}
		thread = w->thread;
	}
	queue_of(thread).posted.push_back(make_msg(p_hwnd, p_msg, p_wparam, p_lparam));
	d.wake.notify_all();
	return TRUE;
}

BOOL PostThreadMessageW(DWORD, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam) {
	return PostMessageW(nullptr, p_msg, p_wparam, p_lparam);
}

LRESULT SendMessageW(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		SetLastError(ERROR_INVALID_HANDLE);
		return 0;
	}
	if (w->thread == std::this_thread::get_id()) {
		lock.unlock();
		return call_procedure(p_hwnd, p_msg, p_wparam, p_lparam);
	}
	// Another thread's window: the message waits until that thread pumps or
	// waits; meanwhile this thread answers what is sent to it.
	SentMessage m{p_hwnd, p_msg, p_wparam, p_lparam};
	queue_of(w->thread).sent.push_back(&m);
	d.wake.notify_all();
	while (!m.done) {
		if (!run_sent_messages(lock)) {
			d.wake.wait_for(lock, std::chrono::milliseconds(5));
		}
		if (!m.done && !find_window(p_hwnd)) {
			for (auto &entry : d.queues) {
				auto &sent = entry.second.sent;
				sent.erase(std::remove(sent.begin(), sent.end(), &m), sent.end());
			}
			return 0;
		}
	}
	return m.result;
}

LRESULT SendMessageA(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam) {
	return SendMessageW(p_hwnd, p_msg, p_wparam, p_lparam);
}

void PostQuitMessage(int p_exit_code) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	Queue &q = queue_of(std::this_thread::get_id());
	q.quit = true;
	q.quit_code = p_exit_code;
	d.wake.notify_all();
}

UINT_PTR SetTimer(HWND p_hwnd, UINT_PTR p_id, UINT p_elapse, TIMERPROC p_func) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	std::thread::id thread = std::this_thread::get_id();
	if (p_hwnd) {
		Window *w = find_window(p_hwnd);
		if (!w) {
			SetLastError(ERROR_INVALID_HANDLE);
			return 0;
		}
		thread = w->thread;
	} else {
		p_id = d.next_timer_id++;
	}
	p_elapse = std::max<UINT>(p_elapse, 10); // USER_TIMER_MINIMUM
	for (Timer &t : d.timers) {
		if (t.hwnd == p_hwnd && t.id == p_id) {
			t.elapse_ms = p_elapse;
			t.due_ms = now_ms() + p_elapse;
			t.proc = p_func;
			return p_id;
		}
	}
	d.timers.push_back(Timer{p_hwnd, p_id, p_elapse, now_ms() + p_elapse, p_func, thread});
	return p_hwnd ? p_id : p_id;
}

BOOL KillTimer(HWND p_hwnd, UINT_PTR p_id) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	auto it = std::find_if(d.timers.begin(), d.timers.end(), [&](const Timer &t) { return t.hwnd == p_hwnd && t.id == p_id; });
	if (it == d.timers.end()) {
		return FALSE;
	}
	d.timers.erase(it);
	return TRUE;
}

DWORD GetMessageTime() {
	Lock lock(desktop().mutex);
	return queue_of(std::this_thread::get_id()).last_message_time;
}

// Monitors and metrics.

namespace {

HMONITOR monitor_handle(size_t p_index) {
	return HMONITOR(uintptr_t(0x3000 + p_index * 4));
}

bool monitor_index(HMONITOR p_monitor, size_t &r_index) {
	uintptr_t v = uintptr_t(p_monitor);
	if (v < 0x3000 || (v - 0x3000) % 4) {
		return false;
	}
	r_index = (v - 0x3000) / 4;
	return r_index < desktop().monitors.size();
}

HMONITOR monitor_from_rect(const RECT &p_rect, DWORD p_flags) {
	Desktop &d = desktop();
	for (size_t i = 0; i < d.monitors.size(); i++) {
		const RECT &m = d.monitors[i].rect;
		if (p_rect.left < m.right && p_rect.right > m.left && p_rect.top < m.bottom && p_rect.bottom > m.top) {
			const wm_test::Monitor &best = monitor_for_rect(p_rect);
			return monitor_handle(size_t(&best - d.monitors.data()));
		}
	}
	if (p_flags == MONITOR_DEFAULTTONULL) {
		return nullptr;
	}
	if (p_flags == MONITOR_DEFAULTTOPRIMARY) {
		return monitor_handle(0);
	}
	// Nearest: the monitor whose rectangle is closest to the rectangle's centre.
	LONG cx = (p_rect.left + p_rect.right) / 2, cy = (p_rect.top + p_rect.bottom) / 2;
	size_t best = 0;
	int64_t best_distance = INT64_MAX;
	for (size_t i = 0; i < d.monitors.size(); i++) {
		const RECT &m = d.monitors[i].rect;
		int64_t dx = cx < m.left ? m.left - cx : (cx >= m.right ? cx - m.right + 1 : 0);
		int64_t dy = cy < m.top ? m.top - cy : (cy >= m.bottom ? cy - m.bottom + 1 : 0);
		if (dx * dx + dy * dy < best_distance) {
			best_distance = dx * dx + dy * dy;
			best = i;
		}
	}
	return monitor_handle(best);
}

} // namespace

BOOL EnumDisplayMonitors(HDC, const RECT *, MONITORENUMPROC p_proc, LPARAM p_data) {
	std::vector<RECT> rects;
	{
		Lock lock(desktop().mutex);
		for (const wm_test::Monitor &m : desktop().monitors) {
			rects.push_back(m.rect);
		}
	}
	for (size_t i = 0; i < rects.size(); i++) {
		if (!p_proc(monitor_handle(i), nullptr, &rects[i], p_data)) {
			break;
		}
	}
	return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR p_monitor, MONITORINFO *r_info) {
	Lock lock(desktop().mutex);
	size_t index;
	if (!r_info || !monitor_index(p_monitor, index)) {
		return FALSE;
	}
	r_info->rcMonitor = desktop().monitors[index].rect;
	r_info->rcWork = desktop().monitors[index].work;
	r_info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
	if (r_info->cbSize >= sizeof(MONITORINFOEXW)) {
		std::u16string name = u"\\\\.\\DISPLAY" + win32::utf8_to_utf16(std::to_string(index + 1));
		WCHAR *device = static_cast<MONITORINFOEXW *>(r_info)->szDevice;
		std::fill(device, device + 32, 0);
		std::copy(name.begin(), name.end(), device);
	}
	return TRUE;
}

HRESULT GetDpiForMonitor(HMONITOR p_monitor, int, UINT *r_dpi_x, UINT *r_dpi_y) {
	Lock lock(desktop().mutex);
	size_t index;
	if (!r_dpi_x || !r_dpi_y || !monitor_index(p_monitor, index)) {
		return E_FAIL;
	}
	*r_dpi_x = *r_dpi_y = UINT(desktop().monitors[index].dpi);
	return S_OK;
}

BOOL EnumDisplaySettingsW(LPCWSTR p_device, DWORD, DEVMODEW *r_mode) {
	Lock lock(desktop().mutex);
	if (!p_device || !r_mode) {
		return FALSE;
	}
	std::string name = win32::utf16_to_utf8(p_device);
	size_t prefix = name.find("DISPLAY");
	if (prefix == std::string::npos) {
		return FALSE;
	}
	size_t index = size_t(atoi(name.c_str() + prefix + 7));
	if (index < 1 || index > desktop().monitors.size()) {
		return FALSE;
	}
	const wm_test::Monitor &m = desktop().monitors[index - 1];
	r_mode->dmPelsWidth = DWORD(m.rect.right - m.rect.left);
	r_mode->dmPelsHeight = DWORD(m.rect.bottom - m.rect.top);
	r_mode->dmBitsPerPel = 32;
	r_mode->dmDisplayFrequency = DWORD(m.refresh_rate);
	return TRUE;
}

HMONITOR MonitorFromWindow(HWND p_hwnd, DWORD p_flags) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		return p_flags == MONITOR_DEFAULTTONULL ? nullptr : monitor_handle(0);
	}
	RECT r = w->show_state == SHOW_MINIMIZED ? w->normal_rect : outer_rect(w);
	return monitor_from_rect(r, p_flags);
}

HMONITOR MonitorFromPoint(POINT p_point, DWORD p_flags) {
	Lock lock(desktop().mutex);
	return monitor_from_rect(RECT{p_point.x, p_point.y, p_point.x + 1, p_point.y + 1}, p_flags);
}

HMONITOR MonitorFromRect(const RECT *p_rect, DWORD p_flags) {
	Lock lock(desktop().mutex);
	return p_rect ? monitor_from_rect(*p_rect, p_flags) : nullptr;
}

int GetSystemMetrics(int p_index) {
	Lock lock(desktop().mutex);
	Desktop &d = desktop();
	RECT v = d.monitors[0].rect;
	for (const wm_test::Monitor &m : d.monitors) {
		v.left = std::min(v.left, m.rect.left);
		v.top = std::min(v.top, m.rect.top);
		v.right = std::max(v.right, m.rect.right);
		v.bottom = std::max(v.bottom, m.rect.bottom);
	}
	switch (p_index) {
	case SM_CXSCREEN:
		return d.monitors[0].rect.right - d.monitors[0].rect.left;
	case SM_CYSCREEN:
		return d.monitors[0].rect.bottom - d.monitors[0].rect.top;
	case SM_CXDOUBLECLK:
	case SM_CYDOUBLECLK:
		return 4;
	case SM_XVIRTUALSCREEN:
		return v.left;
	case SM_YVIRTUALSCREEN:
		return v.top;
	case SM_CXVIRTUALSCREEN:
		return v.right - v.left;
	case SM_CYVIRTUALSCREEN:
		return v.bottom - v.top;
	case SM_CMONITORS:
		return int(d.monitors.size());
	default:
		return 0;
	}
}

UINT GetDpiForWindow(HWND p_hwnd) {
	HMONITOR m = MonitorFromWindow(p_hwnd, MONITOR_DEFAULTTONEAREST);
	Lock lock(desktop().mutex);
	size_t index;
	return monitor_index(m, index) ? UINT(desktop().monitors[index].dpi) : 96u;
}

// Pointer.

BOOL GetCursorPos(POINT *r_point) {
	Lock lock(desktop().mutex);
	if (!r_point) {
		return FALSE;
	}
	*r_point = desktop().cursor;
	return TRUE;
}

BOOL SetCursorPos(int p_x, int p_y) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (d.clip_set) {
		p_x = std::clamp<int>(p_x, d.clip.left, d.clip.right - 1);
		p_y = std::clamp<int>(p_y, d.clip.top, d.clip.bottom - 1);
	}
	d.cursor = POINT{p_x, p_y};
	return TRUE;
}

BOOL ClipCursor(const RECT *p_rect) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	d.clip_set = p_rect != nullptr;
	if (p_rect) {
		d.clip = *p_rect;
		d.cursor.x = std::clamp<int>(d.cursor.x, d.clip.left, std::max(d.clip.left, d.clip.right - 1));
		d.cursor.y = std::clamp<int>(d.cursor.y, d.clip.top, std::max(d.clip.top, d.clip.bottom - 1));
	}
	return TRUE;
}

BOOL GetClipCursor(RECT *r_rect) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (!r_rect) {
		return FALSE;
	}
	if (d.clip_set) {
		*r_rect = d.clip;
	} else {
		*r_rect = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
	}
	return TRUE;
}

HCURSOR SetCursor(HCURSOR p_cursor) {
	Lock lock(desktop().mutex);
	HCURSOR old = desktop().cursor_handle;
	desktop().cursor_handle = p_cursor;
	return old;
}

int ShowCursor(BOOL p_show) {
	Lock lock(desktop().mutex);
	return desktop().cursor_count += p_show ? 1 : -1;
}

// Cursors and bitmaps: system cursors are their id's handle value; bitmaps
// and custom cursors are objects of their own.

namespace {

struct Bitmap {
	uint32_t magic = 0x42495450;
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;
};

struct Cursor {
	uint32_t magic = 0x43555253;
	int width = 0;
	int height = 0;
	POINT hotspot = {};
	std::vector<uint32_t> pixels;
};

std::vector<void *> &gdi_objects() {
	static std::vector<void *> objects;
	return objects;
}

template <typename T>
T *gdi_object(HANDLE p_handle, uint32_t p_magic) {
	std::vector<void *> &objects = gdi_objects();
	if (std::find(objects.begin(), objects.end(), p_handle) == objects.end()) {
		return nullptr;
	}
	T *object = static_cast<T *>(p_handle);
	return object->magic == p_magic ? object : nullptr;
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR p_name) {
	uintptr_t id = uintptr_t(p_name);
	return (id >= 32512 && id <= 32651) ? HCURSOR(id) : nullptr;
}

HDC GetDC(HWND) {
	return HDC(uintptr_t(0x6000));
}

int ReleaseDC(HWND, HDC) {
	return 1;
}

HBITMAP CreateDIBSection(HDC, const void *p_info, UINT, void **r_bits, HANDLE, DWORD) {
	const BITMAPV5HEADER *h = static_cast<const BITMAPV5HEADER *>(p_info);
	if (!h || h->bV5BitCount != 32 || h->bV5Width <= 0 || h->bV5Height == 0 || !r_bits) {
		return nullptr;
	}
	Lock lock(desktop().mutex);
	Bitmap *b = new Bitmap;
	b->width = h->bV5Width;
	b->height = h->bV5Height < 0 ? -h->bV5Height : h->bV5Height;
	b->pixels.assign(size_t(b->width) * b->height, 0);
	*r_bits = b->pixels.data();
	gdi_objects().push_back(b);
	return b;
}

HBITMAP CreateBitmap(int p_width, int p_height, UINT, UINT, const void *) {
	if (p_width <= 0 || p_height <= 0) {
		return nullptr;
	}
	Lock lock(desktop().mutex);
	Bitmap *b = new Bitmap;
	b->width = p_width;
	b->height = p_height;
	gdi_objects().push_back(b);
	return b;
}

BOOL DeleteObject(HANDLE p_object) {
	Lock lock(desktop().mutex);
	Bitmap *b = gdi_object<Bitmap>(p_object, 0x42495450);
	if (!b) {
		return FALSE;
	}
	gdi_objects().erase(std::find(gdi_objects().begin(), gdi_objects().end(), p_object));
	delete b;
	return TRUE;
}

HICON CreateIconIndirect(const ICONINFO *p_info) {
	Lock lock(desktop().mutex);
	Bitmap *color = p_info ? gdi_object<Bitmap>(p_info->hbmColor, 0x42495450) : nullptr;
	if (!color) {
		return nullptr;
	}
	Cursor *c = new Cursor;
	c->width = color->width;
	c->height = color->height;
	c->hotspot = POINT{LONG(p_info->xHotspot), LONG(p_info->yHotspot)};
	c->pixels = color->pixels;
	gdi_objects().push_back(c);
	return c;
}

BOOL DestroyIcon(HICON p_icon) {
	Lock lock(desktop().mutex);
	Cursor *c = gdi_object<Cursor>(p_icon, 0x43555253);
	if (!c) {
		return FALSE;
	}
	gdi_objects().erase(std::find(gdi_objects().begin(), gdi_objects().end(), p_icon));
	if (desktop().cursor_handle == p_icon) {
		desktop().cursor_handle = nullptr;
	}
	delete c;
	return TRUE;
}

// Input method contexts. A window starts with its own context associated.

namespace {

InputContext *associated_context(Window *p_window) {
	if (!p_window->context_initialized) {
		p_window->context_initialized = true;
		p_window->own_context = new InputContext;
		p_window->associated_context = p_window->own_context;
	}
	return p_window->associated_context;
}

InputContext *context_of(HIMC p_context) {
	for (auto &entry : desktop().windows) {
		if (entry.second->own_context && entry.second->own_context == p_context) {
			return entry.second->own_context;
		}
	}
	return nullptr;
}

} // namespace

HIMC ImmGetContext(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	return w ? HIMC(associated_context(w)) : nullptr;
}

BOOL ImmReleaseContext(HWND p_hwnd, HIMC) {
	return IsWindow(p_hwnd);
}

HIMC ImmAssociateContext(HWND p_hwnd, HIMC p_context) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	if (!w) {
		return nullptr;
	}
	HIMC old = HIMC(associated_context(w));
	w->associated_context = context_of(p_context);
	return old;
}

BOOL ImmSetCompositionWindow(HIMC p_context, const COMPOSITIONFORM *p_form) {
	Lock lock(desktop().mutex);
	InputContext *c = context_of(p_context);
	if (!c || !p_form) {
		return FALSE;
	}
	c->composition_position = p_form->ptCurrentPos;
	return TRUE;
}

BOOL ImmSetCandidateWindow(HIMC p_context, const CANDIDATEFORM *p_form) {
	Lock lock(desktop().mutex);
	InputContext *c = context_of(p_context);
	if (!c || !p_form) {
		return FALSE;
	}
	c->candidate_position = p_form->ptCurrentPos;
	return TRUE;
}

LONG ImmGetCompositionStringW(HIMC p_context, DWORD p_index, LPVOID r_buffer, DWORD p_bytes) {
	Lock lock(desktop().mutex);
	InputContext *c = context_of(p_context);
	if (!c) {
		return -1; // IMM_ERROR_GENERAL
	}
	if (p_index == GCS_CURSORPOS) {
		return c->cursor;
	}
	if (p_index != GCS_COMPSTR) {
		return 0;
	}
	LONG bytes = LONG(c->composition.size() * sizeof(char16_t));
	if (p_bytes == 0 || !r_buffer) {
		return bytes;
	}
	LONG n = std::min<LONG>(bytes, LONG(p_bytes));
	memcpy(r_buffer, c->composition.data(), size_t(n));
	return n;
}

BOOL CreateCaret(HWND p_hwnd, HANDLE, int, int) {
	Lock lock(desktop().mutex);
	if (!find_window(p_hwnd)) {
		return FALSE;
	}
	desktop().caret_owner = p_hwnd;
	desktop().caret = POINT{0, 0};
	return TRUE;
}

BOOL DestroyCaret() {
	Lock lock(desktop().mutex);
	bool had = desktop().caret_owner != nullptr;
	desktop().caret_owner = nullptr;
	return had;
}

BOOL SetCaretPos(int p_x, int p_y) {
	Lock lock(desktop().mutex);
	if (!desktop().caret_owner) {
		return FALSE;
	}
	desktop().caret = POINT{p_x, p_y};
	return TRUE;
}

BOOL GetCaretPos(POINT *r_point) {
	Lock lock(desktop().mutex);
	if (!r_point) {
		return FALSE;
	}
	*r_point = desktop().caret;
	return TRUE;
}

// Touch.

BOOL RegisterTouchWindow(HWND p_hwnd, ULONG) {
	return IsWindow(p_hwnd);
}

BOOL GetTouchInputInfo(HTOUCHINPUT p_input, UINT p_count, TOUCHINPUT *r_inputs, int p_size) {
	Lock lock(desktop().mutex);
	auto it = desktop().touch_inputs.find(uintptr_t(p_input));
	if (it == desktop().touch_inputs.end() || !r_inputs || p_size != int(sizeof(TOUCHINPUT))) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	UINT n = std::min<UINT>(p_count, UINT(it->second.size()));
	std::copy(it->second.begin(), it->second.begin() + n, r_inputs);
	return TRUE;
}

BOOL CloseTouchInputHandle(HTOUCHINPUT p_input) {
	Lock lock(desktop().mutex);
	return desktop().touch_inputs.erase(uintptr_t(p_input)) ? TRUE : FALSE;
}

// The test API.

namespace wm_test {

void reset() {
	std::vector<HWND> all;
	{
		Lock lock(desktop().mutex);
		for (auto &entry : desktop().windows) {
			if (!entry.second->owner) {
				all.push_back(entry.second->hwnd);
			}
		}
	}
	for (HWND h : all) {
		DestroyWindow(h);
	}
	Desktop &d = desktop();
	Lock lock(d.mutex);
	for (WindowClass *c : d.classes) {
		delete c;
	}
	d.classes.clear();
	d.queues.clear();
	d.timers.clear();
	d.focus = d.active = d.capture = nullptr;
	d.foreground_is_ours = false;
	d.monitors.clear();
	Monitor primary;
	primary.rect = {0, 0, 1920, 1080};
	primary.work = {0, 0, 1920, 1040};
	d.monitors.push_back(primary);
	d.cursor = POINT{0, 0};
	d.clip_set = false;
	d.cursor_handle = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(32512));
	d.cursor_count = 0;
	d.last_click_message = 0;
	d.logging = false;
	d.log.clear();
	d.touch_inputs.clear();
	reset_keyboard();
	reset_clipboard();
}

void set_monitors(const std::vector<Monitor> &p_monitors) {
	if (p_monitors.empty()) {
		return;
	}
	Lock lock(desktop().mutex);
	desktop().monitors = p_monitors;
}

void set_logging(bool p_enabled) {
	Lock lock(desktop().mutex);
	desktop().logging = p_enabled;
}

std::vector<LoggedMessage> take_log() {
	Lock lock(desktop().mutex);
	std::vector<LoggedMessage> log;
	log.swap(desktop().log);
	return log;
}

std::vector<WindowInfo> windows() {
	Lock lock(desktop().mutex);
	std::vector<WindowInfo> list;
	for (HWND h : desktop().z_order) {
		Window *w = find_window(h);
		list.push_back(WindowInfo{h, w->title, w->style, w->ex_style, outer_rect(w), w->owner});
	}
	return list;
}

void click_close_box(HWND p_hwnd) {
	PostMessageW(p_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void inject_touch(HWND p_hwnd, const std::vector<TOUCHINPUT> &p_points) {
	uintptr_t handle;
	{
		Lock lock(desktop().mutex);
		handle = desktop().next_touch_handle++;
		desktop().touch_inputs[handle] = p_points;
	}
	post_input(p_hwnd, WM_TOUCH, WPARAM(p_points.size()), LPARAM(handle), 0);
}

bool ime_compose(HWND p_hwnd, const std::u16string &p_text, int p_cursor) {
	bool start;
	{
		Lock lock(desktop().mutex);
		Window *w = find_window(p_hwnd);
		InputContext *c = w ? w->associated_context : nullptr;
		if (!c) {
			return false;
		}
		start = !c->composing;
		c->composing = true;
		c->composition = p_text;
		c->cursor = p_cursor;
	}
	if (start) {
		SendMessageW(p_hwnd, WM_IME_STARTCOMPOSITION, 0, 0);
	}
	SendMessageW(p_hwnd, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
	return true;
}

bool ime_commit(HWND p_hwnd) {
	std::u16string text;
	{
		Lock lock(desktop().mutex);
		Window *w = find_window(p_hwnd);
		InputContext *c = w ? w->associated_context : nullptr;
		if (!c || !c->composing) {
			return false;
		}
		text = c->composition;
		c->composition.clear();
		c->cursor = 0;
		c->composing = false;
	}
	SendMessageW(p_hwnd, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
	SendMessageW(p_hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
	for (char16_t unit : text) {
		PostMessageW(p_hwnd, WM_CHAR, unit, 1);
	}
	return true;
}

POINT ime_composition_position(HWND p_hwnd) {
	Lock lock(desktop().mutex);
	Window *w = find_window(p_hwnd);
	return (w && w->own_context) ? w->own_context->composition_position : POINT{0, 0};
}

CursorInfo current_cursor() {
	Lock lock(desktop().mutex);
	CursorInfo info;
	HCURSOR h = desktop().cursor_handle;
	if (!h) {
		info.hidden = true;
	} else if (Cursor *c = gdi_object<Cursor>(h, 0x43555253)) {
		info.width = c->width;
		info.height = c->height;
		info.hotspot = c->hotspot;
		info.pixels = c->pixels;
	} else {
		info.system_id = int(uintptr_t(h));
	}
	return info;
}

POINT caret_position() {
	Lock lock(desktop().mutex);
	return desktop().caret;
}

void activate_other_application() {
	activate_window(nullptr, WA_INACTIVE);
}

} // namespace wm_test
