#pragma once

// Winsock 2 and the IP helper's adapter list, over BSD sockets. The C
// library already owns the BSD names (socket, select, fd_set...), so the
// Windows forms live in namespace winsock; values and layouts are the
// Windows ones and are translated at the boundary.

#include "platform/windows/win32/win32_base.h"

namespace winsock {

typedef uintptr_t SOCKET;
typedef int socklen_t_win;
#define INVALID_SOCKET ((winsock::SOCKET)(~0))
#define SOCKET_ERROR (-1)

// Windows values (they differ from Linux for IPv6 and the socket level).
constexpr int AF_UNSPEC_W = 0;
constexpr int AF_INET_W = 2;
constexpr int AF_INET6_W = 23;
constexpr int SOCK_STREAM_W = 1;
constexpr int SOCK_DGRAM_W = 2;
constexpr int IPPROTO_IP_W = 0;
constexpr int IPPROTO_TCP_W = 6;
constexpr int IPPROTO_UDP_W = 17;
constexpr int IPPROTO_IPV6_W = 41;
constexpr int SOL_SOCKET_W = 0xFFFF;
constexpr int SO_BROADCAST_W = 0x20;
constexpr int SO_REUSEADDR_W = 0x4;
constexpr int TCP_NODELAY_W = 1;
constexpr int IPV6_V6ONLY_W = 27;
constexpr int IP_ADD_MEMBERSHIP_W = 12;
constexpr int IP_DROP_MEMBERSHIP_W = 13;
constexpr int IPV6_ADD_MEMBERSHIP_W = 12;
constexpr int IPV6_DROP_MEMBERSHIP_W = 13;
constexpr int MSG_PEEK_W = 0x2;
constexpr int AI_ADDRCONFIG_W = 0x400;
constexpr uint32_t FIONREAD_W = 0x4004667F;
constexpr uint32_t FIONBIO_W = 0x8004667E;
constexpr uint32_t SIO_UDP_CONNRESET = 0x9800000C;
constexpr uint32_t SIO_UDP_NETRESET = 0x9800000F;

// Winsock error codes.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSANOTINITIALISED = 10093;

struct WSADATA {
	WORD wVersion;
	WORD wHighVersion;
	USHORT iMaxSockets;
	USHORT iMaxUdpDg;
	char *lpVendorInfo;
	char szDescription[257];
	char szSystemStatus[129];
};
static_assert(sizeof(WSADATA) == 408);

struct in_addr {
	uint32_t s_addr; // network order
};
struct in6_addr {
	uint8_t s6_addr[16];
};
struct sockaddr {
	USHORT sa_family;
	char sa_data[14];
};
struct sockaddr_in {
	int16_t sin_family;
	USHORT sin_port;
	in_addr sin_addr;
	char sin_zero[8];
};
struct sockaddr_in6 {
	int16_t sin6_family;
	USHORT sin6_port;
	ULONG sin6_flowinfo;
	in6_addr sin6_addr;
	ULONG sin6_scope_id;
};
struct sockaddr_storage {
	int16_t ss_family;
	char ss_pad[126];
};
static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr_in6) == 28 && sizeof(sockaddr_storage) == 128);

struct ip_mreq {
	in_addr imr_multiaddr;
	in_addr imr_interface;
};
struct ipv6_mreq {
	in6_addr ipv6mr_multiaddr;
	ULONG ipv6mr_interface;
};
static_assert(sizeof(ip_mreq) == 8 && sizeof(ipv6_mreq) == 20);

#define FD_SETSIZE_W 64
struct fd_set {
	UINT fd_count;
	SOCKET fd_array[FD_SETSIZE_W];
};
inline void fd_zero(fd_set *p_set) {
	p_set->fd_count = 0;
}
inline void fd_add(SOCKET p_socket, fd_set *p_set) {
	if (p_set->fd_count < FD_SETSIZE_W) {
		p_set->fd_array[p_set->fd_count++] = p_socket;
	}
}
int __WSAFDIsSet(SOCKET p_socket, fd_set *p_set);
struct timeval {
	LONG tv_sec;
	LONG tv_usec;
};

struct addrinfo {
	int ai_flags;
	int ai_family;
	int ai_socktype;
	int ai_protocol;
	size_t ai_addrlen;
	char *ai_canonname;
	sockaddr *ai_addr;
	addrinfo *ai_next;
};

int WSAStartup(WORD p_version, WSADATA *r_data);
int WSACleanup();
int WSAGetLastError();
SOCKET socket(int p_family, int p_type, int p_protocol);
int closesocket(SOCKET p_socket);
int bind(SOCKET p_socket, const sockaddr *p_address, int p_length);
int listen(SOCKET p_socket, int p_backlog);
int WSAConnect(SOCKET p_socket, const sockaddr *p_address, int p_length, void *p_caller_data, void *p_callee_data, void *p_sqos, void *p_gqos);
SOCKET accept(SOCKET p_socket, sockaddr *r_address, int *r_length);
int select(int p_ignored, fd_set *p_read, fd_set *p_write, fd_set *p_except, const timeval *p_timeout);
int recv(SOCKET p_socket, char *r_buffer, int p_length, int p_flags);
int recvfrom(SOCKET p_socket, char *r_buffer, int p_length, int p_flags, sockaddr *r_from, int *r_from_length);
int send(SOCKET p_socket, const char *p_buffer, int p_length, int p_flags);
int sendto(SOCKET p_socket, const char *p_buffer, int p_length, int p_flags, const sockaddr *p_to, int p_to_length);
int ioctlsocket(SOCKET p_socket, long p_command, ULONG *r_argument);
int getsockname(SOCKET p_socket, sockaddr *r_address, int *r_length);
int setsockopt(SOCKET p_socket, int p_level, int p_name, const char *p_value, int p_length);
int getaddrinfo(const char *p_node, const char *p_service, const addrinfo *p_hints, addrinfo **r_result);
void freeaddrinfo(addrinfo *p_result);
USHORT htons(USHORT p_value);
USHORT ntohs(USHORT p_value);

// IP helper: adapters and their unicast addresses.
constexpr ULONG GAA_FLAG_SKIP_ANYCAST = 0x2;
constexpr ULONG GAA_FLAG_SKIP_MULTICAST = 0x4;
constexpr ULONG GAA_FLAG_SKIP_DNS_SERVER = 0x8;
constexpr ULONG GAA_FLAG_SKIP_FRIENDLY_NAME = 0x20;
constexpr ULONG ERROR_BUFFER_OVERFLOW_W = 111;

struct SOCKET_ADDRESS {
	sockaddr *lpSockaddr;
	INT iSockaddrLength;
};
struct IP_ADAPTER_UNICAST_ADDRESS {
	ULONG Length;
	DWORD Flags;
	IP_ADAPTER_UNICAST_ADDRESS *Next;
	SOCKET_ADDRESS Address;
};
struct IP_ADAPTER_ADDRESSES {
	ULONG Length;
	DWORD IfIndex;
	IP_ADAPTER_ADDRESSES *Next;
	char *AdapterName;
	IP_ADAPTER_UNICAST_ADDRESS *FirstUnicastAddress;
	WCHAR *FriendlyName;
};
// Fills p_buffer with the adapter chain; ERROR_BUFFER_OVERFLOW_W and the
// size needed when it does not fit.
ULONG GetAdaptersAddresses(ULONG p_family, ULONG p_flags, void *p_reserved, IP_ADAPTER_ADDRESSES *r_buffer, ULONG *r_size);

} // namespace winsock
