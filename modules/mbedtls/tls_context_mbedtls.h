#pragma once

// The Mbed TLS state of one secure connection, configured as a client or a
// server on each connect and cleared on each disconnection; and the DTLS
// server's cookie secret.

#include "modules/mbedtls/crypto_mbedtls.h"

#include <mbedtls/ssl.h>
#include <mbedtls/ssl_cookie.h>

class CookieContextMbedTLS : public RefCounted {
	friend class TLSContextMbedTLS;

	bool inited = false;
	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context ctr_drbg;
	mbedtls_ssl_cookie_ctx cookie_ctx;

public:
	Error setup();
	void clear();
	bool is_inited() const { return inited; }

	~CookieContextMbedTLS() override;
};

class TLSContextMbedTLS : public RefCounted {
	bool inited = false;
	Ref<X509CertificateMbedTLS> certs;
	Ref<CryptoKeyMbedTLS> pkey;
	Ref<CookieContextMbedTLS> cookies;
	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context ctr_drbg;
	mbedtls_ssl_context tls;
	mbedtls_ssl_config conf;

	void _apply_version_ceiling(int p_transport);

public:
	static constexpr const char *TLS_V13_SETTING = "network/tls/enable_tls_v1.3";

	// Prints a library failure to standard output.
	static void print_library_error(int p_ret);

	Error _setup(int p_endpoint, int p_transport, int p_authmode);
	Error init_server(int p_transport, Ref<TLSOptions> p_options, Ref<CookieContextMbedTLS> p_cookies = Ref<CookieContextMbedTLS>());
	Error init_client(int p_transport, const String &p_hostname, Ref<TLSOptions> p_options);
	mbedtls_ssl_context *get_context();
	bool is_inited() const { return inited; }
	void clear();

	~TLSContextMbedTLS() override;
};
