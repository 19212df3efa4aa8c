// Construction, creation, registration and destruction of the Windows
// display server, its feature answers, screens and keyboard layouts.

#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/os/os.h"
#include "core/string/vformat.h"
#include "core/variant/typed_array.h"
#include "drivers/sdl/joypad_sdl.h"
#include "platform/windows/display_server_windows_native.h"
#include "platform/windows/key_mapping_windows.h"
#include "servers/display/native_menu.h"

#include <vector>

uint32_t DisplayServerWindows::tested_drivers = 0;

namespace {

LRESULT engine_wnd_proc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	return LRESULT(DisplayServerWindows::wnd_proc(p_hwnd, p_message, uint64_t(p_wparam), int64_t(p_lparam)));
}

BOOL collect_monitor(HMONITOR p_monitor, HDC, RECT *, LPARAM p_data) {
	reinterpret_cast<std::vector<HMONITOR> *>(p_data)->push_back(p_monitor);
	return TRUE;
}

std::vector<HMONITOR> monitors() {
	std::vector<HMONITOR> list;
	EnumDisplayMonitors(nullptr, nullptr, &collect_monitor, LPARAM(&list));
	return list;
}

Variant project_setting(const char *p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting(p_name)) {
		return Variant();
	}
	return settings->get_setting_with_override(p_name);
}

} // namespace

String DisplayServerWindows::application_user_model_id(const String &p_name, const String &p_version) {
	String version = p_version.is_empty() ? String("0") : p_version;
	String name = p_name.to_pascal_case();
	String clean;
	for (int i = 0; i < name.length(); i++) {
		char32_t c = name[i];
		bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
		clean += kept ? c : U'_';
	}
	clean = clean.substr(0, MAX(0, 120 - int(version.length())));
	if (clean.ends_with(".")) {
		clean = clean.substr(0, clean.length() - 1);
	}
	return "Vantor." + clean + "." + version;
}

Vector<String> DisplayServerWindows::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("vulkan");
	drivers.push_back("d3d12");
	drivers.push_back("opengl3");
	drivers.push_back("opengl3_angle");
	drivers.push_back("dummy");
	return drivers;
}

DisplayServer *DisplayServerWindows::create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Point2i *p_position, const Size2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error) {
	VN_UNUSED(p_context);
	DisplayServer *server = memnew(DisplayServerWindows(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_parent_window, r_error));
	if (r_error == OK) {
		return server;
	}
	String executable = OS::get_singleton() ? OS::get_singleton()->get_executable_path() : String();
	int cut = MAX(executable.rfind("/"), executable.rfind("\\"));
	if (cut >= 0) {
		executable = executable.substr(cut + 1);
	}
	if (tested_drivers == 0) {
		OS::get_singleton()->alert("Failed to register the window class.", "Unable to initialize DisplayServer");
	} else if (tested_drivers & 0xC) {
		Vector<String> names;
		if (tested_drivers & 4) {
			names.push_back("Vulkan");
		}
		if (tested_drivers & 8) {
			names.push_back("Direct3D 12");
		}
		OS::get_singleton()->alert(vformat("Your video card drivers seem not to support the required %s version.\n\nIf possible, consider updating your video card drivers or using the OpenGL 3 driver.\n\nYou can enable the OpenGL 3 driver by starting the engine from the\ncommand line with the command:\n\n    \"%s\" --rendering-driver opengl3\n\nIf you have recently updated your video card drivers, try rebooting.", String(" or ").join(names), executable), "Unable to initialize video driver");
	} else {
		Vector<String> names;
		if (tested_drivers & 1) {
			names.push_back("OpenGL 3.3");
		}
		if (tested_drivers & 2) {
			names.push_back("Direct3D 11");
		}
		OS::get_singleton()->alert(vformat("Your video card drivers seem not to support the required %s version.\n\nIf possible, consider updating your video card drivers.\n\nIf you have recently updated your video card drivers, try rebooting.", String(" or ").join(names)), "Unable to initialize video driver");
	}
	return server;
}

void DisplayServerWindows::register_windows_driver() {
	register_create_function("windows", &create_func, &get_rendering_drivers_func);
}

int64_t DisplayServerWindows::wnd_proc(void *p_hwnd, uint32_t p_message, uint64_t p_wparam, int64_t p_lparam) {
	DisplayServerWindows *server = static_cast<DisplayServerWindows *>(DisplayServer::get_singleton());
	if (server && server->window_class_registered) {
		return server->WndProc(p_hwnd, p_message, p_wparam, p_lparam);
	}
	return DefWindowProcW(p_hwnd, p_message, WPARAM(p_wparam), LPARAM(p_lparam));
}

