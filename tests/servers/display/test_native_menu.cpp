#include "servers/display/native_menu.h"

#include "core/object/class_db.h"
#include "scene/resources/texture.h"
#include "servers/display/display_server.h"
#include "tests/servers/display/minimal_display_server.h"
#include "tests/servers/display/recording_callable.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace test_display_server {

struct WarningCase {
	const char *operation;
	std::function<Variant(NativeMenu &)> call;
	Variant expected;
};

TEST(NativeMenuTest, BaseOperationsWarnOnceAndAnswerNeutrally) {
	const RID menu = RID::from_uint64(3);
	const WarningCase cases[] = {
	    {"get_system_menu", [](NativeMenu &m) { return Variant(m.get_system_menu(NativeMenu::MAIN_MENU_ID)); }, RID()},
	    {"get_system_menu_text", [](NativeMenu &m) { return Variant(m.get_system_menu_text(NativeMenu::HELP_MENU_ID)); }, String()},
	    {"create_menu", [](NativeMenu &m) { return Variant(m.create_menu()); }, RID()},
	    {"has_menu", [&](NativeMenu &m) { return Variant(m.has_menu(menu)); }, false},
	    {"get_size", [&](NativeMenu &m) { return Variant(m.get_size(menu)); }, Vector2()},
	    {"get_minimum_width", [&](NativeMenu &m) { return Variant(m.get_minimum_width(menu)); }, 0.0},
	    {"add_submenu_item", [&](NativeMenu &m) { return Variant(m.add_submenu_item(menu, "s", menu)); }, -1},
	    {"add_item", [&](NativeMenu &m) { return Variant(m.add_item(menu, "a")); }, -1},
	    {"add_icon_check_item", [&](NativeMenu &m) { return Variant(m.add_icon_check_item(menu, Ref<Texture2D>(), "a")); }, -1},
	    {"add_multistate_item", [&](NativeMenu &m) { return Variant(m.add_multistate_item(menu, "a", 3, 1)); }, -1},
	    {"add_separator", [&](NativeMenu &m) { return Variant(m.add_separator(menu)); }, -1},
	    {"find_item_index_with_text", [&](NativeMenu &m) { return Variant(m.find_item_index_with_text(menu, "a")); }, -1},
	    {"find_item_index_with_tag", [&](NativeMenu &m) { return Variant(m.find_item_index_with_tag(menu, 5)); }, -1},
	    {"get_item_state", [&](NativeMenu &m) { return Variant(m.get_item_state(menu, 0)); }, -1},
	    {"get_item_max_states", [&](NativeMenu &m) { return Variant(m.get_item_max_states(menu, 0)); }, -1},
	    {"get_item_indentation_level", [&](NativeMenu &m) { return Variant(m.get_item_indentation_level(menu, 0)); }, 0},
	    {"get_item_count", [&](NativeMenu &m) { return Variant(m.get_item_count(menu)); }, 0},
	    {"get_item_accelerator", [&](NativeMenu &m) { return Variant(int64_t(m.get_item_accelerator(menu, 0))); }, 0},
	    {"get_item_tag", [&](NativeMenu &m) { return m.get_item_tag(menu, 0); }, Variant()},
	    {"get_item_icon", [&](NativeMenu &m) { return Variant(m.get_item_icon(menu, 0).is_null()); }, true},
	    {"is_system_menu", [&](NativeMenu &m) { return Variant(m.is_system_menu(menu)); }, false},
	    {"set_item_text", [&](NativeMenu &m) { m.set_item_text(menu, 0, "t"); return Variant(); }, Variant()},
	    {"clear", [&](NativeMenu &m) { m.clear(menu); return Variant(); }, Variant()},
	    // Built on has_menu: one warning, named after it.
	    {"has_menu", [&](NativeMenu &m) { return Variant(m.find_item_index_with_submenu(menu, menu)); }, -1},
	};
	NativeMenu native_menu;
	for (const WarningCase &c : cases) {
		SCOPED_TRACE(c.operation);
		ErrorCapture capture;
		EXPECT_EQ(c.call(native_menu), c.expected);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Global menus are not supported on this platform.");
		EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));
		EXPECT_EQ(capture.reports[0].function, c.operation);
		EXPECT_EQ(capture.reports[0].file, "servers/display/native_menu.cpp");
	}
}

