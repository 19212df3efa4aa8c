#pragma once

// A 2D physics server that simulates nothing: creations give an empty RID,
// commands are ignored and queries answer neutral values, so the engine runs
// with 2D physics switched off.

#include "servers/physics_2d/physics_server_2d.h"

class PhysicsDirectSpaceState2DDummy : public PhysicsDirectSpaceState2D {
	VNCLASS(PhysicsDirectSpaceState2DDummy, PhysicsDirectSpaceState2D);

public:
	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe) override;
	bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) override;
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;
};

class PhysicsDirectBodyState2DDummy : public PhysicsDirectBodyState2D {
	VNCLASS(PhysicsDirectBodyState2DDummy, PhysicsDirectBodyState2D);

	PhysicsDirectSpaceState2D *space_state_dummy = nullptr; // not owned

public:
#include "servers/physics_2d/physics_direct_body_state_2d_dummy_ops.gen.inc"

	explicit PhysicsDirectBodyState2DDummy(PhysicsDirectSpaceState2D *p_space_state = nullptr);
};

class PhysicsServer2DDummy : public PhysicsServer2D {
	VNCLASS(PhysicsServer2DDummy, PhysicsServer2D);

	// Made by init, deleted by finish; the same pair answers every RID.
	PhysicsDirectBodyState2DDummy *body_state_dummy = nullptr;
	PhysicsDirectSpaceState2DDummy *space_state_dummy = nullptr;

	void _delete_direct_states();

public:
#include "servers/physics_2d/physics_server_2d_dummy_ops.gen.inc"

	~PhysicsServer2DDummy() override;
};
