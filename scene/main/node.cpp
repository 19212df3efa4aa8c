#include "scene/main/node.h"

#include "core/string/char_utils.h"
#include "core/string/vformat.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"
#include "scene/main/node_errors.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/scene_string_names.h"

std::atomic<uint32_t> Node::node_hrcr_count{0};

Node::Node() {
	_define_ancestry(NODE);
}

Node::~Node() {
	// The predelete step detached the node; one destroyed without it (a
	// plain delete) must not leave its parent holding a freed pointer.
	if (data.parent) {
		ERR_PRINT("Node destroyed while still a child of its parent; detaching it.");
		Node *parent = data.parent;
		parent->data.children.erase(data.name);
		parent->data.children_cache_dirty = true;
		data.parent = nullptr;
	}
	while (!data.children.is_empty()) {
		Node *child = data.children.begin()->value;
		data.children.erase(child->data.name);
		child->data.parent = nullptr;
		memdelete(child);
	}
	data.children_cache.clear();
	data.owned.clear();
	if (data.path_cache) {
		memdelete(data.path_cache);
		data.path_cache = nullptr;
	}
}

// --- Children cache ---------------------------------------------------------

void Node::_update_children_cache() const {
	if (unlikely(data.children_cache_dirty)) {
		_update_children_cache_impl();
	}
}

namespace {
struct ChildOrder {
	static int rank(const Node *p_node) {
		switch (p_node->get_internal_mode()) {
		case Node::INTERNAL_MODE_FRONT:
			return 0;
		case Node::INTERNAL_MODE_DISABLED:
			return 1;
		default:
			return 2;
		}
	}
};
} // namespace

void Node::_update_children_cache_impl() const {
	Data &d = const_cast<Data &>(data);
	d.children_cache.resize(d.children.size());
	Node **cache = d.children_cache.ptrw();
	uint32_t i = 0;
	for (const KeyValue<StringName, Node *> &E : d.children) {
		cache[i++] = E.value;
	}
	struct Compare {
		bool operator()(const Node *p_a, const Node *p_b) const {
			const int ra = ChildOrder::rank(p_a);
			const int rb = ChildOrder::rank(p_b);
			return ra != rb ? ra < rb : p_a->data.index < p_b->data.index;
		}
	};
	SortArray<Node *, Compare> sorter;
	sorter.sort(cache, d.children_cache.size());
	d.internal_children_front_count_cache = 0;
	d.external_children_count_cache = 0;
	d.internal_children_back_count_cache = 0;
	for (Node *child : d.children_cache) {
		switch (child->data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			child->data.index = d.internal_children_front_count_cache++;
			break;
		case INTERNAL_MODE_DISABLED:
			child->data.index = d.external_children_count_cache++;
			break;
		case INTERNAL_MODE_BACK:
			child->data.index = d.internal_children_back_count_cache++;
			break;
		}
	}
	d.children_cache_dirty = false;
}

// --- Adding, removing and moving children ------------------------------------

void Node::add_child(Node *p_child, bool p_force_readable_name, InternalMode p_internal) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	ERR_FAIL_NULL_REQUIRED(p_child, "rp_child");
	ERR_FAIL_COND_MSG(p_child == this, vformat("Can't add child '%s' to itself.", p_child->get_name()));
	ERR_FAIL_COND_MSG(p_child->data.parent, vformat("Can't add child '%s' to '%s', already has a parent '%s'.", p_child->get_name(), get_name(), p_child->data.parent->get_name()));
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");

	_validate_child_name(p_child, p_force_readable_name);
	_add_child_nocheck(p_child, p_child->data.name, p_internal);
}

