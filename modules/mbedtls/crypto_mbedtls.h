#pragma once

// The cryptography classes over Mbed TLS. Each reports its base's class
// name; the crypto and TLS code tells them apart from any other class by a
// type test against the implementation class itself.

#include "core/crypto/crypto.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

class CryptoKeyMbedTLS : public CryptoKey {
	mbedtls_pk_context pkey;
	int locks = 0;
	bool public_only = true;

	friend class CryptoMbedTLS;
	friend class TLSContextMbedTLS;

	Error _load_buffer(uint8_t *p_buffer, size_t p_len, bool p_public_only);
	int _write_pem(uint8_t *r_buffer, size_t p_len, bool p_public_only);

public:
	static CryptoKey *create(bool p_notify_postinitialize = true);
	static void make_default() { CryptoKey::_create = create; }
	static void finalize() { CryptoKey::_create = nullptr; }

	Error load(const String &p_path, bool p_public_only) override;
	Error save(const String &p_path, bool p_public_only) override;
	String save_to_string(bool p_public_only) override;
	Error load_from_string(const String &p_string_key, bool p_public_only) override;
	bool is_public_only() const override { return public_only; }

	// Pinned by TLS contexts that read the key in place.
	void lock() { locks++; }
	void unlock() { locks--; }
	int get_locks() const { return locks; }
	mbedtls_pk_context *get_pkey() { return &pkey; }

	CryptoKeyMbedTLS();
	~CryptoKeyMbedTLS() override;
};

class X509CertificateMbedTLS : public X509Certificate {
	mbedtls_x509_crt cert;
	int locks = 0;

public:
	static X509Certificate *create(bool p_notify_postinitialize = true);
	static void make_default() { X509Certificate::_create = create; }
	static void finalize() { X509Certificate::_create = nullptr; }

	Error load(const String &p_path) override;
	Error load_from_memory(const uint8_t *p_buffer, int p_len) override;
	Error save(const String &p_path) override;
	String save_to_string() override;
	Error load_from_string(const String &p_string_cert) override;

	void lock() { locks++; }
	void unlock() { locks--; }
	int get_locks() const { return locks; }
	mbedtls_x509_crt *get_chain() { return &cert; }
	// Certificates in the chain (0 for an empty one).
	int get_chain_length() const;

	X509CertificateMbedTLS();
	~X509CertificateMbedTLS() override;
};

class HMACContextMbedTLS : public HMACContext {
	HashingContext::HashType hash_type = HashingContext::HASH_MD5;
	int hash_len = 0;
	void *ctx = nullptr;

public:
	static HMACContext *create(bool p_notify_postinitialize = true);
	static void make_default() { HMACContext::_create = create; }
	static void finalize() { HMACContext::_create = nullptr; }

	Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) override;
	Error update(const PackedByteArray &p_data) override;
	PackedByteArray finish() override;

	~HMACContextMbedTLS() override;
};

class CryptoMbedTLS : public Crypto {
	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context ctr_drbg;
	static X509CertificateMbedTLS *default_certs;

public:
	// The trusted roots when no path is given.
	static constexpr const char *SYSTEM_CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt";

	static Crypto *create(bool p_notify_postinitialize = true);
	static void initialize_crypto();
	static void finalize_crypto();
	static X509CertificateMbedTLS *get_default_certificates();
	static void load_default_certificates(const String &p_path);
	static mbedtls_md_type_t md_type_from_hashtype(HashingContext::HashType p_hash_type, int &r_size);

	PackedByteArray generate_random_bytes(int p_bytes) override;
	Ref<CryptoKey> generate_rsa(int p_bytes) override;
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) override;
	PackedByteArray sign(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, Ref<CryptoKey> p_key) override;
	bool verify(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const PackedByteArray &p_signature, Ref<CryptoKey> p_key) override;
	PackedByteArray encrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_plaintext) override;
	PackedByteArray decrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_ciphertext) override;

	CryptoMbedTLS();
	~CryptoMbedTLS() override;
};
