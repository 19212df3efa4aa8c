#include "servers/text/text_server.h"

#include "core/templates/singleton_slot.h"

TextServerManager *TextServerManager::singleton = nullptr;

void TextServerManager::add_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	for (const Ref<TextServer> &existing : interfaces) {
		if (existing == p_interface) {
			ERR_PRINT("TextServer: Interface was already added.");
			return;
		}
	}
	interfaces.push_back(p_interface);
}

Ref<TextServer> TextServerManager::get_interface(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), Ref<TextServer>());
	return interfaces[p_index];
}

Ref<TextServer> TextServerManager::find_interface(const String &p_name) const {
	for (const Ref<TextServer> &text_server : interfaces) {
		if (text_server->get_name() == p_name) {
			return text_server;
		}
	}
	return Ref<TextServer>();
}

void TextServerManager::set_primary_interface(const Ref<TextServer> &p_primary_interface) {
	primary_interface = p_primary_interface;
}

TextServerManager::TextServerManager() {
	singleton_set(singleton, this);
}

TextServerManager::~TextServerManager() {
	primary_interface.unref();
	interfaces.clear();
	singleton_clear(singleton, this);
}
