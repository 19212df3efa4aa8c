#include "drivers/windows/net_socket_winsock.h"

#include "core/os/os.h"
#include "core/string/print_string.h"

#include "platform/windows/win32/win32_winsock.h"

#include <cstring>

using namespace winsock;

// Address storage for the family in use; the length is 0 (and the system
// call then fails) when the address cannot be expressed in it.
static size_t _set_addr_storage(sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		ERR_FAIL_COND_V(!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);
		sockaddr_in6 *addr6 = reinterpret_cast<sockaddr_in6 *>(p_addr);
		addr6->sin6_family = AF_INET6_W;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr.s6_addr, p_ip.get_ipv6(), 16);
		}
		return sizeof(sockaddr_in6);
	}
	ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);
	sockaddr_in *addr4 = reinterpret_cast<sockaddr_in *>(p_addr);
	addr4->sin_family = AF_INET_W;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&addr4->sin_addr.s_addr, p_ip.get_ipv4(), 4);
	}
	return sizeof(sockaddr_in);
}

static void _set_ip_port(const sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port) {
	if (p_addr->ss_family == AF_INET_W) {
		const sockaddr_in *addr4 = reinterpret_cast<const sockaddr_in *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr.s_addr));
		}
		if (r_port) {
			*r_port = ntohs(addr4->sin_port);
		}
	} else if (p_addr->ss_family == AF_INET6_W) {
		const sockaddr_in6 *addr6 = reinterpret_cast<const sockaddr_in6 *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv6(addr6->sin6_addr.s6_addr);
		}
		if (r_port) {
			*r_port = ntohs(addr6->sin6_port);
		}
	}
}

NetSocket *NetSocketWinSock::_create_func() {
	return memnew(NetSocketWinSock);
}

void NetSocketWinSock::make_default() {
	if (has_create_func()) {
		install_create_func(_create_func); // reports the factory already there
		return;
	}
	WSADATA data;
	WSAStartup(0x0202, &data);
	install_create_func(_create_func);
}

void NetSocketWinSock::cleanup() {
	if (!has_create_func()) {
		remove_create_func(); // reports the missing factory
		return;
	}
	WSACleanup();
	remove_create_func();
}

NetSocketWinSock::NetSocketWinSock()
    : _sock(INVALID_SOCKET) {}

NetSocketWinSock::~NetSocketWinSock() {
	close();
}

NetSocketWinSock::SocketErrorKind NetSocketWinSock::_get_socket_error() const {
	const int err = WSAGetLastError();
	switch (err) {
	case WSAEWOULDBLOCK:
		return ERR_NET_WOULD_BLOCK;
	case WSAEISCONN:
		return ERR_NET_IS_CONNECTED;
	case WSAEINPROGRESS:
	case WSAEALREADY:
		return ERR_NET_IN_PROGRESS;
	case WSAEADDRINUSE:
	case WSAEADDRNOTAVAIL:
		return ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE;
	case WSAEACCES:
		return ERR_NET_UNAUTHORIZED;
	case WSAEMSGSIZE:
	case WSAENOBUFS:
		return ERR_NET_BUFFER_TOO_SMALL;
	default:
		print_verbose("Socket error: " + String::itos(err) + ".");
		return ERR_NET_OTHER;
	}
}

Error NetSocketWinSock::_transfer_error() const {
	const SocketErrorKind kind = _get_socket_error();
	if (kind == ERR_NET_WOULD_BLOCK) {
		return ERR_BUSY;
	}
	return kind == ERR_NET_BUFFER_TOO_SMALL ? ERR_OUT_OF_MEMORY : FAILED;
}

bool NetSocketWinSock::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	}
	if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return _ip_type == IP::TYPE_ANY || p_ip.is_wildcard() || _ip_type == type;
}

