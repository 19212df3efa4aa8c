#pragma once

// DTLS over a PacketPeerUDP: every packet put is encrypted into one
// datagram, every datagram received is decrypted into one packet. A client
// runs over a UDP peer connected to one remote address; the server side is
// made by DTLSServer. A TLS implementation installs the creation function;
// until one does, DTLS is unavailable.

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_udp.h"

class PacketPeerDTLS : public PacketPeer {
	VNCLASS(PacketPeerDTLS, PacketPeer);

protected:
	static void _bind_methods();

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

	typedef PacketPeerDTLS *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc _create;
	static bool available;

	static bool is_available() { return available; }
	// A new DTLS peer, or null when DTLS is unavailable.
	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	// Advances the handshake or takes in one received record; call it regularly.
	virtual void poll() = 0;
	// Null options stand for TLSOptions::client().
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;
};
