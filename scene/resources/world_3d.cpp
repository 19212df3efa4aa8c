#include "scene/resources/world_3d.h"

#include "core/object/class_db.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/rendering/rendering_server.h"

void World3D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_space"), &World3D::get_space);
	ClassDB::bind_method(D_METHOD("get_navigation_map"), &World3D::get_navigation_map);
	ClassDB::bind_method(D_METHOD("get_scenario"), &World3D::get_scenario);
	ClassDB::bind_method(D_METHOD("set_environment"), &World3D::set_environment);
	ClassDB::bind_method(D_METHOD("get_environment"), &World3D::get_environment);
	ClassDB::bind_method(D_METHOD("set_fallback_environment"), &World3D::set_fallback_environment);
	ClassDB::bind_method(D_METHOD("get_fallback_environment"), &World3D::get_fallback_environment);
	ClassDB::bind_method(D_METHOD("set_camera_attributes"), &World3D::set_camera_attributes);
	ClassDB::bind_method(D_METHOD("get_camera_attributes"), &World3D::get_camera_attributes);
	ClassDB::bind_method(D_METHOD("get_direct_space_state"), &World3D::get_direct_space_state);

	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "environment", PROPERTY_HINT_RESOURCE_TYPE, "Environment"), "set_environment", "get_environment");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "fallback_environment", PROPERTY_HINT_RESOURCE_TYPE, "Environment"), "set_fallback_environment", "get_fallback_environment");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "camera_attributes", PROPERTY_HINT_RESOURCE_TYPE, "CameraAttributesPractical,CameraAttributesPhysical"), "set_camera_attributes", "get_camera_attributes");
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "space", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_space");
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "navigation_map", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_navigation_map");
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "scenario", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_scenario");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "direct_space_state", PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState3D", PROPERTY_USAGE_NONE), "", "get_direct_space_state");
}

RID World3D::get_space() const {
	if (space.is_valid()) {
		return space;
	}
	PhysicsServer3D *physics = PhysicsServer3D::get_singleton();
	ERR_FAIL_NULL_V(physics, RID());
	space = physics->space_create();
	physics->space_set_active(space, true);
	// The default area's gravity and damping ("physics/3d/default_*") reach
	// the space once the physics server takes area parameters.
	return space;
}

RID World3D::get_navigation_map() const {
	if (navigation_map.is_valid()) {
		return navigation_map;
	}
	// The navigation server's map_create and the defaults it takes from
	// "navigation/3d/..." come with the navigation server's map interface.
	navigation_map = RID::from_uint64(RID_AllocBase::_gen_id());
	return navigation_map;
}

PhysicsDirectSpaceState3D *World3D::get_direct_space_state() {
	const RID current = get_space();
	PhysicsServer3D *physics = PhysicsServer3D::get_singleton();
	ERR_FAIL_NULL_V(physics, nullptr);
	return physics->space_get_direct_state(current);
}

// The scenario_set_* calls of the setters come with the renderer; until then
// the held references are what the scenario would use.

void World3D::set_environment(const Ref<Environment> &p_environment) {
	if (environment == p_environment) {
		return;
	}
	environment = p_environment;
	emit_changed();
}

void World3D::set_fallback_environment(const Ref<Environment> &p_environment) {
	if (fallback_environment == p_environment) {
		return;
	}
	fallback_environment = p_environment;
	emit_changed();
}

void World3D::set_camera_attributes(const Ref<CameraAttributes> &p_camera_attributes) {
	if (camera_attributes != p_camera_attributes) {
		camera_attributes = p_camera_attributes;
	}
}

void World3D::set_compositor(const Ref<Compositor> &p_compositor) {
	if (compositor != p_compositor) {
		compositor = p_compositor;
	}
}

World3D::World3D() {
	// The rendering server's scenario_create comes with the renderer.
	scenario = RID::from_uint64(RID_AllocBase::_gen_id());
}

World3D::~World3D() {
	// Each check that fails leaves every server object unfreed; the
	// references and the camera set go with the members either way.
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	ERR_FAIL_NULL(PhysicsServer3D::get_singleton());
	ERR_FAIL_NULL(NavigationServer3D::get_singleton());
	// The scenario and the map are freed by their servers once they make them.
	if (space.is_valid()) {
		PhysicsServer3D::get_singleton()->free_rid(space);
	}
}
