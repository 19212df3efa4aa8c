#include "core/math/geometry_3d.h"

#include <cmath>

namespace {

// Differences and dot products of single-precision components are exact or
// nearly so in double precision, so the determinant below carries almost no
// rounding noise.
struct Geometry3DWide {
	double x, y, z;
	Geometry3DWide(const Vector3 &p_from, const Vector3 &p_to) :
			x(double(p_to.x) - double(p_from.x)), y(double(p_to.y) - double(p_from.y)), z(double(p_to.z) - double(p_from.z)) {}
	double dot(const Geometry3DWide &p_other) const { return x * p_other.x + y * p_other.y + z * p_other.z; }
};

// Segments count as parallel when sin^2 of their angle is at most this: the
// widened determinant's noise is about 1e-15 of a * e, and below this angle
// the parallel answer is off by less than 1e-5 of the segments' lengths.
constexpr double GEOMETRY_3D_PARALLEL_SIN2 = 1e-10;

} // namespace

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2, Vector3 &r_ps, Vector3 &r_qt) {
	const Geometry3DWide d1(p_p1, p_p2);
	const Geometry3DWide d2(p_q1, p_q2);
	const Geometry3DWide r(p_q1, p_p1);
	const double a = d1.dot(d1);
	const double e = d2.dot(d2);
	const double b = d1.dot(d2);
	const double c = d1.dot(r);
	const double f = d2.dot(r);
	// a * e - b * b = a * e * sin^2 of the angle between the segments.
	const double denom = a * e - b * b;

	double s = 0.0;
	double t = 0.0;
	// t pinned to an end of the second segment, s clamped to the first.
	auto pin_t0 = [&]() {
		t = 0.0;
		s = c >= 0.0 ? 0.0 : (-c >= a ? 1.0 : -c / a);
	};
	auto pin_t1 = [&]() {
		t = 1.0;
		s = (b - c) <= 0.0 ? 0.0 : ((b - c) >= a ? 1.0 : (b - c) / a);
	};

	if (denom > GEOMETRY_3D_PARALLEL_SIN2 * a * e) {
		if (b * f <= e * c) {
			// The unclamped s is not positive.
			s = 0.0;
			if (f <= 0.0) {
				pin_t0();
			} else if (f >= e) {
				pin_t1();
			} else {
				t = f / e;
			}
		} else {
			const double s_num = b * f - e * c;
			if (s_num >= denom) {
				s = 1.0;
				const double bf = b + f;
				if (bf <= 0.0) {
					pin_t0();
				} else if (bf >= e) {
					pin_t1();
				} else {
					t = bf / e;
				}
			} else if (a * f <= b * c) {
				pin_t0();
			} else {
				const double t_num = a * f - b * c;
				if (t_num >= denom) {
					pin_t1();
				} else {
					s = s_num / denom;
					t = t_num / denom;
				}
			}
		}
	} else {
		// Parallel or degenerate.
		if (f <= 0.0) {
			pin_t0();
		} else if (f < e) {
			t = f / e;
			s = 0.0;
		} else {
			pin_t1();
		}
	}

	const real_t ps = real_t(s);
	const real_t qt = real_t(t);
	r_ps = p_p2 * ps + p_p1 * (1.0f - ps);
	r_qt = p_q1 * (1.0f - qt) + p_q2 * qt;
}

namespace {

// Shared Moller-Trumbore core; r_t is the hit parameter along p_dir.
bool geometry_3d_triangle_hit(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, real_t &r_t) {
	const Vector3 e1 = p_v1 - p_v0;
	const Vector3 e2 = p_v2 - p_v0;
	const Vector3 h = p_dir.cross(e2);
	const real_t det = e1.dot(h);
	if (Math::is_zero_approx(det)) {
		return false; // Parallel to the plane, or a degenerate triangle.
	}
	const real_t f = 1.0f / det;
	const Vector3 s = p_from - p_v0;
	const real_t u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * p_dir.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	r_t = f * e2.dot(q);
	return true;
}

} // namespace

bool Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	real_t t;
	if (!geometry_3d_triangle_hit(p_from, p_dir, p_v0, p_v1, p_v2, t) || !(t > CMP_EPSILON)) {
		return false;
	}
	if (r_res) {
		*r_res = p_from + p_dir * t;
	}
	return true;
}

bool Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	const Vector3 rel = p_to - p_from;
	real_t t;
	if (!geometry_3d_triangle_hit(p_from, rel, p_v0, p_v1, p_v2, t) || !(t > CMP_EPSILON && t <= 1.0f)) {
		return false;
	}
	if (r_res) {
		*r_res = p_from + rel * t;
	}
	return true;
}

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
	planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));
	return planes;
}

