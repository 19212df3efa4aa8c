#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/vformat.h"
#include "core/variant/callable_bind.h"

#include <algorithm>
#include <chrono>

// Milliseconds on the engine's monotonic clock; a steady clock stands in
// before the OS exists (tools and benchmarks that run without one).
static uint64_t undo_redo_ticks_msec() {
	const OS *os = OS::get_singleton();
	if (os != nullptr) {
		return os->get_ticks_usec() / 1000;
	}
	using namespace std::chrono;
	return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The checks every add makes, inline so that each report names the public
// method that refused.
#define UNDO_REDO_FAIL_UNLESS_OPEN()  \
	ERR_FAIL_COND(action_level <= 0); \
	ERR_FAIL_COND((current_action + 1) >= actions.size())

// A merge by ends keeps the undo-operations of the first action, except
// those added inside a force-keep window.
#define UNDO_REDO_RETURN_IF_UNDO_MERGED()                         \
	if (!force_keep_active && current_merge_mode == MERGE_ENDS) { \
		return;                                                   \
	}

// A Callable whose object is gone is refused; one naming no object is kept.
#define UNDO_REDO_FAIL_IF_TARGET_GONE(m_callable)                                        \
	const ObjectID object_id = (m_callable).get_object_id();                             \
	Object *object = object_id.is_valid() ? ObjectDB::get_instance(object_id) : nullptr; \
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr)

UndoRedo::Operation &UndoRedo::_add_operation(OperationKind p_kind, Object *p_target, bool p_undo) {
	Action &action = actions[current_action + 1];
	std::vector<Operation> &ops = p_undo ? action.undo_ops : action.do_ops;
	Operation &op = ops.emplace_back();
	op.kind = p_kind;
	if (p_target != nullptr) {
		op.object = p_target->get_instance_id();
		if (p_target->is_ref_counted()) {
			op.ref.reference_ptr(p_target);
		}
	}
	// Do-operations added inside a force-keep window survive a later
	// MERGE_ENDS merge as the undo-operations do.
	op.keep_on_merge = force_keep_active;
	return op;
}

void UndoRedo::_add_method(const Callable &p_callable, Object *p_target, ObjectID p_id, bool p_undo) {
	Operation &op = _add_operation(OPERATION_METHOD, p_target, p_undo);
	op.object = p_id;
	op.callable = p_callable;
	// Only a call by name has a method name; asking a custom callable for
	// one reports an error, so it is named by its text instead.
	const Callable *base = p_callable.get_base_comparator();
	if (base->is_standard()) {
		op.name = base->get_method();
	} else {
		op.name = StringName(String(p_callable));
	}
}

void UndoRedo::_add_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool p_undo) {
	Operation &op = _add_operation(OPERATION_PROPERTY, p_object, p_undo);
	op.name = p_property;
	op.value = p_value;
}

void UndoRedo::_add_reference(Object *p_object, bool p_undo) {
	_add_operation(OPERATION_REFERENCE, p_object, p_undo);
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	UNDO_REDO_FAIL_UNLESS_OPEN();
	UNDO_REDO_FAIL_IF_TARGET_GONE(p_callable);
	_add_method(p_callable, object, object_id, false);
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	UNDO_REDO_FAIL_UNLESS_OPEN();
	UNDO_REDO_RETURN_IF_UNDO_MERGED();
	UNDO_REDO_FAIL_IF_TARGET_GONE(p_callable);
	_add_method(p_callable, object, object_id, true);
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_OPEN();
	_add_property(p_object, p_property, p_value, false);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_OPEN();
	UNDO_REDO_RETURN_IF_UNDO_MERGED();
	_add_property(p_object, p_property, p_value, true);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_OPEN();
	_add_reference(p_object, false);
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_OPEN();
	UNDO_REDO_RETURN_IF_UNDO_MERGED();
	_add_reference(p_object, true);
}

