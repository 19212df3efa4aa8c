#pragma once

// SceneTree: the main loop that holds the root window, the named groups,
// the process groups (each with its own call queue, run on the main thread
// or a worker), the timers and delete queue, the current scene and the
// multiplayer interfaces, and the per-frame steps that process the nodes.

#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"

class Node;
class Window;
class Viewport;
class InputEvent;
class MultiplayerAPI;
class PackedScene;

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
	// The pass in which the group last had work.
	uint64_t last_pass = 0;
	bool node_order_dirty = true;
	bool physics_node_order_dirty = true;
	bool removed = false;
};

// A one-shot countdown made by the tree; emits "timeout" once.
class SceneTreeTimer : public RefCounted {
	VNCLASS(SceneTreeTimer, RefCounted);

	double time_left = 0.0; // seconds
	bool process_always = true;
	bool process_in_physics = false;
	bool ignore_time_scale = false;

protected:
	static void _bind_methods();

public:
	void set_time_left(double p_time) { time_left = p_time; }
	double get_time_left() const { return time_left; }
	void set_process_always(bool p_enable) { process_always = p_enable; }
	bool is_process_always() const { return process_always; }
	void set_process_in_physics(bool p_enable) { process_in_physics = p_enable; }
	bool is_process_in_physics() const { return process_in_physics; }
	void set_ignore_time_scale(bool p_enable) { ignore_time_scale = p_enable; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }
	// Drops every connection of every signal (the tree's teardown).
	void release_connections();
};

class SceneTree : public MainLoop {
	VNCLASS(SceneTree, MainLoop);

public:
	typedef void (*IdleCallback)();
	static constexpr int MAX_IDLE_CALLBACKS = 256;

	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4,
	};

	// Key of a deferred call made once per (group, method) per flush.
	struct UGCCall {
		StringName group;
		StringName call;
		uint32_t hash() const { return group.hash() ^ call.hash(); }
		bool operator==(const UGCCall &p_with) const { return group == p_with.group && call == p_with.call; }
	};

