#include "core/math/convex_hull_internal.h"

#include <cstdlib>

namespace {

using IntPoint = ConvexHullInternal::IntPoint;
using Point64 = ConvexHullInternal::Point64;

IntPoint hull_sub(const IntPoint &p_a, const IntPoint &p_b) {
	IntPoint d;
	d.x = p_a.x - p_b.x;
	d.y = p_a.y - p_b.y;
	d.z = p_a.z - p_b.z;
	return d;
}

Point64 hull_cross(const IntPoint &p_a, const IntPoint &p_b) {
	return { int64_t(p_a.y) * p_b.z - int64_t(p_a.z) * p_b.y,
		int64_t(p_a.z) * p_b.x - int64_t(p_a.x) * p_b.z,
		int64_t(p_a.x) * p_b.y - int64_t(p_a.y) * p_b.x };
}

Point64 hull_cross(const IntPoint &p_a, const Point64 &p_b) {
	return { p_a.y * p_b.z - p_a.z * p_b.y,
		p_a.z * p_b.x - p_a.x * p_b.z,
		p_a.x * p_b.y - p_a.y * p_b.x };
}

int64_t hull_dot(const IntPoint &p_a, const Point64 &p_b) {
	return p_a.x * p_b.x + p_a.y * p_b.y + p_a.z * p_b.z;
}

int64_t hull_dot(const Point64 &p_a, const Point64 &p_b) {
	return p_a.x * p_b.x + p_a.y * p_b.y + p_a.z * p_b.z;
}

// Full 128-bit product of two unsigned 64-bit values, from 32-bit halves so it
// needs no compiler extension.
void hull_mul_128(uint64_t p_a, uint64_t p_b, uint64_t &r_high, uint64_t &r_low) {
	uint64_t a_lo = p_a & 0xFFFFFFFFu;
	uint64_t a_hi = p_a >> 32;
	uint64_t b_lo = p_b & 0xFFFFFFFFu;
	uint64_t b_hi = p_b >> 32;

	uint64_t lo_lo = a_lo * b_lo;
	uint64_t hi_lo = a_hi * b_lo;
	uint64_t lo_hi = a_lo * b_hi;
	uint64_t hi_hi = a_hi * b_hi;

	uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + (lo_hi & 0xFFFFFFFFu);
	r_low = (middle << 32) | (lo_lo & 0xFFFFFFFFu);
	r_high = hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32);
}

int hull_compare_128(uint64_t p_a_high, uint64_t p_a_low, uint64_t p_b_high, uint64_t p_b_low) {
	if (p_a_high != p_b_high) {
		return p_a_high < p_b_high ? -1 : 1;
	}
	if (p_a_low != p_b_low) {
		return p_a_low < p_b_low ? -1 : 1;
	}
	return 0;
}

} // namespace

ConvexHullInternal::ExactRatio::ExactRatio(int64_t p_numerator, int64_t p_denominator) {
	// Magnitudes taken in unsigned arithmetic, so the most negative value is safe.
	if (p_numerator > 0) {
		sign = 1;
		numerator = uint64_t(p_numerator);
	} else if (p_numerator < 0) {
		sign = -1;
		numerator = 0 - uint64_t(p_numerator);
	}
	if (p_denominator > 0) {
		denominator = uint64_t(p_denominator);
	} else if (p_denominator < 0) {
		sign = -sign;
		denominator = 0 - uint64_t(p_denominator);
	}
}

int ConvexHullInternal::ExactRatio::compare(const ExactRatio &p_other) const {
	if (sign != p_other.sign) {
		return sign - p_other.sign;
	}
	if (sign == 0) {
		return 0;
	}
	uint64_t a_high, a_low, b_high, b_low;
	hull_mul_128(numerator, p_other.denominator, a_high, a_low);
	hull_mul_128(denominator, p_other.numerator, b_high, b_low);
	return sign * hull_compare_128(a_high, a_low, b_high, b_low);
}

