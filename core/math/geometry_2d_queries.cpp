// Point, segment and polygon queries, the Delaunay triangulation, the convex
// hull and grid lines. Every step computes in single precision in the order
// written, so results match across platforms.

#include "core/math/geometry_2d.h"

#include "core/math/polygon_partition.h"
#include "core/templates/sort_array.h"

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	const real_t dx = p_point.x - p_circle_pos.x;
	const real_t dy = p_point.y - p_circle_pos.y;
	return dx * dx + dy * dy <= p_circle_radius * p_circle_radius;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	const Vector2 line = p_to - p_from;
	const Vector2 from_centre = p_from - p_circle_pos;
	const real_t a = line.dot(line);
	const real_t b = 2 * line.dot(from_centre);
	const real_t c = from_centre.dot(from_centre) - p_circle_radius * p_circle_radius;
	const real_t discriminant = b * b - 4 * a * c;
	if (discriminant < 0) {
		return -1;
	}
	const real_t root = Math::sqrt(discriminant);
	const real_t t1 = (-b - root) / (2 * a);
	const real_t t2 = (-b + root) / (2 * a);
	if (t1 >= 0 && t1 <= 1) {
		return t1;
	}
	if (t2 >= 0 && t2 <= 1) {
		return t2;
	}
	return -1;
}

bool Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
	const Vector2 b = p_to_a - p_from_a;
	const real_t length_squared = b.dot(b);
	if (length_squared <= 0) {
		return false;
	}
	const Vector2 n = b / length_squared;
	const Vector2 c = p_from_b - p_from_a;
	const Vector2 d = p_to_b - p_from_a;
	const real_t cx = n.x * c.x + n.y * c.y;
	const real_t cy = n.x * c.y - n.y * c.x;
	const real_t dx = n.x * d.x + n.y * d.y;
	const real_t dy = n.x * d.y - n.y * d.x;
	if ((cy < -CMP_EPSILON && dy < -CMP_EPSILON) || (dy > CMP_EPSILON && cy > CMP_EPSILON)) {
		return false;
	}
	if (Math::is_equal_approx(cy, dy)) {
		return false;
	}
	const real_t p = dx + dy * (cx - dx) / (dy - cy);
	if (p < 0 || p > 1) {
		return false;
	}
	if (r_result) {
		*r_result = p_from_a + b * p;
	}
	return true;
}

bool Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result) {
	const real_t den = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
	if (Math::is_zero_approx(den)) {
		return false;
	}
	const Vector2 v = p_from_a - p_from_b;
	const real_t t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / den;
	r_result = p_from_a + p_dir_a * t;
	return true;
}

void Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2) {
	const Vector2 d1 = p_q1 - p_p1;
	const Vector2 d2 = p_q2 - p_p2;
	const Vector2 r = p_p1 - p_p2;
	const real_t a = d1.dot(d1);
	const real_t e = d2.dot(d2);
	const real_t f = d2.dot(r);
	real_t s = 0;
	real_t t = 0;
	if (a <= CMP_EPSILON && e <= CMP_EPSILON) {
		r_c1 = p_p1;
		r_c2 = p_p2;
		return;
	}
	if (a <= CMP_EPSILON) {
		t = CLAMP(f / e, real_t(0), real_t(1));
	} else {
		const real_t c = d1.dot(r);
		if (e <= CMP_EPSILON) {
			s = CLAMP(-c / a, real_t(0), real_t(1));
		} else {
			const real_t b = d1.dot(d2);
			const real_t den = a * e - b * b;
			s = den != 0 ? CLAMP((b * f - c * e) / den, real_t(0), real_t(1)) : 0;
			t = (b * s + f) / e;
			if (t < 0) {
				t = 0;
				s = CLAMP(-c / a, real_t(0), real_t(1));
			} else if (t > 1) {
				t = 1;
				s = CLAMP((b - c) / a, real_t(0), real_t(1));
			}
		}
	}
	r_c1 = p_p1 + d1 * s;
	r_c2 = p_p2 + d2 * t;
}

// The position of the point's projection along the segment; NAN for a
// segment too short to project on.
static real_t segment_projection(const Vector2 &p_point, const Vector2 &p_from, const Vector2 &p_to) {
	const Vector2 n = p_to - p_from;
	const real_t length_squared = n.dot(n);
	if (length_squared < 1e-20f) {
		return NAN;
	}
	return n.dot(p_point - p_from) / length_squared;
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_from, const Vector2 &p_to) {
	const real_t d = segment_projection(p_point, p_from, p_to);
	if (Math::is_nan(d) || d <= 0) {
		return p_from;
	}
	if (d >= 1) {
		return p_to;
	}
	return p_from + (p_to - p_from) * d;
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_from, const Vector2 &p_to) {
	const real_t d = segment_projection(p_point, p_from, p_to);
	return Math::is_nan(d) ? p_from : p_from + (p_to - p_from) * d;
}

