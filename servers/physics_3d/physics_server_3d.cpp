#include "servers/physics_3d/physics_server_3d.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_space_queries.h"

// --- Direct body state ---

Object *PhysicsDirectBodyState3D::get_contact_collider_object(int p_contact_idx) const {
	return ObjectDB::get_instance(get_contact_collider_id(p_contact_idx));
}

// Damping acts on the velocity after this step's gravity was added; a factor
// never goes below zero, so a velocity is stopped, not reversed.
void PhysicsDirectBodyState3D::integrate_forces() {
	const real_t step = get_step();
	Vector3 linear_velocity = get_linear_velocity();
	linear_velocity += get_total_gravity() * step;
	Vector3 angular_velocity = get_angular_velocity();
	real_t linear_damp = 1.0f - step * get_total_linear_damp();
	if (linear_damp < 0) {
		linear_damp = 0;
	}
	real_t angular_damp = 1.0f - step * get_total_angular_damp();
	if (angular_damp < 0) {
		angular_damp = 0;
	}
	linear_velocity *= linear_damp;
	angular_velocity *= angular_damp;
	set_linear_velocity(linear_velocity);
	set_angular_velocity(angular_velocity);
}

// --- Direct space state: script queries ---

namespace psq = physics_space_queries;

Dictionary PhysicsDirectSpaceState3D::_intersect_ray(RequiredParam<PhysicsRayQueryParameters3D> rp_ray_query) {
	ERR_FAIL_REQUIRED_V(rp_ray_query, Dictionary());
	return psq::intersect_ray<PhysicsDirectSpaceState3D, Vector3>(this, rp_ray_query->get_parameters());
}

TypedArray<Dictionary> PhysicsDirectSpaceState3D::_intersect_point(RequiredParam<PhysicsPointQueryParameters3D> rp_point_query, int p_max_results) {
	ERR_FAIL_REQUIRED_V(rp_point_query, TypedArray<Dictionary>());
	return psq::intersect(this, rp_point_query->get_parameters(), p_max_results, &PhysicsDirectSpaceState3D::intersect_point);
}

TypedArray<Dictionary> PhysicsDirectSpaceState3D::_intersect_shape(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query, int p_max_results) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, TypedArray<Dictionary>());
	return psq::intersect(this, rp_shape_query->get_parameters(), p_max_results, &PhysicsDirectSpaceState3D::intersect_shape);
}

PackedFloat32Array PhysicsDirectSpaceState3D::_cast_motion(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, PackedFloat32Array());
	return psq::cast_motion(this, rp_shape_query->get_parameters());
}

TypedArray<Vector3> PhysicsDirectSpaceState3D::_collide_shape(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query, int p_max_results) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, TypedArray<Vector3>());
	return psq::collide_shape<PhysicsDirectSpaceState3D, Vector3>(this, rp_shape_query->get_parameters(), p_max_results);
}

Dictionary PhysicsDirectSpaceState3D::_get_rest_info(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, Dictionary());
	return psq::rest_info(this, rp_shape_query->get_parameters());
}

