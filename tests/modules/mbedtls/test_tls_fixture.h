#pragma once

// The TLS back end set up over a scratch folder holding two self-signed
// certificates made by openssl ("server" and "other", both for localhost),
// with server options for the first.

#include "core/crypto/crypto.h"
#include "core/io/stream_peer_tls.h"
#include "modules/mbedtls/register_types.h"
#include "tests/core/crypto/openssl_tool.h"
#include "tests/core/io/test_file_access_posix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

class TLSCertificateTest : public ::testing::Test {
protected:
	static inline std::unique_ptr<openssl_tool::ScratchDir> dir;
	Ref<TLSOptions> server_options;
	Ref<X509Certificate> cert;
	Ref<CryptoKey> key;

	static std::string path(const char *p_name) { return dir->file(p_name); }
	static String gpath(const char *p_name) { return String::utf8(path(p_name).c_str()); }

	static void SetUpTestSuite() {
		ASSERT_TRUE(openssl_tool::available());
		dir = std::make_unique<openssl_tool::ScratchDir>();
		const std::string req = "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=localhost -addext subjectAltName=DNS:localhost >/dev/null 2>&1";
		ASSERT_EQ(std::system((req + " -keyout " + path("server.key") + " -out " + path("server.crt")).c_str()), 0);
		ASSERT_EQ(std::system((req + " -keyout " + path("other.key") + " -out " + path("other.crt")).c_str()), 0);
	}
	static void TearDownTestSuite() { dir.reset(); }

	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
		key = Ref<CryptoKey>(CryptoKey::create());
		ASSERT_EQ(key->load(gpath("server.key")), OK);
		cert = load_cert("server.crt");
		server_options = TLSOptions::server(key, cert);
	}
	void TearDown() override {
		server_options.unref();
		cert.unref();
		key.unref();
		uninitialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	}

	static Ref<X509Certificate> load_cert(const char *p_name) {
		Ref<X509Certificate> c = Ref<X509Certificate>(X509Certificate::create());
		EXPECT_EQ(c->load(gpath(p_name)), OK);
		return c;
	}
};
