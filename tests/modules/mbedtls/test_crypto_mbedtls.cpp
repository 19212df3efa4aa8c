#include "modules/mbedtls/crypto_mbedtls.h"

#include "core/io/file_access.h"
#include "core/io/stream_peer_tls.h"
#include "modules/mbedtls/register_types.h"
#include "tests/core/crypto/openssl_tool.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_crypto_mbedtls {

using openssl_tool::Bytes;

PackedByteArray to_pba(const Bytes &p_bytes) {
	PackedByteArray out;
	out.resize(int64_t(p_bytes.size()));
	if (!p_bytes.empty()) {
		memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return out;
}

Bytes to_bytes(const PackedByteArray &p_bytes) {
	return Bytes(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

PackedByteArray text_bytes(const char *p_text) {
	return to_pba(Bytes(p_text, p_text + strlen(p_text)));
}

String file_text(const std::string &p_path) {
	return String::utf8(openssl_tool::read_text(p_path).c_str());
}

template <typename T>
Ref<T> as(const Ref<Resource> &p_res) {
	return Ref<T>(Object::cast_to<T>(p_res.ptr()));
}

template <typename T>
Ref<Resource> res(const Ref<T> &p_ref) {
	return Ref<Resource>(p_ref.ptr());
}

int openssl(const std::string &p_args) {
	return std::system(("openssl " + p_args + " >/dev/null 2>&1").c_str());
}

// Key and certificate files made by openssl once for the suite.
class CryptoMbedTLSTest : public ::testing::Test {
protected:
	static std::unique_ptr<openssl_tool::ScratchDir> dir;
	Ref<Crypto> crypto;

	static std::string path(const char *p_name) { return dir->file(p_name); }

	static void SetUpTestSuite() {
		ASSERT_TRUE(openssl_tool::available());
		dir = std::make_unique<openssl_tool::ScratchDir>();
		ASSERT_EQ(openssl("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + path("rsa8.key")), 0);
		// PKCS#1, the form the library writes RSA private keys in.
		ASSERT_EQ(openssl("pkey -in " + path("rsa8.key") + " -traditional -out " + path("rsa.key")), 0);
		ASSERT_EQ(openssl("pkey -in " + path("rsa.key") + " -pubout -out " + path("rsa.pub")), 0);
		ASSERT_EQ(openssl("pkey -in " + path("rsa.key") + " -outform DER -out " + path("rsa.der")), 0);
		ASSERT_EQ(openssl("genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + path("ec.key")), 0);
		for (const char *name : { "a", "b", "c" }) {
			ASSERT_EQ(openssl(std::string("req -x509 -new -key ") + path("rsa.key") + " -subj /CN=" + name + " -days 30 -out " + path((std::string(name) + ".crt").c_str())), 0);
		}
		ASSERT_EQ(std::system(("cat " + path("a.crt") + " " + path("b.crt") + " " + path("c.crt") + " > " + path("chain.crt")).c_str()), 0);
	}
	static void TearDownTestSuite() { dir.reset(); }

	void SetUp() override {
		// Files on disk, as the platform layer would give them.
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
		crypto = Ref<Crypto>(Crypto::create());
		ASSERT_TRUE(crypto.is_valid());
	}
	void TearDown() override {
		crypto.unref();
		uninitialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	}

	Ref<CryptoKey> load_key(const char *p_name, bool p_public_only = false) {
		Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
		EXPECT_EQ(key->load(String::utf8(path(p_name).c_str()), p_public_only), OK) << p_name;
		return key;
	}
};

std::unique_ptr<openssl_tool::ScratchDir> CryptoMbedTLSTest::dir;

TEST_F(CryptoMbedTLSTest, ModuleInstallsAndRemovesTheBackEnd) {
	EXPECT_EQ(crypto->get_class(), "Crypto");
	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_TRUE(key.is_valid());
	EXPECT_EQ(key->get_class(), "CryptoKey");
	EXPECT_TRUE(key->is_public_only());
	uninitialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	{
		ErrorCapture capture;
		EXPECT_EQ(Crypto::create(), nullptr);
		EXPECT_EQ(CryptoKey::create(), nullptr);
		EXPECT_FALSE(StreamPeerTLS::is_available());
	}
	initialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	EXPECT_TRUE(StreamPeerTLS::is_available());
}

TEST_F(CryptoMbedTLSTest, RandomBytes) {
	EXPECT_EQ(crypto->generate_random_bytes(0).size(), 0);
	const PackedByteArray a = crypto->generate_random_bytes(2500);
	const PackedByteArray b = crypto->generate_random_bytes(2500);
	EXPECT_EQ(a.size(), 2500);
	EXPECT_NE(a, b);
	ErrorCapture capture;
	EXPECT_EQ(crypto->generate_random_bytes(-1).size(), 0);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CryptoMbedTLSTest, KeysLoadPEMAndDERAndWriteWhatOpenSSLWrites) {
	Ref<CryptoKey> key = load_key("rsa.key");
	EXPECT_FALSE(key->is_public_only());
	EXPECT_EQ(key->save_to_string(true), file_text(path("rsa.pub")));
	EXPECT_EQ(key->save_to_string(false), file_text(path("rsa.key")));
	Ref<CryptoKey> der = load_key("rsa.der");
	EXPECT_EQ(der->save_to_string(true), file_text(path("rsa.pub")));
	Ref<CryptoKey> pub = load_key("rsa.pub", true);
	EXPECT_TRUE(pub->is_public_only());
	EXPECT_EQ(pub->save_to_string(true), file_text(path("rsa.pub")));
	// Saved keys read back by openssl.
	ASSERT_EQ(key->save(String::utf8(path("saved.key").c_str()), false), OK);
	ASSERT_EQ(key->save(String::utf8(path("saved.pub").c_str()), true), OK);
	EXPECT_EQ(openssl("pkey -check -noout -in " + path("saved.key")), 0);
	EXPECT_EQ(openssl_tool::read_text(path("saved.pub")), openssl_tool::read_text(path("rsa.pub")));
	// An elliptic-curve key round-trips through text as well.
	Ref<CryptoKey> ec = load_key("ec.key");
	Ref<CryptoKey> ec_again = Ref<CryptoKey>(CryptoKey::create());
	EXPECT_EQ(ec_again->load_from_string(ec->save_to_string()), OK);
	EXPECT_EQ(ec_again->save_to_string(true), ec->save_to_string(true));
}

TEST_F(CryptoMbedTLSTest, AFailedKeyLoadKeepsTheKeyInUse) {
	Ref<CryptoKey> key = load_key("rsa.key");
	const String before = key->save_to_string(true);
	ErrorCapture capture;
	EXPECT_EQ(key->load_from_string("not a key"), FAILED);
	EXPECT_EQ(key->load(String::utf8(path("a.crt").c_str())), FAILED);
	EXPECT_EQ(key->load("/nonexistent/x.key"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message.rfind("Error parsing key '", 0), 0u);
	EXPECT_FALSE(key->is_public_only());
	EXPECT_EQ(key->save_to_string(true), before);
	// Loading another key over a held one replaces it.
	EXPECT_EQ(key->load_from_string(load_key("ec.key")->save_to_string()), OK);
	EXPECT_NE(key->save_to_string(true), before);
	// An empty file is the NUL byte alone: refused.
	openssl_tool::write_file(path("empty.key"), Bytes());
	EXPECT_EQ(Ref<CryptoKey>(CryptoKey::create())->load(String::utf8(path("empty.key").c_str())), FAILED);
}

TEST_F(CryptoMbedTLSTest, SignaturesMatchOpenSSLBothWays) {
	const Bytes data = { 'p', 'a', 'y', 'l', 'o', 'a', 'd' };
	Ref<CryptoKey> key = load_key("rsa.key");
	Ref<CryptoKey> pub = load_key("rsa.pub", true);
	const struct {
		HashingContext::HashType type;
		const char *algo;
	} cases[] = { { HashingContext::HASH_SHA256, "sha256" }, { HashingContext::HASH_SHA1, "sha1" }, { HashingContext::HASH_MD5, "md5" } };
	for (const auto &c : cases) {
		const PackedByteArray digest = to_pba(openssl_tool::run(std::string("dgst -") + c.algo + " -binary -out OUT IN", data));
		// PKCS#1 v1.5 is deterministic: the same bytes as openssl's signature.
		const Bytes expected = openssl_tool::run(std::string("dgst -") + c.algo + " -sign " + path("rsa.key") + " -out OUT IN", data);
		const PackedByteArray sig = crypto->sign(c.type, digest, key);
		EXPECT_EQ(to_bytes(sig), expected) << c.algo;
		EXPECT_TRUE(crypto->verify(c.type, digest, to_pba(expected), pub)) << c.algo;
		PackedByteArray other = digest;
		other.set(0, uint8_t(other[0] ^ 1));
		EXPECT_FALSE(crypto->verify(c.type, other, sig, pub)) << c.algo;
	}
	ErrorCapture capture;
	const PackedByteArray sha1_sized = to_pba(Bytes(20, 1));
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, sha1_sized, key).is_empty());
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, to_pba(Bytes(32, 1)), pub).is_empty());
	EXPECT_TRUE(crypto->sign(HashingContext::HashType(7), sha1_sized, key).is_empty());
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].message, "Invalid hash provided. Size must be 32");
	EXPECT_EQ(capture.reports[1].message, "Invalid key provided. Cannot sign with public_only keys.");
	EXPECT_EQ(capture.reports[2].message, "Invalid hash type.");
	EXPECT_EQ(capture.reports[3].message, "Invalid hash type.");
}

TEST_F(CryptoMbedTLSTest, EncryptionInteroperatesWithOpenSSL) {
	Ref<CryptoKey> key = load_key("rsa.key");
	Ref<CryptoKey> pub = load_key("rsa.pub", true);
	const PackedByteArray secret = text_bytes("the secret");
	const PackedByteArray cipher = crypto->encrypt(pub, secret);
	EXPECT_EQ(cipher.size(), 256);
	EXPECT_EQ(to_bytes(secret), openssl_tool::run("pkeyutl -decrypt -inkey " + path("rsa.key") + " -in IN -out OUT", to_bytes(cipher)));
	const Bytes from_openssl = openssl_tool::run("pkeyutl -encrypt -pubin -inkey " + path("rsa.pub") + " -in IN -out OUT", to_bytes(secret));
	EXPECT_EQ(crypto->decrypt(key, to_pba(from_openssl)), secret);
	ErrorCapture capture;
	EXPECT_TRUE(crypto->decrypt(pub, cipher).is_empty());
	EXPECT_TRUE(crypto->encrypt(load_key("ec.key"), secret).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Invalid key provided. Cannot decrypt using a public_only key.");
	EXPECT_EQ(capture.reports[1].message.rfind("Error while encrypting: ", 0), 0u);
}

// An empty plaintext is a valid message both ways: openssl decrypts ours to
// nothing, and ours decrypts openssl's to an empty array.
TEST_F(CryptoMbedTLSTest, EmptyPlaintextsEncryptAndDecrypt) {
	Ref<CryptoKey> key = load_key("rsa.key");
	Ref<CryptoKey> pub = load_key("rsa.pub", true);
	const PackedByteArray cipher = crypto->encrypt(pub, PackedByteArray());
	ASSERT_EQ(cipher.size(), 256);
	EXPECT_TRUE(crypto->decrypt(key, cipher).is_empty());
	EXPECT_TRUE(openssl_tool::run("pkeyutl -decrypt -inkey " + path("rsa.key") + " -in IN -out OUT", to_bytes(cipher)).empty());
	const Bytes from_openssl = openssl_tool::run("pkeyutl -encrypt -pubin -inkey " + path("rsa.pub") + " -in IN -out OUT", Bytes());
	ASSERT_EQ(from_openssl.size(), 256u);
	ErrorCapture capture;
	EXPECT_TRUE(crypto->decrypt(key, to_pba(from_openssl)).is_empty());
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(CryptoMbedTLSTest, CertificateChainsLoadAndSaveInOrder) {
	Ref<X509Certificate> chain = Ref<X509Certificate>(X509Certificate::create());
	EXPECT_EQ(chain->save_to_string(), String());
	ASSERT_EQ(chain->load(String::utf8(path("chain.crt").c_str())), OK);
	EXPECT_EQ(static_cast<X509CertificateMbedTLS *>(chain.ptr())->get_chain_length(), 3);
	EXPECT_EQ(chain->save_to_string(), file_text(path("chain.crt")));
	ASSERT_EQ(chain->save(String::utf8(path("saved.crt").c_str())), OK);
	EXPECT_EQ(openssl_tool::read_text(path("saved.crt")), openssl_tool::read_text(path("chain.crt")));
	// A second load appends behind what is held.
	ASSERT_EQ(chain->load_from_string(file_text(path("a.crt"))), OK);
	EXPECT_EQ(static_cast<X509CertificateMbedTLS *>(chain.ptr())->get_chain_length(), 4);
	// DER is read as well.
	Bytes der = openssl_tool::run("x509 -in " + path("b.crt") + " -outform DER -out OUT");
	Ref<X509Certificate> single = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(single->load_from_memory(der.data(), int(der.size())), OK);
	EXPECT_EQ(single->save_to_string(), file_text(path("b.crt")));
	// A damaged block among good ones is skipped.
	std::string text = openssl_tool::read_text(path("chain.crt"));
	text[text.find("MII", text.find("MII") + 10) + 20] = '*';
	Ref<X509Certificate> damaged = Ref<X509Certificate>(X509Certificate::create());
	EXPECT_EQ(damaged->load_from_string(String::utf8(text.c_str())), OK);
	EXPECT_EQ(static_cast<X509CertificateMbedTLS *>(damaged.ptr())->get_chain_length(), 2);
	ErrorCapture capture;
	EXPECT_EQ(damaged->load_from_string("garbage"), FAILED);
	EXPECT_EQ(damaged->load("/nonexistent.crt"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(CryptoMbedTLSTest, SelfSignedCertificateAsOpenSSLReadsIt) {
	Ref<CryptoKey> key = load_key("rsa.key");
	Ref<X509Certificate> cert = crypto->generate_self_signed_certificate(key, "CN=vantor.test,O=Vantor,C=IT", "20200101000000", "20400101000000");
	ASSERT_TRUE(cert.is_valid());
	ASSERT_EQ(cert->save(String::utf8(path("self.crt").c_str())), OK);
	const Bytes info = openssl_tool::run("x509 -in " + path("self.crt") + " -noout -subject -issuer -serial -startdate -enddate -ext basicConstraints -out OUT");
	const std::string s(info.begin(), info.end());
	EXPECT_NE(s.find("subject=CN = vantor.test, O = Vantor, C = IT"), std::string::npos) << s;
	EXPECT_NE(s.find("issuer=CN = vantor.test, O = Vantor, C = IT"), std::string::npos) << s;
	EXPECT_NE(s.find("notBefore=Jan  1 00:00:00 2020 GMT"), std::string::npos) << s;
	EXPECT_NE(s.find("notAfter=Jan  1 00:00:00 2040 GMT"), std::string::npos) << s;
	EXPECT_NE(s.find("CA:TRUE, pathlen:0"), std::string::npos) << s;
	const size_t serial = s.find("serial=");
	ASSERT_NE(serial, std::string::npos);
	EXPECT_GE(s.find('\n', serial) - serial - 7, 38u); // 20 bytes, a leading zero nibble dropped at most
	// Signed by the key: openssl verifies it against itself.
	EXPECT_EQ(openssl("verify -CAfile " + path("self.crt") + " " + path("self.crt")), 0);
}

// The random serial must be a valid positive DER INTEGER: 10,000 generated
// certificates are all read by openssl, and each serial is checked here too.
TEST_F(CryptoMbedTLSTest, GeneratedSerialsAreValidPositiveIntegers) {
	Ref<CryptoKey> key = load_key("ec.key");
	constexpr int COUNT = 10000;
	std::string all;
	int bad_serials = 0;
	for (int i = 0; i < COUNT; i++) {
		Ref<X509Certificate> cert = crypto->generate_self_signed_certificate(key, "CN=s", "20200101000000", "20400101000000");
		ASSERT_TRUE(cert.is_valid());
		X509CertificateMbedTLS *mbed = static_cast<X509CertificateMbedTLS *>(cert.ptr());
		const mbedtls_x509_buf &serial = mbed->get_chain()->serial;
		const bool minimal = serial.len == 1 || !(serial.p[0] == 0 && serial.p[1] < 0x80);
		const bool positive = (serial.p[0] & 0x80) == 0;
		bad_serials += (minimal && positive) ? 0 : 1;
		all += cert->save_to_string().utf8().get_data();
	}
	EXPECT_EQ(bad_serials, 0);
	openssl_tool::write_file(path("serials.pem"), Bytes(all.begin(), all.end()));
	const Bytes listed = openssl_tool::run("crl2pkcs7 -nocrl -certfile " + path("serials.pem") + " -out OUT");
	ASSERT_FALSE(listed.empty());
	const Bytes printed = openssl_tool::run("pkcs7 -in IN -print_certs -noout -out OUT", listed);
	const std::string text(printed.begin(), printed.end());
	int subjects = 0;
	for (size_t at = text.find("subject="); at != std::string::npos; at = text.find("subject=", at + 1)) {
		subjects++;
	}
	EXPECT_EQ(subjects, COUNT);
}

TEST_F(CryptoMbedTLSTest, BadValidityDatesGiveNoCertificate) {
	Ref<CryptoKey> key = load_key("rsa.key");
	for (const auto &[before, after] : { std::pair{ "2020010100000", "20400101000000" }, std::pair{ "20200101000000", "2040010100000x" }, std::pair{ "", "" } }) {
		ErrorCapture capture;
		EXPECT_TRUE(crypto->generate_self_signed_certificate(key, "CN=x", before, after).is_null()) << before << " " << after;
		EXPECT_EQ(capture.count(), 1u);
	}
	ErrorCapture capture;
	EXPECT_TRUE(crypto->generate_self_signed_certificate(Ref<CryptoKey>(), "CN=x", "20200101000000", "20400101000000").is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid private key argument.");
}

TEST_F(CryptoMbedTLSTest, GeneratedRSAKeySignsAndVerifies) {
	Ref<CryptoKey> key = crypto->generate_rsa(1024);
	ASSERT_TRUE(key.is_valid());
	EXPECT_FALSE(key->is_public_only());
	ASSERT_EQ(key->save(String::utf8(path("gen.key").c_str())), OK);
	const Bytes text = openssl_tool::run("rsa -in " + path("gen.key") + " -noout -text -out OUT");
	EXPECT_NE(std::string(text.begin(), text.end()).find("publicExponent: 65537"), std::string::npos);
	const PackedByteArray digest = to_pba(Bytes(32, 9));
	EXPECT_TRUE(crypto->verify(HashingContext::HASH_SHA256, digest, crypto->sign(HashingContext::HASH_SHA256, digest, key), key));
}

TEST_F(CryptoMbedTLSTest, HMACMatchesOpenSSL) {
	const Bytes message = { 'h', 'e', 'l', 'l', 'o', ' ', 'h', 'm', 'a', 'c' };
	const std::string long_key(100, 'k'); // longer than a block: hashed first
	for (const std::string &key : { std::string("k"), std::string("secret"), long_key }) {
		for (const auto &[type, algo] : { std::pair{ HashingContext::HASH_SHA1, "sha1" }, std::pair{ HashingContext::HASH_SHA256, "sha256" } }) {
			const Bytes expected = openssl_tool::run(std::string("dgst -") + algo + " -hmac " + key + " -binary -out OUT IN", message);
			EXPECT_EQ(to_bytes(crypto->hmac_digest(type, text_bytes(key.c_str()), to_pba(message))), expected) << algo << " " << key.size();
			Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
			ASSERT_EQ(ctx->start(type, text_bytes(key.c_str())), OK);
			EXPECT_EQ(ctx->update(to_pba(Bytes(message.begin(), message.begin() + 3))), OK);
			EXPECT_EQ(ctx->update(to_pba(Bytes(message.begin() + 3, message.end()))), OK);
			EXPECT_EQ(to_bytes(ctx->finish()), expected);
		}
	}
}

TEST_F(CryptoMbedTLSTest, HMACRefusals) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	ErrorCapture capture;
	EXPECT_EQ(ctx->start(HashingContext::HASH_MD5, text_bytes("k")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ctx->update(text_bytes("x")), ERR_INVALID_DATA);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA256, PackedByteArray()), ERR_INVALID_PARAMETER);
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256, text_bytes("k")), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1, text_bytes("k")), ERR_FILE_ALREADY_IN_USE);
	EXPECT_EQ(ctx->update(PackedByteArray()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ctx->update(text_bytes("m")), OK);
	EXPECT_EQ(ctx->finish().size(), 32);
	EXPECT_TRUE(ctx->finish().is_empty());
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_MD5, text_bytes("k"), text_bytes("m")).is_empty());
	std::vector<std::string> messages;
	for (const ErrorReport &r : capture.reports) {
		messages.push_back(r.message);
	}
	EXPECT_EQ(messages, (std::vector<std::string>{ "Unsupported hash type.", "Start must be called before update.", "Key must not be empty.", "HMACContext already started.", "Src must not be empty.", "Start must be called before finish.", "Unsupported hash type.", "" }));
}

TEST_F(CryptoMbedTLSTest, ResourceFormatsThroughTheBackEnd) {
	Ref<ResourceFormatLoaderCrypto> loader = Ref<ResourceFormatLoaderCrypto>::instantiate();
	Ref<ResourceFormatSaverCrypto> saver = Ref<ResourceFormatSaverCrypto>::instantiate();
	Error err = FAILED;
	Ref<CryptoKey> key = as<CryptoKey>(loader->load(String::utf8(path("rsa.key").c_str()), "", &err));
	ASSERT_TRUE(key.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_FALSE(key->is_public_only());
	// Upper-case extension: the public part only.
	ASSERT_EQ(std::system(("cp " + path("rsa.pub") + " " + path("copy.PUB")).c_str()), 0);
	Ref<CryptoKey> pub = as<CryptoKey>(loader->load(String::utf8(path("copy.PUB").c_str()), "", &err));
	ASSERT_TRUE(pub.is_valid());
	EXPECT_TRUE(pub->is_public_only());
	Ref<X509Certificate> cert = as<X509Certificate>(loader->load(String::utf8(path("chain.crt").c_str()), "", &err));
	EXPECT_TRUE(cert.is_valid());
	// A file that does not parse is no resource.
	{
		ErrorCapture capture;
		err = OK;
		EXPECT_TRUE(loader->load(String::utf8(path("a.crt").c_str()).get_basename() + ".key", "", &err).is_null());
		EXPECT_NE(err, OK);
		ASSERT_EQ(std::system(("cp " + path("a.crt") + " " + path("cert_as.key")).c_str()), 0);
		EXPECT_TRUE(loader->load(String::utf8(path("cert_as.key").c_str()), "", &err).is_null());
		EXPECT_EQ(err, FAILED);
	}
	List<String> exts;
	saver->get_recognized_extensions(res(key), &exts);
	EXPECT_EQ(exts.size(), 2);
	exts.clear();
	saver->get_recognized_extensions(res(pub), &exts);
	ASSERT_EQ(exts.size(), 1);
	EXPECT_EQ(exts.front()->get(), String("pub"));
	EXPECT_TRUE(saver->recognize(res(cert)));
	// A private key saved to a "pub" path keeps only its public part.
	ASSERT_EQ(saver->save(res(key), String::utf8(path("out.pub").c_str())), OK);
	EXPECT_EQ(openssl_tool::read_text(path("out.pub")), openssl_tool::read_text(path("rsa.pub")));
	ASSERT_EQ(saver->save(res(key), String::utf8(path("out.key").c_str())), OK);
	EXPECT_EQ(openssl_tool::read_text(path("out.key")), openssl_tool::read_text(path("rsa.key")));
	ErrorCapture capture;
	EXPECT_EQ(saver->save(res(cert), "/nonexistent/dir/x.crt"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Cannot save Crypto resource to file '/nonexistent/dir/x.crt'.");
}

} // namespace test_crypto_mbedtls
