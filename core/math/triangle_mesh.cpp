#include "core/math/triangle_mesh.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/templates/sort_array.h"

#include <cmath>

namespace {

// Welding keys: equal components, or both NaN, are the same key.
struct TriangleMeshVertexHasher {
	static uint32_t hash(const Vector3 &p_v) {
		uint32_t h = hash_murmur3_one_float(p_v.x);
		h = hash_murmur3_one_float(p_v.y, h);
		h = hash_murmur3_one_float(p_v.z, h);
		return hash_fmix32(h);
	}
};

struct TriangleMeshVertexComparator {
	static bool compare(const Vector3 &p_a, const Vector3 &p_b) { return p_a.is_identical(p_b); }
};

// Snaps each component to a grid of 0.0001 (the float nearest it), in double.
Vector3 triangle_mesh_snap(const Vector3 &p_v) {
	const double step = double(0.0001f);
	return Vector3(real_t(Math::snapped(double(p_v.x), step)), real_t(Math::snapped(double(p_v.y), step)), real_t(Math::snapped(double(p_v.z), step)));
}

// Orders node references by one coordinate of their centres.
struct TriangleMeshCenterLess {
	const TriangleMesh::BoxNode *nodes = nullptr;
	int axis = 0;
	bool operator()(int32_t p_a, int32_t p_b) const { return nodes[p_a].center[axis] < nodes[p_b].center[axis]; }
};

Vector3 triangle_mesh_normal(const Vector3 &p_c0, const Vector3 &p_c1, const Vector3 &p_c2) {
	return (p_c0 - p_c2).cross(p_c0 - p_c1).normalized();
}

} // namespace

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	built = false;

	const int64_t fc = p_faces.size();
	ERR_FAIL_COND(!p_surface_indices.is_empty() && p_surface_indices.size() != fc / 3);
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	// The query stack keeps node indices in 29 bits.
	ERR_FAIL_COND_MSG(!fits_node_limit(fc / 3), "Too many triangles for the bounding-volume tree.");
	const int32_t n = int32_t(fc / 3);

	triangles.resize(n);
	nodes.resize(int64_t(n) * 3);
	BoxNode *node_w = nodes.ptrw();
	for (int64_t i = 0; i < nodes.size(); i++) {
		node_w[i] = BoxNode();
	}
	FaceRecord *face_w = triangles.ptrw();
	const Vector3 *corners = p_faces.ptr();

	HashMap<Vector3, int32_t, TriangleMeshVertexHasher, TriangleMeshVertexComparator> vertex_map;
	for (int32_t i = 0; i < n; i++) {
		FaceRecord &face = face_w[i];
		BoxNode &leaf = node_w[i];
		for (int j = 0; j < 3; j++) {
			const Vector3 snapped = triangle_mesh_snap(corners[i * 3 + j]);
			const int32_t *existing = vertex_map.getptr(snapped);
			int32_t index;
			if (existing) {
				index = *existing;
			} else {
				index = int32_t(vertex_map.size());
				vertex_map.insert(snapped, index);
			}
			face.indices[j] = index;
			if (j == 0) {
				leaf.box = AABB(snapped, Vector3());
			} else {
				leaf.box.expand_to(snapped);
			}
		}
		face.normal = triangle_mesh_normal(corners[i * 3 + 0], corners[i * 3 + 1], corners[i * 3 + 2]);
		face.surface_index = p_surface_indices.is_empty() ? 0 : p_surface_indices[i];
		leaf.left = -1;
		leaf.right = -1;
		leaf.face_index = i;
		leaf.center = leaf.box.position + leaf.box.size * 0.5f;
	}

	vertices.resize(int64_t(vertex_map.size()));
	Vector3 *vertex_w = vertices.ptrw();
	for (const auto &entry : vertex_map) {
		vertex_w[entry.value] = entry.key;
	}

	Vector<int32_t> refs;
	refs.resize(n);
	int32_t *ref_w = refs.ptrw();
	for (int32_t i = 0; i < n; i++) {
		ref_w[i] = i;
	}
	int32_t next_node = n;
	tree_depth = 0;
	_build_node(ref_w, 0, n, 1, next_node);
	nodes.resize(next_node);
	built = true;
}

