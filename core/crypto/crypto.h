#pragma once

// The script-facing cryptography classes. Crypto, CryptoKey,
// X509Certificate and HMACContext are front ends: their instances come from
// creation hooks that the TLS module installs, and without it nothing can be
// created. TLSOptions is complete in itself.

#include "core/crypto/hashing_context.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

class CryptoKey : public Resource {
	VNCLASS(CryptoKey, Resource);

protected:
	static void _bind_methods();

public:
	typedef CryptoKey *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc _create;
	// Null without a back end.
	static CryptoKey *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error load(const String &p_path, bool p_public_only = false) = 0;
	virtual Error save(const String &p_path, bool p_public_only = false) = 0;
	virtual String save_to_string(bool p_public_only = false) = 0;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
	virtual bool is_public_only() const = 0;
};

class X509Certificate : public Resource {
	VNCLASS(X509Certificate, Resource);

protected:
	static void _bind_methods();

public:
	typedef X509Certificate *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc _create;
	static X509Certificate *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error load(const String &p_path) = 0;
	// Not for scripts: PEM needs the terminating NUL counted in p_len.
	virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) = 0;
	virtual Error save(const String &p_path) = 0;
	virtual String save_to_string() = 0;
	virtual Error load_from_string(const String &p_string_cert) = 0;
};

class TLSOptions : public RefCounted {
	VNCLASS(TLSOptions, RefCounted);

public:
	enum TLSVerifyMode {
		TLS_VERIFY_FULL,
		TLS_VERIFY_CERT_ONLY_UNSAFE,
		TLS_SERVER,
	};

private:
	int32_t mode = TLS_VERIFY_FULL;
	String common_name_override;
	Ref<X509Certificate> trusted_ca_chain;
	Ref<X509Certificate> own_certificate;
	Ref<CryptoKey> private_key;

protected:
	static void _bind_methods();

public:
	// Verifies the peer against the chain (the default set when null) and
	// checks the host name, or the override when given.
	static Ref<TLSOptions> client(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	// No host-name check; the certificate is verified only against a given chain.
	static Ref<TLSOptions> client_unsafe(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>());
	static Ref<TLSOptions> server(const Ref<CryptoKey> &p_own_key, const Ref<X509Certificate> &p_own_certificate);
	// Server mode without key or certificate (a peer refuses them).
	static Ref<TLSOptions> server_options() { return server(Ref<CryptoKey>(), Ref<X509Certificate>()); }

	bool is_server() const { return mode == TLS_SERVER; }
	bool is_unsafe_client() const { return mode == TLS_VERIFY_CERT_ONLY_UNSAFE; }
	String get_common_name_override() const { return common_name_override; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_ca_chain; }
	Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
	Ref<CryptoKey> get_private_key() const { return private_key; }
};

class HMACContext : public RefCounted {
	VNCLASS(HMACContext, RefCounted);

protected:
	static void _bind_methods();

public:
	typedef HMACContext *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc _create;
	// Null, with a report, without a back end.
	static HMACContext *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
	virtual Error update(const PackedByteArray &p_data) = 0;
	virtual PackedByteArray finish() = 0;
};

class Crypto : public RefCounted {
	VNCLASS(Crypto, RefCounted);

protected:
	static void _bind_methods();

public:
	typedef Crypto *(*CreateFunc)(bool p_notify_postinitialize);
	typedef void (*LoadDefaultCertificatesFunc)(const String &p_path);
	static CreateFunc _create;
	static LoadDefaultCertificatesFunc _load_default_certificates;

	// Null, with a report, without a back end.
	static Crypto *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	// The default trusted chain: from p_path when given, else the system's.
	static void load_default_certificates(const String &p_path);

	virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
	virtual Ref<CryptoKey> generate_rsa(int p_bytes) = 0;
	virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) = 0;
	virtual PackedByteArray sign(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, Ref<CryptoKey> p_key) = 0;
	virtual bool verify(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const PackedByteArray &p_signature, Ref<CryptoKey> p_key) = 0;
	virtual PackedByteArray encrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_plaintext) = 0;
	virtual PackedByteArray decrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_ciphertext) = 0;

	PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg);
	// Time depends on the length only, never on where the arrays differ.
	bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);
};

// Whether the lower-cased extension of p_path is p_extension.
bool path_has_extension(const String &p_path, const char *p_extension);

// Keys ("key", "pub": public part only) and certificates ("crt") through
// the back end's own load.
class ResourceFormatLoaderCrypto : public ResourceFormatLoader {
	VNCLASS(ResourceFormatLoaderCrypto, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const { return true; }
};

// Registered with the resource savers once they exist in core.
class ResourceFormatSaverCrypto : public RefCounted {
	VNCLASS(ResourceFormatSaverCrypto, RefCounted);

public:
	// A key saved to a "pub" path keeps only its public part.
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	bool recognize(const Ref<Resource> &p_resource) const;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
};
