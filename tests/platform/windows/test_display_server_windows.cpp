// The Windows display server used as a game's script would use it, driven
// through the in-process window system like a user at the keyboard.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/io/image.h"
#include "core/os/thread.h"
#include "platform/windows/key_mapping_windows.h"
#include "platform/windows/win32/win32_user.h"
#include "platform/windows/win32/win32_user_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace test_display_server_windows {

// A callable that hands its one argument to a test function.
class RecordingCallable : public CallableCustom {
	std::function<void(const Variant &)> function;
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	explicit RecordingCallable(std::function<void(const Variant &)> p_function)
	    : function(std::move(p_function)) {}
	uint32_t hash() const override { return uint32_t(reinterpret_cast<uintptr_t>(this)); }
	String get_as_text() const override { return "RecordingCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return &_equal; }
	CompareLessFunc get_compare_less_func() const override { return &_less; }
	ObjectID get_object() const override { return ObjectID(); }
	StringName get_method() const override { return "record"; }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
		if (p_argcount == 1) {
			function(*p_arguments[0]);
		}
	}
};

struct KeySeen {
	bool pressed;
	Key keycode;
	Key physical;
	Key label;
	char32_t unicode;
	KeyLocation location;
	bool echo, shift, alt, ctrl;
};

class DisplayServerWindowsTest : public testing::Test {
protected:
	Input *input = nullptr;
	bool own_input = false;
	DisplayServerWindows *ds = nullptr;
	std::vector<KeySeen> keys;
	std::vector<Ref<InputEvent>> events;
	std::vector<int> window_events;

	void SetUp() override {
		// The pump runs on the engine's main thread only: this one.
		Thread::make_main_thread();
		wm_test::reset();
		if (!Input::get_singleton()) {
			input = memnew(Input);
			own_input = true;
		}
		Input::get_singleton()->set_use_accumulated_input(false);
		ds = create(Size2i(640, 480), nullptr);
		ASSERT_NE(ds, nullptr);
		watch(DisplayServer::MAIN_WINDOW_ID);
	}
	void TearDown() override {
		if (ds) {
			memdelete(ds);
		}
		if (own_input) {
			memdelete(input);
		}
		wm_test::reset();
	}

	DisplayServerWindows *create(const Size2i &p_size, const Point2i *p_position, DisplayServer::WindowMode p_mode = DisplayServer::WINDOW_MODE_WINDOWED, uint32_t p_flags = 0) {
		Error err = FAILED;
		DisplayServer *server = DisplayServerWindows::create_func("dummy", p_mode, DisplayServer::VSYNC_ENABLED, p_flags, p_position, p_size, DisplayServer::SCREEN_PRIMARY, 0, 0, err);
		EXPECT_EQ(err, OK);
		return static_cast<DisplayServerWindows *>(server);
	}
	void watch(DisplayServer::WindowID p_window) {
		ds->window_set_input_event_callback(Callable(memnew(RecordingCallable([this](const Variant &p_event) {
			                                    Ref<InputEvent> event = p_event;
			                                    events.push_back(event);
			                                    const InputEventKey *k = Object::cast_to<InputEventKey>(event.ptr());
			                                    if (k) {
				                                    keys.push_back({k->is_pressed(), k->get_keycode(), k->get_physical_keycode(), k->get_key_label(), k->get_unicode(), k->get_location(), k->is_echo(), k->is_shift_pressed(), k->is_alt_pressed(), k->is_ctrl_pressed()});
			                                    }
		                                    }))),
		                                    p_window);
		ds->window_set_window_event_callback(Callable(memnew(RecordingCallable([this](const Variant &p_event) { window_events.push_back(int(p_event)); }))), p_window);
	}
	HWND hwnd(DisplayServer::WindowID p_window = DisplayServer::MAIN_WINDOW_ID) {
		return reinterpret_cast<HWND>(ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE, p_window));
	}
	// Shows the main window and lets the delayed first activation arrive.
	void show_and_activate() {
		ds->show_window(DisplayServer::MAIN_WINDOW_ID);
		pump_for(25);
	}
	void pump_for(int p_ms) {
		auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_ms);
		do {
			ds->process_events();
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		} while (std::chrono::steady_clock::now() < until);
		ds->process_events();
	}
	static void key(WORD p_vk, bool p_up, DWORD p_flags = 0, WORD p_scan = 0) {
		INPUT in = {};
		in.type = INPUT_KEYBOARD;
		in.ki.wVk = p_vk;
		in.ki.wScan = p_scan;
		in.ki.dwFlags = p_flags | (p_up ? KEYEVENTF_KEYUP : 0);
		SendInput(1, &in, sizeof(INPUT));
	}
	static void tap(WORD p_vk) {
		key(p_vk, false);
		key(p_vk, true);
	}
};

TEST_F(DisplayServerWindowsTest, MainWindowIsCentredOnTheUsableArea) {
	EXPECT_EQ(ds->get_name(), "Windows");
	EXPECT_EQ(ds->window_get_size(), Size2i(640, 480));
	// 1920x1040 usable: centred at ((1920-640)/2, (1040-480)/2).
	EXPECT_EQ(ds->window_get_position(), Point2i(640, 280));
	EXPECT_EQ(ds->window_get_position_with_decorations(), Point2i(640 - 8, 280 - 31));
	EXPECT_EQ(ds->window_get_size_with_decorations(), Size2i(656, 519));
	EXPECT_EQ(to_std(ds->get_window_list()), std::vector<int32_t>({0}));
	std::vector<wm_test::WindowInfo> list = wm_test::windows();
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0].style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
	EXPECT_TRUE(list[0].ex_style & WS_EX_APPWINDOW);
	EXPECT_TRUE(list[0].ex_style & WS_EX_ACCEPTFILES);
	EXPECT_FALSE(list[0].style & WS_VISIBLE);
	show_and_activate();
	EXPECT_TRUE(IsWindowVisible(hwnd()));
	EXPECT_TRUE(ds->window_is_focused());
	EXPECT_EQ(ds->get_focused_window(), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(window_events, std::vector<int>({DisplayServer::WINDOW_EVENT_FOCUS_IN}));
}

