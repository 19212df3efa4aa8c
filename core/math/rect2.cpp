#include "core/math/rect2.h"

#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
	if (!intersects(p_rect)) {
		return Rect2();
	}
	const Point2 end = get_end();
	const Point2 other_end = p_rect.get_end();
	Rect2 r;
	r.position.x = p_rect.position.x > position.x ? p_rect.position.x : position.x;
	r.position.y = p_rect.position.y > position.y ? p_rect.position.y : position.y;
	r.size.x = (other_end.x < end.x ? other_end.x : end.x) - r.position.x;
	r.size.y = (other_end.y < end.y ? other_end.y : end.y) - r.position.y;
	return r;
}

Rect2 Rect2::merge(const Rect2 &p_rect) const {
	const Point2 begin = p_rect.position.min(position);
	const Point2 end = p_rect.get_end().max(get_end());
	return Rect2(begin, end - begin);
}

void Rect2::expand_to(const Vector2 &p_vector) {
	const Point2 begin = p_vector.min(position);
	const Point2 end = p_vector.max(get_end());
	position = begin;
	size = end - begin;
}

Rect2 Rect2::grow_side(int p_side, real_t p_amount) const {
	// The other three sides still take a zero amount (a -0 size becomes +0).
	return grow_individual(p_side == SIDE_LEFT ? p_amount : 0.0f, p_side == SIDE_TOP ? p_amount : 0.0f,
	                       p_side == SIDE_RIGHT ? p_amount : 0.0f, p_side == SIDE_BOTTOM ? p_amount : 0.0f);
}

bool Rect2::intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos, Point2 *r_normal) const {
	return Math::clip_segment_to_box(position, size, p_from, p_to, 2, r_pos, r_normal);
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	const Vector2 xf_points[4] = {
	    p_xform.xform(p_rect.position),
	    p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
	    p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
	    p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};

	// Cheap rejections first: no transformed corner past one of the edges.
	auto none = [&xf_points](auto p_pred) {
		for (const Vector2 &p : xf_points) {
			if (p_pred(p)) {
				return false;
			}
		}
		return true;
	};
	if (none([this](const Vector2 &p) { return p.y > position.y; }) ||
	    none([this](const Vector2 &p) { return p.y < position.y + size.y; }) ||
	    none([this](const Vector2 &p) { return p.x > position.x; }) ||
	    none([this](const Vector2 &p) { return p.x < position.x + size.x; })) {
		return false;
	}

	// Then the transform's own axes as separating directions.
	const Vector2 corners[4] = {
	    position,
	    Vector2(position.x + size.x, position.y),
	    Vector2(position.x, position.y + size.y),
	    Vector2(position.x + size.x, position.y + size.y),
	};
	for (const Vector2 &axis : {p_xform.x, p_xform.y}) {
		real_t mina = axis.dot(corners[0]);
		real_t maxa = mina;
		real_t minb = axis.dot(xf_points[0]);
		real_t maxb = minb;
		for (int i = 1; i < 4; i++) {
			const real_t da = axis.dot(corners[i]);
			mina = ::MIN(mina, da);
			maxa = ::MAX(maxa, da);
			const real_t db = axis.dot(xf_points[i]);
			minb = ::MIN(minb, db);
			maxb = ::MAX(maxb, db);
		}
		if (mina > maxb || minb > maxa) {
			return false;
		}
	}
	return true;
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
