// The compact Variant form of remote-call packets.

#include "core/io/marshalls.h"
#include "scene/main/multiplayer_api.h"

namespace {
enum {
	ENCODE_8 = 0 << 6,
	ENCODE_16 = 1 << 6,
	ENCODE_32 = 2 << 6,
	ENCODE_64 = 3 << 6,
	ENCODE_MASK = 3 << 6,
	TYPE_MASK = 0x3F,
	BOOL_TRUE = 1 << 7,
};

// Little-endian, whatever the host.
void put_le(uint64_t p_value, int p_bytes, uint8_t *r_dst) {
	for (int i = 0; i < p_bytes; i++) {
		r_dst[i] = uint8_t(p_value >> (8 * i));
	}
}

uint64_t get_le(const uint8_t *p_src, int p_bytes) {
	uint64_t value = 0;
	for (int i = 0; i < p_bytes; i++) {
		value |= uint64_t(p_src[i]) << (8 * i);
	}
	return value;
}
} // namespace

Error MultiplayerAPI::encode_and_compress_variant(const Variant &p_variant, uint8_t *p_buffer, int &r_len, bool p_allow_object_decoding) {
	CRASH_COND(p_variant.get_type() > 0x3F);
	uint8_t *buf = p_buffer;
	r_len = 0;
	uint8_t encode_mode = 0;

	switch (p_variant.get_type()) {
	case Variant::BOOL: {
		if (buf) {
			buf[0] = (p_variant.operator bool() ? BOOL_TRUE : 0) | uint8_t(Variant::BOOL);
		}
		r_len += 1;
	} break;
	case Variant::INT: {
		const int64_t val = p_variant;
		if (val <= int64_t(INT8_MAX) && val >= int64_t(INT8_MIN)) {
			encode_mode = ENCODE_8;
			if (buf) {
				buf[1] = uint8_t(int8_t(val));
			}
			r_len += 1;
		} else if (val <= int64_t(INT16_MAX) && val >= int64_t(INT16_MIN)) {
			encode_mode = ENCODE_16;
			if (buf) {
				put_le(uint64_t(val), 2, &buf[1]);
			}
			r_len += 2;
		} else if (val <= int64_t(INT32_MAX) && val >= int64_t(INT32_MIN)) {
			encode_mode = ENCODE_32;
			if (buf) {
				put_le(uint64_t(val), 4, &buf[1]);
			}
			r_len += 4;
		} else {
			encode_mode = ENCODE_64;
			if (buf) {
				put_le(uint64_t(val), 8, &buf[1]);
			}
			r_len += 8;
		}
		if (buf) {
			buf[0] = uint8_t(Variant::INT) | encode_mode;
		}
		r_len += 1;
	} break;
	default: {
		int len = 0;
		const Error err = encode_variant(p_variant, buf, len, p_allow_object_decoding);
		if (err != OK) {
			return err;
		}
		r_len = len;
		// The binary form's header starts with its type; only the code stays.
		if (buf) {
			buf[0] = uint8_t(p_variant.get_type());
		}
	}
	}
	return OK;
}

Error MultiplayerAPI::decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding) {
	const uint8_t *buf = p_buffer;
	int len = p_len;

	ERR_FAIL_COND_V(len < 1, ERR_INVALID_DATA);
	const uint8_t type = buf[0] & TYPE_MASK;
	const uint8_t encode_mode = buf[0] & ENCODE_MASK;
	ERR_FAIL_COND_V(type >= Variant::VARIANT_MAX, ERR_INVALID_DATA);

	switch (type) {
	case Variant::BOOL: {
		r_variant = (buf[0] & BOOL_TRUE) != 0;
		if (r_len) {
			*r_len = 1;
		}
	} break;
	case Variant::INT: {
		buf += 1;
		len -= 1;
		if (r_len) {
			*r_len = 1;
		}
		if (encode_mode == ENCODE_8) {
			ERR_FAIL_COND_V(len < 1, ERR_INVALID_DATA);
			r_variant = int64_t(int8_t(buf[0]));
			if (r_len) {
				*r_len += 1;
			}
		} else if (encode_mode == ENCODE_16) {
			ERR_FAIL_COND_V(len < 2, ERR_INVALID_DATA);
			r_variant = int64_t(int16_t(get_le(buf, 2)));
			if (r_len) {
				*r_len += 2;
			}
		} else if (encode_mode == ENCODE_32) {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			r_variant = int64_t(int32_t(get_le(buf, 4)));
			if (r_len) {
				*r_len += 4;
			}
		} else {
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			r_variant = int64_t(get_le(buf, 8));
			if (r_len) {
				*r_len += 8;
			}
		}
	} break;
	default: {
		const Error err = decode_variant(r_variant, buf, len, r_len, p_allow_object_decoding);
		if (err != OK) {
			return err;
		}
	}
	}
	return OK;
}

Error MultiplayerAPI::encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int &r_len, bool *r_raw, bool p_allow_object_decoding) {
	r_len = 0;
	int size = 0;

	if (p_count == 0) {
		if (r_raw) {
			*r_raw = true;
		}
		return OK;
	}

	if (p_count == 1 && r_raw) {
		*r_raw = false;
		const Variant &v = *(p_variants[0]);
		if (v.get_type() == Variant::PACKED_BYTE_ARRAY) {
			*r_raw = true;
			const PackedByteArray pba = v;
			if (p_buffer) {
				memcpy(p_buffer, pba.ptr(), pba.size());
			}
			r_len += pba.size();
		} else {
			const Error err = encode_and_compress_variant(v, p_buffer, size, p_allow_object_decoding);
			if (err != OK) {
				return err;
			}
			r_len += size;
		}
		return OK;
	}

	for (int i = 0; i < p_count; i++) {
		const Error err = encode_and_compress_variant(*(p_variants[i]), p_buffer ? p_buffer + r_len : nullptr, size, p_allow_object_decoding);
		if (err != OK) {
			return err;
		}
		r_len += size;
	}
	return OK;
}

Error MultiplayerAPI::decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw, bool p_allow_object_decoding) {
	const int argc = r_variants.size();
	r_len = 0;
	if (argc == 0 && p_raw) {
		return OK;
	}
	ERR_FAIL_COND_V(p_raw && argc != 1, ERR_INVALID_DATA);
	if (p_raw) {
		r_len = p_len;
		PackedByteArray pba;
		pba.resize(p_len);
		if (p_len > 0) {
			memcpy(pba.ptrw(), p_buffer, p_len);
		}
		r_variants.write[0] = pba;
		return OK;
	}

	for (int i = 0; i < argc; i++) {
		ERR_FAIL_COND_V_MSG(r_len >= p_len, ERR_INVALID_DATA, "Invalid packet received. Size too small.");

		int vlen = 0;
		const Error err = decode_and_decompress_variant(r_variants.write[i], &p_buffer[r_len], p_len - r_len, &vlen, p_allow_object_decoding);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Invalid packet received. Unable to decode state variable.");
		r_len += vlen;
	}
	return OK;
}
