#pragma once

// The engine's static layer of cryptographic primitives over Mbed TLS; users
// of it never see the library's types.

#include "core/error/error_list.h"
#include "core/typedefs.h"

class String;

class CryptoCore {
public:
	static constexpr int MD5_SIZE = 16;
	static constexpr int SHA1_SIZE = 20;
	static constexpr int SHA256_SIZE = 32;

	// The library's mutex hooks over engine mutexes, and its global mutexes.
	// The TLS module installs them at start; a random generator made before
	// that installs them itself, as the library cannot lock without them.
	static void install_library_threading();
	static void remove_library_threading();
	static bool is_library_threading_installed();

	// One-shot digests; FAILED when the library reports an error.
	static Error md5(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[MD5_SIZE]);
	static Error sha1(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA1_SIZE]);
	// SHA-256, never SHA-224.
	static Error sha256(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA256_SIZE]);

	// Standard Base64 with padding and no line breaks; empty on failure.
	static String b64_encode_str(const uint8_t *p_src, uint64_t p_src_len);
	// FAILED for a character outside the alphabet, bad padding or a
	// destination too small.
	static Error b64_decode(uint8_t *r_dst, uint64_t p_dst_len, uint64_t *r_len, const uint8_t *p_src, uint64_t p_src_len);

	// Streaming digests, for data read in pieces. `start` may be called again
	// to reuse a context.
	class MD5Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(uint8_t r_hash[MD5_SIZE]);
		MD5Context();
		~MD5Context();
		MD5Context(const MD5Context &) = delete;
		MD5Context &operator=(const MD5Context &) = delete;
	};

	class SHA1Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(uint8_t r_hash[SHA1_SIZE]);
		SHA1Context();
		~SHA1Context();
		SHA1Context(const SHA1Context &) = delete;
		SHA1Context &operator=(const SHA1Context &) = delete;
	};

	class SHA256Context {
		void *ctx = nullptr;

	public:
		Error start();
		Error update(const uint8_t *p_src, uint64_t p_len);
		Error finish(uint8_t r_hash[SHA256_SIZE]);
		SHA256Context();
		~SHA256Context();
		SHA256Context(const SHA256Context &) = delete;
		SHA256Context &operator=(const SHA256Context &) = delete;
	};

	// AES with 128-, 192- or 256-bit keys in ECB, CBC and CFB-128. The
	// context is wiped with zeros when released.
	class AESContext {
		void *ctx = nullptr;

	public:
		static constexpr int KEY_SIZE = 32;
		static constexpr int BLOCK_SIZE = 16;

		Error set_encode_key(const uint8_t *p_key, int p_bits = KEY_SIZE * 8);
		Error set_decode_key(const uint8_t *p_key, int p_bits = KEY_SIZE * 8);
		Error encrypt_ecb(const uint8_t p_src[BLOCK_SIZE], uint8_t r_dst[BLOCK_SIZE]);
		Error decrypt_ecb(const uint8_t p_src[BLOCK_SIZE], uint8_t r_dst[BLOCK_SIZE]);
		// p_length a multiple of 16 (else FAILED, nothing written); the
		// vector receives the last ciphertext block.
		Error encrypt_cbc(uint64_t p_length, uint8_t r_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cbc(uint64_t p_length, uint8_t r_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		// p_iv is the feedback register, advanced in place; the block offset
		// starts at 0 on every call. Only the encryption key schedule is used.
		Error encrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		AESContext();
		~AESContext();
		AESContext(const AESContext &) = delete;
		AESContext &operator=(const AESContext &) = delete;
	};

	// Cryptographic random bytes (CTR-DRBG over the library's entropy).
	// Construct, `init` once, then draw at most 1024 bytes per call; a
	// seeded generator may be shared between threads.
	class RandomGenerator {
		void *entropy = nullptr;
		void *ctx = nullptr;

		static int _entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len);

	public:
		static constexpr uint64_t MAX_REQUEST = 1024;

		Error init();
		Error get_random_bytes(uint8_t *r_buffer, uint64_t p_bytes);
		RandomGenerator();
		~RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;
	};
};
