#include "servers/physics_3d/physics_query_parameters_3d.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "servers/physics_space_queries.h"

namespace psq = physics_space_queries;

// 3D physics layers have an editor hint of their own.
static constexpr PropertyHint HINT_LAYERS_3D_PHYSICS = PropertyHint(10);

static void _add_property(const StringName &p_class, Variant::Type p_type, const char *p_name, const char *p_setter, const char *p_getter, PropertyHint p_hint = PROPERTY_HINT_NONE, const char *p_hint_string = "") {
	ClassDB::add_property(p_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string), p_setter, p_getter);
}

// --- Ray ---

Ref<PhysicsRayQueryParameters3D> PhysicsRayQueryParameters3D::create(Vector3 p_from, Vector3 p_to, uint32_t p_mask, const TypedArray<RID> &p_exclude) {
	Ref<PhysicsRayQueryParameters3D> parameters = Ref<PhysicsRayQueryParameters3D>::instantiate();
	parameters->set_from(p_from);
	parameters->set_to(p_to);
	parameters->set_collision_mask(p_mask);
	parameters->set_exclude(p_exclude);
	return parameters;
}

void PhysicsRayQueryParameters3D::set_exclude(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsRayQueryParameters3D::get_exclude() const {
	return psq::exclude_to_array(parameters.exclude);
}

void PhysicsRayQueryParameters3D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_static_method<PhysicsRayQueryParameters3D>("create", &PhysicsRayQueryParameters3D::create, UINT32_MAX, TypedArray<RID>());
	ClassDB::bind_method(D_METHOD("set_from"), &PhysicsRayQueryParameters3D::set_from);
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsRayQueryParameters3D::get_from);
	ClassDB::bind_method(D_METHOD("set_to"), &PhysicsRayQueryParameters3D::set_to);
	ClassDB::bind_method(D_METHOD("get_to"), &PhysicsRayQueryParameters3D::get_to);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsRayQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsRayQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude"), &PhysicsRayQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsRayQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies"), &PhysicsRayQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas"), &PhysicsRayQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_areas_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_from_inside"), &PhysicsRayQueryParameters3D::set_hit_from_inside);
	ClassDB::bind_method(D_METHOD("is_hit_from_inside_enabled"), &PhysicsRayQueryParameters3D::is_hit_from_inside_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_back_faces"), &PhysicsRayQueryParameters3D::set_hit_back_faces);
	ClassDB::bind_method(D_METHOD("is_hit_back_faces_enabled"), &PhysicsRayQueryParameters3D::is_hit_back_faces_enabled);
	_add_property(self, Variant::VECTOR3, "from", "set_from", "get_from");
	_add_property(self, Variant::VECTOR3, "to", "set_to", "get_to");
	_add_property(self, Variant::INT, "collision_mask", "set_collision_mask", "get_collision_mask", HINT_LAYERS_3D_PHYSICS);
	_add_property(self, Variant::ARRAY, "exclude", "set_exclude", "get_exclude", PROPERTY_HINT_ARRAY_TYPE, "RID");
	_add_property(self, Variant::BOOL, "collide_with_bodies", "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	_add_property(self, Variant::BOOL, "collide_with_areas", "set_collide_with_areas", "is_collide_with_areas_enabled");
	_add_property(self, Variant::BOOL, "hit_from_inside", "set_hit_from_inside", "is_hit_from_inside_enabled");
	_add_property(self, Variant::BOOL, "hit_back_faces", "set_hit_back_faces", "is_hit_back_faces_enabled");
}

// --- Point ---

void PhysicsPointQueryParameters3D::set_exclude(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsPointQueryParameters3D::get_exclude() const {
	return psq::exclude_to_array(parameters.exclude);
}

void PhysicsPointQueryParameters3D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("set_position"), &PhysicsPointQueryParameters3D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &PhysicsPointQueryParameters3D::get_position);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsPointQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsPointQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude"), &PhysicsPointQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsPointQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies"), &PhysicsPointQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsPointQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas"), &PhysicsPointQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsPointQueryParameters3D::is_collide_with_areas_enabled);
	_add_property(self, Variant::VECTOR3, "position", "set_position", "get_position");
	_add_property(self, Variant::INT, "collision_mask", "set_collision_mask", "get_collision_mask", HINT_LAYERS_3D_PHYSICS);
	_add_property(self, Variant::ARRAY, "exclude", "set_exclude", "get_exclude", PROPERTY_HINT_ARRAY_TYPE, "RID");
	_add_property(self, Variant::BOOL, "collide_with_bodies", "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	_add_property(self, Variant::BOOL, "collide_with_areas", "set_collide_with_areas", "is_collide_with_areas_enabled");
}

// --- Shape ---

PhysicsShapeQueryParameters3D::PhysicsShapeQueryParameters3D() = default;
PhysicsShapeQueryParameters3D::~PhysicsShapeQueryParameters3D() = default;