TEST(NativeMenuTest, FeaturesAndSystemMenuNamesNeedNoPlatform) {
	NativeMenu native_menu;
	ErrorCapture capture;
	for (int feature = -1; feature <= 5; feature++) {
		EXPECT_FALSE(native_menu.has_feature(NativeMenu::Feature(feature)));
		EXPECT_FALSE(native_menu.has_system_menu(NativeMenu::SystemMenus(feature)));
	}
	const std::map<int, std::string> names = {
	    {-1, "Invalid"},
	    {0, "Invalid"},
	    {1, "Main menu"},
	    {2, "Application menu"},
	    {3, "Window menu"},
	    {4, "Help menu"},
	    {5, "Dock menu"},
	    {6, "Invalid"},
	};
	for (const auto &[id, name] : names) {
		EXPECT_EQ(u8(native_menu.get_system_menu_name(NativeMenu::SystemMenus(id))), name) << id;
	}
	EXPECT_EQ(capture.count(), 0u);
}

// A menu server that keeps menus as item lists; menu 1 to 5 are system menus.
class FakeNativeMenu : public NativeMenu {
public:
	struct Item {
		String text;
		RID submenu;
		Variant tag;
		int index = -1;
	};
	std::map<uint64_t, std::vector<Item>> menus;
	std::map<uint64_t, std::pair<Callable, Callable>> popup_callbacks;
	std::vector<uint64_t> freed;
	std::vector<uint64_t> cleared;
	mutable int count_calls = 0;
	uint64_t next = 100;
	bool system_menus = true;

	bool has_system_menu(SystemMenus p_id) const override { return system_menus && p_id >= APPLICATION_MENU_ID && p_id <= DOCK_MENU_ID; }
	RID get_system_menu(SystemMenus p_id) const override { return RID::from_uint64(uint64_t(p_id)); }
	bool is_system_menu(const RID &p_rid) const override { return p_rid.get_id() >= 1 && p_rid.get_id() <= 5; }
	RID create_menu() override {
		menus[next];
		return RID::from_uint64(next++);
	}
	bool has_menu(const RID &p_rid) const override { return menus.count(p_rid.get_id()) > 0 || is_system_menu(p_rid); }
	void free_menu(const RID &p_rid) override {
		freed.push_back(p_rid.get_id());
		menus.erase(p_rid.get_id());
	}
	int add_item(const RID &p_rid, const String &p_label, const Callable &, const Callable &, const Variant &p_tag, Key, int p_index) override {
		menus[p_rid.get_id()].push_back({p_label, RID(), p_tag, p_index});
		return int(menus[p_rid.get_id()].size()) - 1;
	}
	int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu, const Variant &p_tag, int p_index) override {
		menus[p_rid.get_id()].push_back({p_label, p_submenu, p_tag, p_index});
		return int(menus[p_rid.get_id()].size()) - 1;
	}
	RID get_item_submenu(const RID &p_rid, int p_idx) const override {
		const auto it = menus.find(p_rid.get_id());
		return it != menus.end() && p_idx >= 0 && p_idx < int(it->second.size()) ? it->second[p_idx].submenu : RID();
	}
	void set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu) override { menus[p_rid.get_id()].at(p_idx).submenu = p_submenu; }
	int get_item_count(const RID &p_rid) const override {
		count_calls++;
		const auto it = menus.find(p_rid.get_id());
		return it != menus.end() ? int(it->second.size()) : 0;
	}
	void clear(const RID &p_rid) override {
		cleared.push_back(p_rid.get_id());
		menus[p_rid.get_id()].clear();
	}
	void set_popup_open_callback(const RID &p_rid, const Callable &p_callback) override { popup_callbacks[p_rid.get_id()].first = p_callback; }
	void set_popup_close_callback(const RID &p_rid, const Callable &p_callback) override { popup_callbacks[p_rid.get_id()].second = p_callback; }
};

