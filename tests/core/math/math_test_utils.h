#pragma once

// Readable gtest output for math values ("(1, 2, 3)" instead of raw bytes).

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/vector4.h"

#include <ostream>

inline void PrintTo(const Vector2 &p_v, std::ostream *p_os) { *p_os << "(" << p_v.x << ", " << p_v.y << ")"; }
inline void PrintTo(const Vector2i &p_v, std::ostream *p_os) { *p_os << "(" << p_v.x << ", " << p_v.y << ")"; }
inline void PrintTo(const Vector3 &p_v, std::ostream *p_os) { *p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ")"; }
inline void PrintTo(const Vector3i &p_v, std::ostream *p_os) { *p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ")"; }
inline void PrintTo(const Vector4 &p_v, std::ostream *p_os) { *p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ", " << p_v.w << ")"; }
inline void PrintTo(const Vector4i &p_v, std::ostream *p_os) { *p_os << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ", " << p_v.w << ")"; }
inline void PrintTo(const Quaternion &p_q, std::ostream *p_os) { *p_os << "(" << p_q.x << ", " << p_q.y << ", " << p_q.z << ", " << p_q.w << ")"; }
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