void NetSocketWinSock::_set_socket(uintptr_t p_sock, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

Error NetSocketWinSock::open(Family p_family, Type p_type, IP::Type &ip_type) {
	ERR_FAIL_COND_V(p_family != Family::INET, ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(ip_type > IP::TYPE_ANY || ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);
	const int family = ip_type == IP::TYPE_IPV4 ? AF_INET_W : AF_INET6_W;
	const int protocol = p_type == TYPE_TCP ? IPPROTO_TCP_W : IPPROTO_UDP_W;
	const int type = p_type == TYPE_TCP ? SOCK_STREAM_W : SOCK_DGRAM_W;
	_sock = socket(family, type, protocol);
	if (_sock == INVALID_SOCKET && ip_type == IP::TYPE_ANY) {
		// No IPv6 here: fall back to IPv4.
		ip_type = IP::TYPE_IPV4;
		_sock = socket(AF_INET_W, type, protocol);
	}
	ERR_FAIL_COND_V(_sock == (SOCKET)(~0), FAILED);
	_ip_type = ip_type;
	if (family == AF_INET6_W) {
		// Dual-stack sockets also serve IPv4 through mapped addresses.
		set_ipv6_only_enabled(ip_type != IP::TYPE_ANY);
	}
	if (protocol == IPPROTO_UDP_W) {
		set_broadcasting_enabled(false);
		_is_stream = false;
		ULONG par = 0;
		if (ioctlsocket(_sock, long(SIO_UDP_CONNRESET), &par) == SOCKET_ERROR) {
			print_verbose("Unable to turn off UDP WSAECONNRESET behavior on Windows.");
		}
		if (ioctlsocket(_sock, long(SIO_UDP_NETRESET), &par) == SOCKET_ERROR) {
			print_verbose("Unable to turn off UDP WSAENETRESET behavior on Windows.");
		}
	} else {
		_is_stream = true;
	}
	return OK;
}

void NetSocketWinSock::close() {
	if (_sock != INVALID_SOCKET) {
		closesocket(_sock);
	}
	_sock = INVALID_SOCKET;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

Error NetSocketWinSock::bind(const Address &p_addr) {
	ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), true), ERR_INVALID_PARAMETER);
	sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
	if (winsock::bind(_sock, reinterpret_cast<sockaddr *>(&addr), int(addr_size)) != 0) {
		const SocketErrorKind kind = _get_socket_error();
		print_verbose("Failed to bind socket. Error: " + String::itos(kind) + ".");
		close();
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketWinSock::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (winsock::listen(_sock, p_max_pending) != 0) {
		_get_socket_error();
		print_verbose("Failed to listen from socket.");
		close();
		return FAILED;
	}
	return OK;
}

Error NetSocketWinSock::connect_to_host(const Address &p_addr) {
	ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), false), ERR_INVALID_PARAMETER);
	sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
	if (WSAConnect(_sock, reinterpret_cast<sockaddr *>(&addr), int(addr_size), nullptr, nullptr, nullptr, nullptr) != 0) {
		switch (_get_socket_error()) {
		case ERR_NET_WOULD_BLOCK:
		case ERR_NET_IN_PROGRESS:
			return ERR_BUSY;
		case ERR_NET_IS_CONNECTED:
			return OK;
		default:
			print_verbose("Connection to remote host failed.");
			close();
			return FAILED;
		}
	}
	return OK;
}

Error NetSocketWinSock::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const bool ready_in = p_type == POLL_TYPE_IN || p_type == POLL_TYPE_IN_OUT;
	const bool ready_out = p_type == POLL_TYPE_OUT || p_type == POLL_TYPE_IN_OUT;
	winsock::fd_set rd, wr, ex;
	fd_zero(&rd);
	fd_zero(&wr);
	fd_zero(&ex);
	if (ready_in) {
		fd_add(_sock, &rd);
	}
	if (ready_out) {
		fd_add(_sock, &wr);
	}
	fd_add(_sock, &ex);
	winsock::timeval timeout = {p_timeout / 1000, (p_timeout % 1000) * 1000};
	const int ret = winsock::select(1, ready_in ? &rd : nullptr, ready_out ? &wr : nullptr, &ex, p_timeout >= 0 ? &timeout : nullptr);
	if (ret == SOCKET_ERROR) {
		return FAILED;
	}
	if (ret == 0) {
		return ERR_BUSY;
	}
	if (__WSAFDIsSet(_sock, &ex)) {
		_get_socket_error();
		print_verbose("Exception when polling socket.");
		return FAILED;
	}
	if ((ready_in && __WSAFDIsSet(_sock, &rd)) || (ready_out && __WSAFDIsSet(_sock, &wr))) {
		return OK;
	}
	return ERR_BUSY;
}

Error NetSocketWinSock::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	r_read = winsock::recv(_sock, reinterpret_cast<char *>(p_buffer), p_len, 0);
	return r_read < 0 ? _transfer_error() : OK;
}

Error NetSocketWinSock::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage from;
	int len = sizeof(from);
	memset(&from, 0, sizeof(from));
	r_read = winsock::recvfrom(_sock, reinterpret_cast<char *>(p_buffer), p_len, p_peek ? MSG_PEEK_W : 0, reinterpret_cast<sockaddr *>(&from), &len);
	if (r_read < 0) {
		return _transfer_error();
	}
	if (from.ss_family != AF_INET_W && from.ss_family != AF_INET6_W) {
		ERR_FAIL_V(FAILED);
	}
	_set_ip_port(&from, &r_ip, &r_port);
	return OK;
}

Error NetSocketWinSock::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	r_sent = winsock::send(_sock, reinterpret_cast<const char *>(p_buffer), p_len, 0);
	return r_sent < 0 ? _transfer_error() : OK;
}

