// The keyboard (US and German layouts, key state, character translation)
// and SendInput of the in-process window system.

#include "platform/windows/win32/win32_user_internal.h"

#include <algorithm>
#include <cmath>

using namespace win32_wm;

namespace {

typedef std::unique_lock<std::recursive_mutex> Lock;

const WORD LANG_US = 0x0409;
const WORD LANG_DE = 0x0407;

// Virtual key of each scan code (no E0 prefix) on the US layout.
struct ScanKey {
	BYTE scan;
	BYTE vk;
};
const ScanKey SCAN_KEYS[] = {
    {0x01, VK_ESCAPE}, {0x02, '1'}, {0x03, '2'}, {0x04, '3'}, {0x05, '4'}, {0x06, '5'}, {0x07, '6'}, {0x08, '7'}, {0x09, '8'}, {0x0A, '9'}, {0x0B, '0'}, {0x0C, VK_OEM_MINUS}, {0x0D, VK_OEM_PLUS}, {0x0E, VK_BACK}, {0x0F, VK_TAB}, {0x10, 'Q'}, {0x11, 'W'}, {0x12, 'E'}, {0x13, 'R'}, {0x14, 'T'}, {0x15, 'Y'}, {0x16, 'U'}, {0x17, 'I'}, {0x18, 'O'}, {0x19, 'P'}, {0x1A, VK_OEM_4}, {0x1B, VK_OEM_6}, {0x1C, VK_RETURN}, {0x1D, VK_LCONTROL}, {0x1E, 'A'}, {0x1F, 'S'}, {0x20, 'D'}, {0x21, 'F'}, {0x22, 'G'}, {0x23, 'H'}, {0x24, 'J'}, {0x25, 'K'}, {0x26, 'L'}, {0x27, VK_OEM_1}, {0x28, VK_OEM_7}, {0x29, VK_OEM_3}, {0x2A, VK_LSHIFT}, {0x2B, 0xDC}, {0x2C, 'Z'}, {0x2D, 'X'}, {0x2E, 'C'}, {0x2F, 'V'}, {0x30, 'B'}, {0x31, 'N'}, {0x32, 'M'}, {0x33, 0xBC}, {0x34, 0xBE}, {0x35, VK_OEM_2}, {0x36, VK_RSHIFT}, {0x37, 0x6A}, {0x38, VK_LMENU}, {0x39, VK_SPACE}, {0x3A, VK_CAPITAL}, {0x3B, 0x70}, {0x3C, 0x71}, {0x3D, 0x72}, {0x3E, 0x73}, {0x3F, 0x74}, {0x40, 0x75}, {0x41, 0x76}, {0x42, 0x77}, {0x43, 0x78}, {0x44, 0x79}, {0x45, 0x90}, {0x46, 0x91}, {0x47, 0x67}, {0x48, 0x68}, {0x49, 0x69}, {0x4A, 0x6D}, {0x4B, 0x64}, {0x4C, 0x65}, {0x4D, 0x66}, {0x4E, 0x6B}, {0x4F, 0x61}, {0x50, 0x62}, {0x51, 0x63}, {0x52, 0x60}, {0x53, 0x6E}, {0x56, VK_OEM_102}, {0x57, 0x7A}, {0x58, 0x7B}};
// Extended (E0) scan codes.
const ScanKey EXTENDED_SCAN_KEYS[] = {
    {0x1C, VK_RETURN}, {0x1D, VK_RCONTROL}, {0x35, 0x6F}, {0x38, VK_RMENU}, {0x47, VK_HOME}, {0x48, VK_UP}, {0x49, VK_PRIOR}, {0x4B, VK_LEFT}, {0x4D, VK_RIGHT}, {0x4F, VK_END}, {0x50, VK_DOWN}, {0x51, VK_NEXT}, {0x52, VK_INSERT}, {0x53, VK_DELETE}, {0x5B, VK_LWIN}, {0x5C, VK_RWIN}, {0x5D, 0x5D}};

// Characters a key gives: plain, with Shift, with AltGr; a dead key has its
// accent in `dead` (0 when none) for the plain level.
struct KeyChars {
	BYTE vk;
	char16_t plain, shift, altgr;
	bool dead_plain, dead_shift;
};
const KeyChars US_CHARS[] = {
    {'1', '1', '!', 0, false, false}, {'2', '2', '@', 0, false, false}, {'3', '3', '#', 0, false, false}, {'4', '4', '$', 0, false, false}, {'5', '5', '%', 0, false, false}, {'6', '6', '^', 0, false, false}, {'7', '7', '&', 0, false, false}, {'8', '8', '*', 0, false, false}, {'9', '9', '(', 0, false, false}, {'0', '0', ')', 0, false, false}, {VK_OEM_MINUS, '-', '_', 0, false, false}, {VK_OEM_PLUS, '=', '+', 0, false, false}, {VK_OEM_4, '[', '{', 0, false, false}, {VK_OEM_6, ']', '}', 0, false, false}, {VK_OEM_1, ';', ':', 0, false, false}, {VK_OEM_7, '\'', '"', 0, false, false}, {VK_OEM_3, '`', '~', 0, false, false}, {0xDC, '\\', '|', 0, false, false}, {0xBC, ',', '<', 0, false, false}, {0xBE, '.', '>', 0, false, false}, {VK_OEM_2, '/', '?', 0, false, false}, {VK_OEM_102, '\\', '|', 0, false, false}};
// On the German layout the OEM keys sit on other scan codes (their virtual
// keys differ), Y and Z trade places and AltGr types a third level.
const KeyChars DE_CHARS[] = {
    {'1', '1', '!', 0, false, false}, {'2', '2', '"', u'\u00B2', false, false}, {'3', '3', u'\u00A7', u'\u00B3', false, false}, {'4', '4', '$', 0, false, false}, {'5', '5', '%', 0, false, false}, {'6', '6', '&', 0, false, false}, {'7', '7', '/', '{', false, false}, {'8', '8', '(', '[', false, false}, {'9', '9', ')', ']', false, false}, {'0', '0', '=', '}', false, false}, {'Q', 'q', 'Q', '@', false, false}, {'E', 'e', 'E', u'\u20AC', false, false}, {'M', 'm', 'M', u'\u00B5', false, false}, {0xDB, u'\u00DF', '?', '\\', false, false}, {0xDD, u'\u00B4', '`', 0, true, true}, {0xBA, u'\u00FC', u'\u00DC', 0, false, false}, {VK_OEM_PLUS, '+', '*', '~', false, false}, {0xC0, u'\u00F6', u'\u00D6', 0, false, false}, {0xDE, u'\u00E4', u'\u00C4', 0, false, false}, {0xDC, '^', u'\u00B0', 0, true, false}, {0xBF, '#', '\'', 0, false, false}, {0xBC, ',', ';', 0, false, false}, {0xBE, '.', ':', 0, false, false}, {VK_OEM_MINUS, '-', '_', 0, false, false}, {VK_OEM_102, '<', '>', '|', false, false}};
// German scan codes whose virtual key differs from the US one.
const ScanKey DE_SCAN_KEYS[] = {
    {0x0C, 0xDB}, {0x0D, 0xDD}, {0x15, 'Z'}, {0x1A, 0xBA}, {0x1B, VK_OEM_PLUS}, {0x27, 0xC0}, {0x28, 0xDE}, {0x29, 0xDC}, {0x2B, 0xBF}, {0x2C, 'Y'}, {0x35, VK_OEM_MINUS}};

// Dead accent + base letter.
struct Composition {
	char16_t accent, base, result;
};
const Composition COMPOSITIONS[] = {
    {'^', 'a', u'\u00E2'}, {'^', 'e', u'\u00EA'}, {'^', 'i', u'\u00EE'}, {'^', 'o', u'\u00F4'}, {'^', 'u', u'\u00FB'}, {'^', 'A', u'\u00C2'}, {'^', 'E', u'\u00CA'}, {'^', 'I', u'\u00CE'}, {'^', 'O', u'\u00D4'}, {'^', 'U', u'\u00DB'}, {u'\u00B4', 'a', u'\u00E1'}, {u'\u00B4', 'e', u'\u00E9'}, {u'\u00B4', 'i', u'\u00ED'}, {u'\u00B4', 'o', u'\u00F3'}, {u'\u00B4', 'u', u'\u00FA'}, {u'\u00B4', 'E', u'\u00C9'}, {'`', 'a', u'\u00E0'}, {'`', 'e', u'\u00E8'}, {'`', 'i', u'\u00EC'}, {'`', 'o', u'\u00F2'}, {'`', 'u', u'\u00F9'}, {'`', 'E', u'\u00C8'}};

BYTE vk_of_scan(WORD p_layout, UINT p_scan, bool p_extended) {
	if (p_extended) {
		for (const ScanKey &k : EXTENDED_SCAN_KEYS) {
			if (k.scan == p_scan) {
				return k.vk;
			}
		}
		return 0;
	}
	if (p_layout == LANG_DE) {
		for (const ScanKey &k : DE_SCAN_KEYS) {
			if (k.scan == p_scan) {
				return k.vk;
			}
		}
	}
	for (const ScanKey &k : SCAN_KEYS) {
		if (k.scan == p_scan) {
			return k.vk;
		}
	}
	return 0;
}

BYTE generic_vk(BYTE p_vk) {
	switch (p_vk) {
	case VK_LSHIFT:
	case VK_RSHIFT:
		return VK_SHIFT;
	case VK_LCONTROL:
	case VK_RCONTROL:
		return VK_CONTROL;
	case VK_LMENU:
	case VK_RMENU:
		return VK_MENU;
	default:
		return p_vk;
	}
}

UINT scan_of_vk(WORD p_layout, UINT p_vk, bool &r_extended) {
	r_extended = false;
	switch (p_vk) {
	case VK_SHIFT:
		return 0x2A;
	case VK_CONTROL:
		return 0x1D;
	case VK_MENU:
		return 0x38;
	}
	for (UINT scan = 1; scan < 0x80; scan++) {
		if (vk_of_scan(p_layout, scan, false) == p_vk) {
			return scan;
		}
	}
	for (const ScanKey &k : EXTENDED_SCAN_KEYS) {
		if (k.vk == p_vk) {
			r_extended = true;
			return k.scan;
		}
	}
	return 0;
}

const KeyChars *chars_of(WORD p_layout, UINT p_vk) {
	if (p_layout == LANG_DE) {
		for (const KeyChars &k : DE_CHARS) {
			if (k.vk == p_vk) {
				return &k;
			}
		}
		if ((p_vk >= '1' && p_vk <= '9') || p_vk == '0') {
			return nullptr;
		}
	} else {
		for (const KeyChars &k : US_CHARS) {
			if (k.vk == p_vk) {
				return &k;
			}
		}
	}
	return nullptr;
}

bool down(const BYTE *p_state, int p_vk) {
	return (p_state[p_vk] & 0x80) != 0;
}

// The characters a key types with a keyboard state; -1 with the accent for a
// dead key. Applies and clears the pending dead key unless p_keep.
int translate(WORD p_layout, UINT p_vk, const BYTE *p_state, char16_t *r_out, WCHAR &r_dead, bool p_keep) {
	bool shift = down(p_state, VK_SHIFT) || down(p_state, VK_LSHIFT) || down(p_state, VK_RSHIFT);
	bool ctrl = down(p_state, VK_CONTROL) || down(p_state, VK_LCONTROL) || down(p_state, VK_RCONTROL);
	bool alt = down(p_state, VK_MENU) || down(p_state, VK_LMENU) || down(p_state, VK_RMENU);
	bool altgr = ctrl && alt && p_layout == LANG_DE;
	bool caps = (p_state[VK_CAPITAL] & 1) != 0;
	char16_t c = 0;
	bool dead = false;
	if (p_vk >= 'A' && p_vk <= 'Z') {
		const KeyChars *k = chars_of(p_layout, p_vk);
		if (altgr) {
			c = k ? k->altgr : 0;
		} else if (ctrl && !alt) {
			c = char16_t(p_vk - 'A' + 1);
		} else if (!alt || p_layout != LANG_DE) {
			c = char16_t((shift != caps) ? p_vk : p_vk - 'A' + 'a');
		}
	} else if (p_vk == VK_SPACE) {
		c = ' ';
	} else if (p_vk == VK_RETURN) {
		c = '\r';
	} else if (p_vk == VK_BACK) {
		c = 8;
	} else if (p_vk == VK_TAB) {
		c = '\t';
	} else if (p_vk == VK_ESCAPE) {
		c = 0x1B;
	} else if (p_vk >= 0x60 && p_vk <= 0x69) {
		c = char16_t('0' + p_vk - 0x60);
	} else if (const KeyChars *k = chars_of(p_layout, p_vk)) {
		if (altgr) {
			c = k->altgr;
		} else if (!ctrl) {
			c = shift ? k->shift : k->plain;
			dead = shift ? k->dead_shift : k->dead_plain;
		}
	}
	if (!c) {
		return 0;
	}
	if (dead) {
		if (r_dead && !p_keep) {
			// A second dead key: both accents are typed.
			r_out[0] = r_dead;
			r_out[1] = c;
			r_dead = 0;
			return 2;
		}
		r_out[0] = c;
		if (!p_keep) {
			r_dead = c;
		}
		return -1;
	}
	if (r_dead) {
		WCHAR accent = r_dead;
		if (!p_keep) {
			r_dead = 0;
		}
		if (c == ' ') {
			r_out[0] = accent;
			return 1;
		}
		for (const Composition &comp : COMPOSITIONS) {
			if (comp.accent == accent && comp.base == c) {
				r_out[0] = comp.result;
				return 1;
			}
		}
		r_out[0] = accent;
		r_out[1] = c;
		return 2;
	}
	r_out[0] = c;
	return 1;
}

void apply_key(BYTE *r_state, BYTE p_vk, bool p_down) {
	BYTE g = generic_vk(p_vk);
	if (p_down) {
		if (!(r_state[p_vk] & 0x80)) {
			r_state[p_vk] ^= 0x01; // toggle on each press
		}
		r_state[p_vk] |= 0x80;
	} else {
		r_state[p_vk] &= ~0x80;
	}
	if (g != p_vk) {
		// The generic key stays down while either side is down.
		BYTE l = g == VK_SHIFT ? VK_LSHIFT : (g == VK_CONTROL ? VK_LCONTROL : VK_LMENU);
		bool any = (r_state[l] & 0x80) || (r_state[l + 1] & 0x80);
		r_state[g] = BYTE((r_state[g] & 0x01) | (any ? 0x80 : 0));
	}
}

// The sided virtual key of a generic modifier message.
BYTE sided_vk(UINT p_vk, UINT p_scan, bool p_extended) {
	switch (p_vk) {
	case VK_SHIFT:
		return p_scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
	case VK_CONTROL:
		return p_extended ? VK_RCONTROL : VK_LCONTROL;
	case VK_MENU:
		return p_extended ? VK_RMENU : VK_LMENU;
	default:
		return BYTE(p_vk);
	}
}

void send_key(const KEYBDINPUT &p_key) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	bool up = (p_key.dwFlags & KEYEVENTF_KEYUP) != 0;
	UINT vk = p_key.wVk;
	UINT scan = p_key.wScan;
	bool extended = (p_key.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0;
	DWORD character = 0;
	if (p_key.dwFlags & KEYEVENTF_UNICODE) {
		vk = VK_PACKET;
		character = p_key.wScan;
		scan = 0;
	} else if (p_key.dwFlags & KEYEVENTF_SCANCODE) {
		vk = vk_of_scan(d.layout, scan, extended);
	} else if (!scan) {
		bool ext;
		scan = scan_of_vk(d.layout, vk, ext);
		extended = extended || ext;
	}
	BYTE sided = sided_vk(vk, scan, extended);
	UINT message_vk = generic_vk(BYTE(vk));
	if (vk == VK_PACKET) {
		sided = 0;
	}
	bool was_down = sided && down(d.async_key_state, sided);
	if (sided) {
		apply_key(d.async_key_state, sided, !up);
	}
	bool alt = down(d.async_key_state, VK_MENU);
	bool ctrl = down(d.async_key_state, VK_CONTROL);
	// Alt without Ctrl makes system keys; so does the Alt key itself and F10.
	bool sys = (alt && !ctrl) || (message_vk == VK_MENU && !ctrl) || message_vk == 0x79;
	UINT message = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
	LPARAM lparam = 1 | LPARAM(scan & 0xFF) << 16;
	if (extended) {
		lparam |= LPARAM(1) << 24;
	}
	if (alt) {
		lparam |= LPARAM(1) << 29;
	}
	if (up || was_down) {
		lparam |= LPARAM(1) << 30;
	}
	if (up) {
		lparam |= LPARAM(1) << 31;
	}
	HWND target = d.focus ? d.focus : d.active;
	if (!target) {
		return;
	}
	if (!d.focus) {
		message = up ? WM_SYSKEYUP : WM_SYSKEYDOWN;
	}
	// The state the thread sees once it takes this message: note the
	// sided key in the private field.
	post_input(target, message, message_vk, LPARAM(uint32_t(lparam)), character ? character : (DWORD(sided) << 24));
}

uint64_t double_click_time_ms = 500;

void send_mouse(const MOUSEINPUT &p_mouse) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (p_mouse.dwFlags & MOUSEEVENTF_MOVE) {
		POINT p = d.cursor;
		if (p_mouse.dwFlags & MOUSEEVENTF_ABSOLUTE) {
			const RECT &m = d.monitors[0].rect;
			p.x = m.left + LONG(std::lround(double(p_mouse.dx) * (m.right - m.left) / 65536.0));
			p.y = m.top + LONG(std::lround(double(p_mouse.dy) * (m.bottom - m.top) / 65536.0));
		} else {
			p.x += p_mouse.dx;
			p.y += p_mouse.dy;
		}
		RECT bounds;
		GetClipCursor(&bounds);
		d.cursor.x = std::clamp<LONG>(p.x, bounds.left, bounds.right - 1);
		d.cursor.y = std::clamp<LONG>(p.y, bounds.top, bounds.bottom - 1);
	}
	HWND target = d.capture ? d.capture : top_window_at(d.cursor);
	if (!target) {
		return;
	}
	POINT client = d.cursor;
	ScreenToClient(target, &client);
	WPARAM keys = 0;
	if (down(d.async_key_state, 0x01)) {
		keys |= MK_LBUTTON;
	}
	if (down(d.async_key_state, 0x02)) {
		keys |= MK_RBUTTON;
	}
	if (down(d.async_key_state, 0x04)) {
		keys |= MK_MBUTTON;
	}
	if (down(d.async_key_state, VK_SHIFT)) {
		keys |= MK_SHIFT;
	}
	if (down(d.async_key_state, VK_CONTROL)) {
		keys |= MK_CONTROL;
	}
	if (p_mouse.dwFlags & MOUSEEVENTF_MOVE) {
		post_input(target, WM_MOUSEMOVE, keys, MAKELPARAM(client.x, client.y), 0);
	}
	struct Button {
		DWORD flag;
		BYTE vk;
		UINT message;
		bool press;
	};
	const Button buttons[] = {
	    {MOUSEEVENTF_LEFTDOWN, 0x01, WM_LBUTTONDOWN, true}, {MOUSEEVENTF_LEFTUP, 0x01, WM_LBUTTONUP, false}, {MOUSEEVENTF_RIGHTDOWN, 0x02, WM_RBUTTONDOWN, true}, {MOUSEEVENTF_RIGHTUP, 0x02, WM_RBUTTONUP, false}, {MOUSEEVENTF_MIDDLEDOWN, 0x04, WM_MBUTTONDOWN, true}, {MOUSEEVENTF_MIDDLEUP, 0x04, WM_MBUTTONUP, false}};
	for (const Button &b : buttons) {
		if (!(p_mouse.dwFlags & b.flag)) {
			continue;
		}
		apply_key(d.async_key_state, b.vk, b.press);
		WPARAM mk = b.vk == 0x01 ? MK_LBUTTON : (b.vk == 0x02 ? MK_RBUTTON : MK_MBUTTON);
		keys = b.press ? (keys | mk) : (keys & ~mk);
		UINT message = b.message;
		if (b.press) {
			Window *w = find_window(target);
			uint64_t now = now_ms();
			bool same = d.last_click_message == b.message && d.last_click_hwnd == target && now - d.last_click_ms <= double_click_time_ms && std::abs(d.cursor.x - d.last_click_point.x) <= 2 && std::abs(d.cursor.y - d.last_click_point.y) <= 2;
			if (same && w && (w->window_class->style & CS_DBLCLKS)) {
				message = b.message + 2; // the DBLCLK message of the button
				d.last_click_message = 0;
			} else {
				d.last_click_message = b.message;
				d.last_click_ms = now;
				d.last_click_point = d.cursor;
				d.last_click_hwnd = target;
			}
			if (target != d.active && w && !(w->ex_style & WS_EX_NOACTIVATE)) {
				// A click on an inactive window activates it, as its
				// WM_MOUSEACTIVATE answer allows.
				lock.unlock();
				LRESULT answer = SendMessageW(target, WM_MOUSEACTIVATE, WPARAM(target), MAKELPARAM(HTCLIENT, b.message));
				if (answer == MA_ACTIVATE || answer == 2) {
					activate_window(target, WA_CLICKACTIVE);
				}
				lock.lock();
			}
		}
		post_input(target, message, keys, MAKELPARAM(client.x, client.y), 0);
	}
	if (p_mouse.dwFlags & MOUSEEVENTF_WHEEL) {
		HWND wheel_target = d.focus ? d.focus : target;
		post_input(wheel_target, WM_MOUSEWHEEL, (WPARAM(WORD(short(int32_t(p_mouse.mouseData)))) << 16) | keys, MAKELPARAM(d.cursor.x, d.cursor.y), 0);
	}
}

} // namespace

