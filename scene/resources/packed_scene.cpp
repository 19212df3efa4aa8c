#include "scene/resources/packed_scene.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/typed_array.h"
#include "scene/main/node.h"

// --- Building ------------------------------------------------------------------

int SceneState::add_name(const StringName &p_name) {
	names.push_back(p_name);
	return names.size() - 1;
}

int SceneState::add_value(const Variant &p_value) {
	variants.push_back(p_value);
	return variants.size() - 1;
}

int SceneState::add_node_path(const NodePath &p_path, const Vector<int32_t> &p_id_path) {
	node_paths.push_back(p_path);
	id_paths.push_back(p_id_path);
	return (node_paths.size() - 1) | FLAG_REF_IS_PATH;
}

int SceneState::add_node(int p_parent, int p_owner, int p_type, int p_name, int p_instance, int p_index, int p_unique_id) {
	NodeEntry entry;
	entry.parent = p_parent;
	entry.owner = p_owner;
	entry.type = p_type;
	entry.name = p_name;
	entry.instance = p_instance;
	entry.index = p_index;
	nodes.push_back(entry);
	node_ids.push_back(p_unique_id);
	return nodes.size() - 1;
}

void SceneState::add_node_property(int p_node, int p_name, int p_value, bool p_deferred_node_path) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_name, names.size());
	ERR_FAIL_INDEX(p_value, variants.size());
	PropertyEntry prop;
	prop.name = p_name | (p_deferred_node_path ? FLAG_PROP_IS_NODE_PATH : 0);
	prop.value = p_value;
	nodes.write[p_node].properties.push_back(prop);
}

void SceneState::add_node_group(int p_node, int p_group) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_group, names.size());
	nodes.write[p_node].groups.push_back(p_group);
}

void SceneState::set_base_scene(int p_idx) {
	ERR_FAIL_INDEX(p_idx, variants.size());
	base_scene_idx = p_idx;
}

void SceneState::add_connection(int p_from, int p_to, int p_signal, int p_method, int p_flags, int p_unbinds, const Vector<int> &p_binds) {
	ERR_FAIL_INDEX(p_signal, names.size());
	ERR_FAIL_INDEX(p_method, names.size());
	for (int i = 0; i < p_binds.size(); i++) {
		ERR_FAIL_INDEX(p_binds[i], variants.size());
	}
	ConnectionEntry c;
	c.from = p_from;
	c.to = p_to;
	c.signal = p_signal;
	c.method = p_method;
	c.flags = p_flags;
	c.unbinds = p_unbinds;
	c.binds = p_binds;
	connections.push_back(c);
}

void SceneState::clear() {
	names.clear();
	variants.clear();
	nodes.clear();
	connections.clear();
	node_paths.clear();
	editable_instances.clear();
	node_ids.clear();
	id_paths.clear();
	base_scene_idx = -1;
}

// --- Queries -------------------------------------------------------------------

static bool is_root_like(int32_t p_ref) {
	return uint32_t(p_ref) >= uint32_t(SceneState::PARENT_NOT_SAVED);
}

StringName SceneState::get_node_type(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	const int32_t type = nodes[p_idx].type;
	if (type == TYPE_INSTANTIATED || type < 0 || type >= names.size()) {
		return StringName();
	}
	return names[type];
}

StringName SceneState::get_node_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	const int32_t name = nodes[p_idx].name;
	return name >= 0 && name < names.size() ? names[name] : StringName();
}

int SceneState::get_node_index(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].index;
}

bool SceneState::is_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), false);
	return nodes[p_idx].instance >= 0 && (nodes[p_idx].instance & FLAG_INSTANCE_IS_PLACEHOLDER);
}

Ref<PackedScene> SceneState::get_node_instance(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Ref<PackedScene>());
	const NodeEntry &n = nodes[p_idx];
	int32_t value = -1;
	if (n.instance >= 0) {
		if (n.instance & FLAG_INSTANCE_IS_PLACEHOLDER) {
			return Ref<PackedScene>();
		}
		value = n.instance & FLAG_MASK;
	} else if (is_root_like(n.parent) && base_scene_idx >= 0) {
		value = base_scene_idx;
	}
	if (value < 0 || value >= variants.size()) {
		return Ref<PackedScene>();
	}
	return Ref<PackedScene>(Object::cast_to<PackedScene>(variants[value].get_validated_object()));
}

