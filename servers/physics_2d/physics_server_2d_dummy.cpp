#include "servers/physics_2d/physics_server_2d_dummy.h"

// Queries find nothing and leave the caller's buffers and counts alone.
bool PhysicsDirectSpaceState2DDummy::intersect_ray(const RayParameters &, RayResult &) {
	return false;
}
int PhysicsDirectSpaceState2DDummy::intersect_point(const PointParameters &, ShapeResult *, int) {
	return 0;
}
int PhysicsDirectSpaceState2DDummy::intersect_shape(const ShapeParameters &, ShapeResult *, int) {
	return 0;
}
bool PhysicsDirectSpaceState2DDummy::collide_shape(const ShapeParameters &, Vector2 *, int, int &) {
	return false;
}
bool PhysicsDirectSpaceState2DDummy::rest_info(const ShapeParameters &, ShapeRestInfo *) {
	return false;
}
bool PhysicsDirectSpaceState2DDummy::cast_motion(const ShapeParameters &, real_t &, real_t &) {
	return false;
}

PhysicsDirectBodyState2DDummy::PhysicsDirectBodyState2DDummy(PhysicsDirectSpaceState2D *p_space_state)
    : space_state_dummy(p_space_state) {}

void PhysicsServer2DDummy::_delete_direct_states() {
	// The body state points at the space state, so it goes first.
	if (body_state_dummy != nullptr) {
		memdelete(body_state_dummy);
		body_state_dummy = nullptr;
	}
	if (space_state_dummy != nullptr) {
		memdelete(space_state_dummy);
		space_state_dummy = nullptr;
	}
}

void PhysicsServer2DDummy::init() {
	// A second init replaces the pair instead of leaking the first.
	_delete_direct_states();
	space_state_dummy = memnew(PhysicsDirectSpaceState2DDummy);
	body_state_dummy = memnew(PhysicsDirectBodyState2DDummy(space_state_dummy));
}

void PhysicsServer2DDummy::finish() {
	_delete_direct_states();
}

PhysicsServer2DDummy::~PhysicsServer2DDummy() {
	// A server destroyed without finish still owns its pair.
	_delete_direct_states();
}
