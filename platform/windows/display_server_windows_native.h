#pragma once

// What the display server's sources share about the native side. Only the
// display server's .cpp files include this header.

#include "platform/windows/win32/win32_module.h"
#include "platform/windows/win32/win32_user.h"
#include "platform/windows/window_data_windows.h"

inline constexpr WCHAR ENGINE_CLASS_NAME[] = u"Engine";

inline HWND hwnd_of(const WindowData &p_wd) {
	return static_cast<HWND>(p_wd.hWnd);
}
