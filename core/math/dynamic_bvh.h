#pragma once

// A mutable bounding-volume tree of boxes, each leaf carrying an opaque user
// pointer. Leaves are inserted, moved and removed one at a time while the tree
// stays usable; optimize_passes() reshapes it a little at a time. Queries hand
// each matching leaf's user pointer to a callback that returns true to stop.
//
// Not thread-safe: changes must be the only call on the tree; queries only
// read it and keep their own stack.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/os/memory.h"
#include "core/templates/paged_allocator.h"

class DynamicBVH {
	struct Volume {
		Vector3 min;
		Vector3 max;

		// A NaN component counts as not contained.
		bool contains(const Volume &p_other) const {
			return min.x <= p_other.min.x && min.y <= p_other.min.y && min.z <= p_other.min.z &&
					max.x >= p_other.max.x && max.y >= p_other.max.y && max.z >= p_other.max.z;
		}
		// Closed intervals: touching boxes overlap.
		bool overlaps(const Volume &p_other) const {
			return max.x >= p_other.min.x && min.x <= p_other.max.x &&
					max.y >= p_other.min.y && min.y <= p_other.max.y &&
					max.z >= p_other.min.z && min.z <= p_other.max.z;
		}
		bool operator!=(const Volume &p_other) const { return min != p_other.min || max != p_other.max; }
		static Volume merge(const Volume &p_a, const Volume &p_b) {
			Volume r;
			for (int i = 0; i < 3; i++) {
				r.min[i] = MIN(p_a.min[i], p_b.min[i]);
				r.max[i] = MAX(p_a.max[i], p_b.max[i]);
			}
			return r;
		}
		static Volume from_aabb(const AABB &p_box) {
			return { p_box.position, p_box.position + p_box.size };
		}
	};

	struct Node {
		Volume volume;
		Node *parent;
		// A leaf keeps its user pointer in the first slot and null in the second.
		union {
			Node *children[2];
			void *data;
		};

		bool is_leaf() const { return children[1] == nullptr; }
		bool is_internal() const { return children[1] != nullptr; }
		int get_index_in_parent() const { return parent->children[1] == this ? 1 : 0; }
	};

public:
	// Handle of a leaf; stays the same through updates and passes.
	struct LeafID {
		Node *node = nullptr;
		bool is_valid() const { return node != nullptr; }
		bool operator==(const LeafID &p_other) const { return node == p_other.node; }
	};

	LeafID insert(const AABB &p_box, void *p_userdata);
	// False when the box did not change beyond the approximate tolerance.
	bool update(const LeafID &p_id, const AABB &p_box);
	void remove(const LeafID &p_id);
	// p_passes < 0 runs one pass per leaf.
	void optimize_passes(int32_t p_passes);
	// Only while the tree is empty.
	void set_index(uint32_t p_index);
	uint32_t get_index() const { return index; }
	void clear();
	bool is_empty() const { return bvh_root == nullptr; }
	int32_t get_leaf_count() const { return leaf_count; }
	// Whole-tree check (parent links, boxes containing their children, the
	// leaf count); r_height gets the number of levels. Linear in the size.
	bool validate(int32_t *r_height = nullptr) const;

	template <typename TCallback>
	void query_box(const AABB &p_box, TCallback &&p_callback) const;
	template <typename TCallback>
	void query_segment(const Vector3 &p_from, const Vector3 &p_to, TCallback &&p_callback) const;
	template <typename TCallback>
	void query_convex(const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count, TCallback &&p_callback) const;

	DynamicBVH() = default;
	~DynamicBVH();
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;

private:
	PagedAllocator<Node, false> node_pool;
	Node *bvh_root = nullptr;
	int32_t leaf_count = 0;
	uint32_t pass_path = 0;
	uint32_t index = 0;

	Node *_create_node();
	void _delete_node(Node *p_node);
	static int _closer_child(const Volume &p_volume, const Node *p_node);
	void _attach_leaf(Node *p_leaf);
	void _detach_leaf(Node *p_leaf);
	Node *_node_sort(Node *p_node);

	// Depth-first walk shared by the queries: 128 entries on the call stack,
	// then a heap stack that doubles whenever a push could overflow it.
	template <typename TTest, typename TCallback>
	void _walk(TTest &&p_test, TCallback &&p_callback) const;
};

