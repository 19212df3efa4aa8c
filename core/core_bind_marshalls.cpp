// Base64 text forms of values and bytes, and the script locks.

#include "core/core_bind.h"

#include "core/io/marshalls.h"

#include <mbedtls/base64.h>

namespace CoreBind {

// Standard padded Base64 on one line; empty for no bytes.
static String base64_encode(const uint8_t *p_bytes, int64_t p_length) {
	if (p_length <= 0) {
		return String();
	}
	size_t needed = 0;
	mbedtls_base64_encode(nullptr, 0, &needed, p_bytes, size_t(p_length));
	Vector<uint8_t> text;
	text.resize(int64_t(needed));
	size_t written = 0;
	if (mbedtls_base64_encode(text.ptrw(), needed, &written, p_bytes, size_t(p_length)) != 0) {
		return String();
	}
	return String::utf8(reinterpret_cast<const char *>(text.ptr()), int64_t(written));
}

// Decodes into r_bytes, sized to what was decoded plus p_spare bytes.
static bool base64_decode(const String &p_text, Vector<uint8_t> &r_bytes, int p_spare = 0) {
	const CharString ascii = p_text.ascii();
	const size_t length = size_t(ascii.length());
	r_bytes.resize(int64_t(length / 4 * 3 + 1 + p_spare));
	size_t decoded = 0;
	if (mbedtls_base64_decode(r_bytes.ptrw(), size_t(r_bytes.size()), &decoded, reinterpret_cast<const unsigned char *>(ascii.get_data()), length) != 0) {
		r_bytes.clear();
		return false;
	}
	r_bytes.resize(int64_t(decoded) + p_spare);
	return true;
}

String Marshalls::variant_to_base64(const Variant &p_var, bool p_full_objects) {
	int length = 0;
	Error err = encode_variant(p_var, nullptr, length, p_full_objects, 0);
	ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");
	Vector<uint8_t> bytes;
	bytes.resize(length);
	err = encode_variant(p_var, bytes.ptrw(), length, p_full_objects, 0);
	ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");
	const String ret = base64_encode(bytes.ptr(), length);
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

Variant Marshalls::base64_to_variant(const String &p_str, bool p_allow_objects) {
	Vector<uint8_t> bytes;
	ERR_FAIL_COND_V(!base64_decode(p_str, bytes), Variant());
	Variant ret;
	const Error err = decode_variant(ret, bytes.ptr(), bytes.size(), nullptr, p_allow_objects, 0);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return ret;
}

String Marshalls::raw_to_base64(const Vector<uint8_t> &p_arr) {
	const String ret = base64_encode(p_arr.ptr(), p_arr.size());
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

Vector<uint8_t> Marshalls::base64_to_raw(const String &p_str) {
	Vector<uint8_t> bytes;
	ERR_FAIL_COND_V(!base64_decode(p_str, bytes), Vector<uint8_t>());
	return bytes;
}

String Marshalls::utf8_to_base64(const String &p_str) {
	if (p_str.is_empty()) {
		return String();
	}
	const CharString utf8 = p_str.utf8();
	const String ret = base64_encode(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

String Marshalls::base64_to_utf8(const String &p_str) {
	Vector<uint8_t> bytes;
	ERR_FAIL_COND_V(!base64_decode(p_str, bytes, 1), String());
	bytes.write[bytes.size() - 1] = 0;
	// The text ends at the first zero byte.
	return String::utf8(reinterpret_cast<const char *>(bytes.ptr()));
}

Marshalls::~Marshalls() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Marshalls::_bind_methods() {
	ClassDB::bind_method(D_METHOD("variant_to_base64", "variant", "full_objects"), &Marshalls::variant_to_base64, false);
	ClassDB::bind_method(D_METHOD("base64_to_variant", "base64_str", "allow_objects"), &Marshalls::base64_to_variant, false);
	ClassDB::bind_method(D_METHOD("raw_to_base64", "array"), &Marshalls::raw_to_base64);
	ClassDB::bind_method(D_METHOD("base64_to_raw", "base64_str"), &Marshalls::base64_to_raw);
	ClassDB::bind_method(D_METHOD("utf8_to_base64", "utf8_str"), &Marshalls::utf8_to_base64);
	ClassDB::bind_method(D_METHOD("base64_to_utf8", "base64_str"), &Marshalls::base64_to_utf8);
}

// -- Mutex and Semaphore --

void Mutex::lock() {
	mutex.lock();
}

bool Mutex::try_lock() {
	return mutex.try_lock();
}

void Mutex::unlock() {
	mutex.unlock();
}

void Mutex::_bind_methods() {
	ClassDB::bind_method(D_METHOD("lock"), &Mutex::lock);
	ClassDB::bind_method(D_METHOD("try_lock"), &Mutex::try_lock);
	ClassDB::bind_method(D_METHOD("unlock"), &Mutex::unlock);
}

void Semaphore::wait() {
	semaphore.wait();
}

bool Semaphore::try_wait() {
	return semaphore.try_wait();
}

void Semaphore::post(int32_t p_count) {
	ERR_FAIL_COND(p_count <= 0);
	semaphore.post(uint32_t(p_count));
}

void Semaphore::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wait"), &Semaphore::wait);
	ClassDB::bind_method(D_METHOD("try_wait"), &Semaphore::try_wait);
	ClassDB::bind_method(D_METHOD("post", "count"), &Semaphore::post, 1);
}

} // namespace CoreBind
