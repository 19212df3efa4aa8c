#include "modules/mbedtls/crypto_mbedtls.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "modules/mbedtls/mbedtls_new.h"

#include <mbedtls/pem.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/x509_csr.h>

#include <cstring>

#define PEM_BEGIN_CRT "-----BEGIN CERTIFICATE-----\n"
#define PEM_END_CRT "-----END CERTIFICATE-----\n"
#define PEM_MIN_SIZE 54

// The whole file, with a NUL after it: the library's parsers read PEM only
// from a NUL-terminated buffer whose length counts the NUL.
static Error read_file_nul(const String &p_path, PackedByteArray &r_out) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	const uint64_t flen = f->get_length();
	r_out.resize(int64_t(flen + 1));
	f->get_buffer(r_out.ptrw(), flen);
	r_out.ptrw()[flen] = 0;
	return OK;
}

static PackedByteArray utf8_nul(const String &p_text) {
	const CharString cs = p_text.utf8();
	PackedByteArray out;
	out.resize(cs.length() + 1);
	memcpy(out.ptrw(), cs.get_data(), size_t(cs.length()));
	out.ptrw()[cs.length()] = 0;
	return out;
}

// --- CryptoKeyMbedTLS ---

CryptoKey *CryptoKeyMbedTLS::create(bool p_notify_postinitialize) {
	return mbedtls_new<CryptoKeyMbedTLS>(p_notify_postinitialize);
}

CryptoKeyMbedTLS::CryptoKeyMbedTLS() {
	mbedtls_pk_init(&pkey);
}

CryptoKeyMbedTLS::~CryptoKeyMbedTLS() {
	mbedtls_pk_free(&pkey);
}

static int parse_private_key(mbedtls_pk_context *r_pkey, const uint8_t *p_data, size_t p_len) {
	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context rng;
	mbedtls_entropy_init(&entropy);
	mbedtls_ctr_drbg_init(&rng);
	int ret = mbedtls_ctr_drbg_seed(&rng, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		mbedtls_ctr_drbg_free(&rng);
		mbedtls_entropy_free(&entropy);
		ERR_FAIL_V_MSG(ret, vformat("mbedtls_ctr_drbg_seed returned -0x%x\n", unsigned(-ret)));
	}
	ret = mbedtls_pk_parse_key(r_pkey, p_data, p_len, nullptr, 0, mbedtls_ctr_drbg_random, &rng);
	mbedtls_ctr_drbg_free(&rng);
	mbedtls_entropy_free(&entropy);
	return ret;
}

Error CryptoKeyMbedTLS::_load_buffer(uint8_t *p_buffer, size_t p_len, bool p_public_only) {
	// Parsed into a fresh context: a failed load keeps the key held so far.
	mbedtls_pk_context fresh;
	mbedtls_pk_init(&fresh);
	auto parse = [&](size_t p_parse_len) {
		return p_public_only ? mbedtls_pk_parse_public_key(&fresh, p_buffer, p_parse_len) : parse_private_key(&fresh, p_buffer, p_parse_len);
	};
	int ret = parse(p_len);
	if (ret != 0 && p_len > 1) {
		// DER: the NUL the buffer ends with is not part of it.
		mbedtls_pk_free(&fresh);
		mbedtls_pk_init(&fresh);
		ret = parse(p_len - 1);
	}
	mbedtls_platform_zeroize(p_buffer, p_len);
	if (ret != 0) {
		mbedtls_pk_free(&fresh);
		ERR_FAIL_V_MSG(FAILED, "Error parsing key '" + String::num_int64(ret) + "'.");
	}
	mbedtls_pk_free(&pkey);
	pkey = fresh;
	public_only = p_public_only;
	return OK;
}

Error CryptoKeyMbedTLS::load(const String &p_path, bool p_public_only) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Key is in use");
	PackedByteArray buf;
	ERR_FAIL_COND_V_MSG(read_file_nul(p_path, buf) != OK, ERR_INVALID_PARAMETER, "Cannot open CryptoKeyMbedTLS file '" + p_path + "'.");
	return _load_buffer(buf.ptrw(), size_t(buf.size()), p_public_only);
}

