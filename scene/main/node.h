#pragma once

// Node: the element of every scene. A name unique among its siblings, a
// parent that owns it, children kept by name in insertion order (the order
// in which they enter the tree and become ready) with a lazily sorted
// display-order cache, group memberships, processing flags and the tree it
// is inside.

#include "core/object/object.h"
#include "core/object/vnvirtual.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

#include <atomic>

class SceneTree;
class Viewport;
class Window;
class InputEvent;
template <typename T>
class Ref;
struct SceneTreeGroup;
struct SceneTreeProcessGroup;

class Node : public Object {
	VNCLASS(Node, Object);

public:
	enum InternalMode {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};
	enum ProcessMode {
		PROCESS_MODE_INHERIT,
		PROCESS_MODE_PAUSABLE,
		PROCESS_MODE_WHEN_PAUSED,
		PROCESS_MODE_ALWAYS,
		PROCESS_MODE_DISABLED,
	};
	enum ProcessThreadGroup {
		PROCESS_THREAD_GROUP_INHERIT,
		PROCESS_THREAD_GROUP_MAIN_THREAD,
		PROCESS_THREAD_GROUP_SUB_THREAD,
	};
	enum ProcessThreadMessages {
		FLAG_PROCESS_THREAD_MESSAGES = 1,
		FLAG_PROCESS_THREAD_MESSAGES_PHYSICS = 2,
		FLAG_PROCESS_THREAD_MESSAGES_ALL = 3,
	};
	enum PhysicsInterpolationMode {
		PHYSICS_INTERPOLATION_MODE_INHERIT,
		PHYSICS_INTERPOLATION_MODE_ON,
		PHYSICS_INTERPOLATION_MODE_OFF,
	};
	enum AutoTranslateMode {
		AUTO_TRANSLATE_MODE_INHERIT,
		AUTO_TRANSLATE_MODE_ALWAYS,
		AUTO_TRANSLATE_MODE_DISABLED,
	};
	enum DuplicateFlags {
		DUPLICATE_SIGNALS = 1,
		DUPLICATE_GROUPS = 2,
		DUPLICATE_SCRIPTS = 4,
		DUPLICATE_USE_INSTANTIATION = 8,
		DUPLICATE_INTERNAL_STATE = 16,
		DUPLICATE_DEFAULT = DUPLICATE_SIGNALS | DUPLICATE_GROUPS | DUPLICATE_SCRIPTS | DUPLICATE_USE_INSTANTIATION,
	};

	enum {
		NOTIFICATION_ENTER_TREE = 10,
		NOTIFICATION_EXIT_TREE = 11,
		NOTIFICATION_MOVED_IN_PARENT = 12,
		NOTIFICATION_READY = 13,
		NOTIFICATION_PAUSED = 14,
		NOTIFICATION_UNPAUSED = 15,
		NOTIFICATION_PHYSICS_PROCESS = 16,
		NOTIFICATION_PROCESS = 17,
		NOTIFICATION_PARENTED = 18,
		NOTIFICATION_UNPARENTED = 19,
		NOTIFICATION_SCENE_INSTANTIATED = 20,
		NOTIFICATION_DRAG_BEGIN = 21,
		NOTIFICATION_DRAG_END = 22,
		NOTIFICATION_PATH_RENAMED = 23,
		NOTIFICATION_CHILD_ORDER_CHANGED = 24,
		NOTIFICATION_INTERNAL_PROCESS = 25,
		NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26,
		NOTIFICATION_POST_ENTER_TREE = 27,
		NOTIFICATION_DISABLED = 28,
		NOTIFICATION_ENABLED = 29,
		NOTIFICATION_WM_MOUSE_ENTER = 1002,
		NOTIFICATION_WM_MOUSE_EXIT = 1003,
		NOTIFICATION_WM_WINDOW_FOCUS_IN = 1004,
		NOTIFICATION_WM_WINDOW_FOCUS_OUT = 1005,
		NOTIFICATION_WM_CLOSE_REQUEST = 1006,
		NOTIFICATION_WM_GO_BACK_REQUEST = 1007,
		NOTIFICATION_WM_SIZE_CHANGED = 1008,
		NOTIFICATION_WM_DPI_CHANGE = 1009,
		NOTIFICATION_VP_MOUSE_ENTER = 1010,
		NOTIFICATION_VP_MOUSE_EXIT = 1011,
		NOTIFICATION_WM_POSITION_CHANGED = 1012,
		NOTIFICATION_RESET_PHYSICS_INTERPOLATION = 2001,
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
		NOTIFICATION_ACCESSIBILITY_UPDATE = 3000,
		NOTIFICATION_ACCESSIBILITY_INVALIDATE = 3001,
		NOTIFICATION_EDITOR_PRE_SAVE = 9001,
		NOTIFICATION_EDITOR_POST_SAVE = 9002,
		// Pausing as seen by a subtree whose owner was suspended.
		NOTIFICATION_SUSPENDED = 9003,
		NOTIFICATION_UNSUSPENDED = 9004,
	};

