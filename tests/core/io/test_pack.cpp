// Mounting VNPC packs made outside the engine: where the pack sits, which
// packs are refused and how the registry keeps, replaces and removes files.

#include "tests/core/io/test_pack_fixture.h"

TEST_F(PackTest, MountsPacksWhereverTheySit) {
	static const struct {
		const char *file;
		bool embedded;
	} cases[] = {
	    {"plain.pck", false},
	    {"v2_absolute.exe", false}, // absolute data positions
	    {"v2_relative.exe", false}, // positions from the pack start
	    {"v3_appended.exe", false},
	    {"embedded.exe", true},  // the magic 3 bytes into the section "pck"
	    {"engine30.pck", false}, // an older engine is accepted
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		memdelete(registry);
		registry = memnew(PackRegistry);
		os.executable = c.embedded ? pack(c.file) : String();
		ErrorCapture capture;
		ASSERT_TRUE(registry->mount_pack(pack(c.file), false, 0));
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(read_all("res://a.txt"), "hello pack");
		EXPECT_EQ(read_all("res://dir/b.bin"), bytes_0_to_39());
		EXPECT_EQ(read_all("res://dir/sub/c.txt"), "deep");
	}
}

TEST_F(PackTest, RefusesPacksItCannotUse) {
	static const struct {
		const char *file;
		uint64_t offset;
		const char *message; // empty: refused silently
	} cases[] = {
	    {"version4.pck", 0, "Pack version unsupported: 4."},
	    {"engine47.pck", 0, "Pack created with a newer version of the engine: 4.7.0."},
	    {"engine50.pck", 0, "Pack created with a newer version of the engine: 5.0.0."},
	    {"not_a_pack.bin", 0, ""},
	    {"bad_trailer.bin", 0, ""},
	    {"missing.pck", 0, ""},
	    {"v3_appended.exe", 5, "Loading self-contained executable with offset not supported."},
	    {"huge_count.pck", 0, "Pack directory is corrupt: 1000000 entries do not fit in the remaining 156 bytes."},
	    {"short_entry.pck", 0, "Pack directory is corrupt: entry 1 lies past the end of the directory."},
	    {"long_path.pck", 0, "Pack directory is corrupt: entry 0 claims a path of 2147483632 bytes past the end of the directory."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		ErrorCapture capture;
		EXPECT_FALSE(registry->mount_pack(pack(c.file), false, c.offset));
		if (*c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, c.message);
			EXPECT_EQ(capture.reports[0].function, "try_open_pack");
		} else {
			EXPECT_EQ(capture.count(), 0u);
		}
		EXPECT_FALSE(registry->has_path("a.txt")); // nothing of a refused pack is registered
	}
}

TEST_F(PackTest, CountsBelowOneMountNothing) {
	for (const char *file : {"no_entries.pck", "negative_count.pck"}) {
		SCOPED_TRACE(file);
		EXPECT_TRUE(registry->mount_pack(pack(file), false, 0));
		EXPECT_TRUE(registry->get_root()->files.is_empty());
		EXPECT_TRUE(registry->get_root()->subdirs.is_empty());
	}
}

TEST_F(PackTest, FirstPackWinsUnlessReplacing) {
	ASSERT_TRUE(registry->mount_pack(pack("plain.pck"), false, 0));
	ASSERT_TRUE(registry->mount_pack(pack("second.pck"), false, 0));
	EXPECT_EQ(read_all("res://a.txt"), "hello pack");
	EXPECT_EQ(read_all("res://only2.txt"), "2");

	registry->add_entry("patches.pck", "a.txt", 0, 0, PackEntry().md5, nullptr, false, false, false, true);
	EXPECT_EQ(registry->delta_patches_for("res://a.txt").size(), 1);
	ASSERT_TRUE(registry->mount_pack(pack("second.pck"), true, 0));
	EXPECT_EQ(read_all("res://a.txt"), "second a");
	EXPECT_TRUE(registry->delta_patches_for("a.txt").is_empty()); // replaced files drop their patches
	EXPECT_EQ(to_std(registry->get_root()->files), (std::vector<String>{"a.txt", "only2.txt"}));
}