int32_t TriangleMesh::_build_node(int32_t *p_refs, int32_t p_from, int32_t p_count, int32_t p_depth, int32_t &r_next_node) {
	if (p_depth > tree_depth) {
		tree_depth = p_depth;
	}
	if (p_count == 0) {
		return -1;
	}
	if (p_count == 1) {
		return p_refs[p_from];
	}

	BoxNode *node_w = nodes.ptrw();
	AABB box = node_w[p_refs[p_from]].box;
	for (int32_t i = 1; i < p_count; i++) {
		box.merge_with(node_w[p_refs[p_from + i]].box);
	}
	const int axis = box.get_longest_axis_index();
	const int32_t half = p_count / 2;
	_select(p_refs + p_from, p_count, half, axis);

	const int32_t left = _build_node(p_refs, p_from, half, p_depth + 1, r_next_node);
	const int32_t right = _build_node(p_refs, p_from + half, p_count - half, p_depth + 1, r_next_node);

	const int32_t index = r_next_node++;
	BoxNode &node = nodes.ptrw()[index];
	node.box = box;
	node.center = box.position + box.size * 0.5f;
	node.left = left;
	node.right = right;
	node.face_index = -1;
	return index;
}

void TriangleMesh::_select(int32_t *p_refs, int32_t p_count, int32_t p_half, int p_axis) const {
	// Introselect with the engine sort's steps: median-of-three partitions
	// while the depth budget lasts, then the range is left as a max-heap.
	SortArray<int32_t, TriangleMeshCenterLess> sorter;
	sorter.compare = TriangleMeshCenterLess{nodes.ptr(), p_axis};

	int64_t first = 0;
	int64_t last = p_count;
	int64_t budget = sorter.depth_limit(p_count);
	while (last - first > 3) {
		if (budget == 0) {
			sorter.make_heap(first, last, p_refs);
			return;
		}
		budget--;
		const int64_t pivot = sorter.median_of_3_index(first, first + (last - first) / 2, last - 1, p_refs);
		const int64_t cut = sorter.partitioner(first, last, pivot, p_refs);
		if (cut <= p_half) {
			first = cut;
		} else {
			last = cut;
		}
	}
	// Plain insertion sort: equal keys keep their order, and each key stops
	// at the first one not greater, NaN included (the sorter's first-element
	// shortcut would move it past a NaN).
	for (int64_t i = first + 1; i < last; i++) {
		const int32_t value = p_refs[i];
		int64_t j = i;
		while (j > first && sorter.compare(value, p_refs[j - 1])) {
			p_refs[j] = p_refs[j - 1];
			j--;
		}
		p_refs[j] = value;
	}
}

template <typename TBoxTest, typename TTriangleTest>
bool TriangleMesh::_query(const Vector3 &p_direction, real_t p_best, TBoxTest &&p_box_test, TTriangleTest &&p_triangle_test, Vector3 &r_point, Vector3 &r_normal, int32_t *r_face_index) const {
	if (!built) {
		return false;
	}

	enum {
		TEST_AABB_BIT = 0,
		VISIT_LEFT_BIT = 1,
		VISIT_RIGHT_BIT = 2,
		VISIT_DONE_BIT = 3,
		VISITED_BIT_SHIFT = 29,
		NODE_IDX_MASK = (1 << VISITED_BIT_SHIFT) - 1,
	};

	const BoxNode *node_r = nodes.ptr();
	const FaceRecord *face_r = triangles.ptr();
	const Vector3 *vertex_r = vertices.ptr();

	real_t best = p_best;
	bool hit = false;
	Vector3 point, normal;
	int32_t face_index = -1;

	uint32_t stack[MAX_TREE_DEPTH];
	int32_t level = 0;
	stack[0] = uint32_t(nodes.size() - 1) | (TEST_AABB_BIT << VISITED_BIT_SHIFT);

	while (true) {
		const uint32_t node = stack[level] & NODE_IDX_MASK;
		const BoxNode &b = node_r[node];
		bool done = false;

		switch (stack[level] >> VISITED_BIT_SHIFT) {
			case TEST_AABB_BIT: {
				if (!p_box_test(b.box)) {
					stack[level] = (VISIT_DONE_BIT << VISITED_BIT_SHIFT) | node;
				} else if (b.face_index >= 0) {
					const FaceRecord &f = face_r[b.face_index];
					const Vector3 &c0 = vertex_r[f.indices[0]];
					const Vector3 &c1 = vertex_r[f.indices[1]];
					const Vector3 &c2 = vertex_r[f.indices[2]];
					Vector3 res;
					if (p_triangle_test(c0, c1, c2, res)) {
						const real_t d = p_direction.dot(res);
						if (d < best) {
							best = d;
							point = res;
							normal = triangle_mesh_normal(c0, c1, c2);
							face_index = b.face_index;
							hit = true;
						}
					}
					stack[level] = (VISIT_DONE_BIT << VISITED_BIT_SHIFT) | node;
				} else {
					stack[level] = (VISIT_LEFT_BIT << VISITED_BIT_SHIFT) | node;
				}
				continue;
			}
			case VISIT_LEFT_BIT: {
				stack[level] = (VISIT_RIGHT_BIT << VISITED_BIT_SHIFT) | node;
				stack[level + 1] = uint32_t(b.left) | (TEST_AABB_BIT << VISITED_BIT_SHIFT);
				level++;
				continue;
			}
			case VISIT_RIGHT_BIT: {
				stack[level] = (VISIT_DONE_BIT << VISITED_BIT_SHIFT) | node;
				stack[level + 1] = uint32_t(b.right) | (TEST_AABB_BIT << VISITED_BIT_SHIFT);
				level++;
				continue;
			}
			case VISIT_DONE_BIT: {
				if (level == 0) {
					done = true;
				} else {
					level--;
				}
				break;
			}
		}
		if (done) {
			break;
		}
	}

	if (hit) {
		// Report the side that faces the query.
		if (p_direction.dot(normal) > 0) {
			normal = -normal;
		}
		r_point = point;
		r_normal = normal;
		if (r_face_index) {
			*r_face_index = face_index;
		}
	}
	return hit;
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_face_index) const {
	const Vector3 n = (p_end - p_begin).normalized();
	return _query(
			n, 1e10f,
			[&](const AABB &p_box) { return p_box.intersects_segment(p_begin, p_end); },
			[&](const Vector3 &p_c0, const Vector3 &p_c1, const Vector3 &p_c2, Vector3 &r_res) { return Geometry3D::segment_intersects_triangle(p_begin, p_end, p_c0, p_c1, p_c2, &r_res); },
			r_point, r_normal, r_face_index);
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_face_index) const {
	return _query(
			p_dir, 1e20f,
			[&](const AABB &p_box) { return p_box.intersects_ray(p_begin, p_dir); },
			[&](const Vector3 &p_c0, const Vector3 &p_c1, const Vector3 &p_c2, Vector3 &r_res) { return Geometry3D::ray_intersects_triangle(p_begin, p_dir, p_c0, p_c1, p_c2, &r_res); },
			r_point, r_normal, r_face_index);
}

