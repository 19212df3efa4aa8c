#pragma once

// A TLS stream over another stream (normally TCP), as a client or as a
// server over an accepted connection. A TLS implementation registers its
// creation function; until one does, TLS is unavailable.

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"

class StreamPeerTLS : public StreamPeer {
	VNCLASS(StreamPeerTLS, StreamPeer);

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

	typedef StreamPeerTLS *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc _create;

	static bool is_available() { return _create != nullptr; }
	// A new TLS peer, or null when TLS is unavailable.
	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	// Advances the handshake or checks the connection; call it regularly.
	virtual void poll() = 0;
	virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) = 0;
	// Null options stand for TLSOptions::client().
	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual Status get_status() const = 0;
	virtual Ref<StreamPeer> get_stream() const = 0;
	virtual void disconnect_from_stream() = 0;
};
