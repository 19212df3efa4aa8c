#pragma once

// A byte stream over one stream socket: the shared base of the TCP and
// Unix-domain peers. It keeps the connection state, completes a pending
// connect in poll and moves data in a blocking and a non-blocking form.

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

class StreamPeerSocket : public StreamPeer {
	VNCLASS(StreamPeerSocket, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

protected:
	Ref<NetSocket> _sock;
	uint64_t timeout = 0; // deadline of a pending connect, in milliseconds
	Status status = STATUS_NONE;
	NetSocket::Address peer_address;

	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);

	// The monotonic clock the connect deadline is measured on.
	static uint64_t _ticks_msec();
	// Starts connecting the open socket to p_address under the deadline the
	// setting gives; FAILED (with a report) when the connect is refused.
	Error _connect_socket(const NetSocket::Address &p_address, const char *p_timeout_setting);
	static void _bind_methods();

public:
	// Milliseconds a connect may take: the setting's seconds, 30 without it.
	static uint64_t get_connect_timeout_msec(const char *p_setting);

	virtual void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) = 0;

	Error poll();
	Status get_status() const { return status; }
	void disconnect_from_host();
	Error wait(NetSocket::PollType p_type, int p_timeout_ms = 0);

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerSocket();
	~StreamPeerSocket() override;
};
