#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "tests/core/io/test_file_access_fixture.h"

#include <regex>
#include <thread>

namespace {

// Records every level make_dir is asked for.
class RecordingDirAccess : public TestDirAccess {
public:
	static inline std::vector<std::string> made;
	Error make_dir(String p_dir) override {
		made.push_back(u8(p_dir));
		return TestDirAccess::make_dir(p_dir);
	}
};

} // namespace

class DirAccessTest : public FileSystemTest {
protected:
	Ref<DirAccess> open_root() {
		Ref<DirAccess> da = DirAccess::open(String::utf8(root.c_str()));
		EXPECT_TRUE(da.is_valid());
		return da;
	}
	void mkdir_p(const std::string &p_name) { std::filesystem::create_directories(root + "/" + p_name); }
};

TEST_F(DirAccessTest, KindsAreChosenByExactPrefixAndStartAtTheirRoot) {
	EXPECT_EQ(DirAccess::create_for_path("res://x")->get_root_prefix(), "res://");
	EXPECT_EQ(DirAccess::create_for_path("user://x")->get_root_prefix(), "user://");
	EXPECT_EQ(DirAccess::create_for_path("RES://x")->get_root_prefix(), "");
	Ref<DirAccess> user = DirAccess::create(DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(user->get_current_dir(), "user://");
	EXPECT_EQ(user->get_root_dir(), os.get_user_data_dir());
}

TEST_F(DirAccessTest, FixPathReplacesOnlyTheLeadingPrefix) {
	ProjectSettings settings;
	Ref<DirAccess> res = DirAccess::create_for_path("res://");
	Ref<DirAccess> fs = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	Ref<DirAccess> user = DirAccess::create(DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(res->fix_path("res://a/b"), "a/b");
	settings.set_resource_path("C:/game");
	EXPECT_EQ(res->fix_path("res://a/b"), "C:/game/a/b");
	EXPECT_EQ(res->fix_path("user://x"), "user://x");
	EXPECT_EQ(fs->fix_path("res://a"), "res://a");
	EXPECT_EQ(user->fix_path("user://saves/1.dat"), os.get_user_data_dir() + "/saves/1.dat");
}

TEST_F(DirAccessTest, UserAccessorStaysInsideItsRoot) {
	Ref<DirAccess> user = DirAccess::create(DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(user->make_dir("user://saves"), OK);
	EXPECT_EQ(user->change_dir("saves"), OK);
	EXPECT_EQ(user->get_current_dir(), "user://saves");
	EXPECT_EQ(user->change_dir("../.."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(user->get_current_dir(), "user://saves");
}

TEST_F(DirAccessTest, OpenOfAMissingDirectoryGivesTheChangeDirError) {
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(DirAccess::open(path("missing"), &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(DirAccess::exists(path("tmp")));
	EXPECT_FALSE(DirAccess::exists(path("missing")));
}

TEST_F(DirAccessTest, ListingsFilterAndSortByCodePoint) {
	mkdir_p("list/sub2");
	mkdir_p("list/sub1");
	for (const char *name : {"b", "a", "B", ".hidden"}) {
		write(std::string("list/") + name, "");
	}
	Ref<DirAccess> da = DirAccess::open(path("list"));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(to_std(da->get_files()), (std::vector<String>{"B", "a", "b"}));
	EXPECT_EQ(to_std(da->get_directories()), (std::vector<String>{"sub1", "sub2"}));

	da->set_include_hidden(true);
	da->set_include_navigational(true);
	EXPECT_EQ(to_std(da->get_files()), (std::vector<String>{".hidden", "B", "a", "b"}));
	EXPECT_EQ(to_std(da->get_directories()), (std::vector<String>{".", "..", "sub1", "sub2"}));

	// The one-shot forms use a fresh accessor, so the filters are on.
	EXPECT_EQ(to_std(DirAccess::get_files_at(path("list"))), (std::vector<String>{"B", "a", "b"}));
	ErrorCapture capture;
	EXPECT_TRUE(DirAccess::get_directories_at(path("missing")).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"da.is_null()\" is true. Returning: PackedStringArray()");
	EXPECT_EQ(capture.reports[0].message, "Couldn't open directory at path \"" + u8(path("missing")) + "\".");
}

TEST_F(DirAccessTest, BaseAnswersOfTheOptionalQueries) {
	Ref<DirAccess> da = open_root();
	EXPECT_EQ(da->get_current_drive(), 0); // no drives listed
	EXPECT_FALSE(da->is_equivalent("a", "a/"));
	EXPECT_TRUE(da->is_equivalent("a", "a"));
	EXPECT_FALSE(da->has_drive_shortcuts());
	EXPECT_FALSE(da->is_bundle("x"));
}

TEST_F(DirAccessTest, MakeDirRecursivePassesEveryLevelToMakeDir) {
	DirAccess::make_default<RecordingDirAccess>(DirAccess::ACCESS_USERDATA);
	std::filesystem::create_directories(user_dir() + "/a");
	RecordingDirAccess::made.clear();
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute("user://a/b/c"), OK);
	EXPECT_EQ(RecordingDirAccess::made, (std::vector<std::string>{"user://a", "user://a/b", "user://a/b/c"}));
	EXPECT_TRUE(std::filesystem::is_directory(user_dir() + "/a/b/c"));

	RecordingDirAccess::made.clear();
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(""), OK);
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute("user://"), OK);
	EXPECT_TRUE(RecordingDirAccess::made.empty());
}

TEST_F(DirAccessTest, MakeDirRecursiveResolvesRelativePathsWithEitherSeparator) {
	Ref<DirAccess> da = open_root();
	EXPECT_EQ(da->make_dir_recursive("x\\y/./z"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(root + "/x/y/z"));
	EXPECT_TRUE(DirAccess::dir_exists_absolute(path("x/y")));
}

TEST_F(DirAccessTest, MakeDirRecursiveReportsWhatItCannotMake) {
	write("file", "");
	Ref<DirAccess> da = open_root();
	ErrorCapture capture;
	EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->make_dir_recursive("file/sub"), ERR_CANT_CREATE);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[1].error, "Method/function failed. Returning: err");
	EXPECT_EQ(capture.reports[1].message, "Could not create directory: '" + u8(path("file")) + "'.");
}

TEST_F(DirAccessTest, EraseContentsEmptiesTheTreeButNotWhatLinksPointTo) {
	mkdir_p("victim/sub/deeper");
	mkdir_p("kept");
	write("kept/precious", "x");
	write("victim/.hidden", "");
	write("victim/sub/deeper/f", "");
	std::filesystem::create_directory_symlink(root + "/kept", root + "/victim/link");

	Ref<DirAccess> da = DirAccess::open(path("victim"));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->erase_contents(), OK);
	EXPECT_TRUE(std::filesystem::is_empty(root + "/victim"));
	EXPECT_EQ(da->get_current_dir(), path("victim"));
	EXPECT_EQ(read("kept/precious"), "x");
}

TEST_F(DirAccessTest, CopyStreamsInChunksAndAppliesPermissions) {
	std::string big(65537, '\0');
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = char(i * 13);
	}
	write("big", big);
	write("empty", "");
	Ref<DirAccess> da = open_root();
	EXPECT_EQ(da->copy(path("big"), path("big2"), 0640), OK);
	EXPECT_EQ(read("big2"), big);
	EXPECT_EQ(FileAccess::get_unix_permissions(path("big2")), 0640u);
	EXPECT_EQ(da->copy(path("empty"), path("empty2")), OK);
	EXPECT_TRUE(on_disk("empty2"));
	EXPECT_EQ(read("empty2"), "");
}

TEST_F(DirAccessTest, CopyReportsAFailedWrite) {
	write("big", std::string(65537, 'x'));
	Ref<DirAccess> da = open_root();
	EXPECT_EQ(da->copy(path("big"), "/dev/full"), ERR_FILE_CANT_WRITE); // a full device
}

TEST_F(DirAccessTest, CopyRefusesTheSamePathAndMissingSources) {
	write("a", "x");
	Ref<DirAccess> da = open_root();
	ErrorCapture capture;
	EXPECT_EQ(da->copy(path("a"), path("a")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->copy(path("missing"), path("b")), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(on_disk("b"));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Source and destination path are equal.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.reports[1].message, "Failed to open '" + u8(path("missing")) + "'.");
}

// Opening the destination truncates it: the same file under another spelling
// must be refused before that, and keep its bytes.
TEST_F(DirAccessTest, CopyOfAFileOntoItselfUnderAnotherSpellingKeepsIt) {
	std::filesystem::create_directories(root + "/dir");
	write("dir/a", "precious");
	Ref<DirAccess> da = open_root();
	const String a = path("dir/a");
	const String others[] = {path("dir/./a"), path("dir/../dir/a"), path("dir//a")};
	for (const String &other : others) {
		ErrorCapture capture;
		EXPECT_EQ(da->copy(a, other), ERR_INVALID_PARAMETER) << u8(other);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Source and destination path are equal.");
		EXPECT_EQ(read("dir/a"), "precious") << u8(other);
	}
}

TEST_F(DirAccessTest, AbsoluteCopyAndRenameGlobaliseUserPaths) {
	ProjectSettings settings;
	const std::string data_dir = u8(settings.globalize_path("user://"));
	std::filesystem::create_directories(data_dir);
	std::ofstream(data_dir + "/a") << "data";
	EXPECT_EQ(DirAccess::copy_absolute("user://a", "user://b"), OK);
	EXPECT_EQ(DirAccess::rename_absolute("user://b", "user://c"), OK);
	EXPECT_FALSE(std::filesystem::exists(data_dir + "/b"));
	EXPECT_EQ(FileAccess::get_file_as_string("user://c"), "data");
	EXPECT_EQ(DirAccess::remove_absolute("user://c"), OK);
	EXPECT_FALSE(FileAccess::file_exists("user://c"));
}

TEST_F(DirAccessTest, TemporaryDirectoriesGoWithTheirAccessorUnlessKept) {
	Ref<DirAccess> plain = DirAccess::create_temp();
	ASSERT_TRUE(plain.is_valid());
	EXPECT_EQ(DirAccess::get_open_error(), OK);
	const std::string plain_name = u8(plain->get_current_dir().get_file());
	EXPECT_TRUE(std::regex_match(plain_name, std::regex("[0-9]{15,}"))) << plain_name;
	EXPECT_EQ(plain->make_dir("inner"), OK);
	write("tmp/" + plain_name + "/inner/f", "x");

	Ref<DirAccess> kept = DirAccess::create_temp("save", true);
	ASSERT_TRUE(kept.is_valid());
	EXPECT_EQ(temp_entries().size(), 2u);
	plain.unref();
	kept.unref();
	ASSERT_EQ(temp_entries().size(), 1u);
	EXPECT_EQ(temp_entries()[0].rfind("save-", 0), 0u);
}

TEST_F(DirAccessTest, TemporaryDirectoryRefusesABadPrefix) {
	ErrorCapture capture;
	EXPECT_TRUE(DirAccess::create_temp("a/b").is_null());
	EXPECT_EQ(DirAccess::get_open_error(), ERR_FILE_BAD_PATH);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Ref<DirAccess>()");
	EXPECT_EQ(capture.reports[0].message, "Error while creating temporary directory: \"a/b\" is not a valid prefix.");

	// The error is per thread.
	Error other = FAILED;
	std::thread([&other] { other = DirAccess::get_open_error(); }).join();
	EXPECT_EQ(other, OK);
	EXPECT_TRUE(DirAccess::create_temp("fine").is_valid());
	EXPECT_EQ(DirAccess::get_open_error(), OK);
}
