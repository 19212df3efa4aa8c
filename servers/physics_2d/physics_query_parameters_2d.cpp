#include "servers/physics_2d/physics_query_parameters_2d.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "servers/physics_space_queries.h"

namespace psq = physics_space_queries;

// 2D physics layers and object ids have editor hints of their own.
static constexpr PropertyHint HINT_LAYERS_2D_PHYSICS = PropertyHint(8);
static constexpr PropertyHint HINT_OBJECT_ID = PropertyHint(22);

// --- Ray ---

Ref<PhysicsRayQueryParameters2D> PhysicsRayQueryParameters2D::create(Vector2 p_from, Vector2 p_to, uint32_t p_mask, const TypedArray<RID> &p_exclude) {
	Ref<PhysicsRayQueryParameters2D> parameters = Ref<PhysicsRayQueryParameters2D>::instantiate();
	parameters->set_from(p_from);
	parameters->set_to(p_to);
	parameters->set_collision_mask(p_mask);
	parameters->set_exclude(p_exclude);
	return parameters;
}

void PhysicsRayQueryParameters2D::set_exclude(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsRayQueryParameters2D::get_exclude() const {
	return psq::exclude_to_array(parameters.exclude);
}

void PhysicsRayQueryParameters2D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_static_method<PhysicsRayQueryParameters2D>("create", &PhysicsRayQueryParameters2D::create, UINT32_MAX, TypedArray<RID>());
	ClassDB::bind_method(D_METHOD("set_from"), &PhysicsRayQueryParameters2D::set_from);
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsRayQueryParameters2D::get_from);
	ClassDB::bind_method(D_METHOD("set_to"), &PhysicsRayQueryParameters2D::set_to);
	ClassDB::bind_method(D_METHOD("get_to"), &PhysicsRayQueryParameters2D::get_to);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsRayQueryParameters2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsRayQueryParameters2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude"), &PhysicsRayQueryParameters2D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsRayQueryParameters2D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies"), &PhysicsRayQueryParameters2D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsRayQueryParameters2D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas"), &PhysicsRayQueryParameters2D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsRayQueryParameters2D::is_collide_with_areas_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_from_inside"), &PhysicsRayQueryParameters2D::set_hit_from_inside);
	ClassDB::bind_method(D_METHOD("is_hit_from_inside_enabled"), &PhysicsRayQueryParameters2D::is_hit_from_inside_enabled);
	psq::add_property(self, Variant::VECTOR2, "from", "set_from", "get_from");
	psq::add_property(self, Variant::VECTOR2, "to", "set_to", "get_to");
	psq::add_property(self, Variant::INT, "collision_mask", "set_collision_mask", "get_collision_mask", HINT_LAYERS_2D_PHYSICS);
	psq::add_property(self, Variant::ARRAY, "exclude", "set_exclude", "get_exclude", PROPERTY_HINT_ARRAY_TYPE, "RID");
	psq::add_property(self, Variant::BOOL, "collide_with_bodies", "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	psq::add_property(self, Variant::BOOL, "collide_with_areas", "set_collide_with_areas", "is_collide_with_areas_enabled");
	psq::add_property(self, Variant::BOOL, "hit_from_inside", "set_hit_from_inside", "is_hit_from_inside_enabled");
}

// --- Point ---

void PhysicsPointQueryParameters2D::set_exclude(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsPointQueryParameters2D::get_exclude() const {
	return psq::exclude_to_array(parameters.exclude);
}

void PhysicsPointQueryParameters2D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("set_position"), &PhysicsPointQueryParameters2D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &PhysicsPointQueryParameters2D::get_position);
	ClassDB::bind_method(D_METHOD("set_canvas_instance_id"), &PhysicsPointQueryParameters2D::set_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("get_canvas_instance_id"), &PhysicsPointQueryParameters2D::get_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsPointQueryParameters2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsPointQueryParameters2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude"), &PhysicsPointQueryParameters2D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsPointQueryParameters2D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies"), &PhysicsPointQueryParameters2D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsPointQueryParameters2D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas"), &PhysicsPointQueryParameters2D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsPointQueryParameters2D::is_collide_with_areas_enabled);
	psq::add_property(self, Variant::VECTOR2, "position", "set_position", "get_position");
	psq::add_property(self, Variant::INT, "canvas_instance_id", "set_canvas_instance_id", "get_canvas_instance_id", HINT_OBJECT_ID);
	psq::add_property(self, Variant::INT, "collision_mask", "set_collision_mask", "get_collision_mask", HINT_LAYERS_2D_PHYSICS);
	psq::add_property(self, Variant::ARRAY, "exclude", "set_exclude", "get_exclude", PROPERTY_HINT_ARRAY_TYPE, "RID");
	psq::add_property(self, Variant::BOOL, "collide_with_bodies", "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	psq::add_property(self, Variant::BOOL, "collide_with_areas", "set_collide_with_areas", "is_collide_with_areas_enabled");
}