void Node::_add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode) {
	p_child->data.name = p_name;
	data.children.insert(p_name, p_child);
	p_child->data.internal_mode = p_internal_mode;
	switch (p_internal_mode) {
	case INTERNAL_MODE_FRONT:
		p_child->data.index = data.internal_children_front_count_cache++;
		break;
	case INTERNAL_MODE_BACK:
		p_child->data.index = data.internal_children_back_count_cache++;
		break;
	case INTERNAL_MODE_DISABLED:
		p_child->data.index = data.external_children_count_cache++;
		break;
	}
	p_child->data.parent = this;

	const bool at_end = p_internal_mode == INTERNAL_MODE_BACK ||
	                    (p_internal_mode == INTERNAL_MODE_DISABLED && data.internal_children_back_count_cache == 0) ||
	                    (p_internal_mode == INTERNAL_MODE_FRONT && data.external_children_count_cache == 0 && data.internal_children_back_count_cache == 0);
	if (!data.children_cache_dirty && at_end) {
		data.children_cache.push_back(p_child);
	} else {
		data.children_cache_dirty = true;
	}

	p_child->notification(NOTIFICATION_PARENTED);

	if (data.tree) {
		p_child->_set_tree(data.tree);
	}

	add_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SNAME("child_order_changed"));
}

void Node::add_sibling(Node *p_sibling, bool p_force_readable_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding a sibling to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_sibling\",node).");
	ERR_FAIL_NULL_REQUIRED(p_sibling, "rp_sibling");
	ERR_FAIL_COND_MSG(p_sibling == this, vformat("Can't add sibling '%s' to itself.", p_sibling->get_name()));
	ERR_FAIL_NULL(data.parent);
	ERR_FAIL_COND_MSG(data.parent->data.blocked > 0, "Parent node is busy setting up children, `add_sibling()` failed. Consider using `add_sibling.call_deferred(sibling)` instead.");

	data.parent->add_child(p_sibling, p_force_readable_name, data.internal_mode);
	if (p_sibling->data.parent == data.parent) {
		data.parent->_update_children_cache();
		data.parent->_move_child(p_sibling, get_index(true) + 1);
	}
}

void Node::remove_child(Node *p_child) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Removing children from a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"remove_child\",node).");
	ERR_FAIL_NULL_REQUIRED(p_child, "rp_child");
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy adding/removing children, `remove_child()` can't be called at this time. Consider using `remove_child.call_deferred(child)` instead.");
	ERR_FAIL_COND(p_child->data.parent != this);

	data.blocked++;
	if (p_child->data.tree) {
		p_child->_propagate_exit_tree();
	}
	remove_child_notify(p_child);
	p_child->notification(NOTIFICATION_UNPARENTED);
	data.blocked--;
	data.children_cache_dirty = true;

	const bool success = data.children.erase(p_child->data.name);
	ERR_FAIL_COND_MSG(!success, "Children name does not match parent name in hashtable, this is a bug.");

	p_child->data.parent = nullptr;
	p_child->data.index = -1;

	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SNAME("child_order_changed"));

	if (data.tree) {
		p_child->_propagate_after_exit_tree();
	}
}

