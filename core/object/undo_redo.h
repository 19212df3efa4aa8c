#pragma once

// UndoRedo: a linear history of actions. An action is opened, filled with
// do- and undo-operations (method calls through Callables, property
// assignments, objects whose lifetime the history takes over) and
// committed, which performs its do-operations. Actions of the same name that
// follow each other within MERGE_WINDOW_MSEC can merge into one.

#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include <vector>

class UndoRedo : public Object {
	VNCLASS(UndoRedo, Object);

public:
	enum MergeMode {
		MERGE_DISABLE,
		// Keeps the first action's undo and the last action's do.
		MERGE_ENDS,
		// Keeps every do- and undo-operation of both.
		MERGE_ALL,
	};

	// Hooks for the owning code (never reachable from scripts).
	typedef void (*CommitNotifyCallback)(void *p_ud, const String &p_name);
	// p_base is null for a Callable that names no object; p_args are the
	// values a bind added to the Callable.
	typedef void (*MethodNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_name, const Variant **p_args, int p_argcount);
	typedef void (*PropertyNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_property, const Variant &p_value);

	static constexpr uint64_t MERGE_WINDOW_MSEC = 800;

private:
	enum OperationKind : uint8_t {
		OPERATION_METHOD,
		OPERATION_PROPERTY,
		OPERATION_REFERENCE,
	};

	// 72 bytes: ref, id and name (8 each), callable (16), value (24), then
	// the two one-byte fields and padding.
	struct Operation {
		Ref<RefCounted> ref;
		// 0 for a method whose Callable names no object.
		ObjectID object;
		StringName name;
		Callable callable;
		Variant value;
		OperationKind kind = OPERATION_METHOD;
		// Survives a MERGE_ENDS merge of its action's do list.
		bool keep_on_merge = false;
	};
	static_assert(sizeof(Operation) == 72);

	struct Action {
		String name;
		std::vector<Operation> do_ops;
		std::vector<Operation> undo_ops;
		uint64_t last_tick = 0; // milliseconds
		bool reverse_undo_order = false;

		Action() = default;
		// Noexcept, so a growing history moves its actions instead of
		// copying every operation.
		Action(Action &&) noexcept = default;
		Action &operator=(Action &&) noexcept = default;
	};

	// Sized in int, like the indexes into it.
	struct ActionList : std::vector<Action> {
		int size() const { return int(std::vector<Action>::size()); }
	};

	ActionList actions;
	int current_action = -1;
	int action_level = 0;
	int max_steps = 0;
	int merge_skip_count = 0;
	// Above 0 while operations run: the history must not change under them.
	int processing_depth = 0;
	int commit_depth = 0;
	uint64_t version = 1;
	MergeMode current_merge_mode = MERGE_DISABLE;
	bool merge_pending = false;
	bool force_keep_active = false;

	CommitNotifyCallback commit_hook = nullptr;
	void *commit_hook_ud = nullptr;
	MethodNotifyCallback method_hook = nullptr;
	void *method_hook_ud = nullptr;
	PropertyNotifyCallback property_hook = nullptr;
	void *property_hook_ud = nullptr;

	// A new operation at the end of the open action's list, made in place;
	// the callers have checked that an action is open.
	Operation &_add_operation(OperationKind p_kind, Object *p_target, bool p_undo);
	void _add_method(const Callable &p_callable, Object *p_target, ObjectID p_id, bool p_undo);
	void _add_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool p_undo);
	void _add_reference(Object *p_object, bool p_undo);

	bool _redo(bool p_execute);
	void _process_operation_list(const Operation *p_op, const Operation *p_end, bool p_execute);
	void _pop_history_tail();
	// Drops the p_count oldest actions (all of them when larger).
	void _drop_oldest(int p_count);
	static void _release_reference(Operation &p_op);
	void _emit_version_changed();

protected:
	static void _bind_methods();

public:
	void create_action(const String &p_name = String(), MergeMode p_mode = MERGE_DISABLE, bool p_backward_undo_ops = false);
	void commit_action(bool p_execute = true);
	bool is_committing_action() const;

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	int get_history_count();
	int get_current_action();
	String get_action_name(int p_id);
	void clear_history(bool p_increase_version = true);

	String get_current_action_name() const;
	bool has_undo() const;
	bool has_redo() const;
	uint64_t get_version() const;

	void set_max_steps(int p_max_steps);
	int get_max_steps() const;

	bool redo();
	bool undo();

	void set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud);
	void set_method_notify_callback(MethodNotifyCallback p_callback, void *p_ud);
	void set_property_notify_callback(PropertyNotifyCallback p_callback, void *p_ud);

	UndoRedo() {}
	~UndoRedo() override;
};
