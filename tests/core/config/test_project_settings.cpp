#include "core/config/project_settings.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <thread>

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
	const int32_t first_free = settings.get_order("navigation/3d/warnings/navmesh_cell_size_mismatch") + 1;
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

TEST(ProjectSettingsTest, OnlyARealChangeCountsAsAWrite) {
	ProjectSettings settings;
	settings.set_setting("a/int", 1);
	const uint32_t version = settings.get_version();
	settings.set_setting("a/int", 1); // same type, same content
	EXPECT_EQ(settings.get_version(), version);
	settings.set_setting("a/int", 1.0); // same content, another type
	EXPECT_EQ(settings.get_version(), version + 1);
	EXPECT_EQ(settings.get_setting("a/int").get_type(), Variant::FLOAT);

	settings.set_setting("never/there", Variant()); // erasing nothing still counts
	EXPECT_EQ(settings.get_version(), version + 2);
	EXPECT_TRUE(settings.get_changed_settings().has("never/there"));
}

TEST(ProjectSettingsTest, CustomFeatureListSelectsLowerCaseTagsOnly) {
	ProjectSettings settings;
	settings.set_setting("x", 1);
	settings.set_setting("x.Windows", 2);
	EXPECT_EQ(int(settings.get_setting_with_override_and_custom_features("x", { "windows" })), 2);
	EXPECT_EQ(int(settings.get_setting_with_override_and_custom_features("x", { "Windows" })), 1);

	ErrorCapture capture;
	EXPECT_EQ(settings.get_setting_with_override_and_custom_features("gone", { "windows" }).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Property not found: gone");
}

TEST(ProjectSettingsTest, RewritingAnOverrideDoesNotGrowItsList) {
	ProjectSettings settings;
	for (int i = 0; i < 1000; i++) {
		settings.set_setting("x.pc", i);
	}
	settings.set_setting("x.a.b", 1);
	const Vector<ProjectSettings::FeatureOverride> overrides = settings.get_feature_overrides("x");
	ASSERT_EQ(overrides.size(), 3);
	EXPECT_EQ(overrides[0].feature, StringName("pc"));
	EXPECT_EQ(overrides[1].feature, StringName("a"));
	EXPECT_EQ(overrides[2].key, StringName("x.a.b"));

	// Distinct keys are bounded too: the ones past the cap are refused.
	ErrorCapture capture;
	for (int i = 0; i < ProjectSettings::MAX_OVERRIDES_PER_BASE + 10; i++) {
		settings.set_setting("y.tag" + String::itos(i), i);
	}
	EXPECT_EQ(settings.get_feature_overrides("y").size(), ProjectSettings::MAX_OVERRIDES_PER_BASE);
	EXPECT_EQ(capture.count(), 10u);
}

TEST(ProjectSettingsTest, AutoloadNamesFeedTheRegistryInOrder) {
	ProjectSettings settings;
	settings.set_setting("autoload/foo", "*res://a/../foo.tscn");
	ASSERT_TRUE(settings.has_autoload("foo"));
	EXPECT_EQ(settings.get_autoload("foo").path, "res://foo.tscn");
	EXPECT_TRUE(settings.get_autoload("foo").is_global);

	settings.set_setting("autoload_prepend/bar", "res://bar.gd");
	settings.set_setting("autoload/bar", "res://bar2.gd"); // replaced in place
	settings.set_setting("autoload/baz", "res://baz.gd");
	Vector<String> order;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings.get_autoload_list()) {
		order.push_back(E.key);
	}
	EXPECT_EQ(order, Vector<String>({ "bar", "foo", "baz" }));
	EXPECT_EQ(settings.get_autoload("bar").path, "res://bar2.gd");
	EXPECT_FALSE(settings.get_autoload("bar").is_global);

	settings.set_setting("autoload/foo", Variant());
	EXPECT_FALSE(settings.has_autoload("foo"));
	EXPECT_FALSE(settings.has_setting("autoload/foo"));

	ErrorCapture capture;
	const ProjectSettings::AutoloadInfo missing = settings.get_autoload("foo");
	EXPECT_EQ(missing.name, StringName());
	EXPECT_TRUE(missing.path.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Trying to get non-existent autoload.");
}

TEST(ProjectSettingsTest, GlobalGroupNamesFeedTheirRegistry) {
	ProjectSettings settings;
	settings.set_setting("global_group/enemies", "Things that bite");
	ASSERT_TRUE(settings.has_global_group("enemies"));
	EXPECT_EQ(settings.get_global_groups_list().get("enemies"), "Things that bite");
	settings.set_setting("global_group/enemies", Variant());
	EXPECT_FALSE(settings.has_global_group("enemies"));

	ErrorCapture capture;
	settings.set_setting("global_group/", "nameless");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Trying to add global group with no name.");
	EXPECT_TRUE(settings.has_setting("global_group/")); // stored all the same
}

TEST(ProjectSettingsTest, PropertyListSortsByOrderAndKeepsOverridesWithTheirBase) {
	ProjectSettings settings;
	settings.set_setting("zz/custom", 1);
	settings.set_setting("x", 1);
	settings.set_setting("x.windows", 2);
	settings.set_setting("x.a", 3);
	settings.set_setting("x.a.b", 4); // its base x.a is itself an override: not listed
	settings.set_setting("input/jump", Dictionary());
	settings.set_setting("secret/internal", 5);
	settings.set_as_internal("secret/internal", true);
	settings.set_setting("b/tie", 6);
	settings.set_setting("a/tie", 7);
	settings.set_order("b/tie", 70000);
	settings.set_order("a/tie", 70000);

	List<PropertyInfo> list;
	settings.get_property_list(&list);
	Vector<String> names;
	HashMap<String, uint32_t> usage;
	for (const PropertyInfo &info : list) {
		names.push_back(info.name);
		usage[info.name] = info.usage;
	}
	EXPECT_EQ(names[0], "ProjectSettings"); // the class category
	EXPECT_EQ(names[1], "application/config/name"); // built in: order 0
	const int64_t custom = names.find("zz/custom");
	ASSERT_NE(custom, -1);
	EXPECT_EQ(names[custom + 1], "x");
	EXPECT_EQ(names[custom + 2], "x.windows");
	EXPECT_EQ(names[custom + 3], "x.a");
	EXPECT_FALSE(names.has("x.a.b"));
	EXPECT_EQ(names.find("a/tie") + 1, names.find("b/tie"));
	EXPECT_EQ(usage["input/jump"], uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(usage["secret/internal"], uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	EXPECT_EQ(usage["application/config/name"], uint32_t(PROPERTY_USAGE_DEFAULT | ProjectSettings::USAGE_EDITOR_BASIC_SETTING));
	EXPECT_EQ(usage["application/config/use_hidden_project_data_directory"], uint32_t(PROPERTY_USAGE_DEFAULT | ProjectSettings::USAGE_RESTART_IF_CHANGED));
}

TEST(ProjectSettingsTest, ClearAndSetOrderNeedAnExistingSetting) {
	ProjectSettings settings;
	settings.set_setting("kept", 1);
	const uint32_t version = settings.get_version();
	ErrorCapture capture;
	settings.set_order("ghost", 3);
	settings.clear("ghost");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Request for nonexistent project setting: 'ghost'.");

	settings.clear("kept");
	EXPECT_FALSE(settings.has_setting("kept"));
	EXPECT_EQ(settings.get_version(), version); // not counted as a change
}

TEST(ProjectSettingsTest, RevertGivesACopyOfTheInitialValue) {
	ProjectSettings settings;
	define_setting("list/value", Array({ 1, 2 }));
	settings.set_setting("list/value", Array({ 3 }));
	define_setting("editor_overrides/thing", 1);

	EXPECT_TRUE(settings.property_can_revert("list/value"));
	EXPECT_FALSE(settings.property_can_revert("no/such"));
	EXPECT_FALSE(settings.property_can_revert("editor_overrides/thing"));
	Array reverted = settings.property_get_revert("list/value");
	EXPECT_EQ(reverted, Array({ 1, 2 }));
	reverted.push_back(9);
	EXPECT_EQ(Array(settings.property_get_revert("list/value")), Array({ 1, 2 }));
}

// Records the changed names it sees while the signal runs.
class ChangeListener : public Object {
public:
	int emissions = 0;
	Vector<String> seen;
	void on_changed() {
		emissions++;
		seen = ProjectSettings::get_singleton()->get_changed_settings();
	}
};

TEST(ProjectSettingsTest, ABatchOfWritesEmitsOneChangeSignal) {
	ProjectSettings::initialize_class(); // registers the signal
	ProjectSettings settings;
	CallQueue queue;
	MessageQueue::set_thread_override(&queue);
	ChangeListener listener;
	settings.connect("settings_changed", callable_mp(&listener, &ChangeListener::on_changed));

	// Nothing was ever queued: the names wait, no emission is queued.
	settings.set_setting("early", 1);
	queue.flush();
	EXPECT_EQ(listener.emissions, 0);
	EXPECT_TRUE(settings.check_changed_settings_in_group("early"));
	const int64_t waiting = settings.get_changed_settings().size(); // the defaults' names too

	queue.push_callable(callable_mp(&listener, &ChangeListener::on_changed)); // gives the queue a page
	queue.flush();
	listener.emissions = 0;

	settings.set_setting("display/window/size/viewport_width", 640);
	settings.set_setting("displayx", 1);
	settings.set_setting("c", 3);
	EXPECT_EQ(listener.emissions, 0); // never inside a write
	queue.flush();
	EXPECT_EQ(listener.emissions, 1);
	EXPECT_EQ(listener.seen.size(), waiting + 2); // the viewport width was already waiting
	EXPECT_TRUE(listener.seen.has("early"));
	EXPECT_TRUE(listener.seen.has("displayx"));
	EXPECT_TRUE(settings.get_changed_settings().is_empty());
	EXPECT_FALSE(settings.check_changed_settings_in_group(""));

	settings.set_setting("displayx", 2);
	EXPECT_FALSE(settings.check_changed_settings_in_group("display/"));
	EXPECT_TRUE(settings.check_changed_settings_in_group("display"));
	EXPECT_TRUE(settings.check_changed_settings_in_group(""));
	queue.flush();
	EXPECT_EQ(listener.emissions, 2);
	MessageQueue::set_thread_override(nullptr);
}

static int cached_width() {
	return GLOBAL_GET_CACHED(int, "cached/width");
}

TEST(ProjectSettingsTest, CachedReadsFollowEveryWrite) {
	ProjectSettings settings;
	settings.set_setting("cached/width", 10);
	EXPECT_EQ(cached_width(), 10);
	settings.set_setting("cached/width", 20);
	EXPECT_EQ(cached_width(), 20);
}

TEST(ProjectSettingsTest, ASecondStoreIsRefused) {
	ProjectSettings settings;
	settings.set_setting("mine", 1);
	ErrorCapture capture;
	{
		ProjectSettings other;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Instantiating a new ProjectSettings singleton is not supported.");
		EXPECT_FALSE(other.has_setting("application/config/name")); // registered nothing
	}
	EXPECT_EQ(ProjectSettings::get_singleton(), &settings);
	EXPECT_EQ(int(settings.get_setting("mine")), 1);
}

TEST(ProjectSettingsTest, FlagOperationsAreSafeBesideWritesFromOtherThreads) {
	ProjectSettings settings;
	for (int i = 0; i < 64; i++) {
		settings.set_setting("t/" + String::itos(i), i);
	}
	std::thread writer([&settings]() {
		for (int round = 0; round < 50; round++) {
			for (int i = 0; i < 64; i++) {
				settings.set_setting("w/" + String::itos(round) + "/" + String::itos(i), i);
			}
		}
	});
	for (int round = 0; round < 50; round++) {
		for (int i = 0; i < 64; i++) {
			settings.set_as_basic("t/" + String::itos(i), round % 2 == 0);
			settings.set_order("t/" + String::itos(i), round);
		}
	}
	writer.join();
	EXPECT_EQ(settings.get_order("t/5"), 49);
	EXPECT_TRUE(settings.has_setting("w/49/63"));
}