TEST_F(DisplayServerWindowsTest, RegistrationPutsWindowsBeforeHeadless) {
	int before = DisplayServer::get_create_function_count();
	DisplayServerWindows::register_windows_driver();
	ASSERT_EQ(DisplayServer::get_create_function_count(), before + 1);
	EXPECT_STREQ(DisplayServer::get_create_function_name(before - 1), "windows");
	EXPECT_STREQ(DisplayServer::get_create_function_name(before), "headless");
	EXPECT_EQ(to_std(DisplayServer::get_create_function_rendering_drivers(before - 1)), std::vector<String>({"vulkan", "d3d12", "opengl3", "opengl3_angle", "dummy"}));
}

TEST_F(DisplayServerWindowsTest, ApplicationIdIsPascalCasedAndBounded) {
	EXPECT_EQ(DisplayServerWindows::application_user_model_id("space game", "1.0"), "Vantor.SpaceGame.1.0");
	EXPECT_EQ(DisplayServerWindows::application_user_model_id("My Game", ""), "Vantor.MyGame.0");
	EXPECT_EQ(DisplayServerWindows::application_user_model_id(String::utf8("caf\u00e9 run"), "2"), "Vantor.Caf_Run.2");
	String id = DisplayServerWindows::application_user_model_id(String("x").repeat(300), "1.2.3");
	EXPECT_LE(id.length(), 128);
}

TEST_F(DisplayServerWindowsTest, UnknownWindowsAreReportedWithNeutralAnswers) {
	ErrorCapture capture;
	EXPECT_EQ(ds->window_get_size(7), Size2i());
	EXPECT_EQ(ds->window_get_mode(7), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(ds->window_get_current_screen(7), DisplayServer::INVALID_SCREEN);
	ds->show_window(7);
	ds->delete_sub_window(DisplayServer::MAIN_WINDOW_ID);
	ASSERT_EQ(capture.reports.size(), 5u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!windows.has(p_window)\" is true. Returning: Size2i()");
	EXPECT_EQ(capture.reports[3].error, "Condition \"!windows.has(p_id)\" is true.");
	EXPECT_EQ(capture.reports[4].message, "Main window cannot be deleted.");
}

TEST_F(DisplayServerWindowsTest, SubWindowsTakeConsecutiveIdsAndFlags) {
	DisplayServer::WindowID a = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 1u << DisplayServer::WINDOW_FLAG_BORDERLESS, Rect2i(10, 20, 200, 100));
	DisplayServer::WindowID b = ds->create_sub_window(DisplayServer::WINDOW_MODE_FULLSCREEN, DisplayServer::VSYNC_ENABLED, 1u << DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, Rect2i(0, 0, 100, 100));
	EXPECT_EQ(a, 1);
	EXPECT_EQ(b, 2);
	EXPECT_TRUE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, a));
	EXPECT_EQ(ds->window_get_size(a), Size2i(200, 100));
	EXPECT_EQ(ds->window_get_position(a), Point2i(10, 20));
	// Always-on-top is not taken in a fullscreen mode.
	EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, b));
	EXPECT_EQ(ds->window_get_mode(b), DisplayServer::WINDOW_MODE_FULLSCREEN);
	// Fullscreen: the screen plus the two-pixel expansion at the bottom.
	RECT r;
	GetWindowRect(hwnd(b), &r);
	EXPECT_EQ(r.right - r.left, 1920);
	EXPECT_EQ(r.bottom - r.top, 1082);
	EXPECT_EQ(ds->window_get_size(b), Size2i(1920, 1080));
	ds->delete_sub_window(a);
	EXPECT_EQ(to_std(ds->get_window_list()), std::vector<int32_t>({0, 2}));
	EXPECT_EQ(ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(0, 0, 50, 50)), 3);
}

TEST_F(DisplayServerWindowsTest, WindowsFarOffTheScreenAreBroughtBack) {
	DisplayServer::WindowID id = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(5000, -300, 300, 90));
	// A third of the window stays on the usable area.
	EXPECT_EQ(ds->window_get_position(id), Point2i(1920 - 100, 0));
}

TEST_F(DisplayServerWindowsTest, GeometryAndModesReadBack) {
	show_and_activate();
	ds->window_set_size(Size2i(800, 600));
	EXPECT_EQ(ds->window_get_size(), Size2i(800, 600));
	ds->window_set_position(Point2i(100, 50));
	EXPECT_EQ(ds->window_get_position(), Point2i(100, 50));

	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED);
	pump_for(5);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_MAXIMIZED);
	EXPECT_EQ(ds->window_get_size(), Size2i(1920, 1040 - 23));
	// Size and position do nothing while maximized.
	ds->window_set_size(Size2i(300, 300));
	EXPECT_EQ(ds->window_get_size(), Size2i(1920, 1040 - 23));

	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_size(), Size2i(1920, 1080));

	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
	pump_for(5);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(ds->window_get_size(), Size2i(800, 600));

	ds->window_set_mode(DisplayServer::WINDOW_MODE_MINIMIZED);
	pump_for(5);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_FALSE(ds->window_can_draw());
	EXPECT_FALSE(ds->can_any_window_draw());
	// Minimized windows report their last size and position.
	EXPECT_EQ(ds->window_get_size(), Size2i(800, 600));
	EXPECT_EQ(ds->window_get_position(), Point2i(100, 50));
}