String SceneState::get_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), String());
	const int32_t instance = nodes[p_idx].instance;
	if (instance >= FLAG_INSTANCE_IS_PLACEHOLDER && (instance & FLAG_MASK) < variants.size()) {
		return variants[instance & FLAG_MASK];
	}
	return String();
}

Vector<StringName> SceneState::get_node_groups(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<StringName>());
	Vector<StringName> groups;
	for (int32_t g : nodes[p_idx].groups) {
		if (g >= 0 && g < names.size()) {
			groups.push_back(names[g]);
		}
	}
	return groups;
}

NodePath SceneState::get_node_path(int p_idx, bool p_for_parent) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	if (is_root_like(nodes[p_idx].parent)) {
		return p_for_parent ? NodePath() : NodePath(".");
	}
	Vector<StringName> sub;
	int idx = p_idx;
	// A damaged table could loop; a walk longer than the table stops.
	for (int steps = 0; steps <= nodes.size(); steps++) {
		const NodeEntry &n = nodes[idx];
		if (is_root_like(n.parent)) {
			sub.insert(0, ".");
			break;
		}
		if (!p_for_parent || idx != p_idx) {
			sub.insert(0, n.name >= 0 && n.name < names.size() ? names[n.name] : StringName());
		}
		if (n.parent & FLAG_REF_IS_PATH) {
			const int path_idx = n.parent & FLAG_MASK;
			if (path_idx < node_paths.size()) {
				const Vector<StringName> prefix = node_paths[path_idx].get_names();
				for (int i = prefix.size() - 1; i >= 0; i--) {
					sub.insert(0, prefix[i]);
				}
			}
			break;
		}
		idx = n.parent & FLAG_MASK;
		if (idx >= nodes.size()) {
			break;
		}
	}
	if (sub.is_empty()) {
		return NodePath(".");
	}
	return NodePath(sub, false);
}

NodePath SceneState::get_node_owner_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	const int32_t owner = nodes[p_idx].owner;
	if (owner < 0 || owner == PARENT_NOT_SAVED) {
		return NodePath();
	}
	if (owner & FLAG_REF_IS_PATH) {
		return (owner & FLAG_MASK) < node_paths.size() ? node_paths[owner & FLAG_MASK] : NodePath();
	}
	return (owner & FLAG_MASK) < nodes.size() ? get_node_path(owner & FLAG_MASK) : NodePath();
}

int SceneState::get_node_unique_id(int p_idx) const {
	ERR_FAIL_COND_V(p_idx < 0, 0);
	return p_idx < node_ids.size() ? node_ids[p_idx] : 0;
}

int SceneState::get_node_property_count(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].properties.size();
}

StringName SceneState::get_node_property_name(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), StringName());
	const int32_t name = nodes[p_idx].properties[p_prop].name & PROP_NAME_MASK;
	return name < names.size() ? names[name] : StringName();
}

Variant SceneState::get_node_property_value(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Variant());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), Variant());
	const int32_t value = nodes[p_idx].properties[p_prop].value;
	return value >= 0 && value < variants.size() ? variants[value] : Variant();
}

Vector<String> SceneState::get_node_deferred_nodepath_properties(int p_idx) const {
	Vector<String> ret;
	ERR_FAIL_COND_V(p_idx < 0, ret);
	if (p_idx < nodes.size()) {
		for (const PropertyEntry &prop : nodes[p_idx].properties) {
			if ((prop.name & FLAG_PROP_IS_NODE_PATH) && (prop.name & PROP_NAME_MASK) < names.size()) {
				ret.push_back(names[prop.name & PROP_NAME_MASK]);
			}
		}
	}
	return ret;
}