// --- Shape ---

PhysicsShapeQueryParameters2D::PhysicsShapeQueryParameters2D() = default;
PhysicsShapeQueryParameters2D::~PhysicsShapeQueryParameters2D() = default;

void PhysicsShapeQueryParameters2D::set_shape(const Ref<Resource> &p_shape_ref) {
	ERR_FAIL_COND(p_shape_ref.is_null());
	shape_ref = p_shape_ref;
	parameters.shape_rid = p_shape_ref->get_rid();
}

Ref<Resource> PhysicsShapeQueryParameters2D::get_shape() const {
	return shape_ref;
}

void PhysicsShapeQueryParameters2D::set_shape_rid(const RID &p_shape) {
	if (parameters.shape_rid != p_shape) {
		shape_ref = Ref<Resource>();
		parameters.shape_rid = p_shape;
	}
}

void PhysicsShapeQueryParameters2D::set_exclude(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsShapeQueryParameters2D::get_exclude() const {
	return psq::exclude_to_array(parameters.exclude);
}

void PhysicsShapeQueryParameters2D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("set_shape"), &PhysicsShapeQueryParameters2D::set_shape);
	ClassDB::bind_method(D_METHOD("get_shape"), &PhysicsShapeQueryParameters2D::get_shape);
	ClassDB::bind_method(D_METHOD("set_shape_rid"), &PhysicsShapeQueryParameters2D::set_shape_rid);
	ClassDB::bind_method(D_METHOD("get_shape_rid"), &PhysicsShapeQueryParameters2D::get_shape_rid);
	ClassDB::bind_method(D_METHOD("set_transform"), &PhysicsShapeQueryParameters2D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsShapeQueryParameters2D::get_transform);
	ClassDB::bind_method(D_METHOD("set_motion"), &PhysicsShapeQueryParameters2D::set_motion);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsShapeQueryParameters2D::get_motion);
	ClassDB::bind_method(D_METHOD("set_margin"), &PhysicsShapeQueryParameters2D::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsShapeQueryParameters2D::get_margin);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsShapeQueryParameters2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsShapeQueryParameters2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude"), &PhysicsShapeQueryParameters2D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsShapeQueryParameters2D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies"), &PhysicsShapeQueryParameters2D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsShapeQueryParameters2D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas"), &PhysicsShapeQueryParameters2D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsShapeQueryParameters2D::is_collide_with_areas_enabled);
	psq::add_property(self, Variant::INT, "collision_mask", "set_collision_mask", "get_collision_mask", HINT_LAYERS_2D_PHYSICS);
	psq::add_property(self, Variant::ARRAY, "exclude", "set_exclude", "get_exclude", PROPERTY_HINT_ARRAY_TYPE, "RID");
	psq::add_property(self, Variant::FLOAT, "margin", "set_margin", "get_margin", PROPERTY_HINT_RANGE, "0,100,0.01");
	psq::add_property(self, Variant::VECTOR2, "motion", "set_motion", "get_motion");
	psq::add_property(self, Variant::OBJECT, "shape", "set_shape", "get_shape", PROPERTY_HINT_RESOURCE_TYPE, "Shape2D");
	psq::add_property(self, Variant::RID, "shape_rid", "set_shape_rid", "get_shape_rid");
	psq::add_property(self, Variant::TRANSFORM2D, "transform", "set_transform", "get_transform");
	psq::add_property(self, Variant::BOOL, "collide_with_bodies", "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	psq::add_property(self, Variant::BOOL, "collide_with_areas", "set_collide_with_areas", "is_collide_with_areas_enabled");
}

// --- Motion test ---

TypedArray<RID> PhysicsTestMotionParameters2D::get_exclude_bodies() const {
	return psq::exclude_to_array(parameters.exclude_bodies);
}

void PhysicsTestMotionParameters2D::set_exclude_bodies(const TypedArray<RID> &p_exclude) {
	psq::exclude_from_array(parameters.exclude_bodies, p_exclude);
}

TypedArray<uint64_t> PhysicsTestMotionParameters2D::get_exclude_objects() const {
	return psq::exclude_objects_to_array(parameters.exclude_objects);
}

