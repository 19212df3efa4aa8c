#pragma once

// The listening side shared by the TCP and Unix-domain servers.

#include "core/io/stream_peer_socket.h"

class SocketServer : public RefCounted {
	VNCLASS(SocketServer, RefCounted);

protected:
	Ref<NetSocket> _sock;

	// Non-blocking, bound and listening with a backlog of 8; any bind
	// failure is reported as ERR_ALREADY_IN_USE.
	Error _listen(const NetSocket::Address &p_addr);
	static void _bind_methods();

public:
	bool is_connection_available() const;
	bool is_listening() const;
	void stop();
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	SocketServer();
	~SocketServer() override;
};