TEST(NativeMenuTest, FindItemWithSubmenuTakesTheLowestIndex) {
	FakeNativeMenu nm;
	const RID menu = nm.create_menu();
	const RID sub = nm.create_menu();
	const RID empty = nm.create_menu();
	nm.add_item(menu, "a", Callable(), Callable(), Variant(), Key::NONE, -1);
	nm.add_submenu_item(menu, "b", sub, Variant(), -1);
	nm.add_submenu_item(menu, "c", sub, Variant(), -1);
	EXPECT_EQ(nm.find_item_index_with_submenu(menu, sub), 1);
	EXPECT_EQ(nm.find_item_index_with_submenu(empty, sub), -1);
	nm.count_calls = 0;
	EXPECT_EQ(nm.find_item_index_with_submenu(menu, RID::from_uint64(999)), -1);
	EXPECT_EQ(nm.count_calls, 0); // an unknown submenu is refused before counting
}

TEST(NativeMenuTest, OnlyTheCurrentInstanceClearsTheSingleton) {
	NativeMenu *live = memnew(NativeMenu);
	EXPECT_EQ(NativeMenu::get_singleton(), live);
	NativeMenu *other = memnew(NativeMenu); // replaces, as the class database's creation does
	EXPECT_EQ(NativeMenu::get_singleton(), other);
	memdelete(live); // not the current one: the singleton stays
	EXPECT_EQ(NativeMenu::get_singleton(), other);
	memdelete(other);
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
}

TEST(NativeMenuTest, ScriptBindingsFillTheTrailingDefaults) {
	ClassDB::register_class<NativeMenu>();
	FakeNativeMenu nm;
	const RID menu = nm.create_menu();
	MethodBind *add_item = ClassDB::get_method("NativeMenu", "add_item");
	ASSERT_NE(add_item, nullptr);
	const Variant rid = menu, text = "Open";
	const Variant *args[] = {&rid, &text};
	Callable::CallError err;
	EXPECT_EQ(add_item->call(&nm, args, 2, err), Variant(0));
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(nm.menus[menu.get_id()].size(), 1u);
	EXPECT_EQ(nm.menus[menu.get_id()][0].index, -1);
	EXPECT_EQ(nm.menus[menu.get_id()][0].tag, Variant());
	add_item->call(&nm, args, 1, err);
	EXPECT_EQ(err.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(nm.menus[menu.get_id()].size(), 1u);

	List<MethodInfo> methods;
	ClassDB::get_method_list("NativeMenu", &methods, true);
	EXPECT_EQ(methods.size(), 68);
	EXPECT_LT(ClassDB::get_method("NativeMenu", "set_item_hover_callbacks")->get_method_id(), ClassDB::get_method("NativeMenu", "set_item_key_callback")->get_method_id());
	EXPECT_EQ(String(ClassDB::get_method("NativeMenu", "has_feature")->get_argument_info(0).class_name), "NativeMenu.Feature");
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("NativeMenu", "DOCK_MENU_ID", &found), 5);
	EXPECT_TRUE(found);
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("NativeMenu", "FEATURE_KEY_CALLBACK", true)), "Feature");
}

// The display server's older string-named menu API over a native menu server.
class MenuForwardingTest : public testing::Test {
protected:
	FakeNativeMenu nm;
	MinimalDisplayServer ds;
};

TEST_F(MenuForwardingTest, RootsMapToMenusCreatedOnFirstUse) {
	EXPECT_EQ(ds.global_menu_add_item("_main", "Quit"), 0);
	ASSERT_EQ(nm.menus[NativeMenu::MAIN_MENU_ID].size(), 1u);
	EXPECT_EQ(nm.next, 100u); // the main menu is a system menu: nothing created
	EXPECT_EQ(ds.global_menu_add_item("File", "Open"), 0);
	EXPECT_EQ(ds.global_menu_add_item("File", "Save"), 1);
	EXPECT_EQ(nm.next, 101u); // both items went to the one menu made for "File"
	EXPECT_EQ(nm.menus[100].size(), 2u);
	EXPECT_EQ(ds.global_menu_get_item_count("Recent"), 0);
	EXPECT_EQ(nm.next, 102u);
}

