// Node: what scripts see of the class (methods, constants, signals and
// properties), kept apart so the bind templates are instantiated once.

#include "scene/main/node.h"

#include "core/object/class_db.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"

void Node::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_sibling", "sibling", "force_readable_name"), &Node::add_sibling, false);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Node::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Node::get_name);
	ClassDB::bind_method(D_METHOD("add_child", "node", "force_readable_name", "internal"), &Node::add_child, false, 0);
	ClassDB::bind_method(D_METHOD("remove_child", "node"), &Node::remove_child);
	ClassDB::bind_method(D_METHOD("reparent", "new_parent", "keep_global_transform"), &Node::reparent, true);
	ClassDB::bind_method(D_METHOD("get_child_count", "include_internal"), &Node::get_child_count, false);
	ClassDB::bind_method(D_METHOD("get_children", "include_internal"), &Node::_get_children_bind, false);
	ClassDB::bind_method(D_METHOD("get_child", "idx", "include_internal"), &Node::get_child, false);
	ClassDB::bind_method(D_METHOD("has_node", "path"), &Node::has_node);
	ClassDB::bind_method(D_METHOD("get_node", "path"), &Node::get_node);
	ClassDB::bind_method(D_METHOD("get_node_or_null", "path"), &Node::get_node_or_null);
	ClassDB::bind_method(D_METHOD("get_parent"), &Node::get_parent);
	ClassDB::bind_method(D_METHOD("find_child", "pattern", "recursive", "owned"), &Node::find_child, true, true);
	ClassDB::bind_method(D_METHOD("find_children", "pattern", "type", "recursive", "owned"), &Node::find_children, "", true, true);
	ClassDB::bind_method(D_METHOD("find_parent", "pattern"), &Node::find_parent);
	ClassDB::bind_method(D_METHOD("is_inside_tree"), &Node::is_inside_tree);
	ClassDB::bind_method(D_METHOD("is_part_of_edited_scene"), &Node::is_part_of_edited_scene);
	ClassDB::bind_method(D_METHOD("is_ancestor_of", "node"), &Node::is_ancestor_of);
	ClassDB::bind_method(D_METHOD("is_greater_than", "node"), &Node::is_greater_than);
	ClassDB::bind_method(D_METHOD("get_path"), &Node::get_path);
	ClassDB::bind_method(D_METHOD("get_path_to", "node", "use_unique_path"), &Node::get_path_to, false);
	ClassDB::bind_method(D_METHOD("add_to_group", "group", "persistent"), &Node::add_to_group, false);
	ClassDB::bind_method(D_METHOD("remove_from_group", "group"), &Node::remove_from_group);
	ClassDB::bind_method(D_METHOD("is_in_group", "group"), &Node::is_in_group);
	ClassDB::bind_method(D_METHOD("move_child", "child_node", "to_index"), &Node::move_child);
	ClassDB::bind_method(D_METHOD("get_groups"), &Node::_get_groups_bind);
	ClassDB::bind_method(D_METHOD("set_owner", "owner"), &Node::set_owner);
	ClassDB::bind_method(D_METHOD("get_owner"), &Node::get_owner);
	ClassDB::bind_method(D_METHOD("get_index", "include_internal"), &Node::get_index, false);
	ClassDB::bind_method(D_METHOD("print_tree"), &Node::print_tree);
	ClassDB::bind_method(D_METHOD("print_tree_pretty"), &Node::print_tree_pretty);
	ClassDB::bind_method(D_METHOD("get_tree_string"), &Node::get_tree_string);
	ClassDB::bind_method(D_METHOD("get_tree_string_pretty"), &Node::get_tree_string_pretty);
	ClassDB::bind_method(D_METHOD("set_scene_file_path", "scene_file_path"), &Node::set_scene_file_path);
	ClassDB::bind_method(D_METHOD("get_scene_file_path"), &Node::get_scene_file_path);
	ClassDB::bind_method(D_METHOD("propagate_notification", "what"), &Node::propagate_notification);
	ClassDB::bind_method(D_METHOD("propagate_call", "method", "args", "parent_first"), &Node::propagate_call, Array(), false);
	ClassDB::bind_method(D_METHOD("set_physics_process", "enable"), &Node::set_physics_process);
	ClassDB::bind_method(D_METHOD("get_physics_process_delta_time"), &Node::get_physics_process_delta_time);
	ClassDB::bind_method(D_METHOD("is_physics_processing"), &Node::is_physics_processing);
	ClassDB::bind_method(D_METHOD("get_process_delta_time"), &Node::get_process_delta_time);
	ClassDB::bind_method(D_METHOD("set_process", "enable"), &Node::set_process);
	ClassDB::bind_method(D_METHOD("set_process_priority", "priority"), &Node::set_process_priority);
	ClassDB::bind_method(D_METHOD("get_process_priority"), &Node::get_process_priority);
	ClassDB::bind_method(D_METHOD("set_physics_process_priority", "priority"), &Node::set_physics_process_priority);
	ClassDB::bind_method(D_METHOD("get_physics_process_priority"), &Node::get_physics_process_priority);
	ClassDB::bind_method(D_METHOD("is_processing"), &Node::is_processing);
	ClassDB::bind_method(D_METHOD("set_process_input", "enable"), &Node::set_process_input);
	ClassDB::bind_method(D_METHOD("is_processing_input"), &Node::is_processing_input);
	ClassDB::bind_method(D_METHOD("set_process_shortcut_input", "enable"), &Node::set_process_shortcut_input);
	ClassDB::bind_method(D_METHOD("is_processing_shortcut_input"), &Node::is_processing_shortcut_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_input", "enable"), &Node::set_process_unhandled_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_input"), &Node::is_processing_unhandled_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_key_input", "enable"), &Node::set_process_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_key_input"), &Node::is_processing_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("set_process_mode", "mode"), &Node::set_process_mode);
	ClassDB::bind_method(D_METHOD("get_process_mode"), &Node::get_process_mode);
	ClassDB::bind_method(D_METHOD("can_process"), &Node::can_process);
	ClassDB::bind_method(D_METHOD("set_process_thread_group", "mode"), &Node::set_process_thread_group);
	ClassDB::bind_method(D_METHOD("get_process_thread_group"), &Node::get_process_thread_group);
	ClassDB::bind_method(D_METHOD("set_process_thread_messages", "flags"), &Node::set_process_thread_messages);
	ClassDB::bind_method(D_METHOD("get_process_thread_messages"), &Node::get_process_thread_messages);
	ClassDB::bind_method(D_METHOD("set_process_thread_group_order", "order"), &Node::set_process_thread_group_order);
	ClassDB::bind_method(D_METHOD("get_process_thread_group_order"), &Node::get_process_thread_group_order);
	ClassDB::bind_method(D_METHOD("set_display_folded", "fold"), &Node::set_display_folded);
	ClassDB::bind_method(D_METHOD("is_displayed_folded"), &Node::is_displayed_folded);
	ClassDB::bind_method(D_METHOD("set_process_internal", "enable"), &Node::set_process_internal);
	ClassDB::bind_method(D_METHOD("is_processing_internal"), &Node::is_processing_internal);
	ClassDB::bind_method(D_METHOD("set_physics_process_internal", "enable"), &Node::set_physics_process_internal);
	ClassDB::bind_method(D_METHOD("is_physics_processing_internal"), &Node::is_physics_processing_internal);
	ClassDB::bind_method(D_METHOD("set_physics_interpolation_mode", "mode"), &Node::set_physics_interpolation_mode);
	ClassDB::bind_method(D_METHOD("get_physics_interpolation_mode"), &Node::get_physics_interpolation_mode);
	ClassDB::bind_method(D_METHOD("is_physics_interpolated"), &Node::is_physics_interpolated);
	ClassDB::bind_method(D_METHOD("is_physics_interpolated_and_enabled"), &Node::is_physics_interpolated_and_enabled);
	ClassDB::bind_method(D_METHOD("reset_physics_interpolation"), &Node::reset_physics_interpolation);
	ClassDB::bind_method(D_METHOD("set_auto_translate_mode", "mode"), &Node::set_auto_translate_mode);
	ClassDB::bind_method(D_METHOD("get_auto_translate_mode"), &Node::get_auto_translate_mode);
	ClassDB::bind_method(D_METHOD("can_auto_translate"), &Node::can_auto_translate);
	ClassDB::bind_method(D_METHOD("get_window"), &Node::get_window);
	ClassDB::bind_method(D_METHOD("get_last_exclusive_window"), &Node::get_last_exclusive_window);
	ClassDB::bind_method(D_METHOD("get_tree"), &Node::get_tree);
	ClassDB::bind_method(D_METHOD("duplicate", "flags"), &Node::duplicate, int(DUPLICATE_DEFAULT));
	ClassDB::bind_method(D_METHOD("replace_by", "node", "keep_groups"), &Node::replace_by, false);
	ClassDB::bind_method(D_METHOD("set_scene_instance_load_placeholder", "load_placeholder"), &Node::set_scene_instance_load_placeholder);
	ClassDB::bind_method(D_METHOD("get_scene_instance_load_placeholder"), &Node::get_scene_instance_load_placeholder);
	ClassDB::bind_method(D_METHOD("set_editable_instance", "node", "is_editable"), &Node::set_editable_instance);
	ClassDB::bind_method(D_METHOD("is_editable_instance", "node"), &Node::is_editable_instance);
	ClassDB::bind_method(D_METHOD("get_viewport"), &Node::get_viewport);
	ClassDB::bind_method(D_METHOD("queue_free"), &Node::queue_free);
	ClassDB::bind_method(D_METHOD("request_ready"), &Node::request_ready);
	ClassDB::bind_method(D_METHOD("is_node_ready"), &Node::is_node_ready);
	ClassDB::bind_method(D_METHOD("set_multiplayer_authority", "id", "recursive"), &Node::set_multiplayer_authority, true);
	ClassDB::bind_method(D_METHOD("get_multiplayer_authority"), &Node::get_multiplayer_authority);
	ClassDB::bind_method(D_METHOD("rpc_config", "method", "config"), &Node::rpc_config);
	ClassDB::bind_method(D_METHOD("get_rpc_config"), &Node::get_rpc_config);
	ClassDB::bind_method(D_METHOD("set_editor_description", "editor_description"), &Node::set_editor_description);
	ClassDB::bind_method(D_METHOD("get_editor_description"), &Node::get_editor_description);
	ClassDB::bind_method(D_METHOD("set_unique_name_in_owner", "enable"), &Node::set_unique_name_in_owner);
	ClassDB::bind_method(D_METHOD("is_unique_name_in_owner"), &Node::is_unique_name_in_owner);
	ClassDB::bind_method(D_METHOD("atr", "message", "context"), &Node::atr, StringName());
	ClassDB::bind_method(D_METHOD("atr_n", "message", "plural_message", "n", "context"), &Node::atr_n, StringName());
	ClassDB::bind_method(D_METHOD("update_configuration_warnings"), &Node::update_configuration_warnings);

	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call_deferred_thread_group"), &Node::_call_deferred_thread_group_bind, MethodInfo("call_deferred_thread_group", PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_method(D_METHOD("set_deferred_thread_group", "property", "value"), &Node::set_deferred_thread_group);
	ClassDB::bind_method(D_METHOD("notify_deferred_thread_group", "what"), &Node::notify_deferred_thread_group);
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call_thread_safe"), &Node::_call_thread_safe_bind, MethodInfo("call_thread_safe", PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_method(D_METHOD("set_thread_safe", "property", "value"), &Node::set_thread_safe);
	ClassDB::bind_method(D_METHOD("notify_thread_safe", "what"), &Node::notify_thread_safe);

	// Older scripts pass the name as a String.
	ClassDB::bind_compatibility_method(D_METHOD("set_name", "name"), &Node::_set_name_bind_compat);

	const StringName cls = get_class_static();
	const struct {
		const char *name;
		int64_t value;
	} notifications[] = {
	    {"NOTIFICATION_ENTER_TREE", NOTIFICATION_ENTER_TREE},
	    {"NOTIFICATION_EXIT_TREE", NOTIFICATION_EXIT_TREE},
	    {"NOTIFICATION_MOVED_IN_PARENT", NOTIFICATION_MOVED_IN_PARENT},
	    {"NOTIFICATION_READY", NOTIFICATION_READY},
	    {"NOTIFICATION_PAUSED", NOTIFICATION_PAUSED},
	    {"NOTIFICATION_UNPAUSED", NOTIFICATION_UNPAUSED},
	    {"NOTIFICATION_PHYSICS_PROCESS", NOTIFICATION_PHYSICS_PROCESS},
	    {"NOTIFICATION_PROCESS", NOTIFICATION_PROCESS},
	    {"NOTIFICATION_PARENTED", NOTIFICATION_PARENTED},
	    {"NOTIFICATION_UNPARENTED", NOTIFICATION_UNPARENTED},
	    {"NOTIFICATION_SCENE_INSTANTIATED", NOTIFICATION_SCENE_INSTANTIATED},
	    {"NOTIFICATION_DRAG_BEGIN", NOTIFICATION_DRAG_BEGIN},
	    {"NOTIFICATION_DRAG_END", NOTIFICATION_DRAG_END},
	    {"NOTIFICATION_PATH_RENAMED", NOTIFICATION_PATH_RENAMED},
	    {"NOTIFICATION_CHILD_ORDER_CHANGED", NOTIFICATION_CHILD_ORDER_CHANGED},
	    {"NOTIFICATION_INTERNAL_PROCESS", NOTIFICATION_INTERNAL_PROCESS},
	    {"NOTIFICATION_INTERNAL_PHYSICS_PROCESS", NOTIFICATION_INTERNAL_PHYSICS_PROCESS},
	    {"NOTIFICATION_POST_ENTER_TREE", NOTIFICATION_POST_ENTER_TREE},
	    {"NOTIFICATION_DISABLED", NOTIFICATION_DISABLED},
	    {"NOTIFICATION_ENABLED", NOTIFICATION_ENABLED},
	    {"NOTIFICATION_RESET_PHYSICS_INTERPOLATION", NOTIFICATION_RESET_PHYSICS_INTERPOLATION},
	    {"NOTIFICATION_EDITOR_PRE_SAVE", NOTIFICATION_EDITOR_PRE_SAVE},
	    {"NOTIFICATION_EDITOR_POST_SAVE", NOTIFICATION_EDITOR_POST_SAVE},
	    {"NOTIFICATION_WM_MOUSE_ENTER", NOTIFICATION_WM_MOUSE_ENTER},
	    {"NOTIFICATION_WM_MOUSE_EXIT", NOTIFICATION_WM_MOUSE_EXIT},
	    {"NOTIFICATION_WM_WINDOW_FOCUS_IN", NOTIFICATION_WM_WINDOW_FOCUS_IN},
	    {"NOTIFICATION_WM_WINDOW_FOCUS_OUT", NOTIFICATION_WM_WINDOW_FOCUS_OUT},
	    {"NOTIFICATION_WM_CLOSE_REQUEST", NOTIFICATION_WM_CLOSE_REQUEST},
	    {"NOTIFICATION_WM_GO_BACK_REQUEST", NOTIFICATION_WM_GO_BACK_REQUEST},
	    {"NOTIFICATION_WM_SIZE_CHANGED", NOTIFICATION_WM_SIZE_CHANGED},
	    {"NOTIFICATION_WM_DPI_CHANGE", NOTIFICATION_WM_DPI_CHANGE},
	    {"NOTIFICATION_VP_MOUSE_ENTER", NOTIFICATION_VP_MOUSE_ENTER},
	    {"NOTIFICATION_VP_MOUSE_EXIT", NOTIFICATION_VP_MOUSE_EXIT},
	    {"NOTIFICATION_WM_POSITION_CHANGED", NOTIFICATION_WM_POSITION_CHANGED},
	    {"NOTIFICATION_OS_MEMORY_WARNING", NOTIFICATION_OS_MEMORY_WARNING},
	    {"NOTIFICATION_TRANSLATION_CHANGED", NOTIFICATION_TRANSLATION_CHANGED},
	    {"NOTIFICATION_WM_ABOUT", NOTIFICATION_WM_ABOUT},
	    {"NOTIFICATION_CRASH", NOTIFICATION_CRASH},
	    {"NOTIFICATION_OS_IME_UPDATE", NOTIFICATION_OS_IME_UPDATE},
	    {"NOTIFICATION_APPLICATION_RESUMED", NOTIFICATION_APPLICATION_RESUMED},
	    {"NOTIFICATION_APPLICATION_PAUSED", NOTIFICATION_APPLICATION_PAUSED},
	    {"NOTIFICATION_APPLICATION_FOCUS_IN", NOTIFICATION_APPLICATION_FOCUS_IN},
	    {"NOTIFICATION_APPLICATION_FOCUS_OUT", NOTIFICATION_APPLICATION_FOCUS_OUT},
	    {"NOTIFICATION_TEXT_SERVER_CHANGED", NOTIFICATION_TEXT_SERVER_CHANGED},
	    {"NOTIFICATION_ACCESSIBILITY_UPDATE", NOTIFICATION_ACCESSIBILITY_UPDATE},
	    {"NOTIFICATION_ACCESSIBILITY_INVALIDATE", NOTIFICATION_ACCESSIBILITY_INVALIDATE},
	};
	for (const auto &n : notifications) {
		ClassDB::bind_integer_constant(cls, StringName(), StringName(n.name), n.value);
	}

	const struct {
		const char *enumeration;
		const char *name;
		int64_t value;
		bool bitfield;
	} enums[] = {
	    {"ProcessMode", "PROCESS_MODE_INHERIT", PROCESS_MODE_INHERIT, false},
	    {"ProcessMode", "PROCESS_MODE_PAUSABLE", PROCESS_MODE_PAUSABLE, false},
	    {"ProcessMode", "PROCESS_MODE_WHEN_PAUSED", PROCESS_MODE_WHEN_PAUSED, false},
	    {"ProcessMode", "PROCESS_MODE_ALWAYS", PROCESS_MODE_ALWAYS, false},
	    {"ProcessMode", "PROCESS_MODE_DISABLED", PROCESS_MODE_DISABLED, false},
	    {"ProcessThreadGroup", "PROCESS_THREAD_GROUP_INHERIT", PROCESS_THREAD_GROUP_INHERIT, false},
	    {"ProcessThreadGroup", "PROCESS_THREAD_GROUP_MAIN_THREAD", PROCESS_THREAD_GROUP_MAIN_THREAD, false},
	    {"ProcessThreadGroup", "PROCESS_THREAD_GROUP_SUB_THREAD", PROCESS_THREAD_GROUP_SUB_THREAD, false},
	    {"ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES", FLAG_PROCESS_THREAD_MESSAGES, true},
	    {"ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES_PHYSICS", FLAG_PROCESS_THREAD_MESSAGES_PHYSICS, true},
	    {"ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES_ALL", FLAG_PROCESS_THREAD_MESSAGES_ALL, true},
	    {"PhysicsInterpolationMode", "PHYSICS_INTERPOLATION_MODE_INHERIT", PHYSICS_INTERPOLATION_MODE_INHERIT, false},
	    {"PhysicsInterpolationMode", "PHYSICS_INTERPOLATION_MODE_ON", PHYSICS_INTERPOLATION_MODE_ON, false},
	    {"PhysicsInterpolationMode", "PHYSICS_INTERPOLATION_MODE_OFF", PHYSICS_INTERPOLATION_MODE_OFF, false},
	    {"DuplicateFlags", "DUPLICATE_SIGNALS", DUPLICATE_SIGNALS, false},
	    {"DuplicateFlags", "DUPLICATE_GROUPS", DUPLICATE_GROUPS, false},
	    {"DuplicateFlags", "DUPLICATE_SCRIPTS", DUPLICATE_SCRIPTS, false},
	    {"DuplicateFlags", "DUPLICATE_USE_INSTANTIATION", DUPLICATE_USE_INSTANTIATION, false},
	    {"DuplicateFlags", "DUPLICATE_INTERNAL_STATE", DUPLICATE_INTERNAL_STATE, false},
	    {"DuplicateFlags", "DUPLICATE_DEFAULT", DUPLICATE_DEFAULT, false},
	    {"InternalMode", "INTERNAL_MODE_DISABLED", INTERNAL_MODE_DISABLED, false},
	    {"InternalMode", "INTERNAL_MODE_FRONT", INTERNAL_MODE_FRONT, false},
	    {"InternalMode", "INTERNAL_MODE_BACK", INTERNAL_MODE_BACK, false},
	    {"AutoTranslateMode", "AUTO_TRANSLATE_MODE_INHERIT", AUTO_TRANSLATE_MODE_INHERIT, false},
	    {"AutoTranslateMode", "AUTO_TRANSLATE_MODE_ALWAYS", AUTO_TRANSLATE_MODE_ALWAYS, false},
	    {"AutoTranslateMode", "AUTO_TRANSLATE_MODE_DISABLED", AUTO_TRANSLATE_MODE_DISABLED, false},
	};
	for (const auto &e : enums) {
		ClassDB::bind_integer_constant(cls, StringName(e.enumeration), StringName(e.name), e.value, e.bitfield);
	}

	const PropertyInfo node_arg(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node");
	ClassDB::add_signal(cls, MethodInfo("ready"));
	ClassDB::add_signal(cls, MethodInfo("renamed"));
	ClassDB::add_signal(cls, MethodInfo("tree_entered"));
	ClassDB::add_signal(cls, MethodInfo("tree_exiting"));
	ClassDB::add_signal(cls, MethodInfo("tree_exited"));
	ClassDB::add_signal(cls, MethodInfo("child_entered_tree", node_arg));
	ClassDB::add_signal(cls, MethodInfo("child_exiting_tree", node_arg));
	ClassDB::add_signal(cls, MethodInfo("child_order_changed"));
	ClassDB::add_signal(cls, MethodInfo("replacing_by", node_arg));
	ClassDB::add_signal(cls, MethodInfo("editor_description_changed", node_arg));
	ClassDB::add_signal(cls, MethodInfo("editor_state_changed"));

	ClassDB::add_property(cls, PropertyInfo(Variant::STRING_NAME, "name", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_name", "get_name");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "unique_name_in_owner", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_unique_name_in_owner", "is_unique_name_in_owner");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "scene_file_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_file_path", "get_scene_file_path");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "owner", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_owner", "get_owner");
	ClassDB::add_property_group(cls, "Process", "process_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_mode", PROPERTY_HINT_ENUM, "Inherit,Pausable,When Paused,Always,Disabled"), "set_process_mode", "get_process_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_priority"), "set_process_priority", "get_process_priority");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_physics_priority"), "set_physics_process_priority", "get_physics_process_priority");
	ClassDB::add_property_subgroup(cls, "Thread Group", "process_thread");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_thread_group", PROPERTY_HINT_ENUM, "Inherit,Main Thread,Sub Thread"), "set_process_thread_group", "get_process_thread_group");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_thread_group_order"), "set_process_thread_group_order", "get_process_thread_group_order");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_thread_messages", PROPERTY_HINT_FLAGS, "Process,Physics Process"), "set_process_thread_messages", "get_process_thread_messages");
	ClassDB::add_property_group(cls, "Physics Interpolation", "physics_interpolation_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "physics_interpolation_mode", PROPERTY_HINT_ENUM, "Inherit,On,Off"), "set_physics_interpolation_mode", "get_physics_interpolation_mode");
	ClassDB::add_property_group(cls, "Auto Translate", "auto_translate_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "auto_translate_mode", PROPERTY_HINT_ENUM, "Inherit,Always,Disabled"), "set_auto_translate_mode", "get_auto_translate_mode");
	ClassDB::add_property_group(cls, "Editor Description", "editor_");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "editor_description", PROPERTY_HINT_MULTILINE_TEXT), "set_editor_description", "get_editor_description");
}
