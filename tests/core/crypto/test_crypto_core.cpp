#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_core.h"
#include "core/crypto/hashing_context.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "tests/core/crypto/openssl_tool.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string hex_digits(const uint8_t *p_bytes, int p_len) {
	return String::hex_encode_buffer(p_bytes, p_len).utf8().get_data();
}

} // namespace

TEST(CryptoCoreTest, OneShotDigestsOfLongInput) {
	const std::string input(1000, 'a');
	const uint8_t *src = reinterpret_cast<const uint8_t *>(input.data());
	uint8_t md5[CryptoCore::MD5_SIZE];
	uint8_t sha1[CryptoCore::SHA1_SIZE];
	uint8_t sha256[CryptoCore::SHA256_SIZE];
	ASSERT_EQ(CryptoCore::md5(src, input.size(), md5), OK);
	ASSERT_EQ(CryptoCore::sha1(src, input.size(), sha1), OK);
	ASSERT_EQ(CryptoCore::sha256(src, input.size(), sha256), OK);
	EXPECT_EQ(hex_digits(md5, sizeof(md5)), "cabe45dcc9ae5b66ba86600cca6b8ba8");
	EXPECT_EQ(hex_digits(sha1, sizeof(sha1)), "291e9a6c66994949b57ba5e650361e98fc36b1ba");
	EXPECT_EQ(hex_digits(sha256, sizeof(sha256)), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

#include <algorithm>
#include <cstring>

namespace test_crypto_core {

using openssl_tool::Bytes;

Bytes pattern(size_t p_len, uint8_t p_seed) {
	Bytes out(p_len);
	for (size_t i = 0; i < p_len; i++) {
		out[i] = uint8_t(i * 31 + p_seed);
	}
	return out;
}

std::string hex(const uint8_t *p_bytes, size_t p_len) {
	return openssl_tool::hex(Bytes(p_bytes, p_bytes + p_len));
}

TEST(CryptoCoreTest, StreamedDigestsMatchOpenSSLInAnyChunking) {
	ASSERT_TRUE(openssl_tool::available());
	const Bytes data = pattern(1000, 7);
	const struct {
		const char *algo;
		int size;
	} cases[] = { { "md5", CryptoCore::MD5_SIZE }, { "sha1", CryptoCore::SHA1_SIZE }, { "sha256", CryptoCore::SHA256_SIZE } };
	for (const auto &c : cases) {
		const std::string expected = openssl_tool::hex(openssl_tool::run(std::string("dgst -") + c.algo + " -binary -out OUT IN", data));
		ASSERT_EQ(expected.size(), size_t(c.size * 2)) << c.algo;
		for (size_t chunk : { size_t(1000), size_t(63), size_t(64), size_t(1) }) {
			uint8_t out[32] = {};
			auto feed = [&](auto &p_ctx) {
				ASSERT_EQ(p_ctx.start(), OK);
				for (size_t at = 0; at < data.size(); at += chunk) {
					ASSERT_EQ(p_ctx.update(data.data() + at, std::min(chunk, data.size() - at)), OK);
				}
				ASSERT_EQ(p_ctx.finish(out), OK);
			};
			if (c.size == CryptoCore::MD5_SIZE) {
				CryptoCore::MD5Context ctx;
				feed(ctx);
			} else if (c.size == CryptoCore::SHA1_SIZE) {
				CryptoCore::SHA1Context ctx;
				feed(ctx);
			} else {
				CryptoCore::SHA256Context ctx;
				feed(ctx);
			}
			EXPECT_EQ(hex(out, size_t(c.size)), expected) << c.algo << " in chunks of " << chunk;
		}
	}
}

TEST(CryptoCoreTest, RestartedDigestCoversOnlyTheNewData) {
	CryptoCore::SHA1Context ctx;
	uint8_t first[CryptoCore::SHA1_SIZE], second[CryptoCore::SHA1_SIZE], direct[CryptoCore::SHA1_SIZE];
	const uint8_t a[] = "stale", b[] = "fresh";
	ASSERT_EQ(ctx.start(), OK);
	ASSERT_EQ(ctx.update(a, 5), OK);
	ASSERT_EQ(ctx.finish(first), OK);
	ASSERT_EQ(ctx.start(), OK);
	ASSERT_EQ(ctx.update(b, 5), OK);
	ASSERT_EQ(ctx.finish(second), OK);
	ASSERT_EQ(CryptoCore::sha1(b, 5, direct), OK);
	EXPECT_EQ(memcmp(second, direct, sizeof(direct)), 0);
	EXPECT_NE(memcmp(first, second, sizeof(first)), 0);
}

TEST(CryptoCoreTest, Base64EncodingPadsAndDecodes) {
	const struct {
		const char *plain;
		const char *encoded;
	} cases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foobar", "Zm9vYmFy" }, { "\xff\xfe\xfd", "//79" } };
	for (const auto &c : cases) {
		const size_t len = strlen(c.plain);
		const String enc = CryptoCore::b64_encode_str(reinterpret_cast<const uint8_t *>(c.plain), len);
		EXPECT_EQ(enc, String(c.encoded)) << c.plain;
		uint8_t back[16] = {};
		uint64_t back_len = 99;
		ASSERT_EQ(CryptoCore::b64_decode(back, sizeof(back), &back_len, reinterpret_cast<const uint8_t *>(c.encoded), strlen(c.encoded)), OK);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(back), back_len), std::string(c.plain, len));
	}
	// Outside the alphabet, bad padding, and a destination too small.
	uint8_t out[2];
	uint64_t out_len = 0;
	for (const char *bad : { "Zm9*", "Zg=", "Zm9vYmFy" }) {
		EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &out_len, reinterpret_cast<const uint8_t *>(bad), strlen(bad)), FAILED) << bad;
	}
}

