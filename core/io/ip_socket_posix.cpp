#include "core/io/ip_socket.h"

#include "core/string/ustring.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace IPSocket {

namespace {

// An IPv4-mapped address is dialled as IPv4, so IPv4-only hosts work.
socklen_t to_sockaddr(const IPAddress &p_address, int p_port, sockaddr_storage &r_addr) {
	memset(&r_addr, 0, sizeof(r_addr));
	if (p_address.is_ipv4()) {
		sockaddr_in *addr = reinterpret_cast<sockaddr_in *>(&r_addr);
		addr->sin_family = AF_INET;
		addr->sin_port = htons(uint16_t(p_port));
		memcpy(&addr->sin_addr, p_address.get_ipv6() + 12, 4);
		return sizeof(sockaddr_in);
	}
	sockaddr_in6 *addr = reinterpret_cast<sockaddr_in6 *>(&r_addr);
	addr->sin6_family = AF_INET6;
	addr->sin6_port = htons(uint16_t(p_port));
	memcpy(&addr->sin6_addr, p_address.get_ipv6(), 16);
	return sizeof(sockaddr_in6);
}

bool would_block(int p_errno) {
	return p_errno == EAGAIN || p_errno == EWOULDBLOCK || p_errno == EINTR;
}

} // namespace

Error connect_tcp(const IPAddress &p_address, int p_port, Handle &r_handle) {
	r_handle = INVALID_HANDLE;
	if (!p_address.is_valid() || p_address.is_wildcard() || p_port < 0 || p_port > 65535) {
		return ERR_INVALID_PARAMETER;
	}
	sockaddr_storage addr;
	const socklen_t len = to_sockaddr(p_address, p_port, addr);
	const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
	if (fd < 0) {
		return ERR_CANT_CREATE;
	}
	const int one = 1;
	setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 && errno != EINPROGRESS) {
		::close(fd);
		return ERR_CANT_CONNECT;
	}
	r_handle = fd;
	return OK;
}

ConnectState check_connect(Handle p_handle) {
	pollfd pfd = {p_handle, POLLOUT, 0};
	const int ready = ::poll(&pfd, 1, 0);
	if (ready == 0) {
		return CONNECT_PENDING;
	}
	int error = 0;
	socklen_t len = sizeof(error);
	if (ready < 0 || getsockopt(p_handle, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
		return CONNECT_FAILED;
	}
	return CONNECT_DONE;
}

Error send(Handle p_handle, const uint8_t *p_data, int p_size, int &r_count) {
	r_count = 0;
	const ssize_t sent = ::send(p_handle, p_data, size_t(p_size), MSG_NOSIGNAL | MSG_DONTWAIT);
	if (sent < 0) {
		return would_block(errno) ? OK : ERR_CONNECTION_ERROR;
	}
	r_count = int(sent);
	return OK;
}

Error receive(Handle p_handle, uint8_t *p_data, int p_size, int &r_count) {
	r_count = 0;
	if (p_size == 0) {
		return OK;
	}
	const ssize_t got = ::recv(p_handle, p_data, size_t(p_size), MSG_DONTWAIT);
	if (got < 0) {
		return would_block(errno) ? OK : ERR_CONNECTION_ERROR;
	}
	if (got == 0) {
		return ERR_FILE_EOF;
	}
	r_count = int(got);
	return OK;
}

bool is_open(Handle p_handle) {
	uint8_t byte;
	const ssize_t got = ::recv(p_handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
	return got > 0 || (got < 0 && would_block(errno));
}

void wait(Handle p_handle, bool p_write) {
	pollfd pfd = {p_handle, short(p_write ? POLLOUT : POLLIN), 0};
	while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
	}
}

int available(Handle p_handle) {
	int count = 0;
	return ioctl(p_handle, FIONREAD, &count) == 0 ? count : 0;
}

void close(Handle p_handle) {
	if (p_handle != INVALID_HANDLE) {
		::close(p_handle);
	}
}

Vector<IPAddress> resolve(const String &p_hostname) {
	Vector<IPAddress> v4;
	Vector<IPAddress> v6;
	addrinfo hints;
	memset(&hints, 0, sizeof(hints));
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo *list = nullptr;
	if (getaddrinfo(p_hostname.utf8().get_data(), nullptr, &hints, &list) != 0) {
		return Vector<IPAddress>();
	}
	for (const addrinfo *it = list; it; it = it->ai_next) {
		char text[INET6_ADDRSTRLEN] = {};
		if (it->ai_family == AF_INET) {
			inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(it->ai_addr)->sin_addr, text, sizeof(text));
		} else if (it->ai_family == AF_INET6) {
			inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(it->ai_addr)->sin6_addr, text, sizeof(text));
		} else {
			continue;
		}
		const IPAddress address{String(text)};
		Vector<IPAddress> &list_for = address.is_ipv4() ? v4 : v6;
		if (address.is_valid() && !list_for.has(address)) {
			list_for.push_back(address);
		}
	}
	freeaddrinfo(list);
	v4.append_array(v6);
	return v4;
}

} // namespace IPSocket
