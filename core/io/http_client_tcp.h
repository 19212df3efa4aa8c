#pragma once

// HTTP/1.1 over one TCP connection (optionally TLS, optionally through a
// proxy), driven step by step by the caller's poll and read calls: nothing
// runs between calls.

#include "core/io/http_client.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/variant/array.h"

class HTTPClientTCP : public HTTPClient {
public:
	static constexpr int HOST_MIN_LEN = 4;
	static constexpr int DEFAULT_HTTP_PORT = 80;
	static constexpr int DEFAULT_HTTPS_PORT = 443;
	static constexpr int MAX_CHUNK_SIZE = 1 << 24;
	static constexpr int MAX_CHUNK_LINE = 32; // bytes, with the CR LF
	// A server that never ends its head is cut off here instead of filling
	// memory; real heads stay far below it.
	static constexpr int MAX_HEAD_SIZE = 256 * 1024;

private:
	Status status = STATUS_DISCONNECTED;
	IP::ResolverID resolving = IP::RESOLVER_INVALID_ID;
	Array address_candidates;
	int conn_port = -1;
	String conn_host;
	int dial_port = -1;
	String dial_host;
	int http_proxy_port = -1;
	String http_proxy_host;
	int https_proxy_port = -1;
	String https_proxy_host;
	bool blocking_mode_enabled = false;
	bool tls_handshaking = false;
	bool is_head_request = false;
	Ref<TLSOptions> tls_options;
	Vector<uint8_t> head_bytes;
	bool chunked = false;
	Vector<uint8_t> chunk_buffer;
	int chunk_remaining = 0;
	bool in_trailer = false;
	int64_t body_length = -1;
	int64_t body_remaining = 0;
	bool read_until_close = false;
	Ref<StreamPeerBuffer> outgoing_buffer;
	Ref<StreamPeerTCP> tcp_peer;
	Ref<StreamPeer> connection;
	Ref<HTTPClientTCP> tunnel_client;
	int response_code = 0;
	Vector<String> response_headers;
	int read_chunk_size = 65536;

	static bool _check_request_url(Method p_method, const String &p_url);
	// One read as the blocking mode asks (see read_response_body_chunk).
	Error _get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received);
	Error _connect_next_candidate();
	Error _poll_requesting();
	Error _parse_head();
	Error _tunnel_step();
	Error _handshake_step();
	bool _is_connection_alive();
	bool _closed_in_order() const;
	PackedByteArray _read_chunked(Error &r_err);

public:
	Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) override;
	Error connect_to_host(const String &p_host, int p_port = -1, Ref<TLSOptions> p_tls_options = Ref<TLSOptions>()) override;
	void set_connection(const Ref<StreamPeer> &p_connection) override;
	Ref<StreamPeer> get_connection() const override { return connection; }
	void close() override;
	Status get_status() const override { return status; }
	bool has_response() const override { return !response_headers.is_empty(); }
	bool is_response_chunked() const override { return chunked; }
	int get_response_code() const override { return response_code; }
	Error get_response_headers(List<String> *r_response) override;
	int64_t get_response_body_length() const override { return body_length; }
	PackedByteArray read_response_body_chunk() override;
	void set_blocking_mode(bool p_enable) override { blocking_mode_enabled = p_enable; }
	bool is_blocking_mode_enabled() const override { return blocking_mode_enabled; }
	void set_read_chunk_size(int p_size) override;
	int get_read_chunk_size() const override { return read_chunk_size; }
	Error poll() override;
	void set_http_proxy(const String &p_host, int p_port) override;
	void set_https_proxy(const String &p_host, int p_port) override;

	// Read-only views for tests and tools.
	String get_connected_host() const { return conn_host; }
	int get_connected_port() const { return conn_port; }
	Ref<TLSOptions> get_tls_options() const { return tls_options; }

	HTTPClientTCP();
	~HTTPClientTCP() override;
};
