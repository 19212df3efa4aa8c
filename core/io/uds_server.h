#pragma once

// Listens on a Unix-domain socket path and hands out each accepted
// connection as a new, connected StreamPeerUDS.

#include "core/io/socket_server.h"
#include "core/io/stream_peer_uds.h"

class UDSServer : public SocketServer {
	VNCLASS(UDSServer, SocketServer);

protected:
	static void _bind_methods();

public:
	Error listen(const String &p_path);
	Ref<StreamPeerUDS> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override;
};
