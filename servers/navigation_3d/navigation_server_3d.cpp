#include "servers/navigation_3d/navigation_server_3d.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"

NavigationServer3D *NavigationServer3D::singleton = nullptr;

NavigationServer3D::NavigationServer3D() {
	singleton_set(singleton, this);
}

NavigationServer3D::~NavigationServer3D() {
	singleton_clear(singleton, this);
}

NavigationServer3D *make_dummy_navigation_server_3d() {
	return memnew(NavigationServer3DDummy);
}

NavigationServer3DManager *NavigationServer3DManager::singleton = nullptr;
const String NavigationServer3DManager::setting_property_name = "navigation/3d/navigation_engine";

void NavigationServer3DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &NavigationServer3DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &NavigationServer3DManager::set_default_server);
}

void NavigationServer3DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	servers.add(setting_property_name, p_name, p_create_callback);
}

void NavigationServer3DManager::set_default_server(const String &p_name, int p_priority) {
	servers.set_default_server(p_name, p_priority);
}

NavigationServer3D *NavigationServer3DManager::new_default_server() {
	return Object::cast_to<NavigationServer3D>(servers.create_default());
}

NavigationServer3D *NavigationServer3DManager::new_server(const String &p_name) {
	return Object::cast_to<NavigationServer3D>(servers.create_named(p_name));
}

NavigationServer3DManager::NavigationServer3DManager() {
	singleton_set(singleton, this);
}

NavigationServer3DManager::~NavigationServer3DManager() {
	singleton_clear(singleton, this);
}