private:
	static SceneTree *singleton;
	static IdleCallback idle_callbacks[MAX_IDLE_CALLBACKS];
	static int idle_callback_count;
	static bool physics_interpolation;
	static bool physics_interpolation_in_project;

	Window *root = nullptr;

	// Groups.
	HashMap<StringName, SceneTreeGroup> group_map;
	int group_call_lock = 0;
	HashMap<Node *, bool> nodes_removed_during_group_call;
	HashMap<UGCCall, Vector<Variant>> unique_group_calls;
	bool ugc_locked = false;

	// Process groups; the list holds the default group too.
	SceneTreeProcessGroup default_process_group;
	Vector<SceneTreeProcessGroup *> process_group_list;
	Vector<SceneTreeProcessGroup *> threaded_group_batch;
	uint64_t process_pass = 1;
	bool process_groups_dirty = true;
	bool groups_single_threaded = false;

	double process_time = 0.0;         // seconds
	double physics_process_time = 0.0; // seconds
	uint64_t frame_counter = 0;
	int node_count = 0;
	bool paused = false;
	bool suspended = false;
	bool quit_requested = false;
	bool auto_accept_quit = true;
	bool quit_on_go_back = true;

	Vector<Node *> transform_notify_list;

	HashMap<uint64_t, bool> accessibility_pending;
	bool accessibility_force_update = true;
	uint64_t accessibility_last_update_msec = 0;
	uint64_t accessibility_updates_per_second = 0;

	// Scene change, two-phase.
	Node *current_scene = nullptr;
	ObjectID previous_scene_id;
	ObjectID pending_scene_id;

	// Timers and the delete queue; the tree holds a reference per timer.
	List<Ref<SceneTreeTimer>> timers;
	List<ObjectID> delete_queue;

	// Multiplayer, tree-wide and per branch (insertion order kept).
	Ref<MultiplayerAPI> multiplayer;
	HashMap<NodePath, Ref<MultiplayerAPI>> custom_multiplayers;
	bool multiplayer_poll = true;

	void _update_group_order(SceneTreeGroup &p_group);
	// Snapshot of a group's members in tree order; false when empty.
	bool _group_snapshot(const StringName &p_group, Vector<Node *> &r_nodes);
	void _group_walk_begin();
	void _group_walk_end();
	bool _skip_removed(Node *p_node) const { return group_call_lock && !nodes_removed_during_group_call.is_empty() && nodes_removed_during_group_call.has(p_node); }
	void _flush_ugc();

	void _process_group(SceneTreeProcessGroup *p_group, bool p_physics);
	void _process_batched_group(uint32_t p_index, bool p_physics);
	void _process_groups(bool p_physics);
	void _run_idle_callbacks();
	void _flush_main_queue();
	void _accessibility_step();

	void _flush_scene_change();
	void _poll_multiplayer();

	void process_timers(bool p_physics, double p_step);
	void _flush_delete_queue();

	void _on_root_close_requested();
	void _on_root_go_back_requested();

	// Script forms.
	Variant _call_group_flags_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	TypedArray<Node> _get_nodes_in_group_bind(const StringName &p_group);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Guards groups, process-group lists, timers and the delete queue;
	// recursive, so handlers run under it may use the tree.
	Mutex tree_mutex;

	static SceneTree *get_singleton() { return singleton; }
	static void add_idle_callback(IdleCallback p_callback);

	Window *get_root() const { return root; }

	// --- Groups ---
	SceneTreeGroup *add_to_group(const StringName &p_group, Node *p_node);
	void remove_from_group(const StringName &p_group, Node *p_node);
	bool has_group(const StringName &p_identifier) const;
	void get_nodes_in_group(const StringName &p_group, List<Node *> *p_list);
	Vector<Node *> get_nodes_in_group(const StringName &p_group);
	Node *get_first_node_in_group(const StringName &p_group);
	int get_node_count_in_group(const StringName &p_group) const;
	void call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount);
	void notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification);
	void set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value);
	template <typename... VarArgs>
	void call_group_flags(uint32_t p_flags, const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = {Variant(p_args)..., Variant()};
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_group_flagsp(p_flags, p_group, p_function, argptrs, sizeof...(p_args));
	}
	template <typename... VarArgs>
	void call_group(const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		call_group_flags(GROUP_CALL_DEFAULT, p_group, p_function, p_args...);
	}
	void notify_group(const StringName &p_group, int p_notification) { notify_group_flags(GROUP_CALL_DEFAULT, p_group, p_notification); }
	void set_group(const StringName &p_group, const String &p_name, const Variant &p_value) { set_group_flags(GROUP_CALL_DEFAULT, p_group, p_name, p_value); }
	// Input stage delivery: 0 input, 1 shortcut, 2 unhandled, 3 unhandled
	// key; last member first, stopping once the viewport handled the event.
	void _call_input_pause(const StringName &p_group, int p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport);

	// --- Node bookkeeping ---
	void node_added(Node *p_node);
	void node_removed(Node *p_node);
	void node_renamed(Node *p_node);
	int get_node_count() const { return node_count; }
	void _nodes_in_tree_changed(int p_delta) { node_count += p_delta; }
	void _mark_accessibility_update(ObjectID p_id) { accessibility_pending[uint64_t(p_id)] = true; }
	void _erase_accessibility_update(ObjectID p_id) { accessibility_pending.erase(uint64_t(p_id)); }
	bool _has_accessibility_update(ObjectID p_id) const { return accessibility_pending.has(uint64_t(p_id)); }
	// A node whose transform changed; notified once at the next flush.
	void xform_change_notify(Node *p_node);
	void xform_change_cancel(Node *p_node);
	void flush_transform_notifications();

	// --- Process groups ---
	SceneTreeProcessGroup *get_default_process_group() { return &default_process_group; }
	void _add_process_group(Node *p_node);
	void _remove_process_group(Node *p_node);
	void _add_node_to_process_group(Node *p_node, Node *p_owner);
	void _remove_node_from_process_group(Node *p_node, Node *p_owner);
	void _mark_process_groups_dirty() { process_groups_dirty = true; }
	// Groups owned by nodes (the default group not counted).
	int get_process_group_count() const { return int(process_group_list.size()) - 1; }

	// --- Frames ---
	double get_process_time() const { return process_time; }
	double get_physics_process_time() const { return physics_process_time; }
	uint64_t get_frame() const { return frame_counter; }
	virtual void initialize() override;
	virtual void iteration_prepare() override;
	virtual bool physics_process(double p_time) override;
	virtual void iteration_end() override;
	virtual bool process(double p_time) override;
	virtual void finalize() override;

	void quit(int p_exit_code = 0);
	bool is_quit_requested() const { return quit_requested; }
	void set_auto_accept_quit(bool p_enable) { auto_accept_quit = p_enable; }
	bool is_auto_accept_quit() const { return auto_accept_quit; }
	void set_quit_on_go_back(bool p_enable) { quit_on_go_back = p_enable; }
	bool is_quit_on_go_back() const { return quit_on_go_back; }

	// Tools-only members: bound for scripts, inert here.
	void set_debug_collisions_hint(bool) {}
	bool is_debugging_collisions_hint() const { return false; }
	void set_debug_paths_hint(bool) {}
	bool is_debugging_paths_hint() const { return false; }
	void set_debug_navigation_hint(bool) {}
	bool is_debugging_navigation_hint() const { return false; }
	void set_edited_scene_root(Node *) {}
	Node *get_edited_scene_root() const { return nullptr; }

	void set_pause(bool p_enabled);
	bool is_paused() const { return paused; }
	bool is_suspended() const { return suspended; }
	void set_physics_interpolation_enabled(bool p_enabled);
	bool is_physics_interpolation_enabled() const { return physics_interpolation; }

	// --- Timers and deletion ---
	Ref<SceneTreeTimer> create_timer(double p_delay_sec, bool p_process_always = true, bool p_process_in_physics = false, bool p_ignore_time_scale = false);
	int get_timer_count() const { return timers.size(); }
	void queue_delete(Object *p_object);

	// --- Current scene ---
	Node *get_current_scene() const { return current_scene; }
	void set_current_scene(Node *p_scene);
	void add_current_scene(Node *p_current);
	Error change_scene_to_file(const String &p_path);
	Error change_scene_to_node(Node *p_node);
	Error reload_current_scene();
	void unload_current_scene();

	// --- Multiplayer ---
	void set_multiplayer(const Ref<MultiplayerAPI> &p_multiplayer, const NodePath &p_root_path = NodePath());
	Ref<MultiplayerAPI> get_multiplayer(const NodePath &p_for_path = NodePath()) const;
	void set_multiplayer_poll_enabled(bool p_enabled);
	bool is_multiplayer_poll_enabled() const { return multiplayer_poll; }

	SceneTree();
	~SceneTree() override;
};