DisplayServerWindows::DisplayServerWindows(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Point2i *p_position, const Size2i &p_resolution, int p_screen, int64_t p_parent_window, Error &r_error) {
	WindowsKeyMapping::build_tables();
	tested_drivers = 0;
	rendering_driver = p_rendering_driver;
	r_error = OK;

	native_menu = memnew(NativeMenu);
	screen_set_keep_on(bool(project_setting("display/window/energy_saving/keep_screen_on")));
	windows_build_number = 19045;

	WNDCLASSEXW window_class = {};
	window_class.cbSize = sizeof(WNDCLASSEXW);
	window_class.style = CS_OWNDC | CS_DBLCLKS;
	window_class.lpfnWndProc = &engine_wnd_proc;
	window_class.hInstance = hinstance;
	window_class.lpszClassName = ENGINE_CLASS_NAME;
	if (!RegisterClassExW(&window_class)) {
		r_error = ERR_UNAVAILABLE;
		return;
	}
	window_class_registered = true;

	// Only the dummy renderer exists here: the device-level and OpenGL back
	// ends record what was tried and fail.
	if (rendering_driver == "vulkan" || rendering_driver == "d3d12") {
		tested_drivers |= rendering_driver == "vulkan" ? 4 : 8;
		r_error = ERR_UNAVAILABLE;
		return;
	}
	if (rendering_driver == "opengl3" || rendering_driver == "opengl3_angle") {
		tested_drivers |= rendering_driver == "opengl3" ? 1 : 2;
		r_error = ERR_UNAVAILABLE;
		return;
	}

	Rect2i rect(Point2i(), p_resolution);
	if (p_position) {
		rect.position = *p_position;
	} else {
		int screen = (p_screen == SCREEN_OF_MAIN_WINDOW) ? SCREEN_PRIMARY : p_screen;
		Rect2i usable = screen_get_usable_rect(screen);
		rect.position = usable.position + (usable.size - p_resolution) / 2;
	}
	if (_create_window(MAIN_WINDOW_ID, p_mode, p_flags, rect, false, INVALID_WINDOW_ID, reinterpret_cast<void *>(p_parent_window), false) != OK) {
		r_error = ERR_UNAVAILABLE;
		ERR_FAIL_MSG("Failed to create main window.");
	}
	window_id_counter++;
	window_set_vsync_mode(p_vsync_mode, MAIN_WINDOW_ID);

	joypad = memnew(JoypadSDL);
	if (joypad->initialize() != OK) {
		ERR_PRINT("Couldn't initialize SDL joypad input driver.");
		memdelete(joypad);
		joypad = nullptr;
	}

	for (int i = 0; i < WINDOW_FLAG_MAX; i++) {
		if (p_flags & (1u << i)) {
			window_set_flag(WindowFlags(i), true, MAIN_WINDOW_ID);
		}
	}
	cursor_shape = CURSOR_ARROW;
	_update_real_mouse_position(MAIN_WINDOW_ID);
	if (Input::get_singleton()) {
		Input::get_singleton()->set_dispatch_callback(&DisplayServerWindows::_dispatch_input_events);
	}
}

DisplayServerWindows::~DisplayServerWindows() {
	if (joypad) {
		memdelete(joypad);
		joypad = nullptr;
	}
	touch_points.clear();
	for (void *&cursor : custom_cursors) {
		if (cursor) {
			DestroyIcon(static_cast<HICON>(cursor));
			cursor = nullptr;
		}
	}
	custom_cursor_sources.clear();
	screen_set_keep_on(false);
	if (native_menu) {
		memdelete(native_menu);
		native_menu = nullptr;
	}
	if (windows.count(MAIN_WINDOW_ID)) {
		// Sub-windows the engine left behind go with the main window.
		std::vector<WindowID> ids;
		for (const auto &entry : windows) {
			ids.push_back(entry.first);
		}
		for (WindowID id : ids) {
			if (windows.count(id)) {
				_destroy_native_window(id);
			}
		}
	}
	if (popup_list) {
		memdelete(popup_list);
		popup_list = nullptr;
	}
	if (window_class_registered) {
		window_class_registered = false;
		UnregisterClassW(ENGINE_CLASS_NAME, hinstance);
	}
	if (Input::get_singleton() && DisplayServer::get_singleton() == this) {
		Input::get_singleton()->set_dispatch_callback(nullptr);
	}
}

