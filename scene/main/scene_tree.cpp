#include "scene/main/scene_tree.h"

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/templates/singleton_slot.h"
#include "core/templates/sort_array.h"
#include "scene/main/node.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"

SceneTree *SceneTree::singleton = nullptr;

SceneTree::SceneTree() {
	if (singleton == nullptr) {
		singleton = this;
	}
	root = memnew(Window);
	root->set_name("root");
	// The root cannot inherit its modes from anyone.
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	root->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	root->_set_tree(this);
}

SceneTree::~SceneTree() {
	finalize();
	for (SceneTreeProcessGroup *pg : process_groups) {
		memdelete(pg);
	}
	process_groups.clear();
	singleton_clear(singleton, this);
}

void SceneTree::finalize() {
	_flush_delete_queue();
	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
	}
}

void SceneTree::set_root(Window *p_root) {
	ERR_FAIL_NULL(p_root);
	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
	}
	root = p_root;
	root->_set_tree(this);
}

// --- Groups -------------------------------------------------------------------

SceneTreeGroup *SceneTree::add_to_group(const StringName &p_group, Node *p_node) {
	SceneTreeGroup &group = group_map[p_group];
	group.nodes.push_back(p_node);
	group.changed = true;
	return &group;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	ERR_FAIL_NULL(group);
	group->nodes.erase(p_node);
	if (group->nodes.is_empty()) {
		group_map.erase(p_group);
	}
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

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *p_list) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group) {
		return;
	}
	_update_group_order(*group);
	for (Node *node : group->nodes) {
		p_list->push_back(node);
	}
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return nullptr;
	}
	_update_group_order(*group);
	return group->nodes[0];
}

int SceneTree::get_node_count_in_group(const StringName &p_group) const {
	const SceneTreeGroup *group = group_map.getptr(p_group);
	return group ? group->nodes.size() : 0;
}

void SceneTree::call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return;
	}
	_update_group_order(*group);
	const Vector<Node *> nodes = group->nodes;
	if (p_call_flags & GROUP_CALL_DEFERRED) {
		for (Node *node : nodes) {
			MessageQueue::get_main_queue()->push_callp(node, p_function, p_args, p_argcount);
		}
		return;
	}
	nodes_removed_on_group_call_lock++;
	const int count = nodes.size();
	for (int i = 0; i < count; i++) {
		Node *node = nodes[(p_call_flags & GROUP_CALL_REVERSE) ? count - 1 - i : i];
		if (call_skip.has(node)) {
			continue;
		}
		Callable::CallError ce;
		node->callp(p_function, p_args, p_argcount, ce);
	}
	if (--nodes_removed_on_group_call_lock == 0) {
		call_skip.clear();
	}
}

void SceneTree::notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return;
	}
	_update_group_order(*group);
	const Vector<Node *> nodes = group->nodes;
	nodes_removed_on_group_call_lock++;
	const int count = nodes.size();
	for (int i = 0; i < count; i++) {
		Node *node = nodes[(p_call_flags & GROUP_CALL_REVERSE) ? count - 1 - i : i];
		if (call_skip.has(node)) {
			continue;
		}
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_main_queue()->push_notification(node, p_notification);
		} else {
			node->notification(p_notification);
		}
	}
	if (--nodes_removed_on_group_call_lock == 0) {
		call_skip.clear();
	}
}

void SceneTree::set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return;
	}
	_update_group_order(*group);
	const Vector<Node *> nodes = group->nodes;
	const int count = nodes.size();
	for (int i = 0; i < count; i++) {
		Node *node = nodes[(p_call_flags & GROUP_CALL_REVERSE) ? count - 1 - i : i];
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_main_queue()->push_set(node, StringName(p_name), p_value);
		} else {
			node->set(StringName(p_name), p_value);
		}
	}
}

