// The compression service: round trips in every mode that compresses,
// FastLZ's short-input padding, buffer bounds, Brotli decoding, the growing
// decoder's limits and the reports of refused calls.

#include "core/io/compression.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_compression {

typedef std::vector<uint8_t> Bytes;

// Text-like data: repeats (so it compresses) with some variation.
Bytes sample_bytes(size_t p_size) {
	Bytes bytes(p_size);
	for (size_t i = 0; i < p_size; i++) {
		bytes[i] = uint8_t("Vantor compresses"[i % 17] + (i / 4096) % 3);
	}
	return bytes;
}

Bytes compress(const Bytes &p_src, Compression::Mode p_mode) {
	const int64_t bound = Compression::get_max_compressed_buffer_size(int64_t(p_src.size()), p_mode);
	EXPECT_GT(bound, 0);
	Bytes out(size_t(MAX(bound, int64_t(0))));
	const int64_t written = Compression::compress(out.data(), p_src.data(), int64_t(p_src.size()), p_mode);
	EXPECT_GT(written, 0);
	EXPECT_LE(written, bound);
	out.resize(size_t(MAX(written, int64_t(0))));
	return out;
}

// Decompressed into a buffer of p_capacity; empty after a failure.
Bytes decompress(const Bytes &p_src, int64_t p_capacity, Compression::Mode p_mode, int64_t *r_result = nullptr) {
	Bytes out(static_cast<size_t>(p_capacity));
	const int64_t result = Compression::decompress(out.data(), p_capacity, p_src.data(), int64_t(p_src.size()), p_mode);
	if (r_result) {
		*r_result = result;
	}
	out.resize(size_t(MAX(result, int64_t(0))));
	return out;
}

// Brotli stream of "Vantor compresses Vantor compresses Vantor." made by
// the Brotli encoder at quality 5.
const Bytes BROTLI_TEXT = {0x1b, 0x2a, 0x00, 0x00, 0xc4, 0x6d, 0x6c, 0x5d, 0xc7, 0xf2, 0x4d, 0x7f, 0x44, 0xb3, 0x84, 0x2a, 0x15, 0xe1, 0x66, 0xa0, 0xa2, 0xb0, 0x51, 0xcc, 0x7b, 0x91, 0xee, 0x3f, 0xd5, 0x41, 0x11};
const std::string BROTLI_TEXT_PLAIN = "Vantor compresses Vantor compresses Vantor.";
// 40000 bytes of the digits 0 to 9 repeated: more than two growth chunks.
const Bytes BROTLI_DIGITS = {0x1b, 0x3f, 0x9c, 0x00, 0xc4, 0x0d, 0xc6, 0xe6, 0x25, 0x8d, 0x38, 0x30, 0x14, 0xe0, 0x27, 0x01, 0x40, 0x39, 0x9d, 0xbd, 0x07};

const Compression::Mode COMPRESSING_MODES[] = {Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP};

TEST(CompressionTest, EveryCompressingModeRoundTripsSmallAndLargeInputs) {
	// 65535 and 65536 straddle FastLZ's switch from level 1 to level 2.
	for (size_t size : {size_t(1), size_t(100), size_t(65535), size_t(65536), size_t(300000)}) {
		const Bytes src = sample_bytes(size);
		for (Compression::Mode mode : COMPRESSING_MODES) {
			ErrorCapture capture;
			const Bytes packed = compress(src, mode);
			EXPECT_EQ(decompress(packed, int64_t(size), mode), src) << "mode " << mode << ", " << size << " bytes";
			EXPECT_EQ(capture.count(), 0u);
		}
	}
}

TEST(CompressionTest, FastLZLevelIsChosenBySizeAndRecordedInTheStream) {
	// The level sits in the top three bits of the first byte (0: level 1).
	EXPECT_EQ(compress(sample_bytes(65535), Compression::MODE_FASTLZ)[0] >> 5, 0);
	EXPECT_EQ(compress(sample_bytes(65536), Compression::MODE_FASTLZ)[0] >> 5, 1);
}

