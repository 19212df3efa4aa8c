// Object's registration: the methods, signals and constants every
// script-visible object has.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "core/string/node_path.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

// --- Script forms ---------------------------------------------------------------------

void Object::_set_indexed_bind(const NodePath &p_path, const Variant &p_value) {
	set_indexed(p_path.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_path) const {
	return get_indexed(p_path.get_as_property_path().get_subnames());
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> list;
	get_property_list(&list);
	return convert_property_list(list);
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> list;
	get_method_list(&list);
	return convert_method_list(list);
}

Array Object::_get_meta_list_bind() const {
	Array names;
	names.set_typed(Variant::STRING_NAME, StringName(), Variant());
	for (const KeyValue<StringName, Variant> &E : metadata) {
		names.push_back(E.key);
	}
	return names;
}

TypedArray<Dictionary> Object::_get_signal_list_bind() const {
	List<MethodInfo> list;
	get_signal_list(&list);
	return convert_method_list(list);
}

static Array connections_to_array(const Vector<Object::Connection> &p_connections) {
	Array out;
	out.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const Object::Connection &connection : p_connections) {
		out.push_back(connection);
	}
	return out;
}

TypedArray<Dictionary> Object::_get_signal_connection_list_bind(const StringName &p_signal) const {
	Vector<Connection> connections;
	get_signal_connection_list(p_signal, &connections);
	return connections_to_array(connections);
}

TypedArray<Dictionary> Object::_get_incoming_connections_bind() const {
	Vector<Connection> connections;
	get_incoming_connection_list(&connections);
	return connections_to_array(connections);
}

// --- Registration ---------------------------------------------------------------------