TEST_F(DisplayServerWindowsTest, BorderlessMaximizeWithoutTaskbarIsFullscreen) {
	wm_test::Monitor m;
	m.rect = {0, 0, 1920, 1080};
	m.work = m.rect;
	wm_test::set_monitors({m});
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_FULLSCREEN);
}

TEST_F(DisplayServerWindowsTest, SizeLimitsAreChecked) {
	ErrorCapture capture;
	ds->window_set_min_size(Size2i(200, 100));
	ds->window_set_max_size(Size2i(100, 100));
	ds->window_set_max_size(Size2i(400, 400));
	ds->window_set_min_size(Size2i(500, 10));
	ds->window_set_max_size(Size2i());
	EXPECT_EQ(ds->window_get_min_size(), Size2i(200, 100));
	EXPECT_EQ(ds->window_get_max_size(), Size2i());
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Maximum window size can't be smaller than minimum window size!");
	EXPECT_EQ(capture.reports[1].error, "Minimum window size can't be larger than maximum window size!");
}

TEST_F(DisplayServerWindowsTest, TitleAndTransientLinks) {
	ds->window_set_title(String::utf8("Hello \u00e9"));
	WCHAR title[32];
	GetWindowTextW(hwnd(), title, 32);
	EXPECT_EQ(std::u16string(title), u"Hello \u00e9");
	DisplayServer::WindowID child = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(0, 0, 50, 50), true, DisplayServer::MAIN_WINDOW_ID);
	// Exclusive children are owned by their parent.
	EXPECT_EQ(GetParent(hwnd(child)), hwnd());
	ErrorCapture capture;
	ds->window_set_transient(child, DisplayServer::MAIN_WINDOW_ID);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"wd_window.transient_parent == p_parent\" is true.");
	ds->window_set_transient(child, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(GetParent(hwnd(child)), nullptr);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true, child);
	ds->window_set_transient(child, DisplayServer::MAIN_WINDOW_ID);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Windows with the 'on top' can't become transient.");
}

TEST_F(DisplayServerWindowsTest, CloseBoxAsksOnceAndTheWindowStays) {
	show_and_activate();
	window_events.clear();
	wm_test::click_close_box(hwnd());
	ds->process_events();
	EXPECT_EQ(window_events, std::vector<int>({DisplayServer::WINDOW_EVENT_CLOSE_REQUEST}));
	EXPECT_TRUE(IsWindow(hwnd()));
}

TEST_F(DisplayServerWindowsTest, FocusLeavesWithTheApplication) {
	show_and_activate();
	window_events.clear();
	wm_test::activate_other_application();
	pump_for(25);
	EXPECT_EQ(window_events, std::vector<int>({DisplayServer::WINDOW_EVENT_FOCUS_OUT}));
	EXPECT_FALSE(ds->window_is_focused());
}

TEST_F(DisplayServerWindowsTest, KeyPressGivesOneEventWithItsCharacter) {
	show_and_activate();
	tap('A');
	ds->process_events();
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_TRUE(keys[0].pressed);
	EXPECT_EQ(keys[0].keycode, Key::A);
	EXPECT_EQ(keys[0].physical, Key::A);
	EXPECT_EQ(keys[0].label, Key::A);
	EXPECT_EQ(keys[0].unicode, U'a');
	EXPECT_FALSE(keys[1].pressed);
	EXPECT_EQ(keys[1].unicode, 0u);
}

TEST_F(DisplayServerWindowsTest, KeyEventsTable) {
	struct Case {
		const char *name;
		std::vector<std::pair<WORD, bool>> keys; // virtual key, up
		DWORD flags;                             // for every key
		size_t event;                            // which event to look at
		KeySeen expected;
	};
	const Case cases[] = {
	    {"shift alone does not report itself", {{VK_LSHIFT, false}, {VK_LSHIFT, true}}, 0, 0, {true, Key::SHIFT, Key::SHIFT, Key::SHIFT, 0, KeyLocation::LEFT, false, false, false, false}},
	    {"shift+1 types !", {{VK_RSHIFT, false}, {'1', false}, {'1', true}, {VK_RSHIFT, true}}, 0, 1, {true, Key::KEY_1, Key::KEY_1, Key::KEY_1, U'!', KeyLocation::UNSPECIFIED, false, true, false, false}},
	    {"held key repeats as echo", {{'B', false}, {'B', false}}, 0, 1, {true, Key::B, Key::B, Key::B, U'b', KeyLocation::UNSPECIFIED, true, false, false, false}},
	    {"keypad enter", {{VK_RETURN, false}}, KEYEVENTF_EXTENDEDKEY, 0, {true, Key::KP_ENTER, Key::KP_ENTER, Key::KP_ENTER, 0, KeyLocation::UNSPECIFIED, false, false, false, false}},
	    {"main enter", {{VK_RETURN, false}}, 0, 0, {true, Key::ENTER, Key::ENTER, Key::ENTER, 0, KeyLocation::UNSPECIFIED, false, false, false, false}},
	    {"right ctrl location", {{VK_RCONTROL, false}}, 0, 0, {true, Key::CTRL, Key::CTRL, Key::CTRL, 0, KeyLocation::RIGHT, false, false, false, false}},
	    {"oem key takes its character", {{VK_OEM_4, false}}, 0, 0, {true, Key::BRACKETLEFT, Key::BRACKETLEFT, Key::BRACKETLEFT, U'[', KeyLocation::UNSPECIFIED, false, false, false, false}},
	};
	show_and_activate();
	for (const Case &c : cases) {
		keys.clear();
		for (const auto &k : c.keys) {
			key(k.first, k.second, c.flags);
		}
		ds->process_events();
		ASSERT_GT(keys.size(), c.event) << c.name;
		const KeySeen &seen = keys[c.event];
		EXPECT_EQ(seen.pressed, c.expected.pressed) << c.name;
		EXPECT_EQ(seen.keycode, c.expected.keycode) << c.name;
		EXPECT_EQ(seen.physical, c.expected.physical) << c.name;
		EXPECT_EQ(seen.label, c.expected.label) << c.name;
		EXPECT_EQ(seen.unicode, c.expected.unicode) << c.name;
		EXPECT_EQ(seen.location, c.expected.location) << c.name;
		EXPECT_EQ(seen.echo, c.expected.echo) << c.name;
		EXPECT_EQ(seen.shift, c.expected.shift) << c.name;
		// Release whatever the case left down.
		for (const auto &k : c.keys) {
			key(k.first, true, c.flags);
		}
		ds->process_events();
	}
}

