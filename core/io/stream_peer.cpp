#include "core/io/stream_peer.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/typedefs.h"

#include <cstring>

// --- Typed access ---------------------------------------------------------------------------

Error StreamPeer::_put_bytes_ordered(const void *p_value, int p_size) {
	uint8_t bytes[8];
	memcpy(bytes, p_value, p_size);
	if (big_endian) { // the engine runs on little-endian machines only
		for (int i = 0; i < p_size / 2; i++) {
			SWAP(bytes[i], bytes[p_size - 1 - i]);
		}
	}
	return put_data(bytes, p_size);
}

Error StreamPeer::_get_bytes_ordered(void *r_value, int p_size) {
	uint8_t bytes[8] = {};
	const Error err = get_data(bytes, p_size);
	if (err == OK && big_endian) {
		for (int i = 0; i < p_size / 2; i++) {
			SWAP(bytes[i], bytes[p_size - 1 - i]);
		}
	}
	memcpy(r_value, bytes, p_size);
	return err;
}

namespace {

template <typename T>
T read_typed(StreamPeer *p_peer, Error (StreamPeer::*p_get)(void *, int), Error *r_error) {
	T value;
	const Error err = (p_peer->*p_get)(&value, sizeof(T));
	if (r_error) {
		*r_error = err;
	}
	return err == OK ? value : T(0);
}

} // namespace

Error StreamPeer::put_8(int8_t p_value) { return put_data(reinterpret_cast<const uint8_t *>(&p_value), 1); }
Error StreamPeer::put_u8(uint8_t p_value) { return put_data(&p_value, 1); }
Error StreamPeer::put_16(int16_t p_value) { return _put_bytes_ordered(&p_value, 2); }
Error StreamPeer::put_u16(uint16_t p_value) { return _put_bytes_ordered(&p_value, 2); }
Error StreamPeer::put_32(int32_t p_value) { return _put_bytes_ordered(&p_value, 4); }
Error StreamPeer::put_u32(uint32_t p_value) { return _put_bytes_ordered(&p_value, 4); }
Error StreamPeer::put_64(int64_t p_value) { return _put_bytes_ordered(&p_value, 8); }
Error StreamPeer::put_u64(uint64_t p_value) { return _put_bytes_ordered(&p_value, 8); }
Error StreamPeer::put_float(float p_value) { return _put_bytes_ordered(&p_value, 4); }
Error StreamPeer::put_double(double p_value) { return _put_bytes_ordered(&p_value, 8); }

Error StreamPeer::put_half(float p_value) {
	const uint16_t half = float_to_half(p_value);
	return _put_bytes_ordered(&half, 2);
}

uint16_t StreamPeer::float_to_half(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, 4);
	const uint32_t sign = bits >> 31;
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent >= 143) {
		const bool nan = exponent == 255 && mantissa != 0;
		return uint16_t((sign << 15) | (nan ? 0x7FFF : 0x7C00));
	}
	if (exponent <= 112) {
		return 0;
	}
	return uint16_t((sign << 15) | ((exponent - 112) << 10) | (mantissa >> 13));
}

float StreamPeer::half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half >> 15) << 31;
	const uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t mantissa = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | 0x7F800000 | (mantissa << 13);
	} else if (exponent != 0) {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	} else if (mantissa != 0) {
		uint32_t shifts = 0;
		while (!(mantissa & 0x200)) {
			mantissa <<= 1;
			shifts++;
		}
		bits = sign | ((112 - shifts) << 23) | ((mantissa & 0x1FF) << 14);
	} else {
		bits = sign;
	}
	float value;
	memcpy(&value, &bits, 4);
	return value;
}

Error StreamPeer::put_string(const String &p_string) {
	const CharString ascii = p_string.ascii();
	const Error err = put_u32(uint32_t(ascii.length()));
	if (err != OK) {
		return err;
	}
	return put_data(reinterpret_cast<const uint8_t *>(ascii.get_data()), int(ascii.length()));
}

Error StreamPeer::put_utf8_string(const String &p_string) {
	const CharString utf8 = p_string.utf8();
	const Error err = put_u32(uint32_t(utf8.length()));
	if (err != OK) {
		return err;
	}
	return put_data(reinterpret_cast<const uint8_t *>(utf8.get_data()), int(utf8.length()));
}

