#include "modules/zip/zip_entry_lookup.h"

#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <string>
#include <vector>

namespace test_zip_entry_lookup {

class ZipEntryLookupTest : public ::testing::Test {
protected:
	std::string archive_path;
	unzFile archive = nullptr;
	const std::string long_exact = std::string(16384 - 4, 'a') + ".txt";
	const std::string long_over = std::string(16385 - 4, 'b') + ".txt";

	void SetUp() override {
		archive_path = "/tmp/vantor_zip_lookup_" + std::to_string(getpid()) + ".zip";
		zipFile zf = zipOpen64(archive_path.c_str(), APPEND_STATUS_CREATE);
		ASSERT_NE(zf, nullptr);
		for (const std::string &name : std::vector<std::string>{"Dir/UPPER.txt", "n\xc3\xafve.txt", long_exact, long_over}) {
			ASSERT_EQ(zipOpenNewFileInZip64(zf, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), ZIP_OK);
			ASSERT_EQ(zipWriteInFileInZip(zf, "x", 1), ZIP_OK);
			ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
		}
		ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
		archive = unzOpen64(archive_path.c_str());
		ASSERT_NE(archive, nullptr);
	}
	void TearDown() override {
		if (archive) {
			unzClose(archive);
		}
		unlink(archive_path.c_str());
	}
	String current_path() {
		unz_file_info64 info;
		String path;
		EXPECT_EQ(get_current_file_info(archive, &info, &path), UNZ_OK);
		return path;
	}
};

TEST_F(ZipEntryLookupTest, PathsAreFoundWithOrWithoutCase) {
	const struct {
		const char *path;
		bool case_sensitive;
		int expected;
	} cases[] = {
	    {"Dir/UPPER.txt", true, UNZ_OK},
	    {"dir/upper.txt", true, UNZ_END_OF_LIST_OF_FILE},
	    {"dir/upper.txt", false, UNZ_OK},
	    {"missing.txt", false, UNZ_END_OF_LIST_OF_FILE},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(locate_file(archive, String(c.path), c.case_sensitive), c.expected) << c.path;
		if (c.expected == UNZ_OK) {
			EXPECT_EQ(current_path(), "Dir/UPPER.txt");
		}
	}
	EXPECT_EQ(locate_file(archive, String::utf8("n\xc3\xafve.txt"), true), UNZ_OK);
	EXPECT_EQ(current_path(), String::utf8("n\xc3\xafve.txt"));
	EXPECT_EQ(locate_file(nullptr, String("x"), true), UNZ_PARAMERROR);
}

TEST_F(ZipEntryLookupTest, ANullArchiveLeavesTheRecordAndPathAlone) {
	// A record that was never filled: its name length must not size a buffer.
	unz_file_info64 info;
	memset(&info, 0xAB, sizeof(info));
	info.size_filename = ~uLong(0) / 2;
	String path = "kept";
	EXPECT_EQ(get_current_file_info(nullptr, &info, &path), UNZ_PARAMERROR);
	EXPECT_EQ(info.size_filename, ~uLong(0) / 2);
	EXPECT_EQ(path, "kept");
}

TEST_F(ZipEntryLookupTest, LongPathsReadTheSameOnEitherSideOfTheStackBuffer) {
	for (const std::string *name : {&long_exact, &long_over}) {
		const String wanted = String::utf8(name->c_str());
		ASSERT_EQ(locate_file(archive, wanted, true), UNZ_OK);
		const String got = current_path();
		EXPECT_EQ(got.length(), int64_t(name->size()));
		EXPECT_EQ(got, wanted);
	}
}

// An entry count of 0xFFFF in the end record marks a count that overflowed:
// the walk then goes by the records themselves and stops where the next one
// fails to read, so a missing path ends in a bad-archive status, not the end
// of the list.
TEST_F(ZipEntryLookupTest, AnOverflowedEntryCountIsWalkedByTheRecords) {
	unzClose(archive);
	archive = nullptr;
	FILE *file = fopen(archive_path.c_str(), "r+b");
	ASSERT_NE(file, nullptr);
	// No archive comment: the end record is the last 22 bytes; its two entry
	// counts sit 8 bytes in.
	ASSERT_EQ(fseek(file, -22 + 8, SEEK_END), 0);
	const unsigned char overflowed[4] = {0xFF, 0xFF, 0xFF, 0xFF};
	ASSERT_EQ(fwrite(overflowed, 1, 4, file), 4u);
	fclose(file);
	archive = unzOpen64(archive_path.c_str());
	ASSERT_NE(archive, nullptr);

	const struct {
		std::string path;
		int expected;
	} cases[] = {
	    {"Dir/UPPER.txt", UNZ_OK},
	    {long_over, UNZ_OK},
	    {"missing.txt", UNZ_BADZIPFILE},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(locate_file(archive, String::utf8(c.path.c_str()), true), c.expected) << c.path.substr(0, 16);
	}
}

} // namespace test_zip_entry_lookup