TEST_F(DisplayServerWindowsTest, GermanLayoutKeysAndAltGr) {
	show_and_activate();
	wm_test::set_keyboard_layout(0x0407);
	// The key at the US Y position types z: key code Z, physical Y.
	key(0, false, KEYEVENTF_SCANCODE, 0x15);
	ds->process_events();
	ASSERT_EQ(keys.size(), 1u);
	EXPECT_EQ(keys[0].keycode, Key::Z);
	EXPECT_EQ(keys[0].physical, Key::Y);
	EXPECT_EQ(keys[0].unicode, U'z');
	key(0, true, KEYEVENTF_SCANCODE, 0x15);
	ds->process_events();
	// AltGr+Q: '@'; alt and ctrl stay as pressed while the IME is off...
	keys.clear();
	key(VK_LCONTROL, false);
	key(VK_RMENU, false, KEYEVENTF_EXTENDEDKEY);
	tap('Q');
	ds->process_events();
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(keys[2].unicode, U'@');
	EXPECT_TRUE(keys[2].alt);
	EXPECT_TRUE(keys[2].ctrl);
	// ...and are cleared for typing when it is on.
	ds->window_set_ime_active(true);
	keys.clear();
	tap('Q');
	ds->process_events();
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(keys[0].unicode, U'@');
	EXPECT_FALSE(keys[0].alt);
	EXPECT_FALSE(keys[0].ctrl);
}

TEST_F(DisplayServerWindowsTest, StandaloneCharactersOfNavigationKeyValuesAreDelivered) {
	// A character arriving on its own (from an IME) whose code unit equals a
	// navigation key's virtual key ('!'..'(' , '-', '.') is still typed.
	show_and_activate();
	const char16_t units[] = {u'!', u'(', u'-', u'.', u'x'};
	for (char16_t unit : units) {
		PostMessageW(hwnd(), WM_CHAR, unit, 0);
	}
	ds->process_events();
	ASSERT_EQ(keys.size(), 5u);
	for (size_t i = 0; i < 5; i++) {
		EXPECT_EQ(keys[i].unicode, char32_t(units[i]));
		EXPECT_TRUE(keys[i].pressed);
	}
}

TEST_F(DisplayServerWindowsTest, SurrogatePairsJoinAcrossRecords) {
	show_and_activate();
	// VK_PACKET input of U+1F600 is two key presses with one half each.
	key(0, false, KEYEVENTF_UNICODE, 0xD83D);
	key(0, false, KEYEVENTF_UNICODE, 0xDE00);
	ds->process_events();
	ASSERT_EQ(keys.size(), 1u);
	EXPECT_EQ(keys[0].unicode, char32_t(0x1F600));
	// Two characters on their own join the same way; a lone low half is refused.
	keys.clear();
	PostMessageW(hwnd(), WM_CHAR, 0xD83D, 0);
	PostMessageW(hwnd(), WM_CHAR, 0xDE01, 0);
	ds->process_events();
	ASSERT_EQ(keys.size(), 1u);
	EXPECT_EQ(keys[0].unicode, char32_t(0x1F601));
	ErrorCapture capture;
	keys.clear();
	PostMessageW(hwnd(), WM_CHAR, 0xDE01, 0);
	ds->process_events();
	EXPECT_TRUE(keys.empty());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "invalid utf16 surrogate input");
}

TEST_F(DisplayServerWindowsTest, KeyBufferKeepsTheFirst512Messages) {
	show_and_activate();
	ErrorCapture capture;
	for (int i = 0; i < 514; i++) {
		key(VK_F1 + 4, false); // F5 held: 514 key-down messages, no characters
	}
	ds->process_events();
	EXPECT_EQ(keys.size(), 512u);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"key_event_pos >= KEY_EVENT_BUFFER_SIZE\" is true. Breaking.");
}

