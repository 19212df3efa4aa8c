// Stroked shapes of canvas items: lines, rectangles, polylines, multilines
// and ellipses become rectangles, primitives and polygons when added. An
// antialiased shape gets fringe geometry fading to alpha 0 at its rim.

#include "core/math/math_funcs.h"
#include "servers/rendering/renderer_canvas_cull.h"

namespace canvas_strokes {

using ItemBase = RendererCanvasRender::Item;

// Fringe width (pixels) of a stroke of the given width.
float stroke_fringe(float p_width) {
	return (p_width >= 0.0f && p_width < 1.0f) ? 1.25f * p_width : 1.25f;
}

Vector2 stroke_perp(const Vector2 &p_direction) {
	return Vector2(p_direction.y, -p_direction.x);
}

// Zero-length vectors stay zero.
Vector2 stroke_normalized(const Vector2 &p_vector) {
	const real_t length = p_vector.length();
	return length == 0 ? Vector2() : p_vector / length;
}

bool stroke_is_degenerate(const Vector2 &p_direction) {
	return Math::abs(p_direction.x) < 0.00001f && Math::abs(p_direction.y) < 0.00001f;
}

bool stroke_approx_equal(const Vector2 &p_a, const Vector2 &p_b) {
	return Math::is_equal_approx(p_a.x, p_b.x) && Math::is_equal_approx(p_a.y, p_b.y);
}

Color stroke_faded(const Color &p_color) {
	return Color(p_color.r, p_color.g, p_color.b, 0.0f);
}

// A quad of the fringe: bit i of p_solid gives point i the full colour,
// the others fade to alpha 0.
void fill_quad(ItemBase::CommandPrimitive *r_quad, const Vector2 p_a, const Vector2 p_b, const Vector2 p_c, const Vector2 p_d, const Color &p_color, uint32_t p_solid) {
	const Vector2 points[4] = {p_a, p_b, p_c, p_d};
	r_quad->point_count = 4;
	for (int i = 0; i < 4; i++) {
		r_quad->points[i] = points[i];
		r_quad->colors[i] = (p_solid & (1u << i)) ? p_color : stroke_faded(p_color);
	}
}

// The normal of a polyline joint between the outgoing direction p_a and the
// incoming p_b, scaled so the stroke keeps its width around the corner; a
// sharp corner's miter stops at 3 half-widths.
Vector2 join_normal(const Vector2 &p_a, const Vector2 &p_b) {
	Vector2 u = stroke_normalized(p_b * p_a.length() - p_a * p_b.length());
	const real_t s = Math::sin(Math::atan2(p_b.y * u.x - p_b.x * u.y, p_b.y * u.y + p_b.x * u.x));
	if (Math::abs(s) < 0.00001f || stroke_approx_equal(p_a, p_b)) {
		return stroke_perp(p_a);
	}
	if (stroke_is_degenerate(u)) {
		u = stroke_perp(p_a);
	}
	return u * CLAMP(1.0f / s, -3.0f, 3.0f);
}

} // namespace canvas_strokes

using namespace canvas_strokes;

