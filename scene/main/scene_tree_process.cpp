// The frame steps of the scene tree: physics and process steps, the
// process groups (ordered, run on the main thread or the worker pool),
// pausing, quitting and the idle callbacks.

#include "core/config/engine.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/templates/sort_array.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"

SceneTree::IdleCallback SceneTree::idle_callbacks[SceneTree::MAX_IDLE_CALLBACKS];
int SceneTree::idle_callback_count = 0;

void SceneTree::add_idle_callback(IdleCallback p_callback) {
	ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
	idle_callbacks[idle_callback_count++] = p_callback;
}

void SceneTree::_run_idle_callbacks() {
	for (int i = 0; i < idle_callback_count; i++) {
		idle_callbacks[i]();
	}
}

void SceneTree::_flush_main_queue() {
	if (CallQueue *queue = MessageQueue::get_current_queue()) {
		queue->flush();
	}
}

// --- Transform notifications ----------------------------------------------------------------------

void SceneTree::xform_change_notify(Node *p_node) {
	MutexLock lock(tree_mutex);
	if (!transform_notify_list.has(p_node)) {
		transform_notify_list.push_back(p_node);
	}
}

void SceneTree::xform_change_cancel(Node *p_node) {
	MutexLock lock(tree_mutex);
	transform_notify_list.erase(p_node);
}

void SceneTree::flush_transform_notifications() {
	MutexLock lock(tree_mutex);
	while (!transform_notify_list.is_empty()) {
		Node *node = transform_notify_list[0];
		transform_notify_list.remove_at(0);
		// Shared by the 2D and 3D nodes.
		node->notification(2000);
	}
}

// --- Main-loop operations ---------------------------------------------------------------------------

void SceneTree::initialize() {
	ERR_FAIL_NULL(root);
	MainLoop::initialize();
	root->_set_tree(this);
}

void SceneTree::iteration_prepare() {
	if (physics_interpolation) {
		flush_transform_notifications();
	}
}

void SceneTree::iteration_end() {
	if (physics_interpolation) {
		flush_transform_notifications();
	}
}

bool SceneTree::physics_process(double p_time) {
	frame_counter++;
	flush_transform_notifications();
	if (MainLoop::physics_process(p_time)) {
		quit_requested = true;
	}
	physics_process_time = p_time;
	emit_signal(SNAME("physics_frame"));
	call_group_flagsp(GROUP_CALL_DEFAULT, SNAME("_picking_viewports"), SNAME("_process_picking"), nullptr, 0);
	_process_groups(true);
	_flush_ugc();
	_flush_main_queue();
	process_timers(true, p_time);
	flush_transform_notifications();
	_flush_delete_queue();
	_run_idle_callbacks();
	return quit_requested;
}

bool SceneTree::process(double p_time) {
	if (MainLoop::process(p_time)) {
		quit_requested = true;
	}
	process_time = p_time;
	_poll_multiplayer();
	emit_signal(SNAME("process_frame"));
	_flush_main_queue();
	flush_transform_notifications();
	_process_groups(false);
	_flush_ugc();
	_flush_main_queue();
	flush_transform_notifications();
	if (pending_scene_id.is_valid()) {
		_flush_scene_change();
	}
	process_timers(false, p_time);
	flush_transform_notifications();
	_flush_delete_queue();
	_accessibility_step();
	_run_idle_callbacks();
	return quit_requested;
}

void SceneTree::_accessibility_step() {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds || !ds->has_feature(DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER)) {
		return;
	}
	const uint64_t now = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() / 1000 : 0;
	if (!accessibility_force_update && accessibility_updates_per_second > 0 && now - accessibility_last_update_msec < 1000 / accessibility_updates_per_second) {
		return;
	}
	accessibility_force_update = false;
	accessibility_last_update_msec = now;
}

void SceneTree::quit(int p_exit_code) {
	MutexLock lock(tree_mutex);
	if (OS *os = OS::get_singleton()) {
		os->set_exit_code(p_exit_code);
	}
	quit_requested = true;
}

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (PhysicsServer3D *ps3 = PhysicsServer3D::get_singleton()) {
		ps3->set_active(!p_enabled);
	}
	if (PhysicsServer2D *ps2 = PhysicsServer2D::get_singleton()) {
		ps2->set_active(!p_enabled);
	}
	if (root) {
		root->_propagate_pause_notification(p_enabled);
	}
}

// --- Process groups -------------------------------------------------------------------------------

void SceneTree::_add_process_group(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	SceneTreeProcessGroup *pg = memnew(SceneTreeProcessGroup);
	pg->owner = p_node;
	p_node->data.process_group = pg;
	MutexLock lock(tree_mutex);
	process_group_list.push_back(pg);
	process_groups_dirty = true;
}

void SceneTree::_remove_process_group(Node *p_node) {
	MutexLock lock(tree_mutex);
	SceneTreeProcessGroup *pg = p_node->data.process_group;
	ERR_FAIL_NULL(pg);
	ERR_FAIL_COND(pg->removed);
	pg->removed = true;
	pg->owner = nullptr;
	p_node->data.process_group = nullptr;
	process_groups_dirty = true;
}

