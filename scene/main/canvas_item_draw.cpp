// The drawing operations of CanvasItem: each records one command on the
// item's rendering-server canvas item during the item's draw pass.

#include "core/math/math_funcs.h"
#include "core/string/vformat.h"
#include "scene/main/canvas_item.h"
#include "scene/resources/texture.h"
#include "servers/rendering/rendering_server.h"

#define ERR_DRAW_GUARD                                                                                                                                                     \
	ERR_FAIL_COND_MSG(!drawing, "Drawing is only allowed inside this node's `_draw()`, functions connected to its `draw` signal, or when it receives NOTIFICATION_DRAW."); \
	ERR_FAIL_NULL(RenderingServer::get_singleton())

namespace {
RenderingServer *draw_server() {
	return RenderingServer::get_singleton();
}

Vector<Color> one_color(const Color &p_color) {
	Vector<Color> colors;
	colors.push_back(p_color);
	return colors;
}

RID texture_rid(const Ref<Texture2D> &p_texture) {
	return p_texture.is_valid() ? p_texture->get_rid() : RID();
}
} // namespace

void CanvasItem::draw_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_line(canvas_item, p_from, p_to, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_dashed_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width, float p_dash, bool p_aligned, bool p_antialiased) {
	ERR_DRAW_GUARD;
	ERR_FAIL_COND(p_dash <= 0.0);
	const Vector2 d = p_to - p_from;
	const float length = d.length();
	const Vector2 dir = d.length_squared() == 0 ? d : d / length;
	const Vector2 step = dir * p_dash;
	if (length < p_dash || step == Vector2()) {
		draw_server()->canvas_item_add_line(canvas_item, p_from, p_to, p_color, p_width, p_antialiased);
		return;
	}
	const float n = length / p_dash;
	// The count grows with length / dash: refuse what would not be drawable.
	ERR_FAIL_COND_MSG(n > float(MAX_DRAW_POINTS), vformat("Too many dashes: %d points exceed the limit of %d.", int64_t(Math::ceil(n)), MAX_DRAW_POINTS));
	int count;
	Point2 start;
	if (p_aligned) {
		count = int(Math::ceil(n));
		count += count & 1;
		start = p_from + dir * (length - p_dash * (count - 1)) * 0.5f;
	} else {
		count = int(Math::floor(n));
		count += count & 1;
		start = p_from;
	}
	Vector<Vector2> points;
	points.resize(count);
	Vector2 *w = points.ptrw();
	w[0] = p_from;
	w[1] = start + step;
	for (int i = 2; i < count - 1; i += 2) {
		start += step * 2;
		w[i] = start;
		w[i + 1] = start + step;
	}
	if (p_aligned) {
		w[count - 1] = p_to;
	}
	draw_server()->canvas_item_add_multiline(canvas_item, points, one_color(p_color), p_width, p_antialiased);
}

void CanvasItem::draw_polyline(const Vector<Point2> &p_points, const Color &p_color, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_polyline(canvas_item, p_points, one_color(p_color), p_width, p_antialiased);
}

void CanvasItem::draw_polyline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_polyline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

void CanvasItem::draw_multiline(const Vector<Point2> &p_points, const Color &p_color, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_multiline(canvas_item, p_points, one_color(p_color), p_width, p_antialiased);
}

void CanvasItem::draw_multiline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_multiline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

