#include "core/io/config_file.h"

#include "core/variant/array.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> config_strings(const PackedStringArray &p_array) {
	std::vector<std::string> res;
	for (const String &s : p_array) {
		res.push_back(s.utf8().get_data());
	}
	return res;
}

typedef std::vector<std::string> ConfigNames;

} // namespace

TEST(ConfigFileTest, TheUnnamedSectionIsPlacedFirst) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("a", "x", 1);
	cf->set_value("b", "y", 2);
	cf->set_value("", "k", 3);
	EXPECT_EQ(config_strings(cf->get_sections()), (ConfigNames{"", "a", "b"}));
	cf->set_value("c", "z", 4);
	EXPECT_EQ(config_strings(cf->get_sections()), (ConfigNames{"", "a", "b", "c"}));
}

TEST(ConfigFileTest, SectionsAndKeysKeepTheirInsertionOrder) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("a", "x", 1);
	cf->set_value("b", "y", 2);
	cf->set_value("a", "z", 3);
	EXPECT_EQ(config_strings(cf->get_sections()), (ConfigNames{"a", "b"}));
	EXPECT_EQ(config_strings(cf->get_section_keys("a")), (ConfigNames{"x", "z"}));

	cf->set_value("a", "x", 5); // replaced in place
	EXPECT_EQ(config_strings(cf->get_section_keys("a")), (ConfigNames{"x", "z"}));
	EXPECT_EQ(int(cf->get_value("a", "x")), 5);
}

TEST(ConfigFileTest, NilErasesAndAnEmptiedSectionDisappears) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("a", "x", 1);
	cf->set_value("a", "y", 2);
	cf->set_value("b", "w", 3);

	ErrorCapture capture;
	cf->set_value("a", "x", Variant());
	EXPECT_EQ(config_strings(cf->get_section_keys("a")), (ConfigNames{"y"}));
	cf->set_value("a", "y", Variant());
	EXPECT_FALSE(cf->has_section("a"));
	// Missing sections and keys are ignored silently.
	cf->set_value("nowhere", "x", Variant());
	cf->set_value("b", "missing", Variant());
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(config_strings(cf->get_sections()), (ConfigNames{"b"}));

	cf->set_value("a", "again", 1); // created anew, at the end
	EXPECT_EQ(config_strings(cf->get_sections()), (ConfigNames{"b", "a"}));
}

TEST(ConfigFileTest, ZeroAndEmptyValuesAreValues) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	const Variant values[] = {0, false, "", Array(), 0.0, Variant(static_cast<const Object *>(nullptr))};
	int i = 0;
	for (const Variant &value : values) {
		const String key = String::num_int64(i++);
		cf->set_value("s", key, value);
		ASSERT_TRUE(cf->has_section_key("s", key)) << Variant::get_type_name(value.get_type()).utf8().get_data();
		EXPECT_EQ(cf->get_value("s", key).get_type(), value.get_type());
	}
	cf->set_value("s", "", "empty key");
	EXPECT_TRUE(cf->has_section_key("s", ""));
	EXPECT_EQ(cf->get_value("s", "").operator String(), "empty key");
}

TEST(ConfigFileTest, StoredContainersAreSharedWithTheCaller) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	Array list = {1, 2};
	cf->set_value("s", "list", list);
	list.push_back(3);
	const Array stored = cf->get_value("s", "list");
	EXPECT_EQ(stored.size(), 3);
}

TEST(ConfigFileTest, ReadingMissingValuesGivesTheDefault) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("s", "k", 1);
	EXPECT_TRUE(cf->has_section("s"));
	EXPECT_FALSE(cf->has_section("t"));
	EXPECT_TRUE(cf->has_section_key("s", "k"));
	EXPECT_FALSE(cf->has_section_key("s", "j"));
	EXPECT_FALSE(cf->has_section_key("t", "k"));
	EXPECT_EQ(int(cf->get_value("s", "j", 9)), 9);
	EXPECT_EQ(int(cf->get_value("t", "k", 8)), 8);

	ErrorCapture capture;
	EXPECT_EQ(cf->get_value("t", "k").get_type(), Variant::NIL);
	EXPECT_TRUE(cf->get_section_keys("t").is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Couldn't find the given section \"t\" and key \"k\", and no default was given.");
	EXPECT_EQ(capture.reports[1].message, "Cannot get keys from nonexistent section \"t\".");
}

TEST(ConfigFileTest, ErasingReportsWhatIsMissing) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("s", "a", 1);
	cf->set_value("s", "b", 2);
	cf->set_value("t", "c", 3);

	ErrorCapture capture;
	cf->erase_section_key("nowhere", "a");
	cf->erase_section_key("s", "missing");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "erase_section_key");
	EXPECT_EQ(capture.reports[0].message, "Cannot erase key \"a\" from nonexistent section \"nowhere\".");
	EXPECT_EQ(capture.reports[1].message, "Cannot erase nonexistent key \"missing\" from section \"s\".");

	cf->erase_section_key("s", "a");
	EXPECT_EQ(config_strings(cf->get_section_keys("s")), (ConfigNames{"b"}));
	cf->erase_section_key("s", "b");
	EXPECT_FALSE(cf->has_section("s"));

	cf->erase_section("t");
	EXPECT_TRUE(cf->get_sections().is_empty());
	EXPECT_EQ(capture.count(), 2u);
}
