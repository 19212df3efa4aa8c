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
