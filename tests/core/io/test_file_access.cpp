#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto_core.h"
#include "core/io/resource_uid.h"
#include "tests/core/io/test_file_access_fixture.h"

#include <map>
#include <regex>
#include <set>
#include <thread>

namespace {

// Tells which kind its creator was asked for.
class KindProbe : public TestFileAccess {
public:
	AccessType kind() const { return get_access_type(); }
};

// Keeps extended attributes in memory, to see what the helpers store.
class AttributeFile : public TestFileAccess {
public:
	static inline std::map<std::string, PackedByteArray> attributes;
	PackedByteArray _get_extended_attribute(const String &, const String &p_name) override { return attributes[u8(p_name)]; }
	Error _set_extended_attribute(const String &, const String &p_name, const PackedByteArray &p_data) override {
		attributes[u8(p_name)] = p_data;
		return OK;
	}
};

using FileAccessTest = FileSystemTest;

} // namespace

TEST_F(FileAccessTest, CreateForPathChoosesTheKindByExactPrefix) {
	for (int kind = 0; kind < FileAccess::ACCESS_MAX; kind++) {
		FileAccess::make_default<KindProbe>(FileAccess::AccessType(kind));
	}
	const struct {
		const char *path;
		FileAccess::AccessType kind;
	} cases[] = {
	    {"res://a.txt", FileAccess::ACCESS_RESOURCES},
	    {"uid://abc", FileAccess::ACCESS_RESOURCES},
	    {"user://a.txt", FileAccess::ACCESS_USERDATA},
	    {"pipe://name", FileAccess::ACCESS_PIPE},
	    {"RES://a.txt", FileAccess::ACCESS_FILESYSTEM},
	    {"/abs/a.txt", FileAccess::ACCESS_FILESYSTEM},
	    {"", FileAccess::ACCESS_FILESYSTEM},
	};
	for (const auto &c : cases) {
		Ref<FileAccess> fa = FileAccess::create_for_path(c.path);
		ASSERT_TRUE(fa.is_valid()) << c.path;
		EXPECT_EQ(static_cast<KindProbe *>(fa.ptr())->kind(), c.kind) << c.path;
	}
}

TEST_F(FileAccessTest, CreateRefusesAKindOutOfRange) {
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::create(FileAccess::ACCESS_MAX).is_null());
	EXPECT_TRUE(FileAccess::create(FileAccess::AccessType(-1)).is_null());
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(FileAccessTest, FixPathTranslatesResourceAndUserPaths) {
	ProjectSettings settings;
	ResourceUID uids;
	uids.add_id(1234, "res://known.txt");
	const Ref<FileAccess> res = FileAccess::create(FileAccess::ACCESS_RESOURCES);
	const Ref<FileAccess> user = FileAccess::create(FileAccess::ACCESS_USERDATA);
	const Ref<FileAccess> fs = FileAccess::create(FileAccess::ACCESS_FILESYSTEM);
	const String data_dir = os.get_user_data_dir();

	EXPECT_EQ(res->fix_path("res://a/b.txt"), "a/b.txt"); // relative to the working directory
	EXPECT_EQ(res->fix_path("uid://zzzz"), "");           // unknown id
	settings.set_resource_path("/game");
	EXPECT_EQ(res->fix_path("res://a\\b.txt"), "/game/a/b.txt");
	EXPECT_EQ(res->fix_path(ResourceUID::id_to_text(1234)), "/game/known.txt");
	EXPECT_EQ(res->fix_path("user://x"), "user://x");
	EXPECT_EQ(user->fix_path("user://saves/1.dat"), data_dir + "/saves/1.dat");
	EXPECT_EQ(user->fix_path("res://x"), "res://x");
	EXPECT_EQ(fs->fix_path("res://a\\b"), "res://a/b");
}

