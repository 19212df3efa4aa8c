#pragma once

// A display server that implements only the operations every display server
// must provide, so every other call reaches the base defaults. Screens are
// a list of rectangles the test sets.

#include "servers/display/display_server.h"

#include "core/variant/typed_array.h"

#include <vector>

namespace test_display_server {

class MinimalDisplayServer : public DisplayServer {
public:
	std::vector<Rect2i> screens;
	std::vector<float> scales;
	int primary = 0;
	int process_calls = 0;

	bool has_feature(Feature) const override { return false; }
	String get_name() const override { return "minimal"; }
	int get_screen_count() const override { return int(screens.size()); }
	int get_primary_screen() const override { return primary; }
	Point2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return p_screen >= 0 && p_screen < int(screens.size()) ? screens[p_screen].position : Point2i(); }
	Size2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return p_screen >= 0 && p_screen < int(screens.size()) ? screens[p_screen].size : Size2i(); }
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return p_screen == SCREEN_OF_MAIN_WINDOW ? Rect2i(1, 2, 3, 4) : Rect2i(); }
	int screen_get_dpi(int = SCREEN_OF_MAIN_WINDOW) const override { return 72; }
	float screen_get_scale(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return p_screen >= 0 && p_screen < int(scales.size()) ? scales[p_screen] : 1.0f; }
	float screen_get_refresh_rate(int = SCREEN_OF_MAIN_WINDOW) const override { return 60.0f; }
	Vector<int32_t> get_window_list() const override { return Vector<int32_t>(); }
	WindowID get_window_at_screen_position(const Point2i &) const override { return INVALID_WINDOW_ID; }
	void window_attach_instance_id(ObjectID, WindowID = MAIN_WINDOW_ID) override {}
	ObjectID window_get_attached_instance_id(WindowID = MAIN_WINDOW_ID) const override { return ObjectID(); }
	void window_set_rect_changed_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_window_event_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_input_event_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_input_text_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_drop_files_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_title(const String &, WindowID = MAIN_WINDOW_ID) override {}
	int window_get_current_screen(WindowID = MAIN_WINDOW_ID) const override { return 1; }
	void window_set_current_screen(int, WindowID = MAIN_WINDOW_ID) override {}
	Point2i window_get_position(WindowID = MAIN_WINDOW_ID) const override { return Point2i(); }
	Point2i window_get_position_with_decorations(WindowID = MAIN_WINDOW_ID) const override { return Point2i(); }
	void window_set_position(const Point2i &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_transient(WindowID, WindowID) override {}
	void window_set_max_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_max_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_min_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_min_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	Size2i window_get_size_with_decorations(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_mode(WindowMode, WindowID = MAIN_WINDOW_ID) override {}
	WindowMode window_get_mode(WindowID = MAIN_WINDOW_ID) const override { return WINDOW_MODE_WINDOWED; }
	bool window_is_maximize_allowed(WindowID = MAIN_WINDOW_ID) const override { return true; }
	void window_set_flag(WindowFlags, bool, WindowID = MAIN_WINDOW_ID) override {}
	bool window_get_flag(WindowFlags, WindowID = MAIN_WINDOW_ID) const override { return false; }
	void window_request_attention(WindowID = MAIN_WINDOW_ID) override {}
	void window_move_to_foreground(WindowID = MAIN_WINDOW_ID) override {}
	bool window_is_focused(WindowID = MAIN_WINDOW_ID) const override { return true; }
	bool window_can_draw(WindowID = MAIN_WINDOW_ID) const override { return true; }
	bool can_any_window_draw() const override { return true; }
	void process_events() override { process_calls++; }
};

} // namespace test_display_server