TEST_F(MenuForwardingTest, ClearingFreesOrdinaryMenusOnly) {
	ds.global_menu_add_item("_help", "About");
	ds.global_menu_clear("_help");
	EXPECT_EQ(nm.cleared, std::vector<uint64_t>{NativeMenu::HELP_MENU_ID});
	EXPECT_TRUE(nm.freed.empty());

	ds.global_menu_add_item("File", "Open");
	ds.global_menu_clear("File");
	EXPECT_EQ(nm.freed, std::vector<uint64_t>{100});
	// The next use of the root works on a new, empty menu.
	EXPECT_EQ(ds.global_menu_get_item_count("File"), 0);
	EXPECT_EQ(nm.next, 102u);
}

TEST_F(MenuForwardingTest, SubmenusAreNamedByTheirRoot) {
	EXPECT_EQ(ds.global_menu_add_submenu_item("File", "Recent", "RecentFiles"), 0);
	EXPECT_EQ(ds.global_menu_get_item_submenu("File", 0), "RecentFiles");
	ds.global_menu_add_item("File", "Plain");
	EXPECT_EQ(ds.global_menu_get_item_submenu("File", 1), "");
	ds.global_menu_set_item_submenu("File", 1, "_window");
	EXPECT_EQ(ds.global_menu_get_item_submenu("File", 1), ""); // system menus have no root name here
}

TEST_F(MenuForwardingTest, PopupCallbacksGoToOpenAndClose) {
	auto open_log = std::make_shared<CallLog>();
	auto close_log = std::make_shared<CallLog>();
	const Callable open = recording_callable(open_log);
	const Callable close = recording_callable(close_log);
	ds.global_menu_set_popup_callbacks("Edit", open, close);
	EXPECT_EQ(nm.popup_callbacks[100].first, open);
	EXPECT_EQ(nm.popup_callbacks[100].second, close);
}

TEST_F(MenuForwardingTest, SystemMenuRootsListWhatTheServerHas) {
	Dictionary roots = ds.global_menu_get_system_menu_roots();
	const Array keys = roots.keys();
	ASSERT_EQ(keys.size(), 4);
	EXPECT_EQ(keys[0], Variant("_dock"));
	EXPECT_EQ(keys[1], Variant("_apple"));
	EXPECT_EQ(keys[2], Variant("_window"));
	EXPECT_EQ(keys[3], Variant("_help"));
	EXPECT_EQ(roots["_dock"], Variant("@Dock"));
	EXPECT_EQ(roots["_help"], Variant("Help"));
	nm.system_menus = false;
	EXPECT_EQ(ds.global_menu_get_system_menu_roots().size(), 0);
}

TEST(MenuForwardingWithoutServerTest, EveryOperationReportsTheMissingServer) {
	MinimalDisplayServer ds;
	ASSERT_EQ(NativeMenu::get_singleton(), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(ds.global_menu_add_item("File", "Open"), -1);
	EXPECT_EQ(ds.global_menu_get_item_state("File", 0), -1);
	EXPECT_EQ(ds.global_menu_get_item_count("File"), 0);
	EXPECT_EQ(ds.global_menu_get_item_submenu("File", 0), "");
	EXPECT_EQ(ds.global_menu_get_system_menu_roots().size(), 0);
	ds.global_menu_clear("File");
	ASSERT_EQ(capture.count(), 6u);
	const char *functions[] = {"global_menu_add_item", "global_menu_get_item_state", "global_menu_get_item_count", "global_menu_get_item_submenu", "global_menu_get_system_menu_roots", "global_menu_clear"};
	for (size_t i = 0; i < 6; i++) {
		EXPECT_EQ(capture.reports[i].error, "Parameter \"nmenu\" is null.");
		EXPECT_EQ(capture.reports[i].function, functions[i]);
	}
}

} // namespace test_display_server