static NodePath connection_end_path(const SceneState *p_state, const Vector<NodePath> &p_node_paths, int32_t p_ref) {
	if (p_ref & SceneState::FLAG_REF_IS_PATH) {
		return (p_ref & SceneState::FLAG_MASK) < p_node_paths.size() ? p_node_paths[p_ref & SceneState::FLAG_MASK] : NodePath();
	}
	return (p_ref & SceneState::FLAG_MASK) < p_state->get_node_count() ? p_state->get_node_path(p_ref & SceneState::FLAG_MASK) : NodePath();
}

NodePath SceneState::get_connection_source(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return connection_end_path(this, node_paths, connections[p_idx].from);
}

NodePath SceneState::get_connection_target(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return connection_end_path(this, node_paths, connections[p_idx].to);
}

StringName SceneState::get_connection_signal(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	const int32_t s = connections[p_idx].signal;
	return s >= 0 && s < names.size() ? names[s] : StringName();
}

StringName SceneState::get_connection_method(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	const int32_t m = connections[p_idx].method;
	return m >= 0 && m < names.size() ? names[m] : StringName();
}

int SceneState::get_connection_flags(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].flags;
}

int SceneState::get_connection_unbinds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].unbinds;
}

Array SceneState::get_connection_binds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), Array());
	Array binds;
	for (int32_t b : connections[p_idx].binds) {
		binds.push_back(b >= 0 && b < variants.size() ? variants[b] : Variant());
	}
	return binds;
}

Ref<SceneState> SceneState::get_base_scene_state() const {
	if (base_scene_idx >= 0 && base_scene_idx < variants.size()) {
		if (PackedScene *scene = Object::cast_to<PackedScene>(variants[base_scene_idx].get_validated_object())) {
			return scene->get_state();
		}
	}
	return Ref<SceneState>();
}

// --- Scene dictionary --------------------------------------------------------

Dictionary SceneState::get_bundled_scene() const {
	Dictionary d;
	PackedStringArray rnames;
	for (const StringName &name : names) {
		rnames.push_back(name);
	}
	d["names"] = rnames;
	Array rvariants;
	for (const Variant &value : variants) {
		rvariants.push_back(value);
	}
	d["variants"] = rvariants;

	PackedInt32Array rnodes;
	for (const NodeEntry &n : nodes) {
		rnodes.push_back(n.parent);
		rnodes.push_back(n.owner);
		rnodes.push_back(n.type);
		uint32_t name_word = uint32_t(n.name);
		if (n.index < 16383) {
			name_word |= uint32_t(n.index + 1) << 18;
		}
		rnodes.push_back(int32_t(name_word));
		rnodes.push_back(n.instance);
		rnodes.push_back(n.properties.size());
		for (const PropertyEntry &prop : n.properties) {
			rnodes.push_back(prop.name);
			rnodes.push_back(prop.value);
		}
		rnodes.push_back(n.groups.size());
		for (int32_t g : n.groups) {
			rnodes.push_back(g);
		}
	}
	d["node_count"] = nodes.size();
	d["nodes"] = rnodes;
	d["node_ids"] = PackedInt32Array(node_ids);

	PackedInt32Array rconns;
	for (const ConnectionEntry &c : connections) {
		rconns.push_back(c.from);
		rconns.push_back(c.to);
		rconns.push_back(c.signal);
		rconns.push_back(c.method);
		rconns.push_back(c.flags);
		rconns.push_back(c.binds.size());
		for (int32_t b : c.binds) {
			rconns.push_back(b);
		}
		rconns.push_back(c.unbinds);
	}
	d["conn_count"] = connections.size();
	d["conns"] = rconns;

	Array rnode_paths;
	for (const NodePath &p : node_paths) {
		rnode_paths.push_back(p);
	}
	d["node_paths"] = rnode_paths;
	Array rid_paths;
	for (const Vector<int32_t> &p : id_paths) {
		rid_paths.push_back(PackedInt32Array(p));
	}
	d["id_paths"] = rid_paths;
	Array reditable;
	for (const NodePath &p : editable_instances) {
		reditable.push_back(p);
	}
	d["editable_instances"] = reditable;
	if (base_scene_idx >= 0) {
		d["base_scene"] = base_scene_idx;
	}
	d["version"] = 3;
	return d;
}

