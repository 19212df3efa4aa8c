#include "core/crypto/crypto_core.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/version.h>

// Mbed TLS 3 dropped the "_ret" suffix of the one-shot digests.
#if MBEDTLS_VERSION_MAJOR >= 3
#define VANTOR_MBEDTLS_MD5 mbedtls_md5
#define VANTOR_MBEDTLS_SHA1 mbedtls_sha1
#define VANTOR_MBEDTLS_SHA256 mbedtls_sha256
#else
#define VANTOR_MBEDTLS_MD5 mbedtls_md5_ret
#define VANTOR_MBEDTLS_SHA1 mbedtls_sha1_ret
#define VANTOR_MBEDTLS_SHA256 mbedtls_sha256_ret
#endif

Error CryptoCore::md5(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[MD5_SIZE]) {
	return VANTOR_MBEDTLS_MD5(p_src, size_t(p_src_len), r_hash) ? FAILED : OK;
}

Error CryptoCore::sha1(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA1_SIZE]) {
	return VANTOR_MBEDTLS_SHA1(p_src, size_t(p_src_len), r_hash) ? FAILED : OK;
}

Error CryptoCore::sha256(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA256_SIZE]) {
	return VANTOR_MBEDTLS_SHA256(p_src, size_t(p_src_len), r_hash, 0) ? FAILED : OK;
}