Vector<Face3> TriangleMesh::get_triangle_faces() const {
	if (!built) {
		return Vector<Face3>();
	}
	Vector<Face3> faces;
	faces.resize(triangles.size());
	Face3 *w = faces.ptrw();
	for (int64_t i = 0; i < triangles.size(); i++) {
		const FaceRecord &f = triangles[i];
		w[i] = Face3(vertices[f.indices[0]], vertices[f.indices[1]], vertices[f.indices[2]]);
	}
	return faces;
}

Vector<Vector3> TriangleMesh::get_faces() const {
	if (!built) {
		return Vector<Vector3>();
	}
	Vector<Vector3> faces;
	faces.resize(triangles.size() * 3);
	Vector3 *w = faces.ptrw();
	for (int64_t i = 0; i < triangles.size(); i++) {
		const FaceRecord &f = triangles[i];
		for (int j = 0; j < 3; j++) {
			w[i * 3 + j] = vertices[f.indices[j]];
		}
	}
	return faces;
}

// --- Script interface -------------------------------------------------------------

namespace {

Dictionary triangle_mesh_hit(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal, int32_t p_face_index) {
	Dictionary result;
	if (p_hit) {
		result["position"] = p_point;
		result["normal"] = p_normal;
		result["face_index"] = p_face_index;
	}
	return result;
}

} // namespace

Dictionary TriangleMesh::_intersect_segment_result(const Vector3 &p_begin, const Vector3 &p_end) const {
	Vector3 point, normal;
	int32_t face_index = -1;
	const bool hit = intersect_segment(p_begin, p_end, point, normal, &face_index);
	return triangle_mesh_hit(hit, point, normal, face_index);
}

Dictionary TriangleMesh::_intersect_ray_result(const Vector3 &p_begin, const Vector3 &p_dir) const {
	Vector3 point, normal;
	int32_t face_index = -1;
	const bool hit = intersect_ray(p_begin, p_dir, point, normal, &face_index);
	return triangle_mesh_hit(hit, point, normal, face_index);
}

void TriangleMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_from_faces", "faces"), &TriangleMesh::create_from_faces);
	ClassDB::bind_method(D_METHOD("get_faces"), &TriangleMesh::get_faces);
	ClassDB::bind_method(D_METHOD("intersect_segment", "begin", "end"), &TriangleMesh::_intersect_segment_result);
	ClassDB::bind_method(D_METHOD("intersect_ray", "begin", "dir"), &TriangleMesh::_intersect_ray_result);
}
