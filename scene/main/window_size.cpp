// Window sizing: limits, the size sent to the display server or the
// embedder, and the content scale that maps the viewport onto the window.

#include "core/config/engine.h"
#include "core/math/math_funcs.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

namespace {
// The largest viewport the renderer takes, in pixels.
Size2i max_viewport_size() {
	return Size2i(16384, 16384);
}

Size2i clamp_limit(const Size2i &p_size) {
	const Size2i max = max_viewport_size();
	Size2i out(MAX(p_size.x, 0), MAX(p_size.y, 0));
	if (max != Size2i()) {
		out.x = MIN(out.x, max.x);
		out.y = MIN(out.y, max.y);
	}
	return out;
}
} // namespace

void Window::set_min_size(const Size2i &p_min_size) {
	const Size2i value = clamp_limit(p_min_size);
	if (value == min_size) {
		return;
	}
	min_size = value;
	effective_max_size = (max_size != Size2i() && max_size.x >= min_size.x && max_size.y >= min_size.y) ? max_size : max_viewport_size();
	_update_window_size();
}

void Window::set_max_size(const Size2i &p_max_size) {
	const Size2i value = clamp_limit(p_max_size);
	if (value == max_size) {
		return;
	}
	max_size = value;
	// A maximum below the minimum is ignored, not obeyed.
	effective_max_size = (max_size != Size2i() && max_size.x >= min_size.x && max_size.y >= min_size.y) ? max_size : max_viewport_size();
	_update_window_size();
}

void Window::set_size(const Size2i &p_size) {
	size = p_size;
	_update_window_size();
}

void Window::reset_size() {
	size = Size2i();
	_update_window_size();
}

void Window::set_wrap_controls(bool p_enable) {
	wrap_controls = p_enable;
	if (!is_inside_tree()) {
		return;
	}
	_update_window_size();
	child_controls_update_pending = false;
}

void Window::set_keep_title_visible(bool p_enable) {
	if (keep_title_visible == p_enable) {
		return;
	}
	keep_title_visible = p_enable;
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		_update_window_size();
	}
}

void Window::child_controls_changed() {
	if (!is_inside_tree() || !visible || child_controls_update_pending) {
		return;
	}
	child_controls_update_pending = true;
	MessageQueue::get_current_queue()->push_callable(callable_mp(this, &Window::_update_child_controls));
}

void Window::_update_child_controls() {
	if (!child_controls_update_pending) {
		return;
	}
	_update_window_size();
	child_controls_update_pending = false;
}

void Window::_update_window_size() {
	Size2i limit = min_size;
	if (wrap_controls) {
		const Vector2 contents = get_contents_minimum_size() * content_scale_factor;
		limit = Size2i(MAX(limit.x, int(contents.x)), MAX(limit.y, int(contents.y)));
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!embedder && window_id != DisplayServer::INVALID_WINDOW_ID && keep_title_visible && ds) {
		const Size2i title_size = ds->window_get_title_size(displayed_title, window_id);
		limit = Size2i(MAX(limit.x, title_size.x), MAX(limit.y, title_size.y));
	}
	size = Size2i(MAX(size.x, limit.x), MAX(size.y, limit.y));
	bool limit_conflict = false;
	if (effective_max_size != Size2i()) {
		size = Size2i(MIN(size.x, effective_max_size.x), MIN(size.y, effective_max_size.y));
		limit_conflict = limit.x > effective_max_size.x || limit.y > effective_max_size.y;
		limit = Size2i(MIN(limit.x, effective_max_size.x), MIN(limit.y, effective_max_size.y));
	}
	if (embedder) {
		size = Size2i(MAX(size.x, 1), MAX(size.y, 1));
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID && ds) {
		if (window_id == DisplayServer::MAIN_WINDOW_ID && Engine::get_singleton() && Engine::get_singleton()->is_embedded_in_editor()) {
			// Run inside a host window: the host decides the size.
			size = ds->window_get_size(window_id);
		} else {
			if (limit_conflict && wrap_controls) {
				ds->window_set_min_size(Size2i(), window_id);
			}
			ds->window_set_max_size(effective_max_size, window_id);
			ds->window_set_min_size(limit, window_id);
			ds->window_set_size(size, window_id);
		}
	}
	_update_viewport_size();
}