void UndoRedo::start_force_keep_in_merge_ends() {
	UNDO_REDO_FAIL_UNLESS_OPEN();
	force_keep_active = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	UNDO_REDO_FAIL_UNLESS_OPEN();
	force_keep_active = false;
}

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
	if (action_level == 0) {
		// Operations running now iterate over the history.
		ERR_FAIL_COND(processing_depth > 0);
		_pop_history_tail();

		const uint64_t now = undo_redo_ticks_msec();
		Action *last = actions.empty() ? nullptr : &actions.back();
		if (p_mode != MERGE_DISABLE && last != nullptr && last->name == p_name && last->reverse_undo_order == p_backward_undo_ops && now < last->last_tick + MERGE_WINDOW_MSEC) {
			// The last action counts as not done until this one commits.
			current_action = actions.size() - 2;
			merge_skip_count = 0;
			if (p_mode == MERGE_ALL) {
				// Its do-operations already ran: the commit skips them.
				merge_skip_count = int(last->do_ops.size());
			} else if (p_mode == MERGE_ENDS) {
				std::vector<Operation> &ops = last->do_ops;
				for (Operation &op : ops) {
					if (!op.keep_on_merge) {
						_release_reference(op);
					}
				}
				ops.erase(std::remove_if(ops.begin(), ops.end(), [](const Operation &p_op) { return !p_op.keep_on_merge; }), ops.end());
			}
			last->last_tick = now;
			if (last->reverse_undo_order) {
				// Back to the order of addition; the commit reverses again.
				std::reverse(last->undo_ops.begin(), last->undo_ops.end());
			}
			current_merge_mode = p_mode;
			merge_pending = true;
		} else {
			Action action;
			action.name = p_name;
			action.last_tick = now;
			action.reverse_undo_order = p_backward_undo_ops;
			actions.push_back(std::move(action));
			current_merge_mode = MERGE_DISABLE;
			merge_skip_count = 0;
		}
	}
	force_keep_active = false;
	action_level++;
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return;
	}
	const bool merged = merge_pending;
	if (merge_pending) {
		// The redo below counts the merged action again.
		version--;
		merge_pending = false;
	}
	if (!actions.empty() && actions.back().reverse_undo_order) {
		std::reverse(actions.back().undo_ops.begin(), actions.back().undo_ops.end());
	}

	commit_depth++;
	_redo(p_execute);
	commit_depth--;

	if (max_steps > 0 && actions.size() > max_steps) {
		_drop_oldest(actions.size() - max_steps);
	}
	if (!merged && commit_hook != nullptr && !actions.empty()) {
		commit_hook(commit_hook_ud, actions.back().name);
	}
}

bool UndoRedo::is_committing_action() const {
	return commit_depth > 0;
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);
	ERR_FAIL_COND_V(processing_depth > 0, false);
	if (current_action + 1 >= actions.size()) {
		return false;
	}
	current_action++;
	const std::vector<Operation> &ops = actions[current_action].do_ops;
	const int skipped = std::min(merge_skip_count, int(ops.size()));
	merge_skip_count -= skipped;
	_process_operation_list(ops.data() + skipped, ops.data() + ops.size(), p_execute);
	version++;
	_emit_version_changed();
	return true;
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	ERR_FAIL_COND_V(processing_depth > 0, false);
	if (current_action < 0) {
		return false;
	}
	const std::vector<Operation> &ops = actions[current_action].undo_ops;
	_process_operation_list(ops.data(), ops.data() + ops.size(), true);
	current_action--;
	version--;
	_emit_version_changed();
	return true;
}