void RendererCanvasCull::canvas_item_add_line(RID p_item, const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	Item::CommandPrimitive *line = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(line);

	const Vector2 dir = stroke_normalized(p_from - p_to);
	const Vector2 t = stroke_perp(dir);
	const float h = p_width / 2.0f;
	Vector2 fl, fr, tl, tr;
	if (p_width >= 0) {
		fl = p_from + t * h;
		fr = p_from - t * h;
		tr = p_to - t * h;
		tl = p_to + t * h;
		fill_quad(line, fl, fr, tr, tl, p_color, 0xF);
	} else {
		// A hairline.
		fl = fr = p_from;
		tl = tr = p_to;
		line->point_count = 2;
		line->points[0] = p_from;
		line->points[1] = p_to;
		line->colors[0] = p_color;
		line->colors[1] = p_color;
	}

	if (!p_antialiased) {
		return;
	}
	const float f = stroke_fringe(p_width);
	const Vector2 T = t * f;
	const Vector2 D = dir * f;

	Item::CommandPrimitive *left_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(left_border);
	fill_quad(left_border, fl, fl + T, tl + T, tl, p_color, 0x9);
	Item::CommandPrimitive *right_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(right_border);
	fill_quad(right_border, fr, fr - T, tr - T, tr, p_color, 0x9);
	Item::CommandPrimitive *top_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(top_border);
	fill_quad(top_border, fl, fl + D, fr + D, fr, p_color, 0x9);
	Item::CommandPrimitive *bottom_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(bottom_border);
	fill_quad(bottom_border, tl, tl - D, tr - D, tr, p_color, 0x9);
	Item::CommandPrimitive *top_left_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(top_left_corner);
	fill_quad(top_left_corner, fl, fl + D, fl + T + D, fl + T, p_color, 0x1);
	Item::CommandPrimitive *top_right_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(top_right_corner);
	fill_quad(top_right_corner, fr, fr + D, fr - T + D, fr - T, p_color, 0x1);
	Item::CommandPrimitive *bottom_left_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(bottom_left_corner);
	fill_quad(bottom_left_corner, tl, tl - D, tl + T - D, tl + T, p_color, 0x1);
	Item::CommandPrimitive *bottom_right_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(bottom_right_corner);
	fill_quad(bottom_right_corner, tr, tr - D, tr - T - D, tr - T, p_color, 0x1);
}

void RendererCanvasCull::canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	Item::CommandRect *rect = canvas_item->alloc_command<Item::CommandRect>();
	ERR_FAIL_NULL(rect);
	rect->modulate = p_color;
	rect->rect = p_rect;

	if (!p_antialiased) {
		return;
	}
	const float b = stroke_fringe(MIN(p_rect.size.x, p_rect.size.y));
	const real_t x = p_rect.position.x;
	const real_t y = p_rect.position.y;
	const real_t w = p_rect.size.x;
	const real_t h = p_rect.size.y;

	Item::CommandPrimitive *left_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(left_border);
	fill_quad(left_border, Vector2(x, y), Vector2(x, y - b), Vector2(x + w, y - b), Vector2(x + w, y), p_color, 0x9);
	Item::CommandPrimitive *right_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(right_border);
	fill_quad(right_border, Vector2(x, y + h), Vector2(x, y + h + b), Vector2(x + w, y + h + b), Vector2(x + w, y + h), p_color, 0x9);
	Item::CommandPrimitive *top_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(top_border);
	fill_quad(top_border, Vector2(x, y), Vector2(x - b, y), Vector2(x - b, y + h), Vector2(x, y + h), p_color, 0x9);
	Item::CommandPrimitive *bottom_border = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(bottom_border);
	fill_quad(bottom_border, Vector2(x + w, y), Vector2(x + w + b, y), Vector2(x + w + b, y + h), Vector2(x + w, y + h), p_color, 0x9);
	Item::CommandPrimitive *top_left_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(top_left_corner);
	fill_quad(top_left_corner, Vector2(x, y), Vector2(x - b, y), Vector2(x - b, y - b), Vector2(x, y - b), p_color, 0x1);
	Item::CommandPrimitive *top_right_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(top_right_corner);
	fill_quad(top_right_corner, Vector2(x, y + h), Vector2(x - b, y + h), Vector2(x - b, y + h + b), Vector2(x, y + h + b), p_color, 0x1);
	Item::CommandPrimitive *bottom_left_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(bottom_left_corner);
	fill_quad(bottom_left_corner, Vector2(x + w, y), Vector2(x + w + b, y), Vector2(x + w + b, y - b), Vector2(x + w, y - b), p_color, 0x1);
	Item::CommandPrimitive *bottom_right_corner = canvas_item->alloc_command<Item::CommandPrimitive>();
	ERR_FAIL_NULL(bottom_right_corner);
	fill_quad(bottom_right_corner, Vector2(x + w, y + h), Vector2(x + w + b, y + h), Vector2(x + w + b, y + h + b), Vector2(x + w, y + h + b), p_color, 0x1);
}

