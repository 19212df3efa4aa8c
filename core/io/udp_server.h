#pragma once

// Gives UDP the shape of a listening server: one socket bound to a local
// port, datagrams sorted by their source, and one PacketPeerUDP handed out
// per source, the first datagram from a new source standing in for a new
// connection. The socket is read only inside poll.

#include "core/io/packet_peer_udp.h"
#include "core/templates/list.h"

class UDPServer : public RefCounted {
	VNCLASS(UDPServer, RefCounted);

	struct Peer {
		PacketPeerUDP *peer = nullptr;
		IPAddress ip;
		uint16_t port = 0;

		bool matches(const IPAddress &p_ip, uint16_t p_port) const { return ip == p_ip && port == p_port; }
	};

	uint8_t recv_buffer[PacketPeerUDP::PACKET_BUFFER_SIZE];
	List<Peer> peers;
	List<Peer> pending;
	int max_pending_connections = 16;
	Ref<NetSocket> _sock;

	PacketPeerUDP *_find_peer(const IPAddress &p_ip, uint16_t p_port);
	Error _listen_text(int p_port, const String &p_bind_address) { return listen(uint16_t(p_port), IPAddress(p_bind_address)); }

protected:
	static void _bind_methods();

public:
	// Like the peers, one poll reads a bounded number of datagrams.
	static constexpr int MAX_DATAGRAMS_PER_POLL = PacketPeerUDP::MAX_DATAGRAMS_PER_POLL;

	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress(String("*")));
	Error poll();
	bool is_connection_available() const;
	int get_local_port() const;
	bool is_listening() const;
	Ref<PacketPeerUDP> take_connection();
	void stop();
	void set_max_pending_connections(int p_max);
	int get_max_pending_connections() const { return max_pending_connections; }

	// Called by a handed-out peer that closes.
	void remove_peer(const IPAddress &p_ip, uint16_t p_port);

	UDPServer();
	~UDPServer() override;
};
