#pragma once

// The TLS layer as the HTTP client sees it: options for a client or a
// server, and a TLS stream over another stream. A TLS implementation
// registers its creation function; until one does, TLS is unavailable.

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"

class StreamPeerTLS : public StreamPeer {
	VNCLASS(StreamPeerTLS, StreamPeer);

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

	typedef StreamPeerTLS *(*CreateFunc)();
	static CreateFunc create_func;

	static bool is_available() { return create_func != nullptr; }
	// A new TLS peer, or null when TLS is unavailable.
	static Ref<StreamPeerTLS> create();

	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) = 0;
	virtual void poll() = 0;
	virtual Status get_status() const = 0;
	virtual void disconnect_from_stream() = 0;
};
