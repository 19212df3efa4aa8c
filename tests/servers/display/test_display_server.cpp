#include "servers/display/display_server.h"

#include "core/debugger/remote_debugger.h"
#include "core/input/input.h"
#include "core/io/image.h"
#include "core/variant/typed_array.h"
#include "scene/resources/texture.h"
#include "servers/display/accessibility_driver.h"
#include "tests/servers/display/minimal_display_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_display_server {

class DroppingDisplayServer : public MinimalDisplayServer {
public:
	int dropped = 0;
	void force_process_and_drop_events() override { dropped++; }
};

TEST(DisplayServerTest, TheLiveServerDropsWindowEventsForAWaitingDebugger) {
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(RemoteDebugger::get_drop_window_events_func(), nullptr);
	{
		DroppingDisplayServer server;
		EXPECT_EQ(DisplayServer::get_singleton(), &server);
		auto drop = RemoteDebugger::get_drop_window_events_func();
		ASSERT_NE(drop, nullptr);
		drop();
		drop();
		EXPECT_EQ(server.dropped, 2);
		EXPECT_EQ(server.process_calls, 0);
	}
	// Gone with the server, so a break after shut-down reaches nothing.
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(RemoteDebugger::get_drop_window_events_func(), nullptr);
}

TEST(DisplayServerTest, ASecondServerDyingLeavesTheLiveOneInPlace) {
	MinimalDisplayServer first;
	{
		MinimalDisplayServer second;
		EXPECT_EQ(DisplayServer::get_singleton(), &second);
	}
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	// The constructor replaces: the newest server is the singleton, and the
	// one it replaced dying later leaves nothing dangling.
	MinimalDisplayServer *third = memnew(MinimalDisplayServer);
	EXPECT_EQ(DisplayServer::get_singleton(), third);
	memdelete(third);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
}

enum ReportKind {
	NONE,
	WARNING,
	ERROR,
};

struct DefaultCase {
	const char *operation;
	std::function<Variant(DisplayServer &)> call;
	ReportKind kind;
	const char *error;   // the warning text, or the error's condition
	const char *message; // the error's message
	Variant expected;
};

