#pragma once

// PacketPeerDTLS over Mbed TLS. The library never blocks: the owner polls,
// and a retransmission timer lets the library repeat lost handshake flights.

#include "core/io/packet_peer_dtls.h"
#include "modules/mbedtls/tls_context_mbedtls.h"

#include <mbedtls/timing.h>

class PacketPeerMbedDTLS : public PacketPeerDTLS {
	uint8_t packet_buffer[PacketPeerUDP::PACKET_BUFFER_SIZE];
	Status status = STATUS_DISCONNECTED;
	Ref<PacketPeerUDP> base;
	Ref<TLSContextMbedTLS> tls_ctx;
	mbedtls_timing_delay_context timer;

	static int bio_send(void *p_ctx, const unsigned char *p_buf, size_t p_len);
	static int bio_recv(void *p_ctx, unsigned char *p_buf, size_t p_len);
	// Hands the library its transport and timer, and starts the handshake.
	void _start_handshake();
	Error _do_handshake();
	// Clears the TLS state and lets go of the UDP peer.
	void _release();

public:
	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	static void initialize_dtls();
	static void finalize_dtls();

	void poll() override;
	Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) override;
	// The server side of one remote client; p_cookies is the server's.
	Error accept_peer(Ref<PacketPeerUDP> p_base, Ref<TLSOptions> p_options, Ref<CookieContextMbedTLS> p_cookies);
	void disconnect_from_peer() override;
	Status get_status() const override { return status; }

	int get_available_packet_count() const override;
	// With nothing decrypted waiting, OK and a packet of size 0.
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	// ERR_BUSY when the datagram would block: the library keeps the record,
	// and the next put_packet of the same bytes sends it.
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override { return 488; }

	PacketPeerMbedDTLS();
	~PacketPeerMbedDTLS() override;
};