	// Counter of automatic names; 0 until scene start-up enables them.
	static std::atomic<uint32_t> node_hrcr_count;

	struct GroupMembership {
		bool persistent = false;
		SceneTreeGroup *group = nullptr;
	};

private:
	struct Data {
		String scene_file_path;
		Node *parent = nullptr;
		Node *owner = nullptr;
		HashMap<StringName, Node *> children;
		Vector<Node *> children_cache;
		HashMap<StringName, Node *> owned_unique_nodes;
		int32_t internal_children_front_count_cache = 0;
		int32_t internal_children_back_count_cache = 0;
		int32_t external_children_count_cache = 0;
		int32_t index = -1;
		int32_t depth = -1;
		int32_t blocked = 0;
		StringName name;
		SceneTree *tree = nullptr;
		String editor_description;
		Viewport *viewport = nullptr;
		RID accessibility_element;
		HashMap<StringName, GroupMembership> grouped;
		List<Node *>::Element *owner_list_element = nullptr;
		List<Node *> owned;
		Node *process_owner = nullptr;
		Node *process_thread_group_owner = nullptr;
		SceneTreeProcessGroup *process_group = nullptr;
		int32_t process_thread_group_order = 0;
		uint32_t process_thread_messages = 0;
		int32_t multiplayer_authority = 1;
		Variant rpc_config;
		int32_t process_priority = 0;
		int32_t physics_process_priority = 0;
		InternalMode internal_mode = INTERNAL_MODE_DISABLED;
		ProcessThreadGroup process_thread_group = PROCESS_THREAD_GROUP_INHERIT;
		ProcessMode process_mode : 3 = PROCESS_MODE_INHERIT;
		PhysicsInterpolationMode physics_interpolation_mode : 2 = PHYSICS_INTERPOLATION_MODE_INHERIT;
		AutoTranslateMode auto_translate_mode : 2 = AUTO_TRANSLATE_MODE_INHERIT;
		bool children_cache_dirty : 1 = false;
		bool unique_name_in_owner : 1 = false;
		bool physics_processing : 1 = false;
		bool processing : 1 = false;
		bool physics_processing_internal : 1 = false;
		bool processing_internal : 1 = false;
		bool processing_input : 1 = false;
		bool processing_shortcut_input : 1 = false;
		bool processing_unhandled_input : 1 = false;
		bool processing_unhandled_key_input : 1 = false;
		bool physics_interpolated : 1 = true;
		bool physics_interpolation_reset_requested : 1 = false;
		bool use_placeholder : 1 = false;
		bool display_folded : 1 = false;
		bool editable_instance : 1 = false;
		bool ready_notified : 1 = false;
		bool ready_first : 1 = true;
		bool is_auto_translating : 1 = true;
		bool is_auto_translate_dirty : 1 = true;
		bool is_translation_domain_inherited : 1 = true;
		bool is_translation_domain_dirty : 1 = true;
		int32_t packed_scene_id = 0;
		NodePath *path_cache = nullptr;
	} data;

