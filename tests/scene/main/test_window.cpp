#include "scene/main/window.h"

#include "core/input/input_event.h"
#include "servers/display/display_server_headless.h"
#include "tests/scene/scene_test_utils.h"

#include <map>

namespace {

// A display server that hands out window ids, keeps each window's mode,
// flags and callbacks, and logs the window calls a test follows.
class RecordingDisplay : public DisplayServerHeadless {
public:
	struct Native {
		WindowMode mode = WINDOW_MODE_WINDOWED;
		uint32_t flags = 0;
		Rect2i rect;
		String title;
		Callable event_callback;
		Callable input_callback;
		Callable rect_callback;
	};
	std::map<WindowID, Native> windows;
	std::vector<std::string> log;
	WindowID next_id = 1;

	RecordingDisplay() {
		windows[MAIN_WINDOW_ID].rect = Rect2i(10, 20, 640, 480);
	}
	bool has_feature(Feature p_feature) const override { return p_feature == FEATURE_SUBWINDOWS; }
	Point2i screen_get_position(int) const override { return Point2i(0, 0); }
	Size2i screen_get_size(int p_screen) const override { return p_screen == SCREEN_PRIMARY ? Size2i(1001, 600) : Size2i(800, 600); }
	WindowID create_sub_window(WindowMode p_mode, VSyncMode, uint32_t p_flags, const Rect2i &p_rect, bool, WindowID) override {
		const WindowID id = next_id++;
		Native &n = windows[id];
		n.mode = p_mode;
		n.flags = p_flags;
		n.rect = p_rect;
		log.push_back("create:" + std::to_string(id) + ":" + std::to_string(p_rect.position.x) + "," + std::to_string(p_rect.position.y) + ":flags=" + std::to_string(p_flags));
		return id;
	}
	void show_window(WindowID p_id) override { log.push_back("show:" + std::to_string(p_id)); }
	void delete_sub_window(WindowID p_id) override {
		log.push_back("delete:" + std::to_string(p_id));
		windows.erase(p_id);
	}
	void window_set_title(const String &p_title, WindowID p_window) override {
		windows[p_window].title = p_title;
		log.push_back("title:" + std::to_string(p_window) + ":" + u8(p_title));
	}
	void window_set_mode(WindowMode p_mode, WindowID p_window) override { windows[p_window].mode = p_mode; }
	WindowMode window_get_mode(WindowID p_window) const override { return windows.at(p_window).mode; }
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) override {
		uint32_t &f = windows[p_window].flags;
		f = p_enabled ? (f | (1u << p_flag)) : (f & ~(1u << p_flag));
	}
	bool window_get_flag(WindowFlags p_flag, WindowID p_window) const override { return windows.at(p_window).flags & (1u << p_flag); }
	Point2i window_get_position(WindowID p_window) const override { return windows.at(p_window).rect.position; }
	Size2i window_get_size(WindowID p_window) const override { return windows.at(p_window).rect.size; }
	void window_set_window_event_callback(const Callable &p_callable, WindowID p_window) override { windows[p_window].event_callback = p_callable; }
	void window_set_input_event_callback(const Callable &p_callable, WindowID p_window) override { windows[p_window].input_callback = p_callable; }
	void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window) override { windows[p_window].rect_callback = p_callable; }

	// Copies: the window may delete its native window from the callback.
	void send_event(WindowID p_window, WindowEvent p_event) {
		const Callable callback = windows[p_window].event_callback;
		callback.call(int(p_event));
	}
	void send_input(WindowID p_window, const Ref<InputEvent> &p_event) {
		const Callable callback = windows[p_window].input_callback;
		callback.call(p_event);
	}
};

// Logs window signals.
class SignalSink : public Object {
	VNCLASS(SignalSink, Object);

public:
	std::vector<std::string> heard;
	void on(const String &p_what) { heard.push_back(u8(p_what)); }
	void on_event(const Ref<InputEvent> &, const String &p_what) { heard.push_back(u8(p_what)); }

protected:
	static void _bind_methods() {}
};

