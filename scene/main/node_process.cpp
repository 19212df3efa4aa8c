// Node: groups, processing flags, process thread groups, inherited modes
// and thread-group messaging.

#include "scene/main/node.h"

#include "core/string/vformat.h"

#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/string/translation_server.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

// --- Groups ------------------------------------------------------------------

void Node::add_to_group(const StringName &p_identifier, bool p_persistent) {
	ERR_FAIL_COND_MSG(p_identifier.is_empty(), vformat("Cannot add node '%s' to a group with an empty name.", get_name()));
	if (data.grouped.has(p_identifier)) {
		return;
	}
	GroupMembership membership;
	membership.persistent = p_persistent;
	if (data.tree) {
		membership.group = data.tree->add_to_group(p_identifier, this);
	}
	data.grouped[p_identifier] = membership;
}

void Node::remove_from_group(const StringName &p_identifier) {
	if (!data.grouped.has(p_identifier)) {
		return;
	}
	if (data.tree) {
		data.tree->remove_from_group(p_identifier, this);
	}
	data.grouped.erase(p_identifier);
}

void Node::get_groups(List<StringName> *r_groups, bool p_persistent_only) const {
	for (const KeyValue<StringName, GroupMembership> &E : data.grouped) {
		if (!p_persistent_only || E.value.persistent) {
			r_groups->push_back(E.key);
		}
	}
}

TypedArray<StringName> Node::_get_groups_bind() const {
	TypedArray<StringName> groups;
	for (const KeyValue<StringName, GroupMembership> &E : data.grouped) {
		groups.push_back(E.key);
	}
	return groups;
}

int Node::get_persistent_group_count() const {
	int count = 0;
	for (const KeyValue<StringName, GroupMembership> &E : data.grouped) {
		count += E.value.persistent ? 1 : 0;
	}
	return count;
}

// --- Processing ----------------------------------------------------------------

void Node::_add_to_process_thread_group() {
	data.tree->_add_node_to_process_group(this, data.process_thread_group_owner);
}

void Node::_remove_from_process_thread_group() {
	data.tree->_remove_node_from_process_group(this, data.process_thread_group_owner);
}

// One setter pattern for the four process flags.
#define NODE_PROCESS_SETTER(m_flag)                                                                                              \
	if (data.m_flag == p_process) {                                                                                              \
		return;                                                                                                                  \
	}                                                                                                                            \
	if (!is_inside_tree()) {                                                                                                     \
		data.m_flag = p_process;                                                                                                 \
		return;                                                                                                                  \
	}                                                                                                                            \
	const bool any = data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal; \
	if (any) {                                                                                                                   \
		_remove_from_process_thread_group();                                                                                     \
	}                                                                                                                            \
	data.m_flag = p_process;                                                                                                     \
	if (data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal) {            \
		_add_to_process_thread_group();                                                                                          \
	}

void Node::set_process(bool p_process) {
	NODE_PROCESS_SETTER(processing)
}
void Node::set_physics_process(bool p_process) {
	NODE_PROCESS_SETTER(physics_processing)
}
void Node::set_process_internal(bool p_process) {
	NODE_PROCESS_SETTER(processing_internal)
}
void Node::set_physics_process_internal(bool p_process){
    NODE_PROCESS_SETTER(physics_processing_internal)}
#undef NODE_PROCESS_SETTER

StringName Node::_input_group_name(int p_which) const {
	static const char *prefixes[4] = {"_vp_input", "_vp_shortcut_input", "_vp_unhandled_input", "_vp_unhandled_key_input"};
	return StringName(String(prefixes[p_which]) + String::itos(int64_t(uint64_t(get_viewport()->get_instance_id()))));
}

void Node::_input_group_update(int p_which, bool p_enable) {
	if (!is_inside_tree() || !get_viewport()) {
		return;
	}
	if (p_enable) {
		add_to_group(_input_group_name(p_which));
	} else {
		remove_from_group(_input_group_name(p_which));
	}
}

#define NODE_INPUT_SETTER(m_flag, m_which) \
	if (data.m_flag == p_enable) {         \
		return;                            \
	}                                      \
	data.m_flag = p_enable;                \
	_input_group_update(m_which, p_enable);

void Node::set_process_input(bool p_enable) {
	NODE_INPUT_SETTER(processing_input, 0)
}
void Node::set_process_shortcut_input(bool p_enable) {
	NODE_INPUT_SETTER(processing_shortcut_input, 1)
}
void Node::set_process_unhandled_input(bool p_enable) {
	NODE_INPUT_SETTER(processing_unhandled_input, 2)
}
void Node::set_process_unhandled_key_input(bool p_enable) {
	NODE_INPUT_SETTER(processing_unhandled_key_input, 3)
}
#undef NODE_INPUT_SETTER