void SceneTree::_call_input_pause(const StringName &p_group, int p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return;
	}
	_update_group_order(*group);
	const Vector<Node *> nodes = group->nodes;
	nodes_removed_on_group_call_lock++;
	for (int i = nodes.size() - 1; i >= 0; i--) {
		if (p_viewport->is_input_handled()) {
			break;
		}
		Node *node = nodes[i];
		if (call_skip.has(node) || !node->can_process()) {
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
	if (--nodes_removed_on_group_call_lock == 0) {
		call_skip.clear();
	}
}

// --- Node bookkeeping ------------------------------------------------------------------

void SceneTree::node_added(Node *p_node) {
	emit_signal(SNAME("node_added"), p_node);
}

void SceneTree::node_removed(Node *p_node) {
	emit_signal(SNAME("node_removed"), p_node);
	if (nodes_removed_on_group_call_lock) {
		call_skip[p_node] = true;
	}
}

void SceneTree::node_renamed(Node *p_node) {
	emit_signal(SNAME("node_renamed"), p_node);
}

void SceneTree::queue_delete(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	MutexLock lock(group_mutex);
	p_object->_set_queued_for_deletion(true);
	delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	MutexLock lock(group_mutex);
	while (!delete_queue.is_empty()) {
		const ObjectID id = delete_queue[0];
		delete_queue.remove_at(0);
		if (Object *obj = ObjectDB::get_instance(id)) {
			memdelete(obj);
		}
	}
}

// --- Process groups ---------------------------------------------------------------------

void SceneTree::_add_process_group(Node *p_owner) {
	ERR_FAIL_NULL(p_owner);
	SceneTreeProcessGroup *pg = memnew(SceneTreeProcessGroup);
	pg->owner = p_owner;
	p_owner->data.process_group = pg;
	MutexLock lock(group_mutex);
	process_groups.push_back(pg);
	process_groups_dirty = true;
}

void SceneTree::_remove_process_group(Node *p_owner) {
	MutexLock lock(group_mutex);
	SceneTreeProcessGroup *pg = p_owner->data.process_group;
	ERR_FAIL_NULL(pg);
	ERR_FAIL_COND(pg->removed);
	pg->removed = true;
	pg->owner = nullptr;
	p_owner->data.process_group = nullptr;
	process_groups_dirty = true;
}

void SceneTree::_add_node_to_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(group_mutex);
	SceneTreeProcessGroup *pg = p_owner ? p_owner->data.process_group : &default_process_group;
	ERR_FAIL_NULL(pg);
	if (p_node->data.processing || p_node->data.processing_internal) {
		pg->nodes.push_back(p_node);
		pg->node_order_dirty = true;
	}
	if (p_node->data.physics_processing || p_node->data.physics_processing_internal) {
		pg->physics_nodes.push_back(p_node);
		pg->physics_node_order_dirty = true;
	}
}

void SceneTree::_remove_node_from_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(group_mutex);
	SceneTreeProcessGroup *pg = p_owner ? p_owner->data.process_group : &default_process_group;
	ERR_FAIL_NULL(pg);
	if (p_node->data.processing || p_node->data.processing_internal) {
		const int64_t index = pg->nodes.find(p_node);
		const bool found = index >= 0;
		ERR_FAIL_COND(!found);
		pg->nodes.remove_at(index);
	}
	if (p_node->data.physics_processing || p_node->data.physics_processing_internal) {
		const int64_t index = pg->physics_nodes.find(p_node);
		const bool found = index >= 0;
		ERR_FAIL_COND(!found);
		pg->physics_nodes.remove_at(index);
	}
}

namespace {
template <bool PHYSICS>
struct ProcessOrder {
	bool operator()(const Node *p_a, const Node *p_b) const {
		const int pa = PHYSICS ? p_a->get_physics_process_priority() : p_a->get_process_priority();
		const int pb = PHYSICS ? p_b->get_physics_process_priority() : p_b->get_process_priority();
		return pa == pb ? p_b->is_greater_than(p_a) : pa < pb;
	}
};
struct GroupOrder {
	bool operator()(const SceneTreeProcessGroup *p_a, const SceneTreeProcessGroup *p_b) const {
		return p_a->owner->get_process_thread_group_order() < p_b->owner->get_process_thread_group_order();
	}
};
} // namespace