void PhysicsShapeQueryParameters3D::set_shape(const Ref<Resource> &p_shape_ref) {
	ERR_FAIL_COND(p_shape_ref.is_null());
	shape_ref = p_shape_ref;
	parameters.shape_rid = p_shape_ref->get_rid();
}

Ref<Resource> PhysicsShapeQueryParameters3D::get_shape() const {
	return shape_ref;
}

void PhysicsShapeQueryParameters3D::set_shape_rid(const RID &p_shape) {
	if (parameters.shape_rid != p_shape) {
		shape_ref = Ref<Resource>();
		parameters.shape_rid = p_shape;
	}
}

void PhysicsShapeQueryParameters3D::set_exclude(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsShapeQueryParameters3D::get_exclude() const {
	return psq::exclude_to_array(parameters.exclude);
}

void PhysicsShapeQueryParameters3D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("set_shape"), &PhysicsShapeQueryParameters3D::set_shape);
	ClassDB::bind_method(D_METHOD("get_shape"), &PhysicsShapeQueryParameters3D::get_shape);
	ClassDB::bind_method(D_METHOD("set_shape_rid"), &PhysicsShapeQueryParameters3D::set_shape_rid);
	ClassDB::bind_method(D_METHOD("get_shape_rid"), &PhysicsShapeQueryParameters3D::get_shape_rid);
	ClassDB::bind_method(D_METHOD("set_transform"), &PhysicsShapeQueryParameters3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsShapeQueryParameters3D::get_transform);
	ClassDB::bind_method(D_METHOD("set_motion"), &PhysicsShapeQueryParameters3D::set_motion);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsShapeQueryParameters3D::get_motion);
	ClassDB::bind_method(D_METHOD("set_margin"), &PhysicsShapeQueryParameters3D::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsShapeQueryParameters3D::get_margin);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsShapeQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsShapeQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude"), &PhysicsShapeQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsShapeQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies"), &PhysicsShapeQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsShapeQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas"), &PhysicsShapeQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsShapeQueryParameters3D::is_collide_with_areas_enabled);
	_add_property(self, Variant::INT, "collision_mask", "set_collision_mask", "get_collision_mask", HINT_LAYERS_3D_PHYSICS);
	_add_property(self, Variant::ARRAY, "exclude", "set_exclude", "get_exclude", PROPERTY_HINT_ARRAY_TYPE, "RID");
	_add_property(self, Variant::FLOAT, "margin", "set_margin", "get_margin", PROPERTY_HINT_RANGE, "0,100,0.01");
	_add_property(self, Variant::VECTOR3, "motion", "set_motion", "get_motion");
	_add_property(self, Variant::OBJECT, "shape", "set_shape", "get_shape", PROPERTY_HINT_RESOURCE_TYPE, "Shape3D");
	_add_property(self, Variant::RID, "shape_rid", "set_shape_rid", "get_shape_rid");
	_add_property(self, Variant::TRANSFORM3D, "transform", "set_transform", "get_transform");
	_add_property(self, Variant::BOOL, "collide_with_bodies", "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	_add_property(self, Variant::BOOL, "collide_with_areas", "set_collide_with_areas", "is_collide_with_areas_enabled");
}

// --- Motion test ---

TypedArray<RID> PhysicsTestMotionParameters3D::get_exclude_bodies() const {
	return psq::exclude_to_array(parameters.exclude_bodies);
}

void PhysicsTestMotionParameters3D::set_exclude_bodies(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude_bodies, p_exclude);
}

TypedArray<uint64_t> PhysicsTestMotionParameters3D::get_exclude_objects() const {
	return psq::exclude_objects_to_array(parameters.exclude_objects);
}

void PhysicsTestMotionParameters3D::set_exclude_objects(const TypedArray<uint64_t> &p_exclude) {
	psq::exclude_objects_from_array(parameters.exclude_objects, p_exclude);
}

