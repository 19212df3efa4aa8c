#include "servers/physics_2d/physics_server_2d.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"

PhysicsServer2D *PhysicsServer2D::singleton = nullptr;

PhysicsServer2D::PhysicsServer2D() {
	singleton_set(singleton, this);
}

PhysicsServer2D::~PhysicsServer2D() {
	singleton_clear(singleton, this);
}

PhysicsServer2DManager *PhysicsServer2DManager::singleton = nullptr;
const String PhysicsServer2DManager::setting_property_name = "physics/2d/physics_engine";

void PhysicsServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer2DManager::set_default_server);
}

void PhysicsServer2DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	servers.add(setting_property_name, p_name, p_create_callback);
}

void PhysicsServer2DManager::set_default_server(const String &p_name, int p_priority) {
	servers.set_default_server(p_name, p_priority);
}

PhysicsServer2D *PhysicsServer2DManager::new_default_server() {
	return Object::cast_to<PhysicsServer2D>(servers.create_default());
}

PhysicsServer2D *PhysicsServer2DManager::new_server(const String &p_name) {
	return Object::cast_to<PhysicsServer2D>(servers.create_named(p_name));
}

PhysicsServer2DManager::PhysicsServer2DManager() {
	singleton_set(singleton, this);
}

PhysicsServer2DManager::~PhysicsServer2DManager() {
	singleton_clear(singleton, this);
}
