#include "servers/physics_3d/physics_server_3d_dummy.h"

// Queries find nothing and leave the caller's buffers and counts alone.
bool PhysicsDirectSpaceState3DDummy::intersect_ray(const RayParameters &, RayResult &) {
	return false;
}
int PhysicsDirectSpaceState3DDummy::intersect_point(const PointParameters &, ShapeResult *, int) {
	return 0;
}
int PhysicsDirectSpaceState3DDummy::intersect_shape(const ShapeParameters &, ShapeResult *, int) {
	return 0;
}
bool PhysicsDirectSpaceState3DDummy::collide_shape(const ShapeParameters &, Vector3 *, int, int &) {
	return false;
}
bool PhysicsDirectSpaceState3DDummy::rest_info(const ShapeParameters &, ShapeRestInfo *) {
	return false;
}
bool PhysicsDirectSpaceState3DDummy::cast_motion(const ShapeParameters &, real_t &, real_t &, ShapeRestInfo *) {
	return false;
}
Vector3 PhysicsDirectSpaceState3DDummy::get_closest_point_to_object_volume(RID, const Vector3) const {
	return Vector3();
}

PhysicsDirectBodyState3DDummy::PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state)
    : space_state_dummy(p_space_state) {}

void PhysicsServer3DDummy::_delete_direct_states() {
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

void PhysicsServer3DDummy::init() {
	// A second init replaces the pair instead of leaking the first.
	_delete_direct_states();
	space_state_dummy = memnew(PhysicsDirectSpaceState3DDummy);
	body_state_dummy = memnew(PhysicsDirectBodyState3DDummy(space_state_dummy));
}

void PhysicsServer3DDummy::finish() {
	_delete_direct_states();
}

PhysicsServer3DDummy::~PhysicsServer3DDummy() {
	// A server destroyed without finish still owns its pair.
	_delete_direct_states();
}