template <typename T>
T *ConvexHullInternal::Pool<T>::alloc() {
	T *record;
	if (!free_list.empty()) {
		record = free_list.back();
		free_list.pop_back();
	} else {
		if (used_in_page == PAGE_SIZE) {
			pages.push_back(new T[PAGE_SIZE]);
			used_in_page = 0;
		}
		record = &pages.back()[used_in_page++];
	}
	*record = T();
	return record;
}

template <typename T>
void ConvexHullInternal::Pool<T>::free(T *p_record) {
	free_list.push_back(p_record);
}

template <typename T>
ConvexHullInternal::Pool<T>::~Pool() {
	for (T *page : pages) {
		delete[] page;
	}
}

ConvexHullInternal::~ConvexHullInternal() {}

ConvexHullInternal::Edge *ConvexHullInternal::add_edge_pair(Vertex *p_from, Vertex *p_to) {
	Edge *e = edge_pool.alloc();
	Edge *r = edge_pool.alloc();
	e->reverse = r;
	r->reverse = e;
	e->mark = merge_counter;
	r->mark = merge_counter;
	e->target = p_to;
	r->target = p_from;
	return e;
}

void ConvexHullInternal::drop_edge_pair(Edge *p_edge) {
	Edge *r = p_edge->reverse;

	Edge *n = p_edge->next;
	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		r->target->first_edge = n;
	} else {
		r->target->first_edge = nullptr;
	}

	n = r->next;
	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		p_edge->target->first_edge = n;
	} else {
		p_edge->target->first_edge = nullptr;
	}

	edge_pool.free(p_edge);
	edge_pool.free(r);
}

ConvexHullInternal::Turn ConvexHullInternal::turn_between(const Edge *p_a, const Edge *p_b, const IntPoint &p_s, const IntPoint &p_t) const {
	if (p_a->next == p_b) {
		if (p_a->prev == p_b) {
			// Only these two in the ring: decide geometrically.
			const IntPoint &origin = p_b->reverse->target->point;
			Point64 n = hull_cross(p_t, p_s);
			Point64 m = hull_cross(hull_sub(p_a->target->point, origin), hull_sub(p_b->target->point, origin));
			return hull_dot(n, m) > 0 ? TURN_COUNTER_CLOCKWISE : TURN_CLOCKWISE;
		}
		return TURN_COUNTER_CLOCKWISE;
	} else if (p_a->prev == p_b) {
		return TURN_CLOCKWISE;
	}
	return TURN_NONE;
}

void ConvexHullInternal::build(const IntPoint *p_points, int32_t p_count) {
	vertices.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		Vertex *v = vertex_pool.alloc();
		v->point = p_points[i];
		vertices[i] = v;
	}
	merge_counter = -3;
	hull = build_range(0, p_count);
}

ConvexHullInternal::PartialHull ConvexHullInternal::build_range(int32_t p_start, int32_t p_end) {
	PartialHull result;
	int32_t n = p_end - p_start;
	if (n == 0) {
		return result;
	}

	if (n == 2) {
		Vertex *v = vertices[p_start];
		Vertex *w = vertices[p_start + 1];
		if (v->point != w->point) {
			if (v->point.x == w->point.x && v->point.y == w->point.y) {
				// A vertical pair: only the lower vertex is on the outline.
				if (v->point.z > w->point.z) {
					SWAP(v, w);
				}
				v->next = v;
				v->prev = v;
				result.lowest_x = v;
				result.highest_x = v;
				result.lowest_y = v;
				result.highest_y = v;
			} else {
				v->next = w;
				v->prev = w;
				w->next = v;
				w->prev = v;
				bool v_lower_x = v->point.x < w->point.x || (v->point.x == w->point.x && v->point.y < w->point.y);
				result.lowest_x = v_lower_x ? v : w;
				result.highest_x = v_lower_x ? w : v;
				bool v_lower_y = v->point.y < w->point.y || (v->point.y == w->point.y && v->point.x < w->point.x);
				result.lowest_y = v_lower_y ? v : w;
				result.highest_y = v_lower_y ? w : v;
			}

			Edge *e = add_edge_pair(v, w);
			e->link(e);
			v->first_edge = e;
			e = e->reverse;
			e->link(e);
			w->first_edge = e;
			return result;
		}
		// Identical points: the first one alone.
	}

	if (n <= 2) {
		Vertex *v = vertices[p_start];
		v->first_edge = nullptr;
		v->next = v;
		v->prev = v;
		result.lowest_x = v;
		result.highest_x = v;
		result.lowest_y = v;
		result.highest_y = v;
		return result;
	}

	int32_t split0 = p_start + n / 2;
	IntPoint p = vertices[split0 - 1]->point;
	int32_t split1 = split0;
	// Duplicates of the last point of the lower half are dropped.
	while (split1 < p_end && vertices[split1]->point == p) {
		split1++;
	}
	result = build_range(p_start, split0);
	PartialHull upper = build_range(split1, p_end);
	merge_hulls(result, upper);
	return result;
}

