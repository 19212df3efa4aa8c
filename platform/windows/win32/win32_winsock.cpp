#include "platform/windows/win32/win32_winsock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace winsock {

static thread_local int last_error = 0;
static std::atomic<int> started{0};

static int set_error_from_errno(int p_errno) {
	switch (p_errno) {
	case EAGAIN:
	case EINPROGRESS: // a non-blocking connect under way answers "would block" on Windows
		last_error = WSAEWOULDBLOCK;
		break;
	case EALREADY:
		last_error = WSAEALREADY;
		break;
	case EISCONN:
		last_error = WSAEISCONN;
		break;
	case EADDRINUSE:
		last_error = WSAEADDRINUSE;
		break;
	case EADDRNOTAVAIL:
		last_error = WSAEADDRNOTAVAIL;
		break;
	case EACCES:
	case EPERM:
		last_error = WSAEACCES;
		break;
	case EMSGSIZE:
		last_error = WSAEMSGSIZE;
		break;
	case ENOBUFS:
	case ENOMEM:
		last_error = WSAENOBUFS;
		break;
	case ECONNREFUSED:
		last_error = WSAECONNREFUSED;
		break;
	case ECONNRESET:
	case EPIPE:
		last_error = WSAECONNRESET;
		break;
	case ECONNABORTED:
		last_error = WSAECONNABORTED;
		break;
	case ENOTCONN:
		last_error = WSAENOTCONN;
		break;
	case ETIMEDOUT:
		last_error = WSAETIMEDOUT;
		break;
	case ENETUNREACH:
		last_error = WSAENETUNREACH;
		break;
	case EHOSTUNREACH:
		last_error = WSAEHOSTUNREACH;
		break;
	case EAFNOSUPPORT:
		last_error = WSAEAFNOSUPPORT;
		break;
	case EPROTONOSUPPORT:
		last_error = WSAEPROTONOSUPPORT;
		break;
	case EMFILE:
	case ENFILE:
		last_error = WSAEMFILE;
		break;
	case EBADF:
	case ENOTSOCK:
		last_error = WSAENOTSOCK;
		break;
	case EINTR:
		last_error = WSAEINTR;
		break;
	default:
		last_error = WSAEINVAL;
		break;
	}
	return SOCKET_ERROR;
}

static int to_posix_family(int p_family) {
	return p_family == AF_INET6_W ? AF_INET6 : (p_family == AF_INET_W ? AF_INET : (p_family == AF_UNSPEC_W ? AF_UNSPEC : -1));
}

static int to_windows_family(int p_family) {
	return p_family == AF_INET6 ? AF_INET6_W : (p_family == AF_INET ? AF_INET_W : p_family);
}

// Windows socket address to the POSIX one; the layouts match but the
// IPv6 family value does not.
static bool to_posix_address(const sockaddr *p_address, int p_length, ::sockaddr_storage &r_address, socklen_t &r_length) {
	if (p_address == nullptr || p_length < int(sizeof(USHORT)) || p_length > int(sizeof(::sockaddr_storage))) {
		last_error = WSAEFAULT;
		return false;
	}
	memset(&r_address, 0, sizeof(r_address));
	memcpy(&r_address, p_address, size_t(p_length));
	const int family = to_posix_family(p_address->sa_family);
	if (family < 0) {
		last_error = WSAEAFNOSUPPORT;
		return false;
	}
	r_address.ss_family = sa_family_t(family);
	r_length = socklen_t(p_length);
	return true;
}

static void to_windows_address(const ::sockaddr_storage &p_address, socklen_t p_length, sockaddr *r_address, int *r_length) {
	if (r_address == nullptr || r_length == nullptr) {
		return;
	}
	const size_t length = p_length < socklen_t(*r_length) ? size_t(p_length) : size_t(*r_length);
	memcpy(r_address, &p_address, length);
	if (length >= sizeof(USHORT)) {
		r_address->sa_family = USHORT(to_windows_family(p_address.ss_family));
	}
	*r_length = int(p_length);
}

static int fd_of(SOCKET p_socket) {
	return p_socket == INVALID_SOCKET ? -1 : int(p_socket);
}

