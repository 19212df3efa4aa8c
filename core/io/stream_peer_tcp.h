#pragma once

// A TCP connection as a stream. Connecting never waits: poll completes it
// or gives up at the deadline of network/limits/tcp/connect_timeout_seconds.

#include "core/io/stream_peer_socket.h"

class StreamPeerTCP : public StreamPeerSocket {
	VNCLASS(StreamPeerTCP, StreamPeerSocket);

	Error _connect_to_host_text(const String &p_host, int p_port);
	String _get_connected_host_text() const { return String(get_connected_host()); }
	Error _bind_text(int p_port, const String &p_host) { return bind(p_port, IPAddress(p_host)); }

protected:
	static void _bind_methods();

public:
	static constexpr const char *CONNECT_TIMEOUT_SETTING = "network/limits/tcp/connect_timeout_seconds";

	void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	Error bind(int p_port, const IPAddress &p_host);
	Error connect_to_host(const IPAddress &p_host, int p_port);
	// A host name is resolved first, waiting for the answer.
	Error connect_to_host(const String &p_host, int p_port) { return _connect_to_host_text(p_host, p_port); }
	IPAddress get_connected_host() const { return peer_address.ip(); }
	int get_connected_port() const { return peer_address.port(); }
	int get_local_port() const;
	void set_no_delay(bool p_enabled);
};