static NodePath path_element(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING) {
		return NodePath(String(p_value));
	}
	if (p_value.get_type() == Variant::NODE_PATH) {
		return p_value;
	}
	return NodePath();
}

bool SceneState::_check_tables() const {
	const int name_count = names.size();
	const int value_count = variants.size();
	const int node_count = nodes.size();
	auto ref_ok = [&](int32_t p_ref, bool p_allow_none) {
		if (p_ref < 0 || p_ref == PARENT_NOT_SAVED) {
			return p_allow_none;
		}
		if (p_ref & FLAG_REF_IS_PATH) {
			return (p_ref & ~(FLAG_REF_IS_PATH | FLAG_MASK)) == 0 && (p_ref & FLAG_MASK) < node_paths.size();
		}
		return p_ref < node_count;
	};
	for (int i = 0; i < node_count; i++) {
		const NodeEntry &n = nodes[i];
		ERR_FAIL_COND_V_MSG(n.type != TYPE_INSTANTIATED && (n.type < 0 || n.type >= name_count), false, vformat("Corrupt scene: node %d has class index %d of %d names.", i, n.type, name_count));
		ERR_FAIL_COND_V_MSG(n.name < 0 || n.name >= name_count, false, vformat("Corrupt scene: node %d has name index %d of %d names.", i, n.name, name_count));
		ERR_FAIL_COND_V_MSG(n.instance >= 0 && ((n.instance & ~(FLAG_INSTANCE_IS_PLACEHOLDER | FLAG_MASK)) != 0 || (n.instance & FLAG_MASK) >= value_count), false, vformat("Corrupt scene: node %d has instance index %d of %d values.", i, n.instance & FLAG_MASK, value_count));
		ERR_FAIL_COND_V_MSG(!ref_ok(n.parent, true) || (i > 0 && !(n.parent & FLAG_REF_IS_PATH) && n.parent >= i), false, vformat("Corrupt scene: node %d has parent reference %d.", i, n.parent));
		ERR_FAIL_COND_V_MSG(!ref_ok(n.owner, true), false, vformat("Corrupt scene: node %d has owner reference %d.", i, n.owner));
		for (const PropertyEntry &prop : n.properties) {
			ERR_FAIL_COND_V_MSG(prop.name < 0 || (prop.name & PROP_NAME_MASK) >= name_count || prop.value < 0 || prop.value >= value_count, false, vformat("Corrupt scene: node %d has a property with name index %d and value index %d.", i, prop.name & PROP_NAME_MASK, prop.value));
		}
		for (int32_t g : n.groups) {
			ERR_FAIL_COND_V_MSG(g < 0 || g >= name_count, false, vformat("Corrupt scene: node %d has group index %d of %d names.", i, g, name_count));
		}
	}
	for (int i = 0; i < connections.size(); i++) {
		const ConnectionEntry &c = connections[i];
		bool ok = ref_ok(c.from, false) && ref_ok(c.to, false) && c.signal >= 0 && c.signal < name_count && c.method >= 0 && c.method < name_count && c.unbinds >= 0;
		for (int32_t b : c.binds) {
			ok = ok && b >= 0 && b < value_count;
		}
		ERR_FAIL_COND_V_MSG(!ok, false, vformat("Corrupt scene: connection %d refers outside the scene's tables.", i));
	}
	ERR_FAIL_COND_V_MSG(base_scene_idx >= value_count, false, vformat("Corrupt scene: base scene index %d of %d values.", base_scene_idx, value_count));
	return true;
}

