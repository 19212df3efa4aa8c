#pragma once

// Windows, messages, input, monitors and the clipboard, declared by their
// Windows names and served by an in-process window system: one desktop with
// monitors, window classes and procedures, per-thread message queues, a
// keyboard with the US and German layouts, and a clipboard. Tests drive it
// through win32_user_test.h.

#include "platform/windows/win32/win32_base.h"
#include "platform/windows/win32/win32_ole.h"

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef HANDLE HMONITOR;
typedef HANDLE HCURSOR;
typedef HANDLE HICON;
typedef HANDLE HBRUSH;
typedef HANDLE HMENU;
typedef HANDLE HKL;
typedef HANDLE HDC;
typedef HANDLE HHOOK;
typedef HANDLE HIMC;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef uintptr_t DWORD_PTR_T;
#define LOWORD(m_l) ((WORD)(((DWORD_PTR_T)(m_l)) & 0xffff))
#define HIWORD(m_l) ((WORD)((((DWORD_PTR_T)(m_l)) >> 16) & 0xffff))
#define GET_X_LPARAM(m_lp) ((int)(short)LOWORD(m_lp))
#define GET_Y_LPARAM(m_lp) ((int)(short)HIWORD(m_lp))
#define MAKELPARAM(m_lo, m_hi) ((LPARAM)(DWORD)(((WORD)(m_lo)) | (((DWORD)(WORD)(m_hi)) << 16)))

struct POINT {
	LONG x;
	LONG y;
};
struct RECT {
	LONG left;
	LONG top;
	LONG right;
	LONG bottom;
};
struct MSG {
	HWND hwnd;
	UINT message;
	WPARAM wParam;
	LPARAM lParam;
	DWORD time;
	POINT pt;
	DWORD lPrivate;
};
static_assert(sizeof(MSG) == 48, "MSG as on 64-bit Windows");

struct WNDCLASSEXW {
	UINT cbSize;
	UINT style;
	WNDPROC lpfnWndProc;
	int cbClsExtra;
	int cbWndExtra;
	HINSTANCE hInstance;
	HICON hIcon;
	HCURSOR hCursor;
	HBRUSH hbrBackground;
	LPCWSTR lpszMenuName;
	LPCWSTR lpszClassName;
	HICON hIconSm;
};
static_assert(sizeof(WNDCLASSEXW) == 80, "WNDCLASSEXW as on 64-bit Windows");

struct CREATESTRUCTW {
	LPVOID lpCreateParams;
	HINSTANCE hInstance;
	HMENU hMenu;
	HWND hwndParent;
	int cy;
	int cx;
	int y;
	int x;
	LONG style;
	LPCWSTR lpszName;
	LPCWSTR lpszClass;
	DWORD dwExStyle;
};
struct MINMAXINFO {
	POINT ptReserved;
	POINT ptMaxSize;
	POINT ptMaxPosition;
	POINT ptMinTrackSize;
	POINT ptMaxTrackSize;
};
struct WINDOWPOS {
	HWND hwnd;
	HWND hwndInsertAfter;
	int x;
	int y;
	int cx;
	int cy;
	UINT flags;
};
struct MONITORINFO {
	DWORD cbSize;
	RECT rcMonitor;
	RECT rcWork;
	DWORD dwFlags;
};
struct KEYBDINPUT {
	WORD wVk;
	WORD wScan;
	DWORD dwFlags;
	DWORD time;
	ULONG_PTR dwExtraInfo;
};
struct MOUSEINPUT {
	LONG dx;
	LONG dy;
	DWORD mouseData;
	DWORD dwFlags;
	DWORD time;
	ULONG_PTR dwExtraInfo;
};
struct INPUT {
	DWORD type;
	union {
		MOUSEINPUT mi;
		KEYBDINPUT ki;
	};
};
static_assert(sizeof(INPUT) == 40, "INPUT as on 64-bit Windows");

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_NOREDIRECTIONBITMAP 0x00200000u
#define WS_EX_NOACTIVATE 0x08000000u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CW_USEDEFAULT ((int)0x80000000)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_WNDPROC (-4)
#define GWLP_USERDATA (-21)
#define GWLP_HWNDPARENT (-8)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

