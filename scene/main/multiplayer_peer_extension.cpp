#include "scene/main/multiplayer_peer_extension.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"

namespace {
// The int-like answer of a required getter, 0 when nobody supplies it.
template <typename T, typename F>
T ask(F p_call) {
	T value = T();
	p_call(value);
	return value;
}
} // namespace

int MultiplayerPeerExtension::get_available_packet_count() const {
	return ask<int>([this](int &r) { _vnvirtual__get_available_packet_count_call(r); });
}

int MultiplayerPeerExtension::get_max_packet_size() const {
	return ask<int>([this](int &r) { _vnvirtual__get_max_packet_size_call(r); });
}

int MultiplayerPeerExtension::get_transfer_channel() const {
	return ask<int>([this](int &r) { _vnvirtual__get_transfer_channel_call(r); });
}

MultiplayerPeer::TransferMode MultiplayerPeerExtension::get_transfer_mode() const {
	return ask<TransferMode>([this](TransferMode &r) { _vnvirtual__get_transfer_mode_call(r); });
}

int MultiplayerPeerExtension::get_packet_peer() const {
	return ask<int>([this](int &r) { _vnvirtual__get_packet_peer_call(r); });
}

MultiplayerPeer::TransferMode MultiplayerPeerExtension::get_packet_mode() const {
	return ask<TransferMode>([this](TransferMode &r) { _vnvirtual__get_packet_mode_call(r); });
}

int MultiplayerPeerExtension::get_packet_channel() const {
	return ask<int>([this](int &r) { _vnvirtual__get_packet_channel_call(r); });
}

bool MultiplayerPeerExtension::is_server() const {
	return ask<bool>([this](bool &r) { _vnvirtual__is_server_call(r); });
}

int MultiplayerPeerExtension::get_unique_id() const {
	return ask<int>([this](int &r) { _vnvirtual__get_unique_id_call(r); });
}

MultiplayerPeer::ConnectionStatus MultiplayerPeerExtension::get_connection_status() const {
	return ask<ConnectionStatus>([this](ConnectionStatus &r) { _vnvirtual__get_connection_status_call(r); });
}

void MultiplayerPeerExtension::set_refuse_new_connections(bool p_enable) {
	if (!_vnvirtual__set_refuse_new_connections_call(p_enable)) {
		MultiplayerPeer::set_refuse_new_connections(p_enable);
	}
}

bool MultiplayerPeerExtension::is_refusing_new_connections() const {
	bool refusing = false;
	if (_vnvirtual__is_refusing_new_connections_call(refusing)) {
		return refusing;
	}
	return MultiplayerPeer::is_refusing_new_connections();
}

bool MultiplayerPeerExtension::is_server_relay_supported() const {
	bool supported = false;
	_vnvirtual__is_server_relay_supported_call(supported);
	return supported;
}

Error MultiplayerPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err = OK;
	if (_vnvirtual__get_packet_call(r_buffer, &r_buffer_size, err)) {
		return err;
	}
	static const StringName script_hook("_get_packet_script", true);
	ScriptInstance *script = get_script_instance();
	if ((script && script->has_method(script_hook)) || get_extension()) {
		PackedByteArray packet;
		if (!_vnvirtual__get_packet_script_call(packet)) {
			return FAILED;
		}
		script_packet_buffer = packet;
		if (script_packet_buffer.is_empty()) {
			return ERR_UNAVAILABLE;
		}
		*r_buffer = script_packet_buffer.ptr();
		r_buffer_size = script_packet_buffer.size();
		return OK;
	}
	WARN_PRINT_ONCE("MultiplayerPeerExtension::_get_packet_native is unimplemented!");
	return FAILED;
}

Error MultiplayerPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	Error err = OK;
	if (_vnvirtual__put_packet_call(p_buffer, p_buffer_size, err)) {
		return err;
	}
	static const StringName script_hook("_put_packet_script", true);
	ScriptInstance *script = get_script_instance();
	if ((script && script->has_method(script_hook)) || get_extension()) {
		PackedByteArray packet;
		packet.resize(p_buffer_size);
		if (p_buffer_size > 0) {
			memcpy(packet.ptrw(), p_buffer, p_buffer_size);
		}
		if (!_vnvirtual__put_packet_script_call(packet, err)) {
			return FAILED;
		}
		return err;
	}
	WARN_PRINT_ONCE("MultiplayerPeerExtension::_put_packet_native is unimplemented!");
	return FAILED;
}

void MultiplayerPeerExtension::_bind_methods() {
	const StringName cls = get_class_static();
	MethodInfo get_info = VirtualHook<Error(const uint8_t **, int *)>::method_info("_get_packet", false, false);
	get_info.arguments.write[0].hint_string = "const uint8_t *";
	get_info.arguments.write[1].hint_string = "int32_t";
	ClassDB::add_virtual_method(cls, get_info);
	ClassDB::add_virtual_method(cls, VirtualHook<PackedByteArray()>::method_info("_get_packet_script", false, false));
	MethodInfo put_info = VirtualHook<Error(const uint8_t *, int)>::method_info("_put_packet", false, false);
	put_info.arguments.write[0].hint_string = "const uint8_t";
	ClassDB::add_virtual_method(cls, put_info);
	ClassDB::add_virtual_method(cls, VirtualHook<Error(PackedByteArray)>::method_info("_put_packet_script", false, false));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_available_packet_count", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_max_packet_size", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<void(int)>::method_info("_set_transfer_channel", false, true));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_transfer_channel", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<void(TransferMode)>::method_info("_set_transfer_mode", false, true));
	ClassDB::add_virtual_method(cls, VirtualHook<TransferMode()>::method_info("_get_transfer_mode", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<void(int)>::method_info("_set_target_peer", false, true));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_packet_peer", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<TransferMode()>::method_info("_get_packet_mode", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_packet_channel", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<bool()>::method_info("_is_server", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<void()>::method_info("_poll", false, true));
	ClassDB::add_virtual_method(cls, VirtualHook<void()>::method_info("_close", false, true));
	ClassDB::add_virtual_method(cls, VirtualHook<void(int, bool)>::method_info("_disconnect_peer", false, true));
	ClassDB::add_virtual_method(cls, VirtualHook<int()>::method_info("_get_unique_id", true, true));
	ClassDB::add_virtual_method(cls, VirtualHook<void(bool)>::method_info("_set_refuse_new_connections", false, false));
	ClassDB::add_virtual_method(cls, VirtualHook<bool()>::method_info("_is_refusing_new_connections", true, false));
	ClassDB::add_virtual_method(cls, VirtualHook<bool()>::method_info("_is_server_relay_supported", true, false));
	ClassDB::add_virtual_method(cls, VirtualHook<ConnectionStatus()>::method_info("_get_connection_status", true, true));
}