// The answers of the base class, through a server that overrides only
// what every display server must provide.
TEST(DisplayServerTest, BaseDefaultsAnswerWithTheirReportAndNeutralValue) {
	const char *mouse = "Mouse is not supported by this display server.";
	const char *clip = "Clipboard is not supported by this display server.";
	const char *pclip = "Primary clipboard is not supported by this display server.";
	const char *tts = "TTS is not supported by this display server.";
	const char *sub = "Sub-windows not supported by this display server.";
	const char *vsync = "Changing the V-Sync mode is not supported by this display server.";
	const char *ime = "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.";
	const char *vk = "Virtual keyboard not supported by this display server.";
	const char *emb = "Embedded process not supported by this display server.";
	const char *dlg = "Native dialogs not supported by this display server.";
	const char *sti = "Status indicator not supported by this display server.";
	const int unavailable = ERR_UNAVAILABLE;
	const DefaultCase cases[] = {
	    {"help_set_search_callbacks", [](DisplayServer &ds) { ds.help_set_search_callbacks(Callable(), Callable()); return Variant(); }, WARNING, "Native help is not supported by this display server.", "", Variant()},
	    {"tts_is_speaking", [](DisplayServer &ds) { return Variant(ds.tts_is_speaking()); }, WARNING, tts, "", false},
	    {"tts_is_paused", [](DisplayServer &ds) { return Variant(ds.tts_is_paused()); }, WARNING, tts, "", false},
	    {"tts_get_voices", [](DisplayServer &ds) { return Variant(ds.tts_get_voices().size()); }, WARNING, tts, "", 0},
	    {"tts_speak", [](DisplayServer &ds) { ds.tts_speak("hi", "v"); return Variant(); }, WARNING, tts, "", Variant()},
	    {"tts_stop", [](DisplayServer &ds) { ds.tts_stop(); return Variant(); }, WARNING, tts, "", Variant()},
	    {"is_dark_mode", [](DisplayServer &ds) { return Variant(ds.is_dark_mode()); }, NONE, "", "", false},
	    {"get_accent_color", [](DisplayServer &ds) { return Variant(ds.get_accent_color()); }, NONE, "", "", Color(0, 0, 0, 0)},
	    {"mouse_set_mode", [](DisplayServer &ds) { ds.mouse_set_mode(DisplayServer::MOUSE_MODE_HIDDEN); return Variant(); }, WARNING, mouse, "", Variant()},
	    {"mouse_get_mode", [](DisplayServer &ds) { return Variant(int(ds.mouse_get_mode())); }, NONE, "", "", int(DisplayServer::MOUSE_MODE_VISIBLE)},
	    {"mouse_set_mode_override_enabled", [](DisplayServer &ds) { ds.mouse_set_mode_override_enabled(true); return Variant(); }, WARNING, mouse, "", Variant()},
	    {"mouse_is_mode_override_enabled", [](DisplayServer &ds) { return Variant(ds.mouse_is_mode_override_enabled()); }, NONE, "", "", false},
	    {"warp_mouse", [](DisplayServer &ds) { ds.warp_mouse(Point2i(3, 4)); return Variant(); }, NONE, "", "", Variant()},
	    {"mouse_get_position", [](DisplayServer &ds) { return Variant(ds.mouse_get_position()); }, ERROR, "Method/function failed. Returning: Point2i()", mouse, Vector2i()},
	    {"mouse_get_button_state", [](DisplayServer &ds) { return Variant(int64_t(ds.mouse_get_button_state())); }, ERROR, "Method/function failed. Returning: MouseButtonMask::NONE", mouse, 0},
	    {"clipboard_set", [](DisplayServer &ds) { ds.clipboard_set("x"); return Variant(); }, WARNING, clip, "", Variant()},
	    {"clipboard_get", [](DisplayServer &ds) { return Variant(ds.clipboard_get()); }, ERROR, "Method/function failed. Returning: String()", clip, String()},
	    {"clipboard_get_image", [](DisplayServer &ds) { return Variant(ds.clipboard_get_image().is_null()); }, ERROR, "Method/function failed. Returning: Ref<Image>()", clip, true},
	    {"clipboard_has", [](DisplayServer &ds) { return Variant(ds.clipboard_has()); }, ERROR, "Method/function failed. Returning: String()", clip, false},
	    {"clipboard_has_image", [](DisplayServer &ds) { return Variant(ds.clipboard_has_image()); }, ERROR, "Method/function failed. Returning: Ref<Image>()", clip, false},
	    {"clipboard_set_primary", [](DisplayServer &ds) { ds.clipboard_set_primary("x"); return Variant(); }, WARNING, pclip, "", Variant()},
	    {"clipboard_get_primary", [](DisplayServer &ds) { return Variant(ds.clipboard_get_primary()); }, ERROR, "Method/function failed. Returning: String()", pclip, String()},
	    {"get_display_cutouts", [](DisplayServer &ds) { return Variant(ds.get_display_cutouts().size()); }, NONE, "", "", 0},
	    {"get_display_safe_area", [](DisplayServer &ds) { return Variant(ds.get_display_safe_area()); }, NONE, "", "", Rect2i(1, 2, 3, 4)},
	    {"screen_get_pixel", [](DisplayServer &ds) { return Variant(ds.screen_get_pixel(Point2i())); }, NONE, "", "", Color(0, 0, 0, 1)},
	    {"screen_set_orientation", [](DisplayServer &ds) { ds.screen_set_orientation(DisplayServer::SCREEN_PORTRAIT); return Variant(); }, WARNING, "Orientation not supported by this display server.", "", Variant()},
	    {"screen_get_orientation", [](DisplayServer &ds) { return Variant(int(ds.screen_get_orientation())); }, NONE, "", "", int(DisplayServer::SCREEN_LANDSCAPE)},
	    {"screen_set_keep_on", [](DisplayServer &ds) { ds.screen_set_keep_on(true); return Variant(); }, WARNING, "Keeping screen on not supported by this display server.", "", Variant()},
	    {"create_sub_window", [](DisplayServer &ds) { return Variant(ds.create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0)); }, ERROR, "Method/function failed. Returning: INVALID_WINDOW_ID", sub, -1},
	    {"show_window", [](DisplayServer &ds) { ds.show_window(1); return Variant(); }, ERROR, "Method/function failed.", sub, Variant()},
	    {"delete_sub_window", [](DisplayServer &ds) { ds.delete_sub_window(1); return Variant(); }, ERROR, "Method/function failed.", sub, Variant()},
	    {"window_get_active_popup", [](DisplayServer &ds) { return Variant(ds.window_get_active_popup()); }, NONE, "", "", -1},
	    {"window_get_native_handle", [](DisplayServer &ds) { return Variant(ds.window_get_native_handle(DisplayServer::WINDOW_HANDLE)); }, WARNING, "Native handle not supported by this display server.", "", 0},
	    {"window_set_mouse_passthrough", [](DisplayServer &ds) { ds.window_set_mouse_passthrough(Vector<Vector2>()); return Variant(); }, ERROR, "Method/function failed.", "Mouse passthrough not supported by this display server.", Variant()},
	    {"window_get_scale", [](DisplayServer &ds) { return Variant(ds.window_get_scale()); }, NONE, "", "", 2.0},
	    {"window_set_vsync_mode", [](DisplayServer &ds) { ds.window_set_vsync_mode(DisplayServer::VSYNC_DISABLED); return Variant(); }, WARNING, vsync, "", Variant()},
	    {"window_get_vsync_mode", [](DisplayServer &ds) { return Variant(int(ds.window_get_vsync_mode())); }, WARNING, vsync, "", int(DisplayServer::VSYNC_ENABLED)},
	    {"get_focused_window", [](DisplayServer &ds) { return Variant(ds.get_focused_window()); }, NONE, "", "", 0},
	    {"window_set_ime_active", [](DisplayServer &ds) { ds.window_set_ime_active(true); return Variant(); }, WARNING, "IME not supported by this display server.", "", Variant()},
	    {"accessibility_should_increase_contrast", [](DisplayServer &ds) { return Variant(ds.accessibility_should_increase_contrast()); }, NONE, "", "", -1},
	    {"accessibility_create_element", [](DisplayServer &ds) { return Variant(ds.accessibility_create_element(0, DisplayServer::ROLE_BUTTON)); }, NONE, "", "", RID()},
	    {"accessibility_has_element", [](DisplayServer &ds) { return Variant(ds.accessibility_has_element(RID())); }, NONE, "", "", false},
	    {"ime_get_selection", [](DisplayServer &ds) { return Variant(ds.ime_get_selection()); }, ERROR, "Method/function failed. Returning: Point2i()", ime, Vector2i()},
	    {"ime_get_text", [](DisplayServer &ds) { return Variant(ds.ime_get_text()); }, ERROR, "Method/function failed. Returning: String()", ime, String()},
	    {"virtual_keyboard_show", [](DisplayServer &ds) { ds.virtual_keyboard_show("t"); return Variant(); }, WARNING, vk, "", Variant()},
	    {"virtual_keyboard_get_height", [](DisplayServer &ds) { return Variant(ds.virtual_keyboard_get_height()); }, WARNING, vk, "", 0},
	    {"has_hardware_keyboard", [](DisplayServer &ds) { return Variant(ds.has_hardware_keyboard()); }, NONE, "", "", true},
	    {"cursor_set_shape", [](DisplayServer &ds) { ds.cursor_set_shape(DisplayServer::CURSOR_WAIT); return Variant(); }, WARNING, "Cursor shape not supported by this display server.", "", Variant()},
	    {"cursor_get_shape", [](DisplayServer &ds) { return Variant(int(ds.cursor_get_shape())); }, NONE, "", "", int(DisplayServer::CURSOR_ARROW)},
	    {"cursor_set_custom_image", [](DisplayServer &ds) { ds.cursor_set_custom_image(Ref<Resource>()); return Variant(); }, WARNING, "Custom cursor shape not supported by this display server.", "", Variant()},
	    {"embed_process", [](DisplayServer &ds) { return Variant(int(ds.embed_process(0, 1, Rect2i(), true, true))); }, WARNING, emb, "", unavailable},
	    {"get_focused_process_id", [](DisplayServer &ds) { return Variant(ds.get_focused_process_id()); }, WARNING, emb, "", 0},
	    {"dialog_show", [](DisplayServer &ds) { return Variant(int(ds.dialog_show("t", "d", Vector<String>(), Callable()))); }, WARNING, dlg, "", unavailable},
	    {"file_dialog_show", [](DisplayServer &ds) { return Variant(int(ds.file_dialog_show("t", "", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), Callable()))); }, WARNING, dlg, "", unavailable},
	    {"keyboard_get_current_layout", [](DisplayServer &ds) { return Variant(ds.keyboard_get_current_layout()); }, NONE, "", "", -1},
	    {"keyboard_get_layout_name", [](DisplayServer &ds) { return Variant(ds.keyboard_get_layout_name(0)); }, NONE, "", "", String("Not supported")},
	    {"keyboard_get_keycode_from_physical", [](DisplayServer &ds) { return Variant(int64_t(ds.keyboard_get_keycode_from_physical(Key::A))); }, ERROR, "Method/function failed. Returning: p_keycode", "Not supported by this display server.", int64_t(Key::A)},
	    {"keyboard_get_label_from_physical", [](DisplayServer &ds) { return Variant(int64_t(ds.keyboard_get_label_from_physical(Key::Q))); }, ERROR, "Method/function failed. Returning: p_keycode", "Not supported by this display server.", int64_t(Key::Q)},
	    {"tablet_get_driver_count", [](DisplayServer &ds) { return Variant(ds.tablet_get_driver_count()); }, NONE, "", "", 1},
	    {"tablet_get_driver_name", [](DisplayServer &ds) { return Variant(ds.tablet_get_driver_name(5)); }, NONE, "", "", String("default")},
	    {"release_rendering_thread", [](DisplayServer &ds) { ds.release_rendering_thread(); return Variant(); }, WARNING, "Rendering thread not supported by this display server.", "", Variant()},
	    {"swap_buffers", [](DisplayServer &ds) { ds.swap_buffers(); return Variant(); }, WARNING, "Swap buffers not supported by this display server.", "", Variant()},
	    {"set_icon", [](DisplayServer &ds) { ds.set_icon(Ref<Image>()); return Variant(); }, WARNING, "Icon not supported by this display server.", "", Variant()},
	    {"create_status_indicator", [](DisplayServer &ds) { return Variant(ds.create_status_indicator(Ref<Texture2D>(), "", Callable())); }, WARNING, sti, "", -1},
	    {"status_indicator_get_rect", [](DisplayServer &ds) { return Variant(ds.status_indicator_get_rect(0)); }, WARNING, sti, "", Rect2()},
	    {"is_window_transparency_available", [](DisplayServer &ds) { return Variant(ds.is_window_transparency_available()); }, NONE, "", "", false},
	};
	MinimalDisplayServer server;
	server.screens = {Rect2i(0, 0, 10, 10), Rect2i(10, 0, 10, 10)};
	server.scales = {1.0f, 2.0f};
	for (const DefaultCase &c : cases) {
		SCOPED_TRACE(c.operation);
		ErrorCapture capture;
		const Variant result = c.call(server);
		EXPECT_EQ(result, c.expected);
		if (c.kind == NONE) {
			EXPECT_EQ(capture.count(), 0u);
			continue;
		}
		ASSERT_EQ(capture.count(), 1u);
		const ErrorReport &report = capture.reports[0];
		EXPECT_EQ(report.type, c.kind == WARNING ? int(ERR_HANDLER_WARNING) : int(ERR_HANDLER_ERROR));
		EXPECT_EQ(report.error, c.error);
		EXPECT_EQ(report.message, c.message);
		// The operation of the base names itself and the display server's file.
		EXPECT_EQ(report.file, "servers/display/display_server.cpp");
		if (std::string(c.operation) != "clipboard_has" && std::string(c.operation) != "clipboard_has_image") {
			EXPECT_EQ(report.function, c.operation);
		}
	}
}

