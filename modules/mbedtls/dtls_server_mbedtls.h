#pragma once

// DTLSServer over Mbed TLS: one cookie secret shared by every peer it makes.

#include "core/io/dtls_server.h"
#include "modules/mbedtls/tls_context_mbedtls.h"

class DTLSServerMbedTLS : public DTLSServer {
	Ref<TLSOptions> tls_options;
	Ref<CookieContextMbedTLS> cookies;

public:
	static DTLSServer *create(bool p_notify_postinitialize = true);
	static void initialize_dtls_server();
	static void finalize_dtls_server();

	// Refused with ERR_ALREADY_IN_USE until stop when already set up.
	Error setup(Ref<TLSOptions> p_options) override;
	void stop() override;
	Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_udp_peer) override;

	DTLSServerMbedTLS();
	~DTLSServerMbedTLS() override;
};