TEST_F(FileAccessTest, ResourceAndUserPathsCannotLeaveTheirRoot) {
	ProjectSettings settings;
	settings.set_resource_path(path("game"));
	const Ref<FileAccess> user = FileAccess::create(FileAccess::ACCESS_USERDATA);
	const Ref<FileAccess> res = FileAccess::create(FileAccess::ACCESS_RESOURCES);
	EXPECT_EQ(user->fix_path("user://a/../b"), os.get_user_data_dir() + "/a/../b");
	ErrorCapture capture;
	EXPECT_EQ(user->fix_path("user://a/../../b"), "");
	EXPECT_EQ(res->fix_path("res://..\\x"), "");
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Path 'user://a/../../b' leads outside its root directory.");

	Error err = OK;
	EXPECT_TRUE(FileAccess::open("user://../../../escape.txt", FileAccess::WRITE, &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_FALSE(on_disk("escape.txt"));
	EXPECT_FALSE(on_disk("vantor/escape.txt"));
}

TEST_F(FileAccessTest, OpenGivesTheFileOrTheImplementationsError) {
	write("in.txt", "abc");
	Error err = FAILED;
	Ref<FileAccess> fa = FileAccess::open(path("in.txt"), FileAccess::READ | FileAccess::SKIP_PACK, &err);
	ASSERT_TRUE(fa.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(fa->get_as_text(), "abc");
	EXPECT_EQ(fa->get_path(), path("in.txt"));

	ErrorCapture capture;
	fa = FileAccess::open(path("missing.txt"), FileAccess::READ, &err);
	EXPECT_TRUE(fa.is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_TRUE(FileAccess::file_exists(path("in.txt")));
	EXPECT_FALSE(FileAccess::file_exists(path("missing.txt")));
	EXPECT_FALSE(FileAccess::file_exists(path("tmp"))); // a directory
}

TEST_F(FileAccessTest, UserPathsOpenInTheUserDataDirectory) {
	Ref<FileAccess> fa = FileAccess::open("user://save.dat", FileAccess::WRITE);
	ASSERT_TRUE(fa.is_valid());
	fa->store_string("saved");
	fa.unref();
	EXPECT_EQ(FileAccess::get_file_as_string(String::utf8(user_dir().c_str()) + "/save.dat"), "saved");
	EXPECT_TRUE(FileAccess::file_exists("user://save.dat"));
}

TEST_F(FileAccessTest, TemporaryFilesAreNamedByPrefixStampAndExtension) {
	const struct {
		const char *prefix;
		const char *extension;
		const char *pattern;
	} cases[] = {
	    {"log", "txt", "log-[0-9]{15,}\\.txt"},
	    {"log", ".txt", "log-[0-9]{15,}\\.txt"},
	    {"", "", "[0-9]{15,}"},
	};
	for (const auto &c : cases) {
		Error err = FAILED;
		Ref<FileAccess> fa = FileAccess::create_temp(FileAccess::WRITE_READ, c.prefix, c.extension, false, &err);
		ASSERT_TRUE(fa.is_valid());
		EXPECT_EQ(err, OK);
		const std::string name = u8(fa->get_path_absolute().get_file());
		EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;
		EXPECT_TRUE(fa->store_line("x"));
	}
	EXPECT_TRUE(temp_entries().empty()); // each went with its last reference
}

TEST_F(FileAccessTest, TemporaryFileLivesAsLongAsItsObjectUnlessKept) {
	Error err = FAILED;
	Ref<FileAccess> dropped = FileAccess::create_temp(FileAccess::WRITE, "a", "", false, &err);
	Ref<FileAccess> kept = FileAccess::create_temp(FileAccess::WRITE, "b", "", true, &err);
	ASSERT_TRUE(dropped.is_valid() && kept.is_valid());
	dropped->close();
	EXPECT_EQ(temp_entries().size(), 2u); // closing does not remove it
	dropped.unref();
	kept.unref();
	ASSERT_EQ(temp_entries().size(), 1u);
	EXPECT_EQ(temp_entries()[0].rfind("b-", 0), 0u);
}

// With the clock standing still every call computes the same names: choosing
// one and creating it must be a single step, or two threads share a file.
TEST_F(FileAccessTest, TemporaryFilesMadeAtOnceNeverShareAFile) {
	os.clock_controlled = true;
	constexpr int PER_THREAD = 40;
	std::vector<std::string> names[2];
	std::thread threads[2];
	for (int t = 0; t < 2; t++) {
		threads[t] = std::thread([&names, t] {
			for (int i = 0; i < PER_THREAD; i++) {
				Error err = FAILED;
				Ref<FileAccess> fa = FileAccess::create_temp(FileAccess::WRITE, "same", "", true, &err);
				if (fa.is_valid()) {
					names[t].push_back(u8(fa->get_path_absolute()));
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	std::set<std::string> distinct(names[0].begin(), names[0].end());
	distinct.insert(names[1].begin(), names[1].end());
	EXPECT_EQ(names[0].size() + names[1].size(), size_t(2 * PER_THREAD));
	EXPECT_EQ(distinct.size(), size_t(2 * PER_THREAD));
	EXPECT_EQ(temp_entries().size(), size_t(2 * PER_THREAD));
}

TEST_F(FileAccessTest, TemporaryFileRefusesBadPrefixAndExtension) {
	const struct {
		const char *prefix;
		const char *extension;
		const char *message;
	} cases[] = {
	    {"a/b", "", "Error while creating temporary file: \"a/b\" is not a valid prefix."},
	    {"", "x:y", "Error while creating temporary file: \"x:y\" is not a valid extension."},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, c.prefix, c.extension, false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Ref<FileAccess>()");
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	EXPECT_TRUE(temp_entries().empty());
}

TEST_F(FileAccessTest, WholeFileReadsSkipTheByteOrderMarkAndStopAtZero) {
	write("bom.txt", "\xEF\xBB\xBFhello");
	write("nul.txt", std::string("ab\0cd", 5));
	write("empty.txt", "");
	EXPECT_EQ(FileAccess::get_file_as_string(path("bom.txt")), "hello");
	EXPECT_EQ(FileAccess::get_file_as_string(path("nul.txt")), "ab");
	EXPECT_EQ(FileAccess::get_file_as_bytes(path("nul.txt")).size(), 5);
	Error err = FAILED;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(path("empty.txt"), &err).is_empty());
	EXPECT_EQ(err, OK);
}

TEST_F(FileAccessTest, WholeFileReadsOfAMissingFileReportOnlyWithoutAnErrorOutput) {
	const String missing = path("missing.txt");
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(FileAccess::get_file_as_bytes(missing, &err).is_empty());
		EXPECT_EQ(FileAccess::get_file_as_string(missing, &err), "");
		EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.count(), 0u);
	}
	ErrorCapture capture;
	FileAccess::get_file_as_bytes(missing);
	FileAccess::get_file_as_string(missing);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Can't open file from path '" + u8(missing) + "'.");
	EXPECT_EQ(capture.reports[1].message, "Can't get file as string from path '" + u8(missing) + "'.");
}

TEST_F(FileAccessTest, DigestsStreamTheWholeFile) {
	write("empty.bin", "");
	std::string big(100000, '\0');
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = char(i * 7 + 3);
	}
	write("big.bin", big);
	uint8_t md5[CryptoCore::MD5_SIZE];
	uint8_t sha[CryptoCore::SHA256_SIZE];
	CryptoCore::md5(reinterpret_cast<const uint8_t *>(big.data()), big.size(), md5);
	CryptoCore::sha256(reinterpret_cast<const uint8_t *>(big.data()), big.size(), sha);

	EXPECT_EQ(FileAccess::get_md5(path("empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(FileAccess::get_sha256(path("empty.bin")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
	EXPECT_EQ(FileAccess::get_md5(path("big.bin")), String::hex_encode_buffer(md5, CryptoCore::MD5_SIZE));
	EXPECT_EQ(FileAccess::get_sha256(path("big.bin")), String::hex_encode_buffer(sha, CryptoCore::SHA256_SIZE));
	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_md5(path("missing")), "");
	EXPECT_EQ(FileAccess::get_sha256(path("missing")), "");
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(FileAccessTest, AttributesByPathAskAnUnopenedObjectOfThePathsKind) {
	write("f.bin", "12345");
	EXPECT_EQ(FileAccess::get_size(path("f.bin")), 5);
	EXPECT_EQ(FileAccess::get_size(path("missing")), -1);
	EXPECT_GT(FileAccess::get_modified_time(path("f.bin")), 0u);
	EXPECT_EQ(FileAccess::set_unix_permissions(path("f.bin"), FileAccess::UNIX_READ_OWNER | FileAccess::UNIX_WRITE_OWNER), OK);
	EXPECT_EQ(FileAccess::get_unix_permissions(path("f.bin")), 0600u);
	// No extended attributes unless the implementation has them.
	EXPECT_EQ(FileAccess::set_extended_attribute(path("f.bin"), "a", PackedByteArray()), ERR_UNAVAILABLE);
	EXPECT_TRUE(FileAccess::get_extended_attributes_list(path("f.bin")).is_empty());
}

TEST_F(FileAccessTest, ExtendedAttributeTextIsStoredWithItsTerminator) {
	FileAccess::make_default<AttributeFile>(FileAccess::ACCESS_USERDATA);
	EXPECT_EQ(FileAccess::set_extended_attribute_string("user://f", "tag", "abc"), OK);
	const PackedByteArray stored = AttributeFile::attributes["tag"];
	ASSERT_EQ(stored.size(), 4);
	EXPECT_EQ(stored[3], 0);
	EXPECT_EQ(FileAccess::get_extended_attribute_string("user://f", "tag"), "abc");
	EXPECT_EQ(FileAccess::get_extended_attribute_string("user://f", "none"), "");
}
