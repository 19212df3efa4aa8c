#pragma once

// What the window system offers tests beyond Win32: set up the desktop, act
// as the user or another program would, and look at windows and the message
// log.

#include "platform/windows/win32/win32_user.h"

#include <string>
#include <vector>

namespace wm_test {

struct Monitor {
	RECT rect;
	RECT work;
	int dpi = 96;
	int refresh_rate = 60;
};

// Back to one 1920x1080 monitor at 60 Hz and 96 DPI (work area without a
// 40-pixel task bar), no windows, an empty clipboard and keyboard, the US
// layout, the cursor at (0, 0) and an empty message log.
void reset();
void set_monitors(const std::vector<Monitor> &p_monitors);

// One entry per message delivered to a window procedure, in order.
struct LoggedMessage {
	HWND hwnd;
	UINT message;
	WPARAM wparam;
	LPARAM lparam;
};
void set_logging(bool p_enabled);
std::vector<LoggedMessage> take_log();

struct WindowInfo {
	HWND hwnd;
	std::u16string title;
	DWORD style;
	DWORD ex_style;
	RECT rect;
	HWND owner;
};
// Top-level windows front to back (topmost ones first).
std::vector<WindowInfo> windows();

// The user clicks a window's close box: WM_SYSCOMMAND SC_CLOSE is posted.
void click_close_box(HWND p_hwnd);
// Another application takes the foreground: every window of ours loses it.
void activate_other_application();
// Another process puts data on the clipboard in one format.
void set_foreign_clipboard(UINT p_format, const std::vector<uint8_t> &p_data);
// A touch screen reports points on a window (WM_TOUCH is posted).
void inject_touch(HWND p_hwnd, const std::vector<TOUCHINPUT> &p_points);
// The IME of a window whose input context is associated: composing shows
// text with a cursor (in UTF-16 units); committing ends the composition and
// types the text as WM_CHAR messages. False when the window has no
// associated context.
bool ime_compose(HWND p_hwnd, const std::u16string &p_text, int p_cursor);
bool ime_commit(HWND p_hwnd);
// Where the window last placed its composition window and caret.
POINT ime_composition_position(HWND p_hwnd);
POINT caret_position();
// The pointer as the user sees it: a system cursor id (32512 is the
// arrow), or a custom cursor's size, hotspot and 0xAARRGGBB pixels; a null
// cursor hides the pointer.
struct CursorInfo {
	bool hidden = false;
	int system_id = 0;
	int width = 0;
	int height = 0;
	POINT hotspot = {};
	std::vector<uint32_t> pixels;
};
CursorInfo current_cursor();
// Layout 0x0409 (US) or 0x0407 (German) for the next key input.
void set_keyboard_layout(WORD p_language);

} // namespace wm_test
