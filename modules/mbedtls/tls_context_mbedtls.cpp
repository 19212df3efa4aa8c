#include "modules/mbedtls/tls_context_mbedtls.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"

#include <cstdio>

static void library_debug_print(void *p_ctx, int p_level, const char *p_file, int p_line, const char *p_str) {
	VN_UNUSED(p_level);
	printf("%s:%04d: %s", p_file, p_line, p_str);
	fflush(stdout);
	VN_UNUSED(p_ctx);
}

// The library's default signature algorithms, with RSA PKCS#1 v1.5 ahead
// of RSA-PSS. A client offers both protocol versions at once, and a server
// that settles on TLS 1.2 takes the first RSA entry it likes; the library's
// TLS 1.2 code cannot check PSS signatures, so PSS first would fail every
// handshake with a TLS 1.2 server holding an RSA key. TLS 1.3 servers skip
// the PKCS#1 entries, which that version does not allow for handshakes.
static const uint16_t client_sig_algs[] = {
	MBEDTLS_TLS1_3_SIG_ECDSA_SECP256R1_SHA256,
	MBEDTLS_TLS1_3_SIG_ECDSA_SECP384R1_SHA384,
	MBEDTLS_TLS1_3_SIG_ECDSA_SECP521R1_SHA512,
	MBEDTLS_TLS1_3_SIG_RSA_PKCS1_SHA256,
	MBEDTLS_TLS1_3_SIG_RSA_PKCS1_SHA384,
	MBEDTLS_TLS1_3_SIG_RSA_PKCS1_SHA512,
	MBEDTLS_TLS1_3_SIG_RSA_PSS_RSAE_SHA256,
	MBEDTLS_TLS1_3_SIG_RSA_PSS_RSAE_SHA384,
	MBEDTLS_TLS1_3_SIG_RSA_PSS_RSAE_SHA512,
	MBEDTLS_TLS1_3_SIG_NONE,
};

void TLSContextMbedTLS::print_library_error(int p_ret) {
	printf("mbedtls error: returned -0x%x\n\n", unsigned(-p_ret));
	fflush(stdout);
}

// --- CookieContextMbedTLS ---

Error CookieContextMbedTLS::setup() {
	ERR_FAIL_COND_V_MSG(inited, ERR_ALREADY_IN_USE, "This cookie context is already in use");
	mbedtls_entropy_init(&entropy);
	mbedtls_ctr_drbg_init(&ctr_drbg);
	mbedtls_ssl_cookie_init(&cookie_ctx);
	inited = true;
	int ret = mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ctr_drbg_seed returned an error " + String::num_int64(ret));
	}
	ret = mbedtls_ssl_cookie_setup(&cookie_ctx, mbedtls_ctr_drbg_random, &ctr_drbg);
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ssl_cookie_setup returned an error " + String::num_int64(ret));
	}
	return OK;
}

void CookieContextMbedTLS::clear() {
	if (!inited) {
		return;
	}
	mbedtls_ctr_drbg_free(&ctr_drbg);
	mbedtls_entropy_free(&entropy);
	mbedtls_ssl_cookie_free(&cookie_ctx);
	inited = false;
}

CookieContextMbedTLS::~CookieContextMbedTLS() {
	clear();
}

// --- TLSContextMbedTLS ---

Error TLSContextMbedTLS::_setup(int p_endpoint, int p_transport, int p_authmode) {
	ERR_FAIL_COND_V_MSG(inited, ERR_ALREADY_IN_USE, "This SSL context is already active");
	mbedtls_ssl_init(&tls);
	mbedtls_ssl_config_init(&conf);
	mbedtls_ctr_drbg_init(&ctr_drbg);
	mbedtls_entropy_init(&entropy);
	inited = true;

	int ret = mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ctr_drbg_seed returned an error " + String::num_int64(ret));
	}
	ret = mbedtls_ssl_config_defaults(&conf, p_endpoint, p_transport, MBEDTLS_SSL_PRESET_DEFAULT);
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ssl_config_defaults returned an error " + String::num_int64(ret));
	}
	mbedtls_ssl_conf_authmode(&conf, p_authmode);
	if (p_endpoint == MBEDTLS_SSL_IS_CLIENT) {
		mbedtls_ssl_conf_sig_algs(&conf, client_sig_algs);
	}
	mbedtls_ssl_conf_rng(&conf, mbedtls_ctr_drbg_random, &ctr_drbg);
	mbedtls_ssl_conf_dbg(&conf, library_debug_print, stdout);
	return OK;
}

void TLSContextMbedTLS::_apply_version_ceiling(int p_transport) {
	if (p_transport != MBEDTLS_SSL_TRANSPORT_STREAM) {
		return;
	}
	ProjectSettings *ps = ProjectSettings::get_singleton();
	const Variant enabled = ps ? ps->get_setting(TLS_V13_SETTING, true) : Variant(true);
	if (!enabled.booleanize()) {
		mbedtls_ssl_conf_max_tls_version(&conf, MBEDTLS_SSL_VERSION_TLS1_2);
	}
}