void PhysicsDirectSpaceState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point"), &PhysicsDirectSpaceState3D::_intersect_point, 32);
	ClassDB::bind_method(D_METHOD("intersect_ray"), &PhysicsDirectSpaceState3D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape"), &PhysicsDirectSpaceState3D::_intersect_shape, 32);
	ClassDB::bind_method(D_METHOD("cast_motion"), &PhysicsDirectSpaceState3D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape"), &PhysicsDirectSpaceState3D::_collide_shape, 32);
	ClassDB::bind_method(D_METHOD("get_rest_info"), &PhysicsDirectSpaceState3D::_get_rest_info);
}

// --- Server ---

PhysicsServer3D *PhysicsServer3D::singleton = nullptr;

bool PhysicsServer3D::_body_test_motion(RID p_body, RequiredParam<PhysicsTestMotionParameters3D> rp_parameters, const Ref<PhysicsTestMotionResult3D> &p_result) {
	ERR_FAIL_REQUIRED_V(rp_parameters, false);
	MotionResult *result = p_result.is_valid() ? p_result->get_result_ptr() : nullptr;
	return body_test_motion(p_body, rp_parameters->get_parameters(), result);
}

static const PhysicsSettingRow settings_3d[] = {
    {"physics/3d/default_gravity", Variant::FLOAT, 9.8, "-32,32,0.001,or_less,or_greater,suffix:m/s\u00b2", true, {}},
    {"physics/3d/default_gravity_vector", Variant::VECTOR3, 0, "-10,10,0.001,or_less,or_greater", true, {0, -1, 0}},
    {"physics/3d/default_linear_damp", Variant::FLOAT, 0.1, "0,100,0.001,or_greater", false, {}},
    {"physics/3d/default_angular_damp", Variant::FLOAT, 0.1, "0,100,0.001,or_greater", false, {}},
    {"physics/3d/sleep_threshold_linear", Variant::FLOAT, 0.1, "0,1,0.001,or_greater", false, {}},
    {"physics/3d/sleep_threshold_angular", Variant::FLOAT, 0.13962634015954636, "0,90,0.1,radians_as_degrees", false, {}},
    {"physics/3d/time_before_sleep", Variant::FLOAT, 0.5, "0,5,0.01,or_greater", false, {}},
    {"physics/3d/solver/solver_iterations", Variant::INT, 16, "1,32,1,or_greater", false, {}},
    {"physics/3d/solver/contact_recycle_radius", Variant::FLOAT, 0.01, "0,0.1,0.001,or_greater", false, {}},
    {"physics/3d/solver/contact_max_separation", Variant::FLOAT, 0.05, "0,0.1,0.001,or_greater", false, {}},
    {"physics/3d/solver/contact_max_allowed_penetration", Variant::FLOAT, 0.01, "0.001,0.1,0.001,or_greater", false, {}},
    {"physics/3d/solver/default_contact_bias", Variant::FLOAT, 0.8, "0,1,0.01", false, {}},
};

RID PhysicsServer3D::create_shape_of_type(ShapeType p_shape_type) {
	switch (p_shape_type) {
	case SHAPE_WORLD_BOUNDARY:
		return world_boundary_shape_create();
	case SHAPE_SEPARATION_RAY:
		return separation_ray_shape_create();
	case SHAPE_SPHERE:
		return sphere_shape_create();
	case SHAPE_BOX:
		return box_shape_create();
	case SHAPE_CAPSULE:
		return capsule_shape_create();
	case SHAPE_CYLINDER:
		return cylinder_shape_create();
	case SHAPE_CONVEX_POLYGON:
		return convex_polygon_shape_create();
	case SHAPE_CONCAVE_POLYGON:
		return concave_polygon_shape_create();
	case SHAPE_HEIGHTMAP:
		return heightmap_shape_create();
	case SHAPE_CUSTOM:
		return custom_shape_create();
	default:
		return RID();
	}
}

real_t PhysicsServer3D::MotionCollision::get_angle(Vector3 p_up_direction) const {
	return Math::acos(normal.dot(p_up_direction));
}

// --- Rendering server handler ---

void PhysicsServer3DRenderingServerHandler::set_vertex(int p_vertex_id, const Vector3 &p_vertex) {
	_vnvirtual__set_vertex_call(p_vertex_id, p_vertex);
}

void PhysicsServer3DRenderingServerHandler::set_normal(int p_vertex_id, const Vector3 &p_normal) {
	_vnvirtual__set_normal_call(p_vertex_id, p_normal);
}

void PhysicsServer3DRenderingServerHandler::set_aabb(const AABB &p_aabb) {
	_vnvirtual__set_aabb_call(p_aabb);
}

void PhysicsServer3DRenderingServerHandler::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_vertex"), &PhysicsServer3DRenderingServerHandler::set_vertex);
	ClassDB::bind_method(D_METHOD("set_normal"), &PhysicsServer3DRenderingServerHandler::set_normal);
	ClassDB::bind_method(D_METHOD("set_aabb"), &PhysicsServer3DRenderingServerHandler::set_aabb);
}

PhysicsServer3D::PhysicsServer3D() {
	singleton_set(singleton, this);
	physics_define_settings(settings_3d, int(std::size(settings_3d)));
}

// Cleared only when this is the server: a wrapped inner server dying must
// not leave the engine without its running server.
PhysicsServer3D::~PhysicsServer3D() {
	singleton_clear(singleton, this);
}

// --- Manager ---

PhysicsServer3DManager *PhysicsServer3DManager::singleton = nullptr;
const String PhysicsServer3DManager::setting_property_name = "physics/3d/physics_engine";

void PhysicsServer3DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer3DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer3DManager::set_default_server);
}

void PhysicsServer3DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	servers.add(setting_property_name, p_name, p_create_callback);
	physics_list_engine_choices(setting_property_name, servers);
}

void PhysicsServer3DManager::set_default_server(const String &p_name, int p_priority) {
	servers.set_default_server(p_name, p_priority);
}

PhysicsServer3D *PhysicsServer3DManager::_create(int p_id) {
	if (p_id == -1) {
		return nullptr;
	}
	return static_cast<PhysicsServer3D *>(physics_create_server(servers.get_server_creator(p_id), "PhysicsServer3D"));
}

PhysicsServer3D *PhysicsServer3DManager::new_default_server() {
	return _create(servers.get_default_server_id());
}

PhysicsServer3D *PhysicsServer3DManager::new_server(const String &p_name) {
	return _create(find_server_id(p_name));
}

PhysicsServer3DManager::PhysicsServer3DManager() {
	singleton_set(singleton, this);
}

PhysicsServer3DManager::~PhysicsServer3DManager() {
	singleton_clear(singleton, this);
}
