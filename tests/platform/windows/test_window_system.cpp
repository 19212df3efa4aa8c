// The in-process window system checked against documented Win32 behaviour:
// message orders, queue priority, non-client metrics, keyboard layouts,
// SendInput, activation, the clipboard and monitors.

#include "platform/windows/win32/win32_user.h"
#include "platform/windows/win32/win32_user_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace test_window_system {

const WCHAR TEST_CLASS[] = u"TestWindow";

// Messages the last test window procedure saw, and what WM_CLOSE does.
struct ProcState {
	std::vector<UINT> messages;
	bool close_destroys = true;
};
ProcState proc_state;

LRESULT test_proc(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam) {
	proc_state.messages.push_back(p_msg);
	if (p_msg == WM_CLOSE && !proc_state.close_destroys) {
		return 0;
	}
	if (p_msg == WM_USER + 7) {
		return LRESULT(p_wparam * 2);
	}
	return DefWindowProcW(p_hwnd, p_msg, p_wparam, p_lparam);
}

class WindowSystemTest : public testing::Test {
protected:
	void SetUp() override {
		wm_test::reset();
		proc_state = ProcState();
		WNDCLASSEXW wc = {};
		wc.cbSize = sizeof(wc);
		wc.style = CS_DBLCLKS;
		wc.lpfnWndProc = &test_proc;
		wc.lpszClassName = TEST_CLASS;
		ASSERT_NE(RegisterClassExW(&wc), 0);
	}
	void TearDown() override { wm_test::reset(); }

	HWND make_window(DWORD p_style = WS_OVERLAPPEDWINDOW, RECT p_rect = {100, 100, 500, 400}) {
		return CreateWindowExW(0, TEST_CLASS, u"test", p_style, p_rect.left, p_rect.top, p_rect.right - p_rect.left, p_rect.bottom - p_rect.top, nullptr, nullptr, nullptr, nullptr);
	}
	// Takes every queued message, translating and dispatching, and returns them.
	std::vector<MSG> drain() {
		std::vector<MSG> taken;
		MSG msg;
		while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
			taken.push_back(msg);
			TranslateMessage(&msg);
			DispatchMessageW(&msg);
		}
		return taken;
	}
	static void key(WORD p_vk, bool p_up, DWORD p_flags = 0, WORD p_scan = 0) {
		INPUT in = {};
		in.type = INPUT_KEYBOARD;
		in.ki.wVk = p_vk;
		in.ki.wScan = p_scan;
		in.ki.dwFlags = p_flags | (p_up ? KEYEVENTF_KEYUP : 0);
		ASSERT_EQ(SendInput(1, &in, sizeof(INPUT)), 1u);
	}
};

TEST_F(WindowSystemTest, CreationSendsTheDocumentedMessagesInOrder) {
	HWND hwnd = make_window();
	ASSERT_NE(hwnd, nullptr);
	std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE};
	EXPECT_EQ(proc_state.messages, expected);
	EXPECT_FALSE(IsWindowVisible(hwnd));
	WCHAR title[16];
	EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 4);
	EXPECT_EQ(std::u16string(title), u"test");
}

