#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string paths_u8(const String &p_str) {
	return p_str.utf8().get_data();
}

struct PathCase {
	const char *path, *expected;
};

} // namespace

TEST(StringPathsTest, SimplifyPathNormalises) {
	const PathCase cases[] = {
	    {"res://a/./b/../c", "res://a/c"},
	    {"a//b\\c", "a/b/c"},
	    {"./a", "a"},
	    {"a/../../b", "../b"},
	    {"../../a", "../../a"},
	    {"/../x", "/x"},
	    {"/a/../../x", "/x"},
	    {"C:/../x", "C:/x"},
	    {"C:\\a\\..\\b", "C:/b"},
	    {"res://../x", "res://../x"},
	    {"user://a/../../x", "user://x"},
	    {"//server/share/../x", "//server/x"},
	    {"/", "/"},
	    {"", ""},
	    {"a/b/", "a/b"},
	    {"a/b/c/../../d", "a/d"},
	    {"x:y/z", "x:y/z"},         // no drive separator before the first "/"
	    {"a/b:/c", "a/b:/c"},       // ":/" after the first "/" is no drive
	    {"1+x://a/../b", "1+x:/b"}, // not a scheme: '+' is no letter or digit
	    // Simple paths come back as they are; one odd part sends the whole
	    // path through the rebuild.
	    {"res://a/b.res", "res://a/b.res"},
	    {"res://.hidden/..x/y.", "res://.hidden/..x/y."},
	    {"res://a/.", "res://a"},
	    {"res://a/..", "res://"},
	    {"res://a/", "res://a"},
	    {"res:///a", "res://a"},
	    {"res://a\\b", "res://a/b"},
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(paths_u8(String(c.path).simplify_path()), c.expected) << c.path;
	}
}

TEST(StringPathsTest, BaseDirFileBasenameAndExtension) {
	const PathCase base_dir_cases[] = {
	    {"res://a/b.png", "res://a"},
	    {"//server/share", "//server"},
	    {"//server/share/x", "//server/share/"},
	    {"res://b.png", "res://"},
	    {"/a", "/"},
	    {"a/b", "a"},
	    {"b", ""},
	    {"C:\\a\\b", "C:\\a"},
	    {"C:/b", "C:/"},
	    {"x://a/b/c", "x://a/b"},
	    {"a\\b/c", "a\\b"},
	    {"", ""},
	};
	for (const PathCase &c : base_dir_cases) {
		EXPECT_EQ(paths_u8(String(c.path).get_base_dir()), c.expected) << c.path;
	}

	const struct {
		const char *path, *file, *basename, *extension;
	} name_cases[] = {
	    {"a.tar.gz", "a.tar.gz", "a.tar", "gz"},
	    {"a.b/c", "c", "a.b/c", ""},
	    {"a.b\\c", "c", "a.b\\c", ""},
	    {"dir/.hidden", ".hidden", "dir/", "hidden"},
	    {"res://x/y.png", "y.png", "res://x/y", "png"},
	    {"noext", "noext", "noext", ""},
	    {"dir/", "", "dir/", ""},
	    {"a.", "a.", "a", ""},
	};
	for (const auto &c : name_cases) {
		const String path = c.path;
		EXPECT_EQ(paths_u8(path.get_file()), c.file) << c.path;
		EXPECT_EQ(paths_u8(path.get_basename()), c.basename) << c.path;
		EXPECT_EQ(paths_u8(path.get_extension()), c.extension) << c.path;
	}
}

TEST(StringPathsTest, PathJoinAddsOneSlash) {
	const struct {
		const char *base, *file, *expected;
	} cases[] = {
	    {"res://a", "b", "res://a/b"},
	    {"res://a/", "b", "res://a/b"},
	    {"", "b", "b"},
	    {"a\\", "b", "a\\/b"}, // only "/" counts
	    {"a", "/b", "a/b"},
	    {"a/", "/b", "a//b"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(paths_u8(String(c.base).path_join(c.file)), c.expected) << c.base << " + " << c.file;
	}
}

TEST(StringPathsTest, RelativePathsBetweenDirectories) {
	const struct {
		const char *from, *to, *expected;
	} cases[] = {
	    {"res://a/b", "res://a/c/d", "../c/d/"},
	    {"res://a/b", "res://a/b", "./"},
	    {"res://a/b/", "res://a/b", "./"},
	    {"C:/x", "D:/y", "D:/y"}, // no common root: the target as given
	    {"C:/x", "C:/x/y", "y/"},
	    {"C:\\x\\z", "C:\\x\\y", "../y/"},
	    {"/a/b", "/c", "../../c/"},
	    {"user://a", "user://b", "../b/"},
	    {"res://a", "user://a", "user://a"},
	    // From a root the parts start below it, not one level above.
	    {"res://", "res://a", "a/"},
	    {"/", "/a/b", "a/b/"},
	    {"C:/", "C:/x", "x/"},
	    {"res://a", "res://", "../"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(paths_u8(String(c.from).path_to(c.to)), c.expected) << c.from << " -> " << c.to;
	}

	const struct {
		const char *from, *to, *expected;
	} file_cases[] = {
	    {"res://a", "res://a/b/c.png", "b/c.png"},
	    {"C:/x", "D:/y/z.png", "D:/y/z.png"},
	    {"C:/x", "D:\\y\\z.png", "D:\\y\\z.png"}, // returned exactly as given
	    {"res://a/b", "res://a/c.png", "../c.png"},
	    {"res://", "res://c.png", "./c.png"},
	};
	for (const auto &c : file_cases) {
		EXPECT_EQ(paths_u8(String(c.from).relative_file_path(c.to)), c.expected) << c.from << " -> " << c.to;
	}
}

TEST(StringPathsTest, PathKinds) {
	const struct {
		const char *path;
		bool absolute, network_share, resource_file;
	} cases[] = {
	    {"/", true, false, false},
	    {"\\", true, false, false},
	    {"a", false, false, false},
	    {"", false, false, false},
	    {"user://x", true, false, false},
	    {"a:/b", true, false, false},
	    {"a:\\b", true, false, false},
	    {"//srv/x", true, true, false},
	    {"\\\\srv\\x", true, true, false},
	    {"res://a.png", true, false, true},
	    {"res://a.tscn::1", true, false, false},
	    {"a/res://b", true, false, false},
	};
	for (const auto &c : cases) {
		const String path = c.path;
		EXPECT_EQ(path.is_absolute_path(), c.absolute) << c.path;
		EXPECT_EQ(path.is_relative_path(), !c.absolute) << c.path;
		EXPECT_EQ(path.is_network_share_path(), c.network_share) << c.path;
		EXPECT_EQ(path.is_resource_file(), c.resource_file) << c.path;
	}
}

TEST(StringPathsTest, FileNamesAreCheckedAndCleaned) {
	const struct {
		const char *name;
		bool valid;
		const char *validated;
	} cases[] = {
	    {"a.txt", true, "a.txt"},
	    {" a.txt", false, "a.txt"},
	    {"a.txt\n", false, "a.txt"},
	    {"a:b", false, "a_b"},
	    {"", false, ""},
	    {" a:b?.txt ", false, "a_b_.txt"},
	    {"a/b\\c?d*e\"f|g%h<i>j", false, "a_b_c_d_e_f_g_h_i_j"},
	    {"a b", true, "a b"},
	};
	for (const auto &c : cases) {
		const String name = c.name;
		EXPECT_EQ(name.is_valid_filename(), c.valid) << c.name;
		EXPECT_EQ(paths_u8(name.validate_filename()), c.validated) << c.name;
	}
}
