#include "scene/main/window.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "scene/main/scene_tree.h"
#include "servers/display/display_server.h"

Window *Window::focused_window = nullptr;
int Window::root_layout_direction = 0;

namespace {
DisplayServer *display() {
	return DisplayServer::get_singleton();
}

Vector2i half_offset(const Size2i &p_outer, const Size2i &p_inner) {
	return Vector2i(int((p_outer.x - p_inner.x) * 0.5f), int((p_outer.y - p_inner.y) * 0.5f));
}

const int INITIAL_POSITION_SCREEN[] = {
    0, // absolute: unused
    DisplayServer::SCREEN_PRIMARY,
    DisplayServer::SCREEN_OF_MAIN_WINDOW,
    0, // the window's current screen
    DisplayServer::SCREEN_WITH_MOUSE_FOCUS,
    DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS,
};
} // namespace

Window::Window() {
	// The renderer's largest viewport; the rendering server will answer it.
	max_size = Size2i(16384, 16384);
	effective_max_size = max_size;
}

Window::~Window() {
	if (focused_window == this) {
		focused_window = nullptr;
	}
}

// --- Embedding -----------------------------------------------------------------------------

Viewport *Window::_get_embedder() const {
	if (force_native && display() && display()->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return nullptr;
	}
	const Node *node = get_parent();
	while (node) {
		Viewport *vp = node->get_viewport();
		if (!vp) {
			return nullptr;
		}
		if (vp->is_embedding_subwindows()) {
			return vp;
		}
		node = vp->get_parent();
	}
	return nullptr;
}

int64_t Window::get_window_id() const {
	if (force_native && display() && display()->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return window_id;
	}
	if (_get_embedder() && get_parent() && get_parent()->get_viewport()) {
		return get_parent()->get_viewport()->get_window_id();
	}
	return window_id;
}

// --- The native window -----------------------------------------------------------------------

void Window::_make_window() {
	ERR_FAIL_COND(window_id != DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = display();
	if (!ds) {
		return;
	}
	uint32_t f = 0;
	for (int i = 0; i < FLAG_MAX; i++) {
		if (flags[i]) {
			f |= 1u << i;
		}
	}
	const DisplayServer::VSyncMode vsync = ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID);
	Rect2i rect;
	if (initial_position == WINDOW_INITIAL_POSITION_ABSOLUTE) {
		rect = Rect2i(position, size);
	} else if (initial_position <= WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS) {
		const int screen = initial_position == WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN ? current_screen : INITIAL_POSITION_SCREEN[initial_position];
		const Size2i screen_size = ds->screen_get_size(screen);
		// Integer halving, truncated toward zero.
		rect = Rect2i(ds->screen_get_position(screen) + (screen_size - size) / 2, size);
	}
	window_id = ds->create_sub_window(DisplayServer::WindowMode(mode), vsync, f, rect, exclusive, DisplayServer::INVALID_WINDOW_ID);
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	ds->window_set_max_size(Size2i(), window_id);
	ds->window_set_min_size(Size2i(), window_id);
	ds->window_set_mouse_passthrough(mouse_passthrough_polygon, window_id);
	ds->window_set_title(displayed_title, window_id);
	ds->window_attach_instance_id(get_instance_id(), window_id);
	_update_window_size();
	_update_window_callbacks();
	ds->show_window(window_id);
}

void Window::_update_window_callbacks() {
	DisplayServer *ds = display();
	if (!ds) {
		return;
	}
	ds->window_set_rect_changed_callback(callable_mp(this, &Window::_rect_changed_callback), window_id);
	ds->window_set_window_event_callback(callable_mp(this, &Window::_event_callback), window_id);
	ds->window_set_input_event_callback(callable_mp(this, &Window::_window_input), window_id);
	ds->window_set_input_text_callback(callable_mp(this, &Window::_window_input_text), window_id);
	ds->window_set_drop_files_callback(callable_mp(this, &Window::_window_drop_files), window_id);
}

void Window::_clear_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = display();
	if (!ds) {
		window_id = DisplayServer::INVALID_WINDOW_ID;
		return;
	}
	if (ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS)) {
		const float scale = ds->screen_get_scale(ds->window_get_current_screen(window_id));
		_rect_changed_callback(Rect2i(Vector2i(int(position.x / scale), int(position.y / scale)), Size2i(int(size.x / scale), int(size.y / scale))));
	}
	// The user may have changed mode or flags: keep them for the next window.
	_update_from_window();
	ds->delete_sub_window(window_id);
	window_id = DisplayServer::INVALID_WINDOW_ID;
	_update_viewport_size();
}

