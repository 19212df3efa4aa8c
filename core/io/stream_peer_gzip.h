#pragma once

// Compresses or decompresses on the fly: bytes put in come out transformed
// through a ring of bounded size, gzip by default or zlib with use_deflate.
// A slow reader throttles the writer instead of growing memory.

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

class StreamPeerGZIP : public StreamPeer {
	VNCLASS(StreamPeerGZIP, StreamPeer);

	void *ctx = nullptr; // z_stream of the active run
	bool compressing = true;
	RingBuffer<uint8_t> rb;
	Vector<uint8_t> buffer; // output of one zlib step

	Error _start(bool p_compress, bool p_use_deflate, int p_buffer_size);
	// One zlib step; r_finished tells that a closing step reached the end.
	Error _process(int &r_produced, int &r_consumed, uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, bool p_close, bool *r_finished = nullptr);
	void _close();

protected:
	static void _bind_methods();

public:
	// Input is taken only while the ring has more than this much room.
	static constexpr int MIN_RING_SPACE = 1024;

	Error start_compression(bool p_use_deflate = false, int p_buffer_size = 65535) { return _start(true, p_use_deflate, p_buffer_size); }
	Error start_decompression(bool p_use_deflate = false, int p_buffer_size = 65535) { return _start(false, p_use_deflate, p_buffer_size); }
	// Flushes the compressor and writes the trailer; the run stays open
	// for reading until clear.
	Error finish();
	void clear();

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override { return rb.data_left(); }

	~StreamPeerGZIP() override;
};
