// What scripts see of the scene tree: its methods, properties, signals and
// group-call flags, in the order scripts list them.

#include "core/object/class_db.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

namespace {
bool is_num(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}
bool is_string(const Variant &p_value) {
	return p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
}
} // namespace

// Refuses the call with the report of the argument check that failed.
#define CHECK_GROUP_ARG(m_ok, m_text)                                                              \
	if (unlikely(!(m_ok))) {                                                                       \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_text "\" is true."); \
		return Variant();                                                                          \
	} else                                                                                         \
		((void)0)

Variant SceneTree::_call_group_flags_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	CHECK_GROUP_ARG(p_argcount >= 3, "p_argcount < 3");
	CHECK_GROUP_ARG(is_num(*p_args[0]), "!p_args[0]->is_num()");
	CHECK_GROUP_ARG(is_string(*p_args[1]), "!p_args[1]->is_string()");
	CHECK_GROUP_ARG(is_string(*p_args[2]), "!p_args[2]->is_string()");
	const int flags = int(p_args[0]->operator int64_t());
	call_group_flagsp(uint32_t(flags), *p_args[1], *p_args[2], p_args + 3, p_argcount - 3);
	return Variant();
}

Variant SceneTree::_call_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	CHECK_GROUP_ARG(p_argcount >= 2, "p_argcount < 2");
	CHECK_GROUP_ARG(is_string(*p_args[0]), "!p_args[0]->is_string()");
	CHECK_GROUP_ARG(is_string(*p_args[1]), "!p_args[1]->is_string()");
	call_group_flagsp(GROUP_CALL_DEFAULT, *p_args[0], *p_args[1], p_args + 2, p_argcount - 2);
	return Variant();
}