void RendererCanvasCull::canvas_item_add_polyline(RID p_item, const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_FAIL_COND(p_points.size() < 2);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	Item::CommandPolygon *pline = canvas_item->alloc_command<Item::CommandPolygon>();
	ERR_FAIL_NULL(pline);

	const int n = int(p_points.size());
	const Vector2 *p = p_points.ptr();

	// One colour per point: a missing colour repeats the one before it.
	Vector<Color> k;
	k.resize(n);
	{
		Color *kw = k.ptrw();
		Color last = p_colors.is_empty() ? Color(1, 1, 1, 1) : p_colors[0];
		for (int i = 0; i < n; i++) {
			if (i < p_colors.size()) {
				last = p_colors[i];
			}
			kw[i] = last;
		}
	}

	if (p_width < 0) {
		if (p_antialiased) {
			WARN_PRINT("Antialiasing is not supported for thin polylines drawn using line strips (`p_width < 0`).");
		}
		pline->primitive = RenderingServer::PRIMITIVE_LINE_STRIP;
		pline->polygon.create(Vector<int>(), p_points, k);
		return;
	}

	const bool closed = stroke_approx_equal(p[0], p[n - 1]);
	const float h = p_width / 2.0f;

	Vector2 first_dir, last_dir;
	for (int i = 0; i < n - 1; i++) {
		const Vector2 d = stroke_normalized(p[i + 1] - p[i]);
		if (!stroke_is_degenerate(d)) {
			first_dir = d;
			break;
		}
	}
	for (int i = n - 2; i >= 0; i--) {
		const Vector2 d = stroke_normalized(p[i + 1] - p[i]);
		if (!stroke_is_degenerate(d)) {
			last_dir = d;
			break;
		}
	}

	Vector<Vector2> dirs;
	dirs.resize(n);
	Vector2 *d = dirs.ptrw();
	for (int i = 0; i < n; i++) {
		Vector2 dir = i < n - 1 ? stroke_normalized(p[i + 1] - p[i]) : Vector2();
		if (i < n - 1 && !stroke_is_degenerate(dir)) {
			d[i] = dir;
		} else {
			d[i] = i == 0 ? Vector2() : d[i - 1];
		}
	}

	Vector<Vector2> normals;
	normals.resize(n);
	Vector2 *N = normals.ptrw();
	for (int i = 0; i < n; i++) {
		if (i == 0) {
			N[i] = closed ? join_normal(d[0], last_dir) : stroke_perp(first_dir);
		} else if (i == n - 1) {
			N[i] = closed ? join_normal(d[n - 1], first_dir) : stroke_perp(last_dir);
		} else {
			N[i] = join_normal(d[i], d[i - 1]);
		}
	}

	if (!p_antialiased) {
		pline->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
		Vector<Vector2> points;
		Vector<Color> colors;
		points.resize(2 * n);
		colors.resize(2 * n);
		Vector2 *pw = points.ptrw();
		Color *cw = colors.ptrw();
		for (int i = 0; i < n; i++) {
			pw[2 * i] = p[i] + N[i] * h;
			pw[2 * i + 1] = p[i] - N[i] * h;
			cw[2 * i] = k[i];
			cw[2 * i + 1] = k[i];
		}
		pline->polygon.create(Vector<int>(), points, colors);
		return;
	}

	Item::CommandPolygon *pline_left = canvas_item->alloc_command<Item::CommandPolygon>();
	ERR_FAIL_NULL(pline_left);
	Item::CommandPolygon *pline_right = canvas_item->alloc_command<Item::CommandPolygon>();
	ERR_FAIL_NULL(pline_right);
	pline->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
	pline_left->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;
	pline_right->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;

	const float f = stroke_fringe(p_width);
	const int o = closed ? 0 : 2;
	const int main_count = closed ? 2 * n : 2 * n + 4;
	const int side_count = closed ? 2 * n : 2 * n + 5;

	Vector<Vector2> main_points, left_points, right_points;
	Vector<Color> main_colors, left_colors, right_colors;
	main_points.resize(main_count);
	main_colors.resize(main_count);
	left_points.resize(side_count);
	left_colors.resize(side_count);
	right_points.resize(side_count);
	right_colors.resize(side_count);
	Vector2 *mp = main_points.ptrw();
	Color *mc = main_colors.ptrw();
	Vector2 *lp = left_points.ptrw();
	Color *lc = left_colors.ptrw();
	Vector2 *rp = right_points.ptrw();
	Color *rc = right_colors.ptrw();

	for (int i = 0; i < n; i++) {
		const Vector2 up = p[i] + N[i] * h;
		const Vector2 down = p[i] - N[i] * h;
		mp[o + 2 * i] = up;
		mp[o + 2 * i + 1] = down;
		mc[o + 2 * i] = k[i];
		mc[o + 2 * i + 1] = k[i];
		lp[o + 2 * i] = up;
		lp[o + 2 * i + 1] = p[i] + N[i] * (h + f);
		lc[o + 2 * i] = k[i];
		lc[o + 2 * i + 1] = stroke_faded(k[i]);
		rp[o + 2 * i] = down;
		rp[o + 2 * i + 1] = p[i] - N[i] * (h + f);
		rc[o + 2 * i] = k[i];
		rc[o + 2 * i + 1] = stroke_faded(k[i]);
	}

	if (!closed) {
		const Vector2 S = d[0] * f;
		const Vector2 E = d[n - 1] * f;
		const Color start = stroke_faded(k[0]);
		const Color end = stroke_faded(k[n - 1]);
		const Vector2 p0 = p[0];
		const Vector2 pn = p[n - 1];
		const Vector2 &n0 = N[0];
		const Vector2 &nn = N[n - 1];

		mp[0] = p0 + n0 * h - S;
		mp[1] = p0 - n0 * h - S;
		mp[2 * n + 2] = pn + nn * h + E;
		mp[2 * n + 3] = pn - nn * h + E;
		mc[0] = mc[1] = start;
		mc[2 * n + 2] = mc[2 * n + 3] = end;

		lp[0] = p0 + n0 * h - S;
		lp[1] = lp[0] + n0 * f;
		lp[2 * n + 2] = pn + nn * h;
		lp[2 * n + 3] = pn + nn * h + E + nn * f;
		lp[2 * n + 4] = pn + nn * h + E;
		lc[0] = lc[1] = start;
		lc[2 * n + 2] = k[n - 1];
		lc[2 * n + 3] = lc[2 * n + 4] = end;

		rp[0] = p0 - n0 * h - S;
		rp[1] = rp[0] - n0 * f;
		rp[2 * n + 2] = pn - nn * h;
		rp[2 * n + 3] = pn - nn * h + E - nn * f;
		rp[2 * n + 4] = pn - nn * h + E;
		rc[0] = rc[1] = start;
		rc[2 * n + 2] = k[n - 1];
		rc[2 * n + 3] = rc[2 * n + 4] = end;
	}

	pline->polygon.create(Vector<int>(), main_points, main_colors);
	pline_left->polygon.create(Vector<int>(), left_points, left_colors);
	pline_right->polygon.create(Vector<int>(), right_points, right_colors);
}

