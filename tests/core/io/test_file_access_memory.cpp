// A file over a caller's buffer: bounded reads, writes and seeks, and the
// neutral answers for everything a buffer has no notion of.

#include "core/io/file_access_memory.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace test_file_access_memory {

struct MemoryFileTest : ::testing::Test {
	uint8_t bytes[10] = { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9' };
	Ref<FileAccessMemory> file = Ref<FileAccessMemory>(memnew(FileAccessMemory));

	void SetUp() override { ASSERT_EQ(file->open_custom(bytes, sizeof(bytes)), OK); }
	std::string text() const { return std::string(reinterpret_cast<const char *>(bytes), sizeof(bytes)); }
};

TEST_F(MemoryFileTest, ReadsToTheEndThenWarnsOnShortReads) {
	EXPECT_EQ(file->get_length(), 10u);
	EXPECT_FALSE(file->eof_reached());
	EXPECT_EQ(file->get_error(), OK);
	uint8_t out[16] = {};
	EXPECT_EQ(file->get_buffer(out, 10), 10);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 10), "0123456789");
	EXPECT_TRUE(file->eof_reached());
	EXPECT_EQ(file->get_error(), ERR_FILE_EOF);

	ErrorCapture capture;
	EXPECT_EQ(file->get_buffer(out, 4), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Reading less data than requested");
	EXPECT_EQ(file->get_position(), 10u);
}

// A length taken from a file's own size field may be far beyond its bytes:
// the read gives what is there without making room for the claim first.
TEST_F(MemoryFileTest, AHugeRequestedLengthReadsWhatIsThere) {
	ErrorCapture capture;
	const PackedByteArray got = file->get_buffer(int64_t(1) << 40);
	ASSERT_EQ(got.size(), 10);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(got.ptr()), 10), "0123456789");
	EXPECT_TRUE(file->eof_reached());
}

TEST_F(MemoryFileTest, SeeksStayInsideTheBuffer) {
	struct Case {
		bool from_end;
		int64_t target;
		uint64_t position; // afterwards
		std::string error; // empty: accepted
	};
	const Case cases[] = {
		{ false, 10, 10, "" },
		{ false, 11, 4, "Condition \"p_position > length\" is true." },
		{ true, -3, 7, "" },
		{ true, -11, 4, "Condition \"(int64_t)length + p_position < 0\" is true." },
		{ true, 1, 4, "Condition \"p_position > length\" is true." },
		{ true, 0, 10, "" },
	};
	for (const Case &c : cases) {
		file->seek(4);
		ErrorCapture capture;
		if (c.from_end) {
			file->seek_end(c.target);
		} else {
			file->seek(uint64_t(c.target));
		}
		EXPECT_EQ(file->get_position(), c.position) << c.target;
		if (c.error.empty()) {
			EXPECT_EQ(capture.count(), 0u) << c.target;
		} else {
			ASSERT_EQ(capture.count(), 1u) << c.target;
			EXPECT_EQ(capture.reports[0].error, c.error) << c.target;
		}
	}
	file->seek(10);
	EXPECT_TRUE(file->eof_reached());
}

TEST_F(MemoryFileTest, WritesStopAtTheEndOfTheBuffer) {
	file->seek(8);
	ErrorCapture capture;
	const uint8_t src[5] = { 'a', 'b', 'c', 'd', 'e' };
	EXPECT_FALSE(file->store_buffer(src, 5));
	EXPECT_EQ(text(), "01234567ab");
	EXPECT_EQ(file->get_position(), 10u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"write < p_length\" is true. Returning: false");
	EXPECT_EQ(capture.reports[0].message, "Writing less data than requested.");
}

TEST_F(MemoryFileTest, TypedAccessWorksOnTopAndCloseKeepsTheBuffer) {
	file->seek(2);
	EXPECT_TRUE(file->store_32(0x64636261));
	file->close();
	EXPECT_TRUE(file->is_open());
	file->seek(0);
	EXPECT_EQ(file->get_16(), uint16_t('0' | '1' << 8));
	EXPECT_EQ(file->get_32(), 0x64636261u);
	EXPECT_EQ(text(), "01abcd6789");
}

TEST(MemoryFileNeutralTest, AnUnpointedFileRefusesEverything) {
	Ref<FileAccessMemory> file = Ref<FileAccessMemory>(memnew(FileAccessMemory));
	ErrorCapture capture;
	EXPECT_FALSE(file->is_open());
	EXPECT_EQ(file->get_length(), 0u);
	const uint8_t src[3] = { 1, 2, 3 };
	EXPECT_FALSE(file->store_buffer(src, 3));
	uint8_t dst[3];
	EXPECT_EQ(file->get_buffer(dst, 3), -1);
	EXPECT_EQ(file->open_internal("mem://x", FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.errors(), std::vector<std::string>({ "Parameter \"data\" is null.", "Condition \"write < p_length\" is true. Returning: false", "Parameter \"data\" is null.", "Parameter \"files\" is null." }));

	EXPECT_FALSE(file->_file_exists("x"));
	EXPECT_EQ(file->resize(4), ERR_UNAVAILABLE);
	EXPECT_EQ(file->_get_size("x"), -1);
	EXPECT_EQ(file->_get_modified_time("x"), 0u);
	EXPECT_EQ(file->_set_unix_permissions("x", 0644), FAILED);
	EXPECT_EQ(file->_set_hidden_attribute("x", true), ERR_UNAVAILABLE);
	EXPECT_EQ(file->_set_read_only_attribute("x", true), ERR_UNAVAILABLE);
}

} // namespace test_file_access_memory
