#pragma once

// The 3D physics server interface, its direct-state interfaces and the
// manager that creates the server a project names. The interface grows slot
// by slot with the physics servers; the dummy server implements every slot.

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "servers/server_creator_list.h"

#include <cstddef>

class PhysicsDirectSpaceState3D : public Object {
	VNCLASS(PhysicsDirectSpaceState3D, Object);

public:
	struct RayParameters {
		Vector3 from;
		Vector3 to;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool hit_from_inside = false;
	};

	struct RayResult {
		Vector3 position;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
		int face_index = -1;
	};

	struct PointParameters {
		Vector3 position;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct ShapeRestInfo {
		Vector3 point;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector3 linear_velocity; // velocity at the point
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
};

class PhysicsDirectBodyState3D : public Object {
	VNCLASS(PhysicsDirectBodyState3D, Object);

public:
	virtual Vector3 get_total_gravity() const = 0;
	virtual real_t get_inverse_mass() const = 0;
	virtual Basis get_principal_inertia_axes() const = 0;
	virtual void set_linear_velocity(const Vector3 &p_velocity) = 0;
	virtual Vector3 get_linear_velocity() const = 0;
	virtual void set_transform(const Transform3D &p_transform) = 0;
	virtual Transform3D get_transform() const = 0;
	virtual int get_contact_count() const = 0;
	virtual Object *get_contact_collider_object(int p_contact_idx) const = 0;
	virtual real_t get_step() const = 0;
	virtual void integrate_forces() = 0;
	virtual PhysicsDirectSpaceState3D *get_space_state() = 0;
};

class PhysicsServer3D : public Object {
	VNCLASS(PhysicsServer3D, Object);

	static PhysicsServer3D *singleton;

public:
	enum ShapeType {
		SHAPE_WORLD_BOUNDARY,
		SHAPE_SEPARATION_RAY,
		SHAPE_SPHERE,
		SHAPE_BOX,
		SHAPE_CAPSULE,
		SHAPE_CYLINDER,
		SHAPE_CONVEX_POLYGON,
		SHAPE_CONCAVE_POLYGON,
		SHAPE_HEIGHTMAP,
		SHAPE_SOFT_BODY,
		SHAPE_CUSTOM,
	};

	enum BodyMode {
		BODY_MODE_STATIC,
		BODY_MODE_KINEMATIC,
		BODY_MODE_RIGID,
		BODY_MODE_RIGID_LINEAR,
	};

	enum BodyState {
		BODY_STATE_TRANSFORM,
		BODY_STATE_LINEAR_VELOCITY,
		BODY_STATE_ANGULAR_VELOCITY,
		BODY_STATE_SLEEPING,
		BODY_STATE_CAN_SLEEP,
	};

	enum JointType {
		JOINT_TYPE_PIN,
		JOINT_TYPE_HINGE,
		JOINT_TYPE_SLIDER,
		JOINT_TYPE_CONE_TWIST,
		JOINT_TYPE_6DOF,
		JOINT_TYPE_MAX,
	};

	enum ProcessInfo {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	struct MotionCollision {
		Vector3 position;
		Vector3 normal;
		Vector3 collider_velocity;
		Vector3 collider_angular_velocity;
		real_t depth = 0.0;
		int local_shape = 0;
		ObjectID collider_id;
		RID collider;
		int collider_shape = 0;
	};

	static constexpr int MAX_COLLISIONS = 32;

	struct MotionResult {
		Vector3 travel;
		Vector3 remainder;
		real_t collision_depth = 0.0;
		real_t collision_safe_fraction = 0.0;
		real_t collision_unsafe_fraction = 0.0;
		MotionCollision collisions[MAX_COLLISIONS];
		int collision_count = 0;
	};

	static PhysicsServer3D *get_singleton() { return singleton; }

	virtual RID world_boundary_shape_create() = 0;
	virtual RID separation_ray_shape_create() = 0;
	virtual RID sphere_shape_create() = 0;
	virtual RID box_shape_create() = 0;
	virtual RID capsule_shape_create() = 0;
	virtual RID cylinder_shape_create() = 0;
	virtual RID convex_polygon_shape_create() = 0;
	virtual RID concave_polygon_shape_create() = 0;
	virtual RID heightmap_shape_create() = 0;
	virtual RID custom_shape_create() = 0;
	virtual void shape_set_data(RID p_shape, const Variant &p_data) = 0;
	virtual ShapeType shape_get_type(RID p_shape) const = 0;
	virtual Variant shape_get_data(RID p_shape) const = 0;

