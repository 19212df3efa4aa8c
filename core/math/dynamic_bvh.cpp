#include "core/math/dynamic_bvh.h"

#include <cstdint>

DynamicBVH::Node *DynamicBVH::_create_node() {
	Node *node = node_pool.alloc();
	memset(static_cast<void *>(node), 0, sizeof(Node));
	return node;
}

void DynamicBVH::_delete_node(Node *p_node) {
	if (p_node == bvh_root) {
		bvh_root = nullptr;
	}
	node_pool.free(p_node);
}

int DynamicBVH::_closer_child(const Volume &p_volume, const Node *p_node) {
	// Manhattan distance of the doubled centres.
	const Volume &a = p_node->children[0]->volume;
	const Volume &b = p_node->children[1]->volume;
	Vector3 centre = p_volume.min + p_volume.max;
	Vector3 da = centre - (a.min + a.max);
	Vector3 db = centre - (b.min + b.max);
	real_t dist_a = Math::abs(da.x) + Math::abs(da.y) + Math::abs(da.z);
	real_t dist_b = Math::abs(db.x) + Math::abs(db.y) + Math::abs(db.z);
	return dist_a < dist_b ? 0 : 1;
}

void DynamicBVH::_attach_leaf(Node *p_leaf) {
	if (!bvh_root) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}

	Node *sibling = bvh_root;
	while (!sibling->is_leaf()) {
		sibling = sibling->children[_closer_child(p_leaf->volume, sibling)];
	}

	Node *prev = sibling->parent;
	Node *node = _create_node();
	node->parent = prev;
	node->volume = Volume::merge(p_leaf->volume, sibling->volume);

	if (prev) {
		prev->children[sibling->get_index_in_parent()] = node;
		node->children[0] = sibling;
		sibling->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		// Grow the ancestors until one already holds the new box.
		do {
			if (prev->volume.contains(node->volume)) {
				break;
			}
			prev->volume = Volume::merge(prev->children[0]->volume, prev->children[1]->volume);
			node = prev;
		} while ((prev = node->parent) != nullptr);
	} else {
		node->children[0] = sibling;
		sibling->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		bvh_root = node;
	}
}

void DynamicBVH::_detach_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return;
	}

	Node *parent = p_leaf->parent;
	Node *grandparent = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (grandparent) {
		grandparent->children[parent->get_index_in_parent()] = sibling;
		sibling->parent = grandparent;
		_delete_node(parent);
		// Shrink the ancestors while their boxes change.
		while (grandparent) {
			Volume before = grandparent->volume;
			grandparent->volume = Volume::merge(grandparent->children[0]->volume, grandparent->children[1]->volume);
			if (!(before != grandparent->volume)) {
				break;
			}
			grandparent = grandparent->parent;
		}
	} else {
		bvh_root = sibling;
		sibling->parent = nullptr;
		_delete_node(parent);
	}
}

DynamicBVH::LeafID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	Node *leaf = _create_node();
	leaf->data = p_userdata;
	leaf->children[1] = nullptr;
	leaf->volume = Volume::from_aabb(p_box);
	_attach_leaf(leaf);
	leaf_count++;
	LeafID id;
	id.node = leaf;
	return id;
}

bool DynamicBVH::update(const LeafID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;
	Volume volume = Volume::from_aabb(p_box);
	// Moves within the tolerance of the stored box are ignored.
	bool same = true;
	for (int i = 0; i < 3 && same; i++) {
		same = Math::is_equal_approx(leaf->volume.min[i], volume.min[i]) && Math::is_equal_approx(leaf->volume.max[i], volume.max[i]);
	}
	if (same) {
		return false;
	}
	_detach_leaf(leaf);
	leaf->volume = volume;
	_attach_leaf(leaf);
	return true;
}

void DynamicBVH::remove(const LeafID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	Node *leaf = p_id.node;
	_detach_leaf(leaf);
	_delete_node(leaf);
	leaf_count--;
}

DynamicBVH::Node *DynamicBVH::_node_sort(Node *p_node) {
	Node *p = p_node->parent;
	// Rotating a node above a parent at a higher address keeps the shape
	// decisions tied to the pool's hand-out order.
	if (p == nullptr || uintptr_t(p) <= uintptr_t(p_node)) {
		return p_node;
	}
	Node *n = p_node;
	int i = n->get_index_in_parent();
	int j = 1 - i;
	Node *s = p->children[j];
	Node *q = p->parent;
	ERR_FAIL_COND_V(n != p->children[i], nullptr);

	if (q) {
		q->children[p->get_index_in_parent()] = n;
	} else {
		bvh_root = n;
	}
	s->parent = n;
	p->parent = n;
	n->parent = q;
	p->children[0] = n->children[0];
	p->children[1] = n->children[1];
	n->children[0]->parent = p;
	n->children[1]->parent = p;
	n->children[i] = p;
	n->children[j] = s;
	SWAP(p->volume, n->volume);
	return p;
}

void DynamicBVH::optimize_passes(int32_t p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}
	for (int32_t pass = 0; pass < p_passes && bvh_root; pass++) {
		Node *node = bvh_root;
		uint32_t bit = 0;
		while (node->is_internal()) {
			node = _node_sort(node);
			if (!node) {
				return; // Corrupt tree, already reported: leave it as it is.
			}
			node = node->children[(pass_path >> bit) & 1];
			bit = (bit + 1) & 31;
		}
		_detach_leaf(node);
		_attach_leaf(node);
		pass_path++;
	}
}

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

void DynamicBVH::clear() {
	// Post-order without recursion, so a degenerate deep tree cannot exhaust
	// the call stack: first subtree, second subtree, then the node. A visited
	// child's slot is cleared, so a node whose second slot is empty is ready.
	Node *node = bvh_root;
	while (node) {
		if (node->children[1] != nullptr) {
			node = node->children[0] ? node->children[0] : node->children[1];
			continue;
		}
		Node *parent = node->parent;
		if (parent) {
			parent->children[node->get_index_in_parent()] = nullptr;
		}
		_delete_node(node);
		node = parent;
	}
	bvh_root = nullptr;
	pass_path = 0;
	leaf_count = 0;
}

DynamicBVH::~DynamicBVH() {
	clear();
}

bool DynamicBVH::validate(int32_t *r_height) const {
	int32_t height = 0;
	int32_t leaves = 0;
	bool valid = bvh_root == nullptr || bvh_root->parent == nullptr;
	// Iterative walk carrying each node's depth.
	struct Entry {
		const Node *node;
		int32_t depth;
	};
	Entry *stack = nullptr;
	int64_t count = 0;
	int64_t capacity = 0;
	auto push = [&](const Node *p_node, int32_t p_depth) {
		if (count == capacity) {
			capacity = MAX<int64_t>(64, capacity * 2);
			stack = static_cast<Entry *>(Memory::realloc_static(stack, sizeof(Entry) * capacity));
		}
		stack[count++] = { p_node, p_depth };
	};
	if (bvh_root) {
		push(bvh_root, 1);
	}
	while (count > 0 && valid) {
		Entry e = stack[--count];
		height = MAX(height, e.depth);
		if (e.node->is_leaf()) {
			leaves++;
			continue;
		}
		for (int i = 0; i < 2; i++) {
			const Node *child = e.node->children[i];
			valid = valid && child->parent == e.node && e.node->volume.contains(child->volume);
			push(child, e.depth + 1);
		}
	}
	if (stack) {
		Memory::free_static(stack);
	}
	if (r_height) {
		*r_height = height;
	}
	return valid && leaves == leaf_count;
}