bool ConvexHullInternal::join_projections(PartialHull &r_h0, PartialHull &r_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = r_h0.highest_y;
	Vertex *v1 = r_h1.lowest_y;
	if (v0->point.x == v1->point.x && v0->point.y == v1->point.y) {
		Vertex *v1p = v1->prev;
		if (v1p == v1) {
			r_c0 = v0;
			if (v1->first_edge) {
				v1 = v1->first_edge->target; // The upper vertex of a vertical pair.
			}
			r_c1 = v1;
			return false;
		}
		// v1 lies directly above v0: take it off the outline of h1.
		Vertex *v1n = v1->next;
		v1p->next = v1n;
		v1n->prev = v1p;
		if (v1 == r_h1.lowest_x) {
			if (v1n->point.x < v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y < v1p->point.y)) {
				r_h1.lowest_x = v1n;
			} else {
				r_h1.lowest_x = v1p;
			}
		}
		if (v1 == r_h1.highest_x) {
			if (v1n->point.x > v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y > v1p->point.y)) {
				r_h1.highest_x = v1n;
			} else {
				r_h1.highest_x = v1p;
			}
		}
	}

	v0 = r_h0.highest_x;
	v1 = r_h1.highest_x;
	Vertex *v00 = nullptr;
	Vertex *v10 = nullptr;
	int64_t sign = 1;

	// Side 0 finds the upper tangent, side 1 the lower one.
	for (int side = 0; side <= 1; side++) {
		int64_t dx = (int64_t(v1->point.x) - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				int64_t dy = int64_t(v1->point.y) - v0->point.y;
				Vertex *w0 = side ? v0->next : v0->prev;
				if (w0 != v0) {
					int64_t dx0 = (int64_t(w0->point.x) - v0->point.x) * sign;
					int64_t dy0 = int64_t(w0->point.y) - v0->point.y;
					if (dy0 <= 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx <= dy * dx0))) {
						v0 = w0;
						dx = (int64_t(v1->point.x) - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w1 = side ? v1->next : v1->prev;
				if (w1 != v1) {
					int64_t dx1 = (int64_t(w1->point.x) - v1->point.x) * sign;
					int64_t dy1 = int64_t(w1->point.y) - v1->point.y;
					int64_t dxn = (int64_t(w1->point.x) - v0->point.x) * sign;
					if (dxn > 0 && dy1 < 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx < dy * dx1))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else if (dx < 0) {
			while (true) {
				int64_t dy = int64_t(v1->point.y) - v0->point.y;
				Vertex *w1 = side ? v1->prev : v1->next;
				if (w1 != v1) {
					int64_t dx1 = (int64_t(w1->point.x) - v1->point.x) * sign;
					int64_t dy1 = int64_t(w1->point.y) - v1->point.y;
					if (dy1 >= 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx <= dy * dx1))) {
						v1 = w1;
						dx = (int64_t(v1->point.x) - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w0 = side ? v0->prev : v0->next;
				if (w0 != v0) {
					int64_t dx0 = (int64_t(w0->point.x) - v0->point.x) * sign;
					int64_t dy0 = int64_t(w0->point.y) - v0->point.y;
					int64_t dxn = (int64_t(v1->point.x) - w0->point.x) * sign;
					if (dxn < 0 && dy0 > 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx < dy * dx0))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else {
			int32_t x = v0->point.x;
			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			Vertex *t;
			while ((t = side ? w0->next : w0->prev) != v0 && t->point.x == x && t->point.y <= y0) {
				w0 = t;
				y0 = t->point.y;
			}
			v0 = w0;

			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			while ((t = side ? w1->prev : w1->next) != v1 && t->point.x == x && t->point.y >= y1) {
				w1 = t;
				y1 = t->point.y;
			}
			v1 = w1;
		}

		if (side == 0) {
			v00 = v0;
			v10 = v1;
			v0 = r_h0.lowest_x;
			v1 = r_h1.lowest_x;
			sign = -1;
		}
	}

	v0->prev = v1;
	v1->next = v0;

	v00->next = v10;
	v10->prev = v00;

	if (r_h1.lowest_x->point.x < r_h0.lowest_x->point.x) {
		r_h0.lowest_x = r_h1.lowest_x;
	}
	if (r_h1.highest_x->point.x >= r_h0.highest_x->point.x) {
		r_h0.highest_x = r_h1.highest_x;
	}
	r_h0.highest_y = r_h1.highest_y;

	r_c0 = v00;
	r_c1 = v10;
	return true;
}

ConvexHullInternal::Edge *ConvexHullInternal::pick_wrap_edge(bool p_ccw, const Vertex *p_c, const IntPoint &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, ExactRatio &r_ratio) const {
	Edge *min_edge = nullptr;
	Edge *e = p_c->first_edge;
	if (!e) {
		return nullptr;
	}
	do {
		if (e->mark > merge_counter) {
			IntPoint d = hull_sub(e->target->point, p_c->point);
			// The cotangent of the angle the wrap plane must turn to reach d.
			ExactRatio ratio(hull_dot(d, p_sxrxs), hull_dot(d, p_rxs));
			if (!ratio.is_undefined()) {
				int cmp;
				if (min_edge == nullptr) {
					r_ratio = ratio;
					min_edge = e;
				} else if ((cmp = ratio.compare(r_ratio)) < 0) {
					r_ratio = ratio;
					min_edge = e;
				} else if (cmp == 0 && p_ccw == (turn_between(min_edge, e, p_s, d) == TURN_COUNTER_CLOCKWISE)) {
					min_edge = e;
				}
			}
		}
		e = e->next;
	} while (e != p_c->first_edge);
	return min_edge;
}

void ConvexHullInternal::advance_over_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1, const Vertex *p_stop0, const Vertex *p_stop1) {
	Edge *start0 = r_e0;
	Edge *start1 = r_e1;
	IntPoint et0 = start0 ? start0->target->point : p_c0->point;
	IntPoint et1 = start1 ? start1->target->point : p_c1->point;
	IntPoint s = hull_sub(p_c1->point, p_c0->point);
	Point64 normal = hull_cross(hull_sub((start0 ? start0 : start1)->target->point, p_c0->point), s);
	int64_t dist = hull_dot(p_c0->point, normal);
	Point64 perp = hull_cross(s, normal);

	int64_t max0 = hull_dot(et0, perp);
	if (r_e0) {
		while (r_e0->target != p_stop0) {
			Edge *e = r_e0->reverse->prev;
			if (hull_dot(e->target->point, normal) < dist || e->mark == merge_counter) {
				break;
			}
			int64_t dot = hull_dot(e->target->point, perp);
			if (dot <= max0) {
				break;
			}
			max0 = dot;
			r_e0 = e;
			et0 = e->target->point;
		}
	}

	int64_t max1 = hull_dot(et1, perp);
	if (r_e1) {
		while (r_e1->target != p_stop1) {
			Edge *e = r_e1->reverse->next;
			if (hull_dot(e->target->point, normal) < dist || e->mark == merge_counter) {
				break;
			}
			int64_t dot = hull_dot(e->target->point, perp);
			if (dot <= max1) {
				break;
			}
			max1 = dot;
			r_e1 = e;
			et1 = e->target->point;
		}
	}

	int64_t dx = max1 - max0;
	if (dx > 0) {
		while (true) {
			int64_t dy = hull_dot(hull_sub(et1, et0), Point64{ s.x, s.y, s.z });
			if (r_e0 && r_e0->target != p_stop0) {
				Edge *f0 = r_e0->next->reverse;
				if (f0->mark > merge_counter) {
					IntPoint d0 = hull_sub(f0->target->point, et0);
					int64_t dx0 = hull_dot(d0, perp);
					int64_t dy0 = hull_dot(d0, Point64{ s.x, s.y, s.z });
					if (dx0 == 0 ? dy0 < 0 : (dx0 < 0 && ExactRatio(dy0, dx0).compare(ExactRatio(dy, dx)) >= 0)) {
						et0 = f0->target->point;
						dx = hull_dot(hull_sub(et1, et0), perp);
						r_e0 = (r_e0 == start0) ? nullptr : f0;
						continue;
					}
				}
			}
			if (r_e1 && r_e1->target != p_stop1) {
				Edge *f1 = r_e1->reverse->next;
				if (f1->mark > merge_counter) {
					IntPoint d1 = hull_sub(f1->target->point, et1);
					if (hull_dot(d1, normal) == 0) {
						int64_t dx1 = hull_dot(d1, perp);
						int64_t dy1 = hull_dot(d1, Point64{ s.x, s.y, s.z });
						int64_t dxn = hull_dot(hull_sub(f1->target->point, et0), perp);
						if (dxn > 0 && (dx1 == 0 ? dy1 < 0 : (dx1 < 0 && ExactRatio(dy1, dx1).compare(ExactRatio(dy, dx)) > 0))) {
							r_e1 = f1;
							et1 = r_e1->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	} else if (dx < 0) {
		while (true) {
			int64_t dy = hull_dot(hull_sub(et1, et0), Point64{ s.x, s.y, s.z });
			if (r_e1 && r_e1->target != p_stop1) {
				Edge *f1 = r_e1->prev->reverse;
				if (f1->mark > merge_counter) {
					IntPoint d1 = hull_sub(f1->target->point, et1);
					int64_t dx1 = hull_dot(d1, perp);
					int64_t dy1 = hull_dot(d1, Point64{ s.x, s.y, s.z });
					if (dx1 == 0 ? dy1 > 0 : (dx1 < 0 && ExactRatio(dy1, dx1).compare(ExactRatio(dy, dx)) <= 0)) {
						et1 = f1->target->point;
						dx = hull_dot(hull_sub(et1, et0), perp);
						r_e1 = (r_e1 == start1) ? nullptr : f1;
						continue;
					}
				}
			}
			if (r_e0 && r_e0->target != p_stop0) {
				Edge *f0 = r_e0->reverse->prev;
				if (f0->mark > merge_counter) {
					IntPoint d0 = hull_sub(f0->target->point, et0);
					if (hull_dot(d0, normal) == 0) {
						int64_t dx0 = hull_dot(d0, perp);
						int64_t dy0 = hull_dot(d0, Point64{ s.x, s.y, s.z });
						int64_t dxn = hull_dot(hull_sub(et1, f0->target->point), perp);
						if (dxn < 0 && (dx0 == 0 ? dy0 > 0 : (dx0 < 0 && ExactRatio(dy0, dx0).compare(ExactRatio(dy, dx)) < 0))) {
							r_e0 = f0;
							et0 = r_e0->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	}
}

ConvexHullInternal::Edge *ConvexHullInternal::find_coplanar_start(const Vertex *p_c, const IntPoint &p_s, const Point64 &p_normal, const Point64 &p_t, Turn p_replace_turn) const {
	const IntPoint down = { 0, 0, -1, 0 };
	Edge *start = nullptr;
	Edge *e = p_c->first_edge;
	if (!e) {
		return nullptr;
	}
	do {
		IntPoint d = hull_sub(e->target->point, p_c->point);
		if (hull_dot(d, p_normal) == 0 && hull_dot(d, p_t) > 0) {
			if (!start || turn_between(start, e, p_s, down) == p_replace_turn) {
				start = e;
			}
		}
		e = e->next;
	} while (e != p_c->first_edge);
	return start;
}

void ConvexHullInternal::merge_hulls(PartialHull &r_h0, PartialHull &r_h1) {
	if (!r_h1.highest_x) {
		return;
	}
	if (!r_h0.highest_x) {
		r_h0 = r_h1;
		return;
	}

	merge_counter--;

	Vertex *c0 = nullptr;
	Edge *to_prev0 = nullptr; // Back edge of side 0.
	Edge *first_new0 = nullptr;
	Edge *pending_head0 = nullptr; // Chain of new half-edges not yet in c0's ring.
	Edge *pending_tail0 = nullptr;

	Vertex *c1 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *pending_head1 = nullptr;
	Edge *pending_tail1 = nullptr;

	IntPoint reference;
	const IntPoint down = { 0, 0, -1, 0 };

	if (join_projections(r_h0, r_h1, c0, c1)) {
		IntPoint s = hull_sub(c1->point, c0->point);
		Point64 normal = hull_cross(down, s);
		Point64 t = hull_cross(s, normal);

		// Start on faces that are coplanar with the vertical plane through the bridge.
		Edge *start0 = find_coplanar_start(c0, s, normal, t, TURN_CLOCKWISE);
		Edge *start1 = find_coplanar_start(c1, s, normal, t, TURN_COUNTER_CLOCKWISE);
		if (start0 || start1) {
			advance_over_coplanar_faces(c0, c1, start0, start1, nullptr, nullptr);
			if (start0) {
				c0 = start0->target;
			}
			if (start1) {
				c1 = start1->target;
			}
		}

		reference = c1->point;
		reference.z++;
	} else {
		reference = c1->point;
		reference.x++;
	}

	Vertex *first0 = c0;
	Vertex *first1 = c1;
	bool first_step = true;

	while (true) {
		IntPoint s = hull_sub(c1->point, c0->point);
		IntPoint r = hull_sub(reference, c0->point);
		Point64 rxs = hull_cross(r, s);
		Point64 sxrxs = hull_cross(s, rxs);

		ExactRatio ratio0(0, 0);
		Edge *min0 = pick_wrap_edge(false, c0, s, rxs, sxrxs, ratio0);
		ExactRatio ratio1(0, 0);
		Edge *min1 = pick_wrap_edge(true, c1, s, rxs, sxrxs, ratio1);

		if (!min0 && !min1) {
			// Nothing to wrap around: the two hulls are joined by one edge.
			Edge *e = add_edge_pair(c0, c1);
			e->link(e);
			c0->first_edge = e;
			e = e->reverse;
			e->link(e);
			c1->first_edge = e;
			return;
		}

		int cmp = !min0 ? 1 : (!min1 ? -1 : ratio0.compare(ratio1));
		if (first_step || (cmp >= 0 ? !ratio1.is_negative_infinity() : !ratio0.is_negative_infinity())) {
			Edge *e = add_edge_pair(c0, c1);
			if (pending_tail0) {
				pending_tail0->prev = e;
			} else {
				pending_head0 = e;
			}
			e->next = pending_tail0;
			pending_tail0 = e;

			e = e->reverse;
			if (pending_tail1) {
				pending_tail1->next = e;
			} else {
				pending_head1 = e;
			}
			e->prev = pending_tail1;
			pending_tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;
		if (cmp == 0) {
			advance_over_coplanar_faces(c0, c1, e0, e1, nullptr, nullptr);
		}

		if (cmp >= 0 && e1) {
			if (to_prev1) {
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					drop_edge_pair(e);
				}
			}
			if (pending_tail1) {
				if (to_prev1) {
					to_prev1->link(pending_head1);
				} else {
					min1->prev->link(pending_head1);
					first_new1 = pending_head1;
				}
				pending_tail1->link(min1);
				pending_head1 = nullptr;
				pending_tail1 = nullptr;
			} else if (!to_prev1) {
				first_new1 = min1;
			}
			reference = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if (cmp <= 0 && e0) {
			if (to_prev0) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					drop_edge_pair(e);
				}
			}
			if (pending_tail0) {
				if (to_prev0) {
					pending_head0->link(to_prev0);
				} else {
					pending_head0->link(min0->next);
					first_new0 = pending_head0;
				}
				min0->link(pending_tail0);
				pending_head0 = nullptr;
				pending_tail0 = nullptr;
			} else if (!to_prev0) {
				first_new0 = min0;
			}
			reference = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if (c0 == first0 && c1 == first1) {
			if (to_prev0 == nullptr) {
				pending_head0->link(pending_tail0);
				c0->first_edge = pending_tail0;
			} else {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					drop_edge_pair(e);
				}
				if (pending_tail0) {
					pending_head0->link(to_prev0);
					first_new0->link(pending_tail0);
				}
			}

			if (to_prev1 == nullptr) {
				pending_tail1->link(pending_head1);
				c1->first_edge = pending_tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					drop_edge_pair(e);
				}
				if (pending_tail1) {
					to_prev1->link(pending_head1);
					pending_tail1->link(first_new1);
				}
			}
			return;
		}

		first_step = false;
	}
}

void ConvexHullInternal::flatten(FlatHull &r_hull) {
	r_hull.vertices.clear();
	r_hull.edges.clear();
	r_hull.faces.clear();
	if (!hull.lowest_x) {
		return;
	}

	std::vector<Vertex *> queue;
	auto output_index_of = [&](Vertex *p_vertex) {
		if (p_vertex->output_index < 0) {
			p_vertex->output_index = int32_t(queue.size());
			queue.push_back(p_vertex);
		}
		return p_vertex->output_index;
	};

	output_index_of(hull.lowest_x);
	for (size_t copied = 0; copied < queue.size(); copied++) {
		Vertex *v = queue[copied];
		r_hull.vertices.push_back(v->point);
		Edge *first = v->first_edge;
		if (!first) {
			continue;
		}
		int32_t first_copy = -1;
		int32_t prev_copy = -1;
		Edge *e = first;
		do {
			if (e->mark < 0) {
				int32_t k = int32_t(r_hull.edges.size());
				r_hull.edges.push_back(FlatHalfEdge());
				r_hull.edges.push_back(FlatHalfEdge());
				e->mark = k;
				e->reverse->mark = k + 1;
				r_hull.edges[k].reverse = 1;
				r_hull.edges[k + 1].reverse = -1;
				r_hull.edges[k].target = output_index_of(e->target);
				r_hull.edges[k + 1].target = int32_t(copied);
			}
			// The flat ring runs against the construction ring.
			if (prev_copy >= 0) {
				r_hull.edges[e->mark].next = prev_copy - e->mark;
			} else {
				first_copy = e->mark;
			}
			prev_copy = e->mark;
			e = e->next;
		} while (e != first);
		r_hull.edges[first_copy].next = prev_copy - first_copy;
	}

	for (Vertex *v : queue) {
		Edge *first = v->first_edge;
		if (!first) {
			continue;
		}
		Edge *e = first;
		do {
			if (e->mark >= 0) {
				r_hull.faces.push_back(e->mark);
				Edge *f = e;
				do {
					f->mark = -1;
					f = f->reverse->prev;
				} while (f != e);
			}
			e = e->next;
		} while (e != first);
	}
}