template <typename TTest, typename TCallback>
void DynamicBVH::_walk(TTest &&p_test, TCallback &&p_callback) const {
	constexpr int32_t ALLOCA_STACK_SIZE = 128;
	const Node *fixed_stack[ALLOCA_STACK_SIZE];
	const Node **stack = fixed_stack;
	const Node **heap_stack = nullptr;
	int32_t capacity = ALLOCA_STACK_SIZE;
	int32_t depth = 1;
	stack[0] = bvh_root;

	while (depth > 0) {
		const Node *n = stack[--depth];
		if (!p_test(n->volume)) {
			continue;
		}
		if (n->is_internal()) {
			if (depth > capacity - 2) {
				int32_t new_capacity = capacity * 2;
				if (heap_stack == nullptr) {
					heap_stack = static_cast<const Node **>(Memory::alloc_static(sizeof(Node *) * new_capacity));
					memcpy(heap_stack, fixed_stack, sizeof(Node *) * capacity);
				} else {
					heap_stack = static_cast<const Node **>(Memory::realloc_static(heap_stack, sizeof(Node *) * new_capacity));
				}
				stack = heap_stack;
				capacity = new_capacity;
			}
			stack[depth++] = n->children[0];
			stack[depth++] = n->children[1];
		} else if (p_callback(n->data)) {
			break;
		}
	}

	if (heap_stack) {
		Memory::free_static(heap_stack);
	}
}

template <typename TCallback>
void DynamicBVH::query_box(const AABB &p_box, TCallback &&p_callback) const {
	if (!bvh_root) {
		return;
	}
	Volume volume = Volume::from_aabb(p_box);
	_walk([&](const Volume &p_node) { return volume.overlaps(p_node); }, p_callback);
}

template <typename TCallback>
void DynamicBVH::query_segment(const Vector3 &p_from, const Vector3 &p_to, TCallback &&p_callback) const {
	if (!bvh_root) {
		return;
	}
	Vector3 dir = (p_to - p_from).normalized();
	Vector3 inv;
	int sign[3];
	for (int i = 0; i < 3; i++) {
		inv[i] = dir[i] == 0.0f ? 1e20f : 1.0f / dir[i];
		sign[i] = inv[i] < 0.0f ? 1 : 0;
	}
	real_t length = dir.dot(p_to - p_from);

	// Slab test against the window (0, length).
	auto test = [&](const Volume &p_node) {
		const Vector3 corners[2] = { p_node.min, p_node.max };
		real_t tmin = (corners[sign[0]].x - p_from.x) * inv.x;
		real_t tmax = (corners[1 - sign[0]].x - p_from.x) * inv.x;
		real_t tymin = (corners[sign[1]].y - p_from.y) * inv.y;
		real_t tymax = (corners[1 - sign[1]].y - p_from.y) * inv.y;
		if (tmin > tymax || tymin > tmax) {
			return false;
		}
		if (tymin > tmin) {
			tmin = tymin;
		}
		if (tymax < tmax) {
			tmax = tymax;
		}
		real_t tzmin = (corners[sign[2]].z - p_from.z) * inv.z;
		real_t tzmax = (corners[1 - sign[2]].z - p_from.z) * inv.z;
		if (tmin > tzmax || tzmin > tmax) {
			return false;
		}
		if (tzmin > tmin) {
			tmin = tzmin;
		}
		if (tzmax < tmax) {
			tmax = tzmax;
		}
		return tmin < length && tmax > 0;
	};
	_walk(test, p_callback);
}

template <typename TCallback>
void DynamicBVH::query_convex(const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count, TCallback &&p_callback) const {
	if (!bvh_root) {
		return;
	}
	Volume points_box = { Vector3(), Vector3() };
	for (int32_t i = 0; i < p_point_count; i++) {
		if (i == 0) {
			points_box.min = p_points[0];
			points_box.max = p_points[0];
		} else {
			points_box.min = points_box.min.min(p_points[i]);
			points_box.max = points_box.max.max(p_points[i]);
		}
	}

	auto test = [&](const Volume &p_node) {
		if (!points_box.overlaps(p_node)) {
			return false;
		}
		Vector3 half = (p_node.max - p_node.min) * 0.5f;
		Vector3 center = p_node.min + half;
		// The corner furthest behind each plane must not be in front of it.
		for (int32_t i = 0; i < p_plane_count; i++) {
			const Vector3 &n = p_planes[i].normal;
			Vector3 corner(center.x + (n.x > 0 ? -half.x : half.x),
					center.y + (n.y > 0 ? -half.y : half.y),
					center.z + (n.z > 0 ? -half.z : half.z));
			if (n.dot(corner) > p_planes[i].d) {
				return false;
			}
		}
		// Every point beyond the same face of the box separates them.
		if (p_point_count == 0) {
			return false;
		}
		for (int axis = 0; axis < 3; axis++) {
			bool all_below = true;
			bool all_above = true;
			for (int32_t i = 0; i < p_point_count; i++) {
				all_below = all_below && p_points[i][axis] < center[axis] - half[axis];
				all_above = all_above && p_points[i][axis] > center[axis] + half[axis];
			}
			if (all_below || all_above) {
				return false;
			}
		}
		return true;
	};
	_walk(test, p_callback);
}