Error StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	encode_variant(p_variant, nullptr, len, p_full_objects);
	Vector<uint8_t> buf;
	buf.resize(len);
	if (len > 0) {
		encode_variant(p_variant, buf.ptrw(), len, p_full_objects);
	}
	const Error err = put_32(len);
	if (err != OK) {
		return err;
	}
	return put_data(buf.ptr(), len);
}

int8_t StreamPeer::get_8(Error *r_error) { return read_typed<int8_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
uint8_t StreamPeer::get_u8(Error *r_error) { return read_typed<uint8_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
int16_t StreamPeer::get_16(Error *r_error) { return read_typed<int16_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
uint16_t StreamPeer::get_u16(Error *r_error) { return read_typed<uint16_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
int32_t StreamPeer::get_32(Error *r_error) { return read_typed<int32_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
uint32_t StreamPeer::get_u32(Error *r_error) { return read_typed<uint32_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
int64_t StreamPeer::get_64(Error *r_error) { return read_typed<int64_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
uint64_t StreamPeer::get_u64(Error *r_error) { return read_typed<uint64_t>(this, &StreamPeer::_get_bytes_ordered, r_error); }
float StreamPeer::get_float(Error *r_error) { return read_typed<float>(this, &StreamPeer::_get_bytes_ordered, r_error); }
double StreamPeer::get_double(Error *r_error) { return read_typed<double>(this, &StreamPeer::_get_bytes_ordered, r_error); }

float StreamPeer::get_half(Error *r_error) {
	return half_to_float(read_typed<uint16_t>(this, &StreamPeer::_get_bytes_ordered, r_error));
}

Error StreamPeer::_get_record(int32_t p_length, Vector<uint8_t> &r_bytes) {
	ERR_FAIL_COND_V(p_length < 0, ERR_INVALID_DATA);
	ERR_FAIL_COND_V_MSG(p_length > MAX_RECORD_SIZE, ERR_OUT_OF_MEMORY, vformat("Record of %d bytes exceeds the limit of %d bytes.", p_length, MAX_RECORD_SIZE));
	// Grow with the data: a claimed length costs memory only once its bytes
	// have arrived.
	constexpr int CHUNK = 1 << 16;
	r_bytes.clear();
	int done = 0;
	while (done < p_length) {
		const int step = MIN(CHUNK, p_length - done);
		r_bytes.resize(done + step);
		const Error err = get_data(r_bytes.ptrw() + done, step);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("The stream ended %d bytes into a record of %d bytes.", done, p_length));
		done += step;
	}
	return OK;
}

String StreamPeer::get_string(int p_bytes, Error *r_error) {
	Error err = OK;
	if (p_bytes < 0) {
		p_bytes = get_32(&err);
	}
	Vector<uint8_t> bytes;
	if (err == OK) {
		err = _get_record(p_bytes, bytes);
	}
	if (r_error) {
		*r_error = err;
	}
	// An empty record has no buffer at all: never hand memchr a null pointer.
	if (err != OK || bytes.is_empty()) {
		return String();
	}
	const uint8_t *end = static_cast<const uint8_t *>(memchr(bytes.ptr(), 0, bytes.size()));
	String text;
	text.append_latin1(reinterpret_cast<const char *>(bytes.ptr()), end ? end - bytes.ptr() : bytes.size());
	return text;
}

String StreamPeer::get_utf8_string(int p_bytes, Error *r_error) {
	Error err = OK;
	if (p_bytes < 0) {
		p_bytes = get_32(&err);
	}
	Vector<uint8_t> bytes;
	if (err == OK) {
		err = _get_record(p_bytes, bytes);
	}
	if (r_error) {
		*r_error = err;
	}
	String text;
	if (err == OK && !bytes.is_empty()) {
		const uint8_t *end = static_cast<const uint8_t *>(memchr(bytes.ptr(), 0, bytes.size()));
		text.append_utf8(reinterpret_cast<const char *>(bytes.ptr()), end ? end - bytes.ptr() : bytes.size());
	}
	return text;
}

Variant StreamPeer::get_var(bool p_allow_objects, Error *r_error) {
	Error err = OK;
	const int32_t length = get_32(&err);
	Vector<uint8_t> bytes;
	if (err == OK) {
		err = _get_record(length, bytes);
	}
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Variant();
	}
	Variant value;
	err = decode_variant(value, bytes.ptr(), bytes.size(), nullptr, p_allow_objects);
	// The caller learns of an undecodable record too, not only of a short one.
	if (r_error) {
		*r_error = err;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return value;
}

// --- Script wrappers ------------------------------------------------------------------------

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	return p_data.is_empty() ? OK : put_data(p_data.ptr(), p_data.size());
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array result;
	if (p_data.is_empty()) {
		result.push_back(OK);
		result.push_back(0);
		return result;
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), p_data.size(), sent);
	result.push_back(err);
	result.push_back(err == OK ? sent : 0);
	return result;
}

namespace {

// Sizes the script's byte array; [ERR_OUT_OF_MEMORY, empty] when it cannot.
bool size_script_buffer(int p_bytes, Vector<uint8_t> &r_data, Array &r_result) {
	if (p_bytes >= 0 && r_data.resize(p_bytes) == OK) {
		return true;
	}
	r_result.push_back(ERR_OUT_OF_MEMORY);
	r_result.push_back(Vector<uint8_t>());
	return false;
}

} // namespace

Array StreamPeer::_get_data(int p_bytes) {
	Array result;
	Vector<uint8_t> data;
	if (!size_script_buffer(p_bytes, data, result)) {
		return result;
	}
	result.push_back(get_data(data.ptrw(), p_bytes));
	result.push_back(data);
	return result;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Array result;
	Vector<uint8_t> data;
	if (!size_script_buffer(p_bytes, data, result)) {
		return result;
	}
	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	data.resize(err == OK ? received : 0);
	result.push_back(err);
	result.push_back(data);
	return result;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("put_data", "data"), &StreamPeer::_put_data);
	ClassDB::bind_method(D_METHOD("put_partial_data", "data"), &StreamPeer::_put_partial_data);
	ClassDB::bind_method(D_METHOD("get_data", "bytes"), &StreamPeer::_get_data);
	ClassDB::bind_method(D_METHOD("get_partial_data", "bytes"), &StreamPeer::_get_partial_data);
	ClassDB::bind_method(D_METHOD("get_available_bytes"), &StreamPeer::get_available_bytes);
	ClassDB::bind_method(D_METHOD("set_big_endian", "enable"), &StreamPeer::set_big_endian);
	ClassDB::bind_method(D_METHOD("is_big_endian_enabled"), &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method(D_METHOD("put_8", "value"), &StreamPeer::_put_value<int8_t, &StreamPeer::put_8>);
	ClassDB::bind_method(D_METHOD("put_u8", "value"), &StreamPeer::_put_value<uint8_t, &StreamPeer::put_u8>);
	ClassDB::bind_method(D_METHOD("put_16", "value"), &StreamPeer::_put_value<int16_t, &StreamPeer::put_16>);
	ClassDB::bind_method(D_METHOD("put_u16", "value"), &StreamPeer::_put_value<uint16_t, &StreamPeer::put_u16>);
	ClassDB::bind_method(D_METHOD("put_32", "value"), &StreamPeer::_put_value<int32_t, &StreamPeer::put_32>);
	ClassDB::bind_method(D_METHOD("put_u32", "value"), &StreamPeer::_put_value<uint32_t, &StreamPeer::put_u32>);
	ClassDB::bind_method(D_METHOD("put_64", "value"), &StreamPeer::_put_value<int64_t, &StreamPeer::put_64>);
	ClassDB::bind_method(D_METHOD("put_u64", "value"), &StreamPeer::_put_value<uint64_t, &StreamPeer::put_u64>);
	ClassDB::bind_method(D_METHOD("put_half", "value"), &StreamPeer::_put_value<float, &StreamPeer::put_half>);
	ClassDB::bind_method(D_METHOD("put_float", "value"), &StreamPeer::_put_value<float, &StreamPeer::put_float>);
	ClassDB::bind_method(D_METHOD("put_double", "value"), &StreamPeer::_put_value<double, &StreamPeer::put_double>);
	ClassDB::bind_method(D_METHOD("put_string", "value"), &StreamPeer::_put_string);
	ClassDB::bind_method(D_METHOD("put_utf8_string", "value"), &StreamPeer::_put_utf8_string);
	ClassDB::bind_method(D_METHOD("put_var", "value", "full_objects"), &StreamPeer::_put_var, false);

	ClassDB::bind_method(D_METHOD("get_8"), &StreamPeer::_get_value<int8_t, &StreamPeer::get_8>);
	ClassDB::bind_method(D_METHOD("get_u8"), &StreamPeer::_get_value<uint8_t, &StreamPeer::get_u8>);
	ClassDB::bind_method(D_METHOD("get_16"), &StreamPeer::_get_value<int16_t, &StreamPeer::get_16>);
	ClassDB::bind_method(D_METHOD("get_u16"), &StreamPeer::_get_value<uint16_t, &StreamPeer::get_u16>);
	ClassDB::bind_method(D_METHOD("get_32"), &StreamPeer::_get_value<int32_t, &StreamPeer::get_32>);
	ClassDB::bind_method(D_METHOD("get_u32"), &StreamPeer::_get_value<uint32_t, &StreamPeer::get_u32>);
	ClassDB::bind_method(D_METHOD("get_64"), &StreamPeer::_get_value<int64_t, &StreamPeer::get_64>);
	ClassDB::bind_method(D_METHOD("get_u64"), &StreamPeer::_get_value<uint64_t, &StreamPeer::get_u64>);
	ClassDB::bind_method(D_METHOD("get_half"), &StreamPeer::_get_value<float, &StreamPeer::get_half>);
	ClassDB::bind_method(D_METHOD("get_float"), &StreamPeer::_get_value<float, &StreamPeer::get_float>);
	ClassDB::bind_method(D_METHOD("get_double"), &StreamPeer::_get_value<double, &StreamPeer::get_double>);
	ClassDB::bind_method(D_METHOD("get_string", "bytes"), &StreamPeer::_get_string, -1);
	ClassDB::bind_method(D_METHOD("get_utf8_string", "bytes"), &StreamPeer::_get_utf8_string, -1);
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &StreamPeer::_get_var, false);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

// --- The buffer -----------------------------------------------------------------------------

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
	if (p_data == nullptr || p_bytes <= 0) {
		return OK;
	}
	if (int64_t(pointer) + p_bytes > data.size()) {
		ERR_FAIL_COND_V(data.resize(int64_t(pointer) + p_bytes) != OK, ERR_OUT_OF_MEMORY);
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
	get_partial_data(p_buffer, p_bytes, received);
	return received == MAX(p_bytes, 0) ? OK : ERR_INVALID_PARAMETER;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	r_received = 0;
	if (p_bytes <= 0) {
		return OK;
	}
	const int available = get_available_bytes();
	r_received = available <= 0 ? 0 : MIN(p_bytes, available);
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

void StreamPeerBuffer::resize(int p_size) {
	data.resize(p_size);
}

void StreamPeerBuffer::set_data_array(const Vector<uint8_t> &p_data) {
	data = p_data;
	pointer = 0;
}

void StreamPeerBuffer::clear() {
	data.clear();
	pointer = 0;
}

Ref<StreamPeerBuffer> StreamPeerBuffer::duplicate() const {
	Ref<StreamPeerBuffer> copy = Ref<StreamPeerBuffer>::instantiate();
	copy->data = data;
	return copy;
}

void StreamPeerBuffer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("seek", "position"), &StreamPeerBuffer::seek);
	ClassDB::bind_method(D_METHOD("get_size"), &StreamPeerBuffer::get_size);
	ClassDB::bind_method(D_METHOD("get_position"), &StreamPeerBuffer::get_position);
	ClassDB::bind_method(D_METHOD("resize", "size"), &StreamPeerBuffer::resize);
	ClassDB::bind_method(D_METHOD("set_data_array", "data"), &StreamPeerBuffer::set_data_array);
	ClassDB::bind_method(D_METHOD("get_data_array"), &StreamPeerBuffer::get_data_array);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerBuffer::clear);
	ClassDB::bind_method(D_METHOD("duplicate"), &StreamPeerBuffer::duplicate);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data_array"), "set_data_array", "get_data_array");
}