TEST_F(DisplayServerWindowsTest, ImeCompositionIsReadAndCommittedAsCharacters) {
	show_and_activate();
	// IME is off for a new window: no composition reaches it.
	EXPECT_FALSE(wm_test::ime_compose(hwnd(), u"x", 1));
	ds->window_set_ime_position(Point2i(30, 40));
	ds->window_set_ime_active(true);
	POINT placed = wm_test::ime_composition_position(hwnd());
	EXPECT_EQ(placed.x, 30);
	EXPECT_EQ(placed.y, 40);
	// A key that starts a composition loses its record; its release after
	// the composition is dropped too.
	SendMessageW(hwnd(), WM_KEYDOWN, 'K', 1 | (0x25 << 16));
	EXPECT_EQ(ds->get_key_event_count(), 1);
	ASSERT_TRUE(wm_test::ime_compose(hwnd(), u"ab\U0001F600", 4));
	EXPECT_EQ(ds->ime_get_text(), String::utf8("ab\U0001F600"));
	EXPECT_EQ(ds->ime_get_selection(), Point2i(3, 0));
	EXPECT_EQ(ds->get_key_event_count(), 0);
	ASSERT_TRUE(wm_test::ime_compose(hwnd(), u"!.", 0));
	EXPECT_EQ(ds->ime_get_selection(), Point2i(0, 0));
	EXPECT_EQ(wm_test::caret_position().x, 30);
	ASSERT_TRUE(wm_test::ime_commit(hwnd()));
	key('K', true);
	ds->process_events();
	std::vector<char32_t> typed;
	for (const KeySeen &k : keys) {
		typed.push_back(k.unicode);
	}
	// The record of the key press went with the composition start; the
	// committed '!' and '.' arrive on their own and are delivered.
	EXPECT_EQ(typed, std::vector<char32_t>({U'!', U'.'}));
	EXPECT_EQ(ds->ime_get_text(), "");
	ds->window_set_ime_active(false);
	EXPECT_EQ(ds->ime_get_selection(), Point2i());
}

TEST_F(DisplayServerWindowsTest, DroppingEventsProducesNoKeyEvents) {
	show_and_activate();
	tap('D');
	ds->force_process_and_drop_events();
	EXPECT_TRUE(keys.empty());
	EXPECT_EQ(ds->get_key_event_count(), 0);
}

TEST_F(DisplayServerWindowsTest, MouseMotionAndButtonsReachTheWindow) {
	show_and_activate();
	auto mouse = [](DWORD p_flags, LONG p_dx, LONG p_dy, DWORD p_data = 0) {
		INPUT in = {};
		in.type = INPUT_MOUSE;
		in.mi.dx = p_dx;
		in.mi.dy = p_dy;
		in.mi.mouseData = p_data;
		in.mi.dwFlags = p_flags;
		SendInput(1, &in, sizeof(INPUT));
	};
	SetCursorPos(650, 290);
	mouse(MOUSEEVENTF_MOVE, 10, 0);
	mouse(MOUSEEVENTF_LEFTDOWN, 0, 0);
	mouse(MOUSEEVENTF_LEFTUP, 0, 0);
	mouse(MOUSEEVENTF_WHEEL, 0, 0, DWORD(-WHEEL_DELTA));
	ds->process_events();
	std::vector<String> seen;
	for (const Ref<InputEvent> &e : events) {
		seen.push_back(e->get_class());
	}
	ASSERT_EQ(seen.size(), 5u);
	EXPECT_EQ(seen[0], "InputEventMouseMotion");
	const InputEventMouseButton *press = Object::cast_to<InputEventMouseButton>(events[1].ptr());
	ASSERT_NE(press, nullptr);
	EXPECT_EQ(press->get_button_index(), MouseButton::LEFT);
	EXPECT_TRUE(press->is_pressed());
	EXPECT_EQ(press->get_position(), Vector2(20, 10));
	const InputEventMouseButton *wheel = Object::cast_to<InputEventMouseButton>(events[3].ptr());
	ASSERT_NE(wheel, nullptr);
	EXPECT_EQ(wheel->get_button_index(), MouseButton::WHEEL_DOWN);
	EXPECT_EQ(ds->mouse_get_position(), Point2i(660, 290));
}

TEST_F(DisplayServerWindowsTest, TouchReportsBecomeTouchAndDragEvents) {
	show_and_activate();
	// The client area starts at (640, 280); positions are in hundredths.
	auto point = [](LONG x, LONG y, DWORD id, DWORD flags) {
		TOUCHINPUT t = {};
		t.x = (640 + x) * 100;
		t.y = (280 + y) * 100;
		t.dwID = id;
		t.dwFlags = flags;
		return t;
	};
	wm_test::inject_touch(hwnd(), {point(10, 10, 3, TOUCHEVENTF_DOWN), point(10, 10, 3, TOUCHEVENTF_DOWN)});
	wm_test::inject_touch(hwnd(), {point(10, 10, 3, TOUCHEVENTF_MOVE), point(15, 12, 3, TOUCHEVENTF_MOVE), point(1, 1, 9, TOUCHEVENTF_MOVE)});
	wm_test::inject_touch(hwnd(), {point(15, 12, 3, TOUCHEVENTF_UP), point(15, 12, 3, TOUCHEVENTF_UP)});
	ds->process_events();
	std::vector<String> classes;
	for (const Ref<InputEvent> &e : events) {
		classes.push_back(e->get_class());
	}
	// Repeated downs and ups, a move to the same place and a move of an
	// unknown point give nothing.
	EXPECT_EQ(classes, std::vector<String>({"InputEventScreenTouch", "InputEventScreenDrag", "InputEventScreenTouch"}));
	ASSERT_EQ(events.size(), 3u);
	const InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(events[1].ptr());
	ASSERT_NE(drag, nullptr);
	EXPECT_EQ(drag->get_index(), 3);
	EXPECT_EQ(drag->get_position(), Vector2(15, 12));
	EXPECT_EQ(drag->get_relative(), Vector2(5, 2));
}