void UndoRedo::_process_operation_list(const Operation *p_op, const Operation *p_end, bool p_execute) {
	processing_depth++;
	for (; p_op != p_end; ++p_op) {
		const Operation &op = *p_op;
		Object *target = nullptr;
		if (op.object.is_valid()) {
			target = ObjectDB::get_instance(op.object);
			if (target == nullptr) {
				// Freed since it was recorded.
				continue;
			}
		}

		switch (op.kind) {
		case OPERATION_METHOD: {
			if (p_execute) {
				Callable::CallError ce;
				Variant ret;
				if (target != nullptr && op.callable.is_standard()) {
					// Already looked up: call it without a second lookup.
					ret = target->callp(op.name, nullptr, 0, ce);
				} else {
					op.callable.callp(nullptr, 0, ret, ce);
				}
				if (ce.error != Callable::CallError::CALL_OK) {
					const String reason = target != nullptr ? Variant::get_call_error_text(target, op.name, nullptr, 0, ce) : Variant::get_callable_error_text(op.callable, nullptr, 0, ce);
					ERR_PRINT(vformat("Error calling UndoRedo method operation '%s': %s.", String(op.name), reason));
				}
			}
			if (method_hook == nullptr) {
				break;
			}
			const CallableCustomBind *bind = op.callable.is_custom() ? dynamic_cast<const CallableCustomBind *>(op.callable.get_custom()) : nullptr;
			const Vector<Variant> binds = bind != nullptr ? bind->get_binds() : Vector<Variant>();
			if (binds.is_empty()) {
				method_hook(method_hook_ud, target, op.name, nullptr, 0);
				break;
			}
			constexpr int INLINE_ARGS = 16;
			const Variant *inline_ptrs[INLINE_ARGS];
			std::vector<const Variant *> heap_ptrs;
			const Variant **ptrs = inline_ptrs;
			if (binds.size() > INLINE_ARGS) {
				heap_ptrs.resize(binds.size());
				ptrs = heap_ptrs.data();
			}
			for (int i = 0; i < int(binds.size()); i++) {
				ptrs[i] = &binds[i];
			}
			method_hook(method_hook_ud, target, op.name, ptrs, int(binds.size()));
		} break;
		case OPERATION_PROPERTY: {
			if (p_execute) {
				target->set(op.name, op.value);
			}
			if (property_hook != nullptr) {
				property_hook(property_hook_ud, target, op.name, op.value);
			}
		} break;
		case OPERATION_REFERENCE:
			break;
		}
	}
	processing_depth--;
}

void UndoRedo::_release_reference(Operation &p_op) {
	if (p_op.kind != OPERATION_REFERENCE) {
		return;
	}
	if (p_op.ref.is_valid()) {
		p_op.ref.unref();
		return;
	}
	Object *object = p_op.object.is_valid() ? ObjectDB::get_instance(p_op.object) : nullptr;
	if (object != nullptr) {
		memdelete(object);
	}
}

void UndoRedo::_pop_history_tail() {
	if (current_action == actions.size() - 1) {
		return;
	}
	// Objects the undone actions made are not used by any done one.
	for (int i = current_action + 1; i < actions.size(); i++) {
		for (Operation &op : actions[i].do_ops) {
			_release_reference(op);
		}
	}
	actions.erase(actions.begin() + (current_action + 1), actions.end());
}

void UndoRedo::_drop_oldest(int p_count) {
	_pop_history_tail();
	const int count = std::min(p_count, actions.size());
	if (count <= 0) {
		return;
	}
	// Objects these actions removed can no longer come back.
	for (int i = 0; i < count; i++) {
		for (Operation &op : actions[i].undo_ops) {
			_release_reference(op);
		}
	}
	actions.erase(actions.begin(), actions.begin() + count);
	current_action = std::max(current_action - count, -1);
}

void UndoRedo::_emit_version_changed() {
	emit_signalp(SNAME("version_changed"), nullptr, 0);
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), String());
	return actions[p_id].name;
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	ERR_FAIL_COND(processing_depth > 0);
	_pop_history_tail();
	_drop_oldest(actions.size());
	if (p_increase_version) {
		version++;
		_emit_version_changed();
	}
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, String());
	if (current_action < 0) {
		return String();
	}
	return actions[current_action].name;
}

