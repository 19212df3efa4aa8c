// Reading one pack entry as a file, and listing the mounted tree.

#include "tests/core/io/test_pack_fixture.h"

class FileAccessPackTest : public PackTest {
protected:
	void SetUp() override {
		PackTest::SetUp();
		ASSERT_TRUE(registry->mount_pack(pack("plain.pck"), false, 0));
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
	}
	Ref<DirAccess> res_dir() { return DirAccess::create(DirAccess::ACCESS_RESOURCES); }
};

TEST_F(FileAccessPackTest, ShortReadsStopAtTheEntryEnd) {
	Ref<FileAccess> f = FileAccess::open("res://a.txt", FileAccess::READ); // 10 bytes
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_path(), "res://a.txt");
	uint8_t buffer[8];
	static const int64_t expected[] = {4, 4, 2, 0};
	for (int64_t count : expected) {
		EXPECT_EQ(f->get_buffer(buffer, 4), count);
	}
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_position(), 10u);
}

TEST_F(FileAccessPackTest, SeeksWithinTheEntry) {
	Ref<FileAccess> f = FileAccess::open("res://dir/b.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	f->seek(40);
	EXPECT_FALSE(f->eof_reached());
	f->seek(41);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_position(), 41u);
	uint8_t byte = 0;
	EXPECT_EQ(f->get_buffer(&byte, 1), 0);
	f->seek_end(0);
	EXPECT_EQ(f->get_position(), 40u);
	f->seek_end(-3);
	EXPECT_EQ(f->get_8(), 37);
	f->seek(8);
	EXPECT_EQ(f->get_32(), 0x0B0A0908u);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_16(), 0x0C0Du);
}

// A pack whose data ends before the size its directory gives: the count
// returned is what was read, not what was asked.
TEST_F(FileAccessPackTest, ReadPastTruncatedDataReturnsTheBytesRead) {
	ASSERT_TRUE(registry->mount_pack(pack("short_data.pck"), true, 0));
	Ref<FileAccess> f = FileAccess::open("res://dir/sub/c.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 4u);
	uint8_t buffer[4] = {};
	EXPECT_EQ(f->get_buffer(buffer, 4), 2);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 2), "de");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(4).size(), 0);
}

TEST_F(FileAccessPackTest, RefusesWritingAndReopening) {
	Ref<FileAccess> f = FileAccess::open("res://a.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(f->resize(0), ERR_UNAVAILABLE);
	EXPECT_EQ(f->reopen("res://a.txt", FileAccess::READ), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.reports.back().message, "Can't open pack-referenced file.");
	EXPECT_EQ(f->_set_read_only_attribute("res://a.txt", true), ERR_UNAVAILABLE);
	// Writing a packed path goes to the file system, never to the pack.
	Ref<FileAccess> w = FileAccess::open(scratch("a.txt"), FileAccess::WRITE);
	ASSERT_TRUE(w.is_valid());
	EXPECT_EQ(w->get_class(), "TestFileAccess");
	f->close();
	EXPECT_FALSE(f->is_open());
}

TEST_F(FileAccessPackTest, SkipPackFlagAndDisabledPacksReachTheDisk) {
	write("a.txt", "on disk");
	EXPECT_EQ(FileAccess::open("res://a.txt", FileAccess::READ | FileAccess::SKIP_PACK)->get_as_text(), "on disk");
	registry->set_disabled(true);
	EXPECT_EQ(read_all("res://a.txt"), "on disk");
	registry->set_disabled(false);
	EXPECT_EQ(read_all("res://a.txt"), "hello pack");
}

TEST_F(FileAccessPackTest, ListsDirectoriesBeforeFiles) {
	registry->add_entry("x.pck", "list/x/inner", 0, 0, PackEntry().md5, nullptr, false);
	registry->add_entry("x.pck", "list/b", 0, 0, PackEntry().md5, nullptr, false);
	registry->add_entry("x.pck", "list/a", 0, 0, PackEntry().md5, nullptr, false);
	Ref<DirAccess> da = res_dir();
	ASSERT_EQ(da->change_dir("list"), OK);
	ASSERT_EQ(da->list_dir_begin(), OK);
	std::vector<std::pair<String, bool>> listed;
	for (String name = da->next_entry(); !name.is_empty(); name = da->next_entry()) {
		listed.push_back({name, da->current_is_dir()});
	}
	EXPECT_EQ(listed, (std::vector<std::pair<String, bool>>{{"x", true}, {"b", false}, {"a", false}}));
	EXPECT_EQ(da->get_next(), String());
	EXPECT_EQ(to_std(da->get_files()), (std::vector<String>{"a", "b"}));
}

TEST_F(FileAccessPackTest, ChangeDirResolvesLikeAPath) {
	static const struct {
		const char *from;
		const char *to;
		Error err;
		const char *now;
	} cases[] = {
	    {"res://", "..", ERR_INVALID_PARAMETER, "res://"},
	    {"res://dir/sub", "res://", OK, "res://"},
	    {"res://", "dir\\sub", OK, "res://dir/sub"},
	    {"res://", "./dir/../dir/sub", OK, "res://dir/sub"},
	    {"res://dir/sub", "..", OK, "res://dir"},
	    {"res://dir", "/dir/sub", OK, "res://dir/sub"},
	    {"res://dir", "sub/../../..", OK, "res://"}, // ".." at the root stays there
	    {"res://dir", "nowhere", ERR_INVALID_PARAMETER, "res://dir"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
		Ref<DirAccess> da = res_dir();
		ASSERT_EQ(da->change_dir(c.from), OK);
		EXPECT_EQ(da->change_dir(c.to), c.err);
		EXPECT_EQ(da->get_current_dir(), c.now);
	}
}

TEST_F(FileAccessPackTest, DirectoryQueriesAndRefusals) {
	Ref<DirAccess> da = res_dir();
	EXPECT_TRUE(da->file_exists("dir/sub/c.txt"));
	EXPECT_TRUE(da->file_exists("res://a.txt"));
	EXPECT_FALSE(da->file_exists("dir/c.txt"));
	EXPECT_TRUE(da->dir_exists("dir/sub"));
	EXPECT_FALSE(da->dir_exists("sub"));
	EXPECT_EQ(da->make_dir("n"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->rename("a.txt", "b.txt"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->remove("a.txt"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->create_link("a", "b"), FAILED);
	EXPECT_EQ(da->read_link("a.txt"), "a.txt");
	EXPECT_EQ(da->get_filesystem_type(), "PCK");
	Error err = FAILED;
	Ref<DirAccess> opened = DirAccess::open("res://dir", &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(to_std(opened->get_directories()), (std::vector<String>{"sub"}));
}
