// Node: entering and leaving the tree, propagation and Node's own handler.

#include "scene/main/node.h"

#include "core/input/input_event.h"
#include "core/os/thread.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/scene_string_names.h"

void Node::_set_tree(SceneTree *p_tree) {
	SceneTree *old_tree = nullptr;
	if (data.tree) {
		_propagate_exit_tree();
		old_tree = data.tree;
	}
	data.tree = p_tree;
	if (data.tree) {
		_propagate_enter_tree();
		if (!data.parent || data.parent->data.ready_notified) {
			_propagate_ready();
		}
	}
	if (old_tree) {
		// The exit pass has emitted on the old tree already.
	}
	if (data.tree) {
		data.tree->emit_signal(SNAME("tree_changed"));
	}
}

void Node::_propagate_enter_tree() {
	if (data.parent) {
		data.tree = data.parent->data.tree;
		data.depth = data.parent->data.depth + 1;
	} else {
		data.depth = 1;
	}
	data.viewport = Object::cast_to<Viewport>(this);
	if (!data.viewport && data.parent) {
		data.viewport = data.parent->data.viewport;
	}
	for (KeyValue<StringName, GroupMembership> &E : data.grouped) {
		E.value.group = data.tree->add_to_group(E.key, this);
	}

	notification(NOTIFICATION_ENTER_TREE);
	_vnvirtual__enter_tree_call();

	const SceneStringNames *names = SceneStringNames::get_singleton();
	emit_signal(names->tree_entered);
	data.tree->node_added(this);
	if (data.parent) {
		data.parent->emit_signal(SNAME("child_entered_tree"), this);
	}

	data.blocked++;
	for (KeyValue<StringName, Node *> &E : data.children) {
		if (!E.value->is_inside_tree()) {
			E.value->_propagate_enter_tree();
		}
	}
	data.blocked--;
}

void Node::_propagate_ready() {
	data.ready_notified = true;
	data.blocked++;
	for (KeyValue<StringName, Node *> &E : data.children) {
		E.value->_propagate_ready();
	}
	data.blocked--;
	notification(NOTIFICATION_POST_ENTER_TREE);
	if (data.ready_first) {
		data.ready_first = false;
		notification(NOTIFICATION_READY);
		emit_signal(SceneStringNames::get_singleton()->ready);
	}
}

// The children map iterates forwards only; the exit and after-exit passes
// walk the display-independent insertion order backwards from a snapshot.
static void insertion_order(const HashMap<StringName, Node *> &p_children, LocalVector<Node *> &r_nodes) {
	r_nodes.reserve(p_children.size());
	for (const KeyValue<StringName, Node *> &E : p_children) {
		r_nodes.push_back(E.value);
	}
}

void Node::_propagate_exit_tree() {
	data.blocked++;
	{
		LocalVector<Node *> children;
		insertion_order(data.children, children);
		for (int i = int(children.size()) - 1; i >= 0; i--) {
			children[i]->_propagate_exit_tree();
		}
	}
	data.blocked--;

	_vnvirtual__exit_tree_call();
	emit_signal(SceneStringNames::get_singleton()->tree_exiting);
	notification(NOTIFICATION_EXIT_TREE, true);
	if (data.tree) {
		data.tree->node_removed(this);
	}
	if (data.parent) {
		data.parent->emit_signal(SNAME("child_exiting_tree"), this);
	}
	for (KeyValue<StringName, GroupMembership> &E : data.grouped) {
		if (data.tree) {
			data.tree->remove_from_group(E.key, this);
		}
		E.value.group = nullptr;
	}
	data.viewport = nullptr;
	if (data.tree) {
		data.tree->emit_signal(SNAME("tree_changed"));
	}
	data.tree = nullptr;
	data.depth = -1;
	data.ready_notified = false;
}

void Node::_propagate_after_exit_tree() {
	if (data.owner) {
		bool owner_above = false;
		for (Node *n = data.parent; n; n = n->data.parent) {
			if (n == data.owner) {
				owner_above = true;
				break;
			}
		}
		if (!owner_above) {
			_clean_up_owner();
		}
	}
	data.blocked++;
	{
		LocalVector<Node *> children;
		insertion_order(data.children, children);
		for (int i = int(children.size()) - 1; i >= 0; i--) {
			children[i]->_propagate_after_exit_tree();
		}
	}
	data.blocked--;
	emit_signal(SceneStringNames::get_singleton()->tree_exited);
}

void Node::propagate_notification(int p_notification) {
	data.blocked++;
	notification(p_notification);
	for (KeyValue<StringName, Node *> &E : data.children) {
		E.value->propagate_notification(p_notification);
	}
	data.blocked--;
}

void Node::propagate_call(const StringName &p_method, const Array &p_args, bool p_parent_first) {
	data.blocked++;
	if (p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	for (KeyValue<StringName, Node *> &E : data.children) {
		E.value->propagate_call(p_method, p_args, p_parent_first);
	}
	if (!p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	data.blocked--;
}

void Node::request_ready() {
	data.ready_first = true;
}

SceneTree *Node::get_tree() const {
	ERR_FAIL_NULL_V(data.tree, nullptr);
	return data.tree;
}

Window *Node::get_window() const {
	Viewport *vp = data.viewport;
	while (vp) {
		if (Window *w = Object::cast_to<Window>(vp)) {
			return w;
		}
		Node *parent = vp->get_parent();
		vp = parent ? parent->get_viewport() : nullptr;
	}
	return nullptr;
}

Window *Node::get_last_exclusive_window() const {
	return get_window();
}

double Node::get_process_delta_time() const {
	return data.tree ? data.tree->get_process_time() : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return data.tree ? data.tree->get_physics_process_time() : 0.0;
}

PackedStringArray Node::get_configuration_warnings() const {
	PackedStringArray warnings;
	const_cast<Node *>(this)->_vnvirtual__get_configuration_warnings_call(warnings);
	return warnings;
}

void Node::queue_free() {
	if (is_queued_for_deletion()) {
		return;
	}
	if (data.tree) {
		data.tree->queue_delete(this);
	} else {
		SceneTree *tree = SceneTree::get_singleton();
		ERR_FAIL_NULL_MSG(tree, "Can't queue free a node when no SceneTree is available.");
		tree->queue_delete(this);
	}
}

String Node::class_to_string() const {
	const String base = Object::class_to_string();
	if (data.name.is_empty()) {
		return base;
	}
	return String(data.name) + ":" + base;
}

String Node::_description() const {
	if (is_inside_tree()) {
		return String(get_path());
	}
	if (!data.name.is_empty()) {
		return String(data.name);
	}
	const ExtensionClassRecord *extension = get_extension();
	return extension ? String(extension->class_name) : String(get_class_name());
}

// --- Input stages --------------------------------------------------------------

void Node::input(const Ref<InputEvent> &p_event) {
	VN_UNUSED(p_event);
}
void Node::shortcut_input(const Ref<InputEvent> &p_event) {
	VN_UNUSED(p_event);
}
void Node::unhandled_input(const Ref<InputEvent> &p_event) {
	VN_UNUSED(p_event);
}
void Node::unhandled_key_input(const Ref<InputEvent> &p_event) {
	VN_UNUSED(p_event);
}

void Node::_call_input(const Ref<InputEvent> &p_event) {
	// Events the engine made itself (device -2) do not reach "_input".
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_vnvirtual__input_call(p_event);
	}
	if (!is_inside_tree() || !get_viewport() || get_viewport()->is_input_handled()) {
		return;
	}
	input(p_event);
}

void Node::_call_shortcut_input(const Ref<InputEvent> &p_event) {
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_vnvirtual__shortcut_input_call(p_event);
	}
	if (!is_inside_tree() || !get_viewport() || get_viewport()->is_input_handled()) {
		return;
	}
	shortcut_input(p_event);
}

void Node::_call_unhandled_input(const Ref<InputEvent> &p_event) {
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_vnvirtual__unhandled_input_call(p_event);
	}
	if (!is_inside_tree() || !get_viewport() || get_viewport()->is_input_handled()) {
		return;
	}
	unhandled_input(p_event);
}

void Node::_call_unhandled_key_input(const Ref<InputEvent> &p_event) {
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		_vnvirtual__unhandled_key_input_call(p_event);
	}
	if (!is_inside_tree() || !get_viewport() || get_viewport()->is_input_handled()) {
		return;
	}
	unhandled_key_input(p_event);
}

// --- Node's handler --------------------------------------------------------------

