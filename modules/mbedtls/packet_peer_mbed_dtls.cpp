#include "modules/mbedtls/packet_peer_mbed_dtls.h"

#include "core/error/error_macros.h"
#include "modules/mbedtls/mbedtls_new.h"

#include <cstring>

namespace {

bool dtls_would_block(int p_ret) {
	return p_ret == MBEDTLS_ERR_SSL_WANT_READ || p_ret == MBEDTLS_ERR_SSL_WANT_WRITE;
}

} // namespace

int PacketPeerMbedDTLS::bio_send(void *p_ctx, const unsigned char *p_buf, size_t p_len) {
	if (p_buf == nullptr || p_len == 0) {
		return 0;
	}
	PacketPeerMbedDTLS *sp = static_cast<PacketPeerMbedDTLS *>(p_ctx);
	ERR_FAIL_NULL_V(sp, 0);
	const Error err = sp->base->put_packet(p_buf, int(p_len));
	if (err == OK) {
		return int(p_len);
	}
	if (err == ERR_BUSY) {
		return MBEDTLS_ERR_SSL_WANT_WRITE;
	}
	ERR_FAIL_V(MBEDTLS_ERR_SSL_INTERNAL_ERROR);
}

int PacketPeerMbedDTLS::bio_recv(void *p_ctx, unsigned char *p_buf, size_t p_len) {
	if (p_buf == nullptr || p_len == 0) {
		return 0;
	}
	PacketPeerMbedDTLS *sp = static_cast<PacketPeerMbedDTLS *>(p_ctx);
	ERR_FAIL_NULL_V(sp, 0);
	const int count = sp->base->get_available_packet_count();
	if (count == 0) {
		return MBEDTLS_ERR_SSL_WANT_READ;
	}
	ERR_FAIL_COND_V(count < 0, MBEDTLS_ERR_SSL_INTERNAL_ERROR);
	const uint8_t *data = nullptr;
	int size = 0;
	if (sp->base->get_packet(&data, size) != OK) {
		return MBEDTLS_ERR_SSL_INTERNAL_ERROR;
	}
	// A datagram longer than the library's buffer is no record it could
	// take; the cut copy fails its checks and the library drops it.
	const size_t copied = MIN(size_t(size), p_len);
	memcpy(p_buf, data, copied);
	return int(copied);
}

PacketPeerDTLS *PacketPeerMbedDTLS::create(bool p_notify_postinitialize) {
	return mbedtls_new<PacketPeerMbedDTLS>(p_notify_postinitialize);
}

void PacketPeerMbedDTLS::initialize_dtls() {
	PacketPeerDTLS::_create = create;
	PacketPeerDTLS::available = true;
}

void PacketPeerMbedDTLS::finalize_dtls() {
	PacketPeerDTLS::_create = nullptr;
	PacketPeerDTLS::available = false;
}

void PacketPeerMbedDTLS::_release() {
	tls_ctx->clear();
	base.unref();
	status = STATUS_DISCONNECTED;
}

Error PacketPeerMbedDTLS::_do_handshake() {
	const int ret = mbedtls_ssl_handshake(tls_ctx->get_context());
	if (ret == 0) {
		status = STATUS_CONNECTED;
		return OK;
	}
	if (dtls_would_block(ret)) {
		return OK;
	}
	// A cookie request is the normal answer to a client's first hello.
	if (ret != MBEDTLS_ERR_SSL_HELLO_VERIFY_REQUIRED) {
		ERR_PRINT("TLS handshake error: " + String::num_int64(ret));
		TLSContextMbedTLS::print_library_error(ret);
	}
	_release();
	status = STATUS_ERROR;
	return FAILED;
}

void PacketPeerMbedDTLS::_start_handshake() {
	mbedtls_ssl_context *ssl = tls_ctx->get_context();
	mbedtls_ssl_set_bio(ssl, this, bio_send, bio_recv, nullptr);
	// Without a timer the library refuses to handshake over datagrams.
	mbedtls_ssl_set_timer_cb(ssl, &timer, mbedtls_timing_set_delay, mbedtls_timing_get_delay);
	status = STATUS_HANDSHAKING;
}

Error PacketPeerMbedDTLS::connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options) {
	ERR_FAIL_COND_V(p_base.is_null() || !p_base->is_socket_connected(), ERR_INVALID_PARAMETER);
	const Error err = tls_ctx->init_client(MBEDTLS_SSL_TRANSPORT_DATAGRAM, p_hostname, p_options.is_valid() ? p_options : TLSOptions::client());
	ERR_FAIL_COND_V(err != OK, err);
	base = p_base;
	_start_handshake();
	if (_do_handshake() != OK) {
		status = STATUS_ERROR_HOSTNAME_MISMATCH;
		return FAILED;
	}
	return OK;
}

