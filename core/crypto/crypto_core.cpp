#include "core/crypto/crypto_core.h"

#include <mbedtls/build_info.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

// The system may carry an older Mbed TLS (Debian has 2.28); its headers must
// never stand in for the pinned release we build and link.
static_assert(MBEDTLS_VERSION_NUMBER == 0x03060600, "Mbed TLS headers are not those of the pinned 3.6.6 release");

Error CryptoCore::md5(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[MD5_SIZE]) {
	return mbedtls_md5(p_src, size_t(p_src_len), r_hash) ? FAILED : OK;
}

Error CryptoCore::sha1(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA1_SIZE]) {
	return mbedtls_sha1(p_src, size_t(p_src_len), r_hash) ? FAILED : OK;
}

Error CryptoCore::sha256(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA256_SIZE]) {
	return mbedtls_sha256(p_src, size_t(p_src_len), r_hash, /* is224 */ 0) ? FAILED : OK;
}