namespace {

// Unit normal of side p_index of p_sides around the axis, from angles taken
// in double precision.
Vector3 geometry_3d_side_normal(int p_index, int p_sides, int p_axis) {
	const double angle = (6.283185307179586 / double(p_sides)) * double(p_index);
	Vector3 normal;
	normal[(p_axis + 1) % 3] = real_t(std::cos(angle));
	normal[(p_axis + 2) % 3] = real_t(std::sin(angle));
	return normal;
}

} // namespace

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(geometry_3d_side_normal(i, p_sides, p_axis), p_radius));
	}

	Vector3 axis;
	axis[p_axis] = 1.0f;
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	Vector3 axis;
	axis[p_axis] = 1.0f;
	// Reflects through the plane across the middle of the capsule.
	Vector3 mirror(1.0f, 1.0f, 1.0f);
	mirror[p_axis] = -1.0f;

	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = geometry_3d_side_normal(i, p_sides, p_axis);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = normal.lerp(axis, real_t(j) / real_t(p_lats)).normalized();
			const Vector3 position = axis * p_height * 0.5f + plane_normal * p_radius;
			planes.push_back(Plane(plane_normal, plane_normal.dot(position)));
			const Vector3 mirrored_normal = plane_normal * mirror;
			planes.push_back(Plane(mirrored_normal, mirrored_normal.dot(position * mirror)));
		}
	}
	return planes;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Vector<Plane> &p_planes, int p_plane_count) {
	// A count larger than the list would read past its end.
	const int count = int(CLAMP<int64_t>(p_plane_count, 0, p_planes.size()));
	const Plane *planes = p_planes.ptr();

	Vector<Vector3> points;
	for (int i = count - 1; i >= 0; i--) {
		for (int j = i - 1; j >= 0; j--) {
			for (int k = j - 1; k >= 0; k--) {
				Vector3 point;
				if (!planes[i].intersect_3(planes[j], planes[k], &point)) {
					continue;
				}
				bool excluded = false;
				for (int n = 0; n < count; n++) {
					if (n != i && n != j && n != k && planes[n].normal.dot(point) - planes[n].d > CMP_EPSILON) {
						excluded = true;
						break;
					}
				}
				if (!excluded) {
					points.push_back(point);
				}
			}
		}
	}
	return points;
}

Geometry3D::PolyhedronData Geometry3D::convex_mesh_from_planes(const Vector<Plane> &p_planes) {
	PolyhedronData mesh;
	const int64_t plane_count = p_planes.size();

	for (int64_t i = 0; i < plane_count; i++) {
		const Plane &p = p_planes[i];
		const Vector3 ref = Math::abs(p.normal.y) > 0.95f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
		const Vector3 right = p.normal.cross(ref).normalized() * 1024.0f;
		const Vector3 up = p.normal.cross(right).normalized() * 1024.0f;
		const Vector3 center = p.normal * p.d;

		// A large square on the plane, clockwise seen from outside, cut down
		// by every other plane.
		Vector<Vector3> polygon;
		polygon.push_back(center + right - up);
		polygon.push_back(center - right - up);
		polygon.push_back(center - right + up);
		polygon.push_back(center + right + up);

		for (int64_t j = 0; j < plane_count; j++) {
			if (j == i) {
				continue;
			}
			const Plane &clip = p_planes[j];
			if (p.normal.dot(clip.normal) > 0.95f) {
				continue;
			}
			if (polygon.size() <= 2) {
				break;
			}

			Vector<Vector3> clipped;
			const int64_t n = polygon.size();
			for (int64_t k = 0; k < n; k++) {
				const Vector3 &v = polygon[k];
				const Vector3 &w = polygon[(k + 1) % n];
				const real_t dv = clip.normal.dot(v) - clip.d;
				const real_t dw = clip.normal.dot(w) - clip.d;
				if (dv <= 0.0f) {
					clipped.push_back(v);
				}
				if (dv * dw < 0.0f) {
					const real_t den = clip.normal.dot(w - v);
					if (Math::abs(den) >= CMP_EPSILON) {
						clipped.push_back(v + (w - v) * (-dv / den));
					}
				}
			}
			polygon = clipped;
		}

		if (polygon.size() <= 2) {
			continue;
		}

		PolyhedronData::Face face;
		face.plane = p;
		for (const Vector3 &corner : polygon) {
			int32_t index = -1;
			for (int64_t k = 0; k < mesh.vertices.size(); k++) {
				if (mesh.vertices[k].distance_to(corner) < 0.001f) {
					index = int32_t(k);
					break;
				}
			}
			if (index == -1) {
				index = int32_t(mesh.vertices.size());
				mesh.vertices.push_back(corner);
			}
			face.corners.push_back(index);
		}

		const int32_t face_index = int32_t(mesh.faces.size());
		const int64_t corner_count = face.corners.size();
		for (int64_t k = 0; k < corner_count; k++) {
			const int32_t a = face.corners[k];
			const int32_t b = face.corners[(k + 1) % corner_count];
			bool found = false;
			for (int64_t e = 0; e < mesh.edges.size(); e++) {
				const PolyhedronData::Edge &edge = mesh.edges[e];
				if ((edge.first_vertex == a && edge.second_vertex == b) || (edge.first_vertex == b && edge.second_vertex == a)) {
					mesh.edges.write[e].second_face = face_index;
					found = true;
					break;
				}
			}
			if (!found) {
				PolyhedronData::Edge edge;
				edge.first_vertex = a;
				edge.second_vertex = b;
				edge.first_face = face_index;
				edge.second_face = -1;
				mesh.edges.push_back(edge);
			}
		}
		mesh.faces.push_back(face);
	}
	return mesh;
}