TEST(CompressionTest, FastLZPadsShortInputsToSixteenBytes) {
	const Bytes five = {1, 2, 3, 4, 5};
	const Bytes packed = compress(five, Compression::MODE_FASTLZ);
	Bytes padded = five;
	padded.resize(16, 0);
	EXPECT_EQ(decompress(packed, 100, Compression::MODE_FASTLZ), padded);
	// A capacity below 16 decodes through scratch room and copies exactly.
	EXPECT_EQ(decompress(packed, 5, Compression::MODE_FASTLZ), five);
	EXPECT_EQ(decompress(packed, 3, Compression::MODE_FASTLZ), Bytes({1, 2, 3}));
	// Nothing at all compresses as sixteen zeros.
	EXPECT_EQ(decompress(compress(Bytes(), Compression::MODE_FASTLZ), 16, Compression::MODE_FASTLZ), Bytes(16, 0));
}

TEST(CompressionTest, MaximumCompressedSizes) {
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(0, Compression::MODE_FASTLZ), 66);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(1000, Compression::MODE_FASTLZ), 1060);
	// Six percent of sizes near the limit is computed without int overflow.
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(2000000000, Compression::MODE_FASTLZ), 2120000000);
	EXPECT_GT(Compression::get_max_compressed_buffer_size(1000, Compression::MODE_DEFLATE), 1000);
	EXPECT_GT(Compression::get_max_compressed_buffer_size(1000, Compression::MODE_GZIP), Compression::get_max_compressed_buffer_size(1000, Compression::MODE_DEFLATE));
	EXPECT_GT(Compression::get_max_compressed_buffer_size(1000, Compression::MODE_ZSTD), 1000);
}

TEST(CompressionTest, RefusedModesAndSizesReportAndFail) {
	struct Case {
		const char *what;
		int64_t result;
		std::string error, message;
	};
	uint8_t buffer[128] = {};
	const char *brotli_message = "Only brotli decompression is supported.";
	ErrorCapture capture;
	const std::vector<Case> cases = {
	    {"compress brotli", Compression::compress(buffer, buffer, 16, Compression::MODE_BROTLI), "Method/function failed. Returning: -1", brotli_message},
	    {"bound brotli", Compression::get_max_compressed_buffer_size(16, Compression::MODE_BROTLI), "Method/function failed. Returning: -1", brotli_message},
	    {"compress mode 7", Compression::compress(buffer, buffer, 16, Compression::Mode(7)), "Method/function failed. Returning: -1", ""},
	    {"compress negative size", Compression::compress(buffer, buffer, -1, Compression::MODE_DEFLATE), "Condition \"p_src_size < 0\" is true. Returning: -1", ""},
	    {"decompress negative capacity", Compression::decompress(buffer, -1, buffer, 16, Compression::MODE_ZSTD), "Condition \"p_dst_max_size < 0 || p_src_size < 0\" is true. Returning: -1", ""},
	    {"decompress mode 7", Compression::decompress(buffer, 16, buffer, 16, Compression::Mode(7)), "Method/function failed. Returning: -1", ""},
	    {"bound 2 GiB fastlz", Compression::get_max_compressed_buffer_size(int64_t(1) << 31, Compression::MODE_FASTLZ), "Condition \"p_src_size > 2147483647\" is true. Returning: -1", "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."},
	    {"bound 2 GiB gzip", Compression::get_max_compressed_buffer_size(int64_t(1) << 31, Compression::MODE_GZIP), "Condition \"p_src_size > 2147483647\" is true. Returning: -1", "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."},
	    {"decompress 2 GiB deflate", Compression::decompress(buffer, int64_t(1) << 31, buffer, 16, Compression::MODE_DEFLATE), "Condition \"p_dst_max_size > 2147483647\" is true. Returning: -1", "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."},
	};
	ASSERT_EQ(capture.reports.size(), cases.size());
	for (size_t i = 0; i < cases.size(); i++) {
		EXPECT_EQ(cases[i].result, -1) << cases[i].what;
		EXPECT_EQ(capture.reports[i].error, cases[i].error) << cases[i].what;
		EXPECT_EQ(capture.reports[i].message, cases[i].message) << cases[i].what;
	}
}

