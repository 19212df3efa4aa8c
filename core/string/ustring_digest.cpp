#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/string/char_utils.h"

namespace ustring_digest {

typedef Error (*DigestFunc)(const uint8_t *, uint64_t, uint8_t *);

// The digest of the String's UTF-8 bytes, without the terminator.
template <int N>
static void digest_utf8(const String &p_string, DigestFunc p_func, uint8_t r_hash[N]) {
	const CharString cs = p_string.utf8();
	p_func(reinterpret_cast<const uint8_t *>(cs.get_data()), uint64_t(cs.length()), r_hash);
}

template <int N>
static Vector<uint8_t> digest_buffer(const String &p_string, DigestFunc p_func) {
	uint8_t hash[N];
	digest_utf8<N>(p_string, p_func, hash);
	Vector<uint8_t> out;
	out.resize(N);
	memcpy(out.ptrw(), hash, N);
	return out;
}

template <int N>
static String digest_text(const String &p_string, DigestFunc p_func) {
	uint8_t hash[N];
	digest_utf8<N>(p_string, p_func, hash);
	return String::hex_encode_buffer(hash, N);
}

} // namespace ustring_digest

using namespace ustring_digest;

String String::md5_text() const {
	return digest_text<CryptoCore::MD5_SIZE>(*this, CryptoCore::md5);
}

String String::sha1_text() const {
	return digest_text<CryptoCore::SHA1_SIZE>(*this, CryptoCore::sha1);
}

String String::sha256_text() const {
	return digest_text<CryptoCore::SHA256_SIZE>(*this, CryptoCore::sha256);
}

Vector<uint8_t> String::md5_buffer() const {
	return digest_buffer<CryptoCore::MD5_SIZE>(*this, CryptoCore::md5);
}

Vector<uint8_t> String::sha1_buffer() const {
	return digest_buffer<CryptoCore::SHA1_SIZE>(*this, CryptoCore::sha1);
}

Vector<uint8_t> String::sha256_buffer() const {
	return digest_buffer<CryptoCore::SHA256_SIZE>(*this, CryptoCore::sha256);
}

String String::md5(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, CryptoCore::MD5_SIZE);
}

String String::hex_encode_buffer(const uint8_t *p_buffer, Size p_len) {
	static const char hex[] = "0123456789abcdef";
	String s;
	if (p_len <= 0) {
		return s;
	}
	s.resize_unfilled(p_len * 2 + 1);
	char32_t *dst = s.ptrw();
	for (Size i = 0; i < p_len; i++) {
		*dst++ = char32_t(hex[p_buffer[i] >> 4]);
		*dst++ = char32_t(hex[p_buffer[i] & 0xF]);
	}
	*dst = 0;
	return s;
}

Vector<uint8_t> String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");
	Vector<uint8_t> out;
	const Size len = length() / 2;
	if (len == 0) {
		return out;
	}
	out.resize(len);
	uint8_t *dst = out.ptrw();
	const char32_t *src = get_data();
	for (Size i = 0; i < len * 2; i++) {
		const int value = hex_digit_value(src[i]);
		if (value < 0) {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), "Invalid hexadecimal character \"" + String(src[i]) + "\" at index " + itos(i) + ".");
		}
		if (i % 2 == 0) {
			dst[i / 2] = uint8_t(value << 4);
		} else {
			dst[i / 2] |= uint8_t(value);
		}
	}
	return out;
}