void PhysicsTestMotionParameters2D::set_exclude_objects(const TypedArray<uint64_t> &p_exclude) {
	psq::exclude_objects_from_array(parameters.exclude_objects, p_exclude);
}

void PhysicsTestMotionParameters2D::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsTestMotionParameters2D::get_from);
	ClassDB::bind_method(D_METHOD("set_from"), &PhysicsTestMotionParameters2D::set_from);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsTestMotionParameters2D::get_motion);
	ClassDB::bind_method(D_METHOD("set_motion"), &PhysicsTestMotionParameters2D::set_motion);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsTestMotionParameters2D::get_margin);
	ClassDB::bind_method(D_METHOD("set_margin"), &PhysicsTestMotionParameters2D::set_margin);
	ClassDB::bind_method(D_METHOD("is_collide_separation_ray_enabled"), &PhysicsTestMotionParameters2D::is_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_separation_ray_enabled"), &PhysicsTestMotionParameters2D::set_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("get_exclude_bodies"), &PhysicsTestMotionParameters2D::get_exclude_bodies);
	ClassDB::bind_method(D_METHOD("set_exclude_bodies"), &PhysicsTestMotionParameters2D::set_exclude_bodies);
	ClassDB::bind_method(D_METHOD("get_exclude_objects"), &PhysicsTestMotionParameters2D::get_exclude_objects);
	ClassDB::bind_method(D_METHOD("set_exclude_objects"), &PhysicsTestMotionParameters2D::set_exclude_objects);
	ClassDB::bind_method(D_METHOD("is_recovery_as_collision_enabled"), &PhysicsTestMotionParameters2D::is_recovery_as_collision_enabled);
	ClassDB::bind_method(D_METHOD("set_recovery_as_collision_enabled"), &PhysicsTestMotionParameters2D::set_recovery_as_collision_enabled);
	psq::add_property(self, Variant::TRANSFORM2D, "from", "set_from", "get_from");
	psq::add_property(self, Variant::VECTOR2, "motion", "set_motion", "get_motion");
	psq::add_property(self, Variant::FLOAT, "margin", "set_margin", "get_margin");
	psq::add_property(self, Variant::BOOL, "collide_separation_ray", "set_collide_separation_ray_enabled", "is_collide_separation_ray_enabled");
	psq::add_property(self, Variant::ARRAY, "exclude_bodies", "set_exclude_bodies", "get_exclude_bodies", PROPERTY_HINT_ARRAY_TYPE, "RID");
	psq::add_property(self, Variant::ARRAY, "exclude_objects", "set_exclude_objects", "get_exclude_objects");
	psq::add_property(self, Variant::BOOL, "recovery_as_collision", "set_recovery_as_collision_enabled", "is_recovery_as_collision_enabled");
}

Object *PhysicsTestMotionResult2D::get_collider() const {
	return ObjectDB::get_instance(result.collider_id);
}

void PhysicsTestMotionResult2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_travel"), &PhysicsTestMotionResult2D::get_travel);
	ClassDB::bind_method(D_METHOD("get_remainder"), &PhysicsTestMotionResult2D::get_remainder);
	ClassDB::bind_method(D_METHOD("get_collision_point"), &PhysicsTestMotionResult2D::get_collision_point);
	ClassDB::bind_method(D_METHOD("get_collision_normal"), &PhysicsTestMotionResult2D::get_collision_normal);
	ClassDB::bind_method(D_METHOD("get_collider_velocity"), &PhysicsTestMotionResult2D::get_collider_velocity);
	ClassDB::bind_method(D_METHOD("get_collider_id"), &PhysicsTestMotionResult2D::get_collider_id);
	ClassDB::bind_method(D_METHOD("get_collider_rid"), &PhysicsTestMotionResult2D::get_collider_rid);
	ClassDB::bind_method(D_METHOD("get_collider"), &PhysicsTestMotionResult2D::get_collider);
	ClassDB::bind_method(D_METHOD("get_collider_shape"), &PhysicsTestMotionResult2D::get_collider_shape);
	ClassDB::bind_method(D_METHOD("get_collision_local_shape"), &PhysicsTestMotionResult2D::get_collision_local_shape);
	ClassDB::bind_method(D_METHOD("get_collision_depth"), &PhysicsTestMotionResult2D::get_collision_depth);
	ClassDB::bind_method(D_METHOD("get_collision_safe_fraction"), &PhysicsTestMotionResult2D::get_collision_safe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_unsafe_fraction"), &PhysicsTestMotionResult2D::get_collision_unsafe_fraction);
}
