#include "servers/navigation_2d/navigation_server_2d.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"

NavigationServer2D *NavigationServer2D::singleton = nullptr;

NavigationServer2D::NavigationServer2D() {
	singleton_set(singleton, this);
}

NavigationServer2D::~NavigationServer2D() {
	singleton_clear(singleton, this);
}

NavigationServer2D *make_dummy_navigation_server_2d() {
	return memnew(NavigationServer2DDummy);
}

NavigationServer2DManager *NavigationServer2DManager::singleton = nullptr;
const String NavigationServer2DManager::setting_property_name = "navigation/2d/navigation_engine";

void NavigationServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &NavigationServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &NavigationServer2DManager::set_default_server);
}

void NavigationServer2DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	servers.add(setting_property_name, p_name, p_create_callback);
}

void NavigationServer2DManager::set_default_server(const String &p_name, int p_priority) {
	servers.set_default_server(p_name, p_priority);
}

NavigationServer2D *NavigationServer2DManager::new_default_server() {
	return Object::cast_to<NavigationServer2D>(servers.create_default());
}

NavigationServer2D *NavigationServer2DManager::new_server(const String &p_name) {
	return Object::cast_to<NavigationServer2D>(servers.create_named(p_name));
}

NavigationServer2DManager::NavigationServer2DManager() {
	singleton_set(singleton, this);
}

NavigationServer2DManager::~NavigationServer2DManager() {
	singleton_clear(singleton, this);
}