Error TLSContextMbedTLS::init_server(int p_transport, Ref<TLSOptions> p_options, Ref<CookieContextMbedTLS> p_cookies) {
	ERR_FAIL_COND_V(p_options.is_null() || !p_options->is_server(), ERR_INVALID_PARAMETER);
	Ref<CryptoKeyMbedTLS> new_pkey = Ref<CryptoKeyMbedTLS>(dynamic_cast<CryptoKeyMbedTLS *>(p_options->get_private_key().ptr()));
	Ref<X509CertificateMbedTLS> new_certs = Ref<X509CertificateMbedTLS>(dynamic_cast<X509CertificateMbedTLS *>(p_options->get_own_certificate().ptr()));
	ERR_FAIL_COND_V(new_pkey.is_null() || new_certs.is_null(), ERR_INVALID_PARAMETER);

	// The server never asks clients for certificates.
	Error err = _setup(MBEDTLS_SSL_IS_SERVER, p_transport, MBEDTLS_SSL_VERIFY_NONE);
	ERR_FAIL_COND_V(err != OK, err);

	pkey = new_pkey;
	certs = new_certs;
	pkey->lock();
	certs->lock();

	mbedtls_x509_crt *chain = certs->get_chain();
	int ret = mbedtls_ssl_conf_own_cert(&conf, chain, pkey->get_pkey());
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid cert/key combination " + String::num_int64(ret));
	}
	// The rest of the chain goes out with the first certificate.
	if (chain->next) {
		mbedtls_ssl_conf_ca_chain(&conf, chain->next, nullptr);
	}
	if (p_transport == MBEDTLS_SSL_TRANSPORT_DATAGRAM) {
		if (p_cookies.is_null() || !p_cookies->inited) {
			clear();
			ERR_FAIL_V(ERR_BUG);
		}
		cookies = p_cookies;
		mbedtls_ssl_conf_dtls_cookies(&conf, mbedtls_ssl_cookie_write, mbedtls_ssl_cookie_check, &cookies->cookie_ctx);
	}
	_apply_version_ceiling(p_transport);
	ret = mbedtls_ssl_setup(&tls, &conf);
	if (ret != 0) {
		clear();
		print_library_error(ret);
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ssl_setup returned an error " + String::num_int64(ret));
	}
	return OK;
}

Error TLSContextMbedTLS::init_client(int p_transport, const String &p_hostname, Ref<TLSOptions> p_options) {
	ERR_FAIL_COND_V(p_options.is_null() || p_options->is_server(), ERR_INVALID_PARAMETER);
	const bool unsafe = p_options->is_unsafe_client();
	Ref<X509CertificateMbedTLS> trusted = Ref<X509CertificateMbedTLS>(dynamic_cast<X509CertificateMbedTLS *>(p_options->get_trusted_ca_chain().ptr()));
	// A trusted chain of another class can verify nothing: refuse it rather
	// than verify against nothing.
	ERR_FAIL_COND_V_MSG(p_options->get_trusted_ca_chain().is_valid() && trusted.is_null(), ERR_INVALID_PARAMETER, "The trusted CA chain is not a certificate of this TLS library.");
	const int authmode = (unsafe && trusted.is_null()) ? MBEDTLS_SSL_VERIFY_NONE : MBEDTLS_SSL_VERIFY_REQUIRED;

	Error err = _setup(MBEDTLS_SSL_IS_CLIENT, p_transport, authmode);
	ERR_FAIL_COND_V(err != OK, err);

	mbedtls_x509_crt *chain = nullptr;
	if (trusted.is_valid()) {
		certs = trusted;
		certs->lock();
		chain = certs->get_chain();
	} else {
		X509CertificateMbedTLS *defaults = CryptoMbedTLS::get_default_certificates();
		if (defaults == nullptr) {
			clear();
			ERR_FAIL_V_MSG(ERR_UNCONFIGURED, "SSL module failed to initialize!");
		}
		chain = defaults->get_chain();
	}
	_apply_version_ceiling(p_transport);
	mbedtls_ssl_conf_ca_chain(&conf, chain, nullptr);

	// The host name must be in place before the handshake, or a verifying
	// client would accept any certificate a trusted root signed.
	int ret = mbedtls_ssl_setup(&tls, &conf);
	if (ret == 0) {
		if (unsafe) {
			ret = mbedtls_ssl_set_hostname(&tls, nullptr);
		} else {
			const String name = p_options->get_common_name_override().is_empty() ? p_hostname : p_options->get_common_name_override();
			ret = mbedtls_ssl_set_hostname(&tls, name.utf8().get_data());
		}
	}
	if (ret != 0) {
		clear();
		print_library_error(ret);
		ERR_FAIL_V_MSG(FAILED, "TLS client set-up failed: " + String::num_int64(ret));
	}
	return OK;
}

mbedtls_ssl_context *TLSContextMbedTLS::get_context() {
	ERR_FAIL_COND_V(!inited, nullptr);
	return &tls;
}

void TLSContextMbedTLS::clear() {
	if (!inited) {
		return;
	}
	mbedtls_ssl_free(&tls);
	mbedtls_ssl_config_free(&conf);
	mbedtls_ctr_drbg_free(&ctr_drbg);
	mbedtls_entropy_free(&entropy);
	if (certs.is_valid()) {
		certs->unlock();
		certs.unref();
	}
	if (pkey.is_valid()) {
		pkey->unlock();
		pkey.unref();
	}
	cookies.unref();
	inited = false;
}

TLSContextMbedTLS::~TLSContextMbedTLS() {
	clear();
}
