#include "core/os/os.h"

#include "core/config/project_settings.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A fresh directory under the system's temporary folder, removed afterwards.
struct ScratchDir {
	std::string path;

	ScratchDir() {
		char pattern[] = "/tmp/vantor_os_XXXXXX";
		const char *made = mkdtemp(pattern);
		path = made ? made : "";
	}
	~ScratchDir() {
		std::error_code ec;
		std::filesystem::remove_all(path, ec);
	}
	String str() const { return String::utf8(path.c_str()); }
};

// Plain paths get the POSIX accessor.
struct DirAccessScope {
	DirAccessScope() { DirAccess::make_default<TestDirAccess>(DirAccess::ACCESS_FILESYSTEM); }
};

// An OS whose data path is a scratch folder, for a project of the given name.
struct ProjectOnDisk {
	ScratchDir scratch;
	DirAccessScope dirs;
	TestOS os;
	ProjectSettings settings;

	explicit ProjectOnDisk(const char *p_name) {
		os.data_path = scratch.str();
		settings.set_setting("application/config/name", p_name);
	}
	std::string user_dir() const { return scratch.path + "/vantor/app_userdata/" + settings.get_setting("application/config/name").stringify().utf8().get_data(); }
};

} // namespace

TEST(OSPathsTest, SafeDirNamesReplaceWhatFoldersCannotHold) {
	TestOS os;
	const struct {
		const char *name;
		bool allow_paths;
		const char *expected;
	} cases[] = {
	    {"My: Game?", false, "My- Game-"},
	    {"x:y", false, "x-y"},
	    {"<a|b>*\"", false, "-a-b---"},
	    {" . ", false, "dot"},
	    {"..", false, "twodots"},
	    {"name...", false, "name"},
	    {"...", false, ""},
	    {"a/b\\c", false, "a-b-c"},
	    {"  spaced out  ", false, "spaced out"},
	    {"../x", true, "-/x"},
	    {"a\\b//c", true, "a/b/c"},
	    {"a///b", true, "a//b"}, // one pass over doubled slashes
	    {" dir/sub. ", true, "dir/sub"},
	    {"a:b/c", true, "a-b/c"},
	    {".", true, ""}, // only names without paths get a word for dots
	};
	for (const auto &c : cases) {
		EXPECT_EQ(os.get_safe_dir_name(String::utf8(c.name), c.allow_paths), String::utf8(c.expected)) << c.name << " " << c.allow_paths;
	}
}

TEST(OSPathsTest, UserDataDirFollowsTheProjectSettings) {
	TestOS os;
	os.data_path = "/data";
	ProjectSettings settings;

	const struct {
		const char *name;
		bool use_custom;
		const char *custom;
		const char *expected;
	} cases[] = {
	    {"", false, "", "/data/vantor/app_userdata/[unnamed project]"},
	    {"", true, "Custom", "/data/vantor/app_userdata/[unnamed project]"}, // no name, no custom folder
	    {"My Game", false, "", "/data/vantor/app_userdata/My Game"},
	    {"My: Game", false, "", "/data/vantor/app_userdata/My- Game"},
	    {"My Game", true, "", "/data/My Game"},
	    {"My Game", true, "Studio/Game", "/data/Studio/Game"},
	    {"My Game", true, "../escape", "/data/-/escape"},
	    {"a/b", false, "", "/data/vantor/app_userdata/a-b"},
	};
	for (const auto &c : cases) {
		settings.set_setting("application/config/name", c.name);
		settings.set_setting("application/config/use_custom_user_dir", c.use_custom);
		settings.set_setting("application/config/custom_user_dir_name", c.custom);
		EXPECT_EQ(os.get_user_data_dir(), c.expected) << c.name << " " << c.use_custom << " " << c.custom;
	}
}

TEST(OSPathsTest, UserDataDirHonoursFeatureOverrides) {
	TestOS os;
	os.data_path = "/data";
	ProjectSettings settings;
	settings.set_setting("application/config/name", "Plain");
	settings.set_setting("application/config/name.pc", "On PC");
	settings.set_setting("application/config/name.web", "On Web");
	EXPECT_EQ(os.get_user_data_dir(), "/data/vantor/app_userdata/On PC");
}

TEST(OSPathsTest, UserDataDirWithBaseDefaultsIsTheCurrentFolder) {
	TestOS os;
	ProjectSettings settings;
	settings.set_setting("application/config/name", "Game");
	EXPECT_EQ(os.get_user_data_dir(), ".");
	EXPECT_EQ(os.get_user_data_dir("anything"), ".");
}

TEST(OSPathsTest, EnsureUserDataDirCreatesEveryMissingLevel) {
	ProjectOnDisk project("Deep Game");
	ASSERT_FALSE(project.scratch.path.empty());

	ErrorCapture capture;
	project.os.ensure_user_data_dir();
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(std::filesystem::is_directory(project.user_dir()));

	project.os.ensure_user_data_dir(); // already there: nothing to do
	EXPECT_EQ(capture.count(), 0u);
}

TEST(OSPathsTest, EnsureUserDataDirReportsWhenItCannotCreate) {
	ProjectOnDisk project("Blocked");
	ASSERT_FALSE(project.scratch.path.empty());
	// A file where the engine folder should be.
	std::ofstream(project.scratch.path + "/vantor") << "in the way";

	ErrorCapture capture;
	project.os.ensure_user_data_dir();
	const String dir = String::utf8(project.user_dir().c_str());
	ASSERT_GE(capture.count(), 1u);
	const ErrorReport &last = capture.reports.back();
	EXPECT_EQ(last.function, "ensure_user_data_dir");
	EXPECT_EQ(last.error, "Condition \"err != OK\" is true.");
	EXPECT_EQ(last.message, ("Error attempting to create data dir: " + dir + ".").utf8().get_data());
}

TEST(OSPathsTest, RemoveLockFileDeletesOnlyTheLock) {
	ProjectOnDisk project("Locked");
	ASSERT_FALSE(project.scratch.path.empty());
	project.os.ensure_user_data_dir();
	const std::string dir = project.user_dir();
	std::ofstream(dir + "/.recovery_mode_lock") << "";
	std::ofstream(dir + "/save.dat") << "keep";

	project.os.remove_lock_file();
	EXPECT_FALSE(std::filesystem::exists(dir + "/.recovery_mode_lock"));
	EXPECT_TRUE(std::filesystem::exists(dir + "/save.dat"));

	ErrorCapture capture;
	project.os.remove_lock_file(); // nothing left to remove, and nothing to say about it
	EXPECT_EQ(capture.count(), 0u);
}

TEST(OSPathsTest, ShowInFileManagerOpensTheFolder) {
	ScratchDir scratch;
	ASSERT_FALSE(scratch.path.empty());
	DirAccessScope dirs;
	TestOS os;
	std::ofstream(scratch.path + "/file.txt") << "";

	EXPECT_EQ(os.shell_show_in_file_manager(scratch.str()), OK);
	EXPECT_EQ(os.shell_show_in_file_manager(scratch.str() + "/file.txt"), OK);
	EXPECT_EQ(os.shell_show_in_file_manager("file://" + scratch.str()), OK);
	ASSERT_EQ(os.shell_opens.size(), 3u);
	for (const String &opened : os.shell_opens) {
		EXPECT_EQ(opened, "file://" + scratch.str());
	}
}

TEST(OSPathsTest, ResourceDirComesFromTheProjectSettings) {
	TestOS os;
	EXPECT_TRUE(os.get_resource_dir().is_empty());
	ProjectSettings settings;
	EXPECT_EQ(os.get_resource_dir(), settings.get_resource_path());
}