class WindowTest : public testing::Test {
protected:
	RecordingDisplay *display = nullptr;
	SceneTree *tree = nullptr;

	void SetUp() override {
		display = memnew(RecordingDisplay);
		tree = memnew(SceneTree);
		tree->initialize();
	}
	void TearDown() override {
		memdelete(tree);
		memdelete(display);
	}
	Window *root() { return tree->get_root(); }
	Window *add_window(bool p_visible = true) {
		Window *w = memnew(Window);
		w->set_name("Sub");
		w->set_visible(p_visible);
		root()->add_child(w);
		return w;
	}
};

TEST_F(WindowTest, TheRootAdoptsTheMainWindow) {
	EXPECT_EQ(root()->get_window_id(), 0);
	EXPECT_EQ(root()->get_position(), Point2i(10, 20));
	EXPECT_EQ(root()->get_size(), Size2i(640, 480));
	EXPECT_EQ(Window::get_focused_window(), root());
	EXPECT_EQ(display->window_get_attached_instance_id(0), ObjectID());
	ErrorCapture capture;
	root()->hide();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"get_parent()\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Can't change visibility of main window.");
	EXPECT_TRUE(root()->is_visible());
	// The main window ignores the native preference.
	root()->set_force_native(true);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(WindowTest, HidingAndShowingRecreatesTheNativeWindowWithItsState) {
	Window *w = add_window();
	const int first = int(w->get_window_id());
	ASSERT_GT(first, 0);
	// Changed by the user on the native window, read back before it goes.
	display->windows[first].mode = DisplayServer::WINDOW_MODE_MAXIMIZED;
	display->windows[first].flags = 1u << Window::FLAG_BORDERLESS;
	w->hide();
	EXPECT_EQ(w->get_window_id(), -1);
	EXPECT_EQ(display->windows.count(first), 0u);
	EXPECT_EQ(w->get_mode(), Window::MODE_MAXIMIZED);
	EXPECT_TRUE(w->get_flag(Window::FLAG_BORDERLESS));
	w->show();
	const int second = int(w->get_window_id());
	EXPECT_NE(second, first);
	EXPECT_EQ(display->windows[second].mode, DisplayServer::WINDOW_MODE_MAXIMIZED);
	EXPECT_EQ(display->windows[second].flags, 1u << Window::FLAG_BORDERLESS);
	memdelete(w);
	EXPECT_EQ(display->windows.count(second), 0u);
}

TEST_F(WindowTest, InitialPositionCentresOnTheChosenScreen) {
	Window *w = memnew(Window);
	w->set_initial_position(Window::WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN);
	display->log.clear();
	root()->add_child(w);
	// (1001 - 100) / 2 = 450 with integer halving.
	EXPECT_EQ(display->log[0], "create:1:450,250:flags=0");
}

