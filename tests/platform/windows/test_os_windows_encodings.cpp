#include "platform/windows/os_windows.h"

#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_os_windows_encodings {

using windows_test_environment::os;
using windows_test_environment::run;

static std::string hex(const PackedByteArray &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (int i = 0; i < p_bytes.size(); i++) {
		out += digits[p_bytes[i] >> 4];
		out += digits[p_bytes[i] & 15];
	}
	return out;
}

static PackedByteArray from_hex(const std::string &p_hex) {
	PackedByteArray bytes;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		bytes.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return bytes;
}

TEST(OSWindowsEncodingsTest, CodePagesAgreeWithPythonCodecs) {
	struct Case {
		const char *encoding;
		const char *codec;
		const char *text;
	};
	const Case cases[] = {
	    {"windows-1252", "cp1252", "café €"},
	    {"SHIFT_JIS", "shift_jis", "日本語テキスト"},
	    {"euc-jp", "euc_jp", "日本語"},
	    {"GB2312", "gbk", "中文字"},
	    {"big5", "big5", "中文字"},
	    {"IBM437", "cp437", "é░▓"},
	    {"koi8-r", "koi8_r", "Привет"},
	    {"ISO-2022-JP", "iso2022_jp", "日本"},
	    {"utf-8", "utf-8", "ü€😀"},
	};
	for (const Case &c : cases) {
		const std::string expected = run(std::string("python3 -c \"import sys; print(sys.argv[1].encode('") + c.codec + "').hex(), end='')\" '" + c.text + "'");
		ASSERT_FALSE(expected.empty()) << c.codec;
		const PackedByteArray bytes = os->string_to_multibyte(c.encoding, String::utf8(c.text));
		EXPECT_EQ(hex(bytes), expected + "00") << c.encoding; // the terminating NUL comes along
		EXPECT_EQ(u8(os->multibyte_to_string(c.encoding, from_hex(expected))), c.text) << c.encoding;
	}
}

TEST(OSWindowsEncodingsTest, NamesAndFailures) {
	EXPECT_EQ(os->get_encoding_count(), 153);
	EXPECT_TRUE(os->has_encoding("ebcdic-cn-ext"));
	EXPECT_TRUE(os->has_encoding(""));
	EXPECT_EQ(hex(os->string_to_multibyte("UTF-8", "abc")), "61626300");
	EXPECT_EQ(hex(os->string_to_multibyte("", "abc")), "61626300"); // the ANSI page is UTF-8 here

	ErrorCapture capture;
	EXPECT_TRUE(os->string_to_multibyte("no-such-encoding", "abc").is_empty());
	EXPECT_EQ(u8(os->multibyte_to_string("UTF-8", PackedByteArray())), "");
	EXPECT_TRUE(os->string_to_multibyte("windows-1252", String::utf8("日本")).is_empty());
	ASSERT_EQ(capture.reports.size(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"encoding\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Conversion failed: Unknown encoding");
	EXPECT_EQ(capture.reports[1].error, "Method/function failed. Returning: String()");
	EXPECT_EQ(capture.reports[1].message, "Conversion failed: Error 87: The parameter is incorrect.");
	EXPECT_EQ(capture.reports[2].error, "Method/function failed. Returning: PackedByteArray()");
	EXPECT_EQ(capture.reports[2].message.rfind("Conversion failed: Error 1113: ", 0), 0u);
}

} // namespace test_os_windows_encodings
