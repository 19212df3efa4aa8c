#include "core/math/polygon_partition.h"

#include <cmath>

namespace {

// Predicates are evaluated in double precision from the float points.
double partition_cross(const Point2 &p_o, const Point2 &p_a, const Point2 &p_b) {
	return (double(p_a.x) - double(p_o.x)) * (double(p_b.y) - double(p_o.y)) - (double(p_a.y) - double(p_o.y)) * (double(p_b.x) - double(p_o.x));
}

// p_a -> p_b -> p_c turns left: a convex corner of a positive ring.
bool partition_convex(const Point2 &p_a, const Point2 &p_b, const Point2 &p_c) {
	return partition_cross(p_a, p_b, p_c) > 0.0;
}

bool partition_reflex(const Point2 &p_a, const Point2 &p_b, const Point2 &p_c) {
	return partition_cross(p_a, p_b, p_c) < 0.0;
}

bool partition_inside_triangle(const Point2 &p_a, const Point2 &p_b, const Point2 &p_c, const Point2 &p_point) {
	return partition_convex(p_a, p_b, p_point) && partition_convex(p_b, p_c, p_point) && partition_convex(p_c, p_a, p_point);
}

// Whether p_point lies inside the angle the corner p_prev, p_corner, p_next
// opens towards the polygon's interior.
bool partition_in_cone(const Point2 &p_prev, const Point2 &p_corner, const Point2 &p_next, const Point2 &p_point) {
	if (partition_convex(p_prev, p_corner, p_next)) {
		return partition_convex(p_prev, p_corner, p_point) && partition_convex(p_corner, p_next, p_point);
	}
	return partition_convex(p_prev, p_corner, p_point) || partition_convex(p_corner, p_next, p_point);
}

// Segments sharing an end point do not count; touching otherwise does.
bool partition_segments_cross(const Point2 &p_a1, const Point2 &p_a2, const Point2 &p_b1, const Point2 &p_b2) {
	if (p_a1 == p_b1 || p_a1 == p_b2 || p_a2 == p_b1 || p_a2 == p_b2) {
		return false;
	}
	const double b1_side = partition_cross(p_a1, p_a2, p_b1);
	const double b2_side = partition_cross(p_a1, p_a2, p_b2);
	if (b1_side * b2_side > 0.0) {
		return false;
	}
	const double a1_side = partition_cross(p_b1, p_b2, p_a1);
	const double a2_side = partition_cross(p_b1, p_b2, p_a2);
	return a1_side * a2_side <= 0.0;
}

Point2 partition_direction(const Point2 &p_from, const Point2 &p_to) {
	double dx = double(p_to.x) - double(p_from.x);
	double dy = double(p_to.y) - double(p_from.y);
	double len = std::sqrt(dx * dx + dy * dy);
	return len > 0.0 ? Point2(real_t(dx / len), real_t(dy / len)) : Point2();
}

} // namespace

