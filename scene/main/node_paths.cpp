// Node: paths and lookup, tree order, ownership, reparenting, replacement,
// duplication and the tree printers.

#include "scene/main/node.h"

#include "core/string/vformat.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "scene/main/node_errors.h"
#include "scene/main/scene_tree.h"

// --- Paths ---------------------------------------------------------------------

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	if (data.path_cache) {
		return *data.path_cache;
	}
	Vector<StringName> path;
	path.resize(data.depth);
	StringName *names = path.ptrw();
	for (const Node *n = this; n && n->data.depth > 0; n = n->data.parent) {
		names[n->data.depth - 1] = n->data.name;
	}
	const_cast<Node *>(this)->data.path_cache = memnew(NodePath(path, true));
	return *data.path_cache;
}

Node *Node::get_node_or_null(const NodePath &p_path) const {
	if (p_path.is_empty()) {
		return nullptr;
	}
	ERR_FAIL_COND_V_MSG(!data.tree && p_path.is_absolute(), nullptr, "Can't use get_node() with absolute paths from outside the active scene tree.");

	Node *current = nullptr;
	Node *root = nullptr;
	if (!p_path.is_absolute()) {
		current = const_cast<Node *>(this);
	} else {
		root = const_cast<Node *>(this);
		while (root->data.parent) {
			root = root->data.parent;
		}
	}
	const int count = p_path.get_name_count();
	for (int i = 0; i < count; i++) {
		const StringName name = p_path.get_name(i);
		Node *next = nullptr;
		if (name == SNAME(".")) {
			next = current;
		} else if (name == SNAME("..")) {
			if (current == nullptr || !current->data.parent) {
				return nullptr;
			}
			next = current->data.parent;
		} else if (current == nullptr) {
			if (name == root->get_name()) {
				next = root;
			}
		} else if (String(name).begins_with("%")) {
			Node *const *unique = current->data.owned_unique_nodes.getptr(name);
			if (!unique && current->data.owner) {
				unique = current->data.owner->data.owned_unique_nodes.getptr(name);
			}
			if (!unique) {
				return nullptr;
			}
			next = *unique;
		} else {
			next = current->get_child_by_name(name);
		}
		if (next == nullptr && !(name == SNAME(".") && current == nullptr)) {
			return nullptr;
		}
		current = next;
	}
	return current;
}

Node *Node::get_node(const NodePath &p_path) const {
	Node *node = get_node_or_null(p_path);
	if (unlikely(!node)) {
		const String description = _description();
		if (p_path.is_absolute()) {
			ERR_FAIL_V_MSG(nullptr, vformat(R"(Node not found: "%s" (absolute path attempted from "%s").)", String(p_path), description));
		}
		ERR_FAIL_V_MSG(nullptr, vformat(R"(Node not found: "%s" (relative to "%s").)", String(p_path), description));
	}
	return node;
}

Node *Node::find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	ERR_FAIL_COND_V(p_pattern.is_empty(), nullptr);
	_update_children_cache();
	for (Node *child : data.children_cache) {
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (String(child->data.name).match(p_pattern)) {
			return child;
		}
		if (p_recursive) {
			if (Node *found = child->find_child(p_pattern, true, p_owned)) {
				return found;
			}
		}
	}
	return nullptr;
}

// Whether p_script or one of its base scripts stands for the type name.
static bool script_fits_type(const Ref<Script> &p_script, const String &p_type) {
	for (Ref<Script> script = p_script; script.is_valid(); script = script->get_base_script()) {
		if (script->get_path() == p_type) {
			return true;
		}
		const StringName global = script->get_global_name();
		if (!global.is_empty() && String(global) == p_type) {
			return true;
		}
	}
	return false;
}

TypedArray<Node> Node::find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned) const {
	TypedArray<Node> ret;
	ERR_FAIL_COND_V(p_pattern.is_empty() && p_type.is_empty(), ret);
	_update_children_cache();
	for (Node *child : data.children_cache) {
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (p_pattern.is_empty() || String(child->data.name).match(p_pattern)) {
			bool fits = p_type.is_empty() || child->is_class(p_type);
			if (!fits) {
				Ref<Script> script = child->get_script();
				fits = script_fits_type(script, p_type);
			}
			if (fits) {
				ret.push_back(child);
			}
		}
		if (p_recursive) {
			ret.append_array(child->find_children(p_pattern, p_type, true, p_owned));
		}
	}
	return ret;
}

