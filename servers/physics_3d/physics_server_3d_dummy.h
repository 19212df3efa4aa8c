#pragma once

// A 3D physics server that simulates nothing: creations give an empty RID,
// commands are ignored and queries answer neutral values, so the engine runs
// with 3D physics switched off.

#include "servers/physics_3d/physics_server_3d.h"

class PhysicsDirectSpaceState3DDummy : public PhysicsDirectSpaceState3D {
	VNCLASS(PhysicsDirectSpaceState3DDummy, PhysicsDirectSpaceState3D);

public:
	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info = nullptr) override;
	Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const override;
	bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) override;
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;
};

class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	VNCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

	PhysicsDirectSpaceState3D *space_state_dummy = nullptr; // not owned

public:
#include "servers/physics_3d/physics_direct_body_state_3d_dummy_ops.gen.inc"

	explicit PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state = nullptr);
};

class PhysicsServer3DDummy : public PhysicsServer3D {
	VNCLASS(PhysicsServer3DDummy, PhysicsServer3D);

	// Made by init, deleted by finish; the same pair answers every RID.
	PhysicsDirectBodyState3DDummy *body_state_dummy = nullptr;
	PhysicsDirectSpaceState3DDummy *space_state_dummy = nullptr;

	void _delete_direct_states();

public:
#include "servers/physics_3d/physics_server_3d_dummy_ops.gen.inc"

	~PhysicsServer3DDummy() override;
};