bool PolygonPartition::remove_holes(const Vector<Polygon> &p_polygons, Vector<Vector<Point2>> &r_polygons) {
	Vector<Polygon> polygons = p_polygons;

	while (true) {
		// The hole vertex furthest along +x is bridged first: no other hole
		// can then lie between it and the outline vertex it connects to.
		int64_t hole_index = -1;
		int64_t hole_point = 0;
		for (int64_t i = 0; i < polygons.size(); i++) {
			const Polygon &poly = polygons[i];
			if (!poly.hole) {
				continue;
			}
			if (hole_index < 0) {
				if (poly.points.is_empty()) {
					return false;
				}
				hole_index = i;
				hole_point = 0;
			}
			for (int64_t j = 0; j < poly.points.size(); j++) {
				if (poly.points[j].x > polygons[hole_index].points[hole_point].x) {
					hole_index = i;
					hole_point = j;
				}
			}
		}
		if (hole_index < 0) {
			break;
		}

		const Point2 from = polygons[hole_index].points[hole_point];
		int64_t best_outline = -1;
		int64_t best_point = 0;
		Point2 best;
		for (int64_t i = 0; i < polygons.size(); i++) {
			const Polygon &poly = polygons[i];
			if (poly.hole) {
				continue;
			}
			const int64_t n = poly.points.size();
			for (int64_t j = 0; j < n; j++) {
				const Point2 &candidate = poly.points[j];
				if (candidate.x <= from.x) {
					continue;
				}
				if (!partition_in_cone(poly.points[(j + n - 1) % n], candidate, poly.points[(j + 1) % n], from)) {
					continue;
				}
				// Prefer the candidate closest in direction to +x.
				if (best_outline >= 0 && partition_direction(from, best).x > partition_direction(from, candidate).x) {
					continue;
				}
				bool visible = true;
				for (int64_t k = 0; k < polygons.size() && visible; k++) {
					const Polygon &edges = polygons[k];
					if (edges.hole) {
						continue;
					}
					const int64_t m = edges.points.size();
					for (int64_t e = 0; e < m; e++) {
						if (partition_segments_cross(from, candidate, edges.points[e], edges.points[(e + 1) % m])) {
							visible = false;
							break;
						}
					}
				}
				if (visible) {
					best_outline = i;
					best_point = j;
					best = candidate;
				}
			}
		}
		if (best_outline < 0) {
			return false;
		}

		// outline[0..best], hole from the bridge vertex all the way round back
		// to it, then outline[best..end]: the bridge is walked both ways.
		const Vector<Point2> &outline = polygons[best_outline].points;
		const Vector<Point2> &hole = polygons[hole_index].points;
		Polygon joined;
		for (int64_t j = 0; j <= best_point; j++) {
			joined.points.push_back(outline[j]);
		}
		for (int64_t j = 0; j <= hole.size(); j++) {
			joined.points.push_back(hole[(j + hole_point) % hole.size()]);
		}
		for (int64_t j = best_point; j < outline.size(); j++) {
			joined.points.push_back(outline[j]);
		}

		polygons.remove_at(MAX(hole_index, best_outline));
		polygons.remove_at(MIN(hole_index, best_outline));
		polygons.push_back(joined);
	}

	for (const Polygon &poly : polygons) {
		r_polygons.push_back(poly.points);
	}
	return true;
}

bool PolygonPartition::triangulate_ear_clipping(const Vector<Point2> &p_polygon, Vector<Vector<Point2>> &r_triangles) {
	const int64_t n = p_polygon.size();
	if (n < 3) {
		return false;
	}
	if (n == 3) {
		r_triangles.push_back(p_polygon);
		return true;
	}

	struct EarVertex {
		int64_t prev;
		int64_t next;
		bool active;
		bool ear;
		double cos_angle; // The sharpest ear (largest cosine) is cut first.
	};
	Vector<EarVertex> vertices;
	vertices.resize(n);
	EarVertex *v = vertices.ptrw();
	const Point2 *p = p_polygon.ptr();
	for (int64_t i = 0; i < n; i++) {
		v[i].prev = (i + n - 1) % n;
		v[i].next = (i + 1) % n;
		v[i].active = true;
	}

	auto update = [&](int64_t p_index) {
		EarVertex &ev = v[p_index];
		const Point2 &a = p[ev.prev];
		const Point2 &b = p[p_index];
		const Point2 &c = p[ev.next];
		Point2 d1 = partition_direction(b, a);
		Point2 d2 = partition_direction(b, c);
		ev.cos_angle = double(d1.x) * d2.x + double(d1.y) * d2.y;
		ev.ear = partition_convex(a, b, c);
		for (int64_t j = 0; j < n && ev.ear; j++) {
			if (!v[j].active || p[j] == a || p[j] == b || p[j] == c) {
				continue;
			}
			if (partition_inside_triangle(a, b, c, p[j])) {
				ev.ear = false;
			}
		}
	};
	for (int64_t i = 0; i < n; i++) {
		update(i);
	}

	for (int64_t cut = 0; cut < n - 3; cut++) {
		int64_t ear = -1;
		for (int64_t i = 0; i < n; i++) {
			if (v[i].active && v[i].ear && (ear < 0 || v[i].cos_angle > v[ear].cos_angle)) {
				ear = i;
			}
		}
		if (ear < 0) {
			return false;
		}
		Vector<Point2> triangle;
		triangle.push_back(p[v[ear].prev]);
		triangle.push_back(p[ear]);
		triangle.push_back(p[v[ear].next]);
		r_triangles.push_back(triangle);

		v[ear].active = false;
		v[v[ear].prev].next = v[ear].next;
		v[v[ear].next].prev = v[ear].prev;
		if (cut == n - 4) {
			break;
		}
		update(v[ear].prev);
		update(v[ear].next);
	}

	for (int64_t i = 0; i < n; i++) {
		if (v[i].active) {
			Vector<Point2> triangle;
			triangle.push_back(p[v[i].prev]);
			triangle.push_back(p[i]);
			triangle.push_back(p[v[i].next]);
			r_triangles.push_back(triangle);
			break;
		}
	}
	return true;
}

