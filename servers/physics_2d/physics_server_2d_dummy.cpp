#include "servers/physics_2d/physics_server_2d_dummy.h"

bool PhysicsDirectSpaceState2DDummy::intersect_ray(const RayParameters &, RayResult &) {
	return false;
}
int PhysicsDirectSpaceState2DDummy::intersect_point(const PointParameters &, ShapeResult *, int) {
	return 0;
}

PhysicsDirectBodyState2DDummy::PhysicsDirectBodyState2DDummy(PhysicsDirectSpaceState2D *p_space_state)
    : space_state_dummy(p_space_state) {}

Vector2 PhysicsDirectBodyState2DDummy::get_total_gravity() const {
	return Vector2();
}
real_t PhysicsDirectBodyState2DDummy::get_inverse_mass() const {
	return 0;
}
void PhysicsDirectBodyState2DDummy::set_linear_velocity(const Vector2 &) {}
Vector2 PhysicsDirectBodyState2DDummy::get_linear_velocity() const {
	return Vector2();
}
void PhysicsDirectBodyState2DDummy::set_transform(const Transform2D &) {}
Transform2D PhysicsDirectBodyState2DDummy::get_transform() const {
	return Transform2D();
}
int PhysicsDirectBodyState2DDummy::get_contact_count() const {
	return 0;
}
Object *PhysicsDirectBodyState2DDummy::get_contact_collider_object(int) const {
	return nullptr;
}
real_t PhysicsDirectBodyState2DDummy::get_step() const {
	return 0;
}
void PhysicsDirectBodyState2DDummy::integrate_forces() {}
PhysicsDirectSpaceState2D *PhysicsDirectBodyState2DDummy::get_space_state() {
	return space_state_dummy;
}

RID PhysicsServer2DDummy::world_boundary_shape_create() {
	return RID();
}
RID PhysicsServer2DDummy::separation_ray_shape_create() {
	return RID();
}
RID PhysicsServer2DDummy::segment_shape_create() {
	return RID();
}
RID PhysicsServer2DDummy::circle_shape_create() {
	return RID();
}
RID PhysicsServer2DDummy::rectangle_shape_create() {
	return RID();
}
RID PhysicsServer2DDummy::capsule_shape_create() {
	return RID();
}
RID PhysicsServer2DDummy::convex_polygon_shape_create() {
	return RID();
}
RID PhysicsServer2DDummy::concave_polygon_shape_create() {
	return RID();
}
void PhysicsServer2DDummy::shape_set_data(RID, const Variant &) {}
// A fixed kind, not the first: scene code that checks shapes sees a circle.
PhysicsServer2D::ShapeType PhysicsServer2DDummy::shape_get_type(RID) const {
	return SHAPE_CIRCLE;
}
Variant PhysicsServer2DDummy::shape_get_data(RID) const {
	return Variant();
}

RID PhysicsServer2DDummy::space_create() {
	return RID();
}
void PhysicsServer2DDummy::space_set_active(RID, bool) {}
bool PhysicsServer2DDummy::space_is_active(RID) const {
	return false;
}
PhysicsDirectSpaceState2D *PhysicsServer2DDummy::space_get_direct_state(RID) {
	return space_state_dummy;
}

RID PhysicsServer2DDummy::area_create() {
	return RID();
}
RID PhysicsServer2DDummy::area_get_space(RID) const {
	return RID();
}
Transform2D PhysicsServer2DDummy::area_get_shape_transform(RID, int) const {
	return Transform2D();
}
Transform2D PhysicsServer2DDummy::area_get_transform(RID) const {
	return Transform2D();
}
ObjectID PhysicsServer2DDummy::area_get_object_instance_id(RID) const {
	return ObjectID();
}

RID PhysicsServer2DDummy::body_create() {
	return RID();
}
PhysicsServer2D::BodyMode PhysicsServer2DDummy::body_get_mode(RID) const {
	return BODY_MODE_STATIC;
}
Transform2D PhysicsServer2DDummy::body_get_shape_transform(RID, int) const {
	return Transform2D();
}
void PhysicsServer2DDummy::body_set_continuous_collision_detection_mode(RID, CCDMode) {}
PhysicsServer2D::CCDMode PhysicsServer2DDummy::body_get_continuous_collision_detection_mode(RID) const {
	return CCD_MODE_DISABLED;
}
Variant PhysicsServer2DDummy::body_get_state(RID, BodyState) const {
	return Variant();
}
void PhysicsServer2DDummy::body_get_collision_exceptions(RID, List<RID> *) {}
PhysicsDirectBodyState2D *PhysicsServer2DDummy::body_get_direct_state(RID) {
	return body_state_dummy;
}

RID PhysicsServer2DDummy::joint_create() {
	return RID();
}
PhysicsServer2D::JointType PhysicsServer2DDummy::joint_get_type(RID) const {
	return JOINT_TYPE_PIN;
}

void PhysicsServer2DDummy::free_rid(RID) {}
void PhysicsServer2DDummy::set_active(bool) {}
void PhysicsServer2DDummy::step(real_t) {}
void PhysicsServer2DDummy::sync() {}
void PhysicsServer2DDummy::flush_queries() {}
void PhysicsServer2DDummy::end_sync() {}
bool PhysicsServer2DDummy::is_flushing_queries() const {
	return false;
}
int PhysicsServer2DDummy::get_process_info(ProcessInfo) {
	return 0;
}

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