TEST_F(WindowSystemTest, UnknownClassAndDuplicateClassFail) {
	EXPECT_EQ(CreateWindowExW(0, u"Nope", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
	EXPECT_EQ(GetLastError(), 1407u);
	WNDCLASSEXW wc = {};
	wc.cbSize = sizeof(wc);
	wc.lpszClassName = TEST_CLASS;
	EXPECT_EQ(RegisterClassExW(&wc), 0);
	wc.cbSize = 48; // a wrong structure size is refused
	wc.lpszClassName = u"Other";
	EXPECT_EQ(RegisterClassExW(&wc), 0);
}

TEST_F(WindowSystemTest, OneSetOfNonClientMetricsForEveryQuery) {
	struct Case {
		DWORD style;
		RECT outer_from_client; // client rect (0,0)-(200,100) adjusted
	};
	const Case cases[] = {
	    {WS_OVERLAPPEDWINDOW, {-8, -31, 208, 108}},
	    {WS_CAPTION | WS_SYSMENU, {-3, -26, 203, 103}},
	    {WS_POPUP, {0, 0, 200, 100}},
	    {WS_POPUP | WS_BORDER, {-1, -1, 201, 101}},
	};
	for (const Case &c : cases) {
		RECT r{0, 0, 200, 100};
		ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, 0));
		EXPECT_EQ(memcmp(&r, &c.outer_from_client, sizeof(RECT)), 0) << std::hex << c.style;
		HWND hwnd = make_window(c.style, RECT{300 + r.left, 300 + r.top, 300 + r.right, 300 + r.bottom});
		RECT client, outer;
		GetClientRect(hwnd, &client);
		GetWindowRect(hwnd, &outer);
		EXPECT_EQ(client.right, 200);
		EXPECT_EQ(client.bottom, 100);
		POINT origin{0, 0};
		ClientToScreen(hwnd, &origin);
		EXPECT_EQ(origin.x, 300);
		EXPECT_EQ(origin.y, 300);
		// The hit test agrees: the client's first pixel is client area.
		EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(300, 300)), HTCLIENT);
		if ((c.style & WS_CAPTION) == WS_CAPTION) {
			EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(310, 300 - 5)), HTCAPTION);
			EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(outer.right - c.outer_from_client.right + 200 - 2, 300 - 5)), HTCLOSE);
		}
		DestroyWindow(hwnd);
	}
}

TEST_F(WindowSystemTest, QueueTakesPostedThenInputThenPaintThenTimer) {
	HWND hwnd = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	drain();
	SetTimer(hwnd, 5, 10, nullptr);
	std::this_thread::sleep_for(std::chrono::milliseconds(15));
	InvalidateRect(hwnd, nullptr, TRUE);
	key('A', false);
	PostMessageW(hwnd, WM_USER + 1, 0, 0);
	std::vector<UINT> order;
	MSG msg;
	while (order.size() < 4 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
		order.push_back(msg.message);
		if (msg.message == WM_PAINT) {
			DispatchMessageW(&msg); // validates
		}
	}
	std::vector<UINT> expected = {WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER};
	EXPECT_EQ(order, expected);
	KillTimer(hwnd, 5);
}

