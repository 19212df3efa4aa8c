#pragma once

// Plain POSIX sockets and name resolution for the network tests; they stand
// in for the platform layer, which installs its own through the same
// factories.

#include "core/io/ip.h"
#include "core/io/net_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

class TestNetSocket : public NetSocket {
	VNCLASS(TestNetSocket, NetSocket);

	int fd = -1;
	IP::Type ip_type = IP::TYPE_NONE;
	bool is_stream = false;
	bool is_unix = false;

	static Error _classify(int p_errno) {
		if (p_errno == EAGAIN || p_errno == EWOULDBLOCK || p_errno == EINPROGRESS || p_errno == EALREADY || p_errno == EINTR) {
			return ERR_BUSY;
		}
		if (p_errno == EMSGSIZE || p_errno == ENOBUFS) {
			return ERR_OUT_OF_MEMORY;
		}
		return FAILED;
	}

	static bool _usable(const IPAddress &p_ip, IP::Type p_type, bool p_allow_wildcard) {
		if (!p_ip.is_valid() && !(p_allow_wildcard && p_ip.is_wildcard())) {
			return false;
		}
		return p_type == IP::TYPE_ANY || p_ip.is_wildcard() || (p_ip.is_ipv4() ? p_type == IP::TYPE_IPV4 : p_type == IP::TYPE_IPV6);
	}

	socklen_t _to_sockaddr(const IPAddress &p_ip, uint16_t p_port, sockaddr_storage &r_addr) const {
		memset(&r_addr, 0, sizeof(r_addr));
		if (ip_type == IP::TYPE_IPV4) {
			ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);
			sockaddr_in *addr = reinterpret_cast<sockaddr_in *>(&r_addr);
			addr->sin_family = AF_INET;
			addr->sin_port = htons(p_port);
			if (p_ip.is_wildcard()) {
				addr->sin_addr.s_addr = INADDR_ANY;
			} else {
				memcpy(&addr->sin_addr, p_ip.get_ipv6() + 12, 4);
			}
			return sizeof(sockaddr_in);
		}
		ERR_FAIL_COND_V(!p_ip.is_wildcard() && ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);
		sockaddr_in6 *addr = reinterpret_cast<sockaddr_in6 *>(&r_addr);
		addr->sin6_family = AF_INET6;
		addr->sin6_port = htons(p_port);
		if (p_ip.is_wildcard()) {
			addr->sin6_addr = in6addr_any;
		} else {
			memcpy(&addr->sin6_addr, p_ip.get_ipv6(), 16);
		}
		return sizeof(sockaddr_in6);
	}

	static void _from_sockaddr(const sockaddr_storage &p_addr, IPAddress &r_ip, uint16_t &r_port) {
		r_ip.clear();
		r_port = 0;
		if (p_addr.ss_family == AF_INET) {
			const sockaddr_in *addr = reinterpret_cast<const sockaddr_in *>(&p_addr);
			r_ip.set_ipv4(reinterpret_cast<const uint8_t *>(&addr->sin_addr));
			r_port = ntohs(addr->sin_port);
		} else if (p_addr.ss_family == AF_INET6) {
			const sockaddr_in6 *addr = reinterpret_cast<const sockaddr_in6 *>(&p_addr);
			r_ip.set_ipv6(reinterpret_cast<const uint8_t *>(&addr->sin6_addr));
			r_port = ntohs(addr->sin6_port);
		}
	}

	static socklen_t _to_unix(const CharString &p_path, sockaddr_un &r_addr) {
		memset(&r_addr, 0, sizeof(r_addr));
		r_addr.sun_family = AF_UNIX;
		ERR_FAIL_COND_V(size_t(p_path.length()) >= sizeof(r_addr.sun_path), 0);
		memcpy(r_addr.sun_path, p_path.get_data(), p_path.length());
		return sizeof(r_addr);
	}

	// Whether the socket can take this address at all.
	Error _address_check(const Address &p_addr, bool p_bind) const {
		if (is_unix) {
			return p_addr.is_unix() ? OK : ERR_INVALID_PARAMETER;
		}
		ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		ERR_FAIL_COND_V(!_usable(p_addr.ip(), ip_type, p_bind), ERR_INVALID_PARAMETER);
		return OK;
	}

	socklen_t _sockaddr_of(const Address &p_addr, sockaddr_storage &r_addr) const {
		if (is_unix) {
			return _to_unix(p_addr.path(), *reinterpret_cast<sockaddr_un *>(&r_addr));
		}
		return _to_sockaddr(p_addr.ip(), p_addr.port(), r_addr);
	}

	void _adopt(int p_fd, IP::Type p_type, bool p_stream, bool p_unix) {
		fd = p_fd;
		ip_type = p_type;
		is_stream = p_stream;
		is_unix = p_unix;
	}

