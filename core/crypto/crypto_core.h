#pragma once

// The engine's static layer of cryptographic primitives over Mbed TLS; users
// of it never see the library's types.

#include "core/error/error_list.h"
#include "core/typedefs.h"

class CryptoCore {
public:
	static constexpr int MD5_SIZE = 16;
	static constexpr int SHA1_SIZE = 20;
	static constexpr int SHA256_SIZE = 32;

	// One-shot digests; FAILED when the library reports an error.
	static Error md5(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[MD5_SIZE]);
	static Error sha1(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA1_SIZE]);
	// SHA-256, never SHA-224.
	static Error sha256(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA256_SIZE]);

	// Streaming digests, for data read in pieces (files).
	class MD5Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(uint8_t r_hash[MD5_SIZE]);
		MD5Context();
		~MD5Context();
	};

	// AES with a 256-bit key in CFB mode with 128-bit segments. Only the
	// encryption schedule is needed, both ways; the context is wiped with
	// zeros when released.
	class AESContext {
		void *ctx = nullptr;

	public:
		static constexpr int KEY_SIZE = 32;
		static constexpr int BLOCK_SIZE = 16;

		Error set_encode_key(const uint8_t p_key[KEY_SIZE]);
		// p_iv is the feedback register; it is advanced in place.
		Error encrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		AESContext();
		~AESContext();
	};

	// Cryptographic random bytes (CTR-DRBG over the library's entropy).
	class RandomGenerator {
		void *entropy = nullptr;
		void *ctx = nullptr;

	public:
		Error init();
		Error get_random_bytes(uint8_t *r_buffer, uint64_t p_bytes);
		RandomGenerator();
		~RandomGenerator();
	};

	class SHA256Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(uint8_t r_hash[SHA256_SIZE]);
		SHA256Context();
		~SHA256Context();
	};
};
