#include "scene/resources/packed_scene.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/callable.h"
#include "scene/main/node.h"

namespace {

// Marks a connection as made by instantiation rather than by code.
constexpr uint32_t CONNECT_INSTANTIATED = 32;

struct DeferredPathAssignment {
	ObjectID id;
	StringName property;
	Variant value;
};

// One call's scene-local copies: scene root -> source resource -> copy.
typedef HashMap<Node *, Resource::RemapTable> LocalResourceCaches;

Node *local_scene_root(Node *p_node, int p_index, Node *p_root) {
	if (p_index == 0 || !p_node->get_scene_file_path().is_empty()) {
		return p_node;
	}
	if (p_node->get_owner()) {
		return p_node->get_owner();
	}
	return p_root;
}

Variant make_local_value(const Variant &p_value, LocalResourceCaches &r_caches, Node *p_node, int p_index, Node *p_root) {
	Resource *res = Object::cast_to<Resource>(p_value.get_validated_object());
	if (!res || !res->is_local_to_scene()) {
		return p_value;
	}
	Node *scene_root = local_scene_root(p_node, p_index, p_root ? p_root : p_node);
	if (!r_caches.has(scene_root)) {
		r_caches.insert(scene_root, Resource::RemapTable());
	}
	Resource::RemapTable &cache = r_caches[scene_root];
	if (const Resource::RemapEntry *entry = cache.getptr(res)) {
		return entry->copy;
	}
	Ref<Resource> copy = res->duplicate_for_scene(scene_root, cache);
	cache.insert(res, {Ref<Resource>(res), copy});
	return copy;
}

NodePath path_of(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING) {
		return NodePath(String(p_value));
	}
	if (p_value.get_type() == Variant::NODE_PATH) {
		return p_value;
	}
	return NodePath();
}

void resolve_deferred(const Vector<DeferredPathAssignment> &p_deferred) {
	for (const DeferredPathAssignment &d : p_deferred) {
		Node *base = Object::cast_to<Node>(ObjectDB::get_instance(d.id));
		ERR_CONTINUE_MSG(!base, vformat("Failed to set deferred property '%s' as the base node disappeared.", d.property));
		if (d.value.get_type() == Variant::ARRAY) {
			bool valid = false;
			Variant current = base->get(d.property, &valid);
			ERR_CONTINUE_MSG(!valid, vformat("Failed to get property '%s' from node '%s'.", d.property, base->get_name()));
			Array stored = d.value;
			Array result = Array(current).duplicate();
			result.resize(stored.size());
			for (int i = 0; i < stored.size(); i++) {
				result[i] = base->get_node_or_null(path_of(stored[i]));
			}
			base->set(d.property, result);
		} else {
			base->set(d.property, base->get_node_or_null(path_of(d.value)));
		}
	}
}

// Frees a partly built tree: the root with everything attached to it, and
// every node made but not attached.
void free_partial(Node *p_root, const Vector<Node *> &p_made) {
	for (Node *node : p_made) {
		if (node && node != p_root && !node->get_parent()) {
			memdelete(node);
		}
	}
	if (p_root) {
		memdelete(p_root);
	}
}

} // namespace

Node *SceneState::_resolve_path_ref(Node *p_root, int32_t p_ref) const {
	const int idx = p_ref & FLAG_MASK;
	if (!p_root || idx >= node_paths.size()) {
		return nullptr;
	}
	return p_root->get_node_or_null(node_paths[idx]);
}

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	(void)p_edit_state;
	const int nc = nodes.size();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));
	// The cheap checks again: a state built through the building operations
	// was never read through the dictionary's validation.
	if (!_check_tables()) {
		return nullptr;
	}

	Vector<Node *> made;
	made.resize(nc);
	for (int i = 0; i < nc; i++) {
		made.write[i] = nullptr;
	}
	Vector<Node *> strays;
	Vector<DeferredPathAssignment> deferred;
	LocalResourceCaches caches;
	Node *root = nullptr;

