#pragma once

// A packet peer whose four operations a script or a native extension
// supplies; variants, byte arrays and the script API come from PacketPeer.

#include "core/io/packet_peer.h"
#include "core/object/vnvirtual.h"

class PacketPeerExtension : public PacketPeer {
	VNCLASS(PacketPeerExtension, PacketPeer);

protected:
	static void _bind_methods();

	// The override stores the address and size of its packet, valid until
	// the next operation on this peer.
	VNVIRTUAL(_get_packet, Error(const uint8_t **, int *))
	VNVIRTUAL(_put_packet, Error(const uint8_t *, int))
	VNVIRTUAL_REQUIRED_CONST(_get_available_packet_count, int())
	VNVIRTUAL_REQUIRED_CONST(_get_max_packet_size, int())

public:
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_available_packet_count() const override;
	int get_max_packet_size() const override;
};
