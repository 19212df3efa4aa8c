#pragma once

// The packet transport of networked play: a packet peer that also knows
// whom the next packet goes to, on which channel and how reliably, who
// sent the packet it is about to hand out, and which peers are connected.

#include "core/io/packet_peer.h"

class MultiplayerPeer : public PacketPeer {
	VNCLASS(MultiplayerPeer, PacketPeer);

public:
	enum {
		TARGET_PEER_BROADCAST = 0,
		TARGET_PEER_SERVER = 1,
	};
	enum ConnectionStatus {
		CONNECTION_DISCONNECTED,
		CONNECTION_CONNECTING,
		CONNECTION_CONNECTED,
	};
	enum TransferMode {
		TRANSFER_MODE_UNRELIABLE,
		TRANSFER_MODE_UNRELIABLE_ORDERED,
		TRANSFER_MODE_RELIABLE,
	};

private:
	int transfer_channel = 0;
	TransferMode transfer_mode = TRANSFER_MODE_RELIABLE;
	bool refuse_new_connections = false;

protected:
	static void _bind_methods();

public:
	virtual void set_transfer_channel(int p_channel) { transfer_channel = p_channel; }
	virtual int get_transfer_channel() const { return transfer_channel; }
	virtual void set_transfer_mode(TransferMode p_mode) { transfer_mode = p_mode; }
	virtual TransferMode get_transfer_mode() const { return transfer_mode; }
	virtual void set_refuse_new_connections(bool p_enable) { refuse_new_connections = p_enable; }
	virtual bool is_refusing_new_connections() const { return refuse_new_connections; }
	virtual bool is_server_relay_supported() const { return false; }

	virtual void set_target_peer(int p_peer_id) = 0;
	virtual int get_packet_peer() const = 0;
	virtual TransferMode get_packet_mode() const = 0;
	virtual int get_packet_channel() const = 0;
	virtual void disconnect_peer(int p_peer, bool p_force = false) = 0;
	virtual bool is_server() const = 0;
	virtual void poll() = 0;
	virtual void close() = 0;
	virtual int get_unique_id() const = 0;
	virtual ConnectionStatus get_connection_status() const = 0;

	// A random peer id in 2..2147483647 (0 and 1 are reserved).
	uint32_t generate_unique_id() const;
};

// A lone server that is always connected and moves no data; the stand-in
// peer until a real transport is set.
class OfflineMultiplayerPeer : public MultiplayerPeer {
	VNCLASS(OfflineMultiplayerPeer, MultiplayerPeer);

protected:
	static void _bind_methods() {}

public:
	int get_available_packet_count() const override { return 0; }
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override {
		*r_buffer = nullptr;
		r_buffer_size = 0;
		return OK;
	}
	Error put_packet(const uint8_t *, int) override { return OK; }
	int get_max_packet_size() const override { return 0; }

	void set_target_peer(int) override {}
	int get_packet_peer() const override { return 0; }
	TransferMode get_packet_mode() const override { return TRANSFER_MODE_RELIABLE; }
	int get_packet_channel() const override { return 0; }
	void disconnect_peer(int, bool = false) override {}
	bool is_server() const override { return true; }
	void poll() override {}
	void close() override {}
	int get_unique_id() const override { return TARGET_PEER_SERVER; }
	ConnectionStatus get_connection_status() const override { return CONNECTION_CONNECTED; }
};
