#include "core/io/uds_server.h"

#include "core/object/class_db.h"

Error UDSServer::listen(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);
	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
	return _listen(StreamPeerUDS::address_of(p_path));
}

Ref<StreamPeerUDS> UDSServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<StreamPeerUDS>();
	}
	NetSocket::Address address;
	Ref<NetSocket> accepted = _sock->accept(address);
	if (accepted.is_null()) {
		return Ref<StreamPeerUDS>();
	}
	Ref<StreamPeerUDS> peer = Ref<StreamPeerUDS>::instantiate();
	peer->accept_socket(accepted, address);
	return peer;
}

Ref<StreamPeerSocket> UDSServer::take_socket_connection() {
	Ref<StreamPeerUDS> peer = take_connection();
	return Ref<StreamPeerSocket>(peer.ptr());
}

void UDSServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "path"), &UDSServer::listen);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDSServer::take_connection);
}