void SceneState::set_bundled_scene(const Dictionary &p_dictionary) {
	ERR_FAIL_COND(!p_dictionary.has("names"));
	ERR_FAIL_COND(!p_dictionary.has("variants"));
	ERR_FAIL_COND(!p_dictionary.has("node_count"));
	ERR_FAIL_COND(!p_dictionary.has("nodes"));
	ERR_FAIL_COND(!p_dictionary.has("conn_count"));
	ERR_FAIL_COND(!p_dictionary.has("conns"));

	int version = 1;
	if (p_dictionary.has("version")) {
		version = p_dictionary["version"];
	}
	ERR_FAIL_COND_MSG(version > 3, "Save format version too new.");

	const int node_count = p_dictionary["node_count"];
	const PackedInt32Array snodes = p_dictionary["nodes"];
	ERR_FAIL_COND(snodes.size() < node_count);
	const int conn_count = p_dictionary["conn_count"];
	const PackedInt32Array sconns = p_dictionary["conns"];
	ERR_FAIL_COND(sconns.size() < conn_count);
	// Counts from a file are outside input: the records are read into a
	// copy, and only a copy whose indices all hold replaces the tables.
	ERR_FAIL_COND_MSG(node_count < 0 || conn_count < 0, "Corrupt scene: negative node or connection count.");

	SceneState parsed;
	parsed.names = names;
	parsed.node_ids = node_ids;
	parsed.base_scene_idx = base_scene_idx;
	parsed.path = path;

	const PackedStringArray snames = p_dictionary["names"];
	if (!snames.is_empty()) {
		parsed.names.resize(snames.size());
		for (int i = 0; i < snames.size(); i++) {
			parsed.names.write[i] = StringName(snames[i]);
		}
	}
	const Array svariants = p_dictionary["variants"];
	parsed.variants.resize(svariants.size());
	for (int i = 0; i < svariants.size(); i++) {
		parsed.variants.write[i] = svariants[i];
	}

	const int32_t *r = snodes.ptr();
	const int word_count = snodes.size();
	int pos = 0;
	auto take = [&](int32_t &r_word) {
		if (pos >= word_count) {
			return false;
		}
		r_word = r[pos++];
		return true;
	};
	parsed.nodes.resize(node_count);
	for (int i = 0; i < node_count; i++) {
		NodeEntry &n = parsed.nodes.write[i];
		int32_t name_word = 0, prop_count = 0, group_count = 0;
		bool ok = take(n.parent) && take(n.owner) && take(n.type) && take(name_word) && take(n.instance) && take(prop_count);
		ERR_FAIL_COND_MSG(!ok || prop_count < 0 || prop_count > (word_count - pos) / 2, vformat("Corrupt scene: node record %d runs past the end of the node array.", i));
		n.name = int32_t(uint32_t(name_word) & 0x3FFFF);
		n.index = int32_t(uint32_t(name_word) >> 18) - 1;
		n.properties.resize(prop_count);
		for (int j = 0; j < prop_count; j++) {
			take(n.properties.write[j].name);
			take(n.properties.write[j].value);
		}
		ok = take(group_count);
		ERR_FAIL_COND_MSG(!ok || group_count < 0 || group_count > word_count - pos, vformat("Corrupt scene: node record %d runs past the end of the node array.", i));
		n.groups.resize(group_count);
		for (int j = 0; j < group_count; j++) {
			take(n.groups.write[j]);
		}
	}

	r = sconns.ptr();
	const int conn_words = sconns.size();
	pos = 0;
	auto ctake = [&](int32_t &r_word) {
		if (pos >= conn_words) {
			return false;
		}
		r_word = r[pos++];
		return true;
	};
	parsed.connections.resize(conn_count);
	for (int i = 0; i < conn_count; i++) {
		ConnectionEntry &c = parsed.connections.write[i];
		int32_t bind_count = 0;
		bool ok = ctake(c.from) && ctake(c.to) && ctake(c.signal) && ctake(c.method) && ctake(c.flags) && ctake(bind_count);
		ERR_FAIL_COND_MSG(!ok || bind_count < 0 || bind_count > conn_words - pos, vformat("Corrupt scene: connection record %d runs past the end of the connection array.", i));
		c.binds.resize(bind_count);
		for (int j = 0; j < bind_count; j++) {
			ctake(c.binds.write[j]);
		}
		if (version == 3) {
			ERR_FAIL_COND_MSG(!ctake(c.unbinds), vformat("Corrupt scene: connection record %d runs past the end of the connection array.", i));
		}
	}

	if (p_dictionary.has("node_ids")) {
		parsed.node_ids = PackedInt32Array(p_dictionary["node_ids"]);
	}
	const Array snode_paths = p_dictionary.get("node_paths", Array());
	for (int i = 0; i < snode_paths.size(); i++) {
		parsed.node_paths.push_back(path_element(snode_paths[i]));
	}
	if (p_dictionary.has("id_paths") && !parsed.node_ids.is_empty()) {
		const Array sid_paths = p_dictionary["id_paths"];
		for (int i = 0; i < sid_paths.size(); i++) {
			parsed.id_paths.push_back(PackedInt32Array(sid_paths[i]));
		}
	}
	if (p_dictionary.has("base_scene")) {
		parsed.base_scene_idx = p_dictionary["base_scene"];
	}
	const Array seditable = p_dictionary.get("editable_instances", Array());
	for (int i = 0; i < seditable.size(); i++) {
		parsed.editable_instances.push_back(path_element(seditable[i]));
	}

	if (!parsed._check_tables()) {
		return;
	}
	names = parsed.names;
	variants = parsed.variants;
	nodes = parsed.nodes;
	connections = parsed.connections;
	node_ids = parsed.node_ids;
	node_paths = parsed.node_paths;
	id_paths = parsed.id_paths;
	base_scene_idx = parsed.base_scene_idx;
	editable_instances = parsed.editable_instances;
}

