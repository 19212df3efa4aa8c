#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/string/vformat.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

// A registry for one test: the process has none outside of start-up.
class ResourceUIDTest : public ::testing::Test {
protected:
	ResourceUID *uid = nullptr;

	void SetUp() override {
		ASSERT_EQ(ResourceUID::get_singleton(), nullptr);
		uid = memnew(ResourceUID);
	}
	void TearDown() override { memdelete(uid); }
};

TEST(ResourceUIDTextTest, WritesBase34) {
	const struct {
		int64_t id;
		const char *text;
	} cases[] = {
	    {0, "uid://a"},
	    {25, "uid://0"},
	    {33, "uid://8"},
	    {34, "uid://ba"},
	    {1156, "uid://baa"},
	    {INT64_MAX, "uid://d4n4ub6itg400"},
	    {-5, "uid://<invalid>"},
	    {ResourceUID::INVALID_ID, "uid://<invalid>"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ResourceUID::id_to_text(c.id), c.text) << c.id;
		if (c.id >= 0) {
			EXPECT_EQ(ResourceUID::text_to_id(c.text), c.id) << c.text;
		}
	}
}

TEST(ResourceUIDTextTest, ReadsWiderThanItWrites) {
	const struct {
		const char *text;
		int64_t id;
	} cases[] = {
	    {"uid://", 0},
	    {"uid://z", 25},
	    {"uid://0", 25},
	    {"uid://9", 34},
	    {"uid://ba", 34},
	    {"uid://<invalid>", ResourceUID::INVALID_ID},
	    {"uid://Ab", ResourceUID::INVALID_ID},
	    {"uid://a-b", ResourceUID::INVALID_ID},
	    {"res://a.tres", ResourceUID::INVALID_ID},
	    {"", ResourceUID::INVALID_ID},
	    {"UID://a", ResourceUID::INVALID_ID},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ResourceUID::text_to_id(c.text), c.id) << c.text;
	}
}

TEST(ResourceUIDTextTest, LongTextsWrapAndLoseTheTopBit) {
	// 14 digits: the value wraps modulo 2^64, then bit 63 is cleared.
	const String text = "uid://88888888888888";
	uint64_t expected = 0;
	for (int i = 0; i < 14; i++) {
		expected = expected * 34 + 33;
	}
	EXPECT_EQ(ResourceUID::text_to_id(text), int64_t(expected & 0x7FFFFFFFFFFFFFFFULL));
	EXPECT_GE(ResourceUID::text_to_id(text), 0);
}

TEST_F(ResourceUIDTest, SecondRegistryIsRefused) {
	ErrorCapture capture;
	ResourceUID *second = memnew(ResourceUID);
	EXPECT_EQ(ResourceUID::get_singleton(), uid);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton != nullptr\" is true.");
	memdelete(second);
	EXPECT_EQ(ResourceUID::get_singleton(), uid);
}

TEST_F(ResourceUIDTest, AddSetRemoveAndTheirRefusals) {
	uid->add_id(10, "res://a.tres");
	EXPECT_TRUE(uid->has_id(10));
	EXPECT_EQ(uid->get_id_path(10), "res://a.tres");

	ErrorCapture capture;
	uid->add_id(10, "res://b.tres");
	uid->set_id(11, "res://b.tres");
	uid->remove_id(11);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Condition \"unique_ids.has(p_id)\" is true.",
	                                "Condition \"!unique_ids.has(p_id)\" is true.",
	                                "Condition \"!unique_ids.has(p_id)\" is true.",
	                            }));
	EXPECT_EQ(uid->get_id_path(10), "res://a.tres");

	uid->set_id(10, "res://moved.tres");
	EXPECT_EQ(uid->get_id_path(10), "res://moved.tres");
	uid->remove_id(10);
	EXPECT_FALSE(uid->has_id(10));
}

TEST_F(ResourceUIDTest, UnknownIdsAreReportedOnlyOnceSomethingIsRegistered) {
	{
		ErrorCapture capture;
		EXPECT_EQ(uid->get_id_path(5), "");
		EXPECT_EQ(capture.count(), 0u);
	}
	uid->add_id(1, "res://one.tres");
	ErrorCapture capture;
	EXPECT_EQ(uid->get_id_path(5), "");
	EXPECT_EQ(uid->get_id_path(ResourceUID::INVALID_ID), "");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Unrecognized UID: \"uid://f\".");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_id == INVALID_ID\" is true. Returning: String()");
	EXPECT_EQ(capture.reports[1].message, "Invalid UID.");
}