void Node::move_child(Node *p_child, int p_index) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Moving child node positions inside the SceneTree is only allowed from the main thread. Use call_deferred(\"move_child\",child,index).");
	ERR_FAIL_NULL_REQUIRED(p_child, "rp_child");
	ERR_FAIL_COND_MSG(p_child->data.parent != this, "Child is not a child of this node.");

	_update_children_cache();
	switch (p_child->data.internal_mode) {
	case INTERNAL_MODE_FRONT: {
		if (p_index < 0) {
			p_index += data.internal_children_front_count_cache;
		}
		ERR_FAIL_INDEX_MSG(p_index, data.internal_children_front_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
		_move_child(p_child, p_index);
	} break;
	case INTERNAL_MODE_BACK: {
		if (p_index < 0) {
			p_index += data.internal_children_back_count_cache;
		}
		ERR_FAIL_INDEX_MSG(p_index, data.internal_children_back_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
		_move_child(p_child, int(data.children_cache.size()) - data.internal_children_back_count_cache + p_index);
	} break;
	case INTERNAL_MODE_DISABLED: {
		if (p_index < 0) {
			p_index += get_child_count(false);
		}
		ERR_FAIL_INDEX_MSG(p_index, (int)data.children_cache.size() + 1 - data.internal_children_front_count_cache - data.internal_children_back_count_cache, vformat("Invalid new child index: %d.", p_index));
		_move_child(p_child, p_index + data.internal_children_front_count_cache);
	} break;
	}
}

void Node::_move_child(Node *p_child, int p_index, bool p_ignore_end) {
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `move_child()` failed. Consider using `move_child.call_deferred(child, index)` instead (or `popup.call_deferred()` if this is from a popup).");
	_update_children_cache();
	const int size = int(data.children_cache.size());
	if (!p_ignore_end) {
		const InternalMode mode = p_child->data.internal_mode;
		if ((mode == INTERNAL_MODE_BACK && p_index == size) ||
		    (mode == INTERNAL_MODE_FRONT && p_index == data.internal_children_front_count_cache) ||
		    (mode == INTERNAL_MODE_DISABLED && p_index == size - data.internal_children_back_count_cache)) {
			p_index--;
		}
	}
	const int current = p_child->get_index(true);
	if (current == p_index) {
		return;
	}
	data.children_cache.remove_at(current);
	data.children_cache.insert(p_index, p_child);
	Node *const *cache = data.children_cache.ptr();

	if (data.tree) {
		data.tree->emit_signal(SNAME("tree_changed"));
	}

	data.blocked++;
	const int front = data.internal_children_front_count_cache;
	const int external_end = front + data.external_children_count_cache;
	const int from = MIN(p_index, current);
	const int to = MAX(p_index, current);
	for (int i = from; i <= to; i++) {
		Node *child = cache[i];
		const int start = child->data.internal_mode == INTERNAL_MODE_FRONT ? 0 : (child->data.internal_mode == INTERNAL_MODE_DISABLED ? front : external_end);
		child->data.index = i - start;
	}
	move_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SNAME("child_order_changed"));
	p_child->_propagate_groups_dirty();
	data.blocked--;
}

void Node::_propagate_groups_dirty() {
	for (const KeyValue<StringName, GroupMembership> &E : data.grouped) {
		if (E.value.group) {
			E.value.group->changed = true;
		}
	}
	for (KeyValue<StringName, Node *> &E : data.children) {
		E.value->_propagate_groups_dirty();
	}
}

int Node::get_child_count(bool p_include_internal) const {
	if (p_include_internal) {
		return int(data.children.size());
	}
	_update_children_cache();
	return int(data.children_cache.size()) - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
}

Node *Node::get_child(int p_index, bool p_include_internal) const {
	_update_children_cache();
	if (p_include_internal) {
		if (p_index < 0) {
			p_index += int(data.children_cache.size());
		}
		ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size(), nullptr);
		return data.children_cache[p_index];
	}
	if (p_index < 0) {
		p_index += int(data.children_cache.size()) - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
	}
	ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache, nullptr);
	return data.children_cache[p_index + data.internal_children_front_count_cache];
}

TypedArray<Node> Node::get_children(bool p_include_internal) const {
	_update_children_cache();
	TypedArray<Node> arr;
	const int start = p_include_internal ? 0 : data.internal_children_front_count_cache;
	const int end = int(data.children_cache.size()) - (p_include_internal ? 0 : data.internal_children_back_count_cache);
	arr.resize(end - start);
	for (int i = start; i < end; i++) {
		arr[i - start] = data.children_cache[i];
	}
	return arr;
}

int Node::get_index(bool p_include_internal) const {
	ERR_FAIL_COND_V_MSG(!p_include_internal && data.internal_mode != INTERNAL_MODE_DISABLED, -1, "Node is internal. Can't get index with 'include_internal' being false.");
	if (data.parent && p_include_internal) {
		data.parent->_update_children_cache();
		switch (data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			return data.index;
		case INTERNAL_MODE_DISABLED:
			return data.parent->data.internal_children_front_count_cache + data.index;
		case INTERNAL_MODE_BACK:
			return data.parent->data.internal_children_front_count_cache + data.parent->data.external_children_count_cache + data.index;
		}
	}
	if (data.parent) {
		data.parent->_update_children_cache();
	}
	return data.index;
}