void PhysicsTestMotionParameters3D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsTestMotionParameters3D::get_from);
	ClassDB::bind_method(D_METHOD("set_from"), &PhysicsTestMotionParameters3D::set_from);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsTestMotionParameters3D::get_motion);
	ClassDB::bind_method(D_METHOD("set_motion"), &PhysicsTestMotionParameters3D::set_motion);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsTestMotionParameters3D::get_margin);
	ClassDB::bind_method(D_METHOD("set_margin"), &PhysicsTestMotionParameters3D::set_margin);
	ClassDB::bind_method(D_METHOD("get_max_collisions"), &PhysicsTestMotionParameters3D::get_max_collisions);
	ClassDB::bind_method(D_METHOD("set_max_collisions"), &PhysicsTestMotionParameters3D::set_max_collisions);
	ClassDB::bind_method(D_METHOD("is_collide_separation_ray_enabled"), &PhysicsTestMotionParameters3D::is_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_separation_ray_enabled"), &PhysicsTestMotionParameters3D::set_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("get_exclude_bodies"), &PhysicsTestMotionParameters3D::get_exclude_bodies);
	ClassDB::bind_method(D_METHOD("set_exclude_bodies"), &PhysicsTestMotionParameters3D::set_exclude_bodies);
	ClassDB::bind_method(D_METHOD("get_exclude_objects"), &PhysicsTestMotionParameters3D::get_exclude_objects);
	ClassDB::bind_method(D_METHOD("set_exclude_objects"), &PhysicsTestMotionParameters3D::set_exclude_objects);
	ClassDB::bind_method(D_METHOD("is_recovery_as_collision_enabled"), &PhysicsTestMotionParameters3D::is_recovery_as_collision_enabled);
	ClassDB::bind_method(D_METHOD("set_recovery_as_collision_enabled"), &PhysicsTestMotionParameters3D::set_recovery_as_collision_enabled);
	_add_property(self, Variant::TRANSFORM3D, "from", "set_from", "get_from");
	_add_property(self, Variant::VECTOR3, "motion", "set_motion", "get_motion");
	_add_property(self, Variant::FLOAT, "margin", "set_margin", "get_margin");
	_add_property(self, Variant::INT, "max_collisions", "set_max_collisions", "get_max_collisions", PROPERTY_HINT_RANGE, "1,32,1");
	_add_property(self, Variant::BOOL, "collide_separation_ray", "set_collide_separation_ray_enabled", "is_collide_separation_ray_enabled");
	_add_property(self, Variant::ARRAY, "exclude_bodies", "set_exclude_bodies", "get_exclude_bodies", PROPERTY_HINT_ARRAY_TYPE, "RID");
	_add_property(self, Variant::ARRAY, "exclude_objects", "set_exclude_objects", "get_exclude_objects");
	_add_property(self, Variant::BOOL, "recovery_as_collision", "set_recovery_as_collision_enabled", "is_recovery_as_collision_enabled");
}

const PhysicsServer3D::MotionCollision *PhysicsTestMotionResult3D::_collision(int p_index) const {
	// Bounded by the record's room too: a server may report a count above it.
	ERR_FAIL_INDEX_V(p_index, MIN(result.collision_count, PhysicsServer3D::MAX_COLLISIONS), nullptr);
	return &result.collisions[p_index];
}

Vector3 PhysicsTestMotionResult3D::get_collision_point(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->position : Vector3();
}
Vector3 PhysicsTestMotionResult3D::get_collision_normal(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->normal : Vector3();
}
Vector3 PhysicsTestMotionResult3D::get_collider_velocity(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->collider_velocity : Vector3();
}
ObjectID PhysicsTestMotionResult3D::get_collider_id(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->collider_id : ObjectID();
}
RID PhysicsTestMotionResult3D::get_collider_rid(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->collider : RID();
}
Object *PhysicsTestMotionResult3D::get_collider(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? ObjectDB::get_instance(collision->collider_id) : nullptr;
}
int PhysicsTestMotionResult3D::get_collider_shape(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->collider_shape : 0;
}
int PhysicsTestMotionResult3D::get_collision_local_shape(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->local_shape : 0;
}
real_t PhysicsTestMotionResult3D::get_collision_depth(int p_collision_index) const {
	const PhysicsServer3D::MotionCollision *collision = _collision(p_collision_index);
	return collision ? collision->depth : real_t(0);
}

void PhysicsTestMotionResult3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_travel"), &PhysicsTestMotionResult3D::get_travel);
	ClassDB::bind_method(D_METHOD("get_remainder"), &PhysicsTestMotionResult3D::get_remainder);
	ClassDB::bind_method(D_METHOD("get_collision_safe_fraction"), &PhysicsTestMotionResult3D::get_collision_safe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_unsafe_fraction"), &PhysicsTestMotionResult3D::get_collision_unsafe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_count"), &PhysicsTestMotionResult3D::get_collision_count);
	ClassDB::bind_method(D_METHOD("get_collision_point"), &PhysicsTestMotionResult3D::get_collision_point, 0);
	ClassDB::bind_method(D_METHOD("get_collision_normal"), &PhysicsTestMotionResult3D::get_collision_normal, 0);
	ClassDB::bind_method(D_METHOD("get_collider_velocity"), &PhysicsTestMotionResult3D::get_collider_velocity, 0);
	ClassDB::bind_method(D_METHOD("get_collider_id"), &PhysicsTestMotionResult3D::get_collider_id, 0);
	ClassDB::bind_method(D_METHOD("get_collider_rid"), &PhysicsTestMotionResult3D::get_collider_rid, 0);
	ClassDB::bind_method(D_METHOD("get_collider"), &PhysicsTestMotionResult3D::get_collider, 0);
	ClassDB::bind_method(D_METHOD("get_collider_shape"), &PhysicsTestMotionResult3D::get_collider_shape, 0);
	ClassDB::bind_method(D_METHOD("get_collision_local_shape"), &PhysicsTestMotionResult3D::get_collision_local_shape, 0);
	ClassDB::bind_method(D_METHOD("get_collision_depth"), &PhysicsTestMotionResult3D::get_collision_depth, 0);
}
