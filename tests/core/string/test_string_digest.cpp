#include "core/string/ustring.h"

#include "tests/core/string/unicode_error_capture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string digest_text(const String &p_str) {
	return p_str.utf8().get_data();
}

std::vector<uint8_t> byte_list(const Vector<uint8_t> &p_vec) {
	return std::vector<uint8_t>(p_vec.ptr(), p_vec.ptr() + p_vec.size());
}

} // namespace

TEST(StringDigestTest, DigestsMatchPublishedValues) {
	struct Case {
		String text;
		const char *md5;
		const char *sha1;
		const char *sha256;
	} cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// Two 64-byte blocks after padding.
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
		// Hashed as the UTF-8 bytes C3 A9, not the Latin-1 byte E9.
		{ String::utf8("\xc3\xa9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f", "bf15be717ac1b080b4f1c456692825891ff5073d", "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(digest_text(c.text.md5_text()), c.md5) << digest_text(c.text);
		EXPECT_EQ(digest_text(c.text.sha1_text()), c.sha1) << digest_text(c.text);
		EXPECT_EQ(digest_text(c.text.sha256_text()), c.sha256) << digest_text(c.text);
		// The buffers hold the same digests as bytes.
		EXPECT_EQ(byte_list(c.text.md5_buffer()), byte_list(String(c.md5).hex_decode()));
		EXPECT_EQ(byte_list(c.text.sha1_buffer()), byte_list(String(c.sha1).hex_decode()));
		EXPECT_EQ(byte_list(c.text.sha256_buffer()), byte_list(String(c.sha256).hex_decode()));
	}
}

TEST(StringDigestTest, UnencodableCodePointsHashAsTheirReplacementBytes) {
	UnicodeErrorCapture capture;
	const char32_t bad[] = { 'a', 0x80000000u, 0 };
	String with_bad;
	with_bad.resize(3);
	memcpy(with_bad.ptrw(), bad, sizeof(bad));
	// utf8() writes EF BF BD for a value it cannot carry.
	EXPECT_EQ(with_bad.md5_text(), String::utf8("a\xef\xbf\xbd").md5_text());
	EXPECT_FALSE(capture.lines().empty()); // the encoder reports the value
}

TEST(StringDigestTest, Md5OfRawDigestAndHexEncoding) {
	const uint8_t digest[16] = { 0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72 };
	EXPECT_EQ(digest_text(String::md5(digest)), "900150983cd24fb0d6963f7d28e17f72");
	const uint8_t some[] = { 0x00, 0x7F, 0xFF };
	EXPECT_EQ(digest_text(String::hex_encode_buffer(some, 3)), "007fff");
	EXPECT_TRUE(String::hex_encode_buffer(some, 0).is_empty());
}

TEST(StringDigestTest, HexDecodeReadsPairsOfEitherCase) {
	struct Case {
		const char *text;
		std::vector<uint8_t> expected;
	} cases[] = {
		{ "0aFf", { 0x0A, 0xFF } },
		{ "", {} },
		{ "00", { 0x00 } },
		{ "DEADbeef", { 0xDE, 0xAD, 0xBE, 0xEF } },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(byte_list(String(c.text).hex_decode()), c.expected) << c.text;
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringDigestTest, HexDecodeErrorsGiveNothing) {
	ErrorCapture capture;
	EXPECT_TRUE(String("abc").hex_decode().is_empty());
	EXPECT_TRUE(String("0g").hex_decode().is_empty());
	EXPECT_TRUE(String("aaaaX1").hex_decode().is_empty());
	ASSERT_EQ(capture.reports.size(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"length() % 2 != 0\" is true. Returning: Vector<uint8_t>()");
	EXPECT_EQ(capture.reports[0].message, "Hexadecimal string of uneven length.");
	EXPECT_EQ(capture.reports[1].error, "Method/function failed. Returning: Vector<uint8_t>()");
	EXPECT_EQ(capture.reports[1].message, "Invalid hexadecimal character \"g\" at index 1.");
	EXPECT_EQ(capture.reports[2].message, "Invalid hexadecimal character \"X\" at index 4.");
}