void RendererCanvasCull::canvas_item_add_multiline(RID p_item, const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	ERR_FAIL_COND(p_points.is_empty() || p_points.size() % 2 != 0);
	ERR_FAIL_COND(p_colors.size() != 1 && p_colors.size() * 2 != p_points.size());

	if (p_width >= 0) {
		for (int i = 0; i < p_points.size() / 2; i++) {
			const Color &color = p_colors.size() == 1 ? p_colors[0] : p_colors[i];
			canvas_item_add_line(p_item, p_points[i * 2], p_points[i * 2 + 1], color, p_width, p_antialiased);
		}
		return;
	}

	if (p_antialiased) {
		WARN_PRINT("Antialiasing is not supported for thin multilines drawn using line strips (`p_width < 0`).");
	}
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	Item::CommandPolygon *pline = canvas_item->alloc_command<Item::CommandPolygon>();
	ERR_FAIL_NULL(pline);
	pline->primitive = RenderingServer::PRIMITIVE_LINES;
	if (p_colors.size() == 1) {
		pline->polygon.create(Vector<int>(), p_points, p_colors);
		return;
	}
	Vector<Color> colors;
	colors.resize(p_points.size());
	Color *cw = colors.ptrw();
	for (int i = 0; i < p_points.size(); i++) {
		cw[i] = p_colors[i / 2];
	}
	pline->polygon.create(Vector<int>(), p_points, colors);
}