TEST_F(DisplayServerWindowsTest, KeysGoToTheNewestPopupAndWindowlessEventsToAll) {
	show_and_activate();
	DisplayServer::WindowID popup = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 1u << DisplayServer::WINDOW_FLAG_POPUP, Rect2i(700, 300, 100, 100), false, DisplayServer::MAIN_WINDOW_ID);
	std::vector<String> popup_events;
	ds->window_set_input_event_callback(Callable(memnew(RecordingCallable([&](const Variant &p_event) {
		                                    Ref<InputEvent> e = p_event;
		                                    popup_events.push_back(e->get_class());
	                                    }))),
	                                    popup);
	ds->show_window(popup);
	EXPECT_EQ(ds->window_get_active_popup(), popup);
	Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
	k->set_window_id(DisplayServer::MAIN_WINDOW_ID);
	Input::get_singleton()->parse_input_event(Ref<InputEvent>(k.ptr()));
	Ref<InputEventMouseButton> mb = Ref<InputEventMouseButton>::instantiate();
	mb->set_window_id(DisplayServer::MAIN_WINDOW_ID);
	Input::get_singleton()->parse_input_event(Ref<InputEvent>(mb.ptr()));
	Ref<InputEventAction> action = Ref<InputEventAction>::instantiate();
	Input::get_singleton()->parse_input_event(Ref<InputEvent>(action.ptr()));
	Input::get_singleton()->flush_buffered_events();
	EXPECT_EQ(popup_events, std::vector<String>({"InputEventKey", "InputEventAction"}));
	std::vector<String> main_events;
	for (const Ref<InputEvent> &e : events) {
		main_events.push_back(e->get_class());
	}
	EXPECT_EQ(main_events, std::vector<String>({"InputEventMouseButton", "InputEventAction"}));
}

TEST_F(DisplayServerWindowsTest, MouseModesAndOverride) {
	show_and_activate();
	ErrorCapture capture;
	ds->mouse_set_mode(DisplayServer::MouseMode(5));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_NE(capture.reports[0].error.find("p_mode"), std::string::npos);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	ds->mouse_set_mode_override(DisplayServer::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	ds->mouse_set_mode_override_enabled(true);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_CAPTURED);
	// Captured: the pointer is confined to the client area and centred.
	RECT clip;
	GetClipCursor(&clip);
	EXPECT_EQ(clip.left, 640);
	EXPECT_EQ(clip.right, 640 + 640);
	EXPECT_EQ(ds->mouse_get_position(), Point2i(640 + 320, 280 + 240));
	EXPECT_EQ(GetCapture(), hwnd());
	ds->mouse_set_mode_override_enabled(false);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(GetCapture(), nullptr);
	GetClipCursor(&clip);
	EXPECT_EQ(clip.right, 1920);
}

TEST_F(DisplayServerWindowsTest, CursorShapesAndCustomImages) {
	show_and_activate();
	ds->cursor_set_shape(DisplayServer::CURSOR_IBEAM);
	EXPECT_EQ(wm_test::current_cursor().system_id, 32513);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_IBEAM);
	ds->cursor_set_shape(DisplayServer::CURSOR_HELP);
	EXPECT_EQ(wm_test::current_cursor().system_id, 32651);
	// A custom image for the current shape shows at once, with its hotspot.
	Ref<Image> image = Image::create_empty(2, 1, false, Image::FORMAT_RGBA8);
	image->set_pixel(0, 0, Color(1, 0, 0, 1));
	image->set_pixel(1, 0, Color(0, 0, 1, 0.5)); // stored as alpha 127
	ds->cursor_set_custom_image(Ref<Resource>(image.ptr()), DisplayServer::CURSOR_HELP, Vector2(1, 0));
	wm_test::CursorInfo info = wm_test::current_cursor();
	ASSERT_EQ(info.width, 2);
	EXPECT_EQ(info.hotspot.x, 1);
	EXPECT_EQ(info.pixels, std::vector<uint32_t>({0xFFFF0000u, 0x7F0000FFu}));
	// Hidden pointer modes set no cursor; showing it again re-applies the shape.
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_HIDDEN);
	EXPECT_TRUE(wm_test::current_cursor().hidden);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(wm_test::current_cursor().width, 2);
	// Removing the image goes back to the system cursor.
	ds->cursor_set_custom_image(Ref<Resource>(), DisplayServer::CURSOR_HELP);
	EXPECT_EQ(wm_test::current_cursor().system_id, 32651);
	ErrorCapture capture;
	ds->cursor_set_shape(DisplayServer::CursorShape(17));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_NE(capture.reports[0].error.find("p_shape"), std::string::npos);
}

