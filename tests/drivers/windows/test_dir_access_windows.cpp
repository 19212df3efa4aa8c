#include "drivers/windows/dir_access_windows.h"

#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_dir_access_windows {

using windows_test_environment::run;
using windows_test_environment::TempDir;

static String S(const std::string &p_text) {
	return String::utf8(p_text.c_str());
}

static std::string read_all(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

static Ref<DirAccessWindows> open_dir(const std::string &p_path) {
	Ref<DirAccessWindows> dir(memnew(DirAccessWindows));
	EXPECT_EQ(dir->change_dir(S(p_path)), OK) << p_path;
	return dir;
}

TEST(DirAccessWindowsTest, ListingBeginsWithNavigationEntriesAndEndsEmpty) {
	TempDir temp;
	Ref<DirAccessWindows> dir = open_dir(temp.path);
	ASSERT_EQ(dir->list_dir_begin(), OK);
	EXPECT_EQ(u8(dir->next_entry()), ".");
	EXPECT_TRUE(dir->current_is_dir());
	EXPECT_EQ(u8(dir->next_entry()), "..");
	EXPECT_EQ(u8(dir->next_entry()), "");

	std::ofstream(temp.file("b.txt")) << "b";
	std::filesystem::create_directory(temp.file("a"));
	std::vector<std::pair<std::string, bool>> seen;
	ASSERT_EQ(dir->list_dir_begin(), OK);
	for (String name = dir->next_entry(); !name.is_empty(); name = dir->next_entry()) {
		seen.push_back({u8(name), dir->current_is_dir()});
	}
	const std::vector<std::pair<std::string, bool>> expected = {{".", true}, {"..", true}, {"a", true}, {"b.txt", false}};
	EXPECT_EQ(seen, expected);
}

TEST(DirAccessWindowsTest, CurrentDirectoryFormsAndDrives) {
	TempDir temp;
	Ref<DirAccessWindows> dir = open_dir(temp.path);
	EXPECT_EQ(u8(dir->get_current_dir(true)), "C:" + temp.path);
	EXPECT_EQ(u8(dir->get_current_dir(false)), temp.path);
	ASSERT_EQ(dir->get_drive_count(), 1);
	EXPECT_EQ(u8(dir->get_drive(0)), "C:");
	EXPECT_EQ(u8(dir->get_drive(1)), "");
	EXPECT_EQ(u8(dir->get_drive(-1)), "");
	EXPECT_EQ(dir->change_dir(S(temp.file("missing"))), ERR_INVALID_PARAMETER);
	EXPECT_EQ(u8(dir->get_current_dir()), "C:" + temp.path); // unchanged after a failure
	std::filesystem::create_directory(temp.file("sub"));
	EXPECT_EQ(dir->change_dir("sub"), OK);
	EXPECT_EQ(u8(dir->get_current_dir()), "C:" + temp.file("sub"));
	EXPECT_EQ(dir->change_dir(".."), OK);
	EXPECT_EQ(u8(dir->get_current_dir()), "C:" + temp.path);
}

TEST(DirAccessWindowsTest, MakeDirAndRemoveAnswerTheirErrors) {
	TempDir temp;
	Ref<DirAccessWindows> dir = open_dir(temp.path);
	EXPECT_EQ(dir->make_dir("new"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(temp.file("new")));
	EXPECT_EQ(dir->make_dir("new"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(dir->make_dir("x/con"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(dir->make_dir("no/parent"), ERR_CANT_CREATE);
	std::ofstream(temp.file("new/f")) << "f";
	EXPECT_TRUE(dir->file_exists("new/f"));
	EXPECT_FALSE(dir->dir_exists("new/f"));
	EXPECT_TRUE(dir->dir_exists("new"));
	EXPECT_EQ(dir->remove("new"), FAILED); // not empty
	EXPECT_EQ(dir->remove("new/f"), OK);
	EXPECT_EQ(dir->remove("new"), OK);
	EXPECT_EQ(dir->remove("new"), FAILED);
	EXPECT_GT(dir->get_space_left(), 0u);
}

TEST(DirAccessWindowsTest, RenameReplacesFilesAtomicallyAndNeverDirectories) {
	TempDir temp;
	Ref<DirAccessWindows> dir = open_dir(temp.path);
	std::ofstream(temp.file("from")) << "new";
	std::ofstream(temp.file("to")) << "old";
	EXPECT_EQ(dir->rename("from", "to"), OK);
	EXPECT_EQ(read_all(temp.file("to")), "new");
	EXPECT_FALSE(std::filesystem::exists(temp.file("from")));

	// A move that fails leaves the existing target as it was.
	EXPECT_EQ(dir->rename("missing", "to"), FAILED);
	EXPECT_EQ(read_all(temp.file("to")), "new");

	std::filesystem::create_directory(temp.file("folder"));
	EXPECT_EQ(dir->rename("to", "folder"), FAILED);
	EXPECT_TRUE(std::filesystem::exists(temp.file("to")));
}

TEST(DirAccessWindowsTest, RenamingOnlyTheLetterCaseLeavesNoTemporaryFile) {
	TempDir temp;
	Ref<DirAccessWindows> dir = open_dir(temp.path);
	std::ofstream(temp.file("name.txt")) << "content";
	EXPECT_EQ(dir->rename("name.txt", "NAME.txt"), OK);
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(temp.path)) {
		names.push_back(entry.path().filename().string());
	}
	EXPECT_EQ(names, std::vector<std::string>{"NAME.txt"});
	EXPECT_EQ(read_all(temp.file("NAME.txt")), "content");
	std::filesystem::create_directory(temp.file("dir"));
	EXPECT_EQ(dir->rename("dir", "DIR"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(temp.file("DIR")));
}

TEST(DirAccessWindowsTest, LinksEquivalenceAndVolumeQueries) {
	TempDir temp;
	Ref<DirAccessWindows> dir = open_dir(temp.path);
	std::ofstream(temp.file("target")) << "t";
	ASSERT_EQ(dir->create_link("target", "link"), OK);
	EXPECT_TRUE(dir->is_link("link"));
	EXPECT_FALSE(dir->is_link("target"));
	EXPECT_EQ(u8(dir->read_link("link")), "C:" + temp.file("target"));
	EXPECT_EQ(run("python3 -c \"import os; print(os.readlink('" + temp.file("link") + "'), end='')\""), temp.file("target"));
	EXPECT_TRUE(dir->is_equivalent("link", "target"));
	std::filesystem::create_hard_link(temp.file("target"), temp.file("hard"));
	EXPECT_TRUE(dir->is_equivalent("hard", S(temp.file("target"))));
	EXPECT_FALSE(dir->is_equivalent("hard", ".."));
	EXPECT_TRUE(dir->is_equivalent("missing", "missing"));
	EXPECT_FALSE(dir->is_equivalent("missing", "MISSING"));
	// ext4 directories are case-sensitive; the answer is the truth.
	EXPECT_TRUE(dir->is_case_sensitive("."));
	EXPECT_FALSE(dir->is_case_sensitive("missing"));
	const std::string type = u8(dir->get_filesystem_type());
	EXPECT_FALSE(type.empty());
	EXPECT_EQ(type, u8(String::utf8(type.c_str()).to_upper()));
}

} // namespace test_dir_access_windows
