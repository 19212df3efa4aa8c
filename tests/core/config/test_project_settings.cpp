#include "core/config/project_settings.h"

#include "core/object/callable_method_pointer.h"
#include "core/io/compression.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"

#include "tests/core/config/test_project_settings_fixture.h"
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

namespace settings_files_test {

using FilesTest = SettingsFilesTest;

TEST_F(FilesTest, BinaryFileEntriesBecomeSettings) {
	ASSERT_EQ(settings->_load_settings_binary(fixture("good.binary")), OK);
	EXPECT_EQ(settings->get_setting("application/config/name"), Variant("Binary Game"));
	EXPECT_EQ(settings->get_setting("game/lives"), Variant(3));
	EXPECT_EQ(settings->get_setting("game/speed"), Variant(1.5));
	EXPECT_EQ(settings->get_setting("game/flag"), Variant(true));
	EXPECT_TRUE(settings->has_custom_feature("mobile"));
	EXPECT_TRUE(settings->has_custom_feature("demo"));
	EXPECT_FALSE(settings->has_setting("_custom_features"));
}

TEST_F(FilesTest, DamagedBinaryFilesStopAtTheDamage) {
	struct Case {
		const char *file;
		Error error;
		const char *message; // of the first report, empty for none
	};
	const Case cases[] = {
		{ "empty.binary", OK, "" },
		{ "missing.binary", ERR_FILE_NOT_FOUND, "" },
		{ "bad_magic.binary", ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG)." },
		{ "short.binary", ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG)." },
		// Lengths and counts are bounded by what the file holds: no huge
		// buffer, no endless loop over empty keys.
		{ "long_key.binary", ERR_FILE_CORRUPT, "Entry 1 of '%s' runs past the end of the file." },
		{ "long_value.binary", ERR_FILE_CORRUPT, "Entry 'cut' of '%s' runs past the end of the file." },
		{ "long_count.binary", ERR_FILE_CORRUPT, "Entry 1 of '%s' runs past the end of the file." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		renew();
		const String path = fixture(c.file);
		ErrorCapture capture;
		EXPECT_EQ(settings->_load_settings_binary(path), c.error);
		if (c.message[0] == '\0') {
			EXPECT_EQ(capture.count(), 0u);
			continue;
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, u8(String(c.message).replace("%s", path)));
		if (c.error == ERR_FILE_CORRUPT && String(c.file).begins_with("long")) {
			EXPECT_EQ(settings->get_setting("first"), Variant(1)); // read before the damage
		}
	}
}

TEST_F(FilesTest, AValueThatDoesNotDecodeIsSkipped) {
	ErrorCapture capture;
	EXPECT_EQ(settings->_load_settings_binary(fixture("bad_value.binary")), OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Error decoding property: 'broken'.");
	EXPECT_EQ(capture.reports.back().error, "Condition \"err != OK\" is true. Continuing.");
	EXPECT_EQ(settings->get_setting("first"), Variant(1));
	EXPECT_FALSE(settings->has_setting("broken"));
	EXPECT_EQ(settings->get_setting("last"), Variant(2));
}

TEST_F(FilesTest, TextFileSectionsKeysAndConversions) {
	ASSERT_EQ(settings->_load_settings_text(fixture("v5.vantor")), OK);
	EXPECT_EQ(settings->get_setting("top_level"), Variant("top"));
	EXPECT_FALSE(settings->has_setting("config_version"));
	EXPECT_EQ(settings->get_setting("application/config/name"), Variant("Text Game"));
	EXPECT_EQ(settings->get_setting("application/config_version"), Variant(7)); // ordinary inside a section
	EXPECT_EQ(settings->get_setting("application/still_application"), Variant(1)); // "[]" keeps the section
	EXPECT_EQ(settings->get_setting("game/spaced key"), Variant(2));
	EXPECT_EQ(settings->get_setting("game/plainkey"), Variant(3));
	EXPECT_EQ(settings->get_setting("game/list"), Variant(Array({ 1, 2 })));
	// Version 5: the old splash switch becomes the stretch mode.
	EXPECT_EQ(settings->get_setting("application/boot_splash/stretch_mode"), Variant(1));
	EXPECT_FALSE(settings->has_setting("application/boot_splash/fullsize"));
}

TEST_F(FilesTest, OldTextFilesGetActionDictionaries) {
	for (const char *file : { "v3.vantor", "v0.vantor" }) {
		SCOPED_TRACE(file);
		renew();
		ASSERT_EQ(settings->_load_settings_text(fixture(file)), OK);
		const Dictionary action = settings->get_setting("input/jump");
		ASSERT_EQ(action.size(), 2);
		EXPECT_EQ(action.keys()[0], Variant("deadzone"));
		EXPECT_EQ(action["deadzone"], Variant(0.5)); // a float, not the 0.2 of an action without one
		EXPECT_EQ(action["events"], Variant(Array()));
	}
	// The splash conversion belongs to versions 4 and 5 only.
	EXPECT_FALSE(settings->has_setting("application/boot_splash/stretch_mode"));
	renew();
	settings->_load_settings_text(fixture("v3.vantor"));
	EXPECT_EQ(settings->get_setting("application/boot_splash/fullsize"), Variant(true));
}

TEST_F(FilesTest, BrokenTextFilesKeepWhatCameBefore) {
	{
		ErrorCapture capture;
		EXPECT_EQ(settings->_load_settings_text(fixture("too_new.vantor")), ERR_FILE_CANT_OPEN);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, u8(vformat("Can't open project at '%s', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.", fixture("too_new.vantor"))));
		EXPECT_EQ(settings->get_setting("early_value"), Variant(1));
		EXPECT_FALSE(settings->has_setting("later/value"));
	}
	{
		ErrorCapture capture;
		EXPECT_NE(settings->_load_settings_text(fixture("syntax.vantor")), OK);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message.rfind(u8(vformat("Error parsing '%s' at line ", fixture("syntax.vantor"))), 0), 0u);
		EXPECT_TRUE(capture.reports[0].message.ends_with(" File might be corrupted."));
		EXPECT_EQ(settings->get_setting("game/good"), Variant(1));
	}
	EXPECT_EQ(settings->_load_settings_text(fixture("nothing.vantor")), ERR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, ProjectFileFallsBackToTextAndAppliesTheFeatureStep) {
	ErrorCapture capture;
	EXPECT_EQ(settings->_load_settings_text_or_binary(fixture("v5.vantor"), fixture("bad_magic.binary")), OK);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, u8(vformat("Couldn't load file '%s', error code 16.", fixture("bad_magic.binary"))));
	EXPECT_EQ(settings->get_setting("top_level"), Variant("top"));

	struct Case {
		const char *file;
		bool skeleton;
	};
	const char *setting = "animation/compatibility/default_parent_skeleton_in_mesh_instance_3d";
	for (const Case &c : { Case{ "features_43.vantor", true }, Case{ "features_46.vantor", false }, Case{ "features_none.vantor", false } }) {
		SCOPED_TRACE(c.file);
		renew();
		EXPECT_EQ(settings->_load_settings_text_or_binary(fixture(c.file), fixture("missing.binary")), OK);
		EXPECT_EQ(bool(settings->get_setting(setting)), c.skeleton);
	}
	// Not after a plain text load (override files use that).
	renew();
	settings->_load_settings_text(fixture("features_43.vantor"));
	EXPECT_FALSE(bool(settings->get_setting(setting)));
	EXPECT_EQ(settings->_load_settings_text_or_binary(fixture("none.vantor"), fixture("none.binary")), ERR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, SavePathPicksTheFormat) {
	struct Case {
		const char *file;
		Error error;
		bool text;
	};
	const Case cases[] = {
		{ "project.vantor", OK, true },
		{ "override.cfg", OK, true },
		{ "my_override.cfg", OK, true },
		{ "project.binary", OK, false },
		{ "settings.cfg", ERR_FILE_UNRECOGNIZED, false },
		{ "PROJECT.VANTOR", ERR_FILE_UNRECOGNIZED, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		ErrorCapture capture;
		EXPECT_EQ(settings->save_custom(scratch(c.file)), c.error);
		EXPECT_EQ(scratch_exists(c.file), c.error == OK);
		if (c.error != OK) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, u8(vformat("Unknown config file format: '%s'.", scratch(c.file))));
			continue;
		}
		EXPECT_EQ(read(c.file).rfind(c.text ? "; Engine configuration file." : "ECFG", 0), 0u);
	}
	ErrorCapture capture;
	EXPECT_EQ(settings->save_custom(""), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Project settings save path cannot be empty.");
}

static const char *text_header = "; Engine configuration file.\n"
								 "; It's best edited using the editor UI and not directly,\n"
								 "; since the parameters that go here are not all obvious.\n"
								 ";\n"
								 "; Format:\n"
								 ";   [section] ; section goes between []\n"
								 ";   param=value ; assign values to parameters\n"
								 "\n"
								 "config_version=5\n";

TEST_F(FilesTest, AnUnchangedStoreSavesNoSettings) {
	ASSERT_EQ(settings->save(), OK);
	EXPECT_EQ(read("project.vantor"), std::string(text_header) + "\n");
	EXPECT_NE(settings->get_settings_file_time(), 0u);

	ASSERT_EQ(settings->save_custom(scratch("project.binary")), OK);
	EXPECT_EQ(read("project.binary"), std::string("ECFG\0\0\0\0", 8));
}

// A state with a name without a slash, built-in and custom settings, custom
// values for a held and an unknown name, and features needing clean-up.
static void fill_state(ProjectSettings *p_settings, ProjectSettings::CustomMap &r_custom, Vector<String> &r_features) {
	p_settings->set_setting("zeta", 1);
	p_settings->set_setting("game/spaced key", 2);
	p_settings->set_setting("display/window/size/viewport_width", 640);
	p_settings->set_setting("gui/common/drag_threshold", 10.0); // the default's content, another type
	r_custom["game/extra"] = 5;
	r_custom["display/window/size/viewport_height"] = 700;
	r_features = { " f1 ", "q\"x" };
}

TEST_F(FilesTest, TextSaveGroupsSectionsInOrder) {
	ProjectSettings::CustomMap custom;
	Vector<String> features;
	fill_state(settings, custom, features);
	ASSERT_EQ(settings->save_custom(scratch("project.vantor"), custom, features), OK);
	EXPECT_EQ(read("project.vantor"), std::string(text_header) + "custom_features=\"f1,qx\"\n"
																"\n"
																"zeta=1\n"
																"\n"
																"[display]\n"
																"\n"
																"window/size/viewport_width=640\n"
																"window/size/viewport_height=700\n"
																"\n"
																"[game]\n"
																"\n"
																"\"spaced key\"=2\n"
																"extra=5\n"
																"\n"
																"[gui]\n"
																"\n"
																"common/drag_threshold=10.0\n");
	const std::string first = read("project.vantor");
	ASSERT_EQ(settings->save_custom(scratch("project.vantor"), custom, features), OK);
	EXPECT_EQ(read("project.vantor"), first);
}

TEST_F(FilesTest, SavedFilesLoadBackTheSameValues) {
	ProjectSettings::CustomMap custom;
	Vector<String> features;
	fill_state(settings, custom, features);
	ASSERT_EQ(settings->save_custom(scratch("project.vantor"), custom, features), OK);
	ASSERT_EQ(settings->save_custom(scratch("project.binary"), custom, features), OK);
	const std::string binary = read("project.binary");
	EXPECT_EQ(binary.substr(0, 8), std::string("ECFG\x07\0\0\0", 8)); // six settings and the features
	EXPECT_EQ(binary.substr(8, 20), std::string("\x10\0\0\0_custom_features", 20));

	for (const char *file : { "project.binary", "project.vantor" }) {
		SCOPED_TRACE(file);
		renew();
		const bool text = String(file).ends_with(".vantor");
		ASSERT_EQ(text ? settings->_load_settings_text(scratch(file)) : settings->_load_settings_binary(scratch(file)), OK);
		EXPECT_EQ(settings->get_setting("zeta"), Variant(1));
		EXPECT_EQ(settings->get_setting("game/spaced key"), Variant(2));
		EXPECT_EQ(settings->get_setting("game/extra"), Variant(5));
		EXPECT_EQ(settings->get_setting("display/window/size/viewport_height"), Variant(700));
		EXPECT_EQ(settings->get_setting("gui/common/drag_threshold").get_type(), Variant::FLOAT);
		// The features survive: as the project's tags from the binary file,
		// as the plain setting "custom_features" from the text file.
		if (text) {
			EXPECT_EQ(settings->get_setting("custom_features"), Variant("f1,qx"));
		} else {
			EXPECT_TRUE(settings->has_custom_feature("f1"));
			EXPECT_TRUE(settings->has_custom_feature("qx"));
		}
	}
	// And the text form of the features is saved again on the next save.
	ASSERT_EQ(settings->save_custom(scratch("again.vantor")), OK);
	renew();
	ASSERT_EQ(settings->_load_settings_text(scratch("again.vantor")), OK);
	EXPECT_EQ(settings->get_setting("custom_features"), Variant("f1,qx"));
}

TEST_F(FilesTest, AFailedWriteKeepsThePreviousFile) {
	settings->set_setting("game/value", 1);
	for (const char *file : { "project.vantor", "project.binary" }) {
		SCOPED_TRACE(file);
		write(file, "previous contents");
		FailingFileAccess::budget = 20; // the disk fills up partway through
		ErrorCapture capture;
		EXPECT_EQ(settings->save_custom(scratch(file)), ERR_FILE_CANT_WRITE);
		FailingFileAccess::budget = -1;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, u8(vformat("Couldn't write '%s'; the previous file is kept.", scratch(file))));
		EXPECT_EQ(read(file), "previous contents");
		EXPECT_FALSE(scratch_exists(std::string(file) + ".tmp"));
	}
	ErrorCapture capture;
	EXPECT_NE(settings->save_custom(scratch("no/such/dir/project.vantor")), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, u8(vformat("Couldn't save project.vantor - %s.", scratch("no/such/dir/project.vantor"))));
}

} // namespace settings_files_test

