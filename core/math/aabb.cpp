#include "core/math/aabb.h"

#include "core/string/ustring.h"

bool AABB::has_point(const Vector3 &p_point) const {
	const Vector3 end = get_end();
	return position.x <= p_point.x && p_point.x <= end.x &&
	       position.y <= p_point.y && p_point.y <= end.y &&
	       position.z <= p_point.z && p_point.z <= end.z;
}

bool AABB::intersects(const AABB &p_aabb) const {
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	for (int i = 0; i < 3; i++) {
		if (position[i] >= other_end[i] || p_aabb.position[i] >= end[i]) {
			return false;
		}
	}
	return true;
}

bool AABB::encloses(const AABB &p_aabb) const {
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	for (int i = 0; i < 3; i++) {
		if (!(position[i] <= p_aabb.position[i] && end[i] >= other_end[i])) {
			return false;
		}
	}
	return true;
}

AABB AABB::intersection(const AABB &p_aabb) const {
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	for (int i = 0; i < 3; i++) {
		if (position[i] > other_end[i] || end[i] < p_aabb.position[i]) {
			return AABB();
		}
	}
	const Vector3 min = position.max(p_aabb.position);
	return AABB(min, end.min(other_end) - min);
}

void AABB::merge_with(const AABB &p_aabb) {
	const Vector3 begin = position.min(p_aabb.position);
	const Vector3 end = get_end().max(p_aabb.get_end());
	position = begin;
	size = end - begin;
}

void AABB::expand_to(const Vector3 &p_point) {
	const Vector3 begin = p_point.min(position);
	const Vector3 end = p_point.max(get_end());
	position = begin;
	size = end - begin;
}

void AABB::grow_by(real_t p_amount) {
	position -= Vector3(p_amount, p_amount, p_amount);
	size += Vector3(p_amount, p_amount, p_amount) * 2.0f;
}

Vector3 AABB::get_support(const Vector3 &p_direction) const {
	const Vector3 end = get_end();
	return Vector3(p_direction.x > 0 ? end.x : position.x, p_direction.y > 0 ? end.y : position.y, p_direction.z > 0 ? end.z : position.z);
}

Vector3 AABB::get_endpoint(int p_point) const {
	if (p_point < 0 || p_point > 7) {
		ERR_FAIL_V(Vector3());
	}
	const Vector3 end = get_end();
	return Vector3((p_point & 4) ? end.x : position.x, (p_point & 2) ? end.y : position.y, (p_point & 1) ? end.z : position.z);
}

void AABB::get_edge(uint32_t p_edge, Vector3 &r_from, Vector3 &r_to) const {
	ERR_FAIL_UNSIGNED_INDEX(p_edge, 12);
	// Per edge: which coordinates of (from, to) take the end value, as bits
	// x = 4, y = 2, z = 1.
	static const uint8_t edge_corners[12][2] = {
	    {4, 0}, {5, 4}, {1, 5}, {0, 1}, // bottom face
	    {2, 6},
	    {6, 7},
	    {7, 3},
	    {3, 2}, // top face
	    {1, 3},
	    {0, 2},
	    {4, 6},
	    {5, 7}, // verticals
	};
	r_from = get_endpoint(edge_corners[p_edge][0]);
	r_to = get_endpoint(edge_corners[p_edge][1]);
}

int AABB::get_longest_axis_index() const {
	int axis = 0;
	real_t max_size = size.x;
	if (size.y > max_size) {
		axis = 1;
		max_size = size.y;
	}
	if (size.z > max_size) {
		axis = 2;
	}
	return axis;
}

Vector3 AABB::get_longest_axis() const {
	Vector3 axis;
	axis[get_longest_axis_index()] = 1;
	return axis;
}

int AABB::get_shortest_axis_index() const {
	int axis = 0;
	real_t min_size = size.x;
	if (size.y < min_size) {
		axis = 1;
		min_size = size.y;
	}
	if (size.z < min_size) {
		axis = 2;
	}
	return axis;
}

Vector3 AABB::get_shortest_axis() const {
	Vector3 axis;
	axis[get_shortest_axis_index()] = 1;
	return axis;
}

bool AABB::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool *r_inside, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	if (r_inside) {
		*r_inside = false;
	}
	// A finite stand-in for infinity keeps the test free of special values.
	const real_t inf = 1e20f;
	const Vector3 end = get_end();
	real_t tnear = -inf;
	real_t tfar = inf;
	int axis = 0;
	for (int i = 0; i < 3; i++) {
		if (p_dir[i] == 0) {
			if (p_from[i] < position[i] || p_from[i] > end[i]) {
				return false;
			}
			continue;
		}
		const real_t t1 = (position[i] - p_from[i]) / p_dir[i];
		const real_t t2 = (end[i] - p_from[i]) / p_dir[i];
		const real_t lo = ::MIN(t1, t2);
		const real_t hi = ::MAX(t1, t2);
		if (i == 0) {
			if (hi < inf) {
				if (hi < 0) {
					return false;
				}
				tfar = hi;
			}
			tnear = ::MAX(lo, -inf);
		} else {
			if (tnear <= lo) {
				tnear = lo;
				axis = i;
			}
			if (tfar > hi) {
				if (hi < 0) {
					return false;
				}
				tfar = hi;
			}
		}
		if (tnear > tfar) {
			return false;
		}
	}
	if (r_inside) {
		*r_inside = tnear < 0;
	}
	if (r_intersection_point) {
		Vector3 point = p_from + p_dir * tnear;
		// Put the hit exactly onto the face.
		point[axis] = p_dir[axis] >= 0 ? position[axis] : end[axis];
		*r_intersection_point = point;
	}
	if (r_normal) {
		Vector3 normal;
		normal[axis] = p_dir[axis] >= 0 ? -1.0f : 1.0f;
		*r_normal = normal;
	}
	return true;
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		if (p_plane.distance_to(get_endpoint(i)) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return over && under;
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