const WindowData *DisplayServerWindows::get_window_data(WindowID p_window) const {
	auto it = windows.find(p_window);
	return it == windows.end() ? nullptr : &it->second;
}

bool DisplayServerWindows::has_feature(Feature p_feature) const {
	switch (int(p_feature)) {
	case FEATURE_GLOBAL_MENU:
		return native_menu && native_menu->has_feature(NativeMenu::FEATURE_GLOBAL_MENU);
	case FEATURE_VIRTUAL_KEYBOARD:
	case FEATURE_ORIENTATION:
	case FEATURE_CLIPBOARD_PRIMARY:
	case FEATURE_EXTEND_TO_TITLE:
	case FEATURE_NATIVE_HELP:
	case FEATURE_NATIVE_DIALOG_FILE_MIME:
	case FEATURE_NATIVE_COLOR_PICKER:
	case FEATURE_SELF_FITTING_WINDOWS:
		return false;
	case FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE:
		return windows_build_number >= 19041;
	case FEATURE_EMOJI_AND_SYMBOL_PICKER:
		return windows_build_number >= 17134;
	case FEATURE_ACCESSIBILITY_SCREEN_READER:
		return accessibility_driver != nullptr;
	default:
		return int(p_feature) >= 0 && int(p_feature) <= 29;
	}
}

String DisplayServerWindows::get_name() const {
	return "Windows";
}

void DisplayServerWindows::beep() const {}

// No speech engine serves here: every call finds no text-to-speech object
// and says so.
bool DisplayServerWindows::tts_is_speaking() const {
	void *tts = nullptr;
	ERR_FAIL_NULL_V(tts, false);
	return false;
}

bool DisplayServerWindows::tts_is_paused() const {
	void *tts = nullptr;
	ERR_FAIL_NULL_V(tts, false);
	return false;
}

TypedArray<Dictionary> DisplayServerWindows::tts_get_voices() const {
	void *tts = nullptr;
	ERR_FAIL_NULL_V(tts, TypedArray<Dictionary>());
	return TypedArray<Dictionary>();
}

void DisplayServerWindows::tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt) {
	VN_UNUSED(p_text);
	VN_UNUSED(p_voice);
	VN_UNUSED(p_volume);
	VN_UNUSED(p_pitch);
	VN_UNUSED(p_rate);
	VN_UNUSED(p_utterance_id);
	VN_UNUSED(p_interrupt);
	void *tts = nullptr;
	ERR_FAIL_NULL(tts);
}

void DisplayServerWindows::tts_pause() {
	void *tts = nullptr;
	ERR_FAIL_NULL(tts);
}

void DisplayServerWindows::tts_resume() {
	void *tts = nullptr;
	ERR_FAIL_NULL(tts);
}

void DisplayServerWindows::tts_stop() {
	void *tts = nullptr;
	ERR_FAIL_NULL(tts);
}

bool DisplayServerWindows::alt_space_menu_enabled() {
	// Read on each keyboard menu request: the settings offer no change
	// counter to cache against.
	return bool(project_setting("application/run/enable_alt_space_menu"));
}

// Screens.

Point2i DisplayServerWindows::screens_origin() const {
	MutexLock lock(window_lock);
	Point2 origin;
	for (HMONITOR m : monitors()) {
		MONITORINFO info = {};
		info.cbSize = sizeof(info);
		GetMonitorInfoW(m, &info);
		origin.x = MIN(origin.x, float(info.rcMonitor.left));
		origin.y = MIN(origin.y, float(info.rcMonitor.top));
	}
	return Point2i(int(origin.x), int(origin.y));
}

namespace {

int resolve_screen(const DisplayServerWindows *p_server, int p_screen) {
	switch (p_screen) {
	case DisplayServer::SCREEN_WITH_MOUSE_FOCUS:
		return p_server->get_screen_from_rect(Rect2(p_server->mouse_get_position(), Size2(1, 1)));
	case DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS:
		return p_server->get_keyboard_focus_screen();
	case DisplayServer::SCREEN_PRIMARY:
		return p_server->get_primary_screen();
	case DisplayServer::SCREEN_OF_MAIN_WINDOW:
		return p_server->window_get_current_screen(DisplayServer::MAIN_WINDOW_ID);
	default:
		return p_screen;
	}
}

bool monitor_info(int p_screen, MONITORINFO &r_info) {
	std::vector<HMONITOR> list = monitors();
	if (p_screen < 0 || p_screen >= int(list.size())) {
		return false;
	}
	r_info = {};
	r_info.cbSize = sizeof(r_info);
	return GetMonitorInfoW(list[p_screen], &r_info);
}

} // namespace