	// Tree passes.
	void _propagate_enter_tree();
	void _propagate_ready();
	void _propagate_exit_tree();
	void _propagate_after_exit_tree();
	void _propagate_pause_notification(bool p_enable);
	void _propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification);
	void _propagate_physics_interpolated(bool p_interpolated);
	void _set_tree(SceneTree *p_tree);

	// Children.
	void _update_children_cache() const;
	void _update_children_cache_impl() const;
	void _add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode);
	void _move_child(Node *p_child, int p_index, bool p_ignore_end = false);
	void _generate_serial_child_name(const Node *p_child, StringName &r_name) const;
	void _validate_child_name(Node *p_child, bool p_force_human_readable = false);
	bool _children_name_taken(const StringName &p_name, const Node *p_child) const;
	void _propagate_groups_dirty();

	// Owner and unique names.
	void _acquire_unique_name_in_owner();
	void _release_unique_name_in_owner();
	void _clean_up_owner();
	void _set_owner_nocheck(Node *p_owner);

	// Processing.
	void _add_to_process_thread_group();
	void _remove_from_process_thread_group();
	void _remove_tree_from_process_thread_group();
	void _add_tree_to_process_thread_group(Node *p_owner);
	void _input_group_update(int p_which, bool p_enable);
	StringName _input_group_name(int p_which) const;

	// Duplication.
	Node *_duplicate(int p_flags, HashMap<const Node *, Node *> *r_duplimap = nullptr) const;
	void _duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const;
	void _duplicate_signals(const Node *p_original, Node *p_copy) const;

	void _replace_connections_target(Node *p_new_target);
	String _description() const;

	// Script-visible forms whose native form differs.
	TypedArray<Node> _get_children_bind(bool p_include_internal) const { return get_children(p_include_internal); }
	Variant _call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _set_name_bind_compat(const String &p_name) { set_name(StringName(p_name)); }

	friend class SceneTree;
	friend class Viewport;

protected:
	static void _bind_methods();
	void _notification(int p_what);
	void _validate_property(PropertyInfo &p_property) const;
	virtual bool uses_signal_lock() const override { return false; }

	VNVIRTUAL(_process, void(double));
	VNVIRTUAL(_physics_process, void(double));
	VNVIRTUAL(_enter_tree, void());
	VNVIRTUAL(_exit_tree, void());
	VNVIRTUAL(_ready, void());
	VNVIRTUAL(_get_configuration_warnings, PackedStringArray());
	VNVIRTUAL(_input, void(const Ref<InputEvent> &));
	VNVIRTUAL(_shortcut_input, void(const Ref<InputEvent> &));
	VNVIRTUAL(_unhandled_input, void(const Ref<InputEvent> &));
	VNVIRTUAL(_unhandled_key_input, void(const Ref<InputEvent> &));

	// Hooks for subclasses, in slot order.
	virtual void physics_interpolated_changed() {}
	virtual void add_child_notify(Node *p_child) { VN_UNUSED(p_child); }
	virtual void remove_child_notify(Node *p_child) { VN_UNUSED(p_child); }
	virtual void move_child_notify(Node *p_child) { VN_UNUSED(p_child); }
	virtual void owner_changed_notify() {}
	virtual void input(const Ref<InputEvent> &p_event);
	virtual void shortcut_input(const Ref<InputEvent> &p_event);
	virtual void unhandled_input(const Ref<InputEvent> &p_event);
	virtual void unhandled_key_input(const Ref<InputEvent> &p_event);

	void _block() { data.blocked++; }
	void _unblock() { data.blocked--; }