void RendererCanvasCull::canvas_item_add_ellipse(RID p_item, const Point2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_antialiased) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	Item::CommandPolygon *ellipse = canvas_item->alloc_command<Item::CommandPolygon>();
	ERR_FAIL_NULL(ellipse);
	ellipse->primitive = RenderingServer::PRIMITIVE_TRIANGLES;

	static constexpr int RING = 64;
	const float step = float(Math::PI / 32.0);

	Vector<Vector2> points;
	points.resize(RING + 2);
	Vector2 *pw = points.ptrw();
	for (int i = 0; i <= RING; i++) {
		const float a = float(i) * step;
		pw[i] = p_pos + Vector2(p_major * Math::cos(a), p_minor * Math::sin(a));
	}
	pw[RING + 1] = p_pos;

	Vector<int> indices;
	indices.resize(RING * 3);
	int *iw = indices.ptrw();
	for (int i = 0; i < RING; i++) {
		iw[i * 3 + 0] = RING + 1;
		iw[i * 3 + 1] = i;
		iw[i * 3 + 2] = i + 1;
	}

	Vector<Color> color;
	color.push_back(p_color);
	ellipse->polygon.create(indices, points, color);

	if (!p_antialiased) {
		return;
	}
	const float size = 2.0f * MAX(p_major, p_minor);
	const float f = (size >= 0.0f && size < 1.0f) ? size * 0.5f * 1.25f : 1.25f;

	Item::CommandPolygon *feather = canvas_item->alloc_command<Item::CommandPolygon>();
	ERR_FAIL_NULL(feather);
	feather->primitive = RenderingServer::PRIMITIVE_TRIANGLE_STRIP;

	Vector<Vector2> feather_points;
	Vector<Color> feather_colors;
	feather_points.resize((RING + 1) * 2);
	feather_colors.resize((RING + 1) * 2);
	Vector2 *fp = feather_points.ptrw();
	Color *fc = feather_colors.ptrw();
	for (int i = 0; i <= RING; i++) {
		const float a = float(i) * step;
		const Vector2 unit(Math::cos(a), Math::sin(a));
		fp[i * 2] = p_pos + Vector2(p_major * unit.x, p_minor * unit.y);
		fp[i * 2 + 1] = p_pos + Vector2((p_major + f) * unit.x, (p_minor + f) * unit.y);
		fc[i * 2] = p_color;
		fc[i * 2 + 1] = stroke_faded(p_color);
	}
	feather->polygon.create(Vector<int>(), feather_points, feather_colors);
}

void RendererCanvasCull::canvas_item_add_circle(RID p_item, const Point2 &p_pos, float p_radius, const Color &p_color, bool p_antialiased) {
	canvas_item_add_ellipse(p_item, p_pos, p_radius, p_radius, p_color, p_antialiased);
}