void CanvasItem::draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	const Rect2 rect = p_rect.abs();
	if (p_filled) {
		if (p_width != -1.0f) {
			WARN_PRINT("The draw_rect() \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		draw_server()->canvas_item_add_rect(canvas_item, rect, p_color, p_antialiased);
	} else if (p_width >= rect.size.x || p_width >= rect.size.y) {
		draw_server()->canvas_item_add_rect(canvas_item, rect.grow(0.5f * p_width), p_color, p_antialiased);
	} else {
		Vector<Vector2> points;
		points.resize(5);
		Vector2 *w = points.ptrw();
		w[0] = rect.position;
		w[1] = rect.position + Vector2(rect.size.x, 0);
		w[2] = rect.position + rect.size;
		w[3] = rect.position + Vector2(0, rect.size.y);
		w[4] = rect.position;
		draw_server()->canvas_item_add_polyline(canvas_item, points, one_color(p_color), p_width, p_antialiased);
	}
}

void CanvasItem::draw_circle(const Point2 &p_pos, float p_radius, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_ellipse(p_pos, p_radius, p_radius, p_color, p_filled, p_width, p_antialiased);
}

void CanvasItem::draw_ellipse(const Point2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	if (p_filled) {
		if (p_width != -1.0f) {
			WARN_PRINT("The \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		draw_server()->canvas_item_add_ellipse(canvas_item, p_pos, p_major, p_minor, p_color, p_antialiased);
	} else if (2.0 * double(MAX(p_major, p_minor)) <= double(p_width)) {
		const double half = double(p_width) / 2.0;
		draw_server()->canvas_item_add_ellipse(canvas_item, p_pos, float(p_major + half), float(p_minor + half), p_color, p_antialiased);
	} else {
		constexpr int SEGMENTS = 64;
		const float step = float(Math::TAU / SEGMENTS);
		Vector<Vector2> points;
		points.resize(SEGMENTS + 1);
		Vector2 *w = points.ptrw();
		for (int i = 0; i < SEGMENTS; i++) {
			const float angle = i * step;
			w[i] = Vector2(p_pos.x + p_major * Math::cos(angle), p_pos.y + p_minor * Math::sin(angle));
		}
		w[SEGMENTS] = w[0];
		draw_server()->canvas_item_add_polyline(canvas_item, points, one_color(p_color), p_width, p_antialiased);
	}
}

void CanvasItem::draw_arc(const Vector2 &p_center, float p_radius, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	draw_ellipse_arc(p_center, p_radius, p_radius, p_start_angle, p_end_angle, p_point_count, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_ellipse_arc(const Vector2 &p_center, float p_major, float p_minor, float p_start_angle, float p_end_angle, int p_point_count, const Color &p_color, float p_width, bool p_antialiased) {
	ERR_DRAW_GUARD;
	ERR_FAIL_COND_MSG(p_point_count > MAX_DRAW_POINTS, vformat("Too many arc points: %d exceeds the limit of %d.", p_point_count, MAX_DRAW_POINTS));
	Vector<Point2> points;
	points.resize(p_point_count);
	const float delta = float(CLAMP(double(p_end_angle - p_start_angle), -Math::TAU_D, Math::TAU_D));
	Vector2 *w = points.ptrw();
	for (int i = 0; i < points.size(); i++) {
		const float t = float(i) / float(p_point_count - 1.0);
		const float angle = p_start_angle + t * delta;
		w[i] = Vector2(p_center.x + p_major * Math::cos(angle), p_center.y + p_minor * Math::sin(angle));
	}
	draw_polyline(points, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_primitive(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_primitive(canvas_item, p_points, p_colors, p_uvs, texture_rid(p_texture));
}

void CanvasItem::draw_polygon(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_polygon(canvas_item, p_points, p_colors, p_uvs, texture_rid(p_texture));
}

void CanvasItem::draw_colored_polygon(const Vector<Point2> &p_points, const Color &p_color, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture) {
	draw_polygon(p_points, one_color(p_color), p_uvs, p_texture);
}

void CanvasItem::draw_set_transform(const Point2 &p_offset, float p_rot, const Size2 &p_scale) {
	ERR_DRAW_GUARD;
	// Rotation, then scale, no skew.
	const Transform2D xform(p_rot, p_scale, 0.0f, p_offset);
	draw_server()->canvas_item_add_set_transform(canvas_item, xform);
}

void CanvasItem::draw_set_transform_matrix(const Transform2D &p_matrix) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_set_transform(canvas_item, p_matrix);
}

void CanvasItem::draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset) {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_animation_slice(canvas_item, p_animation_length, p_slice_begin, p_slice_end, p_offset);
}

void CanvasItem::draw_end_animation() {
	ERR_DRAW_GUARD;
	draw_server()->canvas_item_add_animation_slice(canvas_item, 1, 0, 2, 0);
}
