#pragma once

// The engine's sockets over Winsock 2: TCP and UDP, IPv4, IPv6 and
// dual-stack, with multicast membership by interface name.

#include "core/io/net_socket.h"

class NetSocketWinSock : public NetSocket {
	VNCLASS(NetSocketWinSock, NetSocket);

	uintptr_t _sock; // a Winsock SOCKET; all bits set when closed
	IP::Type _ip_type = IP::TYPE_NONE;
	bool _is_stream = false;

	enum SocketErrorKind {
		ERR_NET_WOULD_BLOCK,
		ERR_NET_IS_CONNECTED,
		ERR_NET_IN_PROGRESS,
		ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE,
		ERR_NET_UNAUTHORIZED,
		ERR_NET_BUFFER_TOO_SMALL,
		ERR_NET_OTHER,
	};

	SocketErrorKind _get_socket_error() const;
	Error _transfer_error() const;
	void _set_socket(uintptr_t p_sock, IP::Type p_ip_type, bool p_is_stream);
	bool _can_use_ip(const IPAddress &p_ip, bool p_for_bind) const;
	Error _change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add);

	static NetSocket *_create_func();

public:
	static void make_default();
	static void cleanup();

	Error open(Family p_family, Type p_type, IP::Type &ip_type) override;
	void close() override;
	Error bind(const Address &p_addr) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(const Address &p_addr) override;
	Error poll(PollType p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) override;
	Ref<NetSocket> accept(Address &r_addr) override;
	bool is_open() const override;
	int get_available_bytes() const override;
	Error get_socket_address(Address *r_addr) const override;
	Error set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	NetSocketWinSock();
	~NetSocketWinSock() override;
};
