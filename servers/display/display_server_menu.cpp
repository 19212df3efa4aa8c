// The global-menu operations that do more than forward: menu roots are
// names, mapped to native menus created on first use.

#include "servers/display/display_server.h"

#include "servers/display/native_menu.h"

RID DisplayServer::_get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const {
	static const struct {
		const char *root;
		NativeMenu::SystemMenus id;
	} system_roots[] = {
	    {"_main", NativeMenu::MAIN_MENU_ID},
	    {"_apple", NativeMenu::APPLICATION_MENU_ID},
	    {"_dock", NativeMenu::DOCK_MENU_ID},
	    {"_help", NativeMenu::HELP_MENU_ID},
	    {"_window", NativeMenu::WINDOW_MENU_ID},
	};
	for (const auto &entry : system_roots) {
		if (p_menu_root == entry.root) {
			return p_nmenu->get_system_menu(entry.id);
		}
	}
	if (const RID *rid = native_menu_ids.getptr(p_menu_root)) {
		return *rid;
	}
	// The map is a cache of created menus; the operations that fill it
	// are logically const.
	const RID rid = p_nmenu->create_menu();
	const_cast<DisplayServer *>(this)->native_menu_ids.insert(p_menu_root, rid);
	return rid;
}

void DisplayServer::global_menu_set_popup_callbacks(const String &p_menu_root, const Callable &p_open_callback, const Callable &p_close_callback) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	nmenu->set_popup_open_callback(_get_rid_from_name(nmenu, p_menu_root), p_open_callback);
	nmenu->set_popup_close_callback(_get_rid_from_name(nmenu, p_menu_root), p_close_callback);
}

int DisplayServer::global_menu_add_submenu_item(const String &p_menu_root, const String &p_label, const String &p_submenu, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID menu = _get_rid_from_name(nmenu, p_menu_root);
	const RID submenu = _get_rid_from_name(nmenu, p_submenu);
	return nmenu->add_submenu_item(menu, p_label, submenu, Variant(), p_index);
}

String DisplayServer::global_menu_get_item_submenu(const String &p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, String());
	const RID submenu = nmenu->get_item_submenu(_get_rid_from_name(nmenu, p_menu_root), p_idx);
	if (nmenu->is_system_menu(submenu)) {
		return String();
	}
	for (const KeyValue<String, RID> &entry : native_menu_ids) {
		if (entry.value == submenu) {
			return entry.key;
		}
	}
	return String();
}

void DisplayServer::global_menu_set_item_submenu(const String &p_menu_root, int p_idx, const String &p_submenu) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID menu = _get_rid_from_name(nmenu, p_menu_root);
	const RID submenu = _get_rid_from_name(nmenu, p_submenu);
	nmenu->set_item_submenu(menu, p_idx, submenu);
}

void DisplayServer::global_menu_clear(const String &p_menu_root) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->clear(rid);
	if (nmenu->is_system_menu(rid)) {
		return;
	}
	nmenu->free_menu(rid);
	native_menu_ids.erase(p_menu_root);
}

Dictionary DisplayServer::global_menu_get_system_menu_roots() const {
	Dictionary roots;
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, roots);
	static const struct {
		NativeMenu::SystemMenus id;
		const char *root;
		const char *name;
	} listed[] = {
	    {NativeMenu::DOCK_MENU_ID, "_dock", "@Dock"},
	    {NativeMenu::APPLICATION_MENU_ID, "_apple", "@Apple"},
	    {NativeMenu::WINDOW_MENU_ID, "_window", "Window"},
	    {NativeMenu::HELP_MENU_ID, "_help", "Help"},
	};
	for (const auto &entry : listed) {
		if (nmenu->has_system_menu(entry.id)) {
			roots[String(entry.root)] = String(entry.name);
		}
	}
	return roots;
}
