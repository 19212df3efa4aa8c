#include "core/crypto/crypto.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

// --- CryptoKey, X509Certificate ---

CryptoKey::CreateFunc CryptoKey::_create = nullptr;

CryptoKey *CryptoKey::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void CryptoKey::_bind_methods() {
	ClassDB::bind_method(D_METHOD("save", "path", "public_only"), &CryptoKey::save, false);
	ClassDB::bind_method(D_METHOD("load", "path", "public_only"), &CryptoKey::load, false);
	ClassDB::bind_method(D_METHOD("is_public_only"), &CryptoKey::is_public_only);
	ClassDB::bind_method(D_METHOD("save_to_string", "public_only"), &CryptoKey::save_to_string, false);
	ClassDB::bind_method(D_METHOD("load_from_string", "string_key", "public_only"), &CryptoKey::load_from_string, false);
}

X509Certificate::CreateFunc X509Certificate::_create = nullptr;

X509Certificate *X509Certificate::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void X509Certificate::_bind_methods() {
	ClassDB::bind_method(D_METHOD("save", "path"), &X509Certificate::save);
	ClassDB::bind_method(D_METHOD("load", "path"), &X509Certificate::load);
	ClassDB::bind_method(D_METHOD("save_to_string"), &X509Certificate::save_to_string);
	ClassDB::bind_method(D_METHOD("load_from_string", "string"), &X509Certificate::load_from_string);
}

// --- TLSOptions ---

Ref<TLSOptions> TLSOptions::client(const Ref<X509Certificate> &p_trusted_chain, const String &p_common_name_override) {
	Ref<TLSOptions> options = Ref<TLSOptions>::instantiate();
	options->trusted_ca_chain = p_trusted_chain;
	options->common_name_override = p_common_name_override;
	options->mode = TLS_VERIFY_FULL;
	return options;
}

Ref<TLSOptions> TLSOptions::client_unsafe(const Ref<X509Certificate> &p_trusted_chain) {
	Ref<TLSOptions> options = Ref<TLSOptions>::instantiate();
	options->trusted_ca_chain = p_trusted_chain;
	options->mode = TLS_VERIFY_CERT_ONLY_UNSAFE;
	return options;
}

Ref<TLSOptions> TLSOptions::server(const Ref<CryptoKey> &p_own_key, const Ref<X509Certificate> &p_own_certificate) {
	Ref<TLSOptions> options = Ref<TLSOptions>::instantiate();
	options->own_certificate = p_own_certificate;
	options->private_key = p_own_key;
	options->mode = TLS_SERVER;
	return options;
}

void TLSOptions::_bind_methods() {
	ClassDB::bind_static_method<TLSOptions>("client", &TLSOptions::client, Ref<X509Certificate>(), String());
	ClassDB::bind_static_method<TLSOptions>("client_unsafe", &TLSOptions::client_unsafe, Ref<X509Certificate>());
	ClassDB::bind_static_method<TLSOptions>("server", &TLSOptions::server);
	ClassDB::bind_method(D_METHOD("is_server"), &TLSOptions::is_server);
	ClassDB::bind_method(D_METHOD("is_unsafe_client"), &TLSOptions::is_unsafe_client);
	ClassDB::bind_method(D_METHOD("get_common_name_override"), &TLSOptions::get_common_name_override);
	ClassDB::bind_method(D_METHOD("get_trusted_ca_chain"), &TLSOptions::get_trusted_ca_chain);
	ClassDB::bind_method(D_METHOD("get_private_key"), &TLSOptions::get_private_key);
	ClassDB::bind_method(D_METHOD("get_own_certificate"), &TLSOptions::get_own_certificate);
}

// --- HMACContext ---

HMACContext::CreateFunc HMACContext::_create = nullptr;

HMACContext *HMACContext::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "HMACContext is not available when the mbedtls module is disabled.");
}

void HMACContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "hash_type", "key"), &HMACContext::start);
	ClassDB::bind_method(D_METHOD("update", "data"), &HMACContext::update);
	ClassDB::bind_method(D_METHOD("finish"), &HMACContext::finish);
}

// --- Crypto ---

Crypto::CreateFunc Crypto::_create = nullptr;
Crypto::LoadDefaultCertificatesFunc Crypto::_load_default_certificates = nullptr;

Crypto *Crypto::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "Crypto is not available when the mbedtls module is disabled.");
}

void Crypto::load_default_certificates(const String &p_path) {
	if (_load_default_certificates) {
		_load_default_certificates(p_path);
	}
}

PackedByteArray Crypto::hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	ERR_FAIL_COND_V_MSG(ctx.is_null(), PackedByteArray(), "HMAC is not available without mbedtls module.");
	Error err = ctx->start(p_hash_type, p_key);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	err = ctx->update(p_msg);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return ctx->finish();
}