bool Geometry2D::is_point_in_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
	const Vector2 a = p_a - p_point;
	const Vector2 b = p_b - p_point;
	const Vector2 c = p_c - p_point;
	const bool orientation = a.x * b.y > a.y * b.x;
	if ((b.x * c.y > b.y * c.x) != orientation) {
		return false;
	}
	return (c.x * a.y > c.y * a.x) == orientation;
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	const int64_t count = p_polygon.size();
	if (count < 3) {
		return false;
	}
	const Vector2 *p = p_polygon.ptr();
	real_t sum = 0;
	for (int64_t i = 0; i < count; i++) {
		const Vector2 &v1 = p[i];
		const Vector2 &v2 = p[(i + 1) % count];
		sum += (v2.x - v1.x) * (v2.y + v1.y);
	}
	return sum > 0;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
	const int64_t count = p_polygon.size();
	if (count < 3) {
		return false;
	}
	const Vector2 *p = p_polygon.ptr();
	Vector2 further_away(-1e20f, -1e20f);
	Vector2 further_away_opposite(1e20f, 1e20f);
	for (int64_t i = 0; i < count; i++) {
		further_away = further_away.max(p[i]);
		further_away_opposite = further_away_opposite.min(p[i]);
	}
	// A point well outside the bounding box.
	further_away += (further_away - further_away_opposite) * Vector2(1.221313f, 1.512312f);
	int crossings = 0;
	for (int64_t i = 0; i < count; i++) {
		const Vector2 &v1 = p[i];
		const Vector2 &v2 = p[(i + 1) % count];
		Vector2 result;
		if (segment_intersects_segment(v1, v2, p_point, further_away, &result)) {
			if (Math::is_equal_approx(result.x, p_point.x) && Math::is_equal_approx(result.y, p_point.y)) {
				return true; // on the boundary
			}
			crossings++;
		}
	}
	return crossings % 2 == 1;
}

// -- Delaunay triangulation --

namespace {

struct DelaunayTriangle {
	int32_t points[3];
	Vector2 circum_center;
	real_t circum_radius_squared = 0;
};

struct DelaunayEdge {
	int32_t points[2];
	bool bad = false;
};

DelaunayTriangle delaunay_triangle(const Vector<Vector2> &p_points, int32_t p_a, int32_t p_b, int32_t p_c) {
	DelaunayTriangle triangle;
	triangle.points[0] = p_a;
	triangle.points[1] = p_b;
	triangle.points[2] = p_c;
	const Vector2 a = p_points[p_b] - p_points[p_a];
	const Vector2 b = p_points[p_c] - p_points[p_a];
	const real_t k = a.x * b.y - a.y * b.x;
	// Collinear points give a circle that is not finite; no point falls in it.
	const Vector2 o((b.y * a.dot(a) - a.y * b.dot(b)) / (2 * k), -(b.x * a.dot(a) - a.x * b.dot(b)) / (2 * k));
	triangle.circum_center = p_points[p_a] + o;
	triangle.circum_radius_squared = o.x * o.x + o.y * o.y;
	return triangle;
}

DelaunayEdge delaunay_edge(int32_t p_a, int32_t p_b) {
	DelaunayEdge edge;
	edge.points[0] = MIN(p_a, p_b);
	edge.points[1] = MAX(p_a, p_b);
	return edge;
}

} // namespace

