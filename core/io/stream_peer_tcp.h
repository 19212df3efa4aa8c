#pragma once

// A TCP connection as a stream. Connecting never waits: poll advances it.
// The blocking operations wait on the socket itself, never by sleeping.

#include "core/io/ip_address.h"
#include "core/io/ip_socket.h"
#include "core/io/stream_peer.h"

class StreamPeerTCP : public StreamPeer {
	VNCLASS(StreamPeerTCP, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

private:
	IPSocket::Handle handle = IPSocket::INVALID_HANDLE;
	Status status = STATUS_NONE;
	IPAddress peer_host;
	int peer_port = 0;

	// Marks the connection lost on a failed transfer.
	Error _transfer_failed(Error p_err);
	// Moves all p_bytes, waiting on the socket whenever nothing moves.
	Error _move_all(uint8_t *p_data, int p_bytes, bool p_write);

public:
	Error connect_to_host(const IPAddress &p_host, int p_port);
	Error poll();
	Status get_status() const { return status; }
	void disconnect_from_host();
	IPAddress get_connected_host() const { return peer_host; }
	int get_connected_port() const { return peer_port; }

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	~StreamPeerTCP() override;
};
