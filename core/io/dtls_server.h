#pragma once

// Turns the UDP peers that a UDPServer hands out into server-side DTLS
// peers. Clients must echo a cookie bound to their address and port before
// a handshake goes on. A TLS implementation installs the creation function.

#include "core/io/packet_peer_dtls.h"

class DTLSServer : public RefCounted {
	VNCLASS(DTLSServer, RefCounted);

protected:
	static void _bind_methods();

public:
	typedef DTLSServer *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc _create;
	static bool available;

	static bool is_available() { return available; }
	// A new DTLS server, or null when DTLS is unavailable.
	static DTLSServer *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error setup(Ref<TLSOptions> p_options) = 0;
	virtual void stop() = 0;
	// The peer in whatever state its first handshake step left it.
	virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_udp_peer) = 0;
};