// Messages.
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_SETCURSOR 0x0020u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_GETMINMAXINFO 0x0024u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_SETICON 0x0080u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCCALCSIZE 0x0083u
#define WM_NCHITTEST 0x0084u
#define WM_NCACTIVATE 0x0086u
#define WM_INPUT 0x00FFu
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_DEADCHAR 0x0103u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_IME_STARTCOMPOSITION 0x010Du
#define WM_IME_ENDCOMPOSITION 0x010Eu
#define WM_IME_COMPOSITION 0x010Fu
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MOUSEWHEEL 0x020Au
#define WM_XBUTTONDOWN 0x020Bu
#define WM_MOUSEHWHEEL 0x020Eu
#define WM_ENTERSIZEMOVE 0x0231u
#define WM_EXITSIZEMOVE 0x0232u
#define WM_IME_NOTIFY 0x0282u
#define WM_MOUSELEAVE 0x02A3u
#define WM_THEMECHANGED 0x031Au
#define WM_USER 0x0400u

// WM_ACTIVATE states, WM_SYSCOMMAND commands, hit-test codes.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SC_SIZE 0xF000u
#define SC_MOVE 0xF010u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_CLOSE 0xF060u
#define SC_KEYMENU 0xF100u
#define SC_RESTORE 0xF120u
#define SC_SCREENSAVE 0xF140u
#define SC_MONITORPOWER 0xF170u
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define MA_ACTIVATE 1
#define MA_NOACTIVATE 3

// PeekMessage.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

// Virtual keys the engine names.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_NUMPAD0 0x60
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_MINUS 0xBD
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2
#define VK_PACKET 0xE7

// SendInput.
#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define KEYEVENTF_EXTENDEDKEY 0x0001u
#define KEYEVENTF_KEYUP 0x0002u
#define KEYEVENTF_UNICODE 0x0004u
#define KEYEVENTF_SCANCODE 0x0008u
#define MOUSEEVENTF_MOVE 0x0001u
#define MOUSEEVENTF_LEFTDOWN 0x0002u
#define MOUSEEVENTF_LEFTUP 0x0004u
#define MOUSEEVENTF_RIGHTDOWN 0x0008u
#define MOUSEEVENTF_RIGHTUP 0x0010u
#define MOUSEEVENTF_MIDDLEDOWN 0x0020u
#define MOUSEEVENTF_MIDDLEUP 0x0040u
#define MOUSEEVENTF_WHEEL 0x0800u
#define MOUSEEVENTF_ABSOLUTE 0x8000u
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u
#define WHEEL_DELTA 120

// MapVirtualKey.
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#define MAPVK_VSC_TO_VK_EX 3

// Monitors.
#define MONITOR_DEFAULTTONULL 0u
#define MONITOR_DEFAULTTOPRIMARY 1u
#define MONITOR_DEFAULTTONEAREST 2u
#define MONITORINFOF_PRIMARY 1u
typedef BOOL (*MONITORENUMPROC)(HMONITOR, HDC, RECT *, LPARAM);

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// Clipboard and global memory.
#define CF_TEXT 1u
#define CF_BITMAP 2u
#define CF_OEMTEXT 7u
#define CF_DIB 8u
#define CF_UNICODETEXT 13u
#define BI_RGB 0u
#define BI_BITFIELDS 3u