void Node::set_process_priority(int p_priority) {
	if (data.process_priority == p_priority) {
		return;
	}
	const bool any = data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal;
	if (!is_inside_tree() || !any) {
		data.process_priority = p_priority;
		return;
	}
	_remove_from_process_thread_group();
	data.process_priority = p_priority;
	_add_to_process_thread_group();
}

void Node::set_physics_process_priority(int p_priority) {
	if (data.physics_process_priority == p_priority) {
		return;
	}
	const bool any = data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal;
	if (!is_inside_tree() || !any) {
		data.physics_process_priority = p_priority;
		return;
	}
	_remove_from_process_thread_group();
	data.physics_process_priority = p_priority;
	_add_to_process_thread_group();
}

void Node::_remove_tree_from_process_thread_group() {
	if (!is_inside_tree()) {
		return;
	}
	for (KeyValue<StringName, Node *> &E : data.children) {
		if (E.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			E.value->_remove_tree_from_process_thread_group();
		}
	}
	if (data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal) {
		_remove_from_process_thread_group();
	}
}

void Node::_add_tree_to_process_thread_group(Node *p_owner) {
	for (KeyValue<StringName, Node *> &E : data.children) {
		Node *child = E.value;
		if (child->data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
			continue;
		}
		child->data.process_thread_group_owner = p_owner;
		child->data.process_group = p_owner ? p_owner->data.process_group : data.tree->get_default_process_group();
		if (child->data.processing || child->data.physics_processing || child->data.processing_internal || child->data.physics_processing_internal) {
			child->_add_to_process_thread_group();
		}
		child->_add_tree_to_process_thread_group(p_owner);
	}
}

void Node::set_process_thread_group(ProcessThreadGroup p_mode) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the process thread group can only be done from the main thread. Use call_deferred(\"set_process_thread_group\",mode).");
	if (data.process_thread_group == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_thread_group = p_mode;
		return;
	}
	_remove_tree_from_process_thread_group();
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		data.tree->_remove_process_group(this);
	}
	data.process_thread_group = p_mode;
	if (p_mode != PROCESS_THREAD_GROUP_INHERIT) {
		data.process_thread_group_owner = this;
		data.tree->_add_process_group(this);
	} else {
		data.process_thread_group_owner = data.parent ? data.parent->data.process_thread_group_owner : nullptr;
	}
	Node *owner = data.process_thread_group_owner;
	data.process_group = owner ? owner->data.process_group : data.tree->get_default_process_group();
	if (data.processing || data.physics_processing || data.processing_internal || data.physics_processing_internal) {
		_add_to_process_thread_group();
	}
	_add_tree_to_process_thread_group(owner);
	notify_property_list_changed();
}

void Node::set_process_thread_group_order(int p_order) {
	if (data.process_thread_group_order == p_order) {
		return;
	}
	data.process_thread_group_order = p_order;
	if (is_inside_tree() && data.process_thread_group_owner == this) {
		data.tree->_mark_process_groups_dirty();
	}
}

void Node::set_process_thread_messages(BitField<ProcessThreadMessages> p_flags) {
	data.process_thread_messages = uint32_t(int64_t(p_flags));
}

BitField<Node::ProcessThreadMessages> Node::get_process_thread_messages() const {
	return BitField<ProcessThreadMessages>(int64_t(data.process_thread_messages));
}

// --- Inherited modes -------------------------------------------------------------

void Node::_propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification) {
	data.process_owner = p_owner;
	if (p_pause_notification != 0) {
		notification(p_pause_notification);
	}
	if (p_enabled_notification != 0) {
		notification(p_enabled_notification);
	}
	for (KeyValue<StringName, Node *> &E : data.children) {
		Node *child = E.value;
		if (child->data.process_mode == PROCESS_MODE_INHERIT) {
			child->_propagate_process_owner(p_owner, p_pause_notification, p_enabled_notification);
		}
	}
}

