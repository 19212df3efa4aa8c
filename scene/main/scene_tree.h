#pragma once

// SceneTree: the main loop that holds the root window, the named groups,
// the process groups (each with its own call queue, run on the main thread
// or a worker) and the per-frame steps that process the nodes.

#include "core/object/message_queue.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

class Node;
class Window;
class Viewport;
class InputEvent;
template <typename T>
class Ref;

// A named group: its members in tree order once re-sorted.
struct SceneTreeGroup {
	Vector<Node *> nodes;
	// A member moved among its siblings or joined: re-sort before use.
	bool changed = false;
};

// The nodes processed together, on one thread, with their call queue.
struct SceneTreeProcessGroup {
	CallQueue call_queue;
	Vector<Node *> nodes;
	Vector<Node *> physics_nodes;
	Node *owner = nullptr;
	bool node_order_dirty = true;
	bool physics_node_order_dirty = true;
	bool removed = false;
};

class SceneTree : public MainLoop {
	VNCLASS(SceneTree, MainLoop);

public:
	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4,
	};

private:
	static SceneTree *singleton;

	Window *root = nullptr;
	HashMap<StringName, SceneTreeGroup> group_map;
	// Nodes removed while a group call runs, skipped by that call.
	HashMap<Node *, bool> call_skip;
	int nodes_removed_on_group_call_lock = 0;

	SceneTreeProcessGroup default_process_group;
	Vector<SceneTreeProcessGroup *> process_groups;
	bool process_groups_dirty = true;
	Vector<SceneTreeProcessGroup *> local_process_group_cache;
	int nodes_in_tree_count = 0;

	double process_time = 0.0;
	double physics_process_time = 0.0;
	uint64_t process_frames = 0;
	uint64_t physics_process_frames = 0;
	bool paused = false;
	bool suspended = false;
	bool physics_interpolation = false;
	HashMap<uint64_t, bool> accessibility_update_set;
	bool accessibility_changed = false;
	Vector<ObjectID> delete_queue;

	void _update_group_order(SceneTreeGroup &p_group);
	void _process_group(SceneTreeProcessGroup *p_group, bool p_physics);
	void _process_groups_thread(uint32_t p_index, bool p_physics);
	void _process(bool p_physics);
	void _flush_delete_queue();

protected:
	static void _bind_methods();

public:
	// Guards the process groups' lists; threaded groups read them.
	Mutex group_mutex;

	static SceneTree *get_singleton() { return singleton; }

	Window *get_root() const { return root; }
	// Takes the root for good: it enters at once (the tree owns it).
	void set_root(Window *p_root);

	// --- Groups ---
	SceneTreeGroup *add_to_group(const StringName &p_group, Node *p_node);
	void remove_from_group(const StringName &p_group, Node *p_node);
	bool has_group(const StringName &p_identifier) const { return group_map.has(p_identifier); }
	void get_nodes_in_group(const StringName &p_group, List<Node *> *p_list);
	Node *get_first_node_in_group(const StringName &p_group);
	int get_node_count_in_group(const StringName &p_group) const;
	void call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount);
	void notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification);
	void set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value);
	template <typename... VarArgs>
	void call_group(const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = {Variant(p_args)..., Variant()};
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_group_flagsp(GROUP_CALL_DEFAULT, p_group, p_function, argptrs, sizeof...(p_args));
	}
	void notify_group(const StringName &p_group, int p_notification) { notify_group_flags(GROUP_CALL_DEFAULT, p_group, p_notification); }
	// Input stage delivery: 0 input, 1 shortcut, 2 unhandled, 3 unhandled
	// key; last member first, stopping once the viewport handled the event.
	void _call_input_pause(const StringName &p_group, int p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport);

	// --- Node bookkeeping ---
	void node_added(Node *p_node);
	void node_removed(Node *p_node);
	void node_renamed(Node *p_node);
	int get_node_count() const { return nodes_in_tree_count; }
	void _nodes_in_tree_changed(int p_delta) { nodes_in_tree_count += p_delta; }
	void _mark_accessibility_update(ObjectID p_id) {
		accessibility_update_set[uint64_t(p_id)] = true;
		accessibility_changed = true;
	}
	void _erase_accessibility_update(ObjectID p_id) { accessibility_update_set.erase(uint64_t(p_id)); }
	bool _has_accessibility_update(ObjectID p_id) const { return accessibility_update_set.has(uint64_t(p_id)); }

	// --- Process groups ---
	SceneTreeProcessGroup *get_default_process_group() { return &default_process_group; }
	void _add_process_group(Node *p_owner);
	void _remove_process_group(Node *p_owner);
	void _add_node_to_process_group(Node *p_node, Node *p_owner);
	void _remove_node_from_process_group(Node *p_node, Node *p_owner);
	void _mark_process_groups_dirty() { process_groups_dirty = true; }
	int get_process_group_count() const { return int(process_groups.size()); }

	// --- Frames ---
	double get_process_time() const { return process_time; }
	double get_physics_process_time() const { return physics_process_time; }
	uint64_t get_frame() const { return process_frames; }
	virtual bool physics_process(double p_time) override;
	virtual bool process(double p_time) override;
	virtual void finalize() override;

	void set_pause(bool p_enabled);
	bool is_paused() const { return paused; }
	bool is_suspended() const { return suspended; }
	void set_physics_interpolation_enabled(bool p_enabled) { physics_interpolation = p_enabled; }
	bool is_physics_interpolation_enabled() const { return physics_interpolation; }

	void queue_delete(Object *p_object);

	SceneTree();
	~SceneTree() override;
};