bool PolygonPartition::convex_partition_hm(const Vector<Point2> &p_polygon, Vector<Vector<Point2>> &r_parts) {
	const int64_t n = p_polygon.size();
	if (n < 3) {
		return false;
	}

	bool has_reflex = false;
	for (int64_t i = 0; i < n && !has_reflex; i++) {
		has_reflex = partition_reflex(p_polygon[(i + n - 1) % n], p_polygon[i], p_polygon[(i + 1) % n]);
	}
	if (!has_reflex) {
		r_parts.push_back(p_polygon);
		return true;
	}

	Vector<Vector<Point2>> pieces;
	if (!triangulate_ear_clipping(p_polygon, pieces)) {
		return false;
	}

	for (int64_t a = 0; a < pieces.size(); a++) {
		for (int64_t a1 = 0; a1 < pieces[a].size(); a1++) {
			const Vector<Point2> &poly_a = pieces[a];
			const int64_t na = poly_a.size();
			const int64_t a2 = (a1 + 1) % na;
			const Point2 d1 = poly_a[a1];
			const Point2 d2 = poly_a[a2];

			// The piece on the other side of the edge d1 -> d2, if it is a diagonal.
			int64_t b = -1;
			int64_t b1 = 0;
			for (int64_t k = 0; k < pieces.size() && b < 0; k++) {
				if (k == a) {
					continue;
				}
				const Vector<Point2> &poly_k = pieces[k];
				for (int64_t j = 0; j < poly_k.size(); j++) {
					if (poly_k[j] == d2 && poly_k[(j + 1) % poly_k.size()] == d1) {
						b = k;
						b1 = j;
						break;
					}
				}
			}
			if (b < 0) {
				continue;
			}
			const Vector<Point2> &poly_b = pieces[b];
			const int64_t nb = poly_b.size();
			const int64_t b2 = (b1 + 1) % nb;

			// Both corners of the diagonal must stay convex without it.
			if (!partition_convex(poly_a[(a1 + na - 1) % na], d1, poly_b[(b2 + 1) % nb])) {
				continue;
			}
			if (!partition_convex(poly_b[(b1 + nb - 1) % nb], d2, poly_a[(a2 + 1) % na])) {
				continue;
			}

			Vector<Point2> merged;
			for (int64_t j = a2; j != a1; j = (j + 1) % na) {
				merged.push_back(poly_a[j]);
			}
			for (int64_t j = b2; j != b1; j = (j + 1) % nb) {
				merged.push_back(poly_b[j]);
			}
			pieces.write[a] = merged;
			pieces.remove_at(b);
			if (b < a) {
				a--;
			}
			a1 = -1; // Rescan the grown piece.
		}
	}

	r_parts.append_array(pieces);
	return true;
}

bool PolygonPartition::convex_partition_hm_list(const Vector<Polygon> &p_polygons, Vector<Vector<Point2>> &r_parts) {
	Vector<Vector<Point2>> outlines;
	if (!remove_holes(p_polygons, outlines)) {
		return false;
	}
	for (const Vector<Point2> &outline : outlines) {
		if (!convex_partition_hm(outline, r_parts)) {
			return false;
		}
	}
	return true;
}