Error CryptoKeyMbedTLS::load_from_string(const String &p_string_key, bool p_public_only) {
	PackedByteArray buf = utf8_nul(p_string_key);
	return _load_buffer(buf.ptrw(), size_t(buf.size()), p_public_only);
}

int CryptoKeyMbedTLS::_write_pem(uint8_t *r_buffer, size_t p_len, bool p_public_only) {
	memset(r_buffer, 0, p_len);
	return p_public_only ? mbedtls_pk_write_pubkey_pem(&pkey, r_buffer, p_len) : mbedtls_pk_write_key_pem(&pkey, r_buffer, p_len);
}

Error CryptoKeyMbedTLS::save(const String &p_path, bool p_public_only) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, "Cannot save CryptoKeyMbedTLS file '" + p_path + "'.");
	unsigned char w[16000];
	const int ret = _write_pem(w, sizeof(w), p_public_only);
	if (ret != 0) {
		mbedtls_platform_zeroize(w, sizeof(w));
		ERR_FAIL_V_MSG(FAILED, "Error writing key '" + String::num_int64(ret) + "'.");
	}
	f->store_buffer(w, strlen(reinterpret_cast<const char *>(w)));
	mbedtls_platform_zeroize(w, sizeof(w));
	return OK;
}

String CryptoKeyMbedTLS::save_to_string(bool p_public_only) {
	unsigned char w[16000];
	const int ret = _write_pem(w, sizeof(w), p_public_only);
	if (ret != 0) {
		mbedtls_platform_zeroize(w, sizeof(w));
		ERR_FAIL_V_MSG(String(), "Error saving key '" + String::num_int64(ret) + "'.");
	}
	const String s = String::utf8(reinterpret_cast<const char *>(w));
	mbedtls_platform_zeroize(w, sizeof(w));
	return s;
}

// --- X509CertificateMbedTLS ---

X509Certificate *X509CertificateMbedTLS::create(bool p_notify_postinitialize) {
	return mbedtls_new<X509CertificateMbedTLS>(p_notify_postinitialize);
}

X509CertificateMbedTLS::X509CertificateMbedTLS() {
	mbedtls_x509_crt_init(&cert);
}

X509CertificateMbedTLS::~X509CertificateMbedTLS() {
	mbedtls_x509_crt_free(&cert);
}

int X509CertificateMbedTLS::get_chain_length() const {
	int n = 0;
	for (const mbedtls_x509_crt *c = &cert; c != nullptr && c->raw.len > 0; c = c->next) {
		n++;
	}
	return n;
}

Error X509CertificateMbedTLS::load(const String &p_path) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");
	PackedByteArray buf;
	ERR_FAIL_COND_V_MSG(read_file_nul(p_path, buf) != OK, ERR_INVALID_PARAMETER, vformat("Cannot open X509CertificateMbedTLS file '%s'.", p_path));
	const int ret = mbedtls_x509_crt_parse(&cert, buf.ptr(), size_t(buf.size()));
	ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates from file '%s': %d.", p_path, ret));
	if (ret > 0) {
		print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed from file '%s' (%d certificates skipped).", p_path, ret));
	}
	return OK;
}

Error X509CertificateMbedTLS::load_from_memory(const uint8_t *p_buffer, int p_len) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");
	const int ret = mbedtls_x509_crt_parse(&cert, p_buffer, size_t(p_len));
	ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates: %d.", ret));
	if (ret > 0) {
		print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed (%d certificates skipped).", ret));
	}
	return OK;
}

Error X509CertificateMbedTLS::load_from_string(const String &p_string_cert) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");
	const PackedByteArray buf = utf8_nul(p_string_cert);
	return load_from_memory(buf.ptr(), int(buf.size()));
}

