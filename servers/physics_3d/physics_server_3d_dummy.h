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
};

class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	VNCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

	PhysicsDirectSpaceState3D *space_state_dummy = nullptr; // not owned

public:
	Vector3 get_total_gravity() const override;
	real_t get_inverse_mass() const override;
	Basis get_principal_inertia_axes() const override;
	void set_linear_velocity(const Vector3 &p_velocity) override;
	Vector3 get_linear_velocity() const override;
	void set_transform(const Transform3D &p_transform) override;
	Transform3D get_transform() const override;
	int get_contact_count() const override;
	Object *get_contact_collider_object(int p_contact_idx) const override;
	real_t get_step() const override;
	void integrate_forces() override;
	PhysicsDirectSpaceState3D *get_space_state() override;

	explicit PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state = nullptr);
};

class PhysicsServer3DDummy : public PhysicsServer3D {
	VNCLASS(PhysicsServer3DDummy, PhysicsServer3D);

	// Made by init, deleted by finish; the same pair answers every RID.
	PhysicsDirectBodyState3DDummy *body_state_dummy = nullptr;
	PhysicsDirectSpaceState3DDummy *space_state_dummy = nullptr;

	void _delete_direct_states();

public:
	RID world_boundary_shape_create() override;
	RID separation_ray_shape_create() override;
	RID sphere_shape_create() override;
	RID box_shape_create() override;
	RID capsule_shape_create() override;
	RID cylinder_shape_create() override;
	RID convex_polygon_shape_create() override;
	RID concave_polygon_shape_create() override;
	RID heightmap_shape_create() override;
	RID custom_shape_create() override;
	void shape_set_data(RID p_shape, const Variant &p_data) override;
	ShapeType shape_get_type(RID p_shape) const override;
	Variant shape_get_data(RID p_shape) const override;

	RID space_create() override;
	void space_set_active(RID p_space, bool p_active) override;
	bool space_is_active(RID p_space) const override;
	PhysicsDirectSpaceState3D *space_get_direct_state(RID p_space) override;

	RID area_create() override;
	RID area_get_space(RID p_area) const override;
	Transform3D area_get_shape_transform(RID p_area, int p_shape_idx) const override;
	Transform3D area_get_transform(RID p_area) const override;
	ObjectID area_get_object_instance_id(RID p_area) const override;

	RID body_create() override;
	BodyMode body_get_mode(RID p_body) const override;
	Transform3D body_get_shape_transform(RID p_body, int p_shape_idx) const override;
	void body_set_enable_continuous_collision_detection(RID p_body, bool p_enable) override;
	bool body_is_continuous_collision_detection_enabled(RID p_body) const override;
	Variant body_get_state(RID p_body, BodyState p_state) const override;
	void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) override;
	PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) override;

	RID soft_body_create() override;
	AABB soft_body_get_bounds(RID p_body) const override;

	RID joint_create() override;
	JointType joint_get_type(RID p_joint) const override;

	void free_rid(RID p_rid) override;
	void set_active(bool p_active) override;
	void init() override;
	void step(real_t p_step) override;
	void sync() override;
	void flush_queries() override;
	void end_sync() override;
	void finish() override;
	bool is_flushing_queries() const override;
	int get_process_info(ProcessInfo p_info) override;

	~PhysicsServer3DDummy() override;
};