void SceneState::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_path"), &SceneState::get_path);
	ClassDB::bind_method(D_METHOD("get_base_scene_state"), &SceneState::get_base_scene_state);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneState::get_node_count);
	ClassDB::bind_method(D_METHOD("get_node_type"), &SceneState::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name"), &SceneState::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_path"), &SceneState::get_node_path, false);
	ClassDB::bind_method(D_METHOD("get_node_owner_path"), &SceneState::get_node_owner_path);
	ClassDB::bind_method(D_METHOD("is_node_instance_placeholder"), &SceneState::is_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance_placeholder"), &SceneState::get_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance"), &SceneState::get_node_instance);
	ClassDB::bind_method(D_METHOD("get_node_index"), &SceneState::get_node_index);
	ClassDB::bind_method(D_METHOD("get_node_property_count"), &SceneState::get_node_property_count);
	ClassDB::bind_method(D_METHOD("get_node_property_name"), &SceneState::get_node_property_name);
	ClassDB::bind_method(D_METHOD("get_node_property_value"), &SceneState::get_node_property_value);
	ClassDB::bind_method(D_METHOD("get_connection_count"), &SceneState::get_connection_count);
	ClassDB::bind_method(D_METHOD("get_connection_source"), &SceneState::get_connection_source);
	ClassDB::bind_method(D_METHOD("get_connection_signal"), &SceneState::get_connection_signal);
	ClassDB::bind_method(D_METHOD("get_connection_target"), &SceneState::get_connection_target);
	ClassDB::bind_method(D_METHOD("get_connection_method"), &SceneState::get_connection_method);
	ClassDB::bind_method(D_METHOD("get_connection_flags"), &SceneState::get_connection_flags);
	ClassDB::bind_method(D_METHOD("get_connection_binds"), &SceneState::get_connection_binds);
	ClassDB::bind_method(D_METHOD("get_connection_unbinds"), &SceneState::get_connection_unbinds);
}

// --- PackedScene ---------------------------------------------------------------

void PackedScene::_bind_methods() {
	ClassDB::bind_method(D_METHOD("instantiate"), &PackedScene::instantiate, GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_method(D_METHOD("can_instantiate"), &PackedScene::can_instantiate);
	ClassDB::bind_method(D_METHOD("_set_bundled_scene"), &PackedScene::_set_bundled_scene);
	ClassDB::bind_method(D_METHOD("_get_bundled_scene"), &PackedScene::_get_bundled_scene);
	ClassDB::bind_method(D_METHOD("get_state"), &PackedScene::get_state);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::DICTIONARY, "_bundled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_bundled_scene", "_get_bundled_scene");
}

void PackedScene::set_path(const String &p_path, bool p_take_over) {
	state->set_path(p_path);
	Resource::set_path(p_path, p_take_over);
}

void PackedScene::set_path_cache(const String &p_path) {
	state->set_path(p_path);
	Resource::set_path_cache(p_path);
}

PackedScene::PackedScene() {
	state = Ref<SceneState>::instantiate();
}
