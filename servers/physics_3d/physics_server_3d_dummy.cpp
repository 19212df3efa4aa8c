#include "servers/physics_3d/physics_server_3d_dummy.h"

bool PhysicsDirectSpaceState3DDummy::intersect_ray(const RayParameters &, RayResult &) {
	return false;
}
int PhysicsDirectSpaceState3DDummy::intersect_point(const PointParameters &, ShapeResult *, int) {
	return 0;
}

PhysicsDirectBodyState3DDummy::PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state)
    : space_state_dummy(p_space_state) {}

Vector3 PhysicsDirectBodyState3DDummy::get_total_gravity() const {
	return Vector3();
}
real_t PhysicsDirectBodyState3DDummy::get_inverse_mass() const {
	return 0;
}
Basis PhysicsDirectBodyState3DDummy::get_principal_inertia_axes() const {
	return Basis();
}
void PhysicsDirectBodyState3DDummy::set_linear_velocity(const Vector3 &) {}
Vector3 PhysicsDirectBodyState3DDummy::get_linear_velocity() const {
	return Vector3();
}
void PhysicsDirectBodyState3DDummy::set_transform(const Transform3D &) {}
Transform3D PhysicsDirectBodyState3DDummy::get_transform() const {
	return Transform3D();
}
int PhysicsDirectBodyState3DDummy::get_contact_count() const {
	return 0;
}
Object *PhysicsDirectBodyState3DDummy::get_contact_collider_object(int) const {
	return nullptr;
}
real_t PhysicsDirectBodyState3DDummy::get_step() const {
	return 0;
}
void PhysicsDirectBodyState3DDummy::integrate_forces() {}
PhysicsDirectSpaceState3D *PhysicsDirectBodyState3DDummy::get_space_state() {
	return space_state_dummy;
}

RID PhysicsServer3DDummy::world_boundary_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::separation_ray_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::sphere_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::box_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::capsule_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::cylinder_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::convex_polygon_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::concave_polygon_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::heightmap_shape_create() {
	return RID();
}
RID PhysicsServer3DDummy::custom_shape_create() {
	return RID();
}
void PhysicsServer3DDummy::shape_set_data(RID, const Variant &) {}
// A fixed kind, not the first: scene code that checks shapes sees a sphere.
PhysicsServer3D::ShapeType PhysicsServer3DDummy::shape_get_type(RID) const {
	return SHAPE_SPHERE;
}
Variant PhysicsServer3DDummy::shape_get_data(RID) const {
	return Variant();
}

RID PhysicsServer3DDummy::space_create() {
	return RID();
}
void PhysicsServer3DDummy::space_set_active(RID, bool) {}
bool PhysicsServer3DDummy::space_is_active(RID) const {
	return false;
}
PhysicsDirectSpaceState3D *PhysicsServer3DDummy::space_get_direct_state(RID) {
	return space_state_dummy;
}

RID PhysicsServer3DDummy::area_create() {
	return RID();
}
RID PhysicsServer3DDummy::area_get_space(RID) const {
	return RID();
}
Transform3D PhysicsServer3DDummy::area_get_shape_transform(RID, int) const {
	return Transform3D();
}
Transform3D PhysicsServer3DDummy::area_get_transform(RID) const {
	return Transform3D();
}
ObjectID PhysicsServer3DDummy::area_get_object_instance_id(RID) const {
	return ObjectID();
}

RID PhysicsServer3DDummy::body_create() {
	return RID();
}
PhysicsServer3D::BodyMode PhysicsServer3DDummy::body_get_mode(RID) const {
	return BODY_MODE_STATIC;
}
Transform3D PhysicsServer3DDummy::body_get_shape_transform(RID, int) const {
	return Transform3D();
}
void PhysicsServer3DDummy::body_set_enable_continuous_collision_detection(RID, bool) {}
bool PhysicsServer3DDummy::body_is_continuous_collision_detection_enabled(RID) const {
	return false;
}
Variant PhysicsServer3DDummy::body_get_state(RID, BodyState) const {
	return Variant();
}
void PhysicsServer3DDummy::body_get_collision_exceptions(RID, List<RID> *) {}
PhysicsDirectBodyState3D *PhysicsServer3DDummy::body_get_direct_state(RID) {
	return body_state_dummy;
}

RID PhysicsServer3DDummy::soft_body_create() {
	return RID();
}
AABB PhysicsServer3DDummy::soft_body_get_bounds(RID) const {
	return AABB();
}

RID PhysicsServer3DDummy::joint_create() {
	return RID();
}
PhysicsServer3D::JointType PhysicsServer3DDummy::joint_get_type(RID) const {
	return JOINT_TYPE_PIN;
}

void PhysicsServer3DDummy::free_rid(RID) {}
void PhysicsServer3DDummy::set_active(bool) {}
void PhysicsServer3DDummy::step(real_t) {}
void PhysicsServer3DDummy::sync() {}
void PhysicsServer3DDummy::flush_queries() {}
void PhysicsServer3DDummy::end_sync() {}
bool PhysicsServer3DDummy::is_flushing_queries() const {
	return false;
}
int PhysicsServer3DDummy::get_process_info(ProcessInfo) {
	return 0;
}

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