public:
	// Input stages, called by the tree for the members of a viewport's
	// input groups.
	void _call_input(const Ref<InputEvent> &p_event);
	void _call_shortcut_input(const Ref<InputEvent> &p_event);
	void _call_unhandled_input(const Ref<InputEvent> &p_event);
	void _call_unhandled_key_input(const Ref<InputEvent> &p_event);

	// --- Names ---
	void set_name(const StringName &p_name);
	StringName get_name() const { return data.name; }
	// No validation, no notification.
	void _set_name_nocheck(const StringName &p_name) { data.name = p_name; }
	// The number that follows a clashing name: "9" -> "10", "0099" -> "0100".
	static String increase_numeric_string(const String &p_string);
	void set_unique_name_in_owner(bool p_enabled);
	bool is_unique_name_in_owner() const { return data.unique_name_in_owner; }

	// --- Children ---
	void add_child(Node *p_child, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void add_sibling(Node *p_sibling, bool p_force_readable_name = false);
	void remove_child(Node *p_child);
	void move_child(Node *p_child, int p_index);
	int get_child_count(bool p_include_internal = false) const;
	Node *get_child(int p_index, bool p_include_internal = false) const;
	TypedArray<Node> get_children(bool p_include_internal = false) const;
	int get_index(bool p_include_internal = false) const;
	// The child of that name, internal ones included; null when absent.
	Node *get_child_by_name(const StringName &p_name) const {
		Node *const *child = data.children.getptr(p_name);
		return child ? *child : nullptr;
	}
	// The children in display order (the cache, rebuilt when stale).
	const Vector<Node *> &get_children_cache() const {
		_update_children_cache();
		return data.children_cache;
	}
	Node *get_parent() const { return data.parent; }
	InternalMode get_internal_mode() const { return data.internal_mode; }

	// --- Tree ---
	bool is_inside_tree() const { return data.tree != nullptr; }
	SceneTree *get_tree() const;
	Viewport *get_viewport() const { return data.viewport; }
	Window *get_window() const;
	Window *get_last_exclusive_window() const;
	int get_tree_depth() const { return data.depth; }
	void propagate_notification(int p_notification);
	void propagate_call(const StringName &p_method, const Array &p_args = Array(), bool p_parent_first = false);
	bool is_node_ready() const { return !data.ready_first; }
	void request_ready();
	double get_process_delta_time() const;
	double get_physics_process_delta_time() const;
	bool is_part_of_edited_scene() const { return false; }
	void update_configuration_warnings() {}
	virtual PackedStringArray get_configuration_warnings() const;

	// --- Paths ---
	NodePath get_path() const;
	Node *get_node_or_null(const NodePath &p_path) const;
	Node *get_node(const NodePath &p_path) const;
	bool has_node(const NodePath &p_path) const { return get_node_or_null(p_path) != nullptr; }
	Node *find_child(const String &p_pattern, bool p_recursive = true, bool p_owned = true) const;
	TypedArray<Node> find_children(const String &p_pattern, const String &p_type = "", bool p_recursive = true, bool p_owned = true) const;
	Node *find_parent(const String &p_pattern) const;
	bool is_ancestor_of(const Node *p_node) const;
	// The relative path from this node to p_node; p_use_unique_path takes
	// "%" shortcuts through unique names.
	NodePath get_path_to(const Node *p_node, bool p_use_unique_path = false) const;
	Node *find_common_parent_with(const Node *p_node) const;
	// Tree order: true when this node comes after p_node.
	bool is_greater_than(const Node *p_node) const;

	// --- Owner and reparenting ---
	void set_owner(Node *p_owner);
	Node *get_owner() const { return data.owner; }
	void get_owned_by(Node *p_by, List<Node *> *r_owned);
	virtual void reparent(Node *p_parent, bool p_keep_global_transform = true);
	void replace_by(Node *p_node, bool p_keep_groups = false);

	// --- Groups ---
	void add_to_group(const StringName &p_identifier, bool p_persistent = false);
	void remove_from_group(const StringName &p_identifier);
	bool is_in_group(const StringName &p_identifier) const { return data.grouped.has(p_identifier); }
	void get_groups(List<StringName> *r_groups, bool p_persistent_only = false) const;
	TypedArray<StringName> _get_groups_bind() const;
	int get_persistent_group_count() const;

	// --- Processing ---
	void set_process(bool p_process);
	bool is_processing() const { return data.processing; }
	void set_physics_process(bool p_process);
	bool is_physics_processing() const { return data.physics_processing; }
	void set_process_internal(bool p_process);
	bool is_processing_internal() const { return data.processing_internal; }
	void set_physics_process_internal(bool p_process);
	bool is_physics_processing_internal() const { return data.physics_processing_internal; }
	void set_process_input(bool p_enable);
	bool is_processing_input() const { return data.processing_input; }
	void set_process_shortcut_input(bool p_enable);
	bool is_processing_shortcut_input() const { return data.processing_shortcut_input; }
	void set_process_unhandled_input(bool p_enable);
	bool is_processing_unhandled_input() const { return data.processing_unhandled_input; }
	void set_process_unhandled_key_input(bool p_enable);
	bool is_processing_unhandled_key_input() const { return data.processing_unhandled_key_input; }
	void set_process_priority(int p_priority);
	int get_process_priority() const { return data.process_priority; }
	void set_physics_process_priority(int p_priority);
	int get_physics_process_priority() const { return data.physics_process_priority; }
	void set_process_thread_group(ProcessThreadGroup p_mode);
	ProcessThreadGroup get_process_thread_group() const { return data.process_thread_group; }
	void set_process_thread_group_order(int p_order);
	int get_process_thread_group_order() const { return data.process_thread_group_order; }
	void set_process_thread_messages(BitField<ProcessThreadMessages> p_flags);
	BitField<ProcessThreadMessages> get_process_thread_messages() const;
	Node *get_process_thread_group_owner() const { return data.process_thread_group_owner; }
	SceneTreeProcessGroup *get_process_group() const { return data.process_group; }

	// --- Inherited modes ---
	void set_process_mode(ProcessMode p_mode);
	ProcessMode get_process_mode() const { return data.process_mode; }
	bool can_process() const;
	bool can_process_notification(int p_what) const;
	bool is_enabled() const;
	void set_physics_interpolation_mode(PhysicsInterpolationMode p_mode);
	PhysicsInterpolationMode get_physics_interpolation_mode() const { return data.physics_interpolation_mode; }
	bool is_physics_interpolated() const { return data.physics_interpolated; }
	bool is_physics_interpolated_and_enabled() const;
	void reset_physics_interpolation();
	void set_auto_translate_mode(AutoTranslateMode p_mode);
	AutoTranslateMode get_auto_translate_mode() const { return data.auto_translate_mode; }
	bool can_auto_translate() const;
	String atr(const String &p_message, const StringName &p_context = StringName()) const;
	String atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	// --- Multiplayer ---
	virtual void set_multiplayer_authority(int p_peer_id, bool p_recursive = true);
	int get_multiplayer_authority() const { return data.multiplayer_authority; }
	void rpc_config(const StringName &p_method, const Variant &p_config);
	Variant get_rpc_config() const { return data.rpc_config; }

	// --- Thread groups ---
	// Whether the calling thread may touch this node directly.
	bool is_accessible_from_caller_thread() const;
	void call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_deferred_thread_group(const StringName &p_property, const Variant &p_value);
	void notify_deferred_thread_group(int p_notification);
	void call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_thread_safe(const StringName &p_property, const Variant &p_value);
	void notify_thread_safe(int p_notification);
	// The owner node of the group the calling thread is processing (null
	// outside a group); the tree sets it around a worker's group.
	static void set_current_group_owner(Node *p_owner);
	static Node *get_current_group_owner();
	// Per thread: may this thread touch nodes inside a tree (true on the
	// main thread).
	static void set_thread_safety_checks_enabled(bool p_enabled);
	static bool is_current_thread_node_safe();

	// --- Duplication and scene data ---
	Node *duplicate(int p_flags = DUPLICATE_DEFAULT) const;
	void set_scene_file_path(const String &p_path) { data.scene_file_path = p_path; }
	String get_scene_file_path() const { return data.scene_file_path; }
	void set_editor_description(const String &p_description);
	String get_editor_description() const { return data.editor_description; }
	void set_display_folded(bool p_folded) { data.display_folded = p_folded; }
	bool is_displayed_folded() const { return data.display_folded; }
	void set_editable_instance(Node *p_node, bool p_editable);
	bool is_editable_instance(const Node *p_node) const;
	void set_scene_instance_load_placeholder(bool p_enable) { data.use_placeholder = p_enable; }
	bool get_scene_instance_load_placeholder() const { return data.use_placeholder; }
	void print_tree();
	void print_tree_pretty();
	String get_tree_string();
	String get_tree_string_pretty();
	void queue_free();

	virtual String class_to_string() const override;

	Node();
	~Node() override;
};
