#include "core/io/packet_peer.h"

#include "core/config/project_settings.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"

#include <cstring>

namespace {

// In 32 bits, as the sizes are kept: a value above 2^31 wraps to 0, so a
// negative size from a script gives an empty buffer, never a 2 GiB one.
uint32_t power_of_two_at_least(uint32_t p_value) {
	if (p_value == 0 || p_value > 0x80000000u) {
		return 0;
	}
	uint32_t power = 1;
	while (power < p_value) {
		power <<= 1;
	}
	return power;
}

uint32_t decode_u32_le(const uint8_t *p_bytes) {
	return uint32_t(p_bytes[0]) | (uint32_t(p_bytes[1]) << 8) | (uint32_t(p_bytes[2]) << 16) | (uint32_t(p_bytes[3]) << 24);
}

void encode_u32_le(uint32_t p_value, uint8_t *r_bytes) {
	for (int i = 0; i < 4; i++) {
		r_bytes[i] = uint8_t(p_value >> (8 * i));
	}
}

int log2_of(uint32_t p_power) {
	int shift = 0;
	while ((1u << shift) < p_power) {
		shift++;
	}
	return shift;
}

} // namespace

// --- Packet peer ----------------------------------------------------------------------------

Error PacketPeer::get_packet_bytes(Vector<uint8_t> &r_buffer) {
	const uint8_t *buffer = nullptr;
	int size = 0;
	const Error err = get_packet(&buffer, size);
	if (err != OK) {
		return err;
	}
	r_buffer.resize(size);
	if (size > 0) {
		memcpy(r_buffer.ptrw(), buffer, size);
	}
	return OK;
}

Error PacketPeer::put_packet_bytes(const Vector<uint8_t> &p_buffer) {
	return p_buffer.is_empty() ? OK : put_packet(p_buffer.ptr(), p_buffer.size());
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
	const uint8_t *buffer = nullptr;
	int size = 0;
	const Error err = get_packet(&buffer, size);
	if (err != OK) {
		return err;
	}
	return decode_variant(r_variant, buffer, size, nullptr, p_allow_objects);
}

Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_packet, nullptr, len, p_full_objects);
	if (err != OK) {
		return err;
	}
	if (len == 0) {
		return OK;
	}
	ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");
	if (encode_buffer.size() < len) {
		encode_buffer.clear();
		encode_buffer.resize(power_of_two_at_least(uint32_t(len)));
	}
	err = encode_variant(p_packet, encode_buffer.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");
	return put_packet(encode_buffer.ptr(), len);
}

void PacketPeer::set_encode_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 1024, "Max encode buffer must be at least 1024 bytes");
	ERR_FAIL_COND_MSG(p_max_size > 256 * 1024 * 1024, "Max encode buffer cannot exceed 256 MiB");
	encode_buffer_max_size = int(power_of_two_at_least(uint32_t(p_max_size)));
	encode_buffer.clear();
}

Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
	Variant value;
	const Error err = get_var(value, p_allow_objects);
	ERR_FAIL_COND_V(err != OK, Variant());
	return value;
}

Vector<uint8_t> PacketPeer::_get_packet() {
	Vector<uint8_t> bytes;
	packet_error = get_packet_bytes(bytes);
	return packet_error == OK ? bytes : Vector<uint8_t>();
}

void PacketPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &PacketPeer::_bnd_get_var, false);
	ClassDB::bind_method(D_METHOD("put_var", "var", "full_objects"), static_cast<Error (PacketPeer::*)(const Variant &, bool)>(&PacketPeer::put_var), false);
	ClassDB::bind_method(D_METHOD("get_packet"), &PacketPeer::_get_packet);
	ClassDB::bind_method(D_METHOD("put_packet", "buffer"), &PacketPeer::_put_packet);
	ClassDB::bind_method(D_METHOD("get_packet_error"), &PacketPeer::get_packet_error);
	ClassDB::bind_method(D_METHOD("get_available_packet_count"), &PacketPeer::get_available_packet_count);
	ClassDB::bind_method(D_METHOD("get_encode_buffer_max_size"), &PacketPeer::get_encode_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_encode_buffer_max_size", "max_size"), &PacketPeer::set_encode_buffer_max_size);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size", "get_encode_buffer_max_size");
}

