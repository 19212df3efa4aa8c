#pragma once

// A two-way byte stream (a socket, a TLS session, a memory buffer) and the
// typed reads and writes built on its five primitive operations. Values
// travel little-endian unless big-endian is set; string bytes and encoded
// Variants are never reordered.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class StreamPeer : public RefCounted {
	VNCLASS(StreamPeer, RefCounted);

	bool big_endian = false;

	// One value of its exact width in stream order.
	Error _put_bytes_ordered(const void *p_value, int p_size);
	Error _get_bytes_ordered(void *r_value, int p_size);
	// Reads a length-prefixed payload into r_bytes, growing the buffer as the
	// bytes arrive, so a peer's claimed length alone allocates nothing.
	Error _get_record(int32_t p_length, Vector<uint8_t> &r_bytes);

	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);
	// Script forms of the typed access: writers return nothing, readers
	// the value.
	template <typename T, Error (StreamPeer::*M)(T)>
	void _put_value(T p_value) { (this->*M)(p_value); }
	template <typename T, T (StreamPeer::*M)(Error *)>
	T _get_value() { return (this->*M)(nullptr); }
	void _put_string(const String &p_string) { put_string(p_string); }
	void _put_utf8_string(const String &p_string) { put_utf8_string(p_string); }
	void _put_var(const Variant &p_variant, bool p_full_objects) { put_var(p_variant, p_full_objects); }
	String _get_string(int p_bytes) { return get_string(p_bytes); }
	String _get_utf8_string(int p_bytes) { return get_utf8_string(p_bytes); }
	Variant _get_var(bool p_allow_objects) { return get_var(p_allow_objects); }

protected:
	static void _bind_methods();

public:
	// Longest string or Variant record a reader accepts; longer claims are
	// refused with a report before anything is allocated.
	static constexpr int32_t MAX_RECORD_SIZE = 1 << 28;

	// All p_bytes are written; waits until sent or the connection fails.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Writes what can go now.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Exactly p_bytes are read; waits likewise.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Reads what is there now, up to p_bytes.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }

	Error put_8(int8_t p_value);
	Error put_u8(uint8_t p_value);
	Error put_16(int16_t p_value);
	Error put_u16(uint16_t p_value);
	Error put_32(int32_t p_value);
	Error put_u32(uint32_t p_value);
	Error put_64(int64_t p_value);
	Error put_u64(uint64_t p_value);
	// Rounds toward zero; magnitudes below 2^-14 become +0.
	Error put_half(float p_value);
	Error put_float(float p_value);
	Error put_double(double p_value);
	// A 32-bit count, then one byte per character (a space for those above
	// 127, with a report).
	Error put_string(const String &p_string);
	// A 32-bit byte length, then the UTF-8 bytes.
	Error put_utf8_string(const String &p_string);
	// A 32-bit length, then the binary Variant encoding.
	Error put_var(const Variant &p_variant, bool p_full_objects = false);

	// Failed reads give 0 and set r_error when given.
	int8_t get_8(Error *r_error = nullptr);
	uint8_t get_u8(Error *r_error = nullptr);
	int16_t get_16(Error *r_error = nullptr);
	uint16_t get_u16(Error *r_error = nullptr);
	int32_t get_32(Error *r_error = nullptr);
	uint32_t get_u32(Error *r_error = nullptr);
	int64_t get_64(Error *r_error = nullptr);
	uint64_t get_u64(Error *r_error = nullptr);
	float get_half(Error *r_error = nullptr);
	float get_float(Error *r_error = nullptr);
	double get_double(Error *r_error = nullptr);
	// A negative p_bytes reads the 32-bit length first. Latin-1 bytes up to
	// the first zero.
	String get_string(int p_bytes = -1, Error *r_error = nullptr);
	String get_utf8_string(int p_bytes = -1, Error *r_error = nullptr);
	// Older callers pass only the error.
	String get_utf8_string(Error *r_error) { return get_utf8_string(-1, r_error); }
	Variant get_var(bool p_allow_objects = false, Error *r_error = nullptr);

	static uint16_t float_to_half(float p_value);
	static float half_to_float(uint16_t p_half);
};

// A stream over a byte array: writes go in at the position, reads take from
// it.
class StreamPeerBuffer : public StreamPeer {
	VNCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	int pointer = 0;

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	// A short read copies what is there, moves to the end and returns
	// ERR_INVALID_PARAMETER.
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	// Negative when a shrinking resize left the position beyond the end.
	int get_available_bytes() const override { return int(data.size()) - pointer; }

	void seek(int p_pos);
	int get_position() const { return pointer; }
	int get_size() const { return int(data.size()); }
	// The position is kept, even beyond the new end.
	void resize(int p_size);
	void set_data_array(const Vector<uint8_t> &p_data);
	const Vector<uint8_t> &get_data_array() const { return data; }
	void clear();
	// Same bytes (copy on write), position 0, little-endian.
	Ref<StreamPeerBuffer> duplicate() const;
};