// One PEM block per certificate of the chain, in order.
template <typename Sink>
static int write_chain_pem(mbedtls_x509_crt *p_chain, Sink p_sink) {
	for (mbedtls_x509_crt *crt = p_chain; crt != nullptr; crt = crt->next) {
		unsigned char w[4096];
		size_t wrote = 0;
		const int ret = mbedtls_pem_write_buffer(PEM_BEGIN_CRT, PEM_END_CRT, crt->raw.p, crt->raw.len, w, sizeof(w), &wrote);
		if (ret != 0 || wrote == 0) {
			return ret != 0 ? ret : -1;
		}
		// wrote counts the terminating NUL.
		p_sink(w, wrote - 1);
	}
	return 0;
}

Error X509CertificateMbedTLS::save(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot save X509CertificateMbedTLS file '%s'.", p_path));
	const int ret = write_chain_pem(&cert, [&](const unsigned char *p_data, size_t p_len) { f->store_buffer(p_data, p_len); });
	ERR_FAIL_COND_V_MSG(ret != 0, FAILED, "Error writing certificate '" + String::num_int64(ret) + "'.");
	return OK;
}

String X509CertificateMbedTLS::save_to_string() {
	String buffer;
	const int ret = write_chain_pem(&cert, [&](const unsigned char *p_data, size_t p_len) { buffer += String::utf8(reinterpret_cast<const char *>(p_data), int64_t(p_len)); });
	ERR_FAIL_COND_V_MSG(ret != 0, String(), "Error saving the certificate.");
	// Marker lines alone: an empty chain.
	if (buffer.length() <= PEM_MIN_SIZE) {
		return String();
	}
	return buffer;
}

// --- HMACContextMbedTLS ---

HMACContext *HMACContextMbedTLS::create(bool p_notify_postinitialize) {
	return mbedtls_new<HMACContextMbedTLS>(p_notify_postinitialize);
}

static void free_md(void *&r_ctx) {
	mbedtls_md_free(static_cast<mbedtls_md_context_t *>(r_ctx));
	Memory::free_static(r_ctx);
	r_ctx = nullptr;
}

Error HMACContextMbedTLS::start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) {
	ERR_FAIL_COND_V_MSG(ctx != nullptr, ERR_FILE_ALREADY_IN_USE, "HMACContext already started.");
	ERR_FAIL_COND_V_MSG(p_key.is_empty(), ERR_INVALID_PARAMETER, "Key must not be empty.");
	hash_type = p_hash_type;
	const mbedtls_md_type_t ht = CryptoMbedTLS::md_type_from_hashtype(p_hash_type, hash_len);
	const bool allowed = ht == MBEDTLS_MD_SHA1 || ht == MBEDTLS_MD_SHA256;
	ERR_FAIL_COND_V_MSG(!allowed, ERR_INVALID_PARAMETER, "Unsupported hash type.");
	ctx = Memory::alloc_static(sizeof(mbedtls_md_context_t));
	mbedtls_md_init(static_cast<mbedtls_md_context_t *>(ctx));
	mbedtls_md_setup(static_cast<mbedtls_md_context_t *>(ctx), mbedtls_md_info_from_type(ht), 1);
	const int ret = mbedtls_md_hmac_starts(static_cast<mbedtls_md_context_t *>(ctx), p_key.ptr(), size_t(p_key.size()));
	return ret ? FAILED : OK;
}

Error HMACContextMbedTLS::update(const PackedByteArray &p_data) {
	ERR_FAIL_NULL_V_MSG(ctx, ERR_INVALID_DATA, "Start must be called before update.");
	ERR_FAIL_COND_V_MSG(p_data.is_empty(), ERR_INVALID_PARAMETER, "Src must not be empty.");
	const int ret = mbedtls_md_hmac_update(static_cast<mbedtls_md_context_t *>(ctx), p_data.ptr(), size_t(p_data.size()));
	return ret ? FAILED : OK;
}

PackedByteArray HMACContextMbedTLS::finish() {
	ERR_FAIL_NULL_V_MSG(ctx, PackedByteArray(), "Start must be called before finish.");
	ERR_FAIL_COND_V_MSG(hash_len == 0, PackedByteArray(), "Unsupported hash type.");
	PackedByteArray out;
	out.resize(hash_len);
	const int ret = mbedtls_md_hmac_finish(static_cast<mbedtls_md_context_t *>(ctx), out.ptrw());
	free_md(ctx);
	hash_len = 0;
	ERR_FAIL_COND_V_MSG(ret, PackedByteArray(), "Error received while finishing HMAC");
	return out;
}