Error NetSocketWinSock::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
	r_sent = winsock::sendto(_sock, reinterpret_cast<const char *>(p_buffer), p_len, 0, reinterpret_cast<sockaddr *>(&addr), int(addr_size));
	return r_sent < 0 ? _transfer_error() : OK;
}

Ref<NetSocket> NetSocketWinSock::accept(Address &r_addr) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);
	sockaddr_storage their_addr;
	int size = sizeof(their_addr);
	const SOCKET fd = winsock::accept(_sock, reinterpret_cast<sockaddr *>(&their_addr), &size);
	if (fd == INVALID_SOCKET) {
		_get_socket_error();
		print_verbose("Error when accepting socket connection.");
		return out;
	}
	IPAddress ip;
	uint16_t port = 0;
	_set_ip_port(&their_addr, &ip, &port);
	r_addr = Address(ip, port);
	NetSocketWinSock *ns = memnew(NetSocketWinSock);
	ns->_set_socket(fd, _ip_type, _is_stream);
	ns->set_blocking_enabled(false);
	return Ref<NetSocket>(ns);
}

bool NetSocketWinSock::is_open() const {
	return _sock != INVALID_SOCKET;
}

int NetSocketWinSock::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);
	ULONG len = 0;
	if (ioctlsocket(_sock, long(FIONREAD_W), &len) != 0) {
		_get_socket_error();
		print_verbose("Error when checking available bytes on socket.");
		return -1;
	}
	return int(len);
}

Error NetSocketWinSock::get_socket_address(Address *r_addr) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);
	sockaddr_storage saddr;
	int len = sizeof(saddr);
	if (getsockname(_sock, reinterpret_cast<sockaddr *>(&saddr), &len) != 0) {
		_get_socket_error();
		print_verbose("Error when reading local socket address.");
		return FAILED;
	}
	if (r_addr) {
		IPAddress ip;
		uint16_t port = 0;
		_set_ip_port(&saddr, &ip, &port);
		*r_addr = Address(ip, port);
	}
	return OK;
}

Error NetSocketWinSock::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (_ip_type == IP::TYPE_IPV6) {
		return ERR_UNAVAILABLE; // no broadcast on IPv6
	}
	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET_W, SO_BROADCAST_W, reinterpret_cast<const char *>(&par), sizeof(int)) != 0) {
		WARN_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketWinSock::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ULONG par = p_enabled ? 0 : 1;
	if (ioctlsocket(_sock, long(FIONBIO_W), &par) != 0) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketWinSock::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);
	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_IPV6_W, IPV6_V6ONLY_W, reinterpret_cast<const char *>(&par), sizeof(int)) != 0) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketWinSock::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream);
	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_TCP_W, TCP_NODELAY_W, reinterpret_cast<const char *>(&par), sizeof(int)) < 0) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketWinSock::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	(void)p_enabled; // address reuse is never switched on here
}

Error NetSocketWinSock::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);
	const IP::Type type = _ip_type == IP::TYPE_ANY && p_ip.is_ipv4() ? IP::TYPE_IPV4 : _ip_type;
	IPAddress if_ip;
	uint32_t if_v6id = 0;
	HashMap<String, IP::InterfaceInfo> if_info;
	if (IP::get_singleton()) {
		IP::get_singleton()->get_local_interfaces(&if_info);
	}
	for (const KeyValue<String, IP::InterfaceInfo> &entry : if_info) {
		if (entry.value.name != p_if_name) {
			continue;
		}
		if_v6id = uint32_t(entry.value.index.to_int());
		if (type == IP::TYPE_IPV6) {
			break;
		}
		for (const IPAddress &address : entry.value.ip_addresses) {
			if (address.is_ipv4()) {
				if_ip = address;
				break;
			}
		}
		break;
	}
	int ret;
	if (type == IP::TYPE_IPV4) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		ip_mreq greq;
		memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
		memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
		ret = setsockopt(_sock, IPPROTO_IP_W, p_add ? IP_ADD_MEMBERSHIP_W : IP_DROP_MEMBERSHIP_W, reinterpret_cast<const char *>(&greq), sizeof(greq));
	} else {
		ipv6_mreq greq;
		memcpy(&greq.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
		greq.ipv6mr_interface = if_v6id;
		ret = setsockopt(_sock, IPPROTO_IPV6_W, p_add ? IPV6_ADD_MEMBERSHIP_W : IPV6_DROP_MEMBERSHIP_W, reinterpret_cast<const char *>(&greq), sizeof(greq));
	}
	ERR_FAIL_COND_V(ret != 0, FAILED);
	return OK;
}

Error NetSocketWinSock::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketWinSock::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
