#include "servers/display/display_server_headless.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/variant/typed_array.h"
#include "servers/display/native_menu.h"
#include "tests/servers/display/recording_callable.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace test_display_server {

static DisplayServer *create_headless(Error &r_error) {
	const int last = DisplayServer::get_create_function_count() - 1;
	return DisplayServer::create(last, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(640, 480), 0, 2, 0, r_error);
}

static DisplayServer *create_fake(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Point2i *, const Size2i &, int, int, int64_t, Error &r_error) {
	r_error = ERR_CANT_CREATE;
	return nullptr;
}

static Vector<String> fake_drivers() {
	Vector<String> drivers;
	drivers.push_back("vulkan");
	return drivers;
}

// The registry is process-wide and never shrinks, so its whole life is one test.
TEST(DisplayServerRegistryTest, PlatformRecordsKeepRegistrationOrderAheadOfHeadless) {
	ASSERT_EQ(DisplayServer::get_create_function_count(), 1);
	EXPECT_STREQ(DisplayServer::get_create_function_name(0), "headless");
	EXPECT_EQ(to_std(DisplayServer::get_create_function_rendering_drivers(0)), std::vector<String>{"dummy"});

	DisplayServer::register_create_function("windows", &create_fake, &fake_drivers);
	DisplayServer::register_create_function("x", &create_fake, &fake_drivers);
	ASSERT_EQ(DisplayServer::get_create_function_count(), 3);
	EXPECT_STREQ(DisplayServer::get_create_function_name(0), "windows");
	EXPECT_STREQ(DisplayServer::get_create_function_name(1), "x");
	EXPECT_STREQ(DisplayServer::get_create_function_name(2), "headless");
	EXPECT_EQ(to_std(DisplayServer::get_create_function_rendering_drivers(1)), std::vector<String>{"vulkan"});

	// The create function receives the parameters and its failure stands.
	Error err = OK;
	EXPECT_EQ(DisplayServer::create(0, "vulkan", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(1, 1), 0, 2, 0, err), nullptr);
	EXPECT_EQ(err, ERR_CANT_CREATE);

	{
		ErrorCapture capture;
		err = ERR_BUG;
		EXPECT_EQ(DisplayServer::create(-1, "", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(), 0, 2, 0, err), nullptr);
		EXPECT_EQ(DisplayServer::create(3, "", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(), 0, 2, 0, err), nullptr);
		EXPECT_EQ(DisplayServer::get_create_function_name(3), nullptr);
		EXPECT_TRUE(DisplayServer::get_create_function_rendering_drivers(-1).is_empty());
		EXPECT_EQ(err, ERR_BUG); // untouched by a refused index
		ASSERT_EQ(capture.count(), 4u);
		for (const ErrorReport &report : capture.reports) {
			EXPECT_NE(report.error.find("p_index"), std::string::npos) << report.error;
			EXPECT_NE(report.error.find("server_create_count"), std::string::npos) << report.error;
		}
	}

	// Fill the registry to 64 records; the 65th is refused.
	static std::vector<std::string> names;
	for (int i = 3; i < DisplayServer::MAX_SERVERS; i++) {
		names.push_back("platform" + std::to_string(i));
	}
	for (const std::string &name : names) {
		DisplayServer::register_create_function(name.c_str(), &create_fake, &fake_drivers);
	}
	ASSERT_EQ(DisplayServer::get_create_function_count(), DisplayServer::MAX_SERVERS);
	ErrorCapture capture;
	DisplayServer::register_create_function("one too many", &create_fake, &fake_drivers);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"server_create_count == MAX_SERVERS\" is true.");
	EXPECT_EQ(DisplayServer::get_create_function_count(), DisplayServer::MAX_SERVERS);
	EXPECT_STREQ(DisplayServer::get_create_function_name(DisplayServer::MAX_SERVERS - 1), "headless");
	EXPECT_STREQ(DisplayServer::get_create_function_name(DisplayServer::MAX_SERVERS - 2), "platform63");
}

class HeadlessTest : public testing::Test {
protected:
	DisplayServer *server = nullptr;
	void SetUp() override {
		Error err = ERR_BUG;
		server = create_headless(err);
		ASSERT_NE(server, nullptr);
		EXPECT_EQ(err, OK);
	}
	void TearDown() override {
		if (server != nullptr) {
			memdelete(server);
		}
	}
};

