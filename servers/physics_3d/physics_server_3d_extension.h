#pragma once

// The 3D physics server and direct body state that scripts and native
// extensions implement: every operation forwards to the hook of its name
// with a leading underscore; a missing hook is reported once per process and
// answers its result type's default.

#include "core/object/vnvirtual.h"
#include "core/variant/typed_array.h"
#include "servers/physics_3d/physics_server_3d.h"

class PhysicsDirectBodyState3DExtension : public PhysicsDirectBodyState3D {
	VNCLASS(PhysicsDirectBodyState3DExtension, PhysicsDirectBodyState3D);

public:
#include "servers/physics_3d/physics_direct_body_state_3d_extension_ops.gen.inc"
};

class PhysicsDirectSpaceState3DExtension : public PhysicsDirectSpaceState3D {
	VNCLASS(PhysicsDirectSpaceState3DExtension, PhysicsDirectSpaceState3D);

protected:
	static void _bind_methods();

public:
	VNVIRTUAL_REQUIRED(_intersect_ray, bool(Vector3, Vector3, uint32_t, bool, bool, bool, bool, bool, PhysicsServer3DExtensionRayResult *))
	VNVIRTUAL_REQUIRED(_intersect_point, int(Vector3, uint32_t, bool, bool, PhysicsServer3DExtensionShapeResult *, int))
	VNVIRTUAL_REQUIRED(_intersect_shape, int(RID, Transform3D, Vector3, real_t, uint32_t, bool, bool, PhysicsServer3DExtensionShapeResult *, int))
	VNVIRTUAL_REQUIRED(_cast_motion, bool(RID, Transform3D, Vector3, real_t, uint32_t, bool, bool, real_t *, real_t *, PhysicsServer3DExtensionShapeRestInfo *))
	VNVIRTUAL_REQUIRED(_collide_shape, bool(RID, Transform3D, Vector3, real_t, uint32_t, bool, bool, void *, int, int32_t *))
	VNVIRTUAL_REQUIRED(_rest_info, bool(RID, Transform3D, Vector3, real_t, uint32_t, bool, bool, PhysicsServer3DExtensionShapeRestInfo *))
	VNVIRTUAL_REQUIRED_CONST(_get_closest_point_to_object_volume, Vector3(RID, Vector3))

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info = nullptr) override;
	bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) override;
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;
	Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const override;

	// Asked by a query hook about the query running on this thread.
	bool is_body_excluded_from_query(RID p_body) const;
};

class PhysicsServer3DExtension : public PhysicsServer3D {
	VNCLASS(PhysicsServer3DExtension, PhysicsServer3D);

protected:
	static void _bind_methods();

public:
	VNVIRTUAL_REQUIRED_CONST(_body_get_collision_exceptions, TypedArray<RID>(RID))
	VNVIRTUAL_REQUIRED_CONST(_soft_body_get_collision_exceptions, TypedArray<RID>(RID))
	VNVIRTUAL_REQUIRED(_body_test_motion, bool(RID, Transform3D, Vector3, real_t, int, bool, bool, PhysicsServer3DExtensionMotionResult *))

#include "servers/physics_3d/physics_server_3d_extension_ops.gen.inc"

	// Asked by a _body_test_motion override about the test running on this
	// thread; false outside one.
	bool body_test_motion_is_excluding_body(RID p_body) const;
	bool body_test_motion_is_excluding_object(ObjectID p_object) const;
};