TEST_F(DisplayServerWindowsTest, ClipboardTextRoundTripsWithCrLf) {
	ds->clipboard_set(String::utf8("a\nb\r\nc \u00e9"));
	EXPECT_TRUE(ds->clipboard_has());
	EXPECT_EQ(ds->clipboard_get(), String::utf8("a\r\nb\r\nc \u00e9"));
	// Another program reading CF_TEXT sees UTF-8 bytes.
	ASSERT_TRUE(OpenClipboard(nullptr));
	HANDLE bytes = GetClipboardData(CF_TEXT);
	ASSERT_NE(bytes, nullptr);
	EXPECT_STREQ(static_cast<const char *>(GlobalLock(bytes)), "a\r\nb\r\nc \xc3\xa9");
	GlobalUnlock(bytes);
	CloseClipboard();
	ds->clipboard_set("");
	EXPECT_EQ(ds->clipboard_get(), "");
	// Text from another program in the 8-bit format only, without its NUL.
	wm_test::set_foreign_clipboard(CF_TEXT, {'o', 'k'});
	EXPECT_EQ(ds->clipboard_get(), "ok");
}

// A device-independent bitmap as another program would put it on the clipboard.
std::vector<uint8_t> make_dib(int p_width, int p_height, int p_bits, uint32_t p_compression, uint32_t p_colours_used, const std::vector<uint32_t> &p_masks, const std::function<void(int, int, uint8_t *)> &p_pixel) {
	BITMAPINFOHEADER h = {};
	h.biSize = 40;
	h.biWidth = p_width;
	h.biHeight = p_height;
	h.biPlanes = 1;
	h.biBitCount = WORD(p_bits);
	h.biCompression = p_compression;
	h.biClrUsed = p_colours_used;
	std::vector<uint8_t> out(40);
	memcpy(out.data(), &h, 40);
	for (uint32_t m : p_masks) {
		for (int i = 0; i < 4; i++) {
			out.push_back(uint8_t(m >> (8 * i)));
		}
	}
	out.insert(out.end(), p_colours_used * 4, 0xEE); // a palette nobody uses
	int rows = p_height < 0 ? -p_height : p_height;
	int stride = ((p_width * p_bits + 31) / 32) * 4;
	size_t start = out.size();
	out.resize(start + size_t(stride) * rows, 0);
	for (int y = 0; y < rows; y++) {
		int file_row = p_height > 0 ? rows - 1 - y : y;
		for (int x = 0; x < p_width; x++) {
			p_pixel(x, y, out.data() + start + size_t(file_row) * stride + x * (p_bits / 8));
		}
	}
	return out;
}

TEST_F(DisplayServerWindowsTest, ClipboardBitmapsFromOtherProgramsAreDecodedSafely) {
	show_and_activate();
	// Pixel (x, y) is red x*40, green y*40, blue 7 in every layout.
	auto bgr = [](int x, int y, uint8_t *p) {
		p[0] = 7;
		p[1] = uint8_t(y * 40);
		p[2] = uint8_t(x * 40);
	};
	auto bgra = [&](int x, int y, uint8_t *p) {
		bgr(x, y, p);
		p[3] = 200;
	};
	struct Case {
		const char *name;
		std::vector<uint8_t> dib;
		uint8_t alpha;
	};
	const Case cases[] = {
	    {"24-bit bottom-up", make_dib(3, 2, 24, BI_RGB, 0, {}, bgr), 255},
	    {"32-bit top-down", make_dib(3, -2, 32, BI_RGB, 0, {}, bgra), 200},
	    // The masks after the header are skipped, not read as pixels.
	    {"32-bit with bit-field masks", make_dib(3, 2, 32, BI_BITFIELDS, 0, {0x00FF0000, 0x0000FF00, 0x000000FF}, bgra), 255},
	    // So is a colour table.
	    {"24-bit with a colour table", make_dib(3, 2, 24, BI_RGB, 2, {}, bgr), 255},
	};
	for (const Case &c : cases) {
		wm_test::set_foreign_clipboard(CF_DIB, c.dib);
		EXPECT_TRUE(ds->clipboard_has_image()) << c.name;
		Ref<Image> image = ds->clipboard_get_image();
		ASSERT_TRUE(image.is_valid()) << c.name;
		ASSERT_EQ(image->get_width(), 3) << c.name;
		ASSERT_EQ(image->get_height(), 2) << c.name;
		Vector<uint8_t> data = image->get_data();
		for (int y = 0; y < 2; y++) {
			for (int x = 0; x < 3; x++) {
				const uint8_t *p = data.ptr() + (y * 3 + x) * 4;
				EXPECT_EQ(p[0], x * 40) << c.name << " at " << x << "," << y;
				EXPECT_EQ(p[1], y * 40) << c.name << " at " << x << "," << y;
				EXPECT_EQ(p[2], 7) << c.name;
				EXPECT_EQ(p[3], c.alpha) << c.name;
			}
		}
	}
}

