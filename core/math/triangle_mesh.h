#pragma once

// A static triangle soup in searchable form: welded vertices, one record per
// triangle and a two-way bounding-volume tree with one triangle per leaf. It
// answers where a segment or ray first meets the surface. Immutable once
// built; building again replaces everything. Queries only read, so several
// may run at once on a built mesh; create() must not overlap any other call.

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

class TriangleMesh : public RefCounted {
	VNCLASS(TriangleMesh, RefCounted);

public:
	struct FaceRecord {
		Vector3 normal; // From the unsnapped corners; zero for a degenerate triangle.
		int32_t indices[3] = {};
		int32_t surface_index = 0;
	};

	// Leaves come first (node i is the leaf of triangle i), internal nodes in
	// the order they are finished, so the root is the last node.
	struct BoxNode {
		AABB box;
		Vector3 center; // Sort key of the build.
		int32_t left = -1;
		int32_t right = -1;
		int32_t face_index = -1;
	};

	// Query stack entries pack a node index into 29 bits.
	static constexpr int64_t MAX_NODES = int64_t(1) << 29;
	// A median-split tree over at most 2^28 triangles has at most 29 levels.
	static constexpr int32_t MAX_TREE_DEPTH = 32;

	// Three corners per triangle; p_surface_indices is empty or holds one
	// entry per triangle. Success shows in is_built().
	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());
	bool is_built() const { return built; }
	// create() without surface indices; returns is_built().
	bool create_from_faces(const Vector<Vector3> &p_faces) {
		create(p_faces);
		return built;
	}

	// Nearest hit; the outputs are written only on a hit, and the normal
	// faces against the query direction.
	bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_face_index = nullptr) const;
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_face_index = nullptr) const;

	// Corners read from the welded table (snapped positions), in triangle order.
	Vector<Face3> get_triangle_faces() const;
	Vector<Vector3> get_faces() const;

	const Vector<FaceRecord> &get_triangles() const { return triangles; }
	const Vector<Vector3> &get_vertices() const { return vertices; }
	const Vector<BoxNode> &get_nodes() const { return nodes; }
	int32_t get_tree_depth() const { return tree_depth; }

	// Whether a mesh of this many triangles stays within the node limit.
	static bool fits_node_limit(int64_t p_triangle_count) { return p_triangle_count >= 1 && 2 * p_triangle_count - 1 < MAX_NODES; }

protected:
	static void _bind_methods();

	// The script forms of the queries: "position", "normal" and
	// "face_index" on a hit, an empty Dictionary otherwise.
	Dictionary _intersect_segment_result(const Vector3 &p_begin, const Vector3 &p_end) const;
	Dictionary _intersect_ray_result(const Vector3 &p_begin, const Vector3 &p_dir) const;

private:
	Vector<FaceRecord> triangles;
	Vector<Vector3> vertices;
	Vector<BoxNode> nodes;
	int32_t tree_depth = 0;
	bool built = false;

	int32_t _build_node(int32_t *p_refs, int32_t p_from, int32_t p_count, int32_t p_depth, int32_t &r_next_node);
	void _select(int32_t *p_refs, int32_t p_count, int32_t p_half, int p_axis) const;

	template <typename TBoxTest, typename TTriangleTest>
	bool _query(const Vector3 &p_direction, real_t p_best, TBoxTest &&p_box_test, TTriangleTest &&p_triangle_test, Vector3 &r_point, Vector3 &r_normal, int32_t *r_face_index) const;
};
