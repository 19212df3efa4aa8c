#pragma once

// The HTTP client interface that scripts and the request node use; the
// engine's implementation over TCP is HTTPClientTCP.

#include "core/io/stream_peer.h"
#include "core/io/stream_peer_tls.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"

class HTTPClient : public RefCounted {
	VNCLASS(HTTPClient, RefCounted);

public:
	enum Method {
		METHOD_GET,
		METHOD_HEAD,
		METHOD_POST,
		METHOD_PUT,
		METHOD_DELETE,
		METHOD_OPTIONS,
		METHOD_TRACE,
		METHOD_CONNECT,
		METHOD_PATCH,
		METHOD_MAX
	};

	enum Status {
		STATUS_DISCONNECTED,
		STATUS_RESOLVING,
		STATUS_CANT_RESOLVE,
		STATUS_CONNECTING,
		STATUS_CANT_CONNECT,
		STATUS_CONNECTED,
		STATUS_REQUESTING,
		STATUS_BODY,
		STATUS_CONNECTION_ERROR,
		STATUS_TLS_HANDSHAKE_ERROR,
	};

	enum ResponseCode {
		RESPONSE_OK = 200,
	};

protected:
	static void _bind_methods();

public:
	// The request-line word of each method.
	static const char *_methods[METHOD_MAX];

	static HTTPClient *create();
	// Making the class by name makes the TCP client.
	static Object *_create_custom_instance(bool p_notify_postinitialize);

	virtual Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) = 0;
	virtual Error connect_to_host(const String &p_host, int p_port = -1, Ref<TLSOptions> p_tls_options = Ref<TLSOptions>()) = 0;
	virtual void set_connection(const Ref<StreamPeer> &p_connection) = 0;
	virtual Ref<StreamPeer> get_connection() const = 0;
	virtual void close() = 0;
	virtual Status get_status() const = 0;
	virtual bool has_response() const = 0;
	virtual bool is_response_chunked() const = 0;
	virtual int get_response_code() const = 0;
	virtual Error get_response_headers(List<String> *r_response) = 0;
	virtual int64_t get_response_body_length() const = 0;
	virtual PackedByteArray read_response_body_chunk() = 0;
	virtual void set_blocking_mode(bool p_enable) = 0;
	virtual bool is_blocking_mode_enabled() const = 0;
	virtual void set_read_chunk_size(int p_size) = 0;
	virtual int get_read_chunk_size() const = 0;
	virtual Error poll() = 0;
	virtual void set_http_proxy(const String &p_host, int p_port) = 0;
	virtual void set_https_proxy(const String &p_host, int p_port) = 0;

	// Each line, stripped, must be non-empty and hold a ':' after at least
	// one character; CR, LF and NUL are refused anywhere, so a header cannot
	// end early and smuggle in another.
	Error verify_headers(const Vector<String> &p_headers) const;

	// "a=1&b&c=x&c=y": keys and values URI-encoded, null values without
	// "=", arrays repeating the key.
	String query_string_from_dict(const Dictionary &p_dict);
	// The body's UTF-8 bytes, or the array's bytes; an empty one sends none.
	Error request_text(Method p_method, const String &p_url, const Vector<String> &p_headers, const String &p_body = String());
	Error request_raw(Method p_method, const String &p_url, const Vector<String> &p_headers, const Vector<uint8_t> &p_body);
	// The held header lines handed over as an array, or as a Dictionary of
	// trimmed names and values (a later line's value wins, in the first
	// line's place); lines without ':' are skipped.
	PackedStringArray get_response_headers_array();
	Dictionary get_response_headers_as_dictionary();
};
