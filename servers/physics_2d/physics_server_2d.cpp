#include "servers/physics_2d/physics_server_2d.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "servers/physics_space_queries.h"

// --- Direct body state ---

Object *PhysicsDirectBodyState2D::get_contact_collider_object(int p_contact_idx) const {
	return ObjectDB::get_instance(get_contact_collider_id(p_contact_idx));
}

// Damping acts on the velocity after this step's gravity was added; a factor
// never goes below zero, so a velocity is stopped, not reversed.
void PhysicsDirectBodyState2D::integrate_forces() {
	const real_t step = get_step();
	Vector2 linear_velocity = get_linear_velocity();
	linear_velocity += get_total_gravity() * step;
	real_t angular_velocity = get_angular_velocity();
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

Dictionary PhysicsDirectSpaceState2D::_intersect_ray(RequiredParam<PhysicsRayQueryParameters2D> rp_ray_query) {
	ERR_FAIL_REQUIRED_V(rp_ray_query, Dictionary());
	return psq::intersect_ray<PhysicsDirectSpaceState2D, Vector2>(this, rp_ray_query->get_parameters());
}

TypedArray<Dictionary> PhysicsDirectSpaceState2D::_intersect_point(RequiredParam<PhysicsPointQueryParameters2D> rp_point_query, int p_max_results) {
	ERR_FAIL_REQUIRED_V(rp_point_query, TypedArray<Dictionary>());
	return psq::intersect(this, rp_point_query->get_parameters(), p_max_results, &PhysicsDirectSpaceState2D::intersect_point);
}

TypedArray<Dictionary> PhysicsDirectSpaceState2D::_intersect_shape(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query, int p_max_results) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, TypedArray<Dictionary>());
	return psq::intersect(this, rp_shape_query->get_parameters(), p_max_results, &PhysicsDirectSpaceState2D::intersect_shape);
}

PackedFloat32Array PhysicsDirectSpaceState2D::_cast_motion(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, PackedFloat32Array());
	return psq::cast_motion(this, rp_shape_query->get_parameters());
}

TypedArray<Vector2> PhysicsDirectSpaceState2D::_collide_shape(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query, int p_max_results) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, TypedArray<Vector2>());
	return psq::collide_shape<PhysicsDirectSpaceState2D, Vector2>(this, rp_shape_query->get_parameters(), p_max_results);
}

Dictionary PhysicsDirectSpaceState2D::_get_rest_info(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query) {
	ERR_FAIL_REQUIRED_V(rp_shape_query, Dictionary());
	return psq::rest_info(this, rp_shape_query->get_parameters());
}

void PhysicsDirectSpaceState2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point"), &PhysicsDirectSpaceState2D::_intersect_point, 32);
	ClassDB::bind_method(D_METHOD("intersect_ray"), &PhysicsDirectSpaceState2D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape"), &PhysicsDirectSpaceState2D::_intersect_shape, 32);
	ClassDB::bind_method(D_METHOD("cast_motion"), &PhysicsDirectSpaceState2D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape"), &PhysicsDirectSpaceState2D::_collide_shape, 32);
	ClassDB::bind_method(D_METHOD("get_rest_info"), &PhysicsDirectSpaceState2D::_get_rest_info);
}

// --- Server ---

PhysicsServer2D *PhysicsServer2D::singleton = nullptr;

bool PhysicsServer2D::_body_test_motion(RID p_body, RequiredParam<PhysicsTestMotionParameters2D> rp_parameters, const Ref<PhysicsTestMotionResult2D> &p_result) {
	ERR_FAIL_REQUIRED_V(rp_parameters, false);
	MotionResult *result = p_result.is_valid() ? p_result->get_result_ptr() : nullptr;
	return body_test_motion(p_body, rp_parameters->get_parameters(), result);
}

static const PhysicsSettingRow settings_2d[] = {
    {"physics/2d/default_gravity", Variant::FLOAT, 980.0, "-4096,4096,0.001,or_less,or_greater,suffix:px/s\u00b2", true, {}},
    {"physics/2d/default_gravity_vector", Variant::VECTOR2, 0, "-10,10,0.001,or_less,or_greater", true, {0, 1, 0}},
    {"physics/2d/default_linear_damp", Variant::FLOAT, 0.1, "-1,100,0.001,or_greater", false, {}},
    {"physics/2d/default_angular_damp", Variant::FLOAT, 1.0, "-1,100,0.001,or_greater", false, {}},
    {"physics/2d/sleep_threshold_linear", Variant::FLOAT, 2.0, "0,10,0.001,or_greater", false, {}},
    {"physics/2d/sleep_threshold_angular", Variant::FLOAT, 0.13962634015954636, "0,90,0.1,radians_as_degrees", false, {}},
    {"physics/2d/time_before_sleep", Variant::FLOAT, 0.5, "0,5,0.01,or_greater,suffix:s", false, {}},
    {"physics/2d/solver/solver_iterations", Variant::INT, 16, "1,32,1,or_greater", false, {}},
    {"physics/2d/solver/contact_recycle_radius", Variant::FLOAT, 1.0, "0,10,0.01,or_greater", false, {}},
    {"physics/2d/solver/contact_max_separation", Variant::FLOAT, 1.5, "0,10,0.01,or_greater", false, {}},
    {"physics/2d/solver/contact_max_allowed_penetration", Variant::FLOAT, 0.3, "0.01,10,0.01,or_greater", false, {}},
    {"physics/2d/solver/default_contact_bias", Variant::FLOAT, 0.8, "0,1,0.01", false, {}},
    {"physics/2d/solver/default_constraint_bias", Variant::FLOAT, 0.2, "0,1,0.01", false, {}},
};

PhysicsServer2D::PhysicsServer2D() {
	singleton_set(singleton, this);
	physics_define_settings(settings_2d, int(std::size(settings_2d)));
}

// Cleared only when this is the server: a wrapped inner server dying must
// not leave the engine without its running server.
PhysicsServer2D::~PhysicsServer2D() {
	singleton_clear(singleton, this);
}

// --- Manager ---

PhysicsServer2DManager *PhysicsServer2DManager::singleton = nullptr;
const String PhysicsServer2DManager::setting_property_name = "physics/2d/physics_engine";

void PhysicsServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer2DManager::set_default_server);
}

void PhysicsServer2DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	servers.add(setting_property_name, p_name, p_create_callback);
	physics_list_engine_choices(setting_property_name, servers);
}

void PhysicsServer2DManager::set_default_server(const String &p_name, int p_priority) {
	servers.set_default_server(p_name, p_priority);
}

PhysicsServer2D *PhysicsServer2DManager::_create(int p_id) {
	if (p_id == -1) {
		return nullptr;
	}
	return static_cast<PhysicsServer2D *>(physics_create_server(servers.get_server_creator(p_id), "PhysicsServer2D"));
}

PhysicsServer2D *PhysicsServer2DManager::new_default_server() {
	return _create(servers.get_default_server_id());
}

PhysicsServer2D *PhysicsServer2DManager::new_server(const String &p_name) {
	return _create(find_server_id(p_name));
}

PhysicsServer2DManager::PhysicsServer2DManager() {
	singleton_set(singleton, this);
}

PhysicsServer2DManager::~PhysicsServer2DManager() {
	singleton_clear(singleton, this);
}