void Window::_update_from_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = display();
	if (!ds) {
		return;
	}
	mode = Mode(ds->window_get_mode(window_id));
	for (int i = 0; i < FLAG_MAX; i++) {
		flags[i] = ds->window_get_flag(DisplayServer::WindowFlags(i), window_id);
	}
}

void Window::_propagate_window_notification(Node *p_node, int p_notification) {
	p_node->notification(p_notification);
	for (int i = 0; i < p_node->get_child_count(); i++) {
		Node *child = p_node->get_child(i);
		if (Object::cast_to<Window>(child)) {
			continue;
		}
		_propagate_window_notification(child, p_notification);
	}
}

// --- Display-server callbacks ----------------------------------------------------------------

void Window::_rect_changed_callback(const Rect2i &p_rect) {
	if (p_rect == Rect2i(position, size)) {
		return;
	}
	if (position != p_rect.position) {
		position = p_rect.position;
		_propagate_window_notification(this, NOTIFICATION_WM_POSITION_CHANGED);
	}
	if (size != p_rect.size) {
		size = p_rect.size;
		_update_viewport_size();
	}
}

void Window::_event_callback(int p_event) {
	switch (p_event) {
	case DisplayServer::WINDOW_EVENT_MOUSE_ENTER: {
		if (!is_inside_tree()) {
			return;
		}
		Window *root = get_tree()->get_root();
		if (mouse_inside_window && root->hovered_window == this) {
			return;
		}
		if (root->hovered_window && root->hovered_window->is_inside_tree()) {
			if (Input::get_singleton()) {
				Input::get_singleton()->flush_buffered_events();
			}
			Window *old = root->hovered_window;
			old->mouse_inside_window = false;
			old->_mouse_left_viewport();
			root->hovered_window = nullptr;
			old->_propagate_window_notification(old, NOTIFICATION_WM_MOUSE_EXIT);
		}
		_propagate_window_notification(this, NOTIFICATION_WM_MOUSE_ENTER);
		root->hovered_window = this;
		mouse_inside_window = true;
		if (display() && display()->has_feature(DisplayServer::FEATURE_CURSOR_SHAPE)) {
			display()->cursor_set_shape(DisplayServer::CURSOR_ARROW);
		}
	} break;
	case DisplayServer::WINDOW_EVENT_MOUSE_EXIT: {
		if (!is_inside_tree()) {
			return;
		}
		if (Input::get_singleton()) {
			Input::get_singleton()->flush_buffered_events();
		}
		Window *root = get_tree()->get_root();
		if (root->hovered_window) {
			mouse_inside_window = false;
			root->hovered_window->_mouse_left_viewport();
			root->hovered_window = nullptr;
			_propagate_window_notification(this, NOTIFICATION_WM_MOUSE_EXIT);
		}
	} break;
	case DisplayServer::WINDOW_EVENT_FOCUS_IN:
		window_focused = true;
		focused_window = this;
		_propagate_window_notification(this, NOTIFICATION_WM_WINDOW_FOCUS_IN);
		emit_signal(SNAME("focus_entered"));
		break;
	case DisplayServer::WINDOW_EVENT_FOCUS_OUT:
		window_focused = false;
		if (focused_window == this) {
			focused_window = nullptr;
		}
		_propagate_window_notification(this, NOTIFICATION_WM_WINDOW_FOCUS_OUT);
		emit_signal(SNAME("focus_exited"));
		break;
	case DisplayServer::WINDOW_EVENT_CLOSE_REQUEST:
		if (exclusive_child) {
			break;
		}
		_propagate_window_notification(this, NOTIFICATION_WM_CLOSE_REQUEST);
		emit_signal(SNAME("close_requested"));
		break;
	case DisplayServer::WINDOW_EVENT_GO_BACK_REQUEST:
		_propagate_window_notification(this, NOTIFICATION_WM_GO_BACK_REQUEST);
		emit_signal(SNAME("go_back_requested"));
		break;
	case DisplayServer::WINDOW_EVENT_DPI_CHANGE:
		_update_viewport_size();
		_propagate_window_notification(this, NOTIFICATION_WM_DPI_CHANGE);
		emit_signal(SNAME("dpi_changed"));
		break;
	case DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE:
		emit_signal(SNAME("titlebar_changed"));
		break;
	case DisplayServer::WINDOW_EVENT_FORCE_CLOSE:
		set_visible(false);
		break;
	default:
		break;
	}
}

