#include "core/io/stream_peer_tcp.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"

void StreamPeerTCP::accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) {
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	timeout = _ticks_msec() + get_connect_timeout_msec(CONNECT_TIMEOUT_SETTING);
	status = STATUS_CONNECTED;
	peer_address = p_addr;
}

Error StreamPeerTCP::bind(int p_port, const IPAddress &p_host) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");
	IP::Type ip_type = p_host.is_wildcard() ? IP::TYPE_ANY : (p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(NetSocket::Address(p_host, uint16_t(p_port)));
}

Error StreamPeerTCP::_connect_to_host_text(const String &p_host, int p_port) {
	IPAddress ip;
	if (p_host.is_valid_ip_address()) {
		ip = IPAddress(p_host);
	} else {
		ERR_FAIL_NULL_V(IP::get_singleton(), ERR_CANT_RESOLVE);
		ip = IP::get_singleton()->resolve_hostname(p_host);
		if (!ip.is_valid()) {
			return ERR_CANT_RESOLVE;
		}
	}
	return connect_to_host(ip, p_port);
}

Error StreamPeerTCP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");
	if (!_sock->is_open()) {
		IP::Type ip_type = p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
		const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
		if (err != OK) {
			return err;
		}
		_sock->set_blocking_enabled(false);
	}
	return _connect_socket(NetSocket::Address(p_host, uint16_t(p_port)), CONNECT_TIMEOUT_SETTING);
}

int StreamPeerTCP::get_local_port() const {
	return _sock.is_null() ? 0 : _sock->get_local_port();
}

void StreamPeerTCP::set_no_delay(bool p_enabled) {
	ERR_FAIL_COND(_sock.is_null() || !_sock->is_open());
	_sock->set_tcp_no_delay_enabled(p_enabled);
}

void StreamPeerTCP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "port", "host"), &StreamPeerTCP::_bind_text, String("*"));
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port"), &StreamPeerTCP::_connect_to_host_text);
	ClassDB::bind_method(D_METHOD("get_connected_host"), &StreamPeerTCP::_get_connected_host_text);
	ClassDB::bind_method(D_METHOD("get_connected_port"), &StreamPeerTCP::get_connected_port);
	ClassDB::bind_method(D_METHOD("get_local_port"), &StreamPeerTCP::get_local_port);
	ClassDB::bind_method(D_METHOD("set_no_delay", "enabled"), &StreamPeerTCP::set_no_delay);
}