public:
	static NetSocket *_create_func() { return memnew(TestNetSocket); }

	Error open(Family p_family, Type p_type, IP::Type &r_ip_type) override {
		ERR_FAIL_COND_V(p_family != Family::INET && p_family != Family::UNIX, ERR_UNAVAILABLE);
		ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
		if (p_family == Family::UNIX) {
			const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
			if (s < 0) {
				return FAILED;
			}
			_adopt(s, IP::TYPE_NONE, true, true);
			return OK;
		}
		ERR_FAIL_COND_V(r_ip_type < IP::TYPE_NONE || r_ip_type > IP::TYPE_ANY, ERR_INVALID_PARAMETER);
		const int kind = p_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
		int s = ::socket(r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6, kind | SOCK_CLOEXEC, 0);
		if (s < 0 && r_ip_type == IP::TYPE_ANY) {
			s = ::socket(AF_INET, kind | SOCK_CLOEXEC, 0);
			r_ip_type = IP::TYPE_IPV4;
		}
		if (s < 0) {
			return FAILED;
		}
		_adopt(s, r_ip_type, p_type == TYPE_TCP, false);
		if (ip_type != IP::TYPE_IPV4) {
			const int v6only = ip_type == IP::TYPE_ANY ? 0 : 1;
			setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof(v6only));
		}
		return OK;
	}

	void close() override {
		if (fd >= 0) {
			::close(fd);
		}
		_adopt(-1, IP::TYPE_NONE, false, false);
	}

	Error bind(const Address &p_addr) override {
		const Error check = _address_check(p_addr, true);
		if (check != OK) {
			return check;
		}
		sockaddr_storage addr;
		const socklen_t len = _sockaddr_of(p_addr, addr);
		if (len == 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
			close();
			return ERR_UNAVAILABLE;
		}
		return OK;
	}

	Error listen(int p_max_pending) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		if (::listen(fd, p_max_pending) != 0) {
			close();
			return FAILED;
		}
		return OK;
	}

	Error connect_to_host(const Address &p_addr) override {
		const Error check = _address_check(p_addr, false);
		if (check != OK) {
			return check;
		}
		sockaddr_storage addr;
		const socklen_t len = _sockaddr_of(p_addr, addr);
		if (len == 0) {
			return ERR_INVALID_PARAMETER;
		}
		if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0 || errno == EISCONN) {
			return OK;
		}
		const Error err = _classify(errno);
		if (err == ERR_BUSY) {
			return ERR_BUSY;
		}
		close();
		return FAILED;
	}

	Error poll(PollType p_type, int p_timeout_ms) const override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		pollfd pfd = { fd, 0, 0 };
		if (p_type == POLL_TYPE_IN || p_type == POLL_TYPE_IN_OUT) {
			pfd.events |= POLLIN;
		}
		if (p_type == POLL_TYPE_OUT || p_type == POLL_TYPE_IN_OUT) {
			pfd.events |= POLLOUT;
		}
		const int ready = ::poll(&pfd, 1, p_timeout_ms);
		if (ready < 0) {
			return FAILED;
		}
		if (ready == 0) {
			return ERR_BUSY;
		}
		if (pfd.revents & (POLLERR | POLLNVAL)) {
			return FAILED;
		}
		return (pfd.revents & (POLLIN | POLLOUT | POLLHUP)) ? OK : ERR_BUSY;
	}

	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		const ssize_t got = ::recv(fd, p_buffer, size_t(p_len), 0);
		if (got < 0) {
			return _classify(errno);
		}
		r_read = int(got);
		return OK;
	}

	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		sockaddr_storage from;
		socklen_t len = sizeof(from);
		memset(&from, 0, sizeof(from));
		const ssize_t got = ::recvfrom(fd, p_buffer, size_t(p_len), (p_peek ? MSG_PEEK : 0) | MSG_TRUNC, reinterpret_cast<sockaddr *>(&from), &len);
		if (got < 0) {
			return _classify(errno);
		}
		if (got > p_len) {
			if (!p_peek) {
				return ERR_OUT_OF_MEMORY;
			}
		}
		_from_sockaddr(from, r_ip, r_port);
		ERR_FAIL_COND_V(!r_ip.is_valid(), FAILED);
		r_read = int(MIN(got, ssize_t(p_len)));
		return got > p_len ? ERR_OUT_OF_MEMORY : OK;
	}

	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		const ssize_t sent = ::send(fd, p_buffer, size_t(p_len), MSG_NOSIGNAL);
		if (sent < 0) {
			return _classify(errno);
		}
		r_sent = int(sent);
		return OK;
	}

	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		sockaddr_storage addr;
		const socklen_t len = _to_sockaddr(p_ip, p_port, addr);
		if (len == 0) {
			return FAILED;
		}
		const ssize_t sent = ::sendto(fd, p_buffer, size_t(p_len), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&addr), len);
		if (sent < 0) {
			return _classify(errno);
		}
		r_sent = int(sent);
		return OK;
	}

	Ref<NetSocket> accept(Address &r_addr) override {
		ERR_FAIL_COND_V(!is_open(), Ref<NetSocket>());
		sockaddr_storage from;
		socklen_t len = sizeof(from);
		memset(&from, 0, sizeof(from));
		const int s = ::accept4(fd, reinterpret_cast<sockaddr *>(&from), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
		if (s < 0) {
			return Ref<NetSocket>();
		}
		IPAddress ip;
		uint16_t port = 0;
		_from_sockaddr(from, ip, port);
		r_addr = is_unix ? Address(CharString()) : Address(ip, port);
		TestNetSocket *accepted = memnew(TestNetSocket);
		accepted->_adopt(s, ip_type, is_stream, is_unix);
		return Ref<NetSocket>(accepted);
	}

	bool is_open() const override { return fd >= 0; }

	int get_available_bytes() const override {
		ERR_FAIL_COND_V(!is_open(), -1);
		int count = 0;
		return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
	}

	Error get_socket_address(Address *r_addr) const override {
		ERR_FAIL_COND_V(!is_open(), FAILED);
		sockaddr_storage addr;
		socklen_t len = sizeof(addr);
		memset(&addr, 0, sizeof(addr));
		if (getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
			return FAILED;
		}
		if (r_addr) {
			IPAddress ip;
			uint16_t port = 0;
			_from_sockaddr(addr, ip, port);
			*r_addr = Address(ip, port);
		}
		return OK;
	}

	Error set_broadcasting_enabled(bool p_enabled) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		if (ip_type == IP::TYPE_IPV6) {
			return ERR_UNAVAILABLE;
		}
		const int value = p_enabled ? 1 : 0;
		return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) == 0 ? OK : FAILED;
	}

	void set_blocking_enabled(bool p_enabled) override {
		ERR_FAIL_COND(!is_open());
		const int flags = fcntl(fd, F_GETFL);
		fcntl(fd, F_SETFL, p_enabled ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
	}

	void set_ipv6_only_enabled(bool p_enabled) override {
		ERR_FAIL_COND(!is_open());
		ERR_FAIL_COND(ip_type == IP::TYPE_IPV4);
		const int value = p_enabled ? 1 : 0;
		setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &value, sizeof(value));
	}

	void set_tcp_no_delay_enabled(bool p_enabled) override {
		ERR_FAIL_COND(!is_open());
		ERR_FAIL_COND(!is_stream);
		const int value = p_enabled ? 1 : 0;
		setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value));
	}

	void set_reuse_address_enabled(bool) override {
		ERR_FAIL_COND(!is_open());
	}

	Error join_multicast_group(const IPAddress &, const String &) override { return ERR_UNAVAILABLE; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return ERR_UNAVAILABLE; }

	~TestNetSocket() override { close(); }
};