Error PacketPeerMbedDTLS::accept_peer(Ref<PacketPeerUDP> p_base, Ref<TLSOptions> p_options, Ref<CookieContextMbedTLS> p_cookies) {
	ERR_FAIL_COND_V(p_base.is_null() || !p_base->is_socket_connected(), ERR_INVALID_PARAMETER);
	const Error err = tls_ctx->init_server(MBEDTLS_SSL_TRANSPORT_DATAGRAM, p_options, p_cookies);
	ERR_FAIL_COND_V(err != OK, err);
	base = p_base;
	base->set_blocking_mode(false);

	mbedtls_ssl_context *ssl = tls_ctx->get_context();
	mbedtls_ssl_session_reset(ssl);
	// Cookies are bound to the client's address and port.
	uint8_t client_id[18];
	memcpy(client_id, base->get_packet_address().get_ipv6(), 16);
	const int port = base->get_packet_port();
	client_id[16] = uint8_t(port & 0xFF);
	client_id[17] = uint8_t((port >> 8) & 0xFF);
	if (mbedtls_ssl_set_client_transport_id(ssl, client_id, sizeof(client_id)) != 0) {
		_release();
		ERR_FAIL_V_MSG(FAILED, "Error setting DTLS client cookie");
	}
	_start_handshake();
	if (_do_handshake() != OK) {
		status = STATUS_ERROR;
		return FAILED;
	}
	return OK;
}

Error PacketPeerMbedDTLS::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	if (p_buffer_size == 0) {
		return OK;
	}
	const int ret = mbedtls_ssl_write(tls_ctx->get_context(), p_buffer, size_t(p_buffer_size));
	if (ret > 0) {
		return OK;
	}
	if (dtls_would_block(ret)) {
		// Nothing went out yet: saying OK would lose the packet silently.
		return ERR_BUSY;
	}
	TLSContextMbedTLS::print_library_error(ret);
	_release();
	return ERR_CONNECTION_ERROR;
}

Error PacketPeerMbedDTLS::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	r_buffer_size = 0;
	const int ret = mbedtls_ssl_read(tls_ctx->get_context(), packet_buffer, sizeof(packet_buffer));
	if (dtls_would_block(ret)) {
		*r_buffer = packet_buffer;
		return OK;
	}
	if (ret == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) {
		disconnect_from_peer();
		return ERR_CONNECTION_ERROR;
	}
	if (ret <= 0) {
		_release();
		status = STATUS_ERROR;
		TLSContextMbedTLS::print_library_error(ret);
		return ERR_CONNECTION_ERROR;
	}
	*r_buffer = packet_buffer;
	r_buffer_size = ret;
	return OK;
}

void PacketPeerMbedDTLS::poll() {
	if (status == STATUS_HANDSHAKING) {
		_do_handshake();
		return;
	}
	if (status != STATUS_CONNECTED) {
		return;
	}
	ERR_FAIL_COND(base.is_null());
	// A read of nothing makes the library take in the next record.
	const int ret = mbedtls_ssl_read(tls_ctx->get_context(), nullptr, 0);
	if (ret >= 0 || dtls_would_block(ret)) {
		return;
	}
	if (ret == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) {
		disconnect_from_peer();
		return;
	}
	_release();
	status = STATUS_ERROR;
	TLSContextMbedTLS::print_library_error(ret);
}

int PacketPeerMbedDTLS::get_available_packet_count() const {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, 0);
	const mbedtls_ssl_context *ssl = const_cast<TLSContextMbedTLS *>(tls_ctx.ptr())->get_context();
	return mbedtls_ssl_get_bytes_avail(ssl) > 0 ? 1 : 0;
}

void PacketPeerMbedDTLS::disconnect_from_peer() {
	if (status != STATUS_CONNECTED && status != STATUS_HANDSHAKING) {
		return;
	}
	if (status == STATUS_CONNECTED) {
		int ret;
		do {
			ret = mbedtls_ssl_close_notify(tls_ctx->get_context());
		} while (ret == MBEDTLS_ERR_SSL_WANT_WRITE);
	}
	_release();
}

PacketPeerMbedDTLS::PacketPeerMbedDTLS() {
	tls_ctx = Ref<TLSContextMbedTLS>::instantiate();
	memset(&timer, 0, sizeof(timer));
}

PacketPeerMbedDTLS::~PacketPeerMbedDTLS() {
	disconnect_from_peer();
}
