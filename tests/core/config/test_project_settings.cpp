#include "core/config/project_settings.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

TEST(ProjectSettingsTest, IsTheSingletonForItsLifetime) {
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
	{
		ProjectSettings settings;
		EXPECT_EQ(ProjectSettings::get_singleton(), &settings);
	}
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
}

TEST(ProjectSettingsTest, OverridesApplyByPlatformFeatureFirstWrittenFirst) {
	TestOS os; // has "pc", not "web"
	ProjectSettings settings;
	settings.set_setting("x", 1);
	EXPECT_EQ(int(settings.get_setting_with_override("x")), 1);

	settings.set_setting("x.web", 2);
	EXPECT_EQ(int(settings.get_setting_with_override("x")), 1);
	settings.set_setting("x.pc", 3);
	settings.set_setting("x.testos", 4);
	EXPECT_EQ(int(settings.get_setting_with_override("x")), 3);
	EXPECT_EQ(int(settings.get_setting("x")), 1); // the plain read takes no override

	settings.set_setting("x.pc", Variant()); // erased: the next override applies
	EXPECT_EQ(int(settings.get_setting_with_override("x")), 4);
}

TEST(ProjectSettingsTest, AnOverrideWithSeveralTagsAnswersToEach) {
	TestOS os;
	ProjectSettings settings;
	settings.set_setting("y.web.pc", 5); // no base setting needed
	ErrorCapture capture;
	EXPECT_EQ(int(settings.get_setting_with_override("y")), 5);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ProjectSettingsTest, CustomFeaturesComeFromTheirSetting) {
	ProjectSettings settings;
	settings.set_setting("_custom_features", "a,b, c");
	EXPECT_TRUE(settings.has_custom_feature("a"));
	EXPECT_TRUE(settings.has_custom_feature("b"));
	EXPECT_TRUE(settings.has_custom_feature(" c"));
	EXPECT_FALSE(settings.has_custom_feature("c"));
	EXPECT_FALSE(settings.has_setting("_custom_features"));
}

TEST(ProjectSettingsTest, MissingSettingsWarnAndReadAsNil) {
	ProjectSettings settings;
	ErrorCapture capture;
	EXPECT_EQ(settings.get_setting_with_override("no/such").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Property not found: 'no/such'.");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
}

TEST(ProjectSettingsTest, DefineSettingKeepsALoadedValueAndTakesTheNextBuiltinOrder) {
	TestOS os;
	ProjectSettings settings; // defines a few built-in settings itself
	const int32_t first_free = settings.get_order("application/config/custom_user_dir_name") + 1;
	settings.set_setting("loaded/value", 10);
	EXPECT_GE(settings.get_order("loaded/value"), ProjectSettings::CUSTOM_ORDER_BASE);

	EXPECT_EQ(int(define_setting("loaded/value", 1)), 10);
	EXPECT_EQ(settings.get_order("loaded/value"), first_free);
	EXPECT_EQ(int(define_setting("fresh/value", 2)), 2);
	EXPECT_EQ(settings.get_order("fresh/value"), first_free + 1);
	EXPECT_EQ(int(define_setting("loaded/value", 3)), 10); // a second definition does not move it
	EXPECT_EQ(settings.get_order("loaded/value"), first_free);

	settings.set_setting("fresh/value.pc", 20);
	EXPECT_EQ(int(define_setting("fresh/value", 2)), 20);
}

TEST(ProjectSettingsTest, RecordOperationsOnMissingNamesReport) {
	ProjectSettings settings;
	ErrorCapture capture;
	settings.set_as_basic("ghost", true);
	EXPECT_EQ(settings.get_order("ghost"), -1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!props.has(p_name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Request for nonexistent project setting: 'ghost'.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!props.has(p_name)\" is true. Returning: -1");
}

TEST(ProjectSettingsTest, TheApplicationSettingsExistFromTheStart) {
	ProjectSettings settings;
	EXPECT_TRUE(settings.has_setting("application/config/name"));
	EXPECT_TRUE(settings.has_setting("application/config/use_custom_user_dir"));
	EXPECT_TRUE(settings.has_setting("application/config/custom_user_dir_name"));
	EXPECT_EQ(settings.get_order("application/config/name"), 0);
}
