#include "core/io/stream_peer_uds.h"

#include "core/io/stream_peer_tcp.h"
#include "core/object/class_db.h"

void StreamPeerUDS::accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &) {
	// An accepted connection has no path of its own to report.
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	timeout = _ticks_msec() + get_connect_timeout_msec(CONNECT_TIMEOUT_SETTING);
	status = STATUS_CONNECTED;
}

Error StreamPeerUDS::bind(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(address_of(p_path));
}

Error StreamPeerUDS::connect_to_host(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);
	IP::Type ip_type = IP::TYPE_NONE;
	Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _connect_socket(address_of(p_path), CONNECT_TIMEOUT_SETTING);
}

String StreamPeerUDS::get_connected_path() const {
	const CharString &path = peer_address.path();
	return path.length() ? String::utf8(path.get_data(), path.length()) : String();
}

void StreamPeerUDS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "path"), &StreamPeerUDS::bind);
	ClassDB::bind_method(D_METHOD("connect_to_host", "path"), &StreamPeerUDS::connect_to_host);
	ClassDB::bind_method(D_METHOD("get_connected_path"), &StreamPeerUDS::get_connected_path);
}