bool Crypto::constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received) {
	const int64_t size = p_trusted.size();
	if (size != p_received.size()) {
		return false;
	}
	if (size == 0) {
		return true;
	}
	const uint8_t *a = p_trusted.ptr();
	const uint8_t *b = p_received.ptr();
	// volatile keeps the compiler from ending the loop at the first mismatch.
	volatile uint8_t diff = 0;
	for (int64_t i = 0; i < size; i++) {
		diff = diff | (a[i] ^ b[i]);
	}
	return diff == 0;
}

void Crypto::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate_random_bytes", "size"), &Crypto::generate_random_bytes);
	ClassDB::bind_method(D_METHOD("generate_rsa", "size"), &Crypto::generate_rsa);
	ClassDB::bind_method(D_METHOD("generate_self_signed_certificate", "key", "issuer_name", "not_before", "not_after"), &Crypto::generate_self_signed_certificate, String("CN=myserver,O=myorganisation,C=IT"), String("20140101000000"), String("20340101000000"));
	ClassDB::bind_method(D_METHOD("sign", "hash_type", "hash", "key"), &Crypto::sign);
	ClassDB::bind_method(D_METHOD("verify", "hash_type", "hash", "signature", "key"), &Crypto::verify);
	ClassDB::bind_method(D_METHOD("encrypt", "key", "plaintext"), &Crypto::encrypt);
	ClassDB::bind_method(D_METHOD("decrypt", "key", "ciphertext"), &Crypto::decrypt);
	ClassDB::bind_method(D_METHOD("hmac_digest", "hash_type", "key", "msg"), &Crypto::hmac_digest);
	ClassDB::bind_method(D_METHOD("constant_time_compare", "trusted", "received"), &Crypto::constant_time_compare);
}

// --- Resource loader and saver ---

bool path_has_extension(const String &p_path, const char *p_extension) {
	return p_path.get_extension().to_lower() == p_extension;
}

Ref<Resource> ResourceFormatLoaderCrypto::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_original_path);
	VN_UNUSED(p_use_sub_threads);
	VN_UNUSED(r_progress);
	VN_UNUSED(p_cache_mode);
	const String el = p_path.get_extension().to_lower();
	Ref<Resource> res;
	Error err = ERR_FILE_UNRECOGNIZED;
	if (el == "crt") {
		Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create());
		if (cert.is_valid()) {
			err = cert->load(p_path);
			res = cert;
		}
	} else if (el == "key" || el == "pub") {
		Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
		if (key.is_valid()) {
			err = key->load(p_path, el == "pub");
			res = key;
		}
	}
	// A file that did not load is no resource: the back end has reported
	// why, and the caller must not take (or cache) an empty key as a success.
	if (r_error) {
		*r_error = res.is_null() ? ERR_UNAVAILABLE : err;
	}
	return err == OK ? res : Ref<Resource>();
}

void ResourceFormatLoaderCrypto::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("crt");
	p_extensions->push_back("key");
	p_extensions->push_back("pub");
}

bool ResourceFormatLoaderCrypto::handles_type(const String &p_type) const {
	return p_type == "X509Certificate" || p_type == "CryptoKey";
}

String ResourceFormatLoaderCrypto::get_resource_type(const String &p_path) const {
	const String el = p_path.get_extension().to_lower();
	if (el == "crt") {
		return "X509Certificate";
	}
	if (el == "key" || el == "pub") {
		return "CryptoKey";
	}
	return String();
}

int64_t ResourceFormatLoaderCrypto::get_resource_uid(const String &p_path) const {
	VN_UNUSED(p_path);
	return -1;
}

Error ResourceFormatSaverCrypto::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	VN_UNUSED(p_flags);
	Error err;
	Ref<X509Certificate> cert = Object::cast_to<X509Certificate>(p_resource.ptr());
	Ref<CryptoKey> key = Object::cast_to<CryptoKey>(p_resource.ptr());
	if (cert.is_valid()) {
		err = cert->save(p_path);
	} else if (key.is_valid()) {
		err = key->save(p_path, path_has_extension(p_path, "pub"));
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot save Crypto resource to file '%s'.", p_path));
	return OK;
}

bool ResourceFormatSaverCrypto::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<X509Certificate>(p_resource.ptr()) != nullptr || Object::cast_to<CryptoKey>(p_resource.ptr()) != nullptr;
}

void ResourceFormatSaverCrypto::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<X509Certificate>(p_resource.ptr())) {
		p_extensions->push_back("crt");
	}
	const CryptoKey *key = Object::cast_to<CryptoKey>(p_resource.ptr());
	if (key) {
		if (!key->is_public_only()) {
			p_extensions->push_back("key");
		}
		p_extensions->push_back("pub");
	}
}
