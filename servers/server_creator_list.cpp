#include "servers/server_creator_list.h"

#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"

int ServerCreatorList::find_server_id(const String &p_name) const {
	for (int i = 0; i < servers.size(); i++) {
		if (servers[i].name == p_name) {
			return i;
		}
	}
	return -1;
}

int ServerCreatorList::find_latest_server_id(const String &p_name) const {
	for (int i = servers.size() - 1; i >= 0; i--) {
		if (servers[i].name == p_name) {
			return i;
		}
	}
	return -1;
}

String ServerCreatorList::get_server_name(int p_id) const {
	ERR_FAIL_INDEX_V(p_id, servers.size(), String());
	return servers[p_id].name;
}

const Callable &ServerCreatorList::get_server_creator(int p_id) const {
	static const Callable empty;
	ERR_FAIL_INDEX_V(p_id, servers.size(), empty);
	return servers[p_id].create_callback;
}

void ServerCreatorList::add(const String &p_setting, const String &p_name, const Callable &p_creator) {
	servers.push_back({p_name, p_creator});
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr) {
		return;
	}
	String hint = "DEFAULT";
	for (const Entry &entry : servers) {
		hint += "," + entry.name;
	}
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, p_setting, PROPERTY_HINT_ENUM, hint));
	settings->set_restart_if_changed(p_setting, true);
	settings->set_as_basic(p_setting, true);
}

void ServerCreatorList::set_default_server(const String &p_name, int p_priority) {
	const int id = find_server_id(p_name);
	ERR_FAIL_COND(id == -1);
	if (default_server_priority < p_priority) {
		default_server_id = id;
		default_server_priority = p_priority;
	}
}

void ServerCreatorList::clear() {
	servers.clear();
	default_server_id = -1;
	default_server_priority = -1;
}

Object *ServerCreatorList::create(int p_id) const {
	ERR_FAIL_INDEX_V(p_id, servers.size(), nullptr);
	Variant ret;
	Callable::CallError ce;
	servers[p_id].create_callback.callp(nullptr, 0, ret, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
	return ret.get_validated_object();
}

Object *ServerCreatorList::create_named(const String &p_name) const {
	const int id = find_latest_server_id(p_name);
	return id == -1 ? nullptr : create(id);
}

Object *ServerCreatorList::create_default() const {
	return default_server_id == -1 ? nullptr : create(default_server_id);
}