TEST(CryptoCoreTest, AESModesMatchOpenSSL) {
	ASSERT_TRUE(openssl_tool::available());
	const Bytes plain = pattern(64, 3);
	const Bytes iv = pattern(16, 99);
	for (int bits : { 128, 192, 256 }) {
		const Bytes key = pattern(size_t(bits / 8), 11);
		const std::string kiv = " -K " + openssl_tool::hex(key) + " -iv " + openssl_tool::hex(iv);
		const std::string prefix = "enc -aes-" + std::to_string(bits);
		CryptoCore::AESContext enc, dec;
		ASSERT_EQ(enc.set_encode_key(key.data(), bits), OK);
		ASSERT_EQ(dec.set_decode_key(key.data(), bits), OK);

		// ECB, block by block.
		Bytes ecb(plain.size());
		for (size_t i = 0; i < plain.size(); i += 16) {
			ASSERT_EQ(enc.encrypt_ecb(plain.data() + i, ecb.data() + i), OK);
		}
		EXPECT_EQ(ecb, openssl_tool::run(prefix + "-ecb -nopad -K " + openssl_tool::hex(key) + " -in IN -out OUT", plain)) << bits;
		Bytes ecb_back(plain.size());
		for (size_t i = 0; i < plain.size(); i += 16) {
			ASSERT_EQ(dec.decrypt_ecb(ecb.data() + i, ecb_back.data() + i), OK);
		}
		EXPECT_EQ(ecb_back, plain);

		// CBC: the vector ends as the last ciphertext block.
		Bytes cbc(plain.size());
		Bytes v = iv;
		ASSERT_EQ(enc.encrypt_cbc(plain.size(), v.data(), plain.data(), cbc.data()), OK);
		EXPECT_EQ(cbc, openssl_tool::run(prefix + "-cbc -nopad" + kiv + " -in IN -out OUT", plain)) << bits;
		EXPECT_EQ(v, Bytes(cbc.end() - 16, cbc.end()));
		Bytes cbc_back(plain.size());
		v = iv;
		ASSERT_EQ(dec.decrypt_cbc(cbc.size(), v.data(), cbc.data(), cbc_back.data()), OK);
		EXPECT_EQ(cbc_back, plain);

		// CFB-128 on a length that ends inside a block.
		const Bytes odd(plain.begin(), plain.begin() + 37);
		Bytes cfb(odd.size());
		v = iv;
		ASSERT_EQ(enc.encrypt_cfb(odd.size(), v.data(), odd.data(), cfb.data()), OK);
		EXPECT_EQ(cfb, openssl_tool::run(prefix + "-cfb" + kiv + " -in IN -out OUT", odd)) << bits;
		Bytes cfb_back(odd.size());
		v = iv;
		ASSERT_EQ(enc.decrypt_cfb(cfb.size(), v.data(), cfb.data(), cfb_back.data()), OK);
		EXPECT_EQ(cfb_back, odd);
	}
}