namespace settings_setup_test {

// Set-up and paths: a pack registry per test, res:// not yet placed.
class SetupTest : public SettingsFilesTest {
protected:
	PackRegistry *registry = nullptr;

	void SetUp() override {
		SettingsFilesTest::SetUp();
		registry = memnew(PackRegistry);
		settings->set_resource_path("");
	}
	void TearDown() override {
		memdelete(registry);
		DirAccess::make_default<TestDirAccess>(DirAccess::ACCESS_RESOURCES);
		SettingsFilesTest::TearDown();
	}
	void make_dir(const std::string &p_name) const { std::filesystem::create_directories(root + "/" + p_name); }
};

TEST_F(SetupTest, GlobalizeAndLocalizeBetweenVirtualAndFileSystemPaths) {
	make_dir("proj/scenes");
	make_dir("proj_b");
	write("proj/scenes/a.tscn", "");
	const String project = scratch("proj");
	settings->set_resource_path(project);

	struct Case {
		String path;
		String global; // empty: not checked
		String local;
	};
	const Case cases[] = {
		{ "res://icon.png", project + "/icon.png", "res://icon.png" },
		{ "user://save.dat", os.get_user_data_dir() + "/save.dat", "user://save.dat" },
		{ "http://example.com/x", "http://example.com/x", "http://example.com/x" },
		{ project + "/scenes/a.tscn", "", "res://scenes/a.tscn" },
		{ project + "/scenes/missing.tscn", "", "res://scenes/missing.tscn" },
		{ project + "/scenes", "", "res://scenes/" },
		{ project, "", "res://" },
		{ scratch("proj_b/a.tscn"), "", scratch("proj_b/a.tscn") }, // a sibling whose name only begins alike
		{ "a.png", "a.png", "res://a.png" },
		{ "", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(u8(c.path));
		if (!c.global.is_empty() || c.path.is_empty()) {
			EXPECT_EQ(settings->globalize_path(c.path), c.global);
		}
		EXPECT_EQ(settings->localize_path(c.path), c.local);
	}
	settings->set_resource_path("");
	EXPECT_EQ(settings->globalize_path("res://icon.png"), "icon.png");
	EXPECT_EQ(settings->localize_path("/x/../y/a.png"), "/y/a.png");
}

TEST_F(SetupTest, AFolderProjectLoadsItsFilesAndCaches) {
	ASSERT_EQ(settings->setup(fixture("folder"), ""), OK);
	EXPECT_EQ(settings->get_resource_dir(), fixture("folder"));
	EXPECT_FALSE(settings->is_using_pack());
	EXPECT_TRUE(settings->is_settings_loaded());
	EXPECT_EQ(settings->get_setting("application/config/name"), Variant("Folder Game"));
	EXPECT_EQ(settings->get_setting("application/config/description"), Variant("from override"));
	EXPECT_EQ(settings->get_data_dir_name(), "vantor"); // the project turned hiding off
	const Vector<StringName> groups = settings->get_scene_groups("res://main.tscn");
	EXPECT_EQ(groups.size(), 2);
	EXPECT_TRUE(groups.has("enemies"));
	EXPECT_TRUE(groups.has("bosses"));

	ErrorCapture capture;
	EXPECT_EQ(settings->get_global_class_list().size(), 2);
	settings->reload_global_class_list();
	EXPECT_TRUE(ScriptServer::is_global_class("Player"));
	EXPECT_FALSE(ScriptServer::is_global_class("Broken")); // lacks "is_tool"
	EXPECT_EQ(capture.count(), 0u);
	ScriptServer::finish_languages();
}

TEST_F(SetupTest, WithoutAProjectFileSetUpFailsButStillSetsTheDerivedValues) {
	make_dir("empty");
	ErrorCapture capture;
	EXPECT_EQ(settings->setup(scratch("empty"), ""), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(settings->is_settings_loaded());
	EXPECT_EQ(settings->get_data_dir_name(), ".vantor");

	EXPECT_EQ(settings->setup(".", fixture("no_such.pck")), ERR_CANT_OPEN);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, u8(vformat("Cannot open resource pack '%s'.", fixture("no_such.pck"))));
	EXPECT_FALSE(settings->is_settings_loaded());
	EXPECT_FALSE(settings->load_resource_pack("res://"));
}

TEST_F(SetupTest, PacksBesideTheExecutableAreFoundInOrder) {
	struct Case {
		const char *executable;
		const char *name;
	};
	// bin/ holds game.pck (by base name); other/ only game.exe.pck (by file name).
	for (const Case &c : { Case{ "bin/game.exe", "Packed Game" }, Case{ "other/game.exe", "By File Name" } }) {
		SCOPED_TRACE(c.executable);
		memdelete(registry);
		registry = memnew(PackRegistry);
		renew();
		settings->set_resource_path("");
		os.executable = fixture(c.executable);
		ErrorCapture capture; // the executable itself is no pack
		ASSERT_EQ(settings->setup(".", ""), OK);
		EXPECT_EQ(settings->get_setting("application/config/name"), Variant(c.name));
		EXPECT_TRUE(settings->is_using_pack());
		EXPECT_TRUE(settings->get_resource_dir().is_empty());
	}
	// bin/: the override beside the executable is read after the packed one.
	memdelete(registry);
	registry = memnew(PackRegistry);
	renew();
	settings->set_resource_path("");
	os.executable = fixture("bin/game.exe");
	ErrorCapture capture;
	ASSERT_EQ(settings->setup(".", ""), OK);
	EXPECT_EQ(settings->get_setting("game/where"), Variant("beside the executable"));
	EXPECT_EQ(settings->get_setting("game/from_pack"), Variant(1));
	os.executable = String();
}

TEST_F(SetupTest, IgnoringOverridesReadsOnlyTheProjectFile) {
	ASSERT_EQ(settings->setup(fixture("folder"), "", false, true), OK);
	EXPECT_EQ(settings->get_setting("application/config/description"), Variant(""));
}

} // namespace settings_setup_test

namespace settings_defaults_test {

static uint32_t usage_of(const ProjectSettings &p_settings, const String &p_name) {
	List<PropertyInfo> list;
	p_settings.get_property_list(&list);
	for (const PropertyInfo &info : list) {
		if (info.name == p_name) {
			return info.usage;
		}
	}
	return 0;
}

TEST(ProjectSettingsDefaultsTest, BuiltInSettingsWithTheirInfoFlagsAndOrder) {
	TestOS os;
	ProjectSettings settings;
	struct Case {
		const char *name;
		Variant value;
		int32_t order;
		uint32_t flag_bits; // besides the plain usage
	};
	const Case cases[] = {
		{ "application/config/name", "", 0, ProjectSettings::USAGE_EDITOR_BASIC_SETTING },
		{ "application/config/use_hidden_project_data_directory", true, 10, ProjectSettings::USAGE_RESTART_IF_CHANGED },
		{ "display/window/size/viewport_width", 1152, 20, ProjectSettings::USAGE_EDITOR_BASIC_SETTING },
		{ "display/window/size/initial_position", Vector2i(), 24, ProjectSettings::USAGE_EDITOR_BASIC_SETTING },
		{ "audio/general/ios/mix_with_others", false, 48, 0 },
		{ "display/window/subwindows/embed_subwindows", true, 49, 0 }, // no input actions without the input map
		{ "display/window/stretch/scale_mode", "fractional", 57, ProjectSettings::USAGE_EDITOR_BASIC_SETTING },
		{ "compression/formats/zlib/compression_level", -1, 63, 0 },
		{ "navigation/3d/warnings/navmesh_cell_size_mismatch", true, 114, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(settings.get_setting(c.name), c.value);
		EXPECT_EQ(settings.get_order(c.name), c.order);
		EXPECT_EQ(usage_of(settings, c.name), uint32_t(PROPERTY_USAGE_DEFAULT) | c.flag_bits);
	}
	EXPECT_EQ(usage_of(settings, "application/config/features"), uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	EXPECT_EQ(settings.get_setting("application/config/features"), Variant(PackedStringArray()));

	PropertyInfo info;
	ASSERT_TRUE(settings.get_custom_property_info("display/window/size/viewport_width", info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(info.hint_string, "1,7680,1,or_greater");
	ASSERT_TRUE(settings.get_custom_property_info("application/config/tags", info));
	EXPECT_EQ(info.type, Variant::STRING); // the info keeps its own type
	// Defined later by start-up: the info waits for them.
	ASSERT_TRUE(settings.get_custom_property_info("display/window/vsync/vsync_mode", info));
	EXPECT_EQ(info.hint_string, "Disabled,Enabled,Adaptive,Mailbox");
	EXPECT_FALSE(settings.has_setting("display/window/vsync/vsync_mode"));

	// The web override of the playback type answers on that platform only.
	EXPECT_EQ(settings.get_setting_with_override_and_custom_features("audio/general/default_playback_type", { "web" }), Variant(1));
	EXPECT_EQ(settings.get_setting_with_override("audio/general/default_playback_type"), Variant(0));

	ErrorCapture capture;
	settings.add_hidden_prefix("input/");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Hidden prefix 'input/' already exists.");
}

static HashMap<String, Array> two_actions() {
	HashMap<String, Array> actions;
	Ref<RefCounted> event = Ref<RefCounted>::instantiate();
	actions["ui_accept"] = Array({ Variant(event) });
	actions["ui_close_dialog.macos"] = Array();
	return actions;
}

TEST(ProjectSettingsDefaultsTest, BuiltInActionsComeBetweenAudioAndDisplay) {
	TestOS os;
	ProjectSettings::set_builtin_actions_func(&two_actions);
	const int saved_level = Compression::zstd_level;
	Compression::zstd_level = 9; // the defaults copy the module's live values
	ProjectSettings settings;
	ProjectSettings::set_builtin_actions_func(nullptr);
	Compression::zstd_level = saved_level;

	EXPECT_EQ(settings.get_order("input/ui_accept"), 49);
	EXPECT_EQ(settings.get_order("input/ui_close_dialog.macos"), 50);
	EXPECT_EQ(settings.get_order("display/window/subwindows/embed_subwindows"), 51);
	EXPECT_EQ(settings.get_order("navigation/3d/warnings/navmesh_cell_size_mismatch"), 116);
	EXPECT_EQ(settings.get_setting("compression/formats/zstd/compression_level"), Variant(9));

	const Dictionary accept = settings.get_setting("input/ui_accept");
	ASSERT_EQ(accept.size(), 2);
	EXPECT_EQ(accept.keys()[0], Variant("deadzone"));
	EXPECT_EQ(accept["deadzone"].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(accept["deadzone"]), 0.5);
	EXPECT_EQ(Array(accept["events"]).size(), 1);
	EXPECT_EQ(Array(Dictionary(settings.get_setting("input/ui_close_dialog.macos"))["events"]).size(), 0);
	EXPECT_EQ(usage_of(settings, "input/ui_accept"), uint32_t(PROPERTY_USAGE_STORAGE));
	// A dotted action name is an override of the plain one.
	EXPECT_EQ(settings.get_feature_overrides("input/ui_close_dialog").size(), 1);
}

} // namespace settings_defaults_test

namespace settings_script_test {

static Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary d;
	for (const std::pair<const char *, Variant> &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

class ScriptInterfaceTest : public SettingsFilesTest {
protected:
	static void SetUpTestSuite() {
		SettingsFilesTest::SetUpTestSuite();
		ProjectSettings::initialize_class();
	}

	Variant call(const char *p_method, const Vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
		Vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant ret = settings->callp(p_method, pointers.ptrw(), int(pointers.size()), ce);
		if (r_error) {
			*r_error = ce;
		}
		return ret;
	}
};

TEST_F(ScriptInterfaceTest, TheClassOffersItsMethodsAndOneSignal) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("ProjectSettings", &methods, true);
	EXPECT_EQ(methods.size(), 21);
	List<MethodInfo> signals;
	ClassDB::get_signal_list("ProjectSettings", &signals, true);
	ASSERT_EQ(signals.size(), 1);
	EXPECT_EQ(signals.front()->get().name, "settings_changed");
	for (const MethodInfo &method : methods) {
		if (method.name == "get_global_class_list") {
			EXPECT_FALSE(method.flags & METHOD_FLAG_CONST);
		}
		if (method.name == "get_changed_settings" || method.name == "has_setting") {
			EXPECT_TRUE(method.flags & METHOD_FLAG_CONST) << u8(method.name);
		}
	}
}

TEST_F(ScriptInterfaceTest, CallsConvertArgumentsAndFillDefaults) {
	settings->set_setting("5", "five");
	EXPECT_EQ(call("has_setting", { 5 }), Variant(true)); // the number's text
	EXPECT_EQ(call("get_setting", { "missing" }).get_type(), Variant::NIL);
	EXPECT_EQ(call("get_setting", { "missing", Array({ 1 }) }), Variant(Array({ 1 })));
	call("set_setting", { "game/speed", 2.5 });
	EXPECT_EQ(settings->get_setting("game/speed"), Variant(2.5));
	EXPECT_EQ(call("get_setting_with_override_and_custom_features", { "game/speed", Array({ "web" }) }), Variant(2.5));

	{
		ErrorCapture capture;
		EXPECT_EQ(call("get_setting_with_override", { 5 }).get_type(), Variant::NIL); // no name from a number
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Property not found: ''.");
	}
	EXPECT_EQ(call("save_custom", { scratch("project.vantor") }), Variant(int64_t(OK)));
	EXPECT_TRUE(scratch_exists("project.vantor"));
	EXPECT_EQ(call("load_resource_pack", { "res://" }), Variant(false));
	EXPECT_EQ(call("localize_path", { scratch("x.png") }), Variant("res://x.png"));
}

TEST_F(ScriptInterfaceTest, TooFewArgumentsAreRefusedAndReported) {
	settings->set_setting("kept", 1);
	const char *methods[] = { "set_setting", "has_setting", "set_order", "add_property_info" };
	for (const char *method : methods) {
		SCOPED_TRACE(method);
		Callable::CallError ce;
		const Vector<Variant> one = String(method) == "set_setting" || String(method) == "set_order" ? Vector<Variant>({ "kept" }) : Vector<Variant>();
		call(method, one, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	}
	EXPECT_EQ(settings->get_setting("kept"), Variant(1));
	EXPECT_GE(settings->get_order("kept"), ProjectSettings::CUSTOM_ORDER_BASE); // set_order did not run
}

TEST_F(ScriptInterfaceTest, AddPropertyInfoChecksItsDescription) {
	settings->set_setting("game/value", 1);
	struct Case {
		Dictionary info;
		bool stored;
		const char *report; // message, or error text when the message is empty
	};
	const Case cases[] = {
		{ dict({ { "type", 2 } }), false, "Property info is missing \"name\" field." },
		{ dict({ { "name", "game/value" } }), false, "Property info is missing \"type\" field." },
		{ dict({ { "name", "game/absent" }, { "type", 2 } }), false, "" },
		{ dict({ { "name", "game/value" }, { "type", 39 } }), false, "" },
		{ dict({ { "name", "game/value" }, { "type", -1 } }), false, "" },
		{ dict({ { "name", "game/value" }, { "type", "4" }, { "hint", 2 }, { "hint_string", "a,b" } }), true, nullptr },
		{ dict({ { "name", "game/value" }, { "type", 2 }, { "usage", 0 } }), true, "\"usage\" is not supported in add_property_info()." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(u8(Variant(c.info).stringify()));
		renew();
		settings->set_setting("game/value", 1);
		ErrorCapture capture;
		call("add_property_info", { c.info });
		PropertyInfo info;
		EXPECT_EQ(settings->get_custom_property_info("game/value", info), c.stored);
		if (c.report == nullptr) {
			EXPECT_EQ(capture.count(), 0u);
			EXPECT_EQ(info.type, Variant::STRING);
			EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
			EXPECT_EQ(info.hint_string, "a,b");
			continue;
		}
		ASSERT_EQ(capture.count(), 1u);
		if (c.report[0] != '\0') {
			EXPECT_EQ(capture.reports[0].message.empty() ? capture.reports[0].error : capture.reports[0].message, c.report);
		}
		if (c.stored) {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
}

} // namespace settings_script_test