struct BITMAPINFOHEADER {
	DWORD biSize;
	LONG biWidth;
	LONG biHeight;
	WORD biPlanes;
	WORD biBitCount;
	DWORD biCompression;
	DWORD biSizeImage;
	LONG biXPelsPerMeter;
	LONG biYPelsPerMeter;
	DWORD biClrUsed;
	DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// Window classes and windows.
ATOM RegisterClassExW(const WNDCLASSEXW *p_class);
BOOL UnregisterClassW(LPCWSTR p_class_name, HINSTANCE p_instance);
HWND CreateWindowExW(DWORD p_ex_style, LPCWSTR p_class_name, LPCWSTR p_window_name, DWORD p_style, int p_x, int p_y, int p_width, int p_height, HWND p_parent, HMENU p_menu, HINSTANCE p_instance, LPVOID p_param);
BOOL DestroyWindow(HWND p_hwnd);
BOOL IsWindow(HWND p_hwnd);
LRESULT DefWindowProcW(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam);
LRESULT CallWindowProcW(WNDPROC p_proc, HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam);
BOOL ShowWindow(HWND p_hwnd, int p_cmd);
BOOL IsWindowVisible(HWND p_hwnd);
BOOL IsIconic(HWND p_hwnd);
BOOL IsZoomed(HWND p_hwnd);
BOOL SetWindowPos(HWND p_hwnd, HWND p_insert_after, int p_x, int p_y, int p_cx, int p_cy, UINT p_flags);
BOOL MoveWindow(HWND p_hwnd, int p_x, int p_y, int p_width, int p_height, BOOL p_repaint);
BOOL GetWindowRect(HWND p_hwnd, RECT *r_rect);
BOOL GetClientRect(HWND p_hwnd, RECT *r_rect);
BOOL ClientToScreen(HWND p_hwnd, POINT *r_point);
BOOL ScreenToClient(HWND p_hwnd, POINT *r_point);
BOOL AdjustWindowRectEx(RECT *r_rect, DWORD p_style, BOOL p_menu, DWORD p_ex_style);
LONG_PTR GetWindowLongPtrW(HWND p_hwnd, int p_index);
LONG_PTR SetWindowLongPtrW(HWND p_hwnd, int p_index, LONG_PTR p_value);
LONG_PTR SetWindowLongPtrA(HWND p_hwnd, int p_index, LONG_PTR p_value);
BOOL SetWindowTextW(HWND p_hwnd, LPCWSTR p_text);
int GetWindowTextW(HWND p_hwnd, LPWSTR r_text, int p_capacity);
HWND GetParent(HWND p_hwnd);
HWND GetWindow(HWND p_hwnd, UINT p_cmd);
HWND WindowFromPoint(POINT p_point);
BOOL InvalidateRect(HWND p_hwnd, const RECT *p_rect, BOOL p_erase);
BOOL UpdateWindow(HWND p_hwnd);
BOOL ValidateRect(HWND p_hwnd, const RECT *p_rect);
DWORD GetWindowThreadProcessId(HWND p_hwnd, LPDWORD r_process_id);

// Focus, activation, capture.
HWND SetFocus(HWND p_hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND p_hwnd);
BOOL SetForegroundWindow(HWND p_hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND p_hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL FlashWindow(HWND p_hwnd, BOOL p_invert);

// Messages and timers.
BOOL PeekMessageW(MSG *r_msg, HWND p_hwnd, UINT p_min, UINT p_max, UINT p_remove);
BOOL GetMessageW(MSG *r_msg, HWND p_hwnd, UINT p_min, UINT p_max);
BOOL TranslateMessage(const MSG *p_msg);
LRESULT DispatchMessageW(const MSG *p_msg);
BOOL PostMessageW(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam);
BOOL PostThreadMessageW(DWORD p_thread_id, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam);
LRESULT SendMessageW(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam);
LRESULT SendMessageA(HWND p_hwnd, UINT p_msg, WPARAM p_wparam, LPARAM p_lparam);
void PostQuitMessage(int p_exit_code);
UINT_PTR SetTimer(HWND p_hwnd, UINT_PTR p_id, UINT p_elapse, TIMERPROC p_func);
BOOL KillTimer(HWND p_hwnd, UINT_PTR p_id);
DWORD GetMessageTime();

// Keyboard.
BOOL GetKeyboardState(BYTE *r_state);
short GetKeyState(int p_vk);
short GetAsyncKeyState(int p_vk);
UINT MapVirtualKeyA(UINT p_code, UINT p_map_type);
UINT MapVirtualKeyW(UINT p_code, UINT p_map_type);
int ToUnicodeEx(UINT p_vk, UINT p_scan, const BYTE *p_state, LPWSTR r_buffer, int p_capacity, UINT p_flags, HKL p_layout);
HKL GetKeyboardLayout(DWORD p_thread_id);
int GetKeyboardLayoutList(int p_capacity, HKL *r_list);
HKL ActivateKeyboardLayout(HKL p_layout, UINT p_flags);
UINT SendInput(UINT p_count, const INPUT *p_inputs, int p_size);

// Pointer and cursor.
BOOL GetCursorPos(POINT *r_point);
BOOL SetCursorPos(int p_x, int p_y);
BOOL ClipCursor(const RECT *p_rect);
BOOL GetClipCursor(RECT *r_rect);
HCURSOR SetCursor(HCURSOR p_cursor);
int ShowCursor(BOOL p_show);

// Monitors and metrics.
BOOL EnumDisplayMonitors(HDC p_dc, const RECT *p_clip, MONITORENUMPROC p_proc, LPARAM p_data);
BOOL GetMonitorInfoW(HMONITOR p_monitor, MONITORINFO *r_info);
HMONITOR MonitorFromWindow(HWND p_hwnd, DWORD p_flags);
HMONITOR MonitorFromPoint(POINT p_point, DWORD p_flags);
HMONITOR MonitorFromRect(const RECT *p_rect, DWORD p_flags);
int GetSystemMetrics(int p_index);
UINT GetDpiForWindow(HWND p_hwnd);
#define MDT_EFFECTIVE_DPI 0
HRESULT GetDpiForMonitor(HMONITOR p_monitor, int p_type, UINT *r_dpi_x, UINT *r_dpi_y);
struct MONITORINFOEXW : MONITORINFO {
	WCHAR szDevice[32];
};
struct DEVMODEW {
	WCHAR dmDeviceName[32];
	WORD dmSpecVersion;
	WORD dmDriverVersion;
	WORD dmSize;
	WORD dmDriverExtra;
	DWORD dmFields;
	BYTE dmPlacement[16];
	BYTE dmPrinter[76];
	DWORD dmBitsPerPel;
	DWORD dmPelsWidth;
	DWORD dmPelsHeight;
	DWORD dmDisplayFlags;
	DWORD dmDisplayFrequency;
	DWORD dmTail[8];
};
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW is 220 bytes");
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
BOOL EnumDisplaySettingsW(LPCWSTR p_device, DWORD p_mode, DEVMODEW *r_mode);

// Clipboard (its blocks come from GlobalAlloc, win32_ole.h).
BOOL OpenClipboard(HWND p_owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT p_format, HANDLE p_data);
HANDLE GetClipboardData(UINT p_format);
BOOL IsClipboardFormatAvailable(UINT p_format);

// Touch input (WM_TOUCH): positions in hundredths of a screen pixel.
#define WM_TOUCH 0x0240u
#define TOUCHEVENTF_MOVE 0x0001u
#define TOUCHEVENTF_DOWN 0x0002u
#define TOUCHEVENTF_UP 0x0004u
typedef HANDLE HTOUCHINPUT;
struct TOUCHINPUT {
	LONG x;
	LONG y;
	HANDLE hSource;
	DWORD dwID;
	DWORD dwFlags;
	DWORD dwMask;
	DWORD dwTime;
	ULONG_PTR dwExtraInfo;
	DWORD cxContact;
	DWORD cyContact;
};
BOOL RegisterTouchWindow(HWND p_hwnd, ULONG p_flags);
BOOL GetTouchInputInfo(HTOUCHINPUT p_input, UINT p_count, TOUCHINPUT *r_inputs, int p_size);
BOOL CloseTouchInputHandle(HTOUCHINPUT p_input);

// Cursors and the few GDI objects a cursor is made from.
typedef HANDLE HBITMAP;
#define DIB_RGB_COLORS 0u
struct BITMAPV5HEADER {
	DWORD bV5Size;
	LONG bV5Width;
	LONG bV5Height;
	WORD bV5Planes;
	WORD bV5BitCount;
	DWORD bV5Compression;
	DWORD bV5SizeImage;
	LONG bV5XPelsPerMeter;
	LONG bV5YPelsPerMeter;
	DWORD bV5ClrUsed;
	DWORD bV5ClrImportant;
	DWORD bV5RedMask;
	DWORD bV5GreenMask;
	DWORD bV5BlueMask;
	DWORD bV5AlphaMask;
	BYTE bV5Rest[68];
};
static_assert(sizeof(BITMAPV5HEADER) == 124, "BITMAPV5HEADER is 124 bytes");
struct ICONINFO {
	BOOL fIcon;
	DWORD xHotspot;
	DWORD yHotspot;
	HBITMAP hbmMask;
	HBITMAP hbmColor;
};
HCURSOR LoadCursorA(HINSTANCE p_instance, LPCSTR p_name);
HDC GetDC(HWND p_hwnd);
int ReleaseDC(HWND p_hwnd, HDC p_dc);
HBITMAP CreateDIBSection(HDC p_dc, const void *p_info, UINT p_usage, void **r_bits, HANDLE p_section, DWORD p_offset);
HBITMAP CreateBitmap(int p_width, int p_height, UINT p_planes, UINT p_bits, const void *p_data);
BOOL DeleteObject(HANDLE p_object);
HICON CreateIconIndirect(const ICONINFO *p_info);
BOOL DestroyIcon(HICON p_icon);

// Input method contexts and the caret.
#define GCS_COMPSTR 0x0008
#define GCS_CURSORPOS 0x0080
#define GCS_RESULTSTR 0x0800
#define CFS_POINT 0x0002
#define CFS_CANDIDATEPOS 0x0040
#define CFS_EXCLUDE 0x0080
struct COMPOSITIONFORM {
	DWORD dwStyle;
	POINT ptCurrentPos;
	RECT rcArea;
};
struct CANDIDATEFORM {
	DWORD dwIndex;
	DWORD dwStyle;
	POINT ptCurrentPos;
	RECT rcArea;
};
static_assert(sizeof(CANDIDATEFORM) == 32, "CANDIDATEFORM is 32 bytes");
HIMC ImmGetContext(HWND p_hwnd);
BOOL ImmReleaseContext(HWND p_hwnd, HIMC p_context);
HIMC ImmAssociateContext(HWND p_hwnd, HIMC p_context);
BOOL ImmSetCompositionWindow(HIMC p_context, const COMPOSITIONFORM *p_form);
BOOL ImmSetCandidateWindow(HIMC p_context, const CANDIDATEFORM *p_form);
LONG ImmGetCompositionStringW(HIMC p_context, DWORD p_index, LPVOID r_buffer, DWORD p_bytes);
BOOL CreateCaret(HWND p_hwnd, HANDLE p_bitmap, int p_width, int p_height);
BOOL DestroyCaret();
BOOL SetCaretPos(int p_x, int p_y);
BOOL GetCaretPos(POINT *r_point);

// Drag and drop targets of windows.
struct IDropTarget;
HRESULT RegisterDragDrop(HWND p_hwnd, IDropTarget *p_target);
HRESULT RevokeDragDrop(HWND p_hwnd);