void Window::_update_viewport_size() {
	const float vw = float(size.x);
	const float vh = float(size.y);
	Transform2D stretch;
	if (content_scale_stretch == CONTENT_SCALE_STRETCH_INTEGER) {
		content_scale_factor = MAX(1.0f, Math::floor(content_scale_factor));
	}
	Size2i render_size;
	Size2 size_2d_override;
	Rect2i attach_rect(Point2i(), size);

	if (content_scale_mode == CONTENT_SCALE_MODE_DISABLED || content_scale_size.x == 0 || content_scale_size.y == 0) {
		render_size = size;
		size_2d_override = Size2(vw / content_scale_factor, vh / content_scale_factor);
	} else {
		Size2 screen(vw, vh);
		Size2 desired(float(content_scale_size.x), float(content_scale_size.y));
		if (content_scale_aspect != CONTENT_SCALE_ASPECT_IGNORE) {
			const float a = desired.x / desired.y;
			const float b = vw / vh;
			if (!(a == b || Math::abs(a - b) < MAX(1e-5f * Math::abs(a), 1e-5f))) {
				if (a < b) {
					if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_HEIGHT || content_scale_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
						desired = Size2(desired.y * b, desired.y);
					} else {
						screen = Size2(vh * a, vh);
					}
				} else {
					if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_WIDTH || content_scale_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
						desired = Size2(desired.x, desired.x / b);
					} else {
						screen = Size2(vw, vw / a);
					}
				}
			}
		}
		screen = screen.floor();
		desired = desired.floor();
		if (content_scale_stretch == CONTENT_SCALE_STRETCH_INTEGER) {
			const float k = MAX(1.0f, MIN(Math::floor(screen.x / desired.x), Math::floor(screen.y / desired.y)));
			screen = desired * k;
		}
		// Halves round away from zero.
		const Vector2i margin(screen.x < vw ? int(Math::round((double(vw) - screen.x) * 0.5)) : 0, screen.y < vh ? int(Math::round((double(vh) - screen.y) * 0.5)) : 0);
		const Size2i screen_i(int(screen.x), int(screen.y));
		if (content_scale_mode == CONTENT_SCALE_MODE_CANVAS_ITEMS) {
			render_size = screen_i;
			size_2d_override = desired / content_scale_factor;
			attach_rect = Rect2i(margin, screen_i);
			stretch.set_origin(Vector2(margin));
		} else if (content_scale_mode == CONTENT_SCALE_MODE_VIEWPORT) {
			render_size = Size2i(int(Math::floor(desired.x / content_scale_factor)), int(Math::floor(desired.y / content_scale_factor)));
			attach_rect = Rect2i(margin, screen_i);
			if (render_size.x > 0 && render_size.y > 0) {
				stretch.scale(Vector2(float(screen_i.x) / render_size.x, float(screen_i.y) / render_size.y));
			}
			stretch.set_origin(Vector2(margin));
		} else {
			attach_rect = Rect2i(Point2i(), size);
		}
	}
	_set_stretch_transform(stretch);
	const bool allocated = is_inside_tree() && visible && (window_id != DisplayServer::INVALID_WINDOW_ID || embedder != nullptr);
	_set_size(render_size, size_2d_override, allocated);
	last_attach_rect = attach_rect;
	notification(NOTIFICATION_WM_SIZE_CHANGED);
}

void Window::set_content_scale_size(const Size2i &p_size) {
	ERR_FAIL_COND(p_size.x < 0);
	ERR_FAIL_COND(p_size.y < 0);
	content_scale_size = p_size;
	_update_viewport_size();
}

void Window::set_content_scale_mode(ContentScaleMode p_mode) {
	content_scale_mode = p_mode;
	_update_viewport_size();
}

void Window::set_content_scale_aspect(ContentScaleAspect p_aspect) {
	content_scale_aspect = p_aspect;
	_update_viewport_size();
}

void Window::set_content_scale_stretch(ContentScaleStretch p_stretch) {
	content_scale_stretch = p_stretch;
	_update_viewport_size();
}

void Window::set_content_scale_factor(float p_factor) {
	ERR_FAIL_COND(p_factor <= 0);
	content_scale_factor = p_factor;
	_update_viewport_size();
}