HMACContextMbedTLS::~HMACContextMbedTLS() {
	if (ctx != nullptr) {
		free_md(ctx);
	}
}

// --- CryptoMbedTLS ---

X509CertificateMbedTLS *CryptoMbedTLS::default_certs = nullptr;

Crypto *CryptoMbedTLS::create(bool p_notify_postinitialize) {
	return mbedtls_new<CryptoMbedTLS>(p_notify_postinitialize);
}

void CryptoMbedTLS::initialize_crypto() {
	Crypto::_create = create;
	Crypto::_load_default_certificates = load_default_certificates;
	X509CertificateMbedTLS::make_default();
	CryptoKeyMbedTLS::make_default();
	HMACContextMbedTLS::make_default();
}

void CryptoMbedTLS::finalize_crypto() {
	Crypto::_create = nullptr;
	Crypto::_load_default_certificates = nullptr;
	if (default_certs) {
		memdelete(default_certs);
		default_certs = nullptr;
	}
	X509CertificateMbedTLS::finalize();
	CryptoKeyMbedTLS::finalize();
	HMACContextMbedTLS::finalize();
}

X509CertificateMbedTLS *CryptoMbedTLS::get_default_certificates() {
	return default_certs;
}

void CryptoMbedTLS::load_default_certificates(const String &p_path) {
	ERR_FAIL_COND(default_certs != nullptr);
	default_certs = memnew(X509CertificateMbedTLS);
	ERR_FAIL_NULL(default_certs);
	// The system's trusted roots unless a bundle is named.
	const String path = p_path.is_empty() ? String(SYSTEM_CA_BUNDLE) : p_path;
	if (default_certs->load(path) == OK) {
		print_verbose("Loaded CA certificates from " + path);
	}
}

mbedtls_md_type_t CryptoMbedTLS::md_type_from_hashtype(HashingContext::HashType p_hash_type, int &r_size) {
	switch (p_hash_type) {
		case HashingContext::HASH_MD5:
			r_size = 16;
			return MBEDTLS_MD_MD5;
		case HashingContext::HASH_SHA1:
			r_size = 20;
			return MBEDTLS_MD_SHA1;
		case HashingContext::HASH_SHA256:
			r_size = 32;
			return MBEDTLS_MD_SHA256;
		default:
			r_size = 0;
			ERR_FAIL_V_MSG(MBEDTLS_MD_NONE, "Invalid hash type.");
	}
}

CryptoMbedTLS::CryptoMbedTLS() {
	mbedtls_ctr_drbg_init(&ctr_drbg);
	mbedtls_entropy_init(&entropy);
	const int ret = mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		ERR_PRINT(" failed\n  ! mbedtls_ctr_drbg_seed returned an error" + String::num_int64(ret));
	}
}

CryptoMbedTLS::~CryptoMbedTLS() {
	mbedtls_ctr_drbg_free(&ctr_drbg);
	mbedtls_entropy_free(&entropy);
}

PackedByteArray CryptoMbedTLS::generate_random_bytes(int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, PackedByteArray());
	PackedByteArray out;
	out.resize(p_bytes);
	uint8_t *w = out.ptrw();
	for (int left = p_bytes; left > 0;) {
		const int to_read = MIN(left, MBEDTLS_CTR_DRBG_MAX_REQUEST);
		const int ret = mbedtls_ctr_drbg_random(&ctr_drbg, w, size_t(to_read));
		ERR_FAIL_COND_V_MSG(ret != 0, PackedByteArray(), vformat("Failed to generate %d random bytes(s). Error: %d.", p_bytes, ret));
		w += to_read;
		left -= to_read;
	}
	return out;
}

