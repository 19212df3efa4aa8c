#include "servers/physics_3d/physics_server_3d.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"

PhysicsServer3D *PhysicsServer3D::singleton = nullptr;

PhysicsServer3D::PhysicsServer3D() {
	singleton_set(singleton, this);
}

PhysicsServer3D::~PhysicsServer3D() {
	singleton_clear(singleton, this);
}

PhysicsServer3DManager *PhysicsServer3DManager::singleton = nullptr;
const String PhysicsServer3DManager::setting_property_name = "physics/3d/physics_engine";

void PhysicsServer3DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer3DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer3DManager::set_default_server);
}

void PhysicsServer3DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	servers.add(setting_property_name, p_name, p_create_callback);
}

void PhysicsServer3DManager::set_default_server(const String &p_name, int p_priority) {
	servers.set_default_server(p_name, p_priority);
}

PhysicsServer3D *PhysicsServer3DManager::new_default_server() {
	return Object::cast_to<PhysicsServer3D>(servers.create_default());
}

PhysicsServer3D *PhysicsServer3DManager::new_server(const String &p_name) {
	return Object::cast_to<PhysicsServer3D>(servers.create_named(p_name));
}

PhysicsServer3DManager::PhysicsServer3DManager() {
	singleton_set(singleton, this);
}

PhysicsServer3DManager::~PhysicsServer3DManager() {
	singleton_clear(singleton, this);
}