	virtual RID space_create() = 0;
	virtual void space_set_active(RID p_space, bool p_active) = 0;
	virtual bool space_is_active(RID p_space) const = 0;
	virtual PhysicsDirectSpaceState3D *space_get_direct_state(RID p_space) = 0;

	virtual RID area_create() = 0;
	virtual RID area_get_space(RID p_area) const = 0;
	virtual Transform3D area_get_shape_transform(RID p_area, int p_shape_idx) const = 0;
	virtual Transform3D area_get_transform(RID p_area) const = 0;
	virtual ObjectID area_get_object_instance_id(RID p_area) const = 0;

	virtual RID body_create() = 0;
	virtual BodyMode body_get_mode(RID p_body) const = 0;
	virtual Transform3D body_get_shape_transform(RID p_body, int p_shape_idx) const = 0;
	virtual void body_set_enable_continuous_collision_detection(RID p_body, bool p_enable) = 0;
	virtual bool body_is_continuous_collision_detection_enabled(RID p_body) const = 0;
	virtual Variant body_get_state(RID p_body, BodyState p_state) const = 0;
	virtual void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) = 0;
	virtual PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) = 0;

	virtual RID soft_body_create() = 0;
	virtual AABB soft_body_get_bounds(RID p_body) const = 0;

	virtual RID joint_create() = 0;
	virtual JointType joint_get_type(RID p_joint) const = 0;

	virtual void free_rid(RID p_rid) = 0;
	virtual void set_active(bool p_active) = 0;
	virtual void init() = 0;
	virtual void step(real_t p_step) = 0;
	virtual void sync() = 0;
	virtual void flush_queries() = 0;
	virtual void end_sync() = 0;
	virtual void finish() = 0;
	virtual bool is_flushing_queries() const = 0;
	virtual int get_process_info(ProcessInfo p_info) = 0;

	PhysicsServer3D();
	~PhysicsServer3D() override;
};

// The records native extensions exchange with the server, under the names
// the class database records them by; their layout is part of that interface.
typedef PhysicsDirectSpaceState3D::RayResult PhysicsServer3DExtensionRayResult;
typedef PhysicsDirectSpaceState3D::ShapeResult PhysicsServer3DExtensionShapeResult;
typedef PhysicsDirectSpaceState3D::ShapeRestInfo PhysicsServer3DExtensionShapeRestInfo;
typedef PhysicsServer3D::MotionCollision PhysicsServer3DExtensionMotionCollision;
typedef PhysicsServer3D::MotionResult PhysicsServer3DExtensionMotionResult;
#ifndef REAL_T_IS_DOUBLE
static_assert(sizeof(PhysicsServer3DExtensionRayResult) == 56);
static_assert(sizeof(PhysicsServer3DExtensionShapeResult) == 32);
static_assert(sizeof(PhysicsServer3DExtensionShapeRestInfo) == 56);
static_assert(sizeof(PhysicsServer3DExtensionMotionCollision) == 80);
static_assert(sizeof(PhysicsServer3DExtensionMotionResult) == 2608);
static_assert(offsetof(PhysicsServer3DExtensionMotionResult, collisions) == 40);
static_assert(offsetof(PhysicsServer3DExtensionMotionResult, collision_count) == 2600);
#endif

// Holds the 3D physics servers a project can choose by name.
class PhysicsServer3DManager : public Object {
	VNCLASS(PhysicsServer3DManager, Object);

	static PhysicsServer3DManager *singleton;
	ServerCreatorList servers;

protected:
	static void _bind_methods();

public:
	static const String setting_property_name;

	static PhysicsServer3DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback);
	void set_default_server(const String &p_name, int p_priority = 0);
	int find_server_id(const String &p_name) const { return servers.find_server_id(p_name); }
	int get_servers_count() const { return servers.get_servers_count(); }
	String get_server_name(int p_id) const { return servers.get_server_name(p_id); }
	PhysicsServer3D *new_default_server();
	PhysicsServer3D *new_server(const String &p_name);

	PhysicsServer3DManager();
	~PhysicsServer3DManager() override;
};