#define FAIL_INSTANTIATE()        \
	{                             \
		free_partial(root, made); \
		for (Node * s : strays) { \
			memdelete(s);         \
		}                         \
		return nullptr;           \
	}

	for (int i = 0; i < nc; i++) {
		const NodeEntry &n = nodes[i];
		Node *parent = nullptr;
		if (i > 0) {
			if (n.parent == -1) {
				ERR_PRINT(vformat("Invalid scene: node %s does not specify its parent node.", names[n.name]));
				FAIL_INSTANTIATE();
			}
			if (n.parent & FLAG_REF_IS_PATH) {
				parent = _resolve_path_ref(root, n.parent);
			} else if (n.parent >= 0) {
				parent = made[n.parent & FLAG_MASK];
			}
		} else {
			if (n.parent != -1) {
				ERR_PRINT(vformat("Invalid scene: root node %s cannot specify a parent node.", names[n.name]));
				FAIL_INSTANTIATE();
			}
			if (n.type == TYPE_INSTANTIATED && base_scene_idx < 0) {
				ERR_PRINT(vformat("Invalid scene: root node %s in an instance, but there's no base scene.", names[n.name]));
				FAIL_INSTANTIATE();
			}
		}

		Node *node = nullptr;
		bool attach = true;
		if (i == 0 && base_scene_idx >= 0) {
			Ref<PackedScene> base = Ref<PackedScene>(Object::cast_to<PackedScene>(variants[base_scene_idx].get_validated_object()));
			if (base.is_null()) {
				ERR_PRINT("Invalid scene: the base scene is missing.");
				FAIL_INSTANTIATE();
			}
			node = base->instantiate();
			if (!node) {
				ERR_PRINT("Parameter \"node\" is null.");
				FAIL_INSTANTIATE();
			}
		} else if (n.instance >= 0 && (n.instance & FLAG_INSTANCE_IS_PLACEHOLDER)) {
			// Instance placeholders come with the placeholder node; a plain
			// node keeps the saved name and what is stored for it.
			node = memnew(Node);
		} else if (n.instance >= 0) {
			Ref<PackedScene> sdata = Ref<PackedScene>(Object::cast_to<PackedScene>(variants[n.instance & FLAG_MASK].get_validated_object()));
			if (sdata.is_null()) {
				ERR_PRINT("Scene instance is missing.");
				FAIL_INSTANTIATE();
			}
			node = sdata->instantiate();
			if (!node) {
				ERR_PRINT(vformat("Failed to load scene dependency: \"%s\". Make sure the required scene is valid.", sdata->get_path()));
				FAIL_INSTANTIATE();
			}
		} else if (n.type == TYPE_INSTANTIATED) {
			if (!parent) {
				continue;
			}
			node = parent->get_node_or_null(NodePath(String(names[n.name])));
			if (!node) {
				continue;
			}
			attach = false;
		} else {
			// Only a Node class is constructed: other classes' constructors
			// (servers, the scene tree) have effects a file must not start.
			const StringName type = names[n.type];
			Object *obj = ClassDB::is_parent_class(type, "Node") ? ClassDB::instantiate(type) : nullptr;
			node = Object::cast_to<Node>(obj);
			if (!node) {
				if (obj) {
					memdelete(obj);
				}
				WARN_PRINT(vformat("Node %s of type %s cannot be created. A placeholder will be created instead.", names[n.name], type));
				node = memnew(Node);
			}
		}
		if (i == 0) {
			root = node;
		}
		if (i < node_ids.size() && node_ids[i] != 0) {
			// Unique ids live in the scene state until nodes carry them.
		}

		for (const PropertyEntry &prop : n.properties) {
			const StringName prop_name = names[prop.name & PROP_NAME_MASK];
			const Variant &stored = variants[prop.value];
			if (prop.name & FLAG_PROP_IS_NODE_PATH) {
				deferred.push_back({node->get_instance_id(), prop_name, stored});
				continue;
			}
			Variant value = stored;
			if (value.get_type() == Variant::OBJECT) {
				value = make_local_value(value, caches, node, i, root);
			} else if (value.get_type() == Variant::ARRAY) {
				Array copy = Array(value).duplicate();
				for (int k = 0; k < copy.size(); k++) {
					if (copy[k].get_type() == Variant::OBJECT) {
						copy[k] = make_local_value(copy[k], caches, node, i, root);
					}
				}
				value = copy;
			} else if (value.get_type() == Variant::DICTIONARY) {
				value = Dictionary(value).duplicate();
			}
			node->set(prop_name, value);
		}

		for (int32_t g : n.groups) {
			node->add_to_group(names[g], true);
		}

		if (i > 0 && attach) {
			if (parent) {
				const StringName wanted = names[n.name];
				if (parent->has_node(NodePath(String(wanted)))) {
					// A damaged file names two siblings alike: the second is
					// renamed as add_child would, never put over the first.
					WARN_PRINT(vformat("Node name \"%s\" is used twice under \"%s\"; the later node is renamed.", wanted, parent->get_name()));
					node->set_name(wanted);
					parent->add_child(node, true);
				} else {
					node->set_name(wanted);
					parent->add_child(node);
				}
				if (n.index >= 0 && n.index < parent->get_child_count() - 1) {
					parent->move_child(node, n.index);
				}
			} else {
				strays.push_back(node);
			}
		} else if (i == 0) {
			node->set_name(names[n.name]);
		}

		if (n.owner >= 0 && n.owner != PARENT_NOT_SAVED) {
			Node *owner = (n.owner & FLAG_REF_IS_PATH) ? _resolve_path_ref(root, n.owner) : made[n.owner & FLAG_MASK];
			if (owner && owner != node && owner->is_ancestor_of(node) && !node->get_owner()) {
				node->set_owner(owner);
			}
		}
		node->remove_meta("_edit_pinned_properties_");
		made.write[i] = node;
	}

	resolve_deferred(deferred);
	for (KeyValue<Node *, Resource::RemapTable> &scene : caches) {
		for (KeyValue<Resource *, Resource::RemapEntry> &entry : scene.value) {
			if (entry.value.copy.is_valid()) {
				entry.value.copy->setup_local_to_scene();
			}
		}
	}

	for (const ConnectionEntry &c : connections) {
		Node *from = (c.from & FLAG_REF_IS_PATH) ? _resolve_path_ref(root, c.from) : made[c.from & FLAG_MASK];
		Node *to = (c.to & FLAG_REF_IS_PATH) ? _resolve_path_ref(root, c.to) : made[c.to & FLAG_MASK];
		if (!from || !to) {
			continue;
		}
		Callable callable(to, names[c.method]);
		if (!c.binds.is_empty()) {
			Array binds;
			for (int32_t b : c.binds) {
				binds.push_back(variants[b]);
			}
			callable = callable.bindv(binds);
		}
		if (c.unbinds > 0) {
			callable = callable.unbind(c.unbinds);
		}
		from->connect(names[c.signal], callable, c.flags | Object::CONNECT_PERSIST | CONNECT_INSTANTIATED);
	}

	for (Node *stray : strays) {
		memdelete(stray);
	}
	for (const NodePath &editable : editable_instances) {
		if (Node *target = root->get_node_or_null(editable)) {
			root->set_editable_instance(target, true);
		}
	}
#undef FAIL_INSTANTIATE
	return root;
}

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	ERR_FAIL_COND_V_MSG(p_edit_state != GEN_EDIT_STATE_DISABLED, nullptr, "Edit state is only for editors, does not work without tools compiled.");
	Node *root = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
	if (!root) {
		return nullptr;
	}
	if (!is_built_in()) {
		root->set_scene_file_path(get_path());
	}
	root->notification(Node::NOTIFICATION_SCENE_INSTANTIATED);
	return root;
}
