#pragma once

// A peer that exchanges whole packets, and the packet peer framed over a
// byte stream: each packet travels as a u32 little-endian length and then
// its bytes.

#include "core/io/stream_peer.h"
#include "core/object/ref_counted.h"
#include "core/templates/ring_buffer.h"

class PacketPeer : public RefCounted {
	VNCLASS(PacketPeer, RefCounted);

	Error packet_error = OK;
	int encode_buffer_max_size = 8 * 1024 * 1024;
	Vector<uint8_t> encode_buffer;

	Variant _bnd_get_var(bool p_allow_objects = false);
	Vector<uint8_t> _get_packet();
	Error _put_packet(const Vector<uint8_t> &p_buffer) { return put_packet_bytes(p_buffer); }

protected:
	static void _bind_methods();

public:
	virtual int get_available_packet_count() const = 0;
	// The bytes stay valid until the next operation on this peer.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
	virtual int get_max_packet_size() const = 0;

	virtual Error get_packet_bytes(Vector<uint8_t> &r_buffer);
	virtual Error put_packet_bytes(const Vector<uint8_t> &p_buffer);
	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	Error get_packet_error() const { return packet_error; }
	void set_encode_buffer_max_size(int p_max_size);
	int get_encode_buffer_max_size() const { return encode_buffer_max_size; }
};

class PacketPeerStream : public PacketPeer {
	VNCLASS(PacketPeerStream, PacketPeer);

	Ref<StreamPeer> peer;
	mutable RingBuffer<uint8_t> ring_buffer;
	mutable Vector<uint8_t> input_buffer;
	Vector<uint8_t> output_buffer;
	// Payload bytes still to drop of a packet too large to ever deliver.
	mutable uint32_t skip_left = 0;

	Error _poll_buffer() const;
	void _drop_skipped() const;

protected:
	static void _bind_methods();

public:
	static constexpr const char *MAX_BUFFER_PO2_SETTING = "network/limits/packet_peer_stream/max_buffer_po2";

	int get_available_packet_count() const override;
	// A length that could never fit the input buffer is refused with a
	// report, and its payload is skipped as it arrives, so the packets
	// after it still come through.
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override { return output_buffer.size(); }

	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const { return peer; }
	void set_input_buffer_max_size(int p_max_size);
	int get_input_buffer_max_size() const { return input_buffer.size() - 4; }
	void set_output_buffer_max_size(int p_max_size);
	int get_output_buffer_max_size() const { return output_buffer.size() - 4; }

	PacketPeerStream();
};
