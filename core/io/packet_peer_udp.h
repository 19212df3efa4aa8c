#pragma once

// A packet peer over one UDP socket: bound to a local port, connected to one
// remote host, or handed out by a UDPServer and sharing its socket. Reads
// happen on the caller's thread inside the read-side calls; every waiting
// datagram is copied into a queue of records (source address, port, size,
// payload).

#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"

class UDPServer;

class PacketPeerUDP : public PacketPeer {
	VNCLASS(PacketPeerUDP, PacketPeer);

public:
	static constexpr int PACKET_BUFFER_SIZE = 65536;
	// 16 address bytes, a u32 port and an i32 payload size.
	static constexpr int RECORD_HEADER_SIZE = 24;
	// One poll reads at most this many datagrams, so a sender that floods
	// the socket cannot keep the caller inside a single call.
	static constexpr int MAX_DATAGRAMS_PER_POLL = 1024;
	// The queue holds 2^16 bytes until bind sizes it.
	static constexpr int DEFAULT_QUEUE_POWER = 16;

	// The IP type a socket needs for this address; any for the wildcard.
	static IP::Type ip_type_for(const IPAddress &p_address);

private:
	RingBuffer<uint8_t> rb;
	uint8_t recv_buffer[PACKET_BUFFER_SIZE];
	uint8_t packet_buffer[PACKET_BUFFER_SIZE];
	IPAddress packet_ip;
	int packet_port = 0;
	int queue_count = 0;

	IPAddress peer_addr;
	int peer_port = 0;
	bool connected = false;
	bool blocking = true;
	bool broadcast = false;
	UDPServer *udp_server = nullptr;
	Ref<NetSocket> _sock;

	Error _poll();
	// Opens the closed socket for sending to p_address, non-blocking and
	// with the broadcast flag applied.
	Error _open_for(const IPAddress &p_address);
	void _clear_queue();

	Error _bind_text(int p_port, const String &p_bind_address, int p_recv_buffer_size) { return bind(p_port, IPAddress(p_bind_address), p_recv_buffer_size); }
	Error _connect_to_host_text(const String &p_host, int p_port) { return connect_to_host(IPAddress(p_host), p_port); }
	Error _join_text(const String &p_group, const String &p_if_name) { return join_multicast_group(IPAddress(p_group), p_if_name); }
	Error _leave_text(const String &p_group, const String &p_if_name) { return leave_multicast_group(IPAddress(p_group), p_if_name); }

protected:
	static void _bind_methods();

public:
	Error bind(int p_port, const IPAddress &p_bind_address = IPAddress(String("*")), int p_recv_buffer_size = 65536);
	void close();
	Error wait();
	bool is_bound() const;
	Error connect_to_host(const IPAddress &p_host, int p_port);
	bool is_socket_connected() const { return connected; }
	IPAddress get_packet_address() const { return packet_ip; }
	String get_packet_ip() const { return String(packet_ip); }
	int get_packet_port() const { return packet_port; }
	int get_local_port() const;
	// A host name is resolved first, waiting for the answer. Refused with a
	// report on a connected or server-owned peer, whose destination is fixed.
	Error set_dest_address(const String &p_address, int p_port);
	void set_broadcast_enabled(bool p_enabled);
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);

	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override { return 512; }

	// Used by UDPServer, not offered to scripts.
	Error attach_to_server(const Ref<NetSocket> &p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server);
	Error queue_datagram(const IPAddress &p_ip, uint16_t p_port, const uint8_t *p_buffer, int p_size);
	void detach_from_server();
	void set_blocking_mode(bool p_enabled) { blocking = p_enabled; }

	PacketPeerUDP();
	~PacketPeerUDP() override;
};