// A UDP socket that, once open, first reads a run of made-up datagrams
// instead of the network (read_limit of them; the real socket after that),
// and whose sends can be told to report that they would block. The knobs
// are shared by every instance; install it with TestFloodSockets.
struct TestFloodScript {
	int reads = 0;
	int read_limit = 100000;
	int datagram_size = 8;
	int sources = 1; // made-up datagrams cycle through this many source ports
	IPAddress source = IPAddress(192, 168, 1, 5);
	int busy_sends = 0; // sends that report ERR_BUSY before one goes through
	int sends = 0;
};

class TestFloodSocket : public TestNetSocket {
	VNCLASS(TestFloodSocket, TestNetSocket);

public:
	static inline TestFloodScript script;

	static NetSocket *_create_func() { return memnew(TestFloodSocket); }

	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override {
		if (script.reads >= script.read_limit) {
			return TestNetSocket::recv(p_buffer, p_len, r_read);
		}
		IPAddress ip;
		uint16_t port = 0;
		return recvfrom(p_buffer, p_len, r_read, ip, port, false);
	}

	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		if (script.reads >= script.read_limit) {
			return TestNetSocket::recvfrom(p_buffer, p_len, r_read, r_ip, r_port, p_peek);
		}
		r_read = MIN(script.datagram_size, p_len);
		memset(p_buffer, uint8_t(script.reads), size_t(r_read));
		r_ip = script.source;
		r_port = uint16_t(5000 + script.reads % script.sources);
		script.reads++;
		return OK;
	}

	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		script.sends++;
		if (script.busy_sends > 0) {
			script.busy_sends--;
			return ERR_BUSY;
		}
		return TestNetSocket::send(p_buffer, p_len, r_sent);
	}

	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) override {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		script.sends++;
		if (script.busy_sends > 0) {
			script.busy_sends--;
			return ERR_BUSY;
		}
		return TestNetSocket::sendto(p_buffer, p_len, r_sent, p_ip, p_port);
	}
};

