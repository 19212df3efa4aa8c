#pragma once

// The 2D physics server interface, its direct-state interfaces and the
// manager that creates the server a project names. The operation lists are
// generated from one table (scripts/gen_physics_server.py).

#include "core/math/transform_2d.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "servers/physics_common.h"
#include "servers/server_creator_list.h"

class PhysicsRayQueryParameters2D;
class PhysicsPointQueryParameters2D;
class PhysicsShapeQueryParameters2D;
class PhysicsTestMotionParameters2D;
class PhysicsTestMotionResult2D;
template <typename T>
class Ref;
template <typename T>
class RequiredParam;
template <typename T>
class TypedArray;

class PhysicsDirectSpaceState2D : public Object {
	VNCLASS(PhysicsDirectSpaceState2D, Object);

	Dictionary _intersect_ray(RequiredParam<PhysicsRayQueryParameters2D> rp_ray_query);
	TypedArray<Dictionary> _intersect_point(RequiredParam<PhysicsPointQueryParameters2D> rp_point_query, int p_max_results = 32);
	TypedArray<Dictionary> _intersect_shape(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query, int p_max_results = 32);
	PackedFloat32Array _cast_motion(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query);
	TypedArray<Vector2> _collide_shape(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query, int p_max_results = 32);
	Dictionary _get_rest_info(RequiredParam<PhysicsShapeQueryParameters2D> rp_shape_query);

protected:
	static void _bind_methods();

public:
	struct RayParameters {
		Vector2 from;
		Vector2 to;
		PhysicsExcludeSet<RID> exclude;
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
		PhysicsExcludeSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool pickable_only = false; // never set by the script holder
	};

	struct ShapeParameters {
		RID shape_rid;
		Transform2D transform;
		Vector2 motion;
		real_t margin = 0.0;
		PhysicsExcludeSet<RID> exclude;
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
		Vector2 point;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector2 linear_velocity; // velocity at the point
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe) = 0;
	// r_results holds two points per collision, p_result_max collisions.
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;
};

class PhysicsDirectBodyState2D : public Object {
	VNCLASS(PhysicsDirectBodyState2D, Object);

protected:
	static void _bind_methods();

public:
#include "servers/physics_2d/physics_direct_body_state_2d_ops.gen.inc"
};

class PhysicsServer2D : public Object {
	VNCLASS(PhysicsServer2D, Object);

	static PhysicsServer2D *singleton;

protected:
	static void _bind_methods();

public:
#include "servers/physics_2d/physics_server_2d_enums.gen.inc"

	struct MotionParameters {
		Transform2D from;
		Vector2 motion;
		real_t margin = 0.08;
		bool collide_separation_ray = false;
		PhysicsExcludeSet<RID> exclude_bodies;
		PhysicsExcludeSet<ObjectID> exclude_objects;
		bool recovery_as_collision = false;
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

	static PhysicsServer2D *get_singleton() {
		return singleton;
	}

	// The script-facing motion test: unwraps the two objects.
	virtual bool _body_test_motion(RID p_body, RequiredParam<PhysicsTestMotionParameters2D> rp_parameters, const Ref<PhysicsTestMotionResult2D> &p_result);

#include "servers/physics_2d/physics_server_2d_ops.gen.inc"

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

	PhysicsServer2D *_create(int p_id);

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
