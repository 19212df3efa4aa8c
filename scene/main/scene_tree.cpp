#include "scene/main/scene_tree.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/templates/singleton_slot.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/node_errors.h"
#include "scene/main/window.h"

SceneTree *SceneTree::singleton = nullptr;
bool SceneTree::physics_interpolation = false;
bool SceneTree::physics_interpolation_in_project = false;

namespace {
// The settings the tree defines, in definition order.
struct TreeSetting {
	const char *name;
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
	bool basic;
};

const char *const SHADOW_SUBDIV_HINT = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";

Variant tree_setting_default(int p_index) {
	switch (p_index) {
	case 0:
		return Color(0.0, 0.6, 0.7, 0.42);
	case 1:
		return Color(1.0, 0.2, 0.1, 0.8);
	case 2:
		return Color(0.1, 1.0, 0.7, 0.4);
	case 3:
		return 2.0;
	case 4:
		return 10000;
	case 5:
		return true;
	case 11:
		return 1.0;
	case 15:
	case 24:
		return String();
	case 16:
		return 4096;
	case 17:
		return 2048;
	case 18:
	case 19:
		return 2;
	case 20:
		return 3;
	case 21:
		return 4;
	case 22:
	case 23:
		return 1;
	case 25:
		return true;
	case 8:
	case 14:
		return 0;
	default:
		return false;
	}
}

const TreeSetting TREE_SETTINGS[] = {
    {"debug/shapes/collision/shape_color", Variant::COLOR, PROPERTY_HINT_NONE, "", false},
    {"debug/shapes/collision/contact_color", Variant::COLOR, PROPERTY_HINT_NONE, "", false},
    {"debug/shapes/paths/geometry_color", Variant::COLOR, PROPERTY_HINT_NONE, "", false},
    {"debug/shapes/paths/geometry_width", Variant::FLOAT, PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater", false},
    {"debug/shapes/collision/max_contacts_displayed", Variant::INT, PROPERTY_HINT_RANGE, "0,20000,1", false},
    {"debug/shapes/collision/draw_2d_outlines", Variant::BOOL, PROPERTY_HINT_NONE, "", false},
    {"physics/common/physics_interpolation", Variant::BOOL, PROPERTY_HINT_NONE, "", false},
    {"rendering/viewport/transparent_background", Variant::BOOL, PROPERTY_HINT_NONE, "", false},
    {"rendering/anti_aliasing/quality/screen_space_aa", Variant::INT, PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast),SMAA (Average)", true},
    {"rendering/anti_aliasing/quality/use_taa", Variant::BOOL, PROPERTY_HINT_NONE, "", true},
    {"rendering/occlusion_culling/use_occlusion_culling", Variant::BOOL, PROPERTY_HINT_NONE, "", false},
    {"rendering/mesh_lod/lod_change/threshold_pixels", Variant::FLOAT, PROPERTY_HINT_RANGE, "0,1024,0.1", false},
    {"rendering/2d/snap/snap_2d_transforms_to_pixel", Variant::BOOL, PROPERTY_HINT_NONE, "", true},
    {"rendering/2d/snap/snap_2d_vertices_to_pixel", Variant::BOOL, PROPERTY_HINT_NONE, "", false},
    {"rendering/vrs/mode", Variant::INT, PROPERTY_HINT_ENUM, "Disabled,Texture,XR", false},
    {"rendering/vrs/texture", Variant::STRING, PROPERTY_HINT_FILE, "*.bmp,*.png,*.tga,*.webp", false},
    {"rendering/lights_and_shadows/positional_shadow/atlas_size", Variant::INT, PROPERTY_HINT_RANGE, "256,16384", false},
    {"rendering/lights_and_shadows/positional_shadow/atlas_size.mobile", Variant::INT, PROPERTY_HINT_NONE, "", false},
    {"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_0_subdiv", Variant::INT, PROPERTY_HINT_ENUM, SHADOW_SUBDIV_HINT, false},
    {"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_1_subdiv", Variant::INT, PROPERTY_HINT_ENUM, SHADOW_SUBDIV_HINT, false},
    {"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_2_subdiv", Variant::INT, PROPERTY_HINT_ENUM, SHADOW_SUBDIV_HINT, false},
    {"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv", Variant::INT, PROPERTY_HINT_ENUM, SHADOW_SUBDIV_HINT, false},
    {"rendering/2d/sdf/oversize", Variant::INT, PROPERTY_HINT_ENUM, "100%,120%,150%,200%", false},
    {"rendering/2d/sdf/scale", Variant::INT, PROPERTY_HINT_ENUM, "100%,50%,25%", false},
    {"rendering/environment/defaults/default_environment", Variant::STRING, PROPERTY_HINT_FILE, "", false},
    {"physics/common/enable_object_picking", Variant::BOOL, PROPERTY_HINT_NONE, "", false},
};
constexpr int TREE_SETTING_COUNT = int(sizeof(TREE_SETTINGS) / sizeof(TREE_SETTINGS[0]));
static_assert(TREE_SETTING_COUNT == 26);
} // namespace

SceneTree::SceneTree() {
	if (singleton == nullptr) {
		singleton = this;
	}
	Variant values[TREE_SETTING_COUNT];
	if (ProjectSettings::get_singleton()) {
		for (int i = 0; i < TREE_SETTING_COUNT; i++) {
			const TreeSetting &s = TREE_SETTINGS[i];
			PropertyInfo info(s.type, s.name, s.hint, s.hint_string);
			values[i] = s.hint == PROPERTY_HINT_NONE ? define_setting(s.name, tree_setting_default(i), false, false, s.basic) : define_setting(info, tree_setting_default(i), false, false, s.basic);
		}
		accessibility_updates_per_second = uint64_t(int64_t(GLOBAL_GET("accessibility/general/updates_per_second")));
	} else {
		for (int i = 0; i < TREE_SETTING_COUNT; i++) {
			values[i] = tree_setting_default(i);
		}
	}

	root = memnew(Window);
	root->set_name("root");
	// The root cannot inherit its modes from anyone.
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	bool auto_translate = true;
	if (ProjectSettings::get_singleton() && ProjectSettings::get_singleton()->has_setting("internationalization/rendering/root_node_auto_translate")) {
		auto_translate = GLOBAL_GET("internationalization/rendering/root_node_auto_translate");
	}
	root->set_auto_translate_mode(auto_translate ? Node::AUTO_TRANSLATE_MODE_ALWAYS : Node::AUTO_TRANSLATE_MODE_DISABLED);
	root->set_physics_object_picking(values[25]);

	set_physics_interpolation_enabled(values[6]);

	set_multiplayer(MultiplayerAPI::create_default_interface());

	root->connect(SNAME("close_requested"), callable_mp(this, &SceneTree::_on_root_close_requested));
	root->connect(SNAME("go_back_requested"), callable_mp(this, &SceneTree::_on_root_go_back_requested));

	process_group_list.push_back(&default_process_group);
}

SceneTree::~SceneTree() {
	if (previous_scene_id.is_valid()) {
		if (Node *node = Object::cast_to<Node>(ObjectDB::get_instance(previous_scene_id))) {
			memdelete(node);
		}
		previous_scene_id = ObjectID();
	}
	if (pending_scene_id.is_valid()) {
		if (Node *node = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene_id))) {
			memdelete(node);
		}
		pending_scene_id = ObjectID();
	}
	if (root) {
		if (root->is_inside_tree()) {
			root->_set_tree(nullptr);
			emit_signal(SNAME("tree_changed"));
		}
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
	}
	for (SceneTreeProcessGroup *pg : process_group_list) {
		if (pg != &default_process_group) {
			memdelete(pg);
		}
	}
	process_group_list.clear();
	custom_multiplayers.clear();
	multiplayer.unref();
	timers.clear();
	singleton_clear(singleton, this);
}