void Window::_window_input(const Ref<InputEvent> &p_event) {
	if (exclusive_child) {
		const InputEventMouse *mouse = Object::cast_to<InputEventMouse>(p_event.ptr());
		if (nonclient_area.size.x > 0 && nonclient_area.size.y > 0 && is_inside_tree() && mouse) {
			const Vector2 pos = mouse->get_position();
			if (nonclient_area.has_point(Point2i(int(pos.x), int(pos.y)))) {
				emit_signal(SNAME("nonclient_window_input"), p_event);
			}
		}
		if (!is_embedding_subwindows()) {
			return;
		}
	}
	_input_from_window(p_event);
	// Events the engine makes up itself (device -2) are not the user's input.
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL && is_inside_tree()) {
		emit_signal(SNAME("window_input"), p_event);
	}
	if (is_inside_tree()) {
		push_input(p_event);
	}
}

void Window::_window_input_text(const String &p_text) {
	push_text_input(p_text);
}

void Window::_window_drop_files(const Vector<String> &p_files) {
	emit_signal(SNAME("files_dropped"), PackedStringArray(p_files));
}

void Window::update_mouse_cursor_state() {
	Ref<InputEventMouseMotion> mm = Ref<InputEventMouseMotion>::instantiate();
	const Vector2 pos = get_mouse_position();
	mm->set_position(pos);
	mm->set_global_position(get_global_canvas_transform().affine_inverse().xform(pos));
	mm->set_device(InputEvent::DEVICE_ID_INTERNAL);
	push_input(Ref<InputEvent>(mm.ptr()), true);
}

// --- Properties ----------------------------------------------------------------------------

void Window::_update_displayed_title() {
	displayed_title = can_auto_translate() ? tr(title) : title;
	if (embedder) {
		return;
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_set_title(displayed_title, window_id);
	}
}

void Window::set_title(const String &p_title) {
	title = p_title;
	_update_displayed_title();
	emit_signal(SNAME("title_changed"));
}

void Window::set_initial_position(WindowInitialPosition p_position) {
	initial_position = p_position;
	notify_property_list_changed();
}

void Window::set_current_screen(int p_screen) {
	current_screen = p_screen;
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_set_current_screen(p_screen, window_id);
	}
}

int Window::get_current_screen() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		const_cast<Window *>(this)->current_screen = display()->window_get_current_screen(window_id);
	}
	return current_screen;
}

void Window::set_position(const Point2i &p_position) {
	position = p_position;
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_set_position(p_position, window_id);
	}
}

void Window::move_to_center() {
	ERR_FAIL_COND(!is_inside_tree());
	Rect2 parent_rect;
	if (Viewport *e = _get_embedder()) {
		Size2i vs = e->_get_size();
		if (vs == Size2i() && display()) {
			vs = display()->window_get_size(DisplayServer::MAIN_WINDOW_ID);
		}
		parent_rect = Rect2(Vector2(), Vector2(vs));
	} else if (display()) {
		const int screen = display()->window_get_current_screen(int(get_window_id()));
		parent_rect = Rect2(Vector2(display()->screen_get_position(screen)), Vector2(display()->screen_get_size(screen)));
	}
	if (parent_rect == Rect2()) {
		return;
	}
	const Vector2 centre = parent_rect.position + (parent_rect.size - Vector2(size)) * 0.5f;
	set_position(Vector2i(int(centre.x), int(centre.y)));
}

void Window::set_mode(Mode p_mode) {
	mode = p_mode;
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_set_mode(DisplayServer::WindowMode(p_mode), window_id);
	}
}

Window::Mode Window::get_mode() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		const_cast<Window *>(this)->mode = Mode(display()->window_get_mode(window_id));
	}
	return mode;
}

void Window::set_flag(Flags p_flag, bool p_enabled) {
	ERR_FAIL_INDEX(p_flag, FLAG_MAX);
	flags[p_flag] = p_enabled;
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_set_flag(DisplayServer::WindowFlags(p_flag), p_enabled, window_id);
	}
}

bool Window::get_flag(Flags p_flag) const {
	ERR_FAIL_INDEX_V(p_flag, FLAG_MAX, false);
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		const_cast<Window *>(this)->flags[p_flag] = display()->window_get_flag(DisplayServer::WindowFlags(p_flag), window_id);
	}
	return flags[p_flag];
}

bool Window::is_maximize_allowed() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		return display()->window_is_maximize_allowed(window_id);
	}
	return true;
}

void Window::request_attention() {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_request_attention(window_id);
	}
}

void Window::grab_focus() {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_move_to_foreground(window_id);
	}
}

bool Window::has_focus() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		return display()->window_is_focused(window_id);
	}
	return window_focused;
}

