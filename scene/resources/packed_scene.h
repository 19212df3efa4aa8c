#pragma once

// SceneState: the saved form of a node tree as index tables (names, values,
// node and connection records) that hold no live node. PackedScene: the
// resource around one scene state, stored whole as its `_bundled`
// dictionary, whose instantiate builds a live tree.

#include "core/io/resource.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

class Node;
class PackedScene;

class SceneState : public RefCounted {
	VNCLASS(SceneState, RefCounted);

public:
	enum {
		FLAG_MASK = 0xFFFFFF,
		FLAG_REF_IS_PATH = 0x40000000,
		FLAG_INSTANCE_IS_PLACEHOLDER = 0x40000000,
		FLAG_PROP_IS_NODE_PATH = 0x40000000,
		PROP_NAME_MASK = 0x3FFFFFFF,
		TYPE_INSTANTIATED = 0x7FFFFFFF,
		PARENT_NOT_SAVED = 0x7FFFFFFF,
	};

	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	struct PropertyEntry {
		int32_t name = 0;
		int32_t value = 0;
	};

	struct NodeEntry {
		int32_t parent = -1;
		int32_t owner = -1;
		int32_t type = 0;
		int32_t name = 0;
		int32_t instance = -1;
		int32_t index = -1;
		Vector<PropertyEntry> properties;
		Vector<int32_t> groups;
	};

	struct ConnectionEntry {
		int32_t from = 0;
		int32_t to = 0;
		int32_t signal = 0;
		int32_t method = 0;
		int32_t flags = 0;
		int32_t unbinds = 0;
		Vector<int32_t> binds;
	};

private:
	Vector<StringName> names;
	Vector<Variant> variants;
	Vector<NodePath> node_paths;
	Vector<Vector<int32_t>> id_paths;
	Vector<int32_t> node_ids;
	Vector<NodePath> editable_instances;
	int32_t base_scene_idx = -1;
	Vector<NodeEntry> nodes;
	Vector<ConnectionEntry> connections;
	String path;

	Node *_resolve_path_ref(Node *p_root, int32_t p_ref) const;
	// Every stored index inside its table, so instantiation reads nothing
	// outside them; the report names the first broken one.
	bool _check_tables() const;

protected:
	static void _bind_methods();

public:
	int add_name(const StringName &p_name);
	int add_value(const Variant &p_value);
	int add_node_path(const NodePath &p_path, const Vector<int32_t> &p_id_path = Vector<int32_t>());
	int add_node(int p_parent, int p_owner, int p_type, int p_name, int p_instance, int p_index, int p_unique_id = 0);
	void add_node_property(int p_node, int p_name, int p_value, bool p_deferred_node_path = false);
	void add_node_group(int p_node, int p_group);
	void set_base_scene(int p_idx);
	void add_connection(int p_from, int p_to, int p_signal, int p_method, int p_flags, int p_unbinds, const Vector<int> &p_binds);
	void add_editable_instance(const NodePath &p_path) { editable_instances.push_back(p_path); }
	void set_path(const String &p_path) { path = p_path; }
	String get_path() const { return path; }
	void clear();

	int get_node_count() const { return nodes.size(); }
	StringName get_node_type(int p_idx) const;
	StringName get_node_name(int p_idx) const;
	int get_node_index(int p_idx) const;
	bool is_node_instance_placeholder(int p_idx) const;
	Ref<PackedScene> get_node_instance(int p_idx) const;
	String get_node_instance_placeholder(int p_idx) const;
	Vector<StringName> get_node_groups(int p_idx) const;
	NodePath get_node_path(int p_idx, bool p_for_parent = false) const;
	NodePath get_node_owner_path(int p_idx) const;
	int get_node_unique_id(int p_idx) const;
	int get_node_property_count(int p_idx) const;
	StringName get_node_property_name(int p_idx, int p_prop) const;
	Variant get_node_property_value(int p_idx, int p_prop) const;
	Vector<String> get_node_deferred_nodepath_properties(int p_idx) const;

	int get_connection_count() const { return connections.size(); }
	NodePath get_connection_source(int p_idx) const;
	NodePath get_connection_target(int p_idx) const;
	StringName get_connection_signal(int p_idx) const;
	StringName get_connection_method(int p_idx) const;
	int get_connection_flags(int p_idx) const;
	int get_connection_unbinds(int p_idx) const;
	Array get_connection_binds(int p_idx) const;

	Vector<NodePath> get_editable_instances() const { return editable_instances; }
	Ref<SceneState> get_base_scene_state() const;

	Dictionary get_bundled_scene() const;
	void set_bundled_scene(const Dictionary &p_dictionary);

	// The root of a new tree the caller owns, or null after a report.
	Node *instantiate(GenEditState p_edit_state) const;
};

class PackedScene : public Resource {
	VNCLASS(PackedScene, Resource);
	RES_BASE_EXTENSION("scn");

	Ref<SceneState> state;

	void _set_bundled_scene(const Dictionary &p_dictionary) { state->set_bundled_scene(p_dictionary); }
	Dictionary _get_bundled_scene() const { return state->get_bundled_scene(); }

protected:
	static void _bind_methods();

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	Ref<SceneState> get_state() const { return state; }
	bool can_instantiate() const { return state->get_node_count() > 0; }
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;

	void reset_state() override { state->clear(); }
	void set_path(const String &p_path, bool p_take_over = false) override;
	void set_path_cache(const String &p_path) override;

	PackedScene();
};