void Object::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_class"), &Object::get_class);
	ClassDB::bind_method(D_METHOD("is_class", "class"), &Object::is_class);
	ClassDB::bind_method(D_METHOD("set", "property", "value"), &Object::_set_bind);
	ClassDB::bind_method(D_METHOD("get", "property"), &Object::_get_bind);
	ClassDB::bind_method(D_METHOD("set_indexed", "property_path", "value"), &Object::_set_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_indexed", "property_path"), &Object::_get_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_property_list"), &Object::_get_property_list_bind);
	ClassDB::bind_method(D_METHOD("get_method_list"), &Object::_get_method_list_bind);
	ClassDB::bind_method(D_METHOD("property_can_revert", "property"), &Object::property_can_revert);
	ClassDB::bind_method(D_METHOD("property_get_revert", "property"), &Object::property_get_revert);
	ClassDB::bind_method(D_METHOD("notification", "what", "reversed"), &Object::notification, false);
	ClassDB::bind_method(D_METHOD("to_string"), &Object::_to_string_bind);
	ClassDB::bind_method(D_METHOD("get_instance_id"), &Object::_get_instance_id_bind);
	ClassDB::bind_method(D_METHOD("set_script", "script"), &Object::set_script);
	ClassDB::bind_method(D_METHOD("get_script"), &Object::get_script);
	ClassDB::bind_method(D_METHOD("set_meta", "name", "value"), &Object::set_meta);
	ClassDB::bind_method(D_METHOD("remove_meta", "name"), &Object::remove_meta);
	ClassDB::bind_method(D_METHOD("get_meta", "name", "default"), &Object::get_meta, Variant());
	ClassDB::bind_method(D_METHOD("has_meta", "name"), &Object::has_meta);
	ClassDB::bind_method(D_METHOD("get_meta_list"), &Object::_get_meta_list_bind);
	ClassDB::bind_method(D_METHOD("add_user_signal", "signal", "arguments"), &Object::_add_user_signal, Array());
	ClassDB::bind_method(D_METHOD("has_user_signal", "signal"), &Object::has_user_signal);
	ClassDB::bind_method(D_METHOD("remove_user_signal", "signal"), &Object::_remove_user_signal);

	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "emit_signal", &Object::_emit_signal, MethodInfo("emit_signal", PropertyInfo(Variant::STRING_NAME, "signal")));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call", &Object::_call_bind, MethodInfo("call", PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred", &Object::_call_deferred_bind, MethodInfo("call_deferred", PropertyInfo(Variant::STRING_NAME, "method")), Vector<Variant>(), false);

	ClassDB::bind_method(D_METHOD("set_deferred", "property", "value"), &Object::set_deferred);
	ClassDB::bind_method(D_METHOD("callv", "method", "arg_array"), &Object::callv);
	ClassDB::bind_method(D_METHOD("has_method", "method"), &Object::has_method);
	ClassDB::bind_method(D_METHOD("get_method_argument_count", "method"), &Object::_get_method_argument_count_bind);
	ClassDB::bind_method(D_METHOD("has_signal", "signal"), &Object::has_signal);
	ClassDB::bind_method(D_METHOD("get_signal_list"), &Object::_get_signal_list_bind);
	ClassDB::bind_method(D_METHOD("get_signal_connection_list", "signal"), &Object::_get_signal_connection_list_bind);
	ClassDB::bind_method(D_METHOD("get_incoming_connections"), &Object::_get_incoming_connections_bind);
	ClassDB::bind_method(D_METHOD("connect", "signal", "callable", "flags"), &Object::connect, 0);
	ClassDB::bind_method(D_METHOD("disconnect", "signal", "callable"), &Object::disconnect);
	ClassDB::bind_method(D_METHOD("is_connected", "signal", "callable"), &Object::is_connected);
	ClassDB::bind_method(D_METHOD("has_connections", "signal"), &Object::has_connections);
	ClassDB::bind_method(D_METHOD("set_block_signals", "enable"), &Object::set_block_signals);
	ClassDB::bind_method(D_METHOD("is_blocking_signals"), &Object::is_blocking_signals);
	ClassDB::bind_method(D_METHOD("notify_property_list_changed"), &Object::notify_property_list_changed);
	ClassDB::bind_method(D_METHOD("set_message_translation", "enable"), &Object::set_message_translation);
	ClassDB::bind_method(D_METHOD("can_translate_messages"), &Object::can_translate_messages);
	ClassDB::bind_method(D_METHOD("tr", "message", "context"), &Object::tr, StringName());
	ClassDB::bind_method(D_METHOD("tr_n", "message", "plural_message", "n", "context"), &Object::tr_n, StringName());
	// Bound to the virtuals themselves, so an overriding class answers.
	ClassDB::bind_method(D_METHOD("get_translation_domain"), &Object::get_translation_domain);
	ClassDB::bind_method(D_METHOD("set_translation_domain", "domain"), &Object::set_translation_domain);
	ClassDB::bind_method(D_METHOD("is_queued_for_deletion"), &Object::is_queued_for_deletion);
	ClassDB::bind_method(D_METHOD("cancel_free"), &Object::cancel_free);

	const StringName object = get_class_static();
	// For scripts to override; "free" only documents the built-in call.
	ClassDB::add_virtual_method(object, MethodInfo("free"), false);
	ClassDB::add_virtual_method(object, MethodInfo("_init"), true, Vector<String>(), true);
	{
		MethodInfo to_string("_to_string");
		to_string.return_val.type = Variant::STRING;
		ClassDB::add_virtual_method(object, to_string, true, Vector<String>(), true);
	}
	{
		MethodInfo notification("_notification", PropertyInfo(Variant::INT, "what"));
		notification.arguments_metadata.push_back(3);
		ClassDB::add_virtual_method(object, notification, true, Vector<String>(), true);
	}
	{
		PropertyInfo value(Variant::NIL, "value");
		value.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
		MethodInfo set("_set", PropertyInfo(Variant::STRING_NAME, "property"), value);
		set.return_val.type = Variant::BOOL;
		ClassDB::add_virtual_method(object, set, true, Vector<String>(), true);
	}
	ClassDB::add_signal(object, MethodInfo("script_changed"));
	ClassDB::add_signal(object, MethodInfo("property_list_changed"));

	ClassDB::bind_integer_constant(object, StringName(), "NOTIFICATION_POSTINITIALIZE", NOTIFICATION_POSTINITIALIZE);
	ClassDB::bind_integer_constant(object, StringName(), "NOTIFICATION_PREDELETE", NOTIFICATION_PREDELETE);
	ClassDB::bind_integer_constant(object, StringName(), "NOTIFICATION_EXTENSION_RELOADED", NOTIFICATION_EXTENSION_RELOADED);
	const StringName connect_flags = "ConnectFlags";
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_DEFERRED", CONNECT_DEFERRED);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_PERSIST", CONNECT_PERSIST);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_ONE_SHOT", CONNECT_ONE_SHOT);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_REFERENCE_COUNTED", CONNECT_REFERENCE_COUNTED);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_APPEND_SOURCE_OBJECT", CONNECT_APPEND_SOURCE_OBJECT);
}