TEST_F(HeadlessTest, AnswersAsASystemWithoutScreensOrWindows) {
	ErrorCapture capture;
	EXPECT_EQ(DisplayServer::get_singleton(), server);
	EXPECT_EQ(server->get_name(), "headless");
	EXPECT_EQ(server->get_class(), "DisplayServer");
	for (int feature = 0; feature <= DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER; feature++) {
		EXPECT_FALSE(server->has_feature(DisplayServer::Feature(feature))) << feature;
	}
	EXPECT_EQ(server->get_screen_count(), 0);
	EXPECT_EQ(server->get_primary_screen(), 0);
	EXPECT_EQ(server->screen_get_dpi(), 96);
	EXPECT_EQ(server->screen_get_scale(), 1.0f);
	EXPECT_EQ(server->screen_get_max_scale(), 1.0f);
	EXPECT_EQ(server->screen_get_refresh_rate(), -1.0f);
	EXPECT_EQ(server->screen_get_usable_rect(), Rect2i());
	EXPECT_EQ(server->get_screen_from_rect(Rect2(0, 0, 10, 10)), -1);
	EXPECT_TRUE(server->get_window_list().is_empty());
	EXPECT_EQ(server->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0), 0);
	server->show_window(0);
	server->delete_sub_window(0);
	EXPECT_EQ(server->window_get_mode(), DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_EQ(server->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	EXPECT_EQ(server->window_get_current_screen(), -1);
	EXPECT_TRUE(server->window_is_focused());
	EXPECT_FALSE(server->window_can_draw());
	EXPECT_FALSE(server->can_any_window_draw());
	EXPECT_EQ(server->mouse_get_position(), Point2i());
	EXPECT_TRUE(server->tts_get_voices().is_empty());
	EXPECT_EQ(server->dialog_show("t", "d", Vector<String>(), Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(server->dialog_input_text("t", "d", "", Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(server->file_dialog_show("t", "", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, Vector<String>(), Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(server->create_status_indicator(Ref<Texture2D>(), "", Callable()), DisplayServer::INVALID_INDICATOR_ID);
	server->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	server->clipboard_set("x");
	server->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED);
	server->cursor_set_shape(DisplayServer::CURSOR_WAIT);
	server->swap_buffers();
	server->help_set_search_callbacks(Callable(), Callable());
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(HeadlessTest, KeepsTheBaseReportsItDoesNotOverride) {
	ErrorCapture capture;
	EXPECT_EQ(server->clipboard_get(), String());
	EXPECT_EQ(int64_t(server->mouse_get_button_state()), 0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Clipboard is not supported by this display server.");
	EXPECT_EQ(capture.reports[1].message, "Mouse is not supported by this display server.");
}

TEST_F(HeadlessTest, GlobalMenusReachThePlainNativeMenu) {
	ASSERT_NE(NativeMenu::get_singleton(), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(server->global_menu_get_system_menu_roots().size(), 0);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(server->global_menu_add_item("_main", "Open"), -1);
	EXPECT_EQ(server->global_menu_get_item_count("Recent"), 0);
	ASSERT_GE(capture.count(), 2u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.error, "Global menus are not supported on this platform.");
		EXPECT_EQ(report.type, int(ERR_HANDLER_WARNING));
	}
}

TEST_F(HeadlessTest, InputEventsReachTheWindowCallback) {
	Input input; // buffers events until the display server flushes them
	// The dispatcher is installed when the server is created with Input present.
	memdelete(server);
	Error err;
	server = create_headless(err);
	auto log = std::make_shared<CallLog>();
	server->window_set_input_event_callback(recording_callable(log), 7);
	Ref<InputEventKey> key;
	key = Ref<InputEventKey>::instantiate();
	key->set_keycode(Key::A);
	key->set_pressed(true);
	Ref<InputEvent> event;
	event.reference_ptr(key.ptr());
	input.parse_input_event(event);
	EXPECT_TRUE(log->empty());
	server->process_events();
	ASSERT_EQ(log->size(), 1u);
	ASSERT_EQ((*log)[0].size(), 1u);
	EXPECT_EQ(Object::cast_to<InputEventKey>((*log)[0][0].get_validated_object()), key.ptr());

	// Deleting the server leaves Input without a dispatcher that would read it.
	memdelete(server);
	server = nullptr;
	input.parse_input_event(event);
	input.flush_buffered_events();
	EXPECT_EQ(log->size(), 1u);
}

TEST_F(HeadlessTest, DeletingTheServerFreesItsNativeMenu) {
	EXPECT_NE(NativeMenu::get_singleton(), nullptr);
	memdelete(server);
	server = nullptr;
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
}

} // namespace test_display_server