// --- Names ------------------------------------------------------------------

void Node::set_name(const StringName &p_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	ERR_FAIL_COND(p_name.is_empty());
	const StringName old_name = data.name;
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	const String text = p_name;
	const String cleaned = text.replace_chars(".:@/\"%", '_');
	data.name = cleaned == text ? p_name : StringName(cleaned);

	if (data.parent) {
		data.parent->_generate_serial_child_name(this, data.name);
		if (data.name != old_name) {
			const bool success = data.parent->data.children.replace_key(old_name, data.name);
			ERR_FAIL_COND_MSG(!success, "Renaming child in hashtable failed, this is a bug.");
		}
	}
	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
	propagate_notification(NOTIFICATION_PATH_RENAMED);
	if (data.tree) {
		emit_signal(SNAME("renamed"));
		data.tree->node_renamed(this);
		data.tree->emit_signal(SNAME("tree_changed"));
	}
}

String Node::increase_numeric_string(const String &p_string) {
	String result = p_string;
	bool carry = true;
	for (int i = result.length() - 1; i >= 0 && carry; i--) {
		const char32_t c = result[i];
		if (c == '9') {
			result.set(i, '0');
		} else {
			result.set(i, c + 1);
			carry = false;
		}
	}
	if (carry) {
		result = "1" + result;
	}
	return result;
}

bool Node::_children_name_taken(const StringName &p_name, const Node *p_child) const {
	Node *const *existing = data.children.getptr(p_name);
	return existing && *existing != p_child;
}

// The separator setting; a process without project settings uses none.
static int node_name_num_separator() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting("editor/naming/node_name_num_separator")) {
		return 0;
	}
	return int(settings->get_setting_with_override("editor/naming/node_name_num_separator"));
}

static String node_class_name(const Node *p_node) {
	const ExtensionClassRecord *extension = p_node->get_extension();
	return extension ? String(extension->class_name) : String(p_node->get_class_name());
}

void Node::_validate_child_name(Node *p_child, bool p_force_human_readable) {
	if (p_force_human_readable) {
		StringName name = p_child->data.name;
		_generate_serial_child_name(p_child, name);
		p_child->data.name = name;
		return;
	}
	if (!p_child->data.name.is_empty() && !_children_name_taken(p_child->data.name, p_child)) {
		return;
	}
	// Incremented only while enabled (not 0): scene start-up turns it on.
	uint32_t count = node_hrcr_count.load(std::memory_order_acquire);
	do {
		if (count == 0) {
			report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!node_hrcr_count.ref()\" is true.");
			return;
		}
	} while (!node_hrcr_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel));
	p_child->data.name = StringName("@" + node_class_name(p_child) + "@" + String::itos(count + 1));
}

void Node::_generate_serial_child_name(const Node *p_child, StringName &r_name) const {
	if (r_name.is_empty()) {
		r_name = StringName(node_class_name(p_child));
	}
	if (!_children_name_taken(r_name, p_child)) {
		return;
	}
	const String name = r_name;
	int digits_start = name.length();
	while (digits_start > 0 && is_digit(name[digits_start - 1])) {
		digits_start--;
	}
	String nums = name.substr(digits_start);
	String separator;
	switch (node_name_num_separator()) {
	case 0:
		break;
	case 2:
		separator = "_";
		break;
	case 3:
		separator = "-";
		break;
	default:
		separator = " ";
		break;
	}
	String base = name;
	if (!nums.is_empty()) {
		const int sep_start = digits_start - separator.length();
		const String before = sep_start >= 0 ? name.substr(sep_start, separator.length()) : String();
		if (before == separator) {
			base = name.substr(0, digits_start);
		} else {
			nums = String();
		}
	}
	while (true) {
		const StringName attempt = StringName(base + nums);
		if (!_children_name_taken(attempt, p_child)) {
			r_name = attempt;
			return;
		}
		if (nums.is_empty()) {
			nums = "2";
			base += separator;
		} else {
			nums = increase_numeric_string(nums);
		}
	}
}
