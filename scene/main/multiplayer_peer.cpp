#include "scene/main/multiplayer_peer.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/templates/hashfuncs.h"

namespace {
// One MurmurHash3 block step without the seed's length mixing.
uint32_t peer_id_mix(uint32_t p_k, uint32_t p_h) {
	return hash_murmur3_one_32(p_k, p_h);
}
} // namespace

uint32_t MultiplayerPeer::generate_unique_id() const {
	uint32_t hash = 0;
	while (hash == 0 || hash == 1) {
		const OS *os = OS::get_singleton();
		hash = peer_id_mix(os ? uint32_t(os->get_ticks_usec()) : 0u, 0x7F07C65);
		hash = peer_id_mix(os ? uint32_t(os->get_unix_time()) : 0u, hash);
		hash = peer_id_mix(os ? os->get_user_data_dir().hash() : 0u, hash);
		hash = peer_id_mix(uint32_t(uintptr_t(this)), hash);
		// The stack address adds entropy between calls and processes.
		hash = peer_id_mix(uint32_t(uintptr_t(&hash)), hash);
		hash = hash_fmix32(hash);
		hash &= 0x7FFFFFFF;
	}
	return hash;
}

void MultiplayerPeer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_transfer_channel"), &MultiplayerPeer::set_transfer_channel);
	ClassDB::bind_method(D_METHOD("get_transfer_channel"), &MultiplayerPeer::get_transfer_channel);
	ClassDB::bind_method(D_METHOD("set_transfer_mode"), &MultiplayerPeer::set_transfer_mode);
	ClassDB::bind_method(D_METHOD("get_transfer_mode"), &MultiplayerPeer::get_transfer_mode);
	ClassDB::bind_method(D_METHOD("set_target_peer"), &MultiplayerPeer::set_target_peer);
	ClassDB::bind_method(D_METHOD("get_packet_peer"), &MultiplayerPeer::get_packet_peer);
	ClassDB::bind_method(D_METHOD("get_packet_channel"), &MultiplayerPeer::get_packet_channel);
	ClassDB::bind_method(D_METHOD("get_packet_mode"), &MultiplayerPeer::get_packet_mode);
	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerPeer::poll);
	ClassDB::bind_method(D_METHOD("close"), &MultiplayerPeer::close);
	ClassDB::bind_method(D_METHOD("disconnect_peer"), &MultiplayerPeer::disconnect_peer, false);
	ClassDB::bind_method(D_METHOD("get_connection_status"), &MultiplayerPeer::get_connection_status);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerPeer::get_unique_id);
	ClassDB::bind_method(D_METHOD("generate_unique_id"), &MultiplayerPeer::generate_unique_id);
	ClassDB::bind_method(D_METHOD("set_refuse_new_connections"), &MultiplayerPeer::set_refuse_new_connections);
	ClassDB::bind_method(D_METHOD("is_refusing_new_connections"), &MultiplayerPeer::is_refusing_new_connections);
	ClassDB::bind_method(D_METHOD("is_server_relay_supported"), &MultiplayerPeer::is_server_relay_supported);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "refuse_new_connections"), "set_refuse_new_connections", "is_refusing_new_connections");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "transfer_mode", PROPERTY_HINT_ENUM, "Unreliable,Unreliable Ordered,Reliable"), "set_transfer_mode", "get_transfer_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "transfer_channel", PROPERTY_HINT_RANGE, "0,255,1"), "set_transfer_channel", "get_transfer_channel");

	ClassDB::bind_integer_constant(cls, "ConnectionStatus", "CONNECTION_DISCONNECTED", CONNECTION_DISCONNECTED);
	ClassDB::bind_integer_constant(cls, "ConnectionStatus", "CONNECTION_CONNECTING", CONNECTION_CONNECTING);
	ClassDB::bind_integer_constant(cls, "ConnectionStatus", "CONNECTION_CONNECTED", CONNECTION_CONNECTED);
	ClassDB::bind_integer_constant(cls, StringName(), "TARGET_PEER_BROADCAST", TARGET_PEER_BROADCAST);
	ClassDB::bind_integer_constant(cls, StringName(), "TARGET_PEER_SERVER", TARGET_PEER_SERVER);
	ClassDB::bind_integer_constant(cls, "TransferMode", "TRANSFER_MODE_UNRELIABLE", TRANSFER_MODE_UNRELIABLE);
	ClassDB::bind_integer_constant(cls, "TransferMode", "TRANSFER_MODE_UNRELIABLE_ORDERED", TRANSFER_MODE_UNRELIABLE_ORDERED);
	ClassDB::bind_integer_constant(cls, "TransferMode", "TRANSFER_MODE_RELIABLE", TRANSFER_MODE_RELIABLE);

	ClassDB::add_signal(cls, MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
}
