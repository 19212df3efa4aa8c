#pragma once

// The window system's state, shared by the window, keyboard and clipboard
// files of the layer. One desktop per process; its mutex guards everything
// here and is never held while a window procedure runs.

#include "platform/windows/win32/win32_user_test.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace win32_wm {

struct WindowClass {
	std::u16string name;
	WNDPROC proc = nullptr;
	UINT style = 0;
	HICON icon = nullptr;
	HINSTANCE instance = nullptr;
};

enum ShowState {
	SHOW_NORMAL,
	SHOW_MINIMIZED,
	SHOW_MAXIMIZED,
};

struct InputContext {
	std::u16string composition;
	int cursor = 0;
	bool composing = false;
	POINT composition_position = {};
	POINT candidate_position = {};
};

struct Window {
	HWND hwnd = nullptr;
	const WindowClass *window_class = nullptr;
	WNDPROC proc = nullptr;
	DWORD style = 0;
	DWORD ex_style = 0;
	RECT normal_rect = {}; // outer rectangle when neither minimized nor maximized
	ShowState show_state = SHOW_NORMAL;
	HWND owner = nullptr;
	std::u16string title;
	std::thread::id thread;
	LONG_PTR user_data = 0;
	bool needs_paint = false;
	IDropTarget *drop_target = nullptr;
	InputContext *own_context = nullptr; // made on first ImmGetContext-like use
	InputContext *associated_context = nullptr;
	bool context_initialized = false;
	bool destroying = false;
};

struct Timer {
	HWND hwnd;
	UINT_PTR id;
	UINT elapse_ms;
	uint64_t due_ms;
	TIMERPROC proc;
	std::thread::id thread;
};

struct SentMessage {
	HWND hwnd;
	UINT message;
	WPARAM wparam;
	LPARAM lparam;
	LRESULT result = 0;
	bool done = false;
};

struct Queue {
	std::deque<MSG> posted;
	std::deque<MSG> input;
	std::deque<SentMessage *> sent;
	bool quit = false;
	int quit_code = 0;
	BYTE key_state[256] = {}; // as of the last input message this thread took
	DWORD last_message_time = 0;
};

struct Desktop {
	std::recursive_mutex mutex;
	std::condition_variable_any wake; // a queue got a message or a sent message finished
	std::vector<wm_test::Monitor> monitors;
	std::vector<WindowClass *> classes;
	std::map<uintptr_t, Window *> windows; // by handle value, never reused
	uintptr_t next_handle = 0x10010;
	std::vector<HWND> z_order; // top-level windows, front to back
	std::map<std::thread::id, Queue> queues;
	HWND focus = nullptr;
	HWND active = nullptr;
	HWND capture = nullptr;
	bool foreground_is_ours = false;
	std::vector<Timer> timers;
	UINT_PTR next_timer_id = 0x7F00;
	// Keyboard and pointer.
	BYTE async_key_state[256] = {};
	WORD layout = 0x0409;
	WCHAR pending_dead_key = 0;
	POINT cursor = {};
	RECT clip = {};
	bool clip_set = false;
	HCURSOR cursor_handle = nullptr;
	int cursor_count = 0;
	// Double clicks: last button press.
	UINT last_click_message = 0;
	uint64_t last_click_ms = 0;
	POINT last_click_point = {};
	HWND last_click_hwnd = nullptr;
	// Clipboard.
	std::map<UINT, HGLOBAL> clipboard; // owned by the clipboard
	bool clipboard_open = false;
	std::thread::id clipboard_thread;
	// Touch reports waiting for GetTouchInputInfo, by handle value.
	std::map<uintptr_t, std::vector<TOUCHINPUT>> touch_inputs;
	uintptr_t next_touch_handle = 0x5000;
	POINT caret = {};
	HWND caret_owner = nullptr;
	// The message log.
	bool logging = false;
	std::vector<wm_test::LoggedMessage> log;
};

Desktop &desktop();
uint64_t now_ms();
Window *find_window(HWND p_hwnd);          // under the desktop mutex
Queue &queue_of(std::thread::id p_thread); // under the desktop mutex
void post_input(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam, DWORD p_private);
HWND top_window_at(POINT p_point); // under the desktop mutex
void activate_window(HWND p_hwnd, WORD p_state);
// The thread's view of a key message it has just taken from its queue.
void note_key_message(Queue &r_queue, const MSG &p_msg);
void reset_keyboard();
void reset_clipboard();

} // namespace win32_wm