// Makes new sockets flood sockets for its lifetime, with a fresh script.
class TestFloodSockets {
public:
	TestFloodSockets() {
		TestFloodSocket::script = TestFloodScript();
		NetSocket::remove_create_func();
		NetSocket::install_create_func(TestFloodSocket::_create_func);
	}
	~TestFloodSockets() {
		NetSocket::remove_create_func();
		NetSocket::install_create_func(TestNetSocket::_create_func);
	}
	TestFloodSockets(const TestFloodSockets &) = delete;
	TestFloodSockets &operator=(const TestFloodSockets &) = delete;
};

class TestIP : public IP {
	VNCLASS(TestIP, IP);

protected:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		addrinfo hints;
		memset(&hints, 0, sizeof(hints));
		hints.ai_family = p_type == TYPE_IPV4 ? AF_INET : (p_type == TYPE_IPV6 ? AF_INET6 : AF_UNSPEC);
		hints.ai_socktype = SOCK_STREAM;
		addrinfo *list = nullptr;
		if (getaddrinfo(p_hostname.utf8().get_data(), nullptr, &hints, &list) != 0) {
			return;
		}
		for (const addrinfo *it = list; it; it = it->ai_next) {
			IPAddress address;
			if (it->ai_family == AF_INET) {
				address.set_ipv4(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in *>(it->ai_addr)->sin_addr));
			} else if (it->ai_family == AF_INET6) {
				address.set_ipv6(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in6 *>(it->ai_addr)->sin6_addr));
			} else {
				continue;
			}
			bool seen = false;
			for (const IPAddress &other : r_addresses) {
				seen = seen || other == address;
			}
			if (!seen) {
				r_addresses.push_back(address);
			}
		}
		freeaddrinfo(list);
	}

public:
	~TestIP() override { stop_resolver(); }
	static IP *_create_func() { return memnew(TestIP); }

	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override {
		ifaddrs *list = nullptr;
		if (getifaddrs(&list) != 0) {
			return;
		}
		for (ifaddrs *it = list; it; it = it->ifa_next) {
			if (!it->ifa_addr || (it->ifa_addr->sa_family != AF_INET && it->ifa_addr->sa_family != AF_INET6)) {
				continue;
			}
			const String name = String::utf8(it->ifa_name);
			if (!r_interfaces->has(name)) {
				InterfaceInfo info;
				info.name = name;
				info.name_friendly = name;
				info.index = String::num_int64(if_nametoindex(it->ifa_name));
				r_interfaces->insert(name, info);
			}
			IPAddress address;
			if (it->ifa_addr->sa_family == AF_INET) {
				address.set_ipv4(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in *>(it->ifa_addr)->sin_addr));
			} else {
				address.set_ipv6(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in6 *>(it->ifa_addr)->sin6_addr));
			}
			(*r_interfaces)[name].ip_addresses.push_back(address);
		}
		freeifaddrs(list);
	}
};