TEST_F(WindowTest, WindowEventsBecomeNotificationsAndSignals) {
	Window *w = add_window();
	const int id = int(w->get_window_id());
	SignalSink sink;
	const char *const names[] = {"focus_entered", "focus_exited", "close_requested", "go_back_requested", "titlebar_changed"};
	for (const char *name : names) {
		w->connect(name, callable_mp(&sink, &SignalSink::on).bind(String(name)));
	}
	display->send_event(id, DisplayServer::WINDOW_EVENT_FOCUS_IN);
	EXPECT_EQ(Window::get_focused_window(), w);
	// Focus out of another window leaves the focused window alone.
	display->send_event(0, DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	EXPECT_EQ(Window::get_focused_window(), w);
	display->send_event(id, DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	EXPECT_EQ(Window::get_focused_window(), nullptr);
	display->send_event(id, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	display->send_event(id, DisplayServer::WINDOW_EVENT_GO_BACK_REQUEST);
	display->send_event(id, DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE);
	// With an exclusive child a close request is ignored.
	Window other;
	w->_set_exclusive_child(&other);
	display->send_event(id, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	w->_set_exclusive_child(nullptr);
	EXPECT_EQ(sink.heard, (std::vector<std::string>{"focus_entered", "focus_exited", "close_requested", "go_back_requested", "titlebar_changed"}));
	display->send_event(id, DisplayServer::WINDOW_EVENT_FORCE_CLOSE);
	EXPECT_FALSE(w->is_visible());
}

TEST_F(WindowTest, TheRootsCloseRequestEndsTheMainLoop) {
	display->send_event(0, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_TRUE(tree->process(0.016));
}

TEST_F(WindowTest, InputReachesTheViewportAndInternalEventsStayQuiet) {
	Window *w = add_window();
	const int id = int(w->get_window_id());
	SignalSink sink;
	w->connect("window_input", callable_mp(&sink, &SignalSink::on_event).bind(String("window_input")));
	w->connect("nonclient_window_input", callable_mp(&sink, &SignalSink::on_event).bind(String("nonclient")));
	Ref<InputEventMouseButton> click = Ref<InputEventMouseButton>::instantiate();
	click->set_position(Vector2(5, 5));
	const Ref<InputEvent> event(click.ptr());
	const uint64_t before = w->get_processed_events_count();
	display->send_input(id, event);
	EXPECT_EQ(w->get_processed_events_count(), before + 1);
	click->set_device(InputEvent::DEVICE_ID_INTERNAL);
	display->send_input(id, event);
	EXPECT_EQ(w->get_processed_events_count(), before + 2);
	EXPECT_EQ(sink.heard, (std::vector<std::string>{"window_input"}));

	// An exclusive child blocks input, apart from the non-client area.
	Window other;
	w->_set_exclusive_child(&other);
	w->set_nonclient_area(Rect2i(0, 0, 10, 10));
	click->set_device(0);
	display->send_input(id, event);
	click->set_position(Vector2(20, 5));
	display->send_input(id, event);
	w->_set_exclusive_child(nullptr);
	EXPECT_EQ(w->get_processed_events_count(), before + 2);
	EXPECT_EQ(sink.heard, (std::vector<std::string>{"window_input", "nonclient"}));
}

TEST_F(WindowTest, FlagsOutsideTheirRangeAreRefused) {
	Window *w = add_window();
	ErrorCapture capture;
	w->set_flag(Window::FLAG_MAX, true);
	EXPECT_FALSE(w->get_flag(Window::Flags(-1)));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Index p_flag = 13 is out of bounds (FLAG_MAX = 13).");
	EXPECT_EQ(capture.reports[1].error, "Index p_flag = -1 is out of bounds (FLAG_MAX = 13).");
}

TEST_F(WindowTest, ForceNativeCannotChangeWhileShown) {
	Window *w = add_window();
	ErrorCapture capture;
	w->set_force_native(true);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Can't change \"force_native\" while a window is displayed. Consider hiding window before changing this value.");
	EXPECT_FALSE(w->get_force_native());
}

TEST_F(WindowTest, TitlesOutsideTheTreeStayOffTheDisplay) {
	Window outside;
	SignalSink sink;
	outside.connect("title_changed", callable_mp(&sink, &SignalSink::on).bind(String("title_changed")));
	display->log.clear();
	outside.set_title("Hello");
	EXPECT_EQ(sink.heard.size(), 1u);
	EXPECT_EQ(outside.get_displayed_title(), "Hello");
	EXPECT_TRUE(display->log.empty());
}

TEST_F(WindowTest, EmbeddedWindowsCentreInsideTheirEmbedder) {
	root()->set_embedding_subwindows(true);
	root()->_set_size(Size2i(640, 480));
	Window *w = memnew(Window);
	w->set_initial_position(Window::WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN);
	display->log.clear();
	root()->add_child(w);
	EXPECT_TRUE(w->is_embedded());
	EXPECT_EQ(w->get_window_id(), 0);
	EXPECT_EQ(w->get_position(), Point2i(270, 190));
	EXPECT_TRUE(display->log.empty());
}

} // namespace

namespace {

TEST(WindowSizeTest, LimitsClampAndAMaximumBelowTheMinimumIsIgnored) {
	Window w;
	w.set_min_size(Size2i(-5, 10));
	EXPECT_EQ(w.get_min_size(), Size2i(0, 10));
	w.set_min_size(Size2i(200, 150));
	w.reset_size();
	EXPECT_EQ(w.get_size(), Size2i(200, 150));
	w.set_max_size(Size2i(100, 100));
	EXPECT_EQ(w.get_max_size(), Size2i(100, 100));
	EXPECT_EQ(w.get_effective_max_size(), Size2i(16384, 16384));
	w.set_max_size(Size2i(300, 300));
	EXPECT_EQ(w.get_effective_max_size(), Size2i(300, 300));
	w.set_size(Size2i(1000, 1000));
	EXPECT_EQ(w.get_size(), Size2i(300, 300));
}

TEST(WindowSizeTest, ContentScaleMapsTheDesignSizeOntoTheWindow) {
	struct Case {
		const char *what;
		Size2i window;
		Size2i design;
		Window::ContentScaleMode mode;
		Window::ContentScaleAspect aspect;
		Window::ContentScaleStretch stretch;
		float factor;
		Size2i render;
		Rect2i attach;
		Size2 scale;
		Size2 override_2d;
	};
	const Case cases[] = {
	    {"viewport keep", {1920, 1080}, {1280, 720}, Window::CONTENT_SCALE_MODE_VIEWPORT, Window::CONTENT_SCALE_ASPECT_KEEP, Window::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, {1280, 720}, {0, 0, 1920, 1080}, {1.5, 1.5}, {0, 0}},
	    {"viewport keep, wider", {2000, 1080}, {1280, 720}, Window::CONTENT_SCALE_MODE_VIEWPORT, Window::CONTENT_SCALE_ASPECT_KEEP, Window::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, {1280, 720}, {40, 0, 1920, 1080}, {1.5, 1.5}, {0, 0}},
	    {"integer stretch", {1000, 1000}, {300, 200}, Window::CONTENT_SCALE_MODE_VIEWPORT, Window::CONTENT_SCALE_ASPECT_IGNORE, Window::CONTENT_SCALE_STRETCH_INTEGER, 1, {300, 200}, {50, 200, 900, 600}, {3, 3}, {0, 0}},
	    {"canvas items", {1280, 720}, {640, 360}, Window::CONTENT_SCALE_MODE_CANVAS_ITEMS, Window::CONTENT_SCALE_ASPECT_IGNORE, Window::CONTENT_SCALE_STRETCH_FRACTIONAL, 2, {1280, 720}, {0, 0, 1280, 720}, {1, 1}, {320, 180}},
	    {"zero design is disabled", {800, 600}, {0, 360}, Window::CONTENT_SCALE_MODE_VIEWPORT, Window::CONTENT_SCALE_ASPECT_KEEP, Window::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, {800, 600}, {0, 0, 800, 600}, {1, 1}, {800, 600}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Window w;
		w.set_size(c.window);
		w.set_content_scale_factor(c.factor);
		w.set_content_scale_mode(c.mode);
		w.set_content_scale_aspect(c.aspect);
		w.set_content_scale_stretch(c.stretch);
		w.set_content_scale_size(c.design);
		EXPECT_EQ(w._get_size(), c.render);
		EXPECT_EQ(w.get_attach_rect(), c.attach);
		EXPECT_TRUE(w.get_stretch_transform().get_scale().is_equal_approx(c.scale));
		EXPECT_EQ(w.get_size_2d_override(), c.override_2d);
	}
}

TEST(WindowSizeTest, ContentScaleChecksItsArguments) {
	Window w;
	ErrorCapture capture;
	w.set_content_scale_size(Size2i(-1, 5));
	w.set_content_scale_size(Size2i(5, -1));
	w.set_content_scale_factor(0);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"p_size.x < 0\" is true.", "Condition \"p_size.y < 0\" is true.", "Condition \"p_factor <= 0\" is true."}));
	// Integer stretch floors the factor and keeps the floored value.
	w.set_content_scale_factor(1.5f);
	w.set_content_scale_stretch(Window::CONTENT_SCALE_STRETCH_INTEGER);
	EXPECT_EQ(w.get_content_scale_factor(), 1.0f);
}

} // namespace