TEST_F(ResourceUIDTest, ReverseTableFillsOnlyWhileSwitchedOn) {
	uid->add_id(1, "res://before.tres");
	EXPECT_EQ(uid->get_path_id("res://before.tres"), ResourceUID::INVALID_ID);
	EXPECT_EQ(ResourceUID::path_to_uid("before.tres"), "before.tres");

	uid->set_use_reverse_cache(true);
	uid->add_id(2, "res://after.tres");
	EXPECT_EQ(uid->get_path_id("res://after.tres"), 2);
	EXPECT_EQ(ResourceUID::path_to_uid("after.tres"), "uid://c");

	// A moved id stays findable by its old path too.
	uid->set_id(2, "res://moved.tres");
	EXPECT_EQ(uid->get_path_id("res://moved.tres"), 2);
	EXPECT_EQ(uid->get_path_id("res://after.tres"), 2);

	uid->remove_id(2);
	EXPECT_EQ(uid->get_path_id("res://moved.tres"), ResourceUID::INVALID_ID);
}

TEST_F(ResourceUIDTest, EnsurePathAndUidToPath) {
	uid->add_id(0, "res://zero.tres");
	EXPECT_EQ(ResourceUID::ensure_path("res://keep.tres"), "res://keep.tres");
	EXPECT_EQ(ResourceUID::ensure_path("uid://"), "res://zero.tres");
	EXPECT_EQ(ResourceUID::uid_to_path("uid://a"), "res://zero.tres");

	ErrorCapture capture;
	EXPECT_EQ(ResourceUID::uid_to_path("res://zero.tres"), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid UID.");
}

TEST_F(ResourceUIDTest, LocalPathsForTheLoader) {
	uid->add_id(34, "res://by_uid.tres");
	const struct {
		const char *path;
		const char *local;
	} cases[] = {
	    {"a.png", "res://a.png"},
	    {"dir/../b.png", "res://b.png"},
	    {"res://x/../y/./c.tres", "res://y/c.tres"},
	    {"user://save.tres", "user://save.tres"},
	    {"uid://ba", "res://by_uid.tres"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ResourceLoader::validate_local_path(c.path), c.local) << c.path;
	}
}

} // namespace

namespace resource_uid_cache {

// A project folder holding the cache file, with the registry of the test.
class ResourceUIDCacheTest : public FileSystemTest {
protected:
	ProjectSettings settings;
	ResourceUID *uid = nullptr;

	void SetUp() override {
		FileSystemTest::SetUp();
		settings.set_resource_path(String::utf8(root.c_str()));
		std::filesystem::create_directories(root + "/.vantor");
		uid = memnew(ResourceUID);
		uid->set_use_reverse_cache(true);
	}
	void TearDown() override {
		memdelete(uid);
		FileSystemTest::TearDown();
	}