TEST_F(WindowSystemTest, CrossThreadSendRunsOnlyWhenTheTargetPumps) {
	HWND hwnd = make_window();
	std::atomic<bool> returned{false};
	LRESULT result = 0;
	std::thread sender([&] {
		result = SendMessageW(hwnd, WM_USER + 7, 21, 0);
		returned = true;
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_FALSE(returned.load());
	proc_state.messages.clear();
	// Peeking runs the sent message even though nothing is returned.
	MSG msg;
	for (int i = 0; i < 200 && !returned; i++) {
		PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	sender.join();
	EXPECT_TRUE(returned.load());
	EXPECT_EQ(result, 42);
	ASSERT_FALSE(proc_state.messages.empty());
	EXPECT_EQ(proc_state.messages.front(), WM_USER + 7);
}

TEST_F(WindowSystemTest, DefaultCloseDestroysAndHandledCloseKeepsTheWindow) {
	HWND hwnd = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	proc_state.close_destroys = false;
	wm_test::click_close_box(hwnd);
	drain();
	EXPECT_TRUE(IsWindow(hwnd));
	proc_state.close_destroys = true;
	proc_state.messages.clear();
	wm_test::click_close_box(hwnd);
	drain();
	EXPECT_FALSE(IsWindow(hwnd));
	// Close, then destroy: WM_DESTROY before WM_NCDESTROY.
	auto at = [&](UINT m) { return std::find(proc_state.messages.begin(), proc_state.messages.end(), m) - proc_state.messages.begin(); };
	EXPECT_LT(at(WM_CLOSE), at(WM_DESTROY));
	EXPECT_LT(at(WM_DESTROY), at(WM_NCDESTROY));
}

TEST_F(WindowSystemTest, ActivationMovesFocusWithTheDocumentedSequence) {
	HWND first = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	HWND second = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	EXPECT_EQ(GetForegroundWindow(), second);
	EXPECT_EQ(GetFocus(), second);
	wm_test::set_logging(true);
	SetForegroundWindow(first);
	std::vector<wm_test::LoggedMessage> log = wm_test::take_log();
	std::vector<std::pair<HWND, UINT>> seen;
	for (const auto &m : log) {
		if (m.message == WM_NCACTIVATE || m.message == WM_ACTIVATE || m.message == WM_SETFOCUS || m.message == WM_KILLFOCUS) {
			seen.push_back({m.hwnd, m.message});
		}
	}
	std::vector<std::pair<HWND, UINT>> expected = {{second, WM_NCACTIVATE}, {second, WM_ACTIVATE}, {first, WM_NCACTIVATE}, {first, WM_ACTIVATE}, {second, WM_KILLFOCUS}, {first, WM_SETFOCUS}};
	EXPECT_EQ(seen, expected);
	EXPECT_EQ(wm_test::windows().front().hwnd, first);
	wm_test::activate_other_application();
	EXPECT_EQ(GetForegroundWindow(), nullptr);
	EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowSystemTest, TopmostWindowsStayInFront) {
	HWND top = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	HWND other = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	std::vector<wm_test::WindowInfo> list = wm_test::windows();
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0].hwnd, top);
	EXPECT_EQ(list[1].hwnd, other);
	EXPECT_TRUE(list[0].ex_style & WS_EX_TOPMOST);
}

TEST_F(WindowSystemTest, MaximizeAndMinimizeFollowTheWorkArea) {
	HWND hwnd = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	ShowWindow(hwnd, SW_MAXIMIZE);
	RECT client;
	GetClientRect(hwnd, &client);
	EXPECT_TRUE(IsZoomed(hwnd));
	EXPECT_EQ(client.right, 1920);
	EXPECT_EQ(client.bottom, 1040 - 23);
	ShowWindow(hwnd, SW_MINIMIZE);
	EXPECT_TRUE(IsIconic(hwnd));
	GetClientRect(hwnd, &client);
	EXPECT_EQ(client.right, 0);
	ShowWindow(hwnd, SW_RESTORE);
	RECT outer;
	GetWindowRect(hwnd, &outer);
	EXPECT_EQ(outer.left, 100);
	EXPECT_EQ(outer.right, 500);
}

struct TypingCase {
	WORD layout;
	std::vector<std::pair<WORD, bool>> keys; // virtual key or scan (for Y/Z), up
	bool by_scan;
	std::u16string expected;
};

TEST_F(WindowSystemTest, LayoutsTranslateKeysToCharacters) {
	const TypingCase cases[] = {
	    {0x0409, {{'A', false}, {'A', true}}, false, u"a"},
	    {0x0409, {{VK_LSHIFT, false}, {'A', false}, {'A', true}, {VK_LSHIFT, true}}, false, u"A"},
	    {0x0409, {{VK_LSHIFT, false}, {'1', false}, {'1', true}, {VK_LSHIFT, true}}, false, u"!"},
	    {0x0409, {{VK_LCONTROL, false}, {'C', false}, {'C', true}, {VK_LCONTROL, true}}, false, u"\x03"},
	    // German: the key at scan 0x15 is Z, and AltGr (right Alt: Ctrl+Alt) types the third level.
	    {0x0407, {{0x15, false}, {0x15, true}}, true, u"z"},
	    {0x0407, {{VK_LCONTROL, false}, {VK_LMENU, false}, {'Q', false}, {'Q', true}, {VK_LMENU, true}, {VK_LCONTROL, true}}, false, u"@"},
	    // Dead keys: ^ then e, ^ then space, ^ then x.
	    {0x0407, {{0xDC, false}, {0xDC, true}, {'E', false}, {'E', true}}, false, u"\u00EA"},
	    {0x0407, {{0xDC, false}, {0xDC, true}, {VK_SPACE, false}, {VK_SPACE, true}}, false, u"^"},
	    {0x0407, {{0xDC, false}, {0xDC, true}, {'X', false}, {'X', true}}, false, u"^x"},
	};
	HWND hwnd = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	for (const TypingCase &c : cases) {
		wm_test::set_keyboard_layout(c.layout);
		drain();
		for (const auto &k : c.keys) {
			key(c.by_scan ? 0 : k.first, k.second, c.by_scan ? KEYEVENTF_SCANCODE : 0, c.by_scan ? k.first : 0);
		}
		std::u16string chars;
		MSG msg;
		while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) {
			if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
				chars += char16_t(msg.wParam);
			}
			TranslateMessage(&msg);
			DispatchMessageW(&msg);
		}
		EXPECT_EQ(chars, c.expected) << "layout " << std::hex << c.layout << " first key " << c.keys[0].first;
	}
}