Ref<CryptoKey> CryptoMbedTLS::generate_rsa(int p_bytes) {
	Ref<CryptoKeyMbedTLS> out = Ref<CryptoKeyMbedTLS>(static_cast<CryptoKeyMbedTLS *>(CryptoKeyMbedTLS::create()));
	ERR_FAIL_COND_V(out.is_null(), Ref<CryptoKey>());
	int ret = mbedtls_pk_setup(&out->pkey, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA));
	ERR_FAIL_COND_V(ret != 0, Ref<CryptoKey>());
	ret = mbedtls_rsa_gen_key(mbedtls_pk_rsa(out->pkey), mbedtls_ctr_drbg_random, &ctr_drbg, unsigned(p_bytes), 65537);
	out->public_only = false;
	ERR_FAIL_COND_V(ret != 0, Ref<CryptoKey>());
	return Ref<CryptoKey>(out.ptr());
}

// A validity time the library takes: 14 digits, year to second.
static bool is_validity_time(const CharString &p_time) {
	if (p_time.length() != 14) {
		return false;
	}
	for (int i = 0; i < 14; i++) {
		if (p_time[i] < '0' || p_time[i] > '9') {
			return false;
		}
	}
	return true;
}

Ref<X509Certificate> CryptoMbedTLS::generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) {
	CryptoKeyMbedTLS *key = dynamic_cast<CryptoKeyMbedTLS *>(p_key.ptr());
	ERR_FAIL_NULL_V_MSG(key, Ref<X509Certificate>(), "Invalid private key argument.");
	// A certificate without its validity dates would be written with
	// whatever the writer holds: refuse it.
	const CharString before = p_not_before.utf8();
	const CharString after = p_not_after.utf8();
	ERR_FAIL_COND_V_MSG(!is_validity_time(before) || !is_validity_time(after), Ref<X509Certificate>(), "Invalid certificate validity: the dates must be 14 digits each (YYYYMMDDhhmmss).");

	mbedtls_x509write_cert crt;
	mbedtls_x509write_crt_init(&crt);
	mbedtls_x509write_crt_set_subject_key(&crt, &key->pkey);
	mbedtls_x509write_crt_set_issuer_key(&crt, &key->pkey);
	const CharString name = p_issuer_name.utf8();
	int ret = mbedtls_x509write_crt_set_subject_name(&crt, name.get_data());
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_issuer_name(&crt, name.get_data());
	}
	mbedtls_x509write_crt_set_version(&crt, MBEDTLS_X509_CRT_VERSION_3);
	mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);
	uint8_t serial[20];
	if (ret == 0) {
		ret = mbedtls_ctr_drbg_random(&ctr_drbg, serial, sizeof(serial));
		// The bytes are written as a DER INTEGER as they stand: a set top bit
		// would make it negative, a leading zero before a byte below 0x80 is
		// not minimal, and other tools refuse both.
		serial[0] = uint8_t((serial[0] & 0x7F) | 0x01);
	}
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_serial_raw(&crt, serial, sizeof(serial));
	}
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_validity(&crt, before.get_data(), after.get_data());
	}
	if (ret == 0) {
		ret = mbedtls_x509write_crt_set_basic_constraints(&crt, 1, 0);
	}
	unsigned char buf[4096];
	memset(buf, 0, sizeof(buf));
	if (ret == 0) {
		ret = mbedtls_x509write_crt_pem(&crt, buf, sizeof(buf), mbedtls_ctr_drbg_random, &ctr_drbg);
	}
	mbedtls_x509write_crt_free(&crt);
	ERR_FAIL_COND_V_MSG(ret != 0, Ref<X509Certificate>(), "Failed to generate certificate: " + String::num_int64(ret));
	buf[sizeof(buf) - 1] = 0;

	Ref<X509CertificateMbedTLS> out = Ref<X509CertificateMbedTLS>(static_cast<X509CertificateMbedTLS *>(X509CertificateMbedTLS::create()));
	out->load_from_memory(buf, int(strlen(reinterpret_cast<const char *>(buf)) + 1));
	return Ref<X509Certificate>(out.ptr());
}