Node *Node::find_parent(const String &p_pattern) const {
	if (p_pattern.is_empty()) {
		return nullptr;
	}
	for (Node *p = data.parent; p; p = p->data.parent) {
		const String name = p->data.name;
		if (!name.is_empty() && name.match(p_pattern)) {
			return p;
		}
	}
	return nullptr;
}

bool Node::is_ancestor_of(const Node *p_node) const {
	ERR_FAIL_NULL_REQUIRED_V(p_node, "rp_node", false);
	for (Node *p = p_node->data.parent; p; p = p->data.parent) {
		if (p == this) {
			return true;
		}
	}
	return false;
}

Node *Node::find_common_parent_with(const Node *p_node) const {
	if (p_node == this) {
		return const_cast<Node *>(this);
	}
	HashMap<const Node *, bool> ancestors;
	for (const Node *n = this; n; n = n->data.parent) {
		ancestors[n] = true;
	}
	for (const Node *n = p_node; n; n = n->data.parent) {
		if (ancestors.has(n)) {
			return const_cast<Node *>(n);
		}
	}
	return nullptr;
}

NodePath Node::get_path_to(const Node *p_node, bool p_use_unique_path) const {
	ERR_FAIL_NULL_REQUIRED_V(p_node, "rp_node", NodePath());
	if (p_node == this) {
		return NodePath(".");
	}
	const Node *common_parent = find_common_parent_with(p_node);
	ERR_FAIL_NULL_V(common_parent, NodePath());

	Vector<StringName> path;
	const auto is_anchor = [this](const Node *p_anchor) {
		return p_anchor->data.unique_name_in_owner && p_anchor->data.owner == data.owner;
	};
	if (!p_use_unique_path) {
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			path.push_back(n->data.name);
		}
		for (const Node *n = this; n != common_parent; n = n->data.parent) {
			path.push_back(SNAME(".."));
		}
	} else {
		bool done = false;
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			if (is_anchor(n)) {
				path.push_back(StringName("%" + String(n->data.name)));
				done = true;
				break;
			}
			path.push_back(n->data.name);
		}
		if (!done && common_parent != this) {
			int count = 0;
			StringName anchor;
			for (const Node *n = this; n != common_parent; n = n->data.parent) {
				if (is_anchor(n)) {
					anchor = n->data.name;
					count = 1;
				} else {
					count++;
				}
			}
			for (int i = 0; i < count; i++) {
				path.push_back(SNAME(".."));
			}
			if (!anchor.is_empty()) {
				path.push_back(StringName("%" + String(anchor)));
			}
		}
	}
	path.reverse();
	if (path.is_empty()) {
		return NodePath();
	}
	return NodePath(path, false);
}

bool Node::is_greater_than(const Node *p_node) const {
	ERR_FAIL_NULL_REQUIRED_V(p_node, "rp_node", false);
	ERR_FAIL_COND_V(!data.tree, false);
	ERR_FAIL_COND_V(p_node->data.tree != data.tree, false);
	ERR_FAIL_COND_V(data.depth < 0, false);
	ERR_FAIL_COND_V(p_node->data.depth < 0, false);

	const Node *a = this;
	const Node *b = p_node;
	while (a->data.depth > b->data.depth) {
		a = a->data.parent;
	}
	while (b->data.depth > a->data.depth) {
		b = b->data.parent;
	}
	if (a == b) {
		return data.depth > p_node->data.depth;
	}
	while (a->data.parent != b->data.parent) {
		a = a->data.parent;
		b = b->data.parent;
	}
	return a->get_index(true) > b->get_index(true);
}

// --- Ownership ---------------------------------------------------------------------

