#include "modules/mbedtls/stream_peer_mbedtls.h"

#include "core/error/error_macros.h"
#include "core/io/stream_peer_tcp.h"
#include "modules/mbedtls/mbedtls_new.h"

int StreamPeerMbedTLS::bio_send(void *p_ctx, const unsigned char *p_buf, size_t p_len) {
	if (p_buf == nullptr || p_len == 0) {
		return 0;
	}
	StreamPeerMbedTLS *sp = static_cast<StreamPeerMbedTLS *>(p_ctx);
	ERR_FAIL_NULL_V(sp, 0);
	int sent = 0;
	const Error err = sp->base->put_partial_data(p_buf, int(p_len), sent);
	if (err != OK) {
		return MBEDTLS_ERR_SSL_INTERNAL_ERROR;
	}
	return sent == 0 ? MBEDTLS_ERR_SSL_WANT_WRITE : sent;
}

int StreamPeerMbedTLS::bio_recv(void *p_ctx, unsigned char *p_buf, size_t p_len) {
	if (p_buf == nullptr || p_len == 0) {
		return 0;
	}
	StreamPeerMbedTLS *sp = static_cast<StreamPeerMbedTLS *>(p_ctx);
	ERR_FAIL_NULL_V(sp, 0);
	int got = 0;
	const Error err = sp->base->get_partial_data(p_buf, int(p_len), got);
	if (err != OK) {
		return MBEDTLS_ERR_SSL_INTERNAL_ERROR;
	}
	return got == 0 ? MBEDTLS_ERR_SSL_WANT_READ : got;
}

static bool would_block(int p_ret) {
	return p_ret == MBEDTLS_ERR_SSL_WANT_READ || p_ret == MBEDTLS_ERR_SSL_WANT_WRITE;
}

StreamPeerTLS *StreamPeerMbedTLS::create(bool p_notify_postinitialize) {
	return mbedtls_new<StreamPeerMbedTLS>(p_notify_postinitialize);
}

void StreamPeerMbedTLS::initialize_tls() {
	StreamPeerTLS::_create = create;
}

void StreamPeerMbedTLS::finalize_tls() {
	StreamPeerTLS::_create = nullptr;
}

StreamPeerMbedTLS::StreamPeerMbedTLS() {
	tls_ctx = Ref<TLSContextMbedTLS>::instantiate();
}

StreamPeerMbedTLS::~StreamPeerMbedTLS() {
	disconnect_from_stream();
}

Error StreamPeerMbedTLS::_do_handshake() {
	const int ret = mbedtls_ssl_handshake(tls_ctx->get_context());
	if (ret == 0) {
		status = STATUS_CONNECTED;
		return OK;
	}
	if (would_block(ret)) {
		return OK;
	}
	ERR_PRINT("TLS handshake error: " + String::num_int64(ret));
	TLSContextMbedTLS::print_library_error(ret);
	disconnect_from_stream();
	status = STATUS_ERROR;
	return FAILED;
}

Error StreamPeerMbedTLS::connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) {
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	const Error err = tls_ctx->init_client(MBEDTLS_SSL_TRANSPORT_STREAM, p_common_name, p_options.is_valid() ? p_options : TLSOptions::client());
	ERR_FAIL_COND_V(err != OK, err);

	base = p_base;
	mbedtls_ssl_set_bio(tls_ctx->get_context(), this, bio_send, bio_recv, nullptr);
	status = STATUS_HANDSHAKING;
	if (_do_handshake() != OK) {
		status = STATUS_ERROR_HOSTNAME_MISMATCH;
		return FAILED;
	}
	return OK;
}

Error StreamPeerMbedTLS::accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) {
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_options.is_null() || !p_options->is_server(), ERR_INVALID_PARAMETER);
	const Error err = tls_ctx->init_server(MBEDTLS_SSL_TRANSPORT_STREAM, p_options);
	ERR_FAIL_COND_V(err != OK, err);

	base = p_base;
	mbedtls_ssl_set_bio(tls_ctx->get_context(), this, bio_send, bio_recv, nullptr);
	status = STATUS_HANDSHAKING;
	if (_do_handshake() != OK) {
		return FAILED;
	}
	// The library finishes the server handshake inside reads and writes.
	status = STATUS_CONNECTED;
	return OK;
}

Error StreamPeerMbedTLS::_fail_transfer(int p_ret) {
	if (p_ret == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) {
		disconnect_from_stream();
		return ERR_FILE_EOF;
	}
	TLSContextMbedTLS::print_library_error(p_ret);
	disconnect_from_stream();
	return ERR_CONNECTION_ERROR;
}

// Moves what the library takes or gives now; stops when it would block.
template <bool WRITE, typename Buf>
static int library_transfer(mbedtls_ssl_context *p_ssl, Buf *p_buf, int p_bytes, int &r_moved) {
	while (r_moved < p_bytes) {
		const int ret = WRITE ? mbedtls_ssl_write(p_ssl, reinterpret_cast<const unsigned char *>(p_buf) + r_moved, size_t(p_bytes - r_moved))
							  : mbedtls_ssl_read(p_ssl, const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>(p_buf)) + r_moved, size_t(p_bytes - r_moved));
		if (would_block(ret)) {
			return 0;
		}
		if (ret <= 0) {
			return ret == 0 ? MBEDTLS_ERR_SSL_INTERNAL_ERROR : ret;
		}
		r_moved += ret;
	}
	return 0;
}

