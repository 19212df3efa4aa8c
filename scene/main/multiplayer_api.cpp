#include "scene/main/multiplayer_api.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/string/vformat.h"

StringName MultiplayerAPI::default_interface;

void MultiplayerAPI::set_default_interface(const StringName &p_interface) {
	ERR_FAIL_COND_MSG(!ClassDB::is_parent_class(p_interface, MultiplayerAPI::get_class_static()), vformat("Can't make %s the default multiplayer interface since it does not extend MultiplayerAPI.", p_interface));
	default_interface = StringName(p_interface, true);
}

StringName MultiplayerAPI::get_default_interface() {
	return default_interface;
}

Ref<MultiplayerAPI> MultiplayerAPI::create_default_interface() {
	if (default_interface != StringName()) {
		return Ref<MultiplayerAPI>(Object::cast_to<MultiplayerAPI>(ClassDB::instantiate(default_interface)));
	}
	return Ref<MultiplayerAPI>(memnew(MultiplayerAPIExtension));
}

Error MultiplayerAPI::_rpc_bind(int p_peer, Object *p_object, const StringName &p_method, const Array &p_args) {
	Vector<Variant> args;
	Vector<const Variant *> argptrs;
	args.resize(p_args.size());
	argptrs.resize(p_args.size());
	for (int i = 0; i < p_args.size(); i++) {
		args.write[i] = p_args[i];
		argptrs.write[i] = &args[i];
	}
	return rpcp(p_object, p_peer, p_method, argptrs.is_empty() ? nullptr : argptrs.ptrw(), argptrs.size());
}

void MultiplayerAPI::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("has_multiplayer_peer"), &MultiplayerAPI::has_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_multiplayer_peer"), &MultiplayerAPI::get_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("set_multiplayer_peer"), &MultiplayerAPI::set_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerAPI::get_unique_id);
	ClassDB::bind_method(D_METHOD("is_server"), &MultiplayerAPI::is_server);
	ClassDB::bind_method(D_METHOD("get_remote_sender_id"), &MultiplayerAPI::get_remote_sender_id);
	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerAPI::poll);
	ClassDB::bind_method(D_METHOD("rpc"), &MultiplayerAPI::_rpc_bind, Array());
	ClassDB::bind_method(D_METHOD("object_configuration_add"), &MultiplayerAPI::object_configuration_add);
	ClassDB::bind_method(D_METHOD("object_configuration_remove"), &MultiplayerAPI::object_configuration_remove);
	ClassDB::bind_method(D_METHOD("get_peers"), &MultiplayerAPI::get_peer_ids);
	ClassDB::bind_static_method<MultiplayerAPI>("set_default_interface", &MultiplayerAPI::set_default_interface);
	ClassDB::bind_static_method<MultiplayerAPI>("get_default_interface", &MultiplayerAPI::get_default_interface);
	ClassDB::bind_static_method<MultiplayerAPI>("create_default_interface", &MultiplayerAPI::create_default_interface);

	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "multiplayer_peer", PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerPeer", PROPERTY_USAGE_NONE), "set_multiplayer_peer", "get_multiplayer_peer");

	ClassDB::add_signal(cls, MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("connected_to_server"));
	ClassDB::add_signal(cls, MethodInfo("connection_failed"));
	ClassDB::add_signal(cls, MethodInfo("server_disconnected"));

	ClassDB::bind_integer_constant(cls, "RPCMode", "RPC_MODE_DISABLED", RPC_MODE_DISABLED);
	ClassDB::bind_integer_constant(cls, "RPCMode", "RPC_MODE_ANY_PEER", RPC_MODE_ANY_PEER);
	ClassDB::bind_integer_constant(cls, "RPCMode", "RPC_MODE_AUTHORITY", RPC_MODE_AUTHORITY);
}

// --- Script- and extension-supplied operations -------------------------------------------------

Error MultiplayerAPIExtension::poll() {
	Error err = OK;
	_vnvirtual__poll_call(err);
	return err;
}

void MultiplayerAPIExtension::set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) {
	_vnvirtual__set_multiplayer_peer_call(p_peer);
}

Ref<MultiplayerPeer> MultiplayerAPIExtension::get_multiplayer_peer() {
	Ref<MultiplayerPeer> peer;
	_vnvirtual__get_multiplayer_peer_call(peer);
	return peer;
}

int MultiplayerAPIExtension::get_unique_id() {
	int id = MultiplayerPeer::TARGET_PEER_SERVER;
	_vnvirtual__get_unique_id_call(id);
	return id;
}

Vector<int> MultiplayerAPIExtension::get_peer_ids() {
	PackedInt32Array ids;
	_vnvirtual__get_peer_ids_call(ids);
	return ids;
}

Error MultiplayerAPIExtension::rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) {
	static const StringName rpc_name("_rpc", true);
	ScriptInstance *script = get_script_instance();
	const bool scripted = script && script->has_method(rpc_name);
	if (!scripted && !get_extension()) {
		return ERR_UNAVAILABLE;
	}
	Array args;
	for (int i = 0; i < p_argcount; i++) {
		args.push_back(*p_arg[i]);
	}
	Error err = FAILED;
	_vnvirtual__rpc_call(p_peer_id, p_obj, p_method, args, err);
	return err;
}

int MultiplayerAPIExtension::get_remote_sender_id() {
	int id = 0;
	_vnvirtual__get_remote_sender_id_call(id);
	return id;
}

Error MultiplayerAPIExtension::object_configuration_add(Object *p_obj, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_vnvirtual__object_configuration_add_call(p_obj, p_config, err);
	return err;
}

Error MultiplayerAPIExtension::object_configuration_remove(Object *p_obj, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_vnvirtual__object_configuration_remove_call(p_obj, p_config, err);
	return err;
}

void MultiplayerAPIExtension::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, VirtualHook<Error()>::method_info("_poll", false, false));
	ClassDB::add_virtual_method(cls, VirtualHook<void(Ref<MultiplayerPeer>)>::method_info("_set_multiplayer_peer", false, false));
	ClassDB::add_virtual_method(cls, VirtualHook<Ref<MultiplayerPeer>()>::method_info("_get_multiplayer_peer", false, false));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_unique_id", true, false));
	ClassDB::add_virtual_method(cls, VirtualHook<PackedInt32Array()>::method_info("_get_peer_ids", true, false));
	ClassDB::add_virtual_method(cls, VirtualHook<Error(int, Object *, StringName, Array)>::method_info("_rpc", false, false));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_remote_sender_id", true, false));
	ClassDB::add_virtual_method(cls, VirtualHook<Error(Object *, Variant)>::method_info("_object_configuration_add", false, false));
	ClassDB::add_virtual_method(cls, VirtualHook<Error(Object *, Variant)>::method_info("_object_configuration_remove", false, false));
}