static bool is_datagram(int p_fd) {
	int type = 0;
	socklen_t length = sizeof(type);
	return getsockopt(p_fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_DGRAM;
}

int WSAStartup(WORD p_version, WSADATA *r_data) {
	if (r_data) {
		memset(r_data, 0, sizeof(*r_data));
		r_data->wVersion = p_version;
		r_data->wHighVersion = 0x0202;
		strcpy(r_data->szDescription, "WinSock 2.0");
		strcpy(r_data->szSystemStatus, "Running");
	}
	started++;
	return 0;
}

int WSACleanup() {
	if (started.load() == 0) {
		last_error = WSANOTINITIALISED;
		return SOCKET_ERROR;
	}
	started--;
	return 0;
}

int WSAGetLastError() {
	return last_error;
}

SOCKET socket(int p_family, int p_type, int p_protocol) {
	const int family = to_posix_family(p_family);
	const int type = p_type == SOCK_STREAM_W ? SOCK_STREAM : (p_type == SOCK_DGRAM_W ? SOCK_DGRAM : -1);
	if (family < 0 || type < 0) {
		last_error = family < 0 ? WSAEAFNOSUPPORT : WSAEINVAL;
		return INVALID_SOCKET;
	}
	const int fd = ::socket(family, type | SOCK_CLOEXEC, p_protocol);
	if (fd < 0) {
		set_error_from_errno(errno);
		return INVALID_SOCKET;
	}
	return SOCKET(fd);
}

int closesocket(SOCKET p_socket) {
	return ::close(fd_of(p_socket)) == 0 ? 0 : set_error_from_errno(errno);
}

int bind(SOCKET p_socket, const sockaddr *p_address, int p_length) {
	::sockaddr_storage address;
	socklen_t length;
	if (!to_posix_address(p_address, p_length, address, length)) {
		return SOCKET_ERROR;
	}
	return ::bind(fd_of(p_socket), reinterpret_cast<::sockaddr *>(&address), length) == 0 ? 0 : set_error_from_errno(errno);
}

int listen(SOCKET p_socket, int p_backlog) {
	return ::listen(fd_of(p_socket), p_backlog) == 0 ? 0 : set_error_from_errno(errno);
}

int WSAConnect(SOCKET p_socket, const sockaddr *p_address, int p_length, void *, void *, void *, void *) {
	::sockaddr_storage address;
	socklen_t length;
	if (!to_posix_address(p_address, p_length, address, length)) {
		return SOCKET_ERROR;
	}
	return ::connect(fd_of(p_socket), reinterpret_cast<::sockaddr *>(&address), length) == 0 ? 0 : set_error_from_errno(errno);
}

SOCKET accept(SOCKET p_socket, sockaddr *r_address, int *r_length) {
	::sockaddr_storage address;
	socklen_t length = sizeof(address);
	const int fd = ::accept4(fd_of(p_socket), reinterpret_cast<::sockaddr *>(&address), &length, SOCK_CLOEXEC);
	if (fd < 0) {
		set_error_from_errno(errno);
		return INVALID_SOCKET;
	}
	to_windows_address(address, length, r_address, r_length);
	return SOCKET(fd);
}

int __WSAFDIsSet(SOCKET p_socket, fd_set *p_set) {
	for (UINT i = 0; p_set && i < p_set->fd_count; i++) {
		if (p_set->fd_array[i] == p_socket) {
			return 1;
		}
	}
	return 0;
}

int select(int, fd_set *p_read, fd_set *p_write, fd_set *p_except, const timeval *p_timeout) {
	std::vector<pollfd> polls;
	auto add = [&](fd_set *p_set, short p_events) {
		for (UINT i = 0; p_set && i < p_set->fd_count; i++) {
			polls.push_back({fd_of(p_set->fd_array[i]), p_events, 0});
		}
	};
	add(p_read, POLLIN);
	add(p_write, POLLOUT);
	add(p_except, POLLPRI);
	if (polls.empty()) {
		last_error = WSAEINVAL;
		return SOCKET_ERROR;
	}
	const int timeout = p_timeout ? int(p_timeout->tv_sec * 1000 + p_timeout->tv_usec / 1000) : -1;
	int result;
	do {
		result = ::poll(polls.data(), polls.size(), timeout);
	} while (result < 0 && errno == EINTR);
	if (result < 0) {
		return set_error_from_errno(errno);
	}
	// Each set keeps the sockets that are ready in its sense.
	size_t index = 0;
	int count = 0;
	auto keep = [&](fd_set *p_set, short p_ready) {
		if (p_set == nullptr) {
			return;
		}
		UINT kept = 0;
		for (UINT i = 0; i < p_set->fd_count; i++, index++) {
			if (polls[index].revents & p_ready) {
				p_set->fd_array[kept++] = p_set->fd_array[i];
			}
		}
		p_set->fd_count = kept;
		count += int(kept);
	};
	keep(p_read, POLLIN | POLLHUP | POLLERR);
	keep(p_write, POLLOUT);
	// A failed connection shows in the exception set, as on Windows.
	keep(p_except, POLLPRI | POLLERR);
	return count;
}

int recv(SOCKET p_socket, char *r_buffer, int p_length, int p_flags) {
	const int fd = fd_of(p_socket);
	const bool datagram = is_datagram(fd);
	const int flags = ((p_flags & MSG_PEEK_W) ? MSG_PEEK : 0) | (datagram ? MSG_TRUNC : 0);
	const ssize_t n = ::recv(fd, r_buffer, size_t(p_length), flags);
	if (n < 0) {
		return set_error_from_errno(errno);
	}
	if (datagram && n > p_length) {
		last_error = WSAEMSGSIZE; // the datagram did not fit
		return SOCKET_ERROR;
	}
	return int(n);
}

int recvfrom(SOCKET p_socket, char *r_buffer, int p_length, int p_flags, sockaddr *r_from, int *r_from_length) {
	const int fd = fd_of(p_socket);
	const bool datagram = is_datagram(fd);
	const int flags = ((p_flags & MSG_PEEK_W) ? MSG_PEEK : 0) | (datagram ? MSG_TRUNC : 0);
	::sockaddr_storage address;
	socklen_t length = sizeof(address);
	const ssize_t n = ::recvfrom(fd, r_buffer, size_t(p_length), flags, reinterpret_cast<::sockaddr *>(&address), &length);
	if (n < 0) {
		return set_error_from_errno(errno);
	}
	to_windows_address(address, length, r_from, r_from_length);
	if (datagram && n > p_length) {
		last_error = WSAEMSGSIZE;
		return SOCKET_ERROR;
	}
	return int(n);
}

int send(SOCKET p_socket, const char *p_buffer, int p_length, int p_flags) {
	(void)p_flags;
	const ssize_t n = ::send(fd_of(p_socket), p_buffer, size_t(p_length), MSG_NOSIGNAL);
	return n < 0 ? set_error_from_errno(errno) : int(n);
}

int sendto(SOCKET p_socket, const char *p_buffer, int p_length, int p_flags, const sockaddr *p_to, int p_to_length) {
	(void)p_flags;
	::sockaddr_storage address;
	socklen_t length;
	if (!to_posix_address(p_to, p_to_length, address, length)) {
		return SOCKET_ERROR;
	}
	const ssize_t n = ::sendto(fd_of(p_socket), p_buffer, size_t(p_length), MSG_NOSIGNAL, reinterpret_cast<::sockaddr *>(&address), length);
	return n < 0 ? set_error_from_errno(errno) : int(n);
}

int ioctlsocket(SOCKET p_socket, long p_command, ULONG *r_argument) {
	const int fd = fd_of(p_socket);
	switch (uint32_t(p_command)) {
	case FIONREAD_W: {
		int available = 0;
		if (::ioctl(fd, FIONREAD, &available) != 0) {
			return set_error_from_errno(errno);
		}
		*r_argument = ULONG(available);
		return 0;
	}
	case FIONBIO_W: {
		const int flags = fcntl(fd, F_GETFL);
		if (flags < 0 || fcntl(fd, F_SETFL, *r_argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) != 0) {
			return set_error_from_errno(errno);
		}
		return 0;
	}
	case SIO_UDP_CONNRESET:
	case SIO_UDP_NETRESET:
		// Unconnected UDP sockets here never fail on ICMP reports.
		return fcntl(fd, F_GETFL) < 0 ? set_error_from_errno(errno) : 0;
	default:
		last_error = WSAEINVAL;
		return SOCKET_ERROR;
	}
}

int getsockname(SOCKET p_socket, sockaddr *r_address, int *r_length) {
	::sockaddr_storage address;
	socklen_t length = sizeof(address);
	if (::getsockname(fd_of(p_socket), reinterpret_cast<::sockaddr *>(&address), &length) != 0) {
		return set_error_from_errno(errno);
	}
	to_windows_address(address, length, r_address, r_length);
	return 0;
}

int setsockopt(SOCKET p_socket, int p_level, int p_name, const char *p_value, int p_length) {
	int level = -1, name = -1;
	if (p_level == SOL_SOCKET_W && p_name == SO_BROADCAST_W) {
		level = SOL_SOCKET;
		name = SO_BROADCAST;
	} else if (p_level == SOL_SOCKET_W && p_name == SO_REUSEADDR_W) {
		level = SOL_SOCKET;
		name = SO_REUSEADDR;
	} else if (p_level == IPPROTO_TCP_W && p_name == TCP_NODELAY_W) {
		level = IPPROTO_TCP;
		name = TCP_NODELAY;
	} else if (p_level == IPPROTO_IPV6_W && p_name == IPV6_V6ONLY_W) {
		level = IPPROTO_IPV6;
		name = IPV6_V6ONLY;
	} else if (p_level == IPPROTO_IP_W && (p_name == IP_ADD_MEMBERSHIP_W || p_name == IP_DROP_MEMBERSHIP_W)) {
		level = IPPROTO_IP;
		name = p_name == IP_ADD_MEMBERSHIP_W ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
	} else if (p_level == IPPROTO_IPV6_W && (p_name == IPV6_ADD_MEMBERSHIP_W || p_name == IPV6_DROP_MEMBERSHIP_W)) {
		level = IPPROTO_IPV6;
		name = p_name == IPV6_ADD_MEMBERSHIP_W ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP;
	}
	if (level < 0) {
		last_error = 10042; // WSAENOPROTOOPT
		return SOCKET_ERROR;
	}
	return ::setsockopt(fd_of(p_socket), level, name, p_value, socklen_t(p_length)) == 0 ? 0 : set_error_from_errno(errno);
}

int getaddrinfo(const char *p_node, const char *p_service, const addrinfo *p_hints, addrinfo **r_result) {
	::addrinfo hints = {};
	if (p_hints) {
		hints.ai_family = to_posix_family(p_hints->ai_family);
		hints.ai_socktype = p_hints->ai_socktype == SOCK_STREAM_W ? SOCK_STREAM : (p_hints->ai_socktype == SOCK_DGRAM_W ? SOCK_DGRAM : 0);
		hints.ai_protocol = p_hints->ai_protocol;
		hints.ai_flags = (p_hints->ai_flags & AI_ADDRCONFIG_W) ? AI_ADDRCONFIG : 0;
	}
	::addrinfo *result = nullptr;
	const int status = ::getaddrinfo(p_node, p_service, p_hints ? &hints : nullptr, &result);
	if (status != 0) {
		*r_result = nullptr;
		return 11001; // WSAHOST_NOT_FOUND
	}
	addrinfo *first = nullptr;
	addrinfo **tail = &first;
	for (::addrinfo *entry = result; entry; entry = entry->ai_next) {
		addrinfo *copy = static_cast<addrinfo *>(calloc(1, sizeof(addrinfo) + entry->ai_addrlen));
		copy->ai_flags = entry->ai_flags;
		copy->ai_family = to_windows_family(entry->ai_family);
		copy->ai_socktype = entry->ai_socktype == SOCK_STREAM ? SOCK_STREAM_W : (entry->ai_socktype == SOCK_DGRAM ? SOCK_DGRAM_W : entry->ai_socktype);
		copy->ai_protocol = entry->ai_protocol;
		if (entry->ai_addr) {
			copy->ai_addrlen = entry->ai_addrlen;
			copy->ai_addr = reinterpret_cast<sockaddr *>(copy + 1);
			memcpy(copy->ai_addr, entry->ai_addr, entry->ai_addrlen);
			copy->ai_addr->sa_family = USHORT(to_windows_family(entry->ai_addr->sa_family));
		}
		*tail = copy;
		tail = &copy->ai_next;
	}
	::freeaddrinfo(result);
	*r_result = first;
	return 0;
}

void freeaddrinfo(addrinfo *p_result) {
	while (p_result) {
		addrinfo *next = p_result->ai_next;
		free(p_result);
		p_result = next;
	}
}

// The C library may define these as macros; the Windows forms are functions.
#undef htons
#undef ntohs
USHORT htons(USHORT p_value) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	return USHORT((p_value >> 8) | (p_value << 8));
#else
	return p_value;
#endif
}

