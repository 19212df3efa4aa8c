#include "core/crypto/crypto_core.h"
#include "core/string/ustring.h"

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
