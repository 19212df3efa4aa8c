// ZIP archives made by tests/data/pack/make_zips.py (zipfile and the zip
// tool) mounted as packs and read entry by entry.

#include "core/io/file_access_zip.h"
#include "tests/core/io/test_pack_fixture.h"

#include <sys/resource.h>

#include <algorithm>

// The process's peak resident size so far.
static long peak_rss_kib() {
	rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss;
}

class FileAccessZipTest : public PackTest {
protected:
	static void SetUpTestSuite() {
		PackTest::SetUpTestSuite();
		const std::string command = "python3 data/pack/make_zips.py " + packs;
		ASSERT_EQ(std::system(command.c_str()), 0) << command;
	}
	void SetUp() override {
		PackTest::SetUp();
		registry->add_source(ZipArchive::get_singleton()); // the registry owns it
	}
	static std::string text() {
		std::string s;
		char line[64];
		for (int i = 0; i < 200; i++) {
			snprintf(line, sizeof(line), "line %04d of a deflated entry\n", i);
			s += line;
		}
		return s;
	}
	static std::string stored() {
		std::string s;
		for (int i = 0; i < 1024; i++) {
			s += char(i & 0xFF);
		}
		return s;
	}
};

TEST_F(FileAccessZipTest, MountsByExtensionIgnoringCase) {
	static const struct {
		const char *file;
		uint64_t offset;
		bool mounts;
		const char *message;
	} cases[] = {
	    {"main.zip", 0, true, ""},
	    {"upper.ZIP", 0, true, ""},
	    {"y.Pcz", 0, true, ""},
	    {"tool.zip", 0, true, ""},
	    {"z.zip.bak", 0, false, ""},
	    {"main.zip", 4, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		ErrorCapture capture;
		EXPECT_EQ(ZipArchive::get_singleton()->try_open_pack(pack(c.file), false, c.offset), c.mounts);
		ASSERT_EQ(capture.count(), *c.message ? 1u : 0u);
		if (*c.message) {
			EXPECT_EQ(capture.reports[0].message, c.message);
		}
	}
}

TEST_F(FileAccessZipTest, ReadsEntriesOfEveryArchiveMaker) {
	for (const char *file : {"main.zip", "tool.zip"}) {
		SCOPED_TRACE(file);
		ASSERT_TRUE(registry->mount_pack(pack(file), true, 0));
		EXPECT_EQ(read_all("res://dir/a.txt"), text());
		EXPECT_EQ(read_all("res://stored.bin"), stored());
		EXPECT_EQ(read_all("res://top.txt"), "first top");
	}
	ASSERT_TRUE(registry->get_root()->subdirs.has("dir"));
	EXPECT_TRUE(registry->get_root()->subdirs.get("dir")->has_file("a.txt"));
	Ref<FileAccess> f = FileAccess::open("res://top.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_class(), "FileAccessZip");
	EXPECT_EQ(f->get_path(), String());
	EXPECT_EQ(f->get_length(), 9u);
}

TEST_F(FileAccessZipTest, SeeksBackAndForthWithinAnEntry) {
	ASSERT_TRUE(registry->mount_pack(pack("main.zip"), false, 0));
	static const struct {
		const char *path;
		std::string (*content)();
	} entries[] = {{"res://dir/a.txt", &FileAccessZipTest::text}, {"res://stored.bin", &FileAccessZipTest::stored}};
	for (const auto &e : entries) {
		SCOPED_TRACE(e.path);
		Ref<FileAccess> f = FileAccess::open(e.path, FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		const std::string expected = e.content();
		for (uint64_t at : {uint64_t(700), uint64_t(10), uint64_t(999), uint64_t(0), uint64_t(512)}) {
			f->seek(at);
			EXPECT_EQ(f->get_position(), at);
			const PackedByteArray got = f->get_buffer(20);
			EXPECT_EQ(std::string(reinterpret_cast<const char *>(got.ptr()), got.size()), expected.substr(at, 20)) << at;
		}
		f->seek_end(-5);
		EXPECT_EQ(f->get_position(), expected.size() - 5);
	}
}

TEST_F(FileAccessZipTest, ShortReadSetsEndOfFile) {
	ASSERT_TRUE(registry->mount_pack(pack("main.zip"), false, 0));
	Ref<FileAccess> f = FileAccess::open("res://stored.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	f->seek(1024 - 40);
	uint8_t buffer[100];
	EXPECT_EQ(f->get_buffer(buffer, 100), 40);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(buffer, 100), 0);
	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(0));
	EXPECT_EQ(f->reopen("res://stored.bin", FileAccess::WRITE), FAILED);
	EXPECT_FALSE(f->is_open());
	EXPECT_EQ(f->get_error(), ERR_UNCONFIGURED);
}

TEST_F(FileAccessZipTest, ArchiveTableIsKeyedByTheExactName) {
	ASSERT_TRUE(registry->mount_pack(pack("main.zip"), false, 0));
	ErrorCapture capture;
	Ref<FileAccess> f = FileAccess::open("res://dir/./a.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid()); // the registry found it; the archive did not
	EXPECT_FALSE(f->is_open());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "File 'res://dir/./a.txt' doesn't exist.");
}

// The archive table follows replace_files as the registry does, so the entry
// read is always the one the registry kept.
TEST_F(FileAccessZipTest, FirstArchiveWinsUnlessReplacing) {
	ASSERT_TRUE(registry->mount_pack(pack("main.zip"), false, 0));
	ASSERT_TRUE(registry->mount_pack(pack("second.zip"), false, 0));
	EXPECT_EQ(read_all("res://top.txt"), "first top");
	ASSERT_TRUE(registry->mount_pack(pack("second.zip"), true, 0));
	EXPECT_EQ(read_all("res://top.txt"), "second top");
}

TEST_F(FileAccessZipTest, LongNamesAreReadWhole) {
	ASSERT_TRUE(registry->mount_pack(pack("long_name.zip"), false, 0));
	const String name = "res://" + String("n").repeat(300) + ".txt";
	EXPECT_TRUE(registry->has_path(name));
	EXPECT_EQ(read_all(name), "long");
}

TEST_F(FileAccessZipTest, DamagedEntryIsReportedOnceAndTheRestKept) {
	ErrorCapture capture;
	EXPECT_TRUE(registry->mount_pack(pack("broken.zip"), false, 0));
	EXPECT_EQ(read_all("res://ok.txt"), "ok");
	EXPECT_FALSE(registry->has_path("res://bad.txt"));
	EXPECT_EQ(capture.count(), 1u); // not once for every remaining entry
}

// Sizes that claim more than the archive holds: the read callback reports the
// bytes it really read, so minizip fails the read instead of handing out
// whatever was in its buffer.
TEST_F(FileAccessZipTest, DataPastTheArchiveEndFailsTheRead) {
	ASSERT_TRUE(registry->mount_pack(pack("oversized.zip"), false, 0));
	Ref<FileAccess> f = FileAccess::open("res://big.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid() && f->is_open());
	EXPECT_EQ(f->get_length(), 100000u);
	std::vector<uint8_t> buffer(100000);
	ErrorCapture capture;
	EXPECT_LT(f->get_buffer(buffer.data(), buffer.size()), 0);
}

// minizip hands out the raw bytes of a method it cannot decode: only stored
// and deflated entries may be read, anything else is refused with a report.
TEST_F(FileAccessZipTest, EntriesOfOtherMethodsAreRefused) {
	ASSERT_TRUE(registry->mount_pack(pack("bzip2.zip"), false, 0));
	ErrorCapture capture;
	Ref<FileAccess> f = FileAccess::open("res://b.txt", FileAccess::READ);
	EXPECT_TRUE(f.is_null() || !f->is_open());
	EXPECT_TRUE(FileAccess::get_file_as_bytes("res://b.txt").is_empty());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot read 'res://b.txt': compression method 12 is not supported (only stored and deflate are).");
}

// Read to its end, an entry whose data does not match its CRC fails the read
// with a report, as python's zipfile refuses it; the other entries still read.
TEST_F(FileAccessZipTest, AChangedEntryFailsItsCrcCheck) {
	ASSERT_TRUE(registry->mount_pack(pack("crc.zip"), false, 0));
	for (const char *name : {"res://stored.bin", "res://deflated.txt"}) {
		SCOPED_TRACE(name);
		Ref<FileAccess> f = FileAccess::open(name, FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		std::vector<uint8_t> buffer(size_t(f->get_length()) + 10);
		ErrorCapture capture;
		EXPECT_EQ(f->get_buffer(buffer.data(), buffer.size()), -1);
		EXPECT_EQ(f->get_error(), ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, std::string("ZIP entry '") + name + "' is corrupt: its CRC does not match its data.");
		// Reading it again from the start finds the same fault.
		f->seek(0);
		EXPECT_EQ(f->get_buffer(buffer.data(), buffer.size()), -1);
		ErrorCapture whole;
		EXPECT_TRUE(FileAccess::get_file_as_bytes(name).is_empty());
		EXPECT_EQ(whole.count(), 1u);
	}
	EXPECT_EQ(read_all("res://fine.txt"), "fine");
}

// An entry that claims 4 GiB - 16 bytes and holds 100,000 zeros: reading it
// whole costs the bytes that arrive, not the claim.
TEST_F(FileAccessZipTest, AClaimedSizeCostsOnlyTheBytesThatArrive) {
	ASSERT_TRUE(registry->mount_pack(pack("bomb.zip"), false, 0));
	Ref<FileAccess> f = FileAccess::open("res://bomb.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 0xFFFFFFF0u);
	f.unref();
	const long before = peak_rss_kib();
	const PackedByteArray bytes = FileAccess::get_file_as_bytes("res://bomb.bin");
	EXPECT_LT(peak_rss_kib() - before, 512L * 1024);
	ASSERT_EQ(bytes.size(), 100000);
	EXPECT_EQ(std::count(bytes.ptr(), bytes.ptr() + bytes.size(), uint8_t(0)), 100000);
}
