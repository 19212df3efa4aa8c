#include "scene/resources/world_2d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/rendering/rendering_server.h"

void World2D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_canvas"), &World2D::get_canvas);
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "canvas", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_canvas");
	ClassDB::bind_method(D_METHOD("get_navigation_map"), &World2D::get_navigation_map);
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "navigation_map", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_navigation_map");
	ClassDB::bind_method(D_METHOD("get_space"), &World2D::get_space);
	ClassDB::bind_method(D_METHOD("get_direct_space_state"), &World2D::get_direct_space_state);
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "space", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_space");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "direct_space_state", PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState2D", PROPERTY_USAGE_NONE), "", "get_direct_space_state");
}

RID World2D::get_navigation_map() const {
	if (navigation_map.is_valid()) {
		return navigation_map;
	}
	// The navigation server's map_create and the defaults it takes from
	// "navigation/2d/..." come with the navigation server's map interface.
	navigation_map = RID::from_uint64(RID_AllocBase::_gen_id());
	return navigation_map;
}

RID World2D::get_space() const {
	if (space.is_valid()) {
		return space;
	}
	PhysicsServer2D *physics = PhysicsServer2D::get_singleton();
	ERR_FAIL_NULL_V(physics, RID());
	space = physics->space_create();
	physics->space_set_active(space, true);
	// The default area's gravity and damping ("physics/2d/default_*") reach
	// the space once the physics server takes area parameters.
	return space;
}

PhysicsDirectSpaceState2D *World2D::get_direct_space_state() {
	const RID current = get_space();
	PhysicsServer2D *physics = PhysicsServer2D::get_singleton();
	ERR_FAIL_NULL_V(physics, nullptr);
	return physics->space_get_direct_state(current);
}

World2D::World2D() {
	// The rendering server's canvas_create comes with the renderer.
	canvas = RID::from_uint64(RID_AllocBase::_gen_id());
}

World2D::~World2D() {
	// A missing server leaves its objects, and every later server's, unfreed;
	// the viewport set and the resource go with the members either way.
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	// The canvas is freed by the renderer once it makes it.
	ERR_FAIL_NULL(NavigationServer2D::get_singleton());
	// The map is freed by the navigation server once it makes it.
	ERR_FAIL_NULL(PhysicsServer2D::get_singleton());
	if (space.is_valid()) {
		PhysicsServer2D::get_singleton()->free_rid(space);
	}
}
