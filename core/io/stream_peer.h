#pragma once

// A two-way byte stream (a socket, a TLS session, a memory buffer) and the
// typed reads and writes built on its four primitive operations. Integers
// travel little-endian unless big-endian is set.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class StreamPeer : public RefCounted {
	VNCLASS(StreamPeer, RefCounted);

	bool big_endian = false;

public:
	// All p_bytes are written; waits until sent or the connection fails.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Writes what can go now.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Exactly p_bytes are read; waits likewise.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Reads what is there now, up to p_bytes; ERR_FILE_EOF once the other
	// side closed, with the bytes received before it.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }

	Error put_32(int32_t p_value);
	Error put_u64(uint64_t p_value);
	// A 32-bit byte length, then the UTF-8 bytes.
	Error put_utf8_string(const String &p_string);
	// Failed reads give 0 and set r_error when given.
	int32_t get_32(Error *r_error = nullptr);
	uint64_t get_u64(Error *r_error = nullptr);
	// A negative length is refused.
	String get_utf8_string(Error *r_error = nullptr);
};

// A stream over a byte array: writes go in at the position, reads take from
// it.
class StreamPeerBuffer : public StreamPeer {
	VNCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	int pointer = 0;

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override { return int(data.size()) - pointer; }

	void seek(int p_pos);
	int get_position() const { return pointer; }
	int get_size() const { return int(data.size()); }
	const Vector<uint8_t> &get_data_array() const { return data; }
	void clear();
};