void Node::set_process_mode(ProcessMode p_mode) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the process mode can only be done from the main thread.");
	if (data.process_mode == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_mode = p_mode;
		return;
	}
	const bool prev_can_process = can_process();
	const bool prev_enabled = is_enabled();
	if (p_mode == PROCESS_MODE_INHERIT && !data.parent) {
		ERR_PRINT("The root node can't be set to Inherit process mode, reverting to Pausable instead.");
		p_mode = PROCESS_MODE_PAUSABLE;
	}
	data.process_mode = p_mode;
	Node *owner = p_mode == PROCESS_MODE_INHERIT ? data.parent->data.process_owner : this;
	data.process_owner = owner;
	const bool next_can_process = can_process();
	const bool next_enabled = is_enabled();
	int pause_notification = 0;
	if (prev_can_process != next_can_process) {
		pause_notification = next_can_process ? NOTIFICATION_UNPAUSED : NOTIFICATION_PAUSED;
	}
	int enabled_notification = 0;
	if (prev_enabled != next_enabled) {
		enabled_notification = next_enabled ? NOTIFICATION_ENABLED : NOTIFICATION_DISABLED;
	}
	_propagate_process_owner(owner, pause_notification, enabled_notification);
}

void Node::_propagate_pause_notification(bool p_enable) {
	// The tree's state has changed already: a node that stopped processing
	// was paused, one that started again was unpaused.
	const bool can = can_process_notification(p_enable ? NOTIFICATION_PAUSED : NOTIFICATION_UNPAUSED);
	if (p_enable && !can) {
		notification(NOTIFICATION_PAUSED);
	} else if (!p_enable && can) {
		notification(NOTIFICATION_UNPAUSED);
	}
	data.blocked++;
	for (KeyValue<StringName, Node *> &E : data.children) {
		E.value->_propagate_pause_notification(p_enable);
	}
	data.blocked--;
}

bool Node::can_process_notification(int p_what) const {
	VN_UNUSED(p_what);
	return can_process();
}

bool Node::can_process() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	if (data.tree->is_suspended()) {
		return false;
	}
	ProcessMode mode = data.process_mode;
	if (mode == PROCESS_MODE_INHERIT) {
		mode = data.process_owner ? data.process_owner->data.process_mode : PROCESS_MODE_PAUSABLE;
	}
	switch (mode) {
	case PROCESS_MODE_DISABLED:
		return false;
	case PROCESS_MODE_ALWAYS:
		return true;
	case PROCESS_MODE_WHEN_PAUSED:
		return data.tree->is_paused();
	default:
		return !data.tree->is_paused();
	}
}

bool Node::is_enabled() const {
	ProcessMode mode = data.process_mode;
	if (mode == PROCESS_MODE_INHERIT) {
		if (!data.process_owner) {
			return true;
		}
		mode = data.process_owner->data.process_mode;
	}
	return mode != PROCESS_MODE_DISABLED;
}

void Node::_propagate_physics_interpolated(bool p_interpolated) {
	switch (data.physics_interpolation_mode) {
	case PHYSICS_INTERPOLATION_MODE_INHERIT:
		break;
	case PHYSICS_INTERPOLATION_MODE_OFF:
		p_interpolated = false;
		break;
	case PHYSICS_INTERPOLATION_MODE_ON:
		p_interpolated = true;
		break;
	}
	if (data.physics_interpolated != p_interpolated) {
		data.physics_interpolated = p_interpolated;
		physics_interpolated_changed();
	}
	data.blocked++;
	for (KeyValue<StringName, Node *> &E : data.children) {
		E.value->_propagate_physics_interpolated(p_interpolated);
	}
	data.blocked--;
}

void Node::set_physics_interpolation_mode(PhysicsInterpolationMode p_mode) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the physics interpolation mode can only be done from the main thread.");
	if (data.physics_interpolation_mode == p_mode) {
		return;
	}
	data.physics_interpolation_mode = p_mode;
	bool interpolated = true;
	switch (p_mode) {
	case PHYSICS_INTERPOLATION_MODE_INHERIT:
		interpolated = data.parent ? data.parent->is_physics_interpolated() : true;
		break;
	case PHYSICS_INTERPOLATION_MODE_OFF:
		interpolated = false;
		break;
	case PHYSICS_INTERPOLATION_MODE_ON:
		interpolated = true;
		break;
	}
	_propagate_physics_interpolated(interpolated);
	if (is_inside_tree() && interpolated) {
		reset_physics_interpolation();
	}
}

bool Node::is_physics_interpolated_and_enabled() const {
	return is_inside_tree() && data.tree->is_physics_interpolation_enabled() && is_physics_interpolated();
}

