#pragma once

// Listens on a TCP port and hands out each accepted connection as a new,
// connected StreamPeerTCP.

#include "core/io/socket_server.h"
#include "core/io/stream_peer_tcp.h"

class TCPServer : public SocketServer {
	VNCLASS(TCPServer, SocketServer);

	Error _listen_text(int p_port, const String &p_bind_address) { return listen(uint16_t(p_port), IPAddress(p_bind_address)); }

protected:
	static void _bind_methods();

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress(String("*")));
	int get_local_port() const;
	Ref<StreamPeerTCP> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override;
};