bool Window::can_draw() const {
	if (!is_inside_tree()) {
		return false;
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		return display()->window_can_draw(window_id);
	}
	return visible;
}

void Window::set_mouse_passthrough_polygon(const Vector<Vector2> &p_region) {
	mouse_passthrough_polygon = p_region;
	if (window_id != DisplayServer::INVALID_WINDOW_ID && display()) {
		display()->window_set_mouse_passthrough(p_region, window_id);
	}
}

void Window::set_force_native(bool p_force_native) {
	if (force_native == p_force_native) {
		return;
	}
	ERR_FAIL_COND_MSG(visible, "Can't change \"force_native\" while a window is displayed. Consider hiding window before changing this value.");
	if (window_id == DisplayServer::MAIN_WINDOW_ID) {
		return;
	}
	force_native = p_force_native;
	if (is_inside_tree() && get_tree()->get_root()->is_embedding_subwindows()) {
		set_embedding_subwindows(force_native);
	}
}

// --- Visibility and the tree --------------------------------------------------------------------

void Window::_show_embedded(Viewport *p_embedder) {
	embedder = p_embedder;
	if (initial_position != WINDOW_INITIAL_POSITION_ABSOLUTE) {
		position = half_offset(p_embedder->_get_size(), size);
	}
	_update_window_size();
}

void Window::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	if (!is_inside_tree()) {
		visible = p_visible;
		return;
	}
	ERR_FAIL_NULL_MSG(get_parent(), "Can't change visibility of main window.");
	visible = p_visible;
	if (Viewport *e = _get_embedder()) {
		if (visible) {
			_show_embedded(e);
		} else {
			embedder = nullptr;
			_update_window_size();
		}
	} else if (!visible && window_id != DisplayServer::INVALID_WINDOW_ID) {
		_clear_window();
	} else if (visible && window_id == DisplayServer::INVALID_WINDOW_ID) {
		_make_window();
	}
	if (!visible) {
		window_focused = false;
		if (focused_window == this) {
			focused_window = nullptr;
		}
	}
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	emit_signal(SNAME("visibility_changed"));
}

void Window::_adopt_main_window() {
	window_id = DisplayServer::MAIN_WINDOW_ID;
	visible = true;
	focused_window = this;
	DisplayServer *ds = display();
	if (!ds) {
		return;
	}
	ds->window_attach_instance_id(get_instance_id(), window_id);
	_update_from_window();
	position = ds->window_get_position(window_id);
	size = ds->window_get_size(window_id);
	window_focused = ds->window_is_focused(window_id);
	_update_window_size();
	_update_viewport_size();
	_update_window_callbacks();
	if (!mouse_inside_window && Rect2(Vector2(position), Vector2(size)).has_point(Vector2(ds->mouse_get_position()))) {
		_event_callback(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	}
}

void Window::_enter_tree() {
	if (get_parent() && get_tree()->get_root()->is_embedding_subwindows()) {
		set_embedding_subwindows(force_native);
	}
	const bool native_forced = force_native && display() && display()->has_feature(DisplayServer::FEATURE_SUBWINDOWS);
	Viewport *e = native_forced ? nullptr : _get_embedder();
	if (e) {
		if (visible) {
			_show_embedded(e);
		}
	} else {
		embedder = nullptr;
		if (!get_parent()) {
			_adopt_main_window();
		} else if (visible) {
			_make_window();
		}
	}
	if (visible) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		emit_signal(SNAME("visibility_changed"));
	}
}

void Window::_exit_tree() {
	if (_get_embedder() || window_id == DisplayServer::INVALID_WINDOW_ID) {
		if (embedder) {
			embedder = nullptr;
		}
		_update_viewport_size();
	} else if (window_id != DisplayServer::MAIN_WINDOW_ID) {
		_clear_window();
	} else {
		_update_window_callbacks();
	}
}

void Window::_notification(int p_what) {
	switch (p_what) {
	case NOTIFICATION_ENTER_TREE:
		_enter_tree();
		break;
	case NOTIFICATION_EXIT_TREE:
		_exit_tree();
		break;
	case NOTIFICATION_VISIBILITY_CHANGED:
		if (unparent_when_invisible && !visible && get_parent()) {
			get_parent()->remove_child(this);
		}
		break;
	case NOTIFICATION_VP_MOUSE_ENTER:
		emit_signal(SNAME("mouse_entered"));
		break;
	case NOTIFICATION_VP_MOUSE_EXIT:
		emit_signal(SNAME("mouse_exited"));
		break;
	case NOTIFICATION_TRANSLATION_CHANGED:
		_update_displayed_title();
		break;
	default:
		break;
	}
}