namespace win32_wm {

void note_key_message(Queue &r_queue, const MSG &p_msg) {
	if (p_msg.message < WM_KEYDOWN || p_msg.message > WM_SYSKEYUP || p_msg.wParam == VK_PACKET) {
		if (p_msg.message >= WM_LBUTTONDOWN && p_msg.message <= WM_MBUTTONUP) {
			BYTE vk = (p_msg.message <= WM_LBUTTONDBLCLK) ? 0x01 : (p_msg.message <= 0x0206 ? 0x02 : 0x04);
			UINT kind = (p_msg.message - WM_LBUTTONDOWN) % 3;
			apply_key(r_queue.key_state, vk, kind != 1);
		}
		return;
	}
	bool up = p_msg.message == WM_KEYUP || p_msg.message == WM_SYSKEYUP;
	BYTE sided = BYTE(p_msg.lPrivate >> 24);
	apply_key(r_queue.key_state, sided ? sided : BYTE(p_msg.wParam), !up);
}

void reset_keyboard() {
	Desktop &d = desktop();
	std::fill(std::begin(d.async_key_state), std::end(d.async_key_state), 0);
	d.layout = LANG_US;
	d.pending_dead_key = 0;
}

} // namespace win32_wm

BOOL TranslateMessage(const MSG *p_msg) {
	if (!p_msg || (p_msg->message != WM_KEYDOWN && p_msg->message != WM_SYSKEYDOWN)) {
		return FALSE;
	}
	bool sys = p_msg->message == WM_SYSKEYDOWN;
	if (p_msg->wParam == VK_PACKET) {
		PostMessageW(p_msg->hwnd, WM_CHAR, WPARAM(p_msg->lPrivate & 0xFFFF), p_msg->lParam);
		return TRUE;
	}
	Desktop &d = desktop();
	char16_t out[4];
	int n;
	{
		Lock lock(d.mutex);
		BYTE state[256];
		std::copy(std::begin(queue_of(std::this_thread::get_id()).key_state), std::end(queue_of(std::this_thread::get_id()).key_state), state);
		n = translate(d.layout, UINT(p_msg->wParam), state, out, d.pending_dead_key, false);
	}
	if (n < 0) {
		PostMessageW(p_msg->hwnd, sys ? 0x0107u : WM_DEADCHAR, out[0], p_msg->lParam);
		return TRUE;
	}
	for (int i = 0; i < n; i++) {
		PostMessageW(p_msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, out[i], p_msg->lParam);
	}
	return n > 0;
}

