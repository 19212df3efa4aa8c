#pragma once

// StreamPeerTLS over Mbed TLS: the library never blocks; the owner polls.

#include "core/io/stream_peer_tls.h"
#include "modules/mbedtls/tls_context_mbedtls.h"

class StreamPeerMbedTLS : public StreamPeerTLS {
	Status status = STATUS_DISCONNECTED;
	Ref<StreamPeer> base;
	Ref<TLSContextMbedTLS> tls_ctx;
	// A failure met after bytes were read in the same call; reported by the next read.
	int pending_read_error = 0;
	// The bytes of a record the library built but could not send yet.
	Vector<uint8_t> pending_record;

	static int bio_send(void *p_ctx, const unsigned char *p_buf, size_t p_len);
	static int bio_recv(void *p_ctx, unsigned char *p_buf, size_t p_len);
	Error _do_handshake();
	// Repeats the write of a record the library holds; 0 once it is out.
	int _flush_pending_record();
	// The end of a transfer the library refused.
	Error _fail_transfer(int p_ret);

public:
	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	static void initialize_tls();
	static void finalize_tls();

	void poll() override;
	Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) override;
	Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options = Ref<TLSOptions>()) override;
	Status get_status() const override { return status; }
	Ref<StreamPeer> get_stream() const override { return base; }
	void disconnect_from_stream() override;

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerMbedTLS();
	~StreamPeerMbedTLS() override;
};
