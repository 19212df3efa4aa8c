#pragma once

// Window: a viewport shown in a window of its own, native or embedded in an
// ancestor viewport. This is the part the viewports and nodes rely on; the
// display-server window behind it comes with the window's own work.

#include "scene/main/viewport.h"

class Window : public Viewport {
	VNCLASS(Window, Viewport);

	int64_t window_id = -1;
	bool visible = true;
	bool force_native = false;
	Window *exclusive_child = nullptr;

protected:
	static void _bind_methods();

public:
	virtual int64_t get_window_id() const override { return window_id; }
	virtual bool _can_receive_input() const override { return exclusive_child == nullptr; }
	virtual bool _is_embedded() const override { return is_embedded(); }

	// Drawn inside an ancestor viewport that embeds sub-windows.
	bool is_embedded() const;
	void set_visible(bool p_visible) { visible = p_visible; }
	bool is_visible() const { return visible; }
	void set_force_native(bool p_force) { force_native = p_force; }
	bool get_force_native() const { return force_native; }
	Window *get_exclusive_child() const { return exclusive_child; }

	Window();
};