TEST_F(WindowSystemTest, KeyMessagesCarryScanCodesAndStateBits) {
	HWND hwnd = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	drain();
	key(VK_LEFT, false);
	key(VK_LEFT, false); // held: repeat
	key(VK_LEFT, true);
	std::vector<MSG> taken = drain();
	ASSERT_EQ(taken.size(), 3u);
	EXPECT_EQ(taken[0].message, WM_KEYDOWN);
	EXPECT_EQ((taken[0].lParam >> 16) & 0xFF, 0x4B);
	EXPECT_TRUE((taken[0].lParam >> 24) & 1); // extended
	EXPECT_FALSE((taken[0].lParam >> 30) & 1);
	EXPECT_TRUE((taken[1].lParam >> 30) & 1); // previous state down
	EXPECT_EQ(taken[2].message, WM_KEYUP);
	// Alt turns key messages into system ones.
	key(VK_LMENU, false);
	key('X', false);
	key('X', true);
	key(VK_LMENU, true);
	taken = drain();
	ASSERT_EQ(taken.size(), 5u);
	EXPECT_EQ(taken[0].message, WM_SYSKEYDOWN);
	EXPECT_EQ(taken[1].message, WM_SYSKEYDOWN);
	EXPECT_TRUE((taken[1].lParam >> 29) & 1);
	EXPECT_EQ(taken[2].message, WM_SYSCHAR); // Alt+X is a menu character
	EXPECT_EQ(taken[3].message, WM_SYSKEYUP);
	(void)hwnd;
}

TEST_F(WindowSystemTest, KeyboardStateFollowsTheMessagesTaken) {
	make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	drain();
	key(VK_RSHIFT, false);
	EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
	EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000); // not taken yet
	drain();
	BYTE state[256];
	ASSERT_TRUE(GetKeyboardState(state));
	EXPECT_TRUE(state[VK_RSHIFT] & 0x80);
	EXPECT_TRUE(state[VK_SHIFT] & 0x80);
	EXPECT_FALSE(state[VK_LSHIFT] & 0x80);
	key(VK_RSHIFT, true);
	drain();
	EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(WindowSystemTest, UnicodePacketsBecomeCharacters) {
	make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
	drain();
	key(0, false, KEYEVENTF_UNICODE, 0x20AC);
	std::vector<MSG> taken = drain();
	ASSERT_EQ(taken.size(), 2u);
	EXPECT_EQ(taken[0].message, WM_KEYDOWN);
	EXPECT_EQ(taken[0].wParam, WPARAM(VK_PACKET));
	EXPECT_EQ(taken[1].message, WM_CHAR);
	EXPECT_EQ(taken[1].wParam, WPARAM(0x20AC));
}