TEST(CryptoCoreTest, AESRefusesBadSizesAndLeavesOutputAlone) {
	CryptoCore::AESContext ctx;
	const Bytes key = pattern(32, 1);
	for (int bits : { 0, 64, 129, 512 }) {
		EXPECT_EQ(ctx.set_encode_key(key.data(), bits), FAILED) << bits;
		EXPECT_EQ(ctx.set_decode_key(key.data(), bits), FAILED) << bits;
	}
	ASSERT_EQ(ctx.set_encode_key(key.data(), 256), OK);
	const Bytes src = pattern(17, 5);
	Bytes dst(17, 0xAA);
	Bytes iv(16, 0x55);
	EXPECT_EQ(ctx.encrypt_cbc(17, iv.data(), src.data(), dst.data()), FAILED);
	EXPECT_EQ(ctx.decrypt_cbc(17, iv.data(), src.data(), dst.data()), FAILED);
	EXPECT_EQ(dst, Bytes(17, 0xAA));
	EXPECT_EQ(iv, Bytes(16, 0x55));
	EXPECT_EQ(ctx.encrypt_cbc(0, iv.data(), src.data(), dst.data()), OK);
	EXPECT_EQ(iv, Bytes(16, 0x55));
}

TEST(CryptoCoreTest, CFBRestartsTheBlockOffsetOnEveryCall) {
	CryptoCore::AESContext ctx;
	const Bytes key = pattern(32, 2);
	ASSERT_EQ(ctx.set_encode_key(key.data()), OK);
	const Bytes src = pattern(32, 9);
	auto encrypt_in = [&](std::initializer_list<size_t> p_parts) {
		Bytes iv(16, 7), out(src.size());
		size_t at = 0;
		for (size_t part : p_parts) {
			EXPECT_EQ(ctx.encrypt_cfb(part, iv.data(), src.data() + at, out.data() + at), OK);
			at += part;
		}
		return Bytes(out.begin(), out.begin() + at);
	};
	const Bytes whole = encrypt_in({ 32 });
	EXPECT_EQ(encrypt_in({ 16, 16 }), whole);
	// 10 then 6: the second call starts a new block at offset 0.
	EXPECT_NE(encrypt_in({ 10, 6 }), Bytes(whole.begin(), whole.begin() + 16));
}

TEST(CryptoCoreTest, RandomGeneratorLimitsAndSeeding) {
	CryptoCore::RandomGenerator unseeded;
	uint8_t buf[1025];
	{
		ErrorCapture capture;
		EXPECT_EQ(unseeded.get_random_bytes(buf, 16), FAILED);
		EXPECT_EQ(capture.count(), 1u);
	}
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	EXPECT_EQ(rng.get_random_bytes(buf, 0), OK);
	memset(buf, 0, sizeof(buf));
	EXPECT_EQ(rng.get_random_bytes(buf, 1024), OK);
	// 1024 zero bytes from a working generator: practically impossible.
	EXPECT_NE(std::count(buf, buf + 1024, 0), 1024);
	ErrorCapture capture;
	EXPECT_EQ(rng.get_random_bytes(buf, 1025), FAILED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"ret\" is true. Returning: FAILED");
	// Two draws differ.
	uint8_t a[32], b[32];
	ASSERT_EQ(rng.get_random_bytes(a, 32), OK);
	ASSERT_EQ(rng.get_random_bytes(b, 32), OK);
	EXPECT_NE(memcmp(a, b, 32), 0);
}

} // namespace test_crypto_core