void SceneTree::finalize() {
	_flush_delete_queue();
	_flush_ugc();
	if (root) {
		if (root->is_inside_tree()) {
			root->_set_tree(nullptr);
			emit_signal(SNAME("tree_changed"));
		}
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
		_flush_delete_queue();
	}
	MainLoop::finalize();
	for (Ref<SceneTreeTimer> &timer : timers) {
		timer->release_connections();
	}
	timers.clear();
}

void SceneTree::_on_root_close_requested() {
	if (auto_accept_quit) {
		quit_requested = true;
	}
}

void SceneTree::_on_root_go_back_requested() {
	if (quit_on_go_back) {
		quit_requested = true;
	}
}

void SceneTree::_notification(int p_what) {
	if (p_what >= MainLoop::NOTIFICATION_OS_MEMORY_WARNING && p_what <= MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT && root) {
		root->propagate_notification(p_what);
	}
}

void SceneTree::set_physics_interpolation_enabled(bool p_enabled) {
	physics_interpolation_in_project = p_enabled;
	if (p_enabled == physics_interpolation) {
		return;
	}
	physics_interpolation = p_enabled;
	if (root && p_enabled && root->is_inside_tree()) {
		root->propagate_notification(Node::NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

// --- Node bookkeeping ------------------------------------------------------------------

void SceneTree::node_added(Node *p_node) {
	emit_signal(SNAME("node_added"), p_node);
}

void SceneTree::node_removed(Node *p_node) {
	if (current_scene == p_node) {
		current_scene = nullptr;
	}
	emit_signal(SNAME("node_removed"), p_node);
	MutexLock lock(tree_mutex);
	if (group_call_lock) {
		nodes_removed_during_group_call[p_node] = true;
	}
}

void SceneTree::node_renamed(Node *p_node) {
	emit_signal(SNAME("node_renamed"), p_node);
}

// --- Current scene ---------------------------------------------------------------------

void SceneTree::set_current_scene(Node *p_scene) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing scene can only be done from the main thread.");
	ERR_FAIL_COND(p_scene && p_scene->get_parent() != root);
	current_scene = p_scene;
}

void SceneTree::add_current_scene(Node *p_current) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Adding a current scene can only be done from the main thread.");
	current_scene = p_current;
	root->add_child(p_current);
}

Error SceneTree::change_scene_to_node(Node *p_node) {
	// Two-phase: the old scene leaves now, the new one enters at the next
	// scene-change point of a process step.
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	ERR_FAIL_NULL_REQUIRED_V_MSG(p_node, "rp_node", ERR_INVALID_PARAMETER, "Can't change to a null node. Use unload_current_scene() if you wish to unload it.");
	ERR_FAIL_COND_V_MSG(p_node->is_inside_tree(), ERR_UNCONFIGURED, "The new scene node can't already be inside scene tree.");

	if (pending_scene_id.is_valid()) {
		if (Node *pending = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene_id))) {
			queue_delete(pending);
		}
		pending_scene_id = ObjectID();
	}
	if (current_scene) {
		previous_scene_id = current_scene->get_instance_id();
		root->remove_child(current_scene);
	}
	pending_scene_id = p_node->get_instance_id();
	return OK;
}