TEST(CompressionTest, ZlibStreamsMustEndWithinTheCapacityAndMatchTheirWrapper) {
	const Bytes src = sample_bytes(5000);
	const Bytes deflate = compress(src, Compression::MODE_DEFLATE);
	const Bytes gzip = compress(src, Compression::MODE_GZIP);
	ASSERT_NE(deflate, gzip);
	ErrorCapture capture;
	int64_t result = 0;
	// Too small: the stream does not end.
	EXPECT_TRUE(decompress(deflate, 4999, Compression::MODE_DEFLATE, &result).empty());
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(decompress(deflate, 5000, Compression::MODE_GZIP, &result).empty());
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(decompress(gzip, 5000, Compression::MODE_DEFLATE, &result).empty());
	EXPECT_EQ(result, -1);
	EXPECT_EQ(capture.errors(), std::vector<std::string>(3, "Condition \"err != 1\" is true. Returning: -1"));
}

TEST(CompressionTest, BrotliDecodesButACorruptStreamFails) {
	ErrorCapture capture;
	const Bytes text = decompress(BROTLI_TEXT, 100, Compression::MODE_BROTLI);
	EXPECT_EQ(std::string(text.begin(), text.end()), BROTLI_TEXT_PLAIN);
	EXPECT_EQ(capture.count(), 0u);

	int64_t result = 0;
	EXPECT_TRUE(decompress(BROTLI_TEXT, 10, Compression::MODE_BROTLI, &result).empty());
	EXPECT_EQ(result, -1);
	EXPECT_EQ(capture.errors(), std::vector<std::string>({"Condition \"res != BROTLI_DECODER_RESULT_SUCCESS\" is true. Returning: -1"}));
}

TEST(CompressionTest, DynamicDecodingGrowsToTheExactSizeWithinItsLimit) {
	const Bytes src = sample_bytes(40000);
	Bytes digits(40000);
	for (size_t i = 0; i < digits.size(); i++) {
		digits[i] = uint8_t('0' + i % 10);
	}
	struct Stream {
		Bytes packed;
		Bytes plain;
		Compression::Mode mode;
	};
	const std::vector<Stream> streams = {
	    {compress(src, Compression::MODE_DEFLATE), src, Compression::MODE_DEFLATE},
	    {compress(src, Compression::MODE_GZIP), src, Compression::MODE_GZIP},
	    {BROTLI_DIGITS, digits, Compression::MODE_BROTLI},
	};
	for (const Stream &s : streams) {
		const int64_t size = int64_t(s.plain.size());
		for (int64_t limit : {int64_t(-1), size}) {
			ErrorCapture capture;
			Vector<uint8_t> out;
			EXPECT_EQ(Compression::decompress_dynamic(&out, limit, s.packed.data(), int64_t(s.packed.size()), s.mode), 0) << "mode " << s.mode;
			EXPECT_EQ(to_std(out), s.plain) << "mode " << s.mode;
			EXPECT_EQ(capture.count(), 0u);
		}
		for (int64_t limit : {int64_t(0), size - 1}) {
			Vector<uint8_t> out = {7};
			EXPECT_EQ(Compression::decompress_dynamic(&out, limit, s.packed.data(), int64_t(s.packed.size()), s.mode), -5) << "mode " << s.mode << " limit " << limit;
			EXPECT_TRUE(out.is_empty());
		}
	}
}

TEST(CompressionTest, DynamicDecodingRefusesOtherModesEmptySourcesAndBadStreams) {
	const Bytes deflate = compress(sample_bytes(1000), Compression::MODE_DEFLATE);
	Vector<uint8_t> out;
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, deflate.data(), int64_t(deflate.size()), Compression::MODE_FASTLZ), -1);
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, deflate.data(), int64_t(deflate.size()), Compression::MODE_ZSTD), -1);
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, deflate.data(), 0, Compression::MODE_DEFLATE), -3);
		EXPECT_EQ(capture.errors(), std::vector<std::string>({
		                                "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)",
		                                "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)",
		                                "Condition \"p_src_size <= 0\" is true. Returning: (-3)",
		                            }));
	}
	{
		// The wrong wrapper is a data error, with zlib's text as a warning.
		ErrorCapture capture;
		out = {1, 2};
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, deflate.data(), int64_t(deflate.size()), Compression::MODE_GZIP), -3);
		EXPECT_TRUE(out.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));
	}
	{
		// Streams cut short end the loop instead of growing forever.
		ErrorCapture capture;
		EXPECT_NE(Compression::decompress_dynamic(&out, -1, deflate.data(), int64_t(deflate.size()) / 2, Compression::MODE_DEFLATE), 0);
		EXPECT_TRUE(out.is_empty());
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, BROTLI_TEXT.data(), int64_t(BROTLI_TEXT.size()) - 5, Compression::MODE_BROTLI), -3);
		EXPECT_TRUE(out.is_empty());
	}
}

