// Named groups of the scene tree: membership, tree order and the calls,
// notifications and property sets made on every member.

#include "core/input/input_event.h"
#include "core/string/vformat.h"
#include "core/templates/sort_array.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

SceneTreeGroup *SceneTree::add_to_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_mutex);
	HashMap<StringName, SceneTreeGroup>::Iterator E = group_map.find(p_group);
	if (!E) {
		E = group_map.insert(p_group, SceneTreeGroup());
	}
	ERR_FAIL_COND_V_MSG(E->value.nodes.has(p_node), &E->value, "Already in group: " + String(p_group) + ".");
	E->value.nodes.push_back(p_node);
	E->value.changed = true;
	return &E->value;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_mutex);
	HashMap<StringName, SceneTreeGroup>::Iterator E = group_map.find(p_group);
	ERR_FAIL_COND(!E);
	E->value.nodes.erase(p_node);
	if (E->value.nodes.is_empty()) {
		group_map.erase(p_group);
	}
}

bool SceneTree::has_group(const StringName &p_identifier) const {
	MutexLock lock(tree_mutex);
	return group_map.has(p_identifier);
}

namespace {
struct TreeOrder {
	bool operator()(const Node *p_a, const Node *p_b) const { return p_b->is_greater_than(p_a); }
};
} // namespace

void SceneTree::_update_group_order(SceneTreeGroup &p_group) {
	if (!p_group.changed) {
		return;
	}
	if (p_group.nodes.size() > 1) {
		SortArray<Node *, TreeOrder> sorter;
		sorter.sort(p_group.nodes.ptrw(), p_group.nodes.size());
	}
	p_group.changed = false;
}

bool SceneTree::_group_snapshot(const StringName &p_group, Vector<Node *> &r_nodes) {
	MutexLock lock(tree_mutex);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return false;
	}
	_update_group_order(*group);
	r_nodes = group->nodes;
	// Private now: members joining or leaving during the walk don't change it.
	r_nodes.ptrw();
	return true;
}

void SceneTree::_group_walk_begin() {
	MutexLock lock(tree_mutex);
	group_call_lock++;
}

void SceneTree::_group_walk_end() {
	MutexLock lock(tree_mutex);
	group_call_lock--;
	if (group_call_lock == 0 && !nodes_removed_during_group_call.is_empty()) {
		nodes_removed_during_group_call.clear();
	}
}

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *p_list) {
	Vector<Node *> nodes;
	if (_group_snapshot(p_group, nodes)) {
		for (Node *node : nodes) {
			p_list->push_back(node);
		}
	}
}

Vector<Node *> SceneTree::get_nodes_in_group(const StringName &p_group) {
	Vector<Node *> nodes;
	_group_snapshot(p_group, nodes);
	return nodes;
}

TypedArray<Node> SceneTree::_get_nodes_in_group_bind(const StringName &p_group) {
	TypedArray<Node> result;
	MutexLock lock(tree_mutex);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (group) {
		_update_group_order(*group);
		for (Node *node : group->nodes) {
			result.push_back(node);
		}
	}
	return result;
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	MutexLock lock(tree_mutex);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return nullptr;
	}
	_update_group_order(*group);
	return group->nodes[0];
}

int SceneTree::get_node_count_in_group(const StringName &p_group) const {
	MutexLock lock(tree_mutex);
	const SceneTreeGroup *group = group_map.getptr(p_group);
	return group ? group->nodes.size() : 0;
}

void SceneTree::call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount) {
	if ((p_call_flags & GROUP_CALL_DEFERRED) && (p_call_flags & GROUP_CALL_UNIQUE)) {
		MutexLock lock(tree_mutex);
		const SceneTreeGroup *group = group_map.getptr(p_group);
		if (!group || group->nodes.is_empty()) {
			return;
		}
		ERR_FAIL_COND(ugc_locked);
		UGCCall key;
		key.group = p_group;
		key.call = p_function;
		if (unique_group_calls.has(key)) {
			return;
		}
		Vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_args[i]);
		}
		unique_group_calls.insert(key, args);
		return;
	}

	Vector<Node *> nodes;
	if (!_group_snapshot(p_group, nodes)) {
		return;
	}
	_group_walk_begin();
	const int count = nodes.size();
	const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
	for (int i = 0; i < count; i++) {
		Node *node = nodes[reverse ? count - 1 - i : i];
		if (_skip_removed(node)) {
			continue;
		}
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_current_queue()->push_callp(node, p_function, p_args, p_argcount);
			continue;
		}
		Callable::CallError ce;
		node->callp(p_function, p_args, p_argcount, ce);
		if (ce.error != Callable::CallError::CALL_OK && ce.error != Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND) {
			ERR_PRINT(vformat("Error calling group method on node \"%s\": %s.", node->get_name(), Variant::get_callable_error_text(Callable(node, p_function), p_args, p_argcount, ce)));
		}
	}
	_group_walk_end();
}

void SceneTree::_flush_ugc() {
	ugc_locked = true;
	while (!unique_group_calls.is_empty()) {
		const KeyValue<UGCCall, Vector<Variant>> &first = *unique_group_calls.begin();
		const UGCCall key = first.key;
		const Vector<Variant> args = first.value;
		unique_group_calls.erase(key);
		Vector<const Variant *> argptrs;
		for (const Variant &arg : args) {
			argptrs.push_back(&arg);
		}
		call_group_flagsp(GROUP_CALL_DEFAULT, key.group, key.call, argptrs.is_empty() ? nullptr : argptrs.ptrw(), argptrs.size());
	}
	ugc_locked = false;
}

void SceneTree::notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification) {
	Vector<Node *> nodes;
	if (!_group_snapshot(p_group, nodes)) {
		return;
	}
	_group_walk_begin();
	const int count = nodes.size();
	const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
	for (int i = 0; i < count; i++) {
		Node *node = nodes[reverse ? count - 1 - i : i];
		if (_skip_removed(node)) {
			continue;
		}
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_current_queue()->push_notification(node, p_notification);
		} else {
			node->notification(p_notification, reverse);
		}
	}
	_group_walk_end();
}

void SceneTree::set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value) {
	Vector<Node *> nodes;
	if (!_group_snapshot(p_group, nodes)) {
		return;
	}
	const StringName name(p_name);
	_group_walk_begin();
	const int count = nodes.size();
	const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
	for (int i = 0; i < count; i++) {
		Node *node = nodes[reverse ? count - 1 - i : i];
		if (_skip_removed(node)) {
			continue;
		}
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_current_queue()->push_set(node, name, p_value);
		} else {
			node->set(name, p_value);
		}
	}
	_group_walk_end();
}

void SceneTree::_call_input_pause(const StringName &p_group, int p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport) {
	Vector<Node *> nodes;
	if (!_group_snapshot(p_group, nodes)) {
		return;
	}
	_group_walk_begin();
	for (int i = nodes.size() - 1; i >= 0; i--) {
		if (p_viewport->is_input_handled()) {
			break;
		}
		Node *node = nodes[i];
		if (_skip_removed(node) || !node->can_process()) {
			continue;
		}
		switch (p_call_type) {
		case 0:
			node->_call_input(p_input);
			break;
		case 1:
			node->_call_shortcut_input(p_input);
			break;
		case 2:
			node->_call_unhandled_input(p_input);
			break;
		case 3:
			node->_call_unhandled_key_input(p_input);
			break;
		}
	}
	_group_walk_end();
}