namespace test_crypto_classes {

PackedByteArray bytes(const char *p_text) {
	PackedByteArray out;
	for (const char *c = p_text; *c; c++) {
		out.push_back(uint8_t(*c));
	}
	return out;
}

PackedByteArray filled(int p_len, uint8_t p_seed) {
	PackedByteArray out;
	out.resize(p_len);
	for (int i = 0; i < p_len; i++) {
		out.set(i, uint8_t(i * 13 + p_seed));
	}
	return out;
}

std::string hex(const PackedByteArray &p_bytes) {
	return u8(String::hex_encode_buffer(p_bytes.ptr(), p_bytes.size()));
}

// --- HashingContext ---

TEST(HashingContextTest, DigestsOfEachTypeInOneOrManyChunks) {
	const struct {
		HashingContext::HashType type;
		const char *empty;
		const char *abc;
	} cases[] = {
		{ HashingContext::HASH_MD5, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72" },
		{ HashingContext::HASH_SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ HashingContext::HASH_SHA256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
	};
	Ref<HashingContext> ctx = Ref<HashingContext>::instantiate();
	for (const auto &c : cases) {
		ASSERT_EQ(ctx->start(c.type), OK);
		EXPECT_EQ(hex(ctx->finish()), c.empty);
		ASSERT_EQ(ctx->start(c.type), OK);
		EXPECT_EQ(ctx->update(bytes("abc")), OK);
		EXPECT_EQ(hex(ctx->finish()), c.abc);
		ASSERT_EQ(ctx->start(c.type), OK);
		for (const char *part : { "a", "b", "c" }) {
			EXPECT_EQ(ctx->update(bytes(part)), OK);
		}
		EXPECT_EQ(hex(ctx->finish()), c.abc);
	}
}

TEST(HashingContextTest, RefusedCallsLeaveTheRunAlone) {
	Ref<HashingContext> ctx = Ref<HashingContext>::instantiate();
	ErrorCapture capture;
	EXPECT_TRUE(ctx->finish().is_empty());
	EXPECT_EQ(ctx->update(bytes("x")), ERR_UNCONFIGURED);
	EXPECT_EQ(ctx->start(HashingContext::HashType(3)), ERR_UNAVAILABLE);
	EXPECT_EQ(ctx->update(bytes("x")), ERR_UNCONFIGURED);
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_MD5), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
	EXPECT_EQ(ctx->update(bytes("abc")), OK);
	EXPECT_EQ(hex(ctx->finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
										"Parameter \"ctx\" is null.",
										"Parameter \"ctx\" is null.",
										"Parameter \"ctx\" is null.",
										"Parameter \"ctx\" is null.",
										"Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE",
										"Condition \"len == 0\" is true. Returning: FAILED",
								}));
}

// --- AESContext ---

TEST(AESContextTest, RoundTripsAndChainsAcrossUpdates) {
	const PackedByteArray plain = filled(64, 1);
	const PackedByteArray iv = filled(16, 2);
	for (int key_len : { 16, 32 }) {
		const PackedByteArray key = filled(key_len, 3);
		for (const auto &[enc_mode, dec_mode] : { std::pair{ AESContext::MODE_ECB_ENCRYPT, AESContext::MODE_ECB_DECRYPT }, std::pair{ AESContext::MODE_CBC_ENCRYPT, AESContext::MODE_CBC_DECRYPT } }) {
			Ref<AESContext> ctx = Ref<AESContext>::instantiate();
			ASSERT_EQ(ctx->start(enc_mode, key, iv), OK);
			const PackedByteArray cipher = ctx->update(plain);
			ctx->finish();
			ASSERT_EQ(cipher.size(), plain.size());
			EXPECT_NE(cipher, plain);
			// The same in two updates: the chaining value carries over.
			ASSERT_EQ(ctx->start(enc_mode, key, iv), OK);
			PackedByteArray split = ctx->update(plain.slice(0, 16));
			split.append_array(ctx->update(plain.slice(16)));
			ctx->finish();
			EXPECT_EQ(split, cipher) << key_len;
			ASSERT_EQ(ctx->start(dec_mode, key, iv), OK);
			PackedByteArray back = ctx->update(cipher.slice(0, 32));
			back.append_array(ctx->update(cipher.slice(32)));
			EXPECT_EQ(back, plain) << key_len;
		}
	}
}

TEST(AESContextTest, IVStateFollowsTheLastCipherBlock) {
	Ref<AESContext> ctx = Ref<AESContext>::instantiate();
	const PackedByteArray key = filled(16, 4), iv = filled(16, 5);
	ASSERT_EQ(ctx->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	EXPECT_EQ(ctx->get_iv_state(), iv);
	const PackedByteArray cipher = ctx->update(filled(32, 6));
	EXPECT_EQ(ctx->get_iv_state(), cipher.slice(16));
	ctx->finish();
	ASSERT_EQ(ctx->start(AESContext::MODE_CBC_DECRYPT, key, iv), OK);
	ctx->update(cipher);
	EXPECT_EQ(ctx->get_iv_state(), cipher.slice(16));
}

TEST(AESContextTest, RefusedStartsAndUpdates) {
	const PackedByteArray key16 = filled(16, 1), iv = filled(16, 1);
	const struct {
		AESContext::Mode mode;
		int key_len;
		int iv_len;
		Error err;
		const char *message;
	} cases[] = {
		{ AESContext::MODE_ECB_ENCRYPT, 24, 0, ERR_INVALID_PARAMETER, "AES key must be either 16 or 32 bytes" },
		{ AESContext::MODE_CBC_ENCRYPT, 16, 0, ERR_INVALID_PARAMETER, "The initialization vector (IV) must be exactly 16 bytes." },
		{ AESContext::MODE_CBC_DECRYPT, 32, 15, ERR_INVALID_PARAMETER, "The initialization vector (IV) must be exactly 16 bytes." },
		{ AESContext::MODE_MAX, 16, 16, ERR_INVALID_PARAMETER, "Invalid mode requested." },
		{ AESContext::MODE_ECB_DECRYPT, 32, 0, OK, nullptr },
	};
	for (const auto &c : cases) {
		Ref<AESContext> ctx = Ref<AESContext>::instantiate();
		ErrorCapture capture;
		EXPECT_EQ(ctx->start(c.mode, filled(c.key_len, 0), filled(c.iv_len, 0)), c.err) << c.mode;
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, c.message);
		} else {
			EXPECT_EQ(capture.count(), 0u);
		}
	}
	Ref<AESContext> ctx = Ref<AESContext>::instantiate();
	ErrorCapture capture;
	EXPECT_TRUE(ctx->update(filled(16, 0)).is_empty());
	ASSERT_EQ(ctx->start(AESContext::MODE_ECB_ENCRYPT, key16), OK);
	EXPECT_TRUE(ctx->get_iv_state().is_empty());
	EXPECT_EQ(ctx->start(AESContext::MODE_ECB_ENCRYPT, key16), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(ctx->update(filled(15, 0)).is_empty());
	EXPECT_EQ(ctx->update(filled(16, 0)).size(), 16); // still started
	ctx->finish();
	EXPECT_TRUE(ctx->update(filled(16, 0)).is_empty());
	EXPECT_EQ(ctx->start(AESContext::MODE_CBC_ENCRYPT, key16, iv), OK);
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports[0].message, "AESContext not started. Call 'start' before calling 'update'.");
	EXPECT_EQ(capture.reports[1].message, "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
	EXPECT_EQ(capture.reports[2].message, "AESContext already started. Call 'finish' before starting a new one.");
	EXPECT_EQ(capture.reports[3].message, "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
	EXPECT_EQ(capture.reports[4].message, "AESContext not started. Call 'start' before calling 'update'.");
}

// --- Front ends without a back end ---

TEST(CryptoFrontEndTest, NothingIsCreatedWithoutABackEnd) {
	ErrorCapture capture;
	EXPECT_EQ(Crypto::create(), nullptr);
	EXPECT_EQ(HMACContext::create(), nullptr);
	EXPECT_EQ(CryptoKey::create(), nullptr);
	EXPECT_EQ(X509Certificate::create(), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Crypto is not available when the mbedtls module is disabled.");
	EXPECT_EQ(capture.reports[1].message, "HMACContext is not available when the mbedtls module is disabled.");
	Crypto::load_default_certificates(""); // no hook: nothing happens
}

TEST(CryptoFrontEndTest, TLSOptionsModes) {
	Ref<TLSOptions> client = TLSOptions::client();
	EXPECT_FALSE(client->is_server());
	EXPECT_FALSE(client->is_unsafe_client());
	EXPECT_TRUE(client->get_trusted_ca_chain().is_null());
	EXPECT_EQ(client->get_common_name_override(), String());
	EXPECT_EQ(TLSOptions::client(Ref<X509Certificate>(), "example.org")->get_common_name_override(), String("example.org"));
	Ref<TLSOptions> unsafe = TLSOptions::client_unsafe();
	EXPECT_TRUE(unsafe->is_unsafe_client());
	EXPECT_FALSE(unsafe->is_server());
	EXPECT_EQ(unsafe->get_common_name_override(), String());
	Ref<TLSOptions> server = TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>());
	EXPECT_TRUE(server->is_server());
	EXPECT_FALSE(server->is_unsafe_client());
	EXPECT_TRUE(server->get_trusted_ca_chain().is_null());
}

// A Crypto with only the front end's own operations to test.
class FrontEndOnlyCrypto : public Crypto {
public:
	PackedByteArray generate_random_bytes(int) override { return PackedByteArray(); }
	Ref<CryptoKey> generate_rsa(int) override { return Ref<CryptoKey>(); }
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey>, const String &, const String &, const String &) override { return Ref<X509Certificate>(); }
	PackedByteArray sign(HashingContext::HashType, const PackedByteArray &, Ref<CryptoKey>) override { return PackedByteArray(); }
	bool verify(HashingContext::HashType, const PackedByteArray &, const PackedByteArray &, Ref<CryptoKey>) override { return false; }
	PackedByteArray encrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }
	PackedByteArray decrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }
};