TEST(CompressionTest, ZstdFollowsItsTuningAcrossCalls) {
	const Bytes src = sample_bytes(20000);
	const bool ldm = Compression::zstd_long_distance_matching;
	const int window = Compression::zstd_window_log_size;
	Compression::zstd_long_distance_matching = true;
	Compression::zstd_window_log_size = 20;
	const Bytes packed = compress(src, Compression::MODE_ZSTD);
	EXPECT_EQ(decompress(packed, int64_t(src.size()), Compression::MODE_ZSTD), src);
	Compression::zstd_long_distance_matching = ldm;
	Compression::zstd_window_log_size = window;
	EXPECT_EQ(decompress(packed, int64_t(src.size()), Compression::MODE_ZSTD), src);
	// A capacity too small is zstd's error, turned into the -1 callers test for.
	ErrorCapture capture;
	int64_t result = 0;
	EXPECT_TRUE(decompress(packed, 100, Compression::MODE_ZSTD, &result).empty());
	EXPECT_EQ(result, -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Zstandard decompression failed: Destination buffer is too small.");
}

TEST(CompressionTest, DamagedStreamsFailWithMinusOneInEveryMode) {
	const Bytes text = sample_bytes(3000);
	const Bytes five = sample_bytes(5);
	struct Case {
		const char *what;
		Compression::Mode mode;
		Bytes stream;
		int64_t capacity;
	};
	auto cut = [](Bytes p_stream, size_t p_keep) {
		p_stream.resize(p_keep);
		return p_stream;
	};
	auto spoil = [](Bytes p_stream, size_t p_from) {
		for (size_t i = p_from; i < p_stream.size(); i++) {
			p_stream[i] = 0xFF;
		}
		return p_stream;
	};
	const Bytes fastlz = compress(text, Compression::MODE_FASTLZ);
	const Bytes fastlz_five = compress(five, Compression::MODE_FASTLZ);
	const Bytes zstd = compress(text, Compression::MODE_ZSTD);
	const Bytes deflate = compress(text, Compression::MODE_DEFLATE);
	const Bytes gzip = compress(text, Compression::MODE_GZIP);
	const Case cases[] = {
		// FastLZ answers 0 for these; below 16 bytes that was taken as success.
		{ "fastlz cut", Compression::MODE_FASTLZ, cut(fastlz, fastlz.size() / 2), 3000 },
		{ "fastlz short output cut", Compression::MODE_FASTLZ, cut(fastlz_five, 4), 5 },
		{ "fastlz unknown level", Compression::MODE_FASTLZ, Bytes(20, 0xFF), 5 },
		// zstd's own error codes are other negative numbers.
		{ "zstd cut", Compression::MODE_ZSTD, cut(zstd, zstd.size() / 2), 3000 },
		{ "zstd garbage", Compression::MODE_ZSTD, spoil(zstd, 4), 3000 },
		{ "deflate cut", Compression::MODE_DEFLATE, cut(deflate, deflate.size() / 2), 3000 },
		{ "gzip cut", Compression::MODE_GZIP, cut(gzip, gzip.size() - 4), 3000 },
		{ "brotli cut", Compression::MODE_BROTLI, cut(BROTLI_TEXT, BROTLI_TEXT.size() - 5), 100 },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		int64_t result = 0;
		decompress(c.stream, c.capacity, c.mode, &result);
		EXPECT_EQ(result, -1) << c.what;
		EXPECT_GE(capture.count(), 1u) << c.what;
	}
}

TEST(CompressionTest, EmptyStreamsDecodeIntoNoRoom) {
	for (Compression::Mode mode : COMPRESSING_MODES) {
		const int64_t bound = Compression::get_max_compressed_buffer_size(0, mode);
		Bytes stream(size_t(MAX(bound, int64_t(1))));
		const int64_t size = Compression::compress(stream.data(), nullptr, 0, mode);
		ASSERT_GT(size, 0) << mode;
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress(nullptr, 0, stream.data(), size, mode), 0) << mode;
		EXPECT_EQ(capture.count(), 0u) << mode;
	}
}

} // namespace test_compression