void Node::_notification(int p_notification) {
	switch (p_notification) {
	case NOTIFICATION_ENTER_TREE: {
		ERR_FAIL_NULL(get_viewport());
		ERR_FAIL_NULL(data.tree);

		if (data.process_mode == PROCESS_MODE_INHERIT) {
			if (data.parent) {
				data.process_owner = data.parent->data.process_owner;
			} else {
				ERR_PRINT("The root node can't be set to Inherit process mode, reverting to Pausable instead.");
				data.process_mode = PROCESS_MODE_PAUSABLE;
				data.process_owner = this;
			}
		} else {
			data.process_owner = this;
		}

		if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
			data.process_thread_group_owner = this;
			data.tree->_add_process_group(this);
		} else {
			if (data.parent) {
				data.process_thread_group_owner = data.parent->data.process_thread_group_owner;
			}
			data.process_group = data.process_thread_group_owner ? data.process_thread_group_owner->data.process_group : data.tree->get_default_process_group();
		}
		if (data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal) {
			_add_to_process_thread_group();
		}

		if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_INHERIT) {
			_propagate_physics_interpolated(data.parent ? data.parent->data.physics_interpolated : true);
		}
		if (data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT && !data.parent) {
			ERR_PRINT("The root node can't be set to Inherit auto translate mode, reverting to Always instead.");
			data.auto_translate_mode = AUTO_TRANSLATE_MODE_ALWAYS;
		}
		data.is_auto_translate_dirty = true;
		data.is_translation_domain_dirty = true;

		for (int i = 0; i < 4; i++) {
			const bool flags[4] = {data.processing_input, data.processing_shortcut_input, data.processing_unhandled_input, data.processing_unhandled_key_input};
			if (flags[i]) {
				add_to_group(_input_group_name(i));
			}
		}
		data.tree->_nodes_in_tree_changed(1);
	} break;

	case NOTIFICATION_EXIT_TREE: {
		ERR_FAIL_NULL(get_viewport());
		ERR_FAIL_NULL(data.tree);
		data.tree->_nodes_in_tree_changed(-1);
		for (int i = 0; i < 4; i++) {
			const bool flags[4] = {data.processing_input, data.processing_shortcut_input, data.processing_unhandled_input, data.processing_unhandled_key_input};
			if (flags[i]) {
				remove_from_group(_input_group_name(i));
			}
		}
		if (data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal) {
			_remove_from_process_thread_group();
		}
		if (data.process_thread_group_owner == this) {
			data.tree->_remove_process_group(this);
		}
		data.process_thread_group_owner = nullptr;
		data.process_owner = nullptr;
		if (data.path_cache) {
			memdelete(data.path_cache);
			data.path_cache = nullptr;
		}
	} break;

	case NOTIFICATION_READY: {
		const char *input_methods[4] = {"_input", "_shortcut_input", "_unhandled_input", "_unhandled_key_input"};
		void (Node::*input_setters[4])(bool) = {&Node::set_process_input, &Node::set_process_shortcut_input, &Node::set_process_unhandled_input, &Node::set_process_unhandled_key_input};
		ScriptInstance *script = get_script_instance();
		for (int i = 0; i < 4; i++) {
			if (script && script->has_method(StringName(input_methods[i]))) {
				(this->*input_setters[i])(true);
			}
		}
		if (script && script->has_method(StringName("_process"))) {
			set_process(true);
		}
		if (script && script->has_method(StringName("_physics_process"))) {
			set_physics_process(true);
		}
		_vnvirtual__ready_call();
	} break;

	case NOTIFICATION_PROCESS: {
		_vnvirtual__process_call(get_process_delta_time());
	} break;

	case NOTIFICATION_PHYSICS_PROCESS: {
		_vnvirtual__physics_process_call(get_physics_process_delta_time());
	} break;

	case NOTIFICATION_PAUSED:
	case NOTIFICATION_SUSPENDED: {
		if (data.tree && data.tree->is_physics_interpolation_enabled() && is_physics_interpolated()) {
			reset_physics_interpolation();
		}
	} break;

	case NOTIFICATION_PATH_RENAMED: {
		if (data.path_cache) {
			memdelete(data.path_cache);
			data.path_cache = nullptr;
		}
	} break;

	case NOTIFICATION_POST_ENTER_TREE: {
		if (data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
			notification(NOTIFICATION_TRANSLATION_CHANGED);
		}
	} break;

	case NOTIFICATION_TRANSLATION_CHANGED: {
		if (data.tree) {
			data.is_auto_translate_dirty = true;
		}
	} break;

	case NOTIFICATION_PREDELETE: {
		if (data.tree && !Thread::is_main_thread()) {
			cancel_free();
			ERR_PRINT("Attempted to free a node that is currently added to the SceneTree from a thread. This is not permitted, use queue_free() instead. Node has not been freed.");
			return;
		}
		if (data.owner) {
			_clean_up_owner();
		}
		while (!data.owned.is_empty()) {
			Node *owned = data.owned.front()->get();
			owned->_clean_up_owner();
		}
		if (data.parent) {
			data.parent->remove_child(this);
		}
		// Children go last inserted first; one snapshot per round keeps
		// this linear (a child deleting itself leaves the map).
		while (!data.children.is_empty()) {
			LocalVector<Node *> children;
			insertion_order(data.children, children);
			for (int i = int(children.size()) - 1; i >= 0; i--) {
				if (children[i]->data.parent == this) {
					memdelete(children[i]);
				}
			}
		}
	} break;
	}
}

void Node::_validate_property(PropertyInfo &p_property) const {
	if ((p_property.name == "process_thread_group_order" || p_property.name == "process_thread_messages") && data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
		p_property.usage = 0;
	}
}
