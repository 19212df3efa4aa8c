#include "core/io/packet_peer_dtls.h"

#include "core/object/class_db.h"

PacketPeerDTLS::CreateFunc PacketPeerDTLS::_create = nullptr;
bool PacketPeerDTLS::available = false;

PacketPeerDTLS *PacketPeerDTLS::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void PacketPeerDTLS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &PacketPeerDTLS::poll);
	ClassDB::bind_method(D_METHOD("connect_to_peer", "packet_peer", "hostname", "client_options"), &PacketPeerDTLS::connect_to_peer, Ref<TLSOptions>());
	ClassDB::bind_method(D_METHOD("get_status"), &PacketPeerDTLS::get_status);
	ClassDB::bind_method(D_METHOD("disconnect_from_peer"), &PacketPeerDTLS::disconnect_from_peer);
	const StringName self = get_class_static();
	static const char *names[] = { "STATUS_DISCONNECTED", "STATUS_HANDSHAKING", "STATUS_CONNECTED", "STATUS_ERROR", "STATUS_ERROR_HOSTNAME_MISMATCH" };
	for (int i = 0; i <= STATUS_ERROR_HOSTNAME_MISMATCH; i++) {
		ClassDB::bind_integer_constant(self, "Status", names[i], i);
	}
}