void SceneTree::_process_group(SceneTreeProcessGroup *p_group, bool p_physics) {
	Vector<Node *> nodes;
	{
		MutexLock lock(group_mutex);
		Vector<Node *> &list = p_physics ? p_group->physics_nodes : p_group->nodes;
		bool &dirty = p_physics ? p_group->physics_node_order_dirty : p_group->node_order_dirty;
		if (dirty && list.size() > 1) {
			if (p_physics) {
				SortArray<Node *, ProcessOrder<true>> sorter;
				sorter.sort(list.ptrw(), list.size());
			} else {
				SortArray<Node *, ProcessOrder<false>> sorter;
				sorter.sort(list.ptrw(), list.size());
			}
		}
		dirty = false;
		nodes = list;
	}
	p_group->call_queue.flush();
	for (Node *node : nodes) {
		if (!node->is_inside_tree() || !node->can_process()) {
			continue;
		}
		if (p_physics) {
			if (node->is_physics_processing_internal()) {
				node->notification(Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
			}
			if (node->is_physics_processing()) {
				node->notification(Node::NOTIFICATION_PHYSICS_PROCESS);
			}
		} else {
			if (node->is_processing_internal()) {
				node->notification(Node::NOTIFICATION_INTERNAL_PROCESS);
			}
			if (node->is_processing()) {
				node->notification(Node::NOTIFICATION_PROCESS);
			}
		}
	}
	p_group->call_queue.flush();
}

struct SceneTreeThreadBatch {
	SceneTree *tree;
	bool physics;
};

void SceneTree::_process_groups_thread(uint32_t p_index, bool p_physics) {
	SceneTreeProcessGroup *pg = local_process_group_cache[p_index];
	Node::set_current_group_owner(pg->owner);
	_process_group(pg, p_physics);
	Node::set_current_group_owner(nullptr);
}

void SceneTree::_process(bool p_physics) {
	if (process_groups_dirty) {
		MutexLock lock(group_mutex);
		for (int64_t i = int64_t(process_groups.size()) - 1; i >= 0; i--) {
			if (process_groups[i]->removed) {
				memdelete(process_groups[i]);
				process_groups.remove_at(i);
			}
		}
		if (process_groups.size() > 1) {
			SortArray<SceneTreeProcessGroup *, GroupOrder> sorter;
			sorter.sort(process_groups.ptrw(), process_groups.size());
		}
		process_groups_dirty = false;
	}
	_process_group(&default_process_group, p_physics);

	const uint32_t flag = p_physics ? Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS : Node::FLAG_PROCESS_THREAD_MESSAGES;
	local_process_group_cache.clear();
	for (SceneTreeProcessGroup *pg : process_groups) {
		const bool has_work = !(p_physics ? pg->physics_nodes : pg->nodes).is_empty() ||
		                      ((uint32_t(int64_t(pg->owner->get_process_thread_messages())) & flag) && pg->call_queue.has_pending_messages());
		if (!has_work) {
			continue;
		}
		if (pg->owner->get_process_thread_group() == Node::PROCESS_THREAD_GROUP_MAIN_THREAD) {
			_process_group(pg, p_physics);
		} else {
			local_process_group_cache.push_back(pg);
		}
	}
	if (local_process_group_cache.is_empty()) {
		return;
	}
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (pool == nullptr) {
		for (uint32_t i = 0; i < local_process_group_cache.size(); i++) {
			_process_groups_thread(i, p_physics);
		}
		return;
	}
	SceneTreeThreadBatch batch = {this, p_physics};
	const WorkerThreadPool::GroupID id = pool->add_function_group_task(
	    [](void *p_userdata, uint32_t p_index) {
		    SceneTreeThreadBatch *b = static_cast<SceneTreeThreadBatch *>(p_userdata);
		    b->tree->_process_groups_thread(p_index, b->physics);
	    },
	    &batch, int(local_process_group_cache.size()), -1, true, "Process scene tree groups");
	pool->wait_for_group_task_completion(id);
}

bool SceneTree::physics_process(double p_time) {
	physics_process_time = p_time;
	physics_process_frames++;
	emit_signal(SNAME("physics_frame"));
	_process(true);
	if (CallQueue *queue = MessageQueue::get_main_queue()) {
		queue->flush();
	}
	return MainLoop::physics_process(p_time);
}

bool SceneTree::process(double p_time) {
	process_time = p_time;
	process_frames++;
	emit_signal(SNAME("process_frame"));
	if (CallQueue *queue = MessageQueue::get_main_queue()) {
		queue->flush();
	}
	_process(false);
	if (CallQueue *queue = MessageQueue::get_main_queue()) {
		queue->flush();
	}
	_flush_delete_queue();
	return MainLoop::process(p_time);
}

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	ERR_FAIL_COND_MSG(suspended, "Pause state cannot be modified while suspended.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (root) {
		root->_propagate_pause_notification(p_enabled);
	}
}

void SceneTree::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_root"), &SceneTree::get_root);
	ClassDB::bind_method(D_METHOD("has_group", "name"), &SceneTree::has_group);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneTree::get_node_count);
	ClassDB::bind_method(D_METHOD("get_frame"), &SceneTree::get_frame);
	ClassDB::bind_method(D_METHOD("set_pause", "enable"), &SceneTree::set_pause);
	ClassDB::bind_method(D_METHOD("is_paused"), &SceneTree::is_paused);
	ClassDB::bind_method(D_METHOD("notify_group", "group", "notification"), &SceneTree::notify_group);
	ClassDB::bind_method(D_METHOD("get_first_node_in_group", "group"), &SceneTree::get_first_node_in_group);
	ClassDB::bind_method(D_METHOD("get_node_count_in_group", "group"), &SceneTree::get_node_count_in_group);
	ClassDB::bind_method(D_METHOD("queue_delete", "obj"), &SceneTree::queue_delete);

	ClassDB::add_signal(get_class_static(), MethodInfo("tree_changed"));
	ClassDB::add_signal(get_class_static(), MethodInfo("node_added", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ClassDB::add_signal(get_class_static(), MethodInfo("node_removed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ClassDB::add_signal(get_class_static(), MethodInfo("node_renamed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ClassDB::add_signal(get_class_static(), MethodInfo("process_frame"));
	ClassDB::add_signal(get_class_static(), MethodInfo("physics_frame"));

	ClassDB::bind_integer_constant(get_class_static(), StringName("GroupCallFlags"), StringName("GROUP_CALL_DEFAULT"), GROUP_CALL_DEFAULT);
	ClassDB::bind_integer_constant(get_class_static(), StringName("GroupCallFlags"), StringName("GROUP_CALL_REVERSE"), GROUP_CALL_REVERSE);
	ClassDB::bind_integer_constant(get_class_static(), StringName("GroupCallFlags"), StringName("GROUP_CALL_DEFERRED"), GROUP_CALL_DEFERRED);
	ClassDB::bind_integer_constant(get_class_static(), StringName("GroupCallFlags"), StringName("GROUP_CALL_UNIQUE"), GROUP_CALL_UNIQUE);
}