TEST_F(DisplayServerWindowsTest, ClipboardBitmapsWithLyingHeadersAreRefused) {
	show_and_activate();
	auto black = [](int, int, uint8_t *) {};
	std::vector<uint8_t> truncated = make_dib(64, 64, 32, BI_RGB, 0, {}, black);
	truncated.resize(40 + 100);
	std::vector<uint8_t> huge = make_dib(2, 2, 32, BI_RGB, 0, {}, black);
	int32_t width = 0x7FFFFFFF;
	memcpy(huge.data() + 4, &width, 4);
	std::vector<uint8_t> short_header(20, 0);
	std::vector<uint8_t> palette_past_end = make_dib(2, 2, 24, BI_RGB, 0, {}, black);
	uint32_t colours = 0x40000000;
	memcpy(palette_past_end.data() + 32, &colours, 4);
	struct Case {
		const char *name;
		std::vector<uint8_t> dib;
		std::string message;
	};
	const Case cases[] = {
	    {"rows past the block", truncated, "Clipboard bitmap is shorter than its pixel rows."},
	    {"absurd width", huge, "Clipboard bitmap has an invalid size."},
	    {"shorter than a header", short_header, "Clipboard bitmap is shorter than its header."},
	    {"colour table past the block", palette_past_end, "Clipboard bitmap is shorter than its pixel rows."},
	};
	for (const Case &c : cases) {
		wm_test::set_foreign_clipboard(CF_DIB, c.dib);
		ErrorCapture capture;
		EXPECT_TRUE(ds->clipboard_get_image().is_null()) << c.name;
		ASSERT_EQ(capture.reports.size(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
	}
}

TEST_F(DisplayServerWindowsTest, ScreensUseTheOriginOfAllMonitors) {
	wm_test::Monitor primary;
	primary.rect = {0, 0, 1920, 1080};
	primary.work = {0, 0, 1920, 1040};
	wm_test::Monitor left;
	left.rect = {-1920, 0, 0, 1080};
	left.work = left.rect;
	left.dpi = 144;
	left.refresh_rate = 144;
	wm_test::set_monitors({primary, left});
	EXPECT_EQ(ds->get_screen_count(), 2);
	EXPECT_EQ(ds->get_primary_screen(), 0);
	EXPECT_EQ(ds->screen_get_position(0), Point2i(1920, 0));
	EXPECT_EQ(ds->screen_get_position(1), Point2i(0, 0));
	EXPECT_EQ(ds->screen_get_usable_rect(0), Rect2i(1920, 0, 1920, 1040));
	EXPECT_EQ(ds->screen_get_dpi(1), 144);
	EXPECT_EQ(ds->screen_get_refresh_rate(1), 144.0f);
	EXPECT_EQ(ds->screen_get_refresh_rate(0), 60.0f);
	// Side by side: nothing below, so the expansion goes to the bottom.
	EXPECT_EQ(ds->screen_expand_offset(1), Vector2i(0, 2));
	ErrorCapture capture;
	EXPECT_EQ(ds->screen_get_dpi(3), 96);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Screen index 3 out of range [0, 1].");
	EXPECT_EQ(ds->screen_get_size(5), Size2i());
	EXPECT_EQ(capture.reports.size(), 2u);
}

TEST_F(DisplayServerWindowsTest, StackedScreensExpandToTheRight) {
	wm_test::Monitor top;
	top.rect = {0, 0, 1920, 1080};
	top.work = top.rect;
	wm_test::Monitor below;
	below.rect = {0, 1080, 1920, 2160};
	below.work = below.rect;
	wm_test::set_monitors({top, below});
	EXPECT_EQ(ds->screen_expand_offset(0), Vector2i(2, 0));
}

TEST_F(DisplayServerWindowsTest, KeyboardLayoutsAndPhysicalKeys) {
	EXPECT_EQ(ds->keyboard_get_layout_count(), 2);
	EXPECT_EQ(ds->keyboard_get_current_layout(), 0);
	ds->keyboard_set_current_layout(1);
	EXPECT_EQ(ds->keyboard_get_layout_language(ds->keyboard_get_current_layout()), "de");
	// On the German layout the physical Y key types Z.
	EXPECT_EQ(ds->keyboard_get_keycode_from_physical(Key::Y), Key::Z);
	EXPECT_EQ(ds->keyboard_get_label_from_physical(Key::Y), Key::Z);
	ds->keyboard_set_current_layout(0);
	EXPECT_EQ(ds->keyboard_get_keycode_from_physical(Key::Y), Key::Y);
}

TEST_F(DisplayServerWindowsTest, SpeechWithoutAnEngineReportsIt) {
	ErrorCapture capture;
	EXPECT_FALSE(ds->tts_is_speaking());
	EXPECT_TRUE(ds->tts_get_voices().is_empty());
	ds->tts_speak("hello", "");
	ASSERT_EQ(capture.reports.size(), 3u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.error, "Parameter \"tts\" is null.");
	}
	EXPECT_EQ(capture.reports[2].function, "tts_speak");
}

TEST_F(DisplayServerWindowsTest, FeatureTable) {
	struct Case {
		int feature;
		bool expected;
	};
	const Case cases[] = {{DisplayServer::FEATURE_SUBWINDOWS, true}, {DisplayServer::FEATURE_VIRTUAL_KEYBOARD, false}, {17, true}, {DisplayServer::FEATURE_CLIPBOARD_PRIMARY, false}, {DisplayServer::FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE, true}, {DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER, false}, {35, false}, {-1, false}};
	for (const Case &c : cases) {
		EXPECT_EQ(ds->has_feature(DisplayServer::Feature(c.feature)), c.expected) << c.feature;
	}
}

TEST_F(DisplayServerWindowsTest, DestroyingTheServerLeavesNoWindow) {
	ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(0, 0, 50, 50));
	EXPECT_EQ(wm_test::windows().size(), 2u);
	memdelete(ds);
	ds = nullptr;
	EXPECT_TRUE(wm_test::windows().empty());
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
}

TEST_F(DisplayServerWindowsTest, UnavailableDriversAlertWithWhatWasTried) {
	memdelete(ds);
	ds = nullptr;
	Error err = OK;
	DisplayServer *failed = DisplayServerWindows::create_func("vulkan", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(100, 100), DisplayServer::SCREEN_PRIMARY, 0, 0, err);
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_EQ(DisplayServerWindows::tested_drivers, 4u);
	ASSERT_NE(failed, nullptr);
	memdelete(failed);
	EXPECT_TRUE(wm_test::windows().empty());
}

} // namespace test_display_server_windows
