// minizip reading and writing archives through a caller's FileAccess slot.

#include "core/io/zip_io.h"

#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <gtest/gtest.h>

namespace test_zip_io {

class ZipIOTest : public FileSystemTest {};

// An archive written through the slot is a real ZIP file and reads back
// through the slot, entry by entry.
TEST_F(ZipIOTest, ArchivesRoundTripThroughTheSlot) {
	const CharString archive = path("made.zip").utf8();
	const std::string payload(3000, 'v');
	{
		Ref<FileAccess> slot;
		zlib_filefunc_def io = zipio_create_io(&slot);
		zipFile zip = zipOpen2(archive.get_data(), APPEND_STATUS_CREATE, nullptr, &io);
		ASSERT_NE(zip, nullptr);
		ASSERT_TRUE(slot.is_valid());
		ASSERT_EQ(zipOpenNewFileInZip(zip, "dir/entry.txt", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION), ZIP_OK);
		ASSERT_EQ(zipWriteInFileInZip(zip, payload.data(), unsigned(payload.size())), ZIP_OK);
		ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
		ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
		EXPECT_TRUE(slot.is_null()); // closing empties the slot
	}
	const std::string bytes = read("made.zip");
	ASSERT_GE(bytes.size(), 4u);
	EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
	EXPECT_LT(bytes.size(), payload.size()); // deflated, not stored

	Ref<FileAccess> slot;
	zlib_filefunc_def io = zipio_create_io(&slot);
	unzFile unz = unzOpen2(archive.get_data(), &io);
	ASSERT_NE(unz, nullptr);
	ASSERT_EQ(unzLocateFile(unz, "dir/entry.txt", 1), UNZ_OK);
	ASSERT_EQ(unzOpenCurrentFile(unz), UNZ_OK);
	std::string out(payload.size() + 10, '\0');
	const int got = unzReadCurrentFile(unz, out.data(), unsigned(out.size()));
	ASSERT_EQ(got, int(payload.size()));
	out.resize(got);
	EXPECT_EQ(out, payload);
	unzCloseCurrentFile(unz);
	unzClose(unz);
}

// Without a slot, or with an empty one, every member reports and answers
// neutrally; a name that cannot be opened gives no handle and no report.
TEST_F(ZipIOTest, MissingOrEmptySlotsAreReported) {
	char buffer[4] = {};
	{
		ErrorCapture capture;
		EXPECT_EQ(zipio_open(nullptr, "x", ZLIB_FILEFUNC_MODE_READ), nullptr);
		EXPECT_EQ(zipio_read(nullptr, nullptr, buffer, 4), 0u);
		EXPECT_EQ(zipio_testerror(nullptr, nullptr), 1);
		ASSERT_EQ(capture.count(), 3u);
		EXPECT_EQ(capture.reports[0].error, "Parameter \"fa\" is null.");
	}
	Ref<FileAccess> slot;
	{
		ErrorCapture capture;
		EXPECT_EQ(zipio_write(&slot, &slot, buffer, 4), 0u);
		EXPECT_EQ(zipio_tell(&slot, &slot), 0);
		EXPECT_EQ(zipio_seek(&slot, &slot, 2, ZLIB_FILEFUNC_SEEK_SET), 0);
		EXPECT_EQ(zipio_close(&slot, &slot), 0);
		EXPECT_EQ(zipio_testerror(&slot, &slot), 0);
		ASSERT_EQ(capture.count(), 5u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"fa->is_null()\" is true. Returning: 0");
	}
	{
		ErrorCapture capture;
		const CharString missing = path("absent.zip").utf8();
		EXPECT_EQ(zipio_open(&slot, missing.get_data(), ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING), nullptr);
		EXPECT_TRUE(slot.is_null());
	}
	{
		ErrorCapture capture;
		zipio_free(nullptr, nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Parameter \"p_ptr\" is null.");
	}
	uint8_t *block = static_cast<uint8_t *>(zipio_alloc(nullptr, 3, 5));
	ASSERT_NE(block, nullptr);
	for (int i = 0; i < 15; i++) {
		EXPECT_EQ(block[i], 0) << i;
	}
	zipio_free(nullptr, block);
}

} // namespace test_zip_io
