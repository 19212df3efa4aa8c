#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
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