BOOL GetKeyboardState(BYTE *r_state) {
	if (!r_state) {
		return FALSE;
	}
	Lock lock(desktop().mutex);
	const BYTE *state = queue_of(std::this_thread::get_id()).key_state;
	std::copy(state, state + 256, r_state);
	return TRUE;
}

short GetKeyState(int p_vk) {
	Lock lock(desktop().mutex);
	BYTE s = queue_of(std::this_thread::get_id()).key_state[p_vk & 0xFF];
	return short(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

short GetAsyncKeyState(int p_vk) {
	Lock lock(desktop().mutex);
	return (desktop().async_key_state[p_vk & 0xFF] & 0x80) ? short(0x8000) : 0;
}

UINT MapVirtualKeyW(UINT p_code, UINT p_map_type) {
	Lock lock(desktop().mutex);
	WORD layout = desktop().layout;
	switch (p_map_type) {
	case MAPVK_VK_TO_VSC: {
		bool ext;
		return scan_of_vk(layout, p_code, ext);
	}
	case MAPVK_VSC_TO_VK:
	case MAPVK_VSC_TO_VK_EX: {
		bool extended = (p_code & 0xFF00) == 0xE000;
		BYTE vk = vk_of_scan(layout, p_code & 0xFF, extended);
		return p_map_type == MAPVK_VSC_TO_VK ? generic_vk(vk) : vk;
	}
	case MAPVK_VK_TO_CHAR: {
		if (p_code >= 'A' && p_code <= 'Z') {
			return p_code;
		}
		const KeyChars *k = chars_of(layout, p_code);
		if (!k) {
			return (p_code >= '0' && p_code <= '9') ? p_code : 0;
		}
		return UINT(k->plain) | (k->dead_plain ? 0x80000000u : 0);
	}
	default:
		return 0;
	}
}

UINT MapVirtualKeyA(UINT p_code, UINT p_map_type) {
	return MapVirtualKeyW(p_code, p_map_type);
}

int ToUnicodeEx(UINT p_vk, UINT, const BYTE *p_state, LPWSTR r_buffer, int p_capacity, UINT p_flags, HKL p_layout) {
	if (!p_state || !r_buffer || p_capacity <= 0) {
		return 0;
	}
	Desktop &d = desktop();
	Lock lock(d.mutex);
	WORD layout = p_layout ? WORD(uintptr_t(p_layout) & 0xFFFF) : d.layout;
	char16_t out[4];
	// Flag 4: leave the keyboard's dead-key state as it is.
	int n = translate(layout, p_vk, p_state, out, d.pending_dead_key, (p_flags & 4) != 0);
	int count = n < 0 ? 1 : n;
	for (int i = 0; i < count && i < p_capacity; i++) {
		r_buffer[i] = out[i];
	}
	if (count < p_capacity) {
		r_buffer[count] = 0;
	}
	return n;
}

HKL GetKeyboardLayout(DWORD) {
	Lock lock(desktop().mutex);
	WORD l = desktop().layout;
	return HKL(uintptr_t(DWORD(l) << 16 | l));
}

int GetKeyboardLayoutList(int p_capacity, HKL *r_list) {
	if (p_capacity <= 0 || !r_list) {
		return 2;
	}
	r_list[0] = HKL(uintptr_t(0x04090409));
	if (p_capacity > 1) {
		r_list[1] = HKL(uintptr_t(0x04070407));
	}
	return std::min(2, p_capacity);
}

HKL ActivateKeyboardLayout(HKL p_layout, UINT) {
	HKL old = GetKeyboardLayout(0);
	WORD l = WORD(uintptr_t(p_layout) & 0xFFFF);
	if (l != LANG_US && l != LANG_DE) {
		return nullptr;
	}
	wm_test::set_keyboard_layout(l);
	return old;
}

UINT SendInput(UINT p_count, const INPUT *p_inputs, int p_size) {
	if (!p_inputs || p_size != int(sizeof(INPUT))) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	for (UINT i = 0; i < p_count; i++) {
		if (p_inputs[i].type == INPUT_KEYBOARD) {
			send_key(p_inputs[i].ki);
		} else if (p_inputs[i].type == INPUT_MOUSE) {
			send_mouse(p_inputs[i].mi);
		}
	}
	return p_count;
}

namespace wm_test {

void set_keyboard_layout(WORD p_language) {
	Lock lock(desktop().mutex);
	desktop().layout = p_language == LANG_DE ? LANG_DE : LANG_US;
	desktop().pending_dead_key = 0;
}

} // namespace wm_test
