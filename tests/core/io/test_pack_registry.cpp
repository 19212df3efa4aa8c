// The registry of mounted files itself: its keys, their hash, and how full
// files, deltas and removals shape the entries and the directory tree.

#include "core/io/file_access_pack.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

const uint8_t zero_md5[16] = {};

TEST(PackRegistryTest, KeysAreTheMD5HalvesOfTheNormalisedPathAndHashLikeMurmur3WithoutLength) {
	// MD5("abc") = 900150983cd24fb0d6963f7d28e17f72.
	const struct {
		const char *path;
		uint64_t half0;
		uint64_t half1;
		uint32_t hash;
	} cases[] = {
	    {"abc", 0xB04FD23C98500190ull, 0x727FE1287D3F96D6ull, 0xBBBF2FD2u},
	    {"res://abc", 0xB04FD23C98500190ull, 0x727FE1287D3F96D6ull, 0xBBBF2FD2u},
	    {"res://./abc", 0xB04FD23C98500190ull, 0x727FE1287D3F96D6ull, 0xBBBF2FD2u},
	};
	for (const auto &c : cases) {
		const PathDigest digest = PathDigest::of(c.path);
		EXPECT_EQ(digest.a, c.half0) << c.path;
		EXPECT_EQ(digest.b, c.half1) << c.path;
		EXPECT_EQ(digest.hash(), c.hash) << c.path;
	}
	// The high bits take part in equality only.
	PathDigest high;
	high.a = 0xFFFFFFFF00000000ull | 0x98500190u;
	high.b = 0x727FE1287D3F96D6ull;
	EXPECT_EQ(high.hash(), 0xBBBF2FD2u);
	EXPECT_FALSE(high == PathDigest::of("abc"));
	// Letter case is not folded.
	EXPECT_FALSE(PathDigest::of("Abc") == PathDigest::of("abc"));
}

class PackRegistryEntriesTest : public ::testing::Test {
protected:
	PackRegistry *registry = nullptr;
	void SetUp() override { registry = memnew(PackRegistry); }
	void TearDown() override { memdelete(registry); }

	void add(const char *p_path, bool p_replace, bool p_delta = false, uint64_t p_offset = 0) {
		registry->add_entry("a.pck", p_path, p_offset, 1, zero_md5, nullptr, p_replace, false, false, p_delta);
	}
	std::vector<std::string> names(const PackDirectory *p_dir) const {
		std::vector<std::string> out;
		for (const String &name : p_dir->files) {
			out.push_back(u8(name));
		}
		return out;
	}
};

TEST_F(PackRegistryEntriesTest, TheFirstRegistrationWinsUnlessReplacingAndAFullFileEndsThePatches) {
	add("res://icon.png", false, false, 10);
	add("icon.png", false, false, 20);
	EXPECT_EQ(registry->find_entry("res://./icon.png")->offset, 10u);
	add("icon.png", false, true, 30);
	add("icon.png", true, true, 40);
	EXPECT_EQ(registry->delta_patches_for("icon.png").size(), 2);
	add("icon.png", true, false, 50);
	EXPECT_EQ(registry->find_entry("icon.png")->offset, 50u);
	EXPECT_FALSE(registry->find_entry("icon.png")->delta);
	EXPECT_EQ(registry->delta_patches_for("icon.png").size(), 0);
	EXPECT_EQ(names(registry->get_root()), (std::vector<std::string>{"icon.png"}));
}

TEST_F(PackRegistryEntriesTest, DeltasAndNestedPathsShapeTheTree) {
	add("patch.bin", false, true);
	EXPECT_FALSE(registry->has_path("patch.bin"));
	EXPECT_EQ(registry->delta_patches_for("patch.bin").size(), 1);
	add("a/b/c.txt", false);
	add("a/d.txt", false);
	PackDirectory *a = registry->get_root()->subdirs["a"];
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->subdirs.size(), 1u);
	EXPECT_EQ(names(a), (std::vector<std::string>{"d.txt"}));
	EXPECT_EQ(names(a->subdirs["b"]), (std::vector<std::string>{"c.txt"}));
	EXPECT_EQ(names(registry->get_root()), (std::vector<std::string>{"patch.bin"}));

	// Removing keeps the directories and the patches.
	registry->remove_entry("a/b/c.txt");
	registry->remove_entry("a/b/none.txt");
	EXPECT_FALSE(registry->has_path("a/b/c.txt"));
	EXPECT_TRUE(names(a->subdirs["b"]).empty());
	EXPECT_TRUE(registry->has_path("a/d.txt"));

	// The root itself is an entry of the empty text and no tree change.
	add("res://", false);
	EXPECT_TRUE(registry->has_path(""));
	EXPECT_EQ(registry->get_root()->subdirs.size(), 1u);
	EXPECT_EQ(registry->delta_patches_for("missing").size(), 0);
}

} // namespace