USHORT ntohs(USHORT p_value) {
	return htons(p_value);
}

ULONG GetAdaptersAddresses(ULONG p_family, ULONG p_flags, void *p_reserved, IP_ADAPTER_ADDRESSES *r_buffer, ULONG *r_size) {
	(void)p_family;
	(void)p_flags;
	(void)p_reserved;
	::ifaddrs *list = nullptr;
	if (::getifaddrs(&list) != 0) {
		return 8; // ERROR_NOT_ENOUGH_MEMORY
	}
	struct Adapter {
		std::string name;
		std::vector<std::vector<char>> addresses; // Windows-form socket addresses
	};
	std::vector<Adapter> adapters;
	for (::ifaddrs *entry = list; entry; entry = entry->ifa_next) {
		Adapter *adapter = nullptr;
		for (Adapter &known : adapters) {
			if (known.name == entry->ifa_name) {
				adapter = &known;
			}
		}
		if (adapter == nullptr) {
			adapters.push_back({entry->ifa_name, {}});
			adapter = &adapters.back();
		}
		if (entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6)) {
			const size_t length = entry->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
			std::vector<char> address(length);
			memcpy(address.data(), entry->ifa_addr, length);
			reinterpret_cast<sockaddr *>(address.data())->sa_family = USHORT(to_windows_family(entry->ifa_addr->sa_family));
			adapter->addresses.push_back(address);
		}
	}
	::freeifaddrs(list);
	auto align = [](size_t p_size) { return (p_size + 7) & ~size_t(7); };
	size_t needed = 0;
	for (const Adapter &adapter : adapters) {
		needed += align(sizeof(IP_ADAPTER_ADDRESSES)) + align(adapter.name.size() + 1) + align(sizeof(WCHAR));
		for (const std::vector<char> &address : adapter.addresses) {
			needed += align(sizeof(IP_ADAPTER_UNICAST_ADDRESS)) + align(address.size());
		}
	}
	if (r_size == nullptr) {
		return 87; // ERROR_INVALID_PARAMETER
	}
	if (r_buffer == nullptr || *r_size < needed) {
		*r_size = ULONG(needed);
		return ERROR_BUFFER_OVERFLOW_W;
	}
	char *cursor = reinterpret_cast<char *>(r_buffer);
	auto take = [&](size_t p_size) {
		char *block = cursor;
		memset(block, 0, p_size);
		cursor += align(p_size);
		return block;
	};
	IP_ADAPTER_ADDRESSES *previous = nullptr;
	for (const Adapter &adapter : adapters) {
		IP_ADAPTER_ADDRESSES *record = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(take(sizeof(IP_ADAPTER_ADDRESSES)));
		record->Length = sizeof(IP_ADAPTER_ADDRESSES);
		record->IfIndex = if_nametoindex(adapter.name.c_str());
		record->AdapterName = take(adapter.name.size() + 1);
		memcpy(record->AdapterName, adapter.name.c_str(), adapter.name.size() + 1);
		record->FriendlyName = reinterpret_cast<WCHAR *>(take(sizeof(WCHAR))); // skipped: empty
		IP_ADAPTER_UNICAST_ADDRESS **tail = &record->FirstUnicastAddress;
		for (const std::vector<char> &address : adapter.addresses) {
			IP_ADAPTER_UNICAST_ADDRESS *unicast = reinterpret_cast<IP_ADAPTER_UNICAST_ADDRESS *>(take(sizeof(IP_ADAPTER_UNICAST_ADDRESS)));
			unicast->Length = sizeof(IP_ADAPTER_UNICAST_ADDRESS);
			unicast->Address.lpSockaddr = reinterpret_cast<sockaddr *>(take(address.size()));
			memcpy(unicast->Address.lpSockaddr, address.data(), address.size());
			unicast->Address.iSockaddrLength = INT(address.size());
			*tail = unicast;
			tail = &unicast->Next;
		}
		if (previous) {
			previous->Next = record;
		}
		previous = record;
	}
	return 0;
}

} // namespace winsock