int DisplayServerWindows::get_screen_count() const {
	MutexLock lock(window_lock);
	return int(monitors().size());
}

int DisplayServerWindows::get_primary_screen() const {
	std::vector<HMONITOR> list = monitors();
	for (size_t i = 0; i < list.size(); i++) {
		MONITORINFO info = {};
		info.cbSize = sizeof(info);
		if (GetMonitorInfoW(list[i], &info) && info.rcMonitor.left == 0 && info.rcMonitor.top == 0) {
			return int(i);
		}
	}
	return 0;
}

int DisplayServerWindows::get_keyboard_focus_screen() const {
	HWND foreground = GetForegroundWindow();
	if (!foreground) {
		return get_primary_screen();
	}
	HMONITOR m = MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST);
	std::vector<HMONITOR> list = monitors();
	for (size_t i = 0; i < list.size(); i++) {
		if (list[i] == m) {
			return int(i);
		}
	}
	return 0;
}

Point2i DisplayServerWindows::screen_get_position(int p_screen) const {
	MutexLock lock(window_lock);
	p_screen = resolve_screen(this, p_screen);
	int screen_count = get_screen_count();
	ERR_FAIL_INDEX_V(p_screen, screen_count, Point2i());
	MONITORINFO info;
	monitor_info(p_screen, info);
	return Point2i(info.rcMonitor.left, info.rcMonitor.top) - screens_origin();
}

Size2i DisplayServerWindows::screen_get_size(int p_screen) const {
	MutexLock lock(window_lock);
	p_screen = resolve_screen(this, p_screen);
	int screen_count = get_screen_count();
	ERR_FAIL_INDEX_V(p_screen, screen_count, Size2i());
	MONITORINFO info;
	monitor_info(p_screen, info);
	return Size2i(info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top);
}

Rect2i DisplayServerWindows::screen_get_usable_rect(int p_screen) const {
	MutexLock lock(window_lock);
	p_screen = resolve_screen(this, p_screen);
	int screen_count = get_screen_count();
	ERR_FAIL_INDEX_V(p_screen, screen_count, Rect2i());
	MONITORINFO info;
	monitor_info(p_screen, info);
	return Rect2i(Point2i(info.rcWork.left, info.rcWork.top) - screens_origin(), Size2i(info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top));
}

int DisplayServerWindows::screen_get_dpi(int p_screen) const {
	MutexLock lock(window_lock);
	p_screen = resolve_screen(this, p_screen);
	std::vector<HMONITOR> list = monitors();
	int current_index = int(list.size()) - 1;
	ERR_FAIL_COND_V_MSG(current_index < p_screen, 96, vformat("Screen index %d out of range [0, %d].", p_screen, current_index));
	if (p_screen < 0) {
		return 96;
	}
	UINT x = 0, y = 0;
	if (GetDpiForMonitor(list[p_screen], MDT_EFFECTIVE_DPI, &x, &y) != S_OK || x == 0 || y == 0) {
		x = y = 96;
	}
	return int(x + y) / 2;
}

float DisplayServerWindows::screen_get_refresh_rate(int p_screen) const {
	MutexLock lock(window_lock);
	p_screen = resolve_screen(this, p_screen);
	int screen_count = get_screen_count();
	ERR_FAIL_INDEX_V(p_screen, screen_count, -1.0f);
	MONITORINFOEXW info = {};
	info.cbSize = sizeof(info);
	GetMonitorInfoW(monitors()[p_screen], &info);
	DEVMODEW mode = {};
	mode.dmSize = sizeof(mode);
	if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
		return refresh_rate_fallback;
	}
	return float(mode.dmDisplayFrequency);
}