Vector<Geometry2D::Triangle> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	const int32_t count = int32_t(p_points.size());
	if (count <= 2) {
		return Vector<Triangle>();
	}
	Vector2 low = p_points[0];
	Vector2 size;
	for (int32_t i = 1; i < count; i++) {
		const Vector2 high = (low + size).max(p_points[i]);
		low = low.min(p_points[i]);
		size = high - low;
	}
	const real_t delta = MAX(size.x, size.y);
	const Vector2 centre = low + size * 0.5f;

	Vector<Vector2> points = p_points;
	points.push_back(Vector2(centre.x - 16 * delta, centre.y - delta));
	points.push_back(Vector2(centre.x, centre.y + 16 * delta));
	points.push_back(Vector2(centre.x + 16 * delta, centre.y - delta));

	Vector<DelaunayTriangle> triangles;
	triangles.push_back(delaunay_triangle(points, count, count + 1, count + 2));
	for (int32_t i = 0; i < count; i++) {
		Vector<DelaunayEdge> polygon;
		for (int64_t j = triangles.size() - 1; j >= 0; j--) {
			const DelaunayTriangle &triangle = triangles[j];
			if (triangle.circum_center.distance_squared_to(points[i]) < triangle.circum_radius_squared) {
				polygon.push_back(delaunay_edge(triangle.points[0], triangle.points[1]));
				polygon.push_back(delaunay_edge(triangle.points[1], triangle.points[2]));
				polygon.push_back(delaunay_edge(triangle.points[2], triangle.points[0]));
				triangles.remove_at(j);
			}
		}
		DelaunayEdge *edges = polygon.ptrw();
		for (int64_t j = 0; j < polygon.size(); j++) {
			if (edges[j].bad) {
				continue;
			}
			for (int64_t k = j + 1; k < polygon.size(); k++) {
				if (edges[k].points[0] == edges[j].points[0] && edges[k].points[1] == edges[j].points[1]) {
					edges[j].bad = true;
					edges[k].bad = true;
					break;
				}
			}
			if (!edges[j].bad) {
				triangles.push_back(delaunay_triangle(points, edges[j].points[0], edges[j].points[1], i));
			}
		}
	}
	Vector<Triangle> ret;
	for (const DelaunayTriangle &triangle : triangles) {
		if (triangle.points[0] < count && triangle.points[1] < count && triangle.points[2] < count) {
			ret.push_back({ { triangle.points[0], triangle.points[1], triangle.points[2] } });
		}
	}
	return ret;
}

Vector<int32_t> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	Vector<Vector<Point2>> triangles;
	if (!PolygonPartition::triangulate_ear_clipping(p_polygon, triangles)) {
		return Vector<int32_t>();
	}
	// The triangulator hands back corner points; they are the polygon's own.
	Vector<int32_t> indices;
	for (const Vector<Point2> &triangle : triangles) {
		for (const Point2 &corner : triangle) {
			const int64_t index = p_polygon.find(corner);
			ERR_FAIL_COND_V(index < 0, Vector<int32_t>());
			indices.push_back(int32_t(index));
		}
	}
	return indices;
}

// -- convex hull and grid lines --

namespace {

struct LeastPoint {
	bool operator()(const Point2 &p_a, const Point2 &p_b) const { return p_a.x < p_b.x || (p_a.x == p_b.x && p_a.y < p_b.y); }
};

real_t hull_cross(const Point2 &p_o, const Point2 &p_a, const Point2 &p_b) {
	return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
}

} // namespace

Vector<Point2> Geometry2D::convex_hull(const Vector<Point2> &p_points) {
	const int64_t n = p_points.size();
	Vector<Point2> sorted = p_points;
	SortArray<Point2, LeastPoint> sorter;
	sorter.sort(sorted.ptrw(), n);
	Vector<Point2> hull;
	hull.resize(2 * n);
	Point2 *h = hull.ptrw();
	int64_t k = 0;
	for (int64_t i = 0; i < n; i++) {
		while (k >= 2 && hull_cross(h[k - 2], h[k - 1], sorted[i]) <= 0) {
			k--;
		}
		h[k++] = sorted[i];
	}
	if (n == 1) {
		hull.resize(1);
		return hull;
	}
	for (int64_t i = n - 2, t = k + 1; i >= 0; i--) {
		while (k >= t && hull_cross(h[k - 2], h[k - 1], sorted[i]) <= 0) {
			k--;
		}
		h[k++] = sorted[i];
	}
	hull.resize(k);
	return hull;
}

Vector<Point2i> Geometry2D::bresenham_line(const Point2i &p_from, const Point2i &p_to) {
	Vector<Point2i> points;
	const Vector2i delta = (p_to - p_from).abs() * 2;
	const Vector2i step = (p_to - p_from).sign();
	Vector2i current = p_from;
	if (delta.x > delta.y) {
		int32_t err = delta.x / 2;
		while (current.x != p_to.x) {
			points.push_back(current);
			err -= delta.y;
			current.x += step.x;
			if (err < 0) {
				current.y += step.y;
				err += delta.x;
			}
		}
	} else {
		int32_t err = delta.y / 2;
		while (current.y != p_to.y) {
			points.push_back(current);
			err -= delta.x;
			current.y += step.y;
			if (err < 0) {
				current.x += step.x;
				err += delta.y;
			}
		}
	}
	points.push_back(current);
	return points;
}