void SceneTree::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_root"), &SceneTree::get_root);
	ClassDB::bind_method(D_METHOD("has_group", "name"), &SceneTree::has_group);
	ClassDB::bind_method(D_METHOD("is_auto_accept_quit"), &SceneTree::is_auto_accept_quit);
	ClassDB::bind_method(D_METHOD("set_auto_accept_quit", "enabled"), &SceneTree::set_auto_accept_quit);
	ClassDB::bind_method(D_METHOD("is_quit_on_go_back"), &SceneTree::is_quit_on_go_back);
	ClassDB::bind_method(D_METHOD("set_quit_on_go_back", "enabled"), &SceneTree::set_quit_on_go_back);
	ClassDB::bind_method(D_METHOD("set_debug_collisions_hint", "enable"), &SceneTree::set_debug_collisions_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_collisions_hint"), &SceneTree::is_debugging_collisions_hint);
	ClassDB::bind_method(D_METHOD("set_debug_paths_hint", "enable"), &SceneTree::set_debug_paths_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_paths_hint"), &SceneTree::is_debugging_paths_hint);
	ClassDB::bind_method(D_METHOD("set_debug_navigation_hint", "enable"), &SceneTree::set_debug_navigation_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_navigation_hint"), &SceneTree::is_debugging_navigation_hint);
	ClassDB::bind_method(D_METHOD("set_edited_scene_root", "scene"), &SceneTree::set_edited_scene_root);
	ClassDB::bind_method(D_METHOD("get_edited_scene_root"), &SceneTree::get_edited_scene_root);
	ClassDB::bind_method(D_METHOD("set_pause", "enable"), &SceneTree::set_pause);
	ClassDB::bind_method(D_METHOD("is_paused"), &SceneTree::is_paused);
	ClassDB::bind_method(D_METHOD("create_timer", "time_sec", "process_always", "process_in_physics", "ignore_time_scale"), &SceneTree::create_timer, true, false, false);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneTree::get_node_count);
	ClassDB::bind_method(D_METHOD("get_frame"), &SceneTree::get_frame);
	ClassDB::bind_method(D_METHOD("quit", "exit_code"), &SceneTree::quit, 0);
	ClassDB::bind_method(D_METHOD("set_physics_interpolation_enabled", "enabled"), &SceneTree::set_physics_interpolation_enabled);
	ClassDB::bind_method(D_METHOD("is_physics_interpolation_enabled"), &SceneTree::is_physics_interpolation_enabled);
	ClassDB::bind_method(D_METHOD("queue_delete", "obj"), &SceneTree::queue_delete);

	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call_group_flags"), &SceneTree::_call_group_flags_bind, MethodInfo("call_group_flags", PropertyInfo(Variant::INT, "flags"), PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_method(D_METHOD("notify_group_flags", "call_flags", "group", "notification"), &SceneTree::notify_group_flags);
	ClassDB::bind_method(D_METHOD("set_group_flags", "call_flags", "group", "property", "value"), &SceneTree::set_group_flags);
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call_group"), &SceneTree::_call_group_bind, MethodInfo("call_group", PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_method(D_METHOD("notify_group", "group", "notification"), &SceneTree::notify_group);
	ClassDB::bind_method(D_METHOD("set_group", "group", "property", "value"), &SceneTree::set_group);
	ClassDB::bind_method(D_METHOD("get_nodes_in_group", "group"), &SceneTree::_get_nodes_in_group_bind);
	ClassDB::bind_method(D_METHOD("get_first_node_in_group", "group"), &SceneTree::get_first_node_in_group);
	ClassDB::bind_method(D_METHOD("get_node_count_in_group", "group"), &SceneTree::get_node_count_in_group);

	ClassDB::bind_method(D_METHOD("set_current_scene", "child_node"), &SceneTree::set_current_scene);
	ClassDB::bind_method(D_METHOD("get_current_scene"), &SceneTree::get_current_scene);
	ClassDB::bind_method(D_METHOD("change_scene_to_file", "path"), &SceneTree::change_scene_to_file);
	ClassDB::bind_method(D_METHOD("change_scene_to_node", "node"), &SceneTree::change_scene_to_node);
	ClassDB::bind_method(D_METHOD("reload_current_scene"), &SceneTree::reload_current_scene);
	ClassDB::bind_method(D_METHOD("unload_current_scene"), &SceneTree::unload_current_scene);

	ClassDB::bind_method(D_METHOD("set_multiplayer", "multiplayer", "root_path"), &SceneTree::set_multiplayer, NodePath());
	ClassDB::bind_method(D_METHOD("get_multiplayer", "for_path"), &SceneTree::get_multiplayer, NodePath());
	ClassDB::bind_method(D_METHOD("set_multiplayer_poll_enabled", "enabled"), &SceneTree::set_multiplayer_poll_enabled);
	ClassDB::bind_method(D_METHOD("is_multiplayer_poll_enabled"), &SceneTree::is_multiplayer_poll_enabled);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "auto_accept_quit"), "set_auto_accept_quit", "is_auto_accept_quit");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "quit_on_go_back"), "set_quit_on_go_back", "is_quit_on_go_back");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_collisions_hint"), "set_debug_collisions_hint", "is_debugging_collisions_hint");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_paths_hint"), "set_debug_paths_hint", "is_debugging_paths_hint");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_navigation_hint"), "set_debug_navigation_hint", "is_debugging_navigation_hint");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "paused"), "set_pause", "is_paused");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "edited_scene_root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_edited_scene_root", "get_edited_scene_root");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "current_scene", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_current_scene", "get_current_scene");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "", "get_root");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "multiplayer_poll"), "set_multiplayer_poll_enabled", "is_multiplayer_poll_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "physics_interpolation"), "set_physics_interpolation_enabled", "is_physics_interpolation_enabled");

	const PropertyInfo node_arg(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node");
	ClassDB::add_signal(cls, MethodInfo("tree_changed"));
	ClassDB::add_signal(cls, MethodInfo("scene_changed"));
	ClassDB::add_signal(cls, MethodInfo("tree_process_mode_changed"));
	ClassDB::add_signal(cls, MethodInfo("node_added", node_arg));
	ClassDB::add_signal(cls, MethodInfo("node_removed", node_arg));
	ClassDB::add_signal(cls, MethodInfo("node_renamed", node_arg));
	ClassDB::add_signal(cls, MethodInfo("node_configuration_warning_changed", node_arg));
	ClassDB::add_signal(cls, MethodInfo("process_frame"));
	ClassDB::add_signal(cls, MethodInfo("physics_frame"));

	ClassDB::bind_integer_constant(cls, StringName("GroupCallFlags"), StringName("GROUP_CALL_DEFAULT"), GROUP_CALL_DEFAULT);
	ClassDB::bind_integer_constant(cls, StringName("GroupCallFlags"), StringName("GROUP_CALL_REVERSE"), GROUP_CALL_REVERSE);
	ClassDB::bind_integer_constant(cls, StringName("GroupCallFlags"), StringName("GROUP_CALL_DEFERRED"), GROUP_CALL_DEFERRED);
	ClassDB::bind_integer_constant(cls, StringName("GroupCallFlags"), StringName("GROUP_CALL_UNIQUE"), GROUP_CALL_UNIQUE);
}