bool UndoRedo::has_undo() const {
	return current_action >= 0;
}

bool UndoRedo::has_redo() const {
	return current_action + 1 < actions.size();
}

uint64_t UndoRedo::get_version() const {
	return version;
}

void UndoRedo::set_max_steps(int p_max_steps) {
	max_steps = p_max_steps;
}

int UndoRedo::get_max_steps() const {
	return max_steps;
}

void UndoRedo::set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud) {
	commit_hook = p_callback;
	commit_hook_ud = p_ud;
}

void UndoRedo::set_method_notify_callback(MethodNotifyCallback p_callback, void *p_ud) {
	method_hook = p_callback;
	method_hook_ud = p_ud;
}

void UndoRedo::set_property_notify_callback(PropertyNotifyCallback p_callback, void *p_ud) {
	property_hook = p_callback;
	property_hook_ud = p_ud;
}

UndoRedo::~UndoRedo() {
	clear_history(true);
}

void UndoRedo::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_action", "name", "merge_mode", "backward_undo_ops"), &UndoRedo::create_action, int(MERGE_DISABLE), false);
	ClassDB::bind_method(D_METHOD("commit_action", "execute"), &UndoRedo::commit_action, true);
	ClassDB::bind_method(D_METHOD("is_committing_action"), &UndoRedo::is_committing_action);
	ClassDB::bind_method(D_METHOD("add_do_method", "callable"), &UndoRedo::add_do_method);
	ClassDB::bind_method(D_METHOD("add_undo_method", "callable"), &UndoRedo::add_undo_method);
	ClassDB::bind_method(D_METHOD("add_do_property", "object", "property", "value"), &UndoRedo::add_do_property);
	ClassDB::bind_method(D_METHOD("add_undo_property", "object", "property", "value"), &UndoRedo::add_undo_property);
	ClassDB::bind_method(D_METHOD("add_do_reference", "object"), &UndoRedo::add_do_reference);
	ClassDB::bind_method(D_METHOD("add_undo_reference", "object"), &UndoRedo::add_undo_reference);
	ClassDB::bind_method(D_METHOD("start_force_keep_in_merge_ends"), &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method(D_METHOD("end_force_keep_in_merge_ends"), &UndoRedo::end_force_keep_in_merge_ends);
	ClassDB::bind_method(D_METHOD("get_history_count"), &UndoRedo::get_history_count);
	ClassDB::bind_method(D_METHOD("get_current_action"), &UndoRedo::get_current_action);
	ClassDB::bind_method(D_METHOD("get_action_name", "id"), &UndoRedo::get_action_name);
	ClassDB::bind_method(D_METHOD("clear_history", "increase_version"), &UndoRedo::clear_history, true);
	ClassDB::bind_method(D_METHOD("get_current_action_name"), &UndoRedo::get_current_action_name);
	ClassDB::bind_method(D_METHOD("has_undo"), &UndoRedo::has_undo);
	ClassDB::bind_method(D_METHOD("has_redo"), &UndoRedo::has_redo);
	ClassDB::bind_method(D_METHOD("get_version"), &UndoRedo::get_version);
	ClassDB::bind_method(D_METHOD("set_max_steps", "max_steps"), &UndoRedo::set_max_steps);
	ClassDB::bind_method(D_METHOD("get_max_steps"), &UndoRedo::get_max_steps);
	ClassDB::bind_method(D_METHOD("redo"), &UndoRedo::redo);
	ClassDB::bind_method(D_METHOD("undo"), &UndoRedo::undo);

	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");
	ClassDB::add_signal(self, MethodInfo("version_changed"));
	ClassDB::bind_integer_constant(self, "MergeMode", "MERGE_DISABLE", MERGE_DISABLE);
	ClassDB::bind_integer_constant(self, "MergeMode", "MERGE_ENDS", MERGE_ENDS);
	ClassDB::bind_integer_constant(self, "MergeMode", "MERGE_ALL", MERGE_ALL);
}