void SceneTree::_add_node_to_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(tree_mutex);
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
	MutexLock lock(tree_mutex);
	SceneTreeProcessGroup *pg = p_owner ? p_owner->data.process_group : &default_process_group;
	ERR_FAIL_NULL(pg);
	// Each list is handled on its own: a node missing from one (reported)
	// must still leave the other, or it would be processed after being freed.
	if (p_node->data.processing || p_node->data.processing_internal) {
		const int64_t index = pg->nodes.find(p_node);
		const bool found = index >= 0;
		if (found) {
			pg->nodes.remove_at(index);
		} else {
			ERR_PRINT("Condition \"!found\" is true.");
		}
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

int group_order(const SceneTreeProcessGroup *p_group) {
	return p_group->owner ? p_group->owner->get_process_thread_group_order() : 0;
}

bool group_is_sub_thread(const SceneTreeProcessGroup *p_group) {
	return p_group->owner && p_group->owner->get_process_thread_group() == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
}

// Ascending order; at equal order the sub-thread groups first.
struct GroupOrder {
	bool operator()(const SceneTreeProcessGroup *p_a, const SceneTreeProcessGroup *p_b) const {
		const int oa = group_order(p_a);
		const int ob = group_order(p_b);
		if (oa != ob) {
			return oa < ob;
		}
		return group_is_sub_thread(p_a) && !group_is_sub_thread(p_b);
	}
};
} // namespace

void SceneTree::_process_group(SceneTreeProcessGroup *p_group, bool p_physics) {
	p_group->call_queue.flush();
	Vector<Node *> nodes;
	{
		MutexLock lock(tree_mutex);
		Vector<Node *> &list = p_physics ? p_group->physics_nodes : p_group->nodes;
		if (list.is_empty()) {
			return;
		}
		bool &dirty = p_physics ? p_group->physics_node_order_dirty : p_group->node_order_dirty;
		if (dirty) {
			if (p_physics) {
				SortArray<Node *, ProcessOrder<true>> sorter;
				sorter.sort(list.ptrw(), list.size());
			} else {
				SortArray<Node *, ProcessOrder<false>> sorter;
				sorter.sort(list.ptrw(), list.size());
			}
			dirty = false;
		}
		nodes = list;
	}
	for (Node *node : nodes) {
		if (_skip_removed(node) || !node->can_process()) {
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

void SceneTree::_process_batched_group(uint32_t p_index, bool p_physics) {
	SceneTreeProcessGroup *pg = threaded_group_batch[p_index];
	Node::set_current_group_owner(pg->owner);
	_process_group(pg, p_physics);
	Node::set_current_group_owner(nullptr);
}

void SceneTree::_process_groups(bool p_physics) {
	if (process_groups_dirty) {
		MutexLock lock(tree_mutex);
		for (int64_t i = int64_t(process_group_list.size()) - 1; i >= 0; i--) {
			SceneTreeProcessGroup *pg = process_group_list[i];
			if (pg->removed) {
				// Dropped groups are freed here, not left behind.
				process_group_list.write[i] = process_group_list[process_group_list.size() - 1];
				process_group_list.resize(process_group_list.size() - 1);
				memdelete(pg);
			}
		}
		if (process_group_list.size() > 1) {
			SortArray<SceneTreeProcessGroup *, GroupOrder> sorter;
			sorter.sort(process_group_list.ptrw(), process_group_list.size());
		}
		process_groups_dirty = false;
	}

	process_pass++;
	_group_walk_begin();
	const uint32_t flag = p_physics ? Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS : Node::FLAG_PROCESS_THREAD_MESSAGES;
	const uint32_t count = uint32_t(process_group_list.size());
	uint32_t from = 0;
	while (from < count) {
		// A batch: consecutive groups with equal (order, sub-thread) keys.
		SceneTreeProcessGroup *first = process_group_list[from];
		const int order = group_order(first);
		const bool sub_thread = group_is_sub_thread(first);
		uint32_t to = from;
		bool any_work = false;
		while (to < count && group_order(process_group_list[to]) == order && group_is_sub_thread(process_group_list[to]) == sub_thread) {
			SceneTreeProcessGroup *pg = process_group_list[to];
			bool work = false;
			if (!pg->removed) {
				if (!(p_physics ? pg->physics_nodes : pg->nodes).is_empty()) {
					work = true;
				} else if (pg == &default_process_group || (uint32_t(int64_t(pg->owner->get_process_thread_messages())) & flag)) {
					work = pg->call_queue.has_pending_messages();
				}
			}
			if (work) {
				pg->last_pass = process_pass;
				any_work = true;
			}
			to++;
		}
		if (any_work) {
			if (sub_thread && !groups_single_threaded && WorkerThreadPool::get_singleton()) {
				threaded_group_batch.clear();
				for (uint32_t i = from; i < to; i++) {
					if (process_group_list[i]->last_pass == process_pass) {
						threaded_group_batch.push_back(process_group_list[i]);
					}
				}
				WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
				const WorkerThreadPool::GroupID id = pool->add_method_group_task(this, &SceneTree::_process_batched_group, p_physics, int(threaded_group_batch.size()), -1, true, String());
				pool->wait_for_group_task_completion(id);
			} else {
				for (uint32_t i = from; i < to; i++) {
					if (process_group_list[i]->last_pass == process_pass) {
						_process_group(process_group_list[i], p_physics);
					}
				}
			}
		}
		from = to;
	}
	_group_walk_end();
}