void Node::reset_physics_interpolation() {
	if (is_inside_tree()) {
		propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

void Node::set_auto_translate_mode(AutoTranslateMode p_mode) {
	if (data.auto_translate_mode == p_mode) {
		return;
	}
	if (p_mode == AUTO_TRANSLATE_MODE_INHERIT && data.tree && !data.parent) {
		ERR_FAIL_MSG("The root node can't be set to Inherit auto translate mode.");
	}
	data.auto_translate_mode = p_mode;
	data.is_auto_translating = p_mode != AUTO_TRANSLATE_MODE_DISABLED;
	data.is_auto_translate_dirty = true;
	propagate_notification(NOTIFICATION_TRANSLATION_CHANGED);
}

bool Node::can_auto_translate() const {
	if (!data.is_auto_translate_dirty || data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
		return data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT ? data.is_auto_translating : data.auto_translate_mode == AUTO_TRANSLATE_MODE_ALWAYS;
	}
	Data &d = const_cast<Data &>(data);
	d.is_auto_translating = data.parent ? data.parent->can_auto_translate() : true;
	d.is_auto_translate_dirty = false;
	return data.is_auto_translating;
}

String Node::atr(const String &p_message, const StringName &p_context) const {
	return can_auto_translate() ? tr(StringName(p_message), p_context) : p_message;
}

String Node::atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr_n(StringName(p_message), p_message_plural, p_n, p_context);
	}
	return p_n == 1 ? p_message : String(p_message_plural);
}

// --- Multiplayer -----------------------------------------------------------------

void Node::set_multiplayer_authority(int p_peer_id, bool p_recursive) {
	data.multiplayer_authority = p_peer_id;
	if (p_recursive) {
		for (KeyValue<StringName, Node *> &E : data.children) {
			E.value->set_multiplayer_authority(p_peer_id, true);
		}
	}
}

void Node::rpc_config(const StringName &p_method, const Variant &p_config) {
	if (data.rpc_config.get_type() != Variant::DICTIONARY) {
		data.rpc_config = Dictionary();
	}
	Dictionary config = data.rpc_config;
	if (p_config.get_type() == Variant::NIL) {
		config.erase(p_method);
	} else {
		ERR_FAIL_COND(p_config.get_type() != Variant::DICTIONARY);
		config[p_method] = p_config;
	}
}

// --- Thread groups ---------------------------------------------------------------

static thread_local Node *current_group_owner = nullptr;
// The main thread starts safe; other threads opt in for themselves.
static thread_local int node_safe_thread = -1;

void Node::set_current_group_owner(Node *p_owner) {
	current_group_owner = p_owner;
}

Node *Node::get_current_group_owner() {
	return current_group_owner;
}

void Node::set_thread_safety_checks_enabled(bool p_enabled) {
	node_safe_thread = p_enabled ? 1 : 0;
}

bool Node::is_current_thread_node_safe() {
	if (node_safe_thread < 0) {
		return Thread::is_main_thread();
	}
	return node_safe_thread == 1;
}

bool Node::is_accessible_from_caller_thread() const {
	if (current_group_owner) {
		return current_group_owner == data.process_thread_group_owner;
	}
	return !data.tree || is_current_thread_node_safe();
}

void Node::call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_callp(this, p_method, p_args, p_argcount, p_show_error);
}

void Node::set_deferred_thread_group(const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_set(this, p_property, p_value);
}

void Node::notify_deferred_thread_group(int p_notification) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_notification(this, p_notification);
}

void Node::call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	if (!is_accessible_from_caller_thread()) {
		call_deferred_thread_groupp(p_method, p_args, p_argcount, p_show_error);
		return;
	}
	Callable::CallError ce;
	callp(p_method, p_args, p_argcount, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG("Error calling method from 'call_threadp': " + Variant::get_call_error_text(this, p_method, p_args, p_argcount, ce) + ".");
	}
}

void Node::set_thread_safe(const StringName &p_property, const Variant &p_value) {
	if (!is_accessible_from_caller_thread()) {
		set_deferred_thread_group(p_property, p_value);
		return;
	}
	set(p_property, p_value);
}

void Node::notify_thread_safe(int p_notification) {
	if (!is_accessible_from_caller_thread()) {
		notify_deferred_thread_group(p_notification);
		return;
	}
	notification(p_notification);
}

// The script forms: the method name first, then its arguments; always Nil.
Variant Node::_call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	StringName method;
	if (_vararg_name(p_args, p_argcount, r_error, method)) {
		call_deferred_thread_groupp(method, &p_args[1], p_argcount - 1, true);
	}
	return Variant();
}

Variant Node::_call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	StringName method;
	if (_vararg_name(p_args, p_argcount, r_error, method)) {
		call_thread_safep(method, &p_args[1], p_argcount - 1, true);
	}
	return Variant();
}
