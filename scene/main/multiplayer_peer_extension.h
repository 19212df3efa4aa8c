#pragma once

// A multiplayer transport whose operations a script or a native extension
// supplies; the byte-vector and Variant forms stay PacketPeer's.

#include "core/object/vnvirtual.h"
#include "scene/main/multiplayer_peer.h"

class MultiplayerPeerExtension : public MultiplayerPeer {
	VNCLASS(MultiplayerPeerExtension, MultiplayerPeer);

	// The packet the script form returned last; get_packet hands out its bytes.
	PackedByteArray script_packet_buffer;

protected:
	static void _bind_methods();

	VNVIRTUAL(_get_packet, Error(const uint8_t **, int *))
	VNVIRTUAL(_get_packet_script, PackedByteArray())
	VNVIRTUAL(_put_packet, Error(const uint8_t *, int))
	VNVIRTUAL(_put_packet_script, Error(PackedByteArray))
	VNVIRTUAL_REQUIRED_CONST(_get_available_packet_count, int())
	VNVIRTUAL_REQUIRED_CONST(_get_max_packet_size, int())
	VNVIRTUAL_REQUIRED(_set_transfer_channel, void(int))
	VNVIRTUAL_REQUIRED_CONST(_get_transfer_channel, int())
	VNVIRTUAL_REQUIRED(_set_transfer_mode, void(TransferMode))
	VNVIRTUAL_REQUIRED_CONST(_get_transfer_mode, TransferMode())
	VNVIRTUAL_REQUIRED(_set_target_peer, void(int))
	VNVIRTUAL_REQUIRED_CONST(_get_packet_peer, int())
	VNVIRTUAL_REQUIRED_CONST(_get_packet_mode, TransferMode())
	VNVIRTUAL_REQUIRED_CONST(_get_packet_channel, int())
	VNVIRTUAL_REQUIRED_CONST(_is_server, bool())
	VNVIRTUAL_REQUIRED(_poll, void())
	VNVIRTUAL_REQUIRED(_close, void())
	VNVIRTUAL_REQUIRED(_disconnect_peer, void(int, bool))
	VNVIRTUAL_REQUIRED_CONST(_get_unique_id, int())
	VNVIRTUAL(_set_refuse_new_connections, void(bool))
	VNVIRTUAL_CONST(_is_refusing_new_connections, bool())
	VNVIRTUAL_CONST(_is_server_relay_supported, bool())
	VNVIRTUAL_REQUIRED_CONST(_get_connection_status, ConnectionStatus())

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	void set_transfer_channel(int p_channel) override { _vnvirtual__set_transfer_channel_call(p_channel); }
	int get_transfer_channel() const override;
	void set_transfer_mode(TransferMode p_mode) override { _vnvirtual__set_transfer_mode_call(p_mode); }
	TransferMode get_transfer_mode() const override;
	void set_refuse_new_connections(bool p_enable) override;
	bool is_refusing_new_connections() const override;
	bool is_server_relay_supported() const override;
	void set_target_peer(int p_peer_id) override { _vnvirtual__set_target_peer_call(p_peer_id); }
	int get_packet_peer() const override;
	TransferMode get_packet_mode() const override;
	int get_packet_channel() const override;
	void disconnect_peer(int p_peer, bool p_force = false) override { _vnvirtual__disconnect_peer_call(p_peer, p_force); }
	bool is_server() const override;
	void poll() override { _vnvirtual__poll_call(); }
	void close() override { _vnvirtual__close_call(); }
	int get_unique_id() const override;
	ConnectionStatus get_connection_status() const override;
};
