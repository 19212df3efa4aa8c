// The script face of the 2D geometry routines.

#include "core/core_bind.h"

namespace CoreBind {

// One polygon per element, typed so scripts see what they hold.
static TypedArray<Vector<Vector2>> polygon_array(const Vector<Vector<Point2>> &p_polygons) {
	TypedArray<Vector<Vector2>> ret;
	for (const Vector<Point2> &polygon : p_polygons) {
		ret.push_back(polygon);
	}
	return ret;
}

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::is_point_in_circle(p_point, p_circle_pos, p_circle_radius);
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::segment_intersects_circle(p_from, p_to, p_circle_pos, p_circle_radius);
}

Variant Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b) {
	Vector2 result;
	if (::Geometry2D::segment_intersects_segment(p_from_a, p_to_a, p_from_b, p_to_b, &result)) {
		return result;
	}
	return Variant();
}

Variant Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b) {
	Vector2 result;
	if (::Geometry2D::line_intersects_line(p_from_a, p_dir_a, p_from_b, p_dir_b, result)) {
		return result;
	}
	return Variant();
}

Vector<Vector2> Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2) {
	Vector2 c1, c2;
	::Geometry2D::get_closest_points_between_segments(p_p1, p_q1, p_p2, p_q2, c1, c2);
	Vector<Vector2> ret;
	ret.push_back(c1);
	ret.push_back(c2);
	return ret;
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) const {
	return ::Geometry2D::is_point_in_triangle(p_point, p_a, p_b, p_c);
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_polygon_clockwise(p_polygon);
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_point_in_polygon(p_point, p_polygon);
}

Vector<int32_t> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::triangulate_polygon(p_polygon);
}

Vector<int32_t> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	Vector<int32_t> ret;
	for (const ::Geometry2D::Triangle &triangle : ::Geometry2D::triangulate_delaunay(p_points)) {
		for (int32_t point : triangle.points) {
			ret.push_back(point);
		}
	}
	return ret;
}

Vector<Point2> Geometry2D::convex_hull(const Vector<Point2> &p_points) {
	return ::Geometry2D::convex_hull(p_points);
}

TypedArray<Vector<Vector2>> Geometry2D::decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
	return polygon_array(::Geometry2D::decompose_polygon_in_convex(p_polygon));
}

TypedArray<Vector<Vector2>> Geometry2D::merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_array(::Geometry2D::merge_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<Vector<Vector2>> Geometry2D::clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_array(::Geometry2D::clip_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<Vector<Vector2>> Geometry2D::intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_array(::Geometry2D::intersect_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<Vector<Vector2>> Geometry2D::exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_array(::Geometry2D::exclude_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<Vector<Vector2>> Geometry2D::clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return polygon_array(::Geometry2D::clip_polyline_with_polygon(p_polyline, p_polygon));
}

TypedArray<Vector<Vector2>> Geometry2D::intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return polygon_array(::Geometry2D::intersect_polyline_with_polygon(p_polyline, p_polygon));
}

TypedArray<Vector<Vector2>> Geometry2D::offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return polygon_array(::Geometry2D::offset_polygon(p_polygon, p_delta, p_join_type));
}

TypedArray<Vector<Vector2>> Geometry2D::offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	return polygon_array(::Geometry2D::offset_polyline(p_polygon, p_delta, p_join_type, p_end_type));
}

Dictionary Geometry2D::make_atlas(const Vector<Size2> &p_rects) {
	Vector<Size2i> rects;
	for (const Size2 &rect : p_rects) {
		rects.push_back(Size2i(int32_t(rect.x), int32_t(rect.y)));
	}
	Vector<Point2i> positions;
	Size2i size;
	::Geometry2D::make_atlas(rects, positions, size);
	Vector<Point2> points;
	for (const Point2i &position : positions) {
		points.push_back(Point2(position));
	}
	Dictionary ret;
	ret["points"] = points;
	ret["size"] = size;
	return ret;
}

TypedArray<Point2i> Geometry2D::bresenham_line(const Point2i &p_from, const Point2i &p_to) {
	const Vector<Point2i> points = ::Geometry2D::bresenham_line(p_from, p_to);
	TypedArray<Point2i> ret;
	ret.resize(points.size());
	for (int64_t i = 0; i < points.size(); i++) {
		ret[i] = points[i];
	}
	return ret;
}

Geometry2D::~Geometry2D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Geometry2D::_bind_methods() {
	typedef Geometry2D G;
	ClassDB::bind_method(D_METHOD("is_point_in_circle"), &G::is_point_in_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_circle"), &G::segment_intersects_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_segment"), &G::segment_intersects_segment);
	ClassDB::bind_method(D_METHOD("line_intersects_line"), &G::line_intersects_line);
	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments"), &G::get_closest_points_between_segments);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment"), &G::get_closest_point_to_segment);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped"), &G::get_closest_point_to_segment_uncapped);
	ClassDB::bind_method(D_METHOD("point_is_inside_triangle"), &G::point_is_inside_triangle);
	ClassDB::bind_method(D_METHOD("is_polygon_clockwise"), &G::is_polygon_clockwise);
	ClassDB::bind_method(D_METHOD("is_point_in_polygon"), &G::is_point_in_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_polygon"), &G::triangulate_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_delaunay"), &G::triangulate_delaunay);
	ClassDB::bind_method(D_METHOD("convex_hull"), &G::convex_hull);
	ClassDB::bind_method(D_METHOD("decompose_polygon_in_convex"), &G::decompose_polygon_in_convex);
	ClassDB::bind_method(D_METHOD("merge_polygons"), &G::merge_polygons);
	ClassDB::bind_method(D_METHOD("clip_polygons"), &G::clip_polygons);
	ClassDB::bind_method(D_METHOD("intersect_polygons"), &G::intersect_polygons);
	ClassDB::bind_method(D_METHOD("exclude_polygons"), &G::exclude_polygons);
	ClassDB::bind_method(D_METHOD("clip_polyline_with_polygon"), &G::clip_polyline_with_polygon);
	ClassDB::bind_method(D_METHOD("intersect_polyline_with_polygon"), &G::intersect_polyline_with_polygon);
	ClassDB::bind_method(D_METHOD("offset_polygon"), &G::offset_polygon, ::Geometry2D::JOIN_SQUARE);
	ClassDB::bind_method(D_METHOD("offset_polyline"), &G::offset_polyline, ::Geometry2D::JOIN_SQUARE, ::Geometry2D::END_SQUARE);
	ClassDB::bind_method(D_METHOD("make_atlas"), &G::make_atlas);
	ClassDB::bind_method(D_METHOD("bresenham_line"), &G::bresenham_line);

	const StringName self = get_class_static();
	static const char *const operations[] = { "OPERATION_UNION", "OPERATION_DIFFERENCE", "OPERATION_INTERSECTION", "OPERATION_XOR" };
	static const char *const joins[] = { "JOIN_SQUARE", "JOIN_ROUND", "JOIN_MITER" };
	static const char *const ends[] = { "END_POLYGON", "END_JOINED", "END_BUTT", "END_SQUARE", "END_ROUND" };
	bind_enum_constants(self, "PolyBooleanOperation", operations, 4);
	bind_enum_constants(self, "PolyJoinType", joins, 3);
	bind_enum_constants(self, "PolyEndType", ends, 5);
}

} // namespace CoreBind
