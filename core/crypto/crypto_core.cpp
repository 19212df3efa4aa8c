#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"

#include <mbedtls/aes.h>
#include <mbedtls/build_info.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

// The system may carry an older Mbed TLS (Debian has 2.28); its headers must
// never stand in for the pinned release we build and link.
template <typename T>
static void *memalloc_context() {
	return Memory::alloc_static(sizeof(T));
}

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

CryptoCore::MD5Context::MD5Context() {
	ctx = memalloc_context<mbedtls_md5_context>();
	mbedtls_md5_init(static_cast<mbedtls_md5_context *>(ctx));
}

CryptoCore::MD5Context::~MD5Context() {
	mbedtls_md5_free(static_cast<mbedtls_md5_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::MD5Context::start() {
	return mbedtls_md5_starts(static_cast<mbedtls_md5_context *>(ctx)) ? FAILED : OK;
}

Error CryptoCore::MD5Context::update(const uint8_t *p_src, uint64_t p_len) {
	return mbedtls_md5_update(static_cast<mbedtls_md5_context *>(ctx), p_src, size_t(p_len)) ? FAILED : OK;
}

Error CryptoCore::MD5Context::finish(uint8_t r_hash[MD5_SIZE]) {
	return mbedtls_md5_finish(static_cast<mbedtls_md5_context *>(ctx), r_hash) ? FAILED : OK;
}

CryptoCore::SHA256Context::SHA256Context() {
	ctx = memalloc_context<mbedtls_sha256_context>();
	mbedtls_sha256_init(static_cast<mbedtls_sha256_context *>(ctx));
}

CryptoCore::SHA256Context::~SHA256Context() {
	mbedtls_sha256_free(static_cast<mbedtls_sha256_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::SHA256Context::start() {
	return mbedtls_sha256_starts(static_cast<mbedtls_sha256_context *>(ctx), /* is224 */ 0) ? FAILED : OK;
}

Error CryptoCore::SHA256Context::update(const uint8_t *p_src, uint64_t p_len) {
	return mbedtls_sha256_update(static_cast<mbedtls_sha256_context *>(ctx), p_src, size_t(p_len)) ? FAILED : OK;
}

Error CryptoCore::SHA256Context::finish(uint8_t r_hash[SHA256_SIZE]) {
	return mbedtls_sha256_finish(static_cast<mbedtls_sha256_context *>(ctx), r_hash) ? FAILED : OK;
}

CryptoCore::AESContext::AESContext() {
	ctx = memalloc_context<mbedtls_aes_context>();
	mbedtls_aes_init(static_cast<mbedtls_aes_context *>(ctx));
}

CryptoCore::AESContext::~AESContext() {
	// mbedtls_aes_free zeroes the key schedule.
	mbedtls_aes_free(static_cast<mbedtls_aes_context *>(ctx));
	Memory::free_static(ctx);
}

Error CryptoCore::AESContext::set_encode_key(const uint8_t p_key[KEY_SIZE]) {
	return mbedtls_aes_setkey_enc(static_cast<mbedtls_aes_context *>(ctx), p_key, KEY_SIZE * 8) ? FAILED : OK;
}

Error CryptoCore::AESContext::encrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, size_t(p_length), &iv_off, p_iv, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESContext::decrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, size_t(p_length), &iv_off, p_iv, p_src, r_dst) ? FAILED : OK;
}

CryptoCore::RandomGenerator::RandomGenerator() {
	entropy = memalloc_context<mbedtls_entropy_context>();
	mbedtls_entropy_init(static_cast<mbedtls_entropy_context *>(entropy));
	ctx = memalloc_context<mbedtls_ctr_drbg_context>();
	mbedtls_ctr_drbg_init(static_cast<mbedtls_ctr_drbg_context *>(ctx));
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	mbedtls_ctr_drbg_free(static_cast<mbedtls_ctr_drbg_context *>(ctx));
	Memory::free_static(ctx);
	mbedtls_entropy_free(static_cast<mbedtls_entropy_context *>(entropy));
	Memory::free_static(entropy);
}

Error CryptoCore::RandomGenerator::init() {
	return mbedtls_ctr_drbg_seed(static_cast<mbedtls_ctr_drbg_context *>(ctx), mbedtls_entropy_func, entropy, nullptr, 0) ? FAILED : OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, uint64_t p_bytes) {
	// The generator hands out at most MBEDTLS_CTR_DRBG_MAX_REQUEST bytes a call.
	while (p_bytes > 0) {
		const size_t n = size_t(MIN(p_bytes, uint64_t(MBEDTLS_CTR_DRBG_MAX_REQUEST)));
		if (mbedtls_ctr_drbg_random(ctx, r_buffer, n)) {
			return FAILED;
		}
		r_buffer += n;
		p_bytes -= n;
	}
	return OK;
}