Error SceneTree::reload_current_scene() {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Reloading scene can only be done from the main thread.");
	ERR_FAIL_NULL_V(current_scene, ERR_UNCONFIGURED);
	return change_scene_to_file(current_scene->get_scene_file_path());
}

void SceneTree::unload_current_scene() {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Unloading the current scene can only be done from the main thread.");
	if (current_scene) {
		memdelete(current_scene);
		current_scene = nullptr;
	}
}

void SceneTree::_flush_scene_change() {
	if (previous_scene_id.is_valid()) {
		if (Node *previous = Object::cast_to<Node>(ObjectDB::get_instance(previous_scene_id))) {
			memdelete(previous);
		}
		previous_scene_id = ObjectID();
	}
	Node *pending = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene_id));
	if (pending) {
		current_scene = pending;
		pending_scene_id = ObjectID();
		root->add_child(pending);
		emit_signal(SNAME("scene_changed"));
	} else {
		current_scene = nullptr;
		pending_scene_id = ObjectID();
		ERR_PRINT("Scene instance has been freed before becoming the current scene. No current scene is set.");
	}
}

// --- Multiplayer ---------------------------------------------------------------------------

void SceneTree::set_multiplayer(const Ref<MultiplayerAPI> &p_multiplayer, const NodePath &p_root_path) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	if (p_root_path.is_empty()) {
		ERR_FAIL_COND(p_multiplayer.is_null());
		const NodePath path = NodePath("/" + String(root->get_name()));
		if (multiplayer.is_valid()) {
			multiplayer->object_configuration_remove(nullptr, path);
		}
		multiplayer = p_multiplayer;
		multiplayer->object_configuration_add(nullptr, path);
		return;
	}
	if (Ref<MultiplayerAPI> *existing = custom_multiplayers.getptr(p_root_path)) {
		(*existing)->object_configuration_remove(nullptr, p_root_path);
	} else {
		if (p_multiplayer.is_null()) {
			return;
		}
		for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &E : custom_multiplayers) {
			const NodePath &configured = E.key;
			bool valid = configured.get_name_count() <= p_root_path.get_name_count();
			for (int i = 0; valid && i < configured.get_name_count(); i++) {
				valid = configured.get_name(i) == p_root_path.get_name(i);
			}
			ERR_FAIL_COND_MSG(valid, "Multiplayer is already configured for a parent of this path: '" + String(p_root_path) + "' in '" + String(configured) + "'.");
		}
	}
	if (p_multiplayer.is_valid()) {
		custom_multiplayers[p_root_path] = p_multiplayer;
		p_multiplayer->object_configuration_add(nullptr, p_root_path);
	} else {
		custom_multiplayers.erase(p_root_path);
	}
}

Ref<MultiplayerAPI> SceneTree::get_multiplayer(const NodePath &p_for_path) const {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), Ref<MultiplayerAPI>(), "Multiplayer can only be manipulated from the main thread.");
	if (p_for_path.is_empty()) {
		return multiplayer;
	}
	const int names = p_for_path.get_name_count();
	for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &E : custom_multiplayers) {
		const int count = E.key.get_name_count();
		if (count > names) {
			continue;
		}
		bool covers = true;
		for (int i = 0; covers && i < count; i++) {
			covers = E.key.get_name(i) == p_for_path.get_name(i);
		}
		if (covers) {
			return E.value;
		}
	}
	return multiplayer;
}

void SceneTree::set_multiplayer_poll_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	multiplayer_poll = p_enabled;
}

void SceneTree::_poll_multiplayer() {
	if (!multiplayer_poll) {
		return;
	}
	if (multiplayer.is_valid()) {
		multiplayer->poll();
	}
	for (KeyValue<NodePath, Ref<MultiplayerAPI>> &E : custom_multiplayers) {
		E.value->poll();
	}
}