void Node::set_owner(Node *p_owner) {
	if (data.owner) {
		_clean_up_owner();
	}
	ERR_FAIL_COND(p_owner == this);
	if (!p_owner) {
		return;
	}
	bool owner_valid = false;
	for (Node *check = data.parent; check; check = check->data.parent) {
		if (check == p_owner) {
			owner_valid = true;
			break;
		}
	}
	ERR_FAIL_COND_MSG(!owner_valid, "Invalid owner. Owner must be an ancestor in the tree.");
	_set_owner_nocheck(p_owner);
	if (data.unique_name_in_owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_set_owner_nocheck(Node *p_owner) {
	if (data.owner == p_owner) {
		return;
	}
	ERR_FAIL_COND(data.owner);
	data.owner = p_owner;
	data.owner_list_element = p_owner->data.owned.push_back(this);
	owner_changed_notify();
}

void Node::_clean_up_owner() {
	ERR_FAIL_NULL(data.owner);
	if (data.unique_name_in_owner) {
		_release_unique_name_in_owner();
	}
	data.owner->data.owned.erase(data.owner_list_element);
	data.owner = nullptr;
	data.owner_list_element = nullptr;
}

void Node::get_owned_by(Node *p_by, List<Node *> *r_owned) {
	if (data.owner == p_by) {
		r_owned->push_back(this);
	}
	for (KeyValue<StringName, Node *> &E : data.children) {
		E.value->get_owned_by(p_by, r_owned);
	}
}

void Node::set_unique_name_in_owner(bool p_enabled) {
	if (data.unique_name_in_owner == p_enabled) {
		return;
	}
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	data.unique_name_in_owner = p_enabled;
	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_acquire_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.owned_unique_nodes.getptr(key);
	if (which && *which != this) {
		const String which_path = is_inside_tree() ? String((*which)->get_path()) : String(data.owner->get_path_to(*which));
		const String my_path = is_inside_tree() ? String(get_path()) : String(data.owner->get_path_to(this));
		WARN_PRINT(vformat("Setting node name '%s' to be unique within scene for '%s', but it's already claimed by '%s'.\n'%s' is no longer set as having a unique name.",
		                   get_name(), my_path, which_path, which_path));
		data.unique_name_in_owner = false;
		return;
	}
	data.owner->data.owned_unique_nodes[key] = this;
}

void Node::_release_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.owned_unique_nodes.getptr(key);
	if (which == nullptr || *which != this) {
		return;
	}
	data.owner->data.owned_unique_nodes.erase(key);
}

// --- Reparenting and replacement ---------------------------------------------------

void Node::reparent(Node *p_parent, bool p_keep_global_transform) {
	VN_UNUSED(p_keep_global_transform);
	ERR_FAIL_NULL_REQUIRED(p_parent, "rp_parent");
	ERR_FAIL_NULL_MSG(data.parent, "Node needs a parent to be reparented.");
	ERR_FAIL_COND_MSG(p_parent == this, vformat("Can't reparent '%s' to itself.", get_name()));
	if (p_parent == data.parent) {
		return;
	}
	Node *owner = data.owner;
	bool owner_above = owner == p_parent;
	for (Node *n = p_parent; n && !owner_above; n = n->data.parent) {
		owner_above = n == owner;
	}
	if (!owner || !owner_above) {
		data.parent->remove_child(this);
		p_parent->add_child(this);
		return;
	}
	LocalVector<Node *> reowned;
	reowned.push_back(this);
	Vector<Node *> stack;
	stack.push_back(this);
	while (!stack.is_empty()) {
		Node *top = stack[stack.size() - 1];
		stack.remove_at(stack.size() - 1);
		const int count = top->get_child_count(false);
		for (int i = 0; i < count; i++) {
			Node *child = top->get_child(i, false);
			stack.push_back(child);
			if (child->data.owner == owner) {
				reowned.push_back(child);
			}
		}
	}
	data.parent->remove_child(this);
	p_parent->add_child(this);
	for (Node *n : reowned) {
		n->set_owner(owner);
	}
}

static void collect_owned_by(Node *p_node, Node *p_owner, LocalVector<Node *> &r_nodes) {
	if (p_node->get_owner() == p_owner) {
		r_nodes.push_back(p_node);
	}
	for (Node *child : p_node->get_children_cache()) {
		collect_owned_by(child, p_owner, r_nodes);
	}
}

void Node::_replace_connections_target(Node *p_new_target) {
	Vector<Connection> incoming;
	get_incoming_connection_list(&incoming);
	for (const Connection &c : incoming) {
		if (!(c.flags & CONNECT_PERSIST)) {
			continue;
		}
		Object *emitter = c.signal.get_object();
		if (emitter == nullptr) {
			continue;
		}
		const StringName method = c.callable.get_method();
		emitter->disconnect(c.signal.get_name(), Callable(this, method));
		ScriptInstance *script = p_new_target->get_script_instance();
		const bool valid = p_new_target->has_method(method) || script == nullptr || script->has_method(method);
		ERR_CONTINUE_MSG(!valid, vformat("Attempt to connect signal '%s.%s' to nonexistent method '%s.%s'.", emitter->get_class(), c.signal.get_name(), get_class(), method));
		emitter->connect(c.signal.get_name(), Callable(p_new_target, method), c.flags);
	}
}

void Node::replace_by(Node *p_node, bool p_keep_groups) {
	ERR_FAIL_NULL_REQUIRED(p_node, "rp_node");
	ERR_FAIL_COND(p_node->data.parent);

	LocalVector<Node *> owned;
	for (Node *n : data.owned) {
		owned.push_back(n);
	}
	if (p_keep_groups) {
		for (const KeyValue<StringName, GroupMembership> &E : data.grouped) {
			p_node->add_to_group(E.key, E.value.persistent);
		}
	}
	_replace_connections_target(p_node);

	Node *owner = data.owner;
	LocalVector<Node *> owned_by_owner;
	if (owner) {
		for (Node *child : get_children_cache()) {
			collect_owned_by(child, owner, owned_by_owner);
		}
		_clean_up_owner();
	}

	// The new node takes the old one's place in its own section: an internal
	// child's index counts the internal children, not the external ones.
	Node *parent = data.parent;
	const InternalMode mode = data.internal_mode;
	int index_in_section = 0;
	if (parent) {
		parent->_update_children_cache();
		index_in_section = data.index;
		parent->remove_child(this);
		parent->add_child(p_node, false, mode);
		parent->move_child(p_node, index_in_section);
	}
	emit_signal(SNAME("replacing_by"), p_node);

	while (!data.children.is_empty()) {
		Node *child = get_children_cache()[0];
		remove_child(child);
		if (child->data.internal_mode != INTERNAL_MODE_DISABLED) {
			continue;
		}
		Node *previous_owner = child->data.owner;
		if (child->data.owner) {
			child->_clean_up_owner();
		}
		p_node->add_child(child);
		child->set_owner(previous_owner == this ? p_node : previous_owner);
	}
	p_node->set_owner(owner);
	for (Node *n : owned) {
		if (n->data.owner != p_node) {
			n->set_owner(p_node);
		}
	}
	for (Node *n : owned_by_owner) {
		if (n->data.owner != owner) {
			n->set_owner(owner);
		}
	}
	p_node->set_scene_file_path(get_scene_file_path());
}

// --- Duplication --------------------------------------------------------------------

Node *Node::duplicate(int p_flags) const {
	Node *dupe = _duplicate(p_flags);
	ERR_FAIL_NULL_V_MSG(dupe, nullptr, "Failed to duplicate node.");
	_duplicate_properties(this, this, dupe, p_flags);
	if (p_flags & DUPLICATE_SIGNALS) {
		_duplicate_signals(this, dupe);
	}
	return dupe;
}

Node *Node::_duplicate(int p_flags, HashMap<const Node *, Node *> *r_duplimap) const {
	VN_UNUSED(r_duplimap);
	const ExtensionClassRecord *extension = get_extension();
	Object *obj = ClassDB::instantiate(extension ? extension->class_name : get_class_name());
	ERR_FAIL_NULL_V(obj, nullptr);
	Node *node = Object::cast_to<Node>(obj);
	if (!node) {
		memdelete(obj);
		ERR_FAIL_NULL_V(node, nullptr);
	}
	if (!data.scene_file_path.is_empty()) {
		node->data.scene_file_path = data.scene_file_path;
		node->data.editable_instance = data.editable_instance;
	}
	if (p_flags & DUPLICATE_SCRIPTS) {
		bool valid = false;
		const Variant script = get(SNAME("script"), &valid);
		if (valid) {
			node->set(SNAME("script"), script);
		}
	}
	if (!data.name.is_empty()) {
		node->set_name(data.name);
	}
	if (p_flags & DUPLICATE_GROUPS) {
		for (const KeyValue<StringName, GroupMembership> &E : data.grouped) {
			node->add_to_group(E.key, E.value.persistent);
		}
	}
	const int count = get_child_count(false);
	for (int i = 0; i < count; i++) {
		Node *dup = get_child(i, false)->_duplicate(p_flags, r_duplimap);
		if (!dup) {
			memdelete(node);
			return nullptr;
		}
		node->add_child(dup);
		if (i < node->get_child_count(false) - 1) {
			node->move_child(dup, i);
		}
	}
	return node;
}

void Node::_duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const {
	List<PropertyInfo> properties;
	p_original->get_property_list(&properties);
	for (const PropertyInfo &E : properties) {
		if (!(p_flags & DUPLICATE_INTERNAL_STATE) && !(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		if (E.name == "script") {
			continue;
		}
		const StringName name = E.name;
		Variant value = p_original->get(name);
		if (value.get_type() != Variant::OBJECT) {
			value = value.duplicate(true);
		}
		Node *node_value = Object::cast_to<Node>(value.get_validated_object());
		if (node_value && (node_value == p_root || p_root->is_ancestor_of(node_value))) {
			value = p_copy->get_node_or_null(p_original->get_path_to(node_value));
		}
		p_copy->set(name, value);
	}
	const int count = p_original->get_child_count(false);
	for (int i = 0; i < count; i++) {
		Node *copy_child = p_copy->get_child(i, false);
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_properties(p_root, p_original->get_child(i, false), copy_child, p_flags);
	}
}

void Node::_duplicate_signals(const Node *p_original, Node *p_copy) const {
	LocalVector<const Node *> queue;
	queue.push_back(p_original);
	for (uint32_t qi = 0; qi < queue.size(); qi++) {
		const Node *m = queue[qi];
		Vector<Connection> connections;
		m->get_all_signal_connections(&connections);
		for (const Connection &c : connections) {
			if (!(c.flags & CONNECT_PERSIST)) {
				continue;
			}
			Node *copy = p_copy->get_node_or_null(p_original->get_path_to(m));
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (!copy || !target) {
				continue;
			}
			const NodePath target_path = p_original->get_path_to(target);
			if (target_path.is_empty()) {
				continue;
			}
			Node *copy_target = p_copy->get_node_or_null(target_path);
			if (!copy_target) {
				copy_target = target;
			}
			const StringName method = c.callable.get_method();
			if (method.is_empty()) {
				continue;
			}
			const Callable callable(copy_target, method);
			if (!copy->is_connected(c.signal.get_name(), callable)) {
				copy->connect(c.signal.get_name(), callable, c.flags);
			}
		}
		for (Node *child : m->get_children_cache()) {
			queue.push_back(child);
		}
	}
}

// --- Tree utilities -----------------------------------------------------------------

void Node::set_editor_description(const String &p_description) {
	if (data.editor_description == p_description) {
		return;
	}
	data.editor_description = p_description;
	emit_signal(SNAME("editor_description_changed"), this);
}

void Node::set_editable_instance(Node *p_node, bool p_editable) {
	ERR_FAIL_NULL_REQUIRED(p_node, "rp_node");
	ERR_FAIL_COND(!is_ancestor_of(p_node));
	p_node->data.editable_instance = p_editable;
	if (!p_editable) {
		data.display_folded = false;
	}
}

bool Node::is_editable_instance(const Node *p_node) const {
	if (!p_node) {
		return false;
	}
	ERR_FAIL_COND_V(!is_ancestor_of(p_node), false);
	return p_node->data.editable_instance;
}

static void tree_string(const Node *p_root, const Node *p_node, String &r_out) {
	r_out += String(p_root->get_path_to(p_node)) + "\n";
	for (Node *child : p_node->get_children_cache()) {
		tree_string(p_root, child, r_out);
	}
}

static void tree_string_pretty(const Node *p_node, const String &p_prefix, bool p_last, String &r_out) {
	r_out += p_prefix + (p_last ? String::utf8(" ┖╴") : String::utf8(" ┠╴")) + String(p_node->get_name()) + "\n";
	const Vector<Node *> &children = p_node->get_children_cache();
	const String prefix = p_prefix + (p_last ? String("   ") : String::utf8(" ┃ "));
	for (int i = 0; i < children.size(); i++) {
		tree_string_pretty(children[i], prefix, i + 1 == children.size(), r_out);
	}
}

String Node::get_tree_string() {
	String out;
	tree_string(this, this, out);
	return out;
}

String Node::get_tree_string_pretty() {
	String out;
	tree_string_pretty(this, String(), true, out);
	return out;
}

void Node::print_tree() {
	print_line(get_tree_string());
}

void Node::print_tree_pretty() {
	print_line(get_tree_string_pretty());
}