// --- Packets over a stream ------------------------------------------------------------------

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_drop_skipped();
	ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
	int read = 0;
	const Error err = peer->get_partial_data(input_buffer.ptrw(), ring_buffer.space_left(), read);
	if (err != OK) {
		return err;
	}
	if (read == 0) {
		return OK;
	}
	const int w = ring_buffer.write(input_buffer.ptr(), read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);
	_drop_skipped();
	return OK;
}

void PacketPeerStream::_drop_skipped() const {
	if (skip_left > 0) {
		skip_left -= uint32_t(ring_buffer.advance_read(int(MIN(skip_left, uint32_t(INT32_MAX)))));
	}
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();
	uint32_t remaining = uint32_t(ring_buffer.data_left());
	uint32_t offset = 0;
	int count = 0;
	while (remaining >= 4) {
		uint8_t header[4];
		ring_buffer.copy(header, int(offset), 4);
		const uint32_t len = decode_u32_le(header);
		if (len > remaining - 4) {
			break;
		}
		count++;
		remaining -= 4 + len;
		offset += 4 + len;
	}
	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();
	const int remaining = ring_buffer.data_left();
	ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
	uint8_t header[4];
	ring_buffer.copy(header, 0, 4);
	const uint32_t len = decode_u32_le(header);
	// A length that can never fit would otherwise hold up every later packet.
	if (len > uint32_t(ring_buffer.size() - 5)) {
		ring_buffer.advance_read(4);
		skip_left = len;
		_drop_skipped();
		ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, vformat("Packet of %d bytes exceeds the input buffer of %d bytes; it is skipped.", int64_t(len), ring_buffer.size() - 5));
	}
	ERR_FAIL_COND_V(uint32_t(remaining - 4) < len, ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(uint32_t(input_buffer.size()) < len, ERR_UNAVAILABLE);
	ring_buffer.advance_read(4);
	ring_buffer.read(input_buffer.ptrw(), int(len));
	*r_buffer = input_buffer.ptr();
	r_buffer_size = int(len);
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	const Error err = _poll_buffer();
	if (err != OK) {
		return err;
	}
	if (p_buffer_size == 0) {
		return OK;
	}
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(int64_t(p_buffer_size) + 4 > output_buffer.size(), ERR_INVALID_PARAMETER);
	encode_u32_le(uint32_t(p_buffer_size), output_buffer.ptrw());
	memcpy(output_buffer.ptrw() + 4, p_buffer, p_buffer_size);
	return peer->put_data(output_buffer.ptr(), p_buffer_size + 4);
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() == peer.ptr()) {
		return;
	}
	ring_buffer.advance_read(ring_buffer.data_left());
	skip_left = 0;
	peer = p_peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	const uint32_t size = power_of_two_at_least(uint32_t(p_max_size) + 4);
	ring_buffer.resize(log2_of(size));
	input_buffer.resize(size);
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
	output_buffer.resize(power_of_two_at_least(uint32_t(p_max_size) + 4));
}

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_stream_peer", "peer"), &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method(D_METHOD("get_stream_peer"), &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method(D_METHOD("set_input_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_output_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_input_buffer_max_size"), &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_output_buffer_max_size"), &PacketPeerStream::get_output_buffer_max_size);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
}

PacketPeerStream::PacketPeerStream() {
	int power = 16;
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(MAX_BUFFER_PO2_SETTING)) {
		power = CLAMP(int(settings->get_setting_with_override(MAX_BUFFER_PO2_SETTING).operator int64_t()), 2, 30);
	}
	ring_buffer.resize(power);
	input_buffer.resize(1 << power);
	output_buffer.resize(1 << power);
}
