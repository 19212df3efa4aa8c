#include "core/io/tcp_server.h"

#include "core/object/class_db.h"

Error TCPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	IP::Type ip_type = p_bind_address.is_wildcard() ? IP::TYPE_ANY : (p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
	_sock->set_reuse_address_enabled(true);
	return _listen(NetSocket::Address(p_bind_address, p_port));
}

int TCPServer::get_local_port() const {
	return _sock.is_null() ? 0 : _sock->get_local_port();
}

Ref<StreamPeerTCP> TCPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<StreamPeerTCP>();
	}
	NetSocket::Address address;
	Ref<NetSocket> accepted = _sock->accept(address);
	if (accepted.is_null()) {
		return Ref<StreamPeerTCP>();
	}
	Ref<StreamPeerTCP> peer = Ref<StreamPeerTCP>::instantiate();
	peer->accept_socket(accepted, address);
	return peer;
}

Ref<StreamPeerSocket> TCPServer::take_socket_connection() {
	Ref<StreamPeerTCP> peer = take_connection();
	return Ref<StreamPeerSocket>(peer.ptr());
}

void TCPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &TCPServer::_listen_text, String("*"));
	ClassDB::bind_method(D_METHOD("get_local_port"), &TCPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("take_connection"), &TCPServer::take_connection);
}