TEST_F(WindowSystemTest, MouseInputReachesTheWindowUnderThePointer) {
	HWND hwnd = make_window(WS_POPUP | WS_VISIBLE, RECT{200, 100, 600, 400});
	drain();
	auto mouse = [](DWORD p_flags, LONG p_dx, LONG p_dy) {
		INPUT in = {};
		in.type = INPUT_MOUSE;
		in.mi.dx = p_dx;
		in.mi.dy = p_dy;
		in.mi.dwFlags = p_flags;
		SendInput(1, &in, sizeof(INPUT));
	};
	// Absolute coordinates are 0..65535 over the primary monitor.
	mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 250 * 65536 / 1920, 150 * 65536 / 1080);
	mouse(MOUSEEVENTF_LEFTDOWN, 0, 0);
	mouse(MOUSEEVENTF_LEFTUP, 0, 0);
	mouse(MOUSEEVENTF_LEFTDOWN, 0, 0);
	mouse(MOUSEEVENTF_MOVE, 5, 0);
	std::vector<MSG> taken = drain();
	std::vector<UINT> messages;
	for (const MSG &m : taken) {
		messages.push_back(m.message);
	}
	std::vector<UINT> expected = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE};
	EXPECT_EQ(messages, expected);
	ASSERT_EQ(taken.size(), 5u);
	EXPECT_EQ(GET_X_LPARAM(taken[0].lParam), 50);
	EXPECT_EQ(GET_Y_LPARAM(taken[0].lParam), 50);
	EXPECT_EQ(GET_X_LPARAM(taken[4].lParam), 55);
	EXPECT_TRUE(taken[4].wParam & MK_LBUTTON);
	EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(WindowSystemTest, ClipboardDerivesTextFormatsAndRefusesOtherThreads) {
	HWND hwnd = make_window();
	wm_test::set_foreign_clipboard(CF_TEXT, std::vector<uint8_t>{'h', 'i', 0});
	EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
	ASSERT_TRUE(OpenClipboard(hwnd));
	HANDLE wide = GetClipboardData(CF_UNICODETEXT);
	ASSERT_NE(wide, nullptr);
	EXPECT_EQ(std::u16string(static_cast<const char16_t *>(GlobalLock(wide))), u"hi");
	GlobalUnlock(wide);
	bool other_opened = true;
	std::thread([&] { other_opened = OpenClipboard(nullptr); }).join();
	EXPECT_FALSE(other_opened);
	EXPECT_TRUE(CloseClipboard());
	EXPECT_FALSE(CloseClipboard());
	EXPECT_EQ(RegisterClipboardFormatA("PNG"), RegisterClipboardFormatA("png"));
}

TEST_F(WindowSystemTest, MonitorsMayLieLeftOfThePrimary) {
	wm_test::Monitor primary;
	primary.rect = {0, 0, 1920, 1080};
	primary.work = {0, 0, 1920, 1040};
	wm_test::Monitor left;
	left.rect = {-1280, 0, 0, 1024};
	left.work = left.rect;
	left.dpi = 144;
	wm_test::set_monitors({primary, left});
	EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
	EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
	EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
	HMONITOR m = MonitorFromPoint(POINT{-10, 10}, MONITOR_DEFAULTTONULL);
	MONITORINFO info = {};
	info.cbSize = sizeof(info);
	ASSERT_TRUE(GetMonitorInfoW(m, &info));
	EXPECT_EQ(info.rcMonitor.left, -1280);
	EXPECT_EQ(info.dwFlags, 0u);
	UINT x = 0, y = 0;
	EXPECT_EQ(GetDpiForMonitor(m, MDT_EFFECTIVE_DPI, &x, &y), S_OK);
	EXPECT_EQ(x, 144u);
	EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
}

} // namespace test_window_system