int StreamPeerMbedTLS::_flush_pending_record() {
	if (pending_record.is_empty()) {
		return 0;
	}
	const int ret = mbedtls_ssl_write(tls_ctx->get_context(), pending_record.ptr(), size_t(pending_record.size()));
	if (ret <= 0) {
		return ret == 0 ? MBEDTLS_ERR_SSL_INTERNAL_ERROR : ret;
	}
	pending_record.clear();
	return 0;
}

// A write that would block has often already built its record: the library
// holds those bytes, encrypted, and must be called again with the same ones.
// They count as sent at once (the caller moves on to new bytes), and a copy
// is kept to repeat the call until the library has flushed the record.
Error StreamPeerMbedTLS::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	r_sent = 0;
	if (p_bytes == 0) {
		return OK;
	}
	mbedtls_ssl_context *ssl = tls_ctx->get_context();
	const int flushed = _flush_pending_record();
	if (flushed != 0) {
		return would_block(flushed) ? OK : _fail_transfer(flushed);
	}
	while (r_sent < p_bytes) {
		const size_t left = size_t(p_bytes - r_sent);
		const int ret = mbedtls_ssl_write(ssl, p_data + r_sent, left);
		if (would_block(ret)) {
			if (mbedtls_ssl_is_handshake_over(ssl) && ssl->MBEDTLS_PRIVATE(out_left) > 0) {
				const int max_payload = mbedtls_ssl_get_max_out_record_payload(ssl);
				const int taken = int(MIN(left, size_t(MAX(max_payload, 0))));
				pending_record.resize(taken);
				memcpy(pending_record.ptrw(), p_data + r_sent, size_t(taken));
				r_sent += taken;
			}
			return OK;
		}
		if (ret <= 0) {
			return _fail_transfer(ret == 0 ? MBEDTLS_ERR_SSL_INTERNAL_ERROR : ret);
		}
		r_sent += ret;
	}
	return OK;
}

Error StreamPeerMbedTLS::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	r_received = 0;
	// A library read of zero bytes answers 0, which is its end-of-stream.
	if (p_bytes == 0) {
		return OK;
	}
	if (pending_read_error) {
		const int ret = pending_read_error;
		pending_read_error = 0;
		return _fail_transfer(ret);
	}
	const int ret = library_transfer<false>(tls_ctx->get_context(), p_buffer, p_bytes, r_received);
	if (ret && r_received > 0) {
		// The bytes before the end are the caller's: the end comes next call.
		pending_read_error = ret;
		return OK;
	}
	return ret ? _fail_transfer(ret) : OK;
}

// The whole count, repeating the partial operation until done or failed.
template <typename Buf, typename Partial>
static Error transfer_all(Buf *p_buf, int p_bytes, Partial p_partial) {
	while (p_bytes > 0) {
		int moved = 0;
		const Error err = p_partial(p_buf, p_bytes, moved);
		if (err != OK) {
			return err;
		}
		p_buf += moved;
		p_bytes -= moved;
	}
	return OK;
}

Error StreamPeerMbedTLS::put_data(const uint8_t *p_data, int p_bytes) {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	return transfer_all(p_data, p_bytes, [this](const uint8_t *p_at, int p_left, int &r_moved) { return put_partial_data(p_at, p_left, r_moved); });
}

Error StreamPeerMbedTLS::get_data(uint8_t *p_buffer, int p_bytes) {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_UNCONFIGURED);
	return transfer_all(p_buffer, p_bytes, [this](uint8_t *p_at, int p_left, int &r_moved) { return get_partial_data(p_at, p_left, r_moved); });
}

void StreamPeerMbedTLS::poll() {
	ERR_FAIL_COND(status != STATUS_CONNECTED && status != STATUS_HANDSHAKING);
	ERR_FAIL_COND(base.is_null());
	if (status == STATUS_HANDSHAKING) {
		_do_handshake();
		return;
	}
	if (pending_read_error) {
		return; // for the next read to report
	}
	const int flushed = _flush_pending_record();
	if (flushed != 0 && !would_block(flushed)) {
		TLSContextMbedTLS::print_library_error(flushed);
		disconnect_from_stream();
		return;
	}
	// A read of nothing makes the library take in waiting records.
	uint8_t scratch = 0;
	const int ret = mbedtls_ssl_read(tls_ctx->get_context(), &scratch, 0);
	if (ret < 0 && !would_block(ret)) {
		if (ret != MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) {
			TLSContextMbedTLS::print_library_error(ret);
		}
		disconnect_from_stream();
		return;
	}
	const StreamPeerTCP *tcp = Object::cast_to<StreamPeerTCP>(base.ptr());
	if (tcp != nullptr && tcp->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		disconnect_from_stream();
	}
}

int StreamPeerMbedTLS::get_available_bytes() const {
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, 0);
	return int(mbedtls_ssl_get_bytes_avail(const_cast<TLSContextMbedTLS *>(tls_ctx.ptr())->get_context()));
}

void StreamPeerMbedTLS::disconnect_from_stream() {
	if (status != STATUS_CONNECTED && status != STATUS_HANDSHAKING) {
		return;
	}
	const StreamPeerTCP *tcp = Object::cast_to<StreamPeerTCP>(base.ptr());
	if (tcp != nullptr && tcp->get_status() == StreamPeerTCP::STATUS_CONNECTED) {
		// Once, and not retried when it would block.
		mbedtls_ssl_close_notify(tls_ctx->get_context());
	}
	tls_ctx->clear();
	base.unref();
	pending_read_error = 0;
	pending_record.clear();
	status = STATUS_DISCONNECTED;
}