TEST(DisplayServerTest, DerivedAnswersComeFromTheRequiredOperations) {
	MinimalDisplayServer server;
	server.primary = 3;
	EXPECT_EQ(server.get_keyboard_focus_screen(), 3);
	EXPECT_EQ(server.screen_get_max_scale(), 1.0f);
	server.screens = {Rect2i(), Rect2i(), Rect2i()};
	server.scales = {0.5f, 1.5f, 1.25f};
	EXPECT_EQ(server.screen_get_max_scale(), 1.5f);
	server.scales = {0.5f, 0.75f, 0.25f};
	EXPECT_EQ(server.screen_get_max_scale(), 1.0f);
}

TEST(DisplayServerTest, ScreenOfARectangleIsTheOneWithTheLargestOverlap) {
	struct Case {
		const char *name;
		std::vector<Rect2i> screens;
		Rect2 rect;
		int expected;
	} cases[] = {
	    {"no screens", {}, Rect2(0, 0, 10, 10), -1},
	    {"inside the second", {Rect2i(0, 0, 100, 100), Rect2i(100, 0, 100, 100)}, Rect2(120, 10, 10, 10), 1},
	    {"touching along an edge only", {Rect2i(0, 0, 100, 100)}, Rect2(100, 0, 10, 10), -1},
	    {"split evenly keeps the first", {Rect2i(0, 0, 100, 100), Rect2i(100, 0, 100, 100)}, Rect2(90, 0, 20, 10), 0},
	    {"more on the second", {Rect2i(0, 0, 100, 100), Rect2i(100, 0, 100, 100)}, Rect2(95, 0, 20, 10), 1},
	    {"outside every screen", {Rect2i(0, 0, 100, 100)}, Rect2(-50, -50, 10, 10), -1},
	    // Position and size truncate toward zero separately: 99.9 + 0.9 covers nothing.
	    {"fractions truncate", {Rect2i(0, 0, 100, 100)}, Rect2(99.9f, 0, 0.9f, 10), -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MinimalDisplayServer server;
		server.screens = c.screens;
		EXPECT_EQ(server.get_screen_from_rect(c.rect), c.expected);
	}
}

TEST(DisplayServerTest, AdditionalOutputsKeepOrderWithoutDuplicates) {
	MinimalDisplayServer server;
	Object a, b, c;
	EXPECT_FALSE(server.has_additional_outputs());
	server.register_additional_output(&a);
	server.register_additional_output(&a);
	server.unregister_additional_output(&a);
	EXPECT_FALSE(server.has_additional_outputs());
	server.unregister_additional_output(&b); // never registered: nothing changes
	server.register_additional_output(&a);
	server.register_additional_output(&b);
	server.register_additional_output(&c);
	server.unregister_additional_output(&b);
	EXPECT_TRUE(server.has_additional_outputs());
	server.unregister_additional_output(&a);
	EXPECT_TRUE(server.has_additional_outputs());
	server.unregister_additional_output(&c);
	EXPECT_FALSE(server.has_additional_outputs());
}

TEST(DisplayServerTest, WindowClearColorOverride) {
	Color color(0.1f, 0.2f, 0.3f, 1.0f);
	DisplayServer::set_window_clear_color_override(false, Color());
	EXPECT_FALSE(DisplayServer::get_window_clear_color(color));
	EXPECT_EQ(color, Color(0.1f, 0.2f, 0.3f, 1.0f)); // left unchanged
	DisplayServer::set_window_clear_color_override(true, Color(1, 0, 0, 1));
	EXPECT_TRUE(DisplayServer::get_window_clear_color(color));
	EXPECT_EQ(color, Color(1, 0, 0, 1));
	DisplayServer::set_window_clear_color_override(false, Color());
}

// The hooks Input calls outlive any one display server.
class HookedDisplayServer : public MinimalDisplayServer {
public:
	MouseMode mode = MOUSE_MODE_VISIBLE;
	Point2i warped;
	CursorShape custom_shape = CURSOR_MAX;
	Vector2 hotspot;
	void mouse_set_mode(MouseMode p_mode) override { mode = p_mode; }
	MouseMode mouse_get_mode() const override { return mode; }
	void warp_mouse(const Point2i &p_position) override { warped = p_position; }
	CursorShape cursor_get_shape() const override { return CURSOR_IBEAM; }
	void cursor_set_custom_image(const Ref<Resource> &, CursorShape p_shape, const Vector2 &p_hotspot) override {
		custom_shape = p_shape;
		hotspot = p_hotspot;
	}
};

TEST(DisplayServerTest, InputHooksReachTheCurrentServerAndNothingAfterIt) {
	{
		HookedDisplayServer server;
		ASSERT_NE(Input::mouse_mode_setter, nullptr);
		Input::mouse_mode_setter(Input::MOUSE_MODE_CAPTURED);
		EXPECT_EQ(server.mode, DisplayServer::MOUSE_MODE_CAPTURED);
		EXPECT_EQ(Input::mouse_mode_getter(), Input::MOUSE_MODE_CAPTURED);
		Input::mouse_warper(Vector2(3.9f, -2.7f));
		EXPECT_EQ(server.warped, Point2i(3, -2));
		EXPECT_EQ(Input::cursor_shape_getter(), Input::CURSOR_IBEAM);
		Input::custom_cursor_setter(Ref<Resource>(), Input::CURSOR_HELP, Vector2(1, 2));
		EXPECT_EQ(server.custom_shape, DisplayServer::CURSOR_HELP);
		EXPECT_EQ(server.hotspot, Vector2(1, 2));
	}
	// With the server gone the hooks answer neutrally instead of reading it.
	ErrorCapture capture;
	Input::mouse_mode_setter(Input::MOUSE_MODE_HIDDEN);
	Input::mouse_warper(Vector2(1, 1));
	Input::custom_cursor_setter(Ref<Resource>(), Input::CURSOR_ARROW, Vector2());
	EXPECT_EQ(Input::mouse_mode_getter(), Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(Input::cursor_shape_getter(), Input::CURSOR_ARROW);
	EXPECT_EQ(capture.count(), 0u);
}

// A driver that records what reaches it.
class RecordingDriver : public AccessibilityDriver {
public:
	RID created;
	std::vector<std::string> calls;
	RID accessibility_create_sub_element(const RID &p_parent_rid, AccessibilityRole p_role, int p_insert_pos) override {
		calls.push_back("sub " + std::to_string(p_parent_rid.get_id()) + " " + std::to_string(int(p_role)) + " " + std::to_string(p_insert_pos));
		return created;
	}
	void accessibility_update_set_num_range(const RID &, double p_min, double p_max) override {
		calls.push_back("range " + std::to_string(p_min) + " " + std::to_string(p_max));
	}
	bool accessibility_has_element(const RID &p_id) const override { return p_id == created; }
};

class DriverDisplayServer : public MinimalDisplayServer {
public:
	void set_driver(AccessibilityDriver *p_driver) { accessibility_driver = p_driver; }
};

TEST(DisplayServerTest, AccessibilityOperationsForwardToTheDriver) {
	DriverDisplayServer server;
	RecordingDriver driver;
	driver.created = RID::from_uint64(77);
	EXPECT_EQ(server.accessibility_create_sub_element(RID::from_uint64(5), DisplayServer::ROLE_LIST), RID());
	server.set_driver(&driver);
	EXPECT_EQ(server.accessibility_create_sub_element(RID::from_uint64(5), DisplayServer::ROLE_LIST), driver.created);
	server.accessibility_update_set_num_range(driver.created, 0.25, 1e10);
	EXPECT_TRUE(server.accessibility_has_element(driver.created));
	EXPECT_FALSE(server.accessibility_has_element(RID::from_uint64(1)));
	ASSERT_EQ(driver.calls.size(), 2u);
	EXPECT_EQ(driver.calls[0], "sub 5 29 -1");
	EXPECT_EQ(driver.calls[1], "range 0.250000 10000000000.000000");
}

} // namespace test_display_server
