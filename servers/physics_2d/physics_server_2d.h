#pragma once

// The 2D physics server interface, its direct-state interfaces and the
// manager that creates the server a project names. The interface grows slot
// by slot with the physics servers; the dummy server implements every slot.

#include "core/math/transform_2d.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "servers/server_creator_list.h"

class PhysicsDirectSpaceState2D : public Object {
	VNCLASS(PhysicsDirectSpaceState2D, Object);

public:
	struct RayParameters {
		Vector2 from;
		Vector2 to;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool hit_from_inside = false;
	};

	struct RayResult {
		Vector2 position;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct PointParameters {
		Vector2 position;
		ObjectID canvas_instance_id;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool pick_point = false;
	};

	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};

	struct ShapeRestInfo {
		Vector2 point;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector2 linear_velocity; // velocity at the point
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
};

class PhysicsDirectBodyState2D : public Object {
	VNCLASS(PhysicsDirectBodyState2D, Object);

public:
	virtual Vector2 get_total_gravity() const = 0;
	virtual real_t get_inverse_mass() const = 0;
	virtual void set_linear_velocity(const Vector2 &p_velocity) = 0;
	virtual Vector2 get_linear_velocity() const = 0;
	virtual void set_transform(const Transform2D &p_transform) = 0;
	virtual Transform2D get_transform() const = 0;
	virtual int get_contact_count() const = 0;
	virtual Object *get_contact_collider_object(int p_contact_idx) const = 0;
	virtual real_t get_step() const = 0;
	virtual void integrate_forces() = 0;
	virtual PhysicsDirectSpaceState2D *get_space_state() = 0;
};

class PhysicsServer2D : public Object {
	VNCLASS(PhysicsServer2D, Object);

	static PhysicsServer2D *singleton;

public:
	enum ShapeType {
		SHAPE_WORLD_BOUNDARY,
		SHAPE_SEPARATION_RAY,
		SHAPE_SEGMENT,
		SHAPE_CIRCLE,
		SHAPE_RECTANGLE,
		SHAPE_CAPSULE,
		SHAPE_CONVEX_POLYGON,
		SHAPE_CONCAVE_POLYGON,
		SHAPE_CUSTOM,
	};

	enum BodyMode {
		BODY_MODE_STATIC,
		BODY_MODE_KINEMATIC,
		BODY_MODE_RIGID,
		BODY_MODE_RIGID_LINEAR,
	};

	enum CCDMode {
		CCD_MODE_DISABLED,
		CCD_MODE_CAST_RAY,
		CCD_MODE_CAST_SHAPE,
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
		JOINT_TYPE_GROOVE,
		JOINT_TYPE_DAMPED_SPRING,
		JOINT_TYPE_MAX,
	};

	enum ProcessInfo {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	struct MotionResult {
		Vector2 travel;
		Vector2 remainder;
		Vector2 collision_point;
		Vector2 collision_normal;
		Vector2 collider_velocity;
		real_t collision_depth = 0.0;
		real_t collision_safe_fraction = 0.0;
		real_t collision_unsafe_fraction = 0.0;
		int collision_local_shape = 0;
		ObjectID collider_id;
		RID collider;
		int collider_shape = 0;
	};

	static PhysicsServer2D *get_singleton() { return singleton; }

	virtual RID world_boundary_shape_create() = 0;
	virtual RID separation_ray_shape_create() = 0;
	virtual RID segment_shape_create() = 0;
	virtual RID circle_shape_create() = 0;
	virtual RID rectangle_shape_create() = 0;
	virtual RID capsule_shape_create() = 0;
	virtual RID convex_polygon_shape_create() = 0;
	virtual RID concave_polygon_shape_create() = 0;
	virtual void shape_set_data(RID p_shape, const Variant &p_data) = 0;
	virtual ShapeType shape_get_type(RID p_shape) const = 0;
	virtual Variant shape_get_data(RID p_shape) const = 0;

	virtual RID space_create() = 0;
	virtual void space_set_active(RID p_space, bool p_active) = 0;
	virtual bool space_is_active(RID p_space) const = 0;
	virtual PhysicsDirectSpaceState2D *space_get_direct_state(RID p_space) = 0;

	virtual RID area_create() = 0;
	virtual RID area_get_space(RID p_area) const = 0;
	virtual Transform2D area_get_shape_transform(RID p_area, int p_shape_idx) const = 0;
	virtual Transform2D area_get_transform(RID p_area) const = 0;
	virtual ObjectID area_get_object_instance_id(RID p_area) const = 0;

	virtual RID body_create() = 0;
	virtual BodyMode body_get_mode(RID p_body) const = 0;
	virtual Transform2D body_get_shape_transform(RID p_body, int p_shape_idx) const = 0;
	virtual void body_set_continuous_collision_detection_mode(RID p_body, CCDMode p_mode) = 0;
	virtual CCDMode body_get_continuous_collision_detection_mode(RID p_body) const = 0;
	virtual Variant body_get_state(RID p_body, BodyState p_state) const = 0;
	virtual void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) = 0;
	virtual PhysicsDirectBodyState2D *body_get_direct_state(RID p_body) = 0;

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

	PhysicsServer2D();
	~PhysicsServer2D() override;
};

// The records native extensions exchange with the server, under the names
// the class database records them by; their layout is part of that interface.
typedef PhysicsDirectSpaceState2D::RayResult PhysicsServer2DExtensionRayResult;
typedef PhysicsDirectSpaceState2D::ShapeResult PhysicsServer2DExtensionShapeResult;
typedef PhysicsDirectSpaceState2D::ShapeRestInfo PhysicsServer2DExtensionShapeRestInfo;
typedef PhysicsServer2D::MotionResult PhysicsServer2DExtensionMotionResult;
#ifndef REAL_T_IS_DOUBLE
static_assert(sizeof(PhysicsServer2DExtensionRayResult) == 48);
static_assert(sizeof(PhysicsServer2DExtensionShapeResult) == 32);
static_assert(sizeof(PhysicsServer2DExtensionShapeRestInfo) == 48);
static_assert(sizeof(PhysicsServer2DExtensionMotionResult) == 80);
#endif

// Holds the 2D physics servers a project can choose by name.
class PhysicsServer2DManager : public Object {
	VNCLASS(PhysicsServer2DManager, Object);

	static PhysicsServer2DManager *singleton;
	ServerCreatorList servers;

protected:
	static void _bind_methods();

public:
	static const String setting_property_name;

	static PhysicsServer2DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback);
	void set_default_server(const String &p_name, int p_priority = 0);
	int find_server_id(const String &p_name) const { return servers.find_server_id(p_name); }
	int get_servers_count() const { return servers.get_servers_count(); }
	String get_server_name(int p_id) const { return servers.get_server_name(p_id); }
	PhysicsServer2D *new_default_server();
	PhysicsServer2D *new_server(const String &p_name);

	PhysicsServer2DManager();
	~PhysicsServer2DManager() override;
};
