#include "modules/mbedtls/dtls_server_mbedtls.h"

#include "modules/mbedtls/mbedtls_new.h"
#include "modules/mbedtls/packet_peer_mbed_dtls.h"

DTLSServer *DTLSServerMbedTLS::create(bool p_notify_postinitialize) {
	return mbedtls_new<DTLSServerMbedTLS>(p_notify_postinitialize);
}

void DTLSServerMbedTLS::initialize_dtls_server() {
	DTLSServer::_create = create;
	DTLSServer::available = true;
}

void DTLSServerMbedTLS::finalize_dtls_server() {
	DTLSServer::_create = nullptr;
	DTLSServer::available = false;
}

Error DTLSServerMbedTLS::setup(Ref<TLSOptions> p_options) {
	ERR_FAIL_COND_V(p_options.is_null() || !p_options->is_server(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(cookies->setup() != OK, ERR_ALREADY_IN_USE);
	tls_options = p_options;
	return OK;
}

void DTLSServerMbedTLS::stop() {
	cookies->clear();
}

Ref<PacketPeerDTLS> DTLSServerMbedTLS::take_connection(Ref<PacketPeerUDP> p_udp_peer) {
	Ref<PacketPeerDTLS> out;
	ERR_FAIL_COND_V(tls_options.is_null(), out);
	ERR_FAIL_COND_V(p_udp_peer.is_null(), out);
	PacketPeerMbedDTLS *peer = static_cast<PacketPeerMbedDTLS *>(PacketPeerMbedDTLS::create());
	out = Ref<PacketPeerDTLS>(peer);
	peer->accept_peer(p_udp_peer, tls_options, cookies);
	return out;
}

DTLSServerMbedTLS::DTLSServerMbedTLS() {
	cookies = Ref<CookieContextMbedTLS>::instantiate();
}

DTLSServerMbedTLS::~DTLSServerMbedTLS() {
	stop();
}