TEST(CryptoFrontEndTest, ConstantTimeCompare) {
	Ref<FrontEndOnlyCrypto> crypto = Ref<FrontEndOnlyCrypto>::instantiate();
	PackedByteArray last_differs = bytes("abcd");
	last_differs.set(3, 'e');
	const struct {
		PackedByteArray a, b;
		bool equal;
	} cases[] = {
		{ PackedByteArray(), PackedByteArray(), true },
		{ bytes("abc"), bytes("abcd"), false },
		{ bytes("abcd"), last_differs, false },
		{ bytes("abcd"), bytes("abcd"), true },
		{ bytes("xbcd"), bytes("abcd"), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(crypto->constant_time_compare(c.a, c.b), c.equal) << hex(c.a) << " " << hex(c.b);
	}
	ErrorCapture capture;
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_SHA256, bytes("k"), bytes("m")).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "HMAC is not available without mbedtls module.");
}

// --- Resource loader and saver ---

TEST(CryptoResourceFormatTest, ExtensionsAndTypes) {
	Ref<ResourceFormatLoaderCrypto> loader = Ref<ResourceFormatLoaderCrypto>::instantiate();
	List<String> exts;
	loader->get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 3);
	EXPECT_EQ(exts.front()->get(), String("crt"));
	EXPECT_EQ(exts.back()->get(), String("pub"));
	const struct {
		const char *path;
		const char *type;
	} cases[] = { { "res://a.crt", "X509Certificate" }, { "res://a.CRT", "X509Certificate" }, { "b.key", "CryptoKey" }, { "c.Pub", "CryptoKey" }, { "d.pem", "" }, { "crt", "" } };
	for (const auto &c : cases) {
		EXPECT_EQ(loader->get_resource_type(c.path), String(c.type)) << c.path;
	}
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_TRUE(loader->handles_type("X509Certificate"));
	EXPECT_FALSE(loader->handles_type("cryptokey"));
	EXPECT_EQ(loader->get_resource_uid("a.key"), -1);
	EXPECT_TRUE(path_has_extension("x.PUB", "pub"));
	EXPECT_FALSE(path_has_extension("x.pub.key", "pub"));
	// No back end: nothing loads.
	Error err = OK;
	EXPECT_TRUE(loader->load("missing.key", "", &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_TRUE(loader->load("missing.pem").is_null());
}

TEST(CryptoResourceFormatTest, SaverRefusesOtherResources) {
	Ref<ResourceFormatSaverCrypto> saver = Ref<ResourceFormatSaverCrypto>::instantiate();
	Ref<Resource> plain = Ref<Resource>::instantiate();
	EXPECT_FALSE(saver->recognize(plain));
	EXPECT_FALSE(saver->recognize(Ref<Resource>()));
	List<String> exts;
	saver->get_recognized_extensions(plain, &exts);
	EXPECT_EQ(exts.size(), 0);
	ErrorCapture capture;
	EXPECT_EQ(saver->save(plain, "a.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(saver->save(Ref<Resource>(), "a.crt"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
}

} // namespace test_crypto_classes