#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/theme/theme_db.h"
#include "tests/scene/resources/server_doubles.h"
#include "tests/scene/scene_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_theme_db {

class SignalCounter : public Object {
	VNCLASS(SignalCounter, Object);

public:
	int count = 0;
	void hit() { count++; }
};

class ThemeDBTest : public testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	ThemeDB *db = nullptr;
	SignalCounter fallback_changes;

	void SetUp() override {
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(ProjectSettings);
		}
		ClassDB::register_class<ThemeContext>();
		db = memnew(ThemeDB);
		db->connect("fallback_changed", callable_mp(&fallback_changes, &SignalCounter::hit));
	}
	void TearDown() override {
		memdelete(db);
		if (settings) {
			memdelete(settings);
		}
	}
};

TEST_F(ThemeDBTest, FallbackSettersEmitOnlyWhenTheValueChanges) {
	EXPECT_EQ(ThemeDB::get_singleton(), db);
	EXPECT_EQ(db->get_fallback_font_size(), 16);
	EXPECT_EQ(db->get_fallback_base_scale(), 1.0f);

	db->set_fallback_font_size(16);
	db->set_fallback_base_scale(1.0);
	db->set_fallback_font(Ref<Font>());
	db->set_fallback_icon(Ref<Texture2D>());
	db->set_fallback_stylebox(Ref<StyleBox>());
	EXPECT_EQ(fallback_changes.count, 0);

	Ref<Font> font = Ref<Font>::instantiate();
	Ref<StyleBox> box = Ref<StyleBox>::instantiate();
	Ref<Texture2D> icon = Ref<Texture2D>::instantiate();
	db->set_fallback_font_size(20);
	db->set_fallback_base_scale(1.5);
	db->set_fallback_font(font);
	db->set_fallback_font(font);
	db->set_fallback_stylebox(box);
	db->set_fallback_icon(icon);
	EXPECT_EQ(fallback_changes.count, 5);
	EXPECT_EQ(db->get_fallback_font(), font);
	EXPECT_EQ(db->get_fallback_stylebox(), box);
	EXPECT_EQ(db->get_fallback_icon(), icon);

	// Through the script properties too.
	db->set("fallback_font_size", 12);
	EXPECT_EQ(int(db->get("fallback_font_size")), 12);
	EXPECT_EQ(fallback_changes.count, 6);
}

TEST_F(ThemeDBTest, FallbackPropertiesCarryTheirUsage) {
	List<PropertyInfo> list;
	db->get_property_list(&list);
	struct Expect {
		const char *name;
		int usage;
	};
	const Expect expects[] = {
	    {"fallback_base_scale", PROPERTY_USAGE_DEFAULT},
	    {"fallback_font", PROPERTY_USAGE_NONE},
	    {"fallback_font_size", PROPERTY_USAGE_DEFAULT},
	    {"fallback_icon", PROPERTY_USAGE_NONE},
	    {"fallback_stylebox", PROPERTY_USAGE_NONE},
	};
	for (const Expect &e : expects) {
		bool found = false;
		for (const PropertyInfo &info : list) {
			if (info.name == e.name) {
				found = true;
				EXPECT_EQ(info.usage, e.usage) << e.name;
			}
		}
		EXPECT_TRUE(found) << e.name;
	}
}

TEST_F(ThemeDBTest, InitializeWithoutRendererLeavesOnlyTheProjectThemeInTheContext) {
	ASSERT_EQ(RenderingServer::get_singleton(), nullptr);
	db->initialize_theme();
	ASSERT_NE(db->get_default_context(), nullptr);
	EXPECT_TRUE(db->get_default_theme().is_null());
	EXPECT_TRUE(db->get_default_context()->get_theme_list().is_empty());
	EXPECT_TRUE(db->get_default_context()->get_last_theme().is_null());
	EXPECT_EQ(fallback_changes.count, 0);
	EXPECT_EQ(double(ProjectSettings::get_singleton()->get_setting("gui/theme/default_theme_scale")), 1.0);
}

TEST_F(ThemeDBTest, InitializeWithRendererBuildsTheDefaultThemeAsTheContextFallback) {
	QuietRenderingServer *rendering = memnew(QuietRenderingServer);
	ProjectSettings::get_singleton()->set_setting("gui/theme/default_theme_scale", 20.0);
	db->initialize_theme();
	ProjectSettings::get_singleton()->set_setting("gui/theme/default_theme_scale", 1.0);
	memdelete(rendering);
	ASSERT_TRUE(db->get_default_theme().is_valid());
	const Vector<Ref<Theme>> themes = db->get_default_context()->get_theme_list();
	ASSERT_EQ(themes.size(), 1);
	EXPECT_EQ(themes[0], db->get_default_theme());
	EXPECT_EQ(db->get_fallback_base_scale(), 8.0f) << "the scale is clamped";
	EXPECT_EQ(db->get_fallback_font_size(), 128);
}

TEST_F(ThemeDBTest, CustomThemeAndFontThatDoNotLoadAreReported) {
	ProjectSettings::get_singleton()->set_setting("gui/theme/custom", "res://missing_theme.tres");
	ProjectSettings::get_singleton()->set_setting("gui/theme/custom_font", "res://missing_font.ttf");
	std::vector<std::string> messages;
	{
		ErrorCapture capture;
		db->initialize_theme();
		for (const ErrorReport &r : capture.reports) {
			messages.push_back(r.error);
		}
	}
	ProjectSettings::get_singleton()->set_setting("gui/theme/custom", "");
	ProjectSettings::get_singleton()->set_setting("gui/theme/custom_font", "");
	EXPECT_NE(std::find(messages.begin(), messages.end(), "Error loading custom project theme 'res://missing_theme.tres'"), messages.end());
	EXPECT_NE(std::find(messages.begin(), messages.end(), "Error loading custom project font 'res://missing_font.ttf'"), messages.end());
	EXPECT_TRUE(db->get_project_theme().is_null());
	EXPECT_TRUE(db->get_fallback_font().is_null());
}

TEST_F(ThemeDBTest, ContextKeepsThemesInOrderSkipsEmptiesAndRelaysChanges) {
	ThemeContext *context = memnew(ThemeContext);
	SignalCounter changes;
	context->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	Ref<Theme> theme = Ref<Theme>::instantiate();
	Vector<Ref<Theme>> list;
	list.push_back(Ref<Theme>());
	list.push_back(theme);
	list.push_back(theme);
	context->assign_themes(list);
	EXPECT_EQ(changes.count, 1);
	EXPECT_EQ(context->get_theme_list().size(), 2);
	theme->emit_changed();
	EXPECT_EQ(changes.count, 2) << "one connection for a theme listed twice";

	context->assign_themes(Vector<Ref<Theme>>());
	EXPECT_EQ(changes.count, 3);
	theme->emit_changed();
	EXPECT_EQ(changes.count, 3) << "a theme no longer listed is not heard";
	EXPECT_EQ(context->get_last_theme(), db->get_default_theme());
	memdelete(context);
}

TEST_F(ThemeDBTest, NearestContextOfANodeOutsideTheTreeIsAnError) {
	Node *node = memnew(Node);
	ErrorCapture capture;
	EXPECT_EQ(db->get_nearest_theme_context(node), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!p_for_node->is_inside_tree()\" is true. Returning: nullptr");
	memdelete(node);
}

TEST_F(ThemeDBTest, NearestContextOfTheRootIsNull) {
	SceneTree *tree = memnew(SceneTree);
	EXPECT_EQ(db->get_nearest_theme_context(tree->get_root()), nullptr);
	memdelete(tree);
}

// A node class with a parent that binds theme items, for the binding walk.
class ThemedParent : public Node {
	VNCLASS(ThemedParent, Node);
};
class ThemedChild : public ThemedParent {
	VNCLASS(ThemedChild, ThemedParent);
};

class ThemeBindingTest : public ThemeDBTest {
protected:
	std::vector<std::string> calls;

	ThemeCacheBinding::Setter logger(const char *p_tag) {
		return [this, p_tag](Node *, const StringName &p_item, const StringName &p_source) {
			calls.push_back(std::string(p_tag) + ":" + u8(String(p_item)) + "@" + u8(String(p_source)));
		};
	}
	void SetUp() override {
		ThemeDBTest::SetUp();
		ClassDB::register_class<ThemedParent>();
		ClassDB::register_class<ThemedChild>();
	}
};

TEST_F(ThemeBindingTest, RefreshRunsTheClassThenItsAncestorsInBindingOrder) {
	db->bind_class_item(Theme::DATA_TYPE_ICON, "ThemedChild", "icon", "icon", logger("child"));
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemedChild", "font_color", "font_color", logger("child"));
	db->bind_class_external_item(Theme::DATA_TYPE_STYLEBOX, "ThemedParent", "icon", "tab", "TabContainer", logger("parent"));
	db->sort_item_binds_by_type(); // never changes the refresh order
	ThemedChild *node = memnew(ThemedChild);
	db->update_class_instance_items(node);
	memdelete(node);
	EXPECT_EQ(calls, (std::vector<std::string>{"child:icon@", "child:font_color@", "parent:tab@TabContainer"}));

	ErrorCapture capture;
	db->update_class_instance_items(nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_instance\" is null.");
}

TEST_F(ThemeBindingTest, SecondBindingOfAPropertyIsRefusedAndTheFirstStays) {
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemedChild", "color", "first", logger("a"));
	ErrorCapture capture;
	db->bind_class_item(Theme::DATA_TYPE_ICON, "ThemedChild", "color", "second", logger("b"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"theme_item_binds[p_class_name].has(p_prop_name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Failed to bind theme item 'color' in class 'ThemedChild': already bound");
	List<ThemeCacheBinding> list;
	db->list_class_bindings("ThemedChild", &list, false);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(String(list.front()->get().item_name), "first");
}

TEST_F(ThemeBindingTest, SortIsStableByDataType) {
	const Theme::DataType order[] = {Theme::DATA_TYPE_ICON, Theme::DATA_TYPE_COLOR, Theme::DATA_TYPE_STYLEBOX, Theme::DATA_TYPE_COLOR};
	const char *names[] = {"i", "c1", "s", "c2"};
	for (int i = 0; i < 4; i++) {
		db->bind_class_item(order[i], "ThemedChild", names[i], names[i], logger("x"));
	}
	db->sort_item_binds_by_type();
	List<ThemeCacheBinding> list;
	db->list_class_bindings("ThemedChild", &list, false);
	std::vector<std::string> got;
	for (const ThemeCacheBinding &b : list) {
		got.push_back(u8(String(b.item_name)));
	}
	EXPECT_EQ(got, (std::vector<std::string>{"c1", "c2", "i", "s"}));
}

TEST_F(ThemeBindingTest, ListingHidesItemsRecordedByAncestorsAndExternalBindings) {
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemedParent", "shared", "shared", logger("p"));
	db->bind_class_item(Theme::DATA_TYPE_STYLEBOX, "ThemedParent", "panel", "panel", logger("p"));
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemedChild", "shared", "shared", logger("c"));
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "ThemedChild", "own", "own", logger("c"));
	db->bind_class_external_item(Theme::DATA_TYPE_COLOR, "ThemedChild", "ext", "ext", "Button", logger("c"));

	struct Case {
		bool inherited;
		Theme::DataType filter;
		std::vector<std::string> expected; // class:item
	};
	const Case cases[] = {
	    {false, Theme::DATA_TYPE_MAX, {"ThemedChild:own"}},
	    {true, Theme::DATA_TYPE_MAX, {"ThemedParent:shared", "ThemedParent:panel", "ThemedChild:own", "ThemedChild:ext"}},
	    {true, Theme::DATA_TYPE_STYLEBOX, {"ThemedParent:panel"}},
	    {false, Theme::DATA_TYPE_COLOR, {"ThemedChild:own"}},
	};
	for (const Case &c : cases) {
		List<ThemeCacheBinding> list;
		db->list_class_bindings("ThemedChild", &list, c.inherited, c.filter);
		std::vector<std::string> got;
		for (const ThemeCacheBinding &b : list) {
			got.push_back(u8(String(b.class_name)) + ":" + u8(String(b.item_name)));
		}
		EXPECT_EQ(got, c.expected) << "inherited " << c.inherited << " filter " << int(c.filter);
	}
}

TEST(ThemeTypeChainTest, NativeChainRunsUpToObjectOrKeepsAnUnknownName) {
	ClassDB::register_class<ThemedParent>();
	struct Case {
		const char *type;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
	    {"ThemedParent", {"ThemedParent", "Node", "Object"}},
	    {"NoSuchThemeType", {"NoSuchThemeType"}},
	    {"", {}},
	};
	for (const Case &c : cases) {
		List<StringName> list;
		ThemeDB::list_native_type_chain(c.type, &list);
		std::vector<std::string> got;
		for (const StringName &n : list) {
			got.push_back(u8(String(n)));
		}
		EXPECT_EQ(got, c.expected) << c.type;
	}
}

} // namespace test_theme_db