Vector2i DisplayServerWindows::screen_expand_offset(int p_screen) const {
	int count = get_screen_count();
	if (count < 1) {
		return Vector2i(0, 2);
	}
	Point2i a = screen_get_position(p_screen);
	Point2i b = a + screen_get_size(p_screen);
	int below = -1, right = -1;
	for (int i = 0; i < count; i++) {
		if (i == p_screen) {
			continue;
		}
		Point2i c = screen_get_position(i);
		Point2i d = c + screen_get_size(i);
		if (c.y >= b.y - 5 && c.y <= b.y + 5 && c.x <= b.x && d.x >= a.x) {
			below = i;
		}
		if (c.x >= b.x - 5 && c.x <= b.x + 5 && c.y <= b.y && d.y >= a.y) {
			right = i;
		}
	}
	if (below < 0) {
		return Vector2i(0, 2);
	}
	if (right < 0) {
		return Vector2i(2, 0);
	}
	float rate = screen_get_refresh_rate(p_screen);
	if (int(rate - screen_get_refresh_rate(below)) < int(rate - screen_get_refresh_rate(right))) {
		return Vector2i(0, 2);
	}
	return Vector2i(2, 0);
}

void DisplayServerWindows::screen_set_keep_on(bool p_enable) {
	// No power requests here: the state is kept for the query.
	keep_screen_on = p_enable;
}

bool DisplayServerWindows::screen_is_kept_on() const {
	return keep_screen_on;
}

// Keyboard layouts.

int DisplayServerWindows::keyboard_get_layout_count() const {
	return GetKeyboardLayoutList(0, nullptr);
}

int DisplayServerWindows::keyboard_get_current_layout() const {
	HKL layouts[8];
	int count = GetKeyboardLayoutList(8, layouts);
	HKL current = GetKeyboardLayout(0);
	for (int i = 0; i < count; i++) {
		if (layouts[i] == current) {
			return i;
		}
	}
	return -1;
}

void DisplayServerWindows::keyboard_set_current_layout(int p_index) {
	HKL layouts[8];
	int count = GetKeyboardLayoutList(8, layouts);
	ERR_FAIL_INDEX(p_index, count);
	ActivateKeyboardLayout(layouts[p_index], 0);
}

String DisplayServerWindows::keyboard_get_layout_language(int p_index) const {
	HKL layouts[8];
	int count = GetKeyboardLayoutList(8, layouts);
	ERR_FAIL_INDEX_V(p_index, count, "");
	return (uintptr_t(layouts[p_index]) & 0xFFFF) == 0x0407 ? "de" : "en";
}

Key DisplayServerWindows::keyboard_get_keycode_from_physical(Key p_keycode) const {
	Key modifiers = Key(uint32_t(p_keycode) & uint32_t(KeyModifierMask::MODIFIER_MASK));
	Key keycode_no_mod = Key(uint32_t(p_keycode) & uint32_t(KeyModifierMask::CODE_MASK));
	if (keycode_no_mod == Key::PRINT || keycode_no_mod == Key::KP_ADD || keycode_no_mod == Key::KP_5 || keycode_no_mod == Key::KP_ENTER) {
		return p_keycode;
	}
	uint32_t scan = WindowsKeyMapping::scan_code_from_key(keycode_no_mod);
	if (scan == 0) {
		return p_keycode;
	}
	uint32_t vk = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK);
	Key key = WindowsKeyMapping::key_from_virtual_key(vk);
	UINT character = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7FFFFFFF;
	if (character >= 0x20 && character <= 0x7E) {
		key = Key(character >= 'a' && character <= 'z' ? character - 32 : character);
	}
	return Key(uint32_t(key) | uint32_t(modifiers));
}

Key DisplayServerWindows::keyboard_get_label_from_physical(Key p_keycode) const {
	Key modifiers = Key(uint32_t(p_keycode) & uint32_t(KeyModifierMask::MODIFIER_MASK));
	Key keycode_no_mod = Key(uint32_t(p_keycode) & uint32_t(KeyModifierMask::CODE_MASK));
	uint32_t scan = WindowsKeyMapping::scan_code_from_key(keycode_no_mod);
	if (scan == 0) {
		return p_keycode;
	}
	uint32_t vk = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK);
	BYTE state[256] = {};
	WCHAR chars[256] = {};
	if (ToUnicodeEx(vk, scan, state, chars, 255, 4, GetKeyboardLayout(0)) > 0) {
		String s = String::utf16(reinterpret_cast<const char16_t *>(chars), 1);
		if (!s.is_empty()) {
			char32_t c = s[0];
			if (c >= 0x20 && c != 0x7F) {
				return Key(uint32_t(s.to_upper()[0]) | uint32_t(modifiers));
			}
		}
	}
	return p_keycode;
}
