#include "core/io/stream_peer.h"

#include "core/typedefs.h"

#include <cstring>

namespace {

template <typename T>
T to_wire(T p_value, bool p_big_endian) {
	// The engine runs on little-endian machines only.
	return p_big_endian ? BSWAP(p_value) : p_value;
}

template <typename T>
T read_value(StreamPeer &p_peer, bool p_big_endian, Error *r_error) {
	T value = 0;
	const Error err = p_peer.get_data(reinterpret_cast<uint8_t *>(&value), sizeof(T));
	if (r_error) {
		*r_error = err;
	}
	return err == OK ? to_wire(value, p_big_endian) : T(0);
}

} // namespace

Error StreamPeer::put_32(int32_t p_value) {
	const int32_t value = to_wire(p_value, big_endian);
	return put_data(reinterpret_cast<const uint8_t *>(&value), 4);
}

Error StreamPeer::put_u64(uint64_t p_value) {
	const uint64_t value = to_wire(p_value, big_endian);
	return put_data(reinterpret_cast<const uint8_t *>(&value), 8);
}

Error StreamPeer::put_utf8_string(const String &p_string) {
	const CharString utf8 = p_string.utf8();
	const Error err = put_32(int32_t(utf8.length()));
	if (err != OK) {
		return err;
	}
	return put_data(reinterpret_cast<const uint8_t *>(utf8.get_data()), int(utf8.length()));
}

int32_t StreamPeer::get_32(Error *r_error) {
	return read_value<int32_t>(*this, big_endian, r_error);
}

uint64_t StreamPeer::get_u64(Error *r_error) {
	return read_value<uint64_t>(*this, big_endian, r_error);
}

String StreamPeer::get_utf8_string(Error *r_error) {
	Error err = OK;
	const int32_t length = get_32(&err);
	if (err == OK && length < 0) {
		err = ERR_INVALID_DATA;
	}
	Vector<uint8_t> bytes;
	if (err == OK && length > 0) {
		bytes.resize(length);
		err = get_data(bytes.ptrw(), length);
	}
	if (r_error) {
		*r_error = err;
	}
	ERR_FAIL_COND_V_MSG(err == ERR_INVALID_DATA, String(), "Negative string length received.");
	String text;
	if (err == OK && length > 0) {
		text.append_utf8(reinterpret_cast<const char *>(bytes.ptr()), length);
	}
	return text;
}

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	if (p_bytes == 0) {
		return OK;
	}
	if (pointer + p_bytes > data.size()) {
		data.resize(pointer + p_bytes);
	}
	memcpy(data.ptrw() + pointer, p_data, p_bytes);
	pointer += p_bytes;
	return OK;
}

Error StreamPeerBuffer::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = p_bytes;
	return put_data(p_data, p_bytes);
}

Error StreamPeerBuffer::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err == OK && received != p_bytes) {
		return ERR_UNAVAILABLE;
	}
	return err;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	r_received = MIN(p_bytes, get_available_bytes());
	if (r_received > 0) {
		memcpy(p_buffer, data.ptr() + pointer, r_received);
		pointer += r_received;
	}
	return OK;
}

void StreamPeerBuffer::seek(int p_pos) {
	ERR_FAIL_COND(p_pos < 0);
	ERR_FAIL_COND(p_pos > data.size());
	pointer = p_pos;
}

void StreamPeerBuffer::clear() {
	data.clear();
	pointer = 0;
}