// The checks sign and verify share; null when the arguments are refused.
static CryptoKeyMbedTLS *signing_key(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const Ref<CryptoKey> &p_key, mbedtls_md_type_t &r_type) {
	int size = 0;
	r_type = CryptoMbedTLS::md_type_from_hashtype(p_hash_type, size);
	ERR_FAIL_COND_V_MSG(r_type == MBEDTLS_MD_NONE, nullptr, "Invalid hash type.");
	ERR_FAIL_COND_V_MSG(p_hash.size() != size, nullptr, "Invalid hash provided. Size must be " + String::num_int64(size));
	CryptoKeyMbedTLS *key = dynamic_cast<CryptoKeyMbedTLS *>(p_key.ptr());
	ERR_FAIL_NULL_V_MSG(key, nullptr, "Invalid key provided.");
	return key;
}

PackedByteArray CryptoMbedTLS::sign(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, Ref<CryptoKey> p_key) {
	mbedtls_md_type_t type;
	CryptoKeyMbedTLS *key = signing_key(p_hash_type, p_hash, p_key, type);
	if (key == nullptr) {
		return PackedByteArray();
	}
	ERR_FAIL_COND_V_MSG(key->is_public_only(), PackedByteArray(), "Invalid key provided. Cannot sign with public_only keys.");
	size_t sig_size = 0;
	unsigned char buf[MBEDTLS_PK_SIGNATURE_MAX_SIZE];
	const int ret = mbedtls_pk_sign(&key->pkey, type, p_hash.ptr(), size_t(p_hash.size()), buf, sizeof(buf), &sig_size, mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, PackedByteArray(), "Error while signing: " + String::num_int64(ret));
	PackedByteArray out;
	out.resize(int64_t(sig_size));
	memcpy(out.ptrw(), buf, sig_size);
	return out;
}

bool CryptoMbedTLS::verify(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const PackedByteArray &p_signature, Ref<CryptoKey> p_key) {
	mbedtls_md_type_t type;
	CryptoKeyMbedTLS *key = signing_key(p_hash_type, p_hash, p_key, type);
	if (key == nullptr) {
		return false;
	}
	return mbedtls_pk_verify(&key->pkey, type, p_hash.ptr(), size_t(p_hash.size()), p_signature.ptr(), size_t(p_signature.size())) == 0;
}

PackedByteArray CryptoMbedTLS::encrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_plaintext) {
	CryptoKeyMbedTLS *key = dynamic_cast<CryptoKeyMbedTLS *>(p_key.ptr());
	ERR_FAIL_NULL_V_MSG(key, PackedByteArray(), "Invalid key provided.");
	uint8_t buf[1024];
	size_t size = 0;
	static const uint8_t no_bytes = 0;
	const uint8_t *plain = p_plaintext.is_empty() ? &no_bytes : p_plaintext.ptr();
	const int ret = mbedtls_pk_encrypt(&key->pkey, plain, size_t(p_plaintext.size()), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, PackedByteArray(), "Error while encrypting: " + String::num_int64(ret));
	PackedByteArray out;
	out.resize(int64_t(size));
	memcpy(out.ptrw(), buf, size);
	return out;
}

PackedByteArray CryptoMbedTLS::decrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_ciphertext) {
	CryptoKeyMbedTLS *key = dynamic_cast<CryptoKeyMbedTLS *>(p_key.ptr());
	ERR_FAIL_NULL_V_MSG(key, PackedByteArray(), "Invalid key provided.");
	ERR_FAIL_COND_V_MSG(key->is_public_only(), PackedByteArray(), "Invalid key provided. Cannot decrypt using a public_only key.");
	uint8_t buf[2048];
	size_t size = 0;
	const int ret = mbedtls_pk_decrypt(&key->pkey, p_ciphertext.ptr(), size_t(p_ciphertext.size()), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, PackedByteArray(), "Error while decrypting: " + String::num_int64(ret));
	// An empty plaintext is a valid answer; its array has no buffer to copy into.
	PackedByteArray out;
	if (size > 0) {
		out.resize(int64_t(size));
		memcpy(out.ptrw(), buf, size);
	}
	mbedtls_platform_zeroize(buf, sizeof(buf));
	return out;
}