	static std::string u32(uint32_t p_value) { return std::string(reinterpret_cast<const char *>(&p_value), 4); }
	static std::string entry(int64_t p_id, const std::string &p_path) {
		return std::string(reinterpret_cast<const char *>(&p_id), 8) + u32(uint32_t(p_path.size())) + p_path;
	}
	void write_cache(const std::string &p_bytes) const { write(".vantor/uid_cache.bin", p_bytes); }
};

TEST_F(ResourceUIDCacheTest, CacheFileLivesInTheProjectDataFolder) {
	EXPECT_EQ(ResourceUID::get_cache_file(), "res://.vantor/uid_cache.bin");
}

TEST_F(ResourceUIDCacheTest, ReadsEntriesAndTheLaterDuplicateWins) {
	write_cache(u32(3) + entry(5, "res://a.tres") + entry(1156, "res://ü.png") + entry(5, "res://b.tres") + "trailing bytes");
	EXPECT_EQ(uid->load_from_cache(true), OK);
	EXPECT_EQ(uid->get_id_path(5), "res://b.tres");
	EXPECT_EQ(uid->get_id_path(1156), String::utf8("res://ü.png"));
	EXPECT_EQ(uid->get_path_id("res://a.tres"), 5);
	EXPECT_EQ(uid->get_path_id("res://b.tres"), 5);
}

TEST_F(ResourceUIDCacheTest, EmptyCacheMarksTheRegistryPopulated) {
	write_cache(u32(0));
	EXPECT_EQ(uid->load_from_cache(true), OK);
	ErrorCapture capture;
	EXPECT_EQ(uid->get_id_path(7), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Unrecognized UID: \"uid://h\".");
}

TEST_F(ResourceUIDCacheTest, MissingFileKeepsTheRegistryEvenOnReset) {
	uid->add_id(9, "res://kept.tres");
	EXPECT_EQ(uid->load_from_cache(true), ERR_CANT_OPEN);
	EXPECT_EQ(uid->get_id_path(9), "res://kept.tres");
}

TEST_F(ResourceUIDCacheTest, ResetDropsEarlierEntriesAndAMergeKeepsThem) {
	write_cache(u32(1) + entry(2, "res://new.tres"));
	for (const bool reset : { false, true }) {
		if (!uid->has_id(9)) {
			uid->add_id(9, "res://old.tres");
		}
		EXPECT_EQ(uid->load_from_cache(reset), OK);
		EXPECT_EQ(uid->has_id(9), !reset) << reset;
		EXPECT_EQ(uid->get_path_id("res://old.tres"), reset ? ResourceUID::INVALID_ID : 9) << reset;
		EXPECT_EQ(uid->get_id_path(2), "res://new.tres");
	}
}

// Damaged files end the read with the entries before the damage kept: a
// count or a length past the file's end neither loops nor allocates it.
TEST_F(ResourceUIDCacheTest, DamagedFilesKeepTheEntriesBeforeTheDamage) {
	const std::string good = entry(1, "res://one.tres");
	const struct {
		const char *name;
		std::string bytes;
		const char *error;
	} cases[] = {
	    { "cut inside the last path", u32(2) + good + entry(2, "res://two.tres").substr(0, 16), "Condition \"c.cs.size() != len + 1\" is true. Returning: ERR_FILE_CORRUPT" },
	    { "count far beyond the entries", u32(0xFFFFFFFFu) + good, "Condition \"length - f->get_position() < CACHE_ENTRY_HEADER\" is true. Returning: ERR_FILE_CORRUPT" },
	    { "length that wraps when one is added", u32(2) + good + std::string("\x02\0\0\0\0\0\0\0", 8) + u32(0xFFFFFFFFu) + "res://", "Condition \"c.cs.size() != len + 1\" is true. Returning: ERR_FILE_CORRUPT" },
	    { "entry header cut short", u32(2) + good + std::string("\x02\0\0", 3), "Condition \"length - f->get_position() < CACHE_ENTRY_HEADER\" is true. Returning: ERR_FILE_CORRUPT" },
	};
	for (const auto &c : cases) {
		write_cache(c.bytes);
		ErrorCapture capture;
		EXPECT_EQ(uid->load_from_cache(true), ERR_FILE_CORRUPT) << c.name;
		EXPECT_EQ(uid->get_id_path(1), "res://one.tres") << c.name;
		EXPECT_FALSE(uid->has_id(2)) << c.name;
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
	}
}

TEST_F(ResourceUIDCacheTest, NewIdsAreValidAndNotRegistered) {
	for (int i = 0; i < 64; i++) {
		const ResourceUID::ID id = uid->create_id();
		ASSERT_GE(id, 0);
		EXPECT_FALSE(uid->has_id(id));
		uid->add_id(id, vformat("res://%d.tres", i));
	}
}

TEST_F(ResourceUIDCacheTest, IdsForAPathFollowOneSequenceOfCandidates) {
	write("a.png", "pixels");
	write("b.png", "pixels");
	const ResourceUID::ID first = uid->create_id_for_path("res://a.png");
	ASSERT_GE(first, 0);
	EXPECT_EQ(uid->create_id_for_path("res://a.png"), first);
	EXPECT_NE(uid->create_id_for_path("res://b.png"), first);
	uid->add_id(first, "res://a.png");
	const ResourceUID::ID second = uid->create_id_for_path("res://a.png");
	EXPECT_NE(second, first);
	EXPECT_GE(second, 0);
	write("a.png", "other pixels");
	uid->remove_id(first);
	EXPECT_NE(uid->create_id_for_path("res://a.png"), first) << "the content counts";
}

} // namespace resource_uid_cache
