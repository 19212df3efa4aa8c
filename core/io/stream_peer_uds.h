#pragma once

// A Unix-domain stream socket as a stream, bound or connected to a path.
// Connecting never waits: poll completes it or gives up at the deadline of
// network/limits/unix/connect_timeout_seconds.

#include "core/io/stream_peer_socket.h"

class StreamPeerUDS : public StreamPeerSocket {
	VNCLASS(StreamPeerUDS, StreamPeerSocket);

protected:
	static void _bind_methods();

public:
	static constexpr const char *CONNECT_TIMEOUT_SETTING = "network/limits/unix/connect_timeout_seconds";

	// The address of a path: its UTF-8 bytes.
	static NetSocket::Address address_of(const String &p_path) { return NetSocket::Address(p_path.utf8()); }

	void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	Error bind(const String &p_path);
	Error connect_to_host(const String &p_path);
	String get_connected_path() const;
};