TEST_F(PackTest, OneRecordForEveryWayOfWritingAPath) {
	ASSERT_TRUE(registry->mount_pack(pack("plain.pck"), false, 0));
	const PackEntry *entry = registry->find_entry("dir/b.bin");
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->size, 40u);
	EXPECT_EQ(entry->pack, pack("plain.pck"));
	for (const char *path : {"res://dir/b.bin", "dir/./b.bin", "res://dir/sub/../b.bin", "dir//b.bin"}) {
		EXPECT_EQ(registry->find_entry(path), entry) << path;
	}
	EXPECT_TRUE(FileAccess::file_exists("res://dir/./b.bin"));
	EXPECT_FALSE(FileAccess::file_exists("res://dir/none.bin"));
}

TEST_F(PackTest, RemovalEntriesTakeFilesOutButKeepDirectories) {
	ASSERT_TRUE(registry->mount_pack(pack("plain.pck"), false, 0));
	ASSERT_TRUE(registry->mount_pack(pack("removal.pck"), false, 0));
	EXPECT_FALSE(registry->has_path("dir/sub/c.txt"));
	EXPECT_TRUE(registry->get_root()->subdirs.has("dir"));
	EXPECT_FALSE(registry->get_root()->subdirs.has("nowhere")); // a removal of an unknown path does nothing

	DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	EXPECT_TRUE(da->dir_exists("res://dir/sub"));
	EXPECT_FALSE(da->file_exists("res://dir/sub/c.txt"));
	EXPECT_TRUE(da->file_exists("dir/b.bin"));
}

TEST_F(PackTest, EncryptedDirectoryAndEntryReadAsPlainData) {
	ASSERT_TRUE(registry->mount_pack(pack("encrypted.pck"), false, 0));
	EXPECT_EQ(read_all("res://a.txt"), "hello pack");
	Ref<FileAccess> f = FileAccess::open("res://secret.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 26u); // the plain size from the directory
	f->seek(4);
	EXPECT_EQ(u8(f->get_line()), "plain text of a secret");
	EXPECT_TRUE(registry->find_entry("secret.txt")->encrypted);
}

TEST_F(PackTest, SparsePackReadsTheLooseFile) {
	ASSERT_TRUE(registry->mount_pack(pack("sparse.pck"), false, 0));
	{
		ErrorCapture capture;
		Ref<FileAccess> missing = registry->try_open_path("res://loose.txt");
		ASSERT_TRUE(missing.is_valid());
		EXPECT_FALSE(missing->is_open());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Can't open pack-referenced file \"res://loose.txt\" from sparse pack \"" + u8(pack("sparse.pck")) + "\".");
		uint8_t byte;
		EXPECT_EQ(missing->get_buffer(&byte, 1), -1);
		EXPECT_EQ(capture.reports.back().message, "File must be opened before use.");
		EXPECT_EQ(missing->get_length(), 10u);
	}
	write("loose.txt", "loose file");
	EXPECT_EQ(read_all("res://loose.txt"), "loose file");
}

TEST_F(PackTest, DirectorySourceMountsOnlyTheResourceRoot) {
	PackedSourceDirectory source;
	ErrorCapture capture;
	EXPECT_FALSE(source.try_open_pack("res://x", false, 0));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(source.try_open_pack("res://", false, 4));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");

	write("top.txt", "t");
	write("sub/inner.txt", "in");
	EXPECT_TRUE(source.try_open_pack("res://", false, 0));
	EXPECT_TRUE(registry->has_path("res://top.txt"));
	EXPECT_TRUE(registry->has_path("sub/inner.txt"));
	const PackEntry *entry = registry->find_entry("sub/inner.txt");
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(read_all("res://sub/inner.txt"), "in");
}

// A directory record claiming 2^40 bytes: whole-file reads hold what the pack
// really has, the text read included, and never ask for the claim.
TEST_F(PackTest, AClaimedSizeIsNeverAllocated) {
	ASSERT_TRUE(registry->mount_pack(pack("bomb.pck"), false, 0));
	Ref<FileAccess> f = FileAccess::open("res://bomb.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), uint64_t(1) << 40);
	ErrorCapture capture;
	const PackedByteArray bytes = FileAccess::get_file_as_bytes("res://bomb.bin");
	ASSERT_GE(bytes.size(), 100);
	EXPECT_LT(bytes.size(), 4096);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.ptr()), 100), std::string(100, 'b'));
	EXPECT_EQ(f->get_as_utf8_string(), String()); // shorter than claimed: refused
}
