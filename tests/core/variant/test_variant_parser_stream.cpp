#include "core/variant/variant_parser.h"

#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

namespace test_variant_parser_stream {

using namespace variant_parser_test;

// Records the counts asked of the source and delivered by it.
struct CountingStringStream : public VariantParser::StreamString {
	std::vector<uint32_t> delivered;

	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
		const uint32_t count = StreamString::_read_buffer(p_buffer, p_num_chars);
		delivered.push_back(count);
		return count;
	}
};

TEST(VariantParserStreamTest, EmptyStringEndsAtFirstRead) {
	for (bool read_ahead : {true, false}) {
		VariantParser::StreamString stream;
		stream.read_ahead = read_ahead;
		EXPECT_EQ(stream.read_char(), U'\0');
		EXPECT_TRUE(stream.ended);
		EXPECT_TRUE(stream.at_end());
	}
}

TEST(VariantParserStreamTest, LongStringRefillsInChunksUntilEmpty) {
	CountingStringStream stream;
	String text;
	for (int i = 0; i < 5000; i++) {
		text += char32_t('a' + i % 26);
	}
	stream.text = text;
	for (int i = 0; i < 5000; i++) {
		ASSERT_EQ(stream.read_char(), char32_t('a' + i % 26)) << i;
	}
	EXPECT_FALSE(stream.at_end());
	EXPECT_EQ(stream.read_char(), U'\0');
	EXPECT_TRUE(stream.at_end());
	EXPECT_EQ(stream.delivered, (std::vector<uint32_t>{2048, 2048, 904, 0}));
	// Past the end every read gives 0 again.
	EXPECT_EQ(stream.read_char(), U'\0');
	EXPECT_TRUE(stream.ended);
}

TEST(VariantParserStreamTest, WithoutReadAheadTheLastCharacterComesBeforeTheEnd) {
	// One character per refill; the end test asks the source, which turns
	// true only once a read has gone past the end.
	for (bool from_file : {false, true}) {
		TestStream source("ab", from_file, false);
		VariantParser::Stream *stream = source.get();
		EXPECT_EQ(stream->read_char(), U'a');
		EXPECT_FALSE(stream->at_end());
		EXPECT_EQ(stream->read_char(), U'b');
		EXPECT_FALSE(stream->at_end()) << from_file;
		EXPECT_EQ(stream->read_char(), U'\0');
		EXPECT_TRUE(stream->at_end()) << from_file;
		EXPECT_EQ(stream->read_char(), U'\0');
		EXPECT_TRUE(stream->at_end());
	}
}

TEST(VariantParserStreamTest, FileStreamHandsOutBytesStringStreamCodePoints) {
	TestStream file("\xC3\xA9", true);
	EXPECT_TRUE(file.get()->has_utf8_bytes());
	EXPECT_EQ(file.get()->read_char(), char32_t(195));
	EXPECT_EQ(file.get()->read_char(), char32_t(169));
	EXPECT_EQ(file.get()->read_char(), U'\0');

	TestStream text("\xC3\xA9", false);
	EXPECT_FALSE(text.get()->has_utf8_bytes());
	EXPECT_EQ(text.get()->read_char(), char32_t(0xE9));
	EXPECT_EQ(text.get()->read_char(), U'\0');
}

TEST(VariantParserStreamTest, FileStreamServesLargeRequestsInChunks) {
	std::string bytes(5000, 'x');
	bytes[4999] = 'y';
	VariantParser::StreamFile stream;
	stream.file = memory_file(bytes);
	std::vector<char32_t> buffer(6000, 0);
	EXPECT_EQ(stream._read_buffer(buffer.data(), 6000), 5000u);
	EXPECT_EQ(buffer[0], U'x');
	EXPECT_EQ(buffer[4999], U'y');
	EXPECT_TRUE(stream._at_end());
}

TEST(VariantParserStreamTest, ZeroCountAndMissingBufferAreRefused) {
	VariantParser::StreamString stream;
	stream.text = "abc";
	char32_t buffer[4] = {};
	ErrorCapture capture;
	EXPECT_EQ(stream._read_buffer(buffer, 0), 0u);
	EXPECT_EQ(stream._read_buffer(nullptr, 2), 0u);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!p_num_chars\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"p_buffer\" is null.");
	// Nothing was consumed.
	EXPECT_EQ(stream.read_char(), U'a');
}

TEST(VariantParserStreamTest, FailingFileReadEndsTheInput) {
	struct BrokenFile : public MemoryFile {
		int64_t get_buffer(uint8_t *, uint64_t) const override { return -1; }
	};
	VariantParser::StreamFile stream;
	stream.file = Ref<FileAccess>(memnew(BrokenFile));
	ErrorCapture capture;
	EXPECT_EQ(stream.read_char(), U'\0');
	EXPECT_TRUE(stream.at_end());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"num_read == 0xffffffffffffffffULL\" is true. Returning: 0");
}

TEST(VariantParserStreamTest, StringStreamCopyHoldsTheTextAlive) {
	String text = "xyz";
	VariantParser::StreamString stream;
	stream.text = text;
	text = String();
	EXPECT_EQ(stream.read_char(), U'x');
}

} // namespace test_variant_parser_stream
