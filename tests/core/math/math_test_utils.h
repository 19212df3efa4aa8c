#pragma once

// Readable gtest output for math values ("(1, 2, 3)" instead of raw bytes),
// and component-wise closeness checks.

#include "core/math/projection.h"
#include "core/math/transform_2d.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const Vector2 &p_v, std::ostream *p_os) {
	*p_os << "(" << p_v.x << ", " << p_v.y << ")";
}
inline void PrintTo(const Vector2i &p_v, std::ostream *p_os) {
	*p_os << "(" << p_v.x << ", " << p_v.y << ")";
}
inline void PrintTo(const Vector3 &p_v, std::ostream *p_os) {
	*p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ")";
}
inline void PrintTo(const Vector3i &p_v, std::ostream *p_os) {
	*p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ")";
}
inline void PrintTo(const Vector4 &p_v, std::ostream *p_os) {
	*p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ", " << p_v.w << ")";
}
inline void PrintTo(const Vector4i &p_v, std::ostream *p_os) {
	*p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ", " << p_v.w << ")";
}
inline void PrintTo(const Quaternion &p_q, std::ostream *p_os) {
	*p_os << "(" << p_q.x << ", " << p_q.y << ", " << p_q.z << ", " << p_q.w << ")";
}
inline void PrintTo(const Rect2 &p_r, std::ostream *p_os) {
	*p_os << "[P: ";
	PrintTo(p_r.position, p_os);
	*p_os << ", S: ";
	PrintTo(p_r.size, p_os);
	*p_os << "]";
}
inline void PrintTo(const Rect2i &p_r, std::ostream *p_os) {
	*p_os << "[P: ";
	PrintTo(p_r.position, p_os);
	*p_os << ", S: ";
	PrintTo(p_r.size, p_os);
	*p_os << "]";
}
inline void PrintTo(const AABB &p_a, std::ostream *p_os) {
	*p_os << "[P: ";
	PrintTo(p_a.position, p_os);
	*p_os << ", S: ";
	PrintTo(p_a.size, p_os);
	*p_os << "]";
}
inline void PrintTo(const Plane &p_p, std::ostream *p_os) {
	*p_os << "[N: ";
	PrintTo(p_p.normal, p_os);
	*p_os << ", D: " << p_p.d << "]";
}
inline void PrintTo(const Basis &p_b, std::ostream *p_os) {
	*p_os << "[";
	PrintTo(p_b.rows[0], p_os);
	PrintTo(p_b.rows[1], p_os);
	PrintTo(p_b.rows[2], p_os);
	*p_os << "]";
}

inline void expect_near(float p_a, float p_b, float p_tol) {
	EXPECT_NEAR(p_a, p_b, p_tol);
}

// Components (or rows and columns, recursively) within p_tol of each other.
template <int N, typename V>
void expect_components_near(const V &p_a, const V &p_b, float p_tol) {
	for (int i = 0; i < N; i++) {
		SCOPED_TRACE(testing::Message() << "component " << i);
		expect_near(p_a[i], p_b[i], p_tol);
	}
}

inline void expect_near(const Vector2 &p_a, const Vector2 &p_b, float p_tol = 1e-5f) {
	expect_components_near<2>(p_a, p_b, p_tol);
}
inline void expect_near(const Vector3 &p_a, const Vector3 &p_b, float p_tol = 1e-5f) {
	expect_components_near<3>(p_a, p_b, p_tol);
}
inline void expect_near(const Vector4 &p_a, const Vector4 &p_b, float p_tol = 1e-5f) {
	expect_components_near<4>(p_a, p_b, p_tol);
}
inline void expect_near(const Quaternion &p_a, const Quaternion &p_b, float p_tol = 1e-5f) {
	expect_components_near<4>(p_a, p_b, p_tol);
}
inline void expect_near(const Basis &p_a, const Basis &p_b, float p_tol = 1e-5f) {
	expect_components_near<3>(p_a, p_b, p_tol);
}
inline void expect_near(const Transform2D &p_a, const Transform2D &p_b, float p_tol = 1e-5f) {
	expect_components_near<3>(p_a, p_b, p_tol);
}
inline void expect_near(const Transform3D &p_a, const Transform3D &p_b, float p_tol = 1e-5f) {
	expect_near(p_a.basis, p_b.basis, p_tol);
	expect_near(p_a.origin, p_b.origin, p_tol);
}
inline void expect_near(const Projection &p_a, const Projection &p_b, float p_tol = 1e-5f) {
	expect_components_near<4>(p_a, p_b, p_tol);
}
