#include "servers/display/native_menu.h"

#include "scene/resources/texture.h"

// Reports of the generated bodies name this file.
static const char *const NATIVE_MENU_FILE = __FILE__;

NativeMenu *NativeMenu::singleton = nullptr;

#include "core/templates/singleton_slot.h"
#include "servers/display/native_menu_defaults.gen.inc"

String NativeMenu::get_system_menu_name(SystemMenus p_menu_id) const {
	switch (p_menu_id) {
	case MAIN_MENU_ID:
		return "Main menu";
	case APPLICATION_MENU_ID:
		return "Application menu";
	case WINDOW_MENU_ID:
		return "Window menu";
	case HELP_MENU_ID:
		return "Help menu";
	case DOCK_MENU_ID:
		return "Dock menu";
	default:
		return "Invalid";
	}
}

int NativeMenu::find_item_index_with_submenu(const RID &p_rid, const RID &p_submenu_rid) const {
	if (!has_menu(p_rid) || !has_menu(p_submenu_rid)) {
		return -1;
	}
	const int count = get_item_count(p_rid);
	for (int i = 0; i < count; i++) {
		if (get_item_submenu(p_rid, i) == p_submenu_rid) {
			return i;
		}
	}
	return -1;
}

NativeMenu::NativeMenu() {
	// Every new instance becomes the current one, replacing any earlier.
	singleton = this;
}

NativeMenu::~NativeMenu() {
	// An instance made by the class database dying must not leave the
	// engine without the display server's menu server.
	singleton_clear(singleton, this);
}
