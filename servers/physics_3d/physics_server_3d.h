#pragma once

// The 3D physics server interface, its direct-state interfaces and the
// manager that creates the server a project names. The operation lists are
// generated from one table (scripts/gen_physics_server.py).

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/object/vnvirtual.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "servers/physics_common.h"
#include "servers/server_creator_list.h"

#include <cstddef>

class PhysicsRayQueryParameters3D;
class PhysicsPointQueryParameters3D;
class PhysicsShapeQueryParameters3D;
class PhysicsTestMotionParameters3D;
class PhysicsTestMotionResult3D;
class PhysicsServer3DRenderingServerHandler;
template <typename T>
class Ref;
template <typename T>
class RequiredParam;
template <typename T>
class TypedArray;

class PhysicsDirectSpaceState3D : public Object {
	VNCLASS(PhysicsDirectSpaceState3D, Object);

	Dictionary _intersect_ray(RequiredParam<PhysicsRayQueryParameters3D> rp_ray_query);
	TypedArray<Dictionary> _intersect_point(RequiredParam<PhysicsPointQueryParameters3D> rp_point_query, int p_max_results = 32);
	TypedArray<Dictionary> _intersect_shape(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query, int p_max_results = 32);
	PackedFloat32Array _cast_motion(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query);
	TypedArray<Vector3> _collide_shape(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query, int p_max_results = 32);
	Dictionary _get_rest_info(RequiredParam<PhysicsShapeQueryParameters3D> rp_shape_query);

protected:
	static void _bind_methods();

public:
	struct RayParameters {
		Vector3 from;
		Vector3 to;
		PhysicsExcludeSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
		bool hit_from_inside = false;
		bool hit_back_faces = true;
		bool pick_ray = false;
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
		PhysicsExcludeSet<RID> exclude;
		uint32_t collision_mask = UINT32_MAX;
		bool collide_with_bodies = true;
		bool collide_with_areas = false;
	};

	struct ShapeParameters {
		RID shape_rid;
		Transform3D transform;
		Vector3 motion;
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
		Vector3 point;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector3 linear_velocity; // velocity at the point
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info = nullptr) = 0;
	// r_results holds two points per collision, p_result_max collisions.
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;
	virtual Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const = 0;
};

class PhysicsDirectBodyState3D : public Object {
	VNCLASS(PhysicsDirectBodyState3D, Object);

protected:
	static void _bind_methods();

public:
#include "servers/physics_3d/physics_direct_body_state_3d_ops.gen.inc"
};

class PhysicsServer3D : public Object {
	VNCLASS(PhysicsServer3D, Object);

	static PhysicsServer3D *singleton;

protected:
	static void _bind_methods();

public:
#include "servers/physics_3d/physics_server_3d_enums.gen.inc"

	struct MotionParameters {
		Transform3D from;
		Vector3 motion;
		real_t margin = 0.001;
		int max_collisions = 1;
		bool collide_separation_ray = false;
		PhysicsExcludeSet<RID> exclude_bodies;
		PhysicsExcludeSet<ObjectID> exclude_objects;
		bool recovery_as_collision = false;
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

		real_t get_angle(Vector3 p_up_direction) const;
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

	static PhysicsServer3D *get_singleton() {
		return singleton;
	}

	// The script-facing motion test: unwraps the two objects.
	// Calls the create operation of p_shape_type; no soft body shape.
	RID create_shape_of_type(ShapeType p_shape_type);

	virtual bool _body_test_motion(RID p_body, RequiredParam<PhysicsTestMotionParameters3D> rp_parameters, const Ref<PhysicsTestMotionResult3D> &p_result);

#include "servers/physics_3d/physics_server_3d_ops.gen.inc"

	PhysicsServer3D();
	~PhysicsServer3D() override;
};

// Receives a soft body's simulated shape for drawing; a script or an
// extension implements the three hooks, an engine subclass the operations.
class PhysicsServer3DRenderingServerHandler : public Object {
	VNCLASS(PhysicsServer3DRenderingServerHandler, Object);

protected:
	static void _bind_methods();

public:
	VNVIRTUAL_REQUIRED(_set_vertex, void(int, Vector3))
	VNVIRTUAL_REQUIRED(_set_normal, void(int, Vector3))
	VNVIRTUAL_REQUIRED(_set_aabb, void(AABB))

	virtual void set_vertex(int p_vertex_id, const Vector3 &p_vertex);
	virtual void set_normal(int p_vertex_id, const Vector3 &p_normal);
	virtual void set_aabb(const AABB &p_aabb);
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

	PhysicsServer3D *_create(int p_id);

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
