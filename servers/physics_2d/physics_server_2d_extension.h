#pragma once

// The 2D physics server and direct body state that scripts and native
// extensions implement: every operation forwards to the hook of its name
// with a leading underscore; a missing hook is reported once per process and
// answers its result type's default.

#include "core/object/vnvirtual.h"
#include "core/variant/typed_array.h"
#include "servers/physics_2d/physics_server_2d.h"

class PhysicsDirectBodyState2DExtension : public PhysicsDirectBodyState2D {
	VNCLASS(PhysicsDirectBodyState2DExtension, PhysicsDirectBodyState2D);

public:
#include "servers/physics_2d/physics_direct_body_state_2d_extension_ops.gen.inc"
};

class PhysicsDirectSpaceState2DExtension : public PhysicsDirectSpaceState2D {
	VNCLASS(PhysicsDirectSpaceState2DExtension, PhysicsDirectSpaceState2D);

protected:
	static void _bind_methods();

public:
	VNVIRTUAL_REQUIRED(_intersect_ray, bool(Vector2, Vector2, uint32_t, bool, bool, bool, PhysicsServer2DExtensionRayResult *))
	VNVIRTUAL_REQUIRED(_intersect_point, int(Vector2, ObjectID, uint32_t, bool, bool, PhysicsServer2DExtensionShapeResult *, int))
	VNVIRTUAL_REQUIRED(_intersect_shape, int(RID, Transform2D, Vector2, real_t, uint32_t, bool, bool, PhysicsServer2DExtensionShapeResult *, int))
	VNVIRTUAL_REQUIRED(_cast_motion, bool(RID, Transform2D, Vector2, real_t, uint32_t, bool, bool, real_t *, real_t *))
	VNVIRTUAL_REQUIRED(_collide_shape, bool(RID, Transform2D, Vector2, real_t, uint32_t, bool, bool, void *, int, int32_t *))
	VNVIRTUAL_REQUIRED(_rest_info, bool(RID, Transform2D, Vector2, real_t, uint32_t, bool, bool, PhysicsServer2DExtensionShapeRestInfo *))

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe) override;
	bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) override;
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;

	// Asked by a query hook about the query running on this thread.
	bool is_body_excluded_from_query(RID p_body) const;
};

class PhysicsServer2DExtension : public PhysicsServer2D {
	VNCLASS(PhysicsServer2DExtension, PhysicsServer2D);

protected:
	static void _bind_methods();

public:
	VNVIRTUAL_REQUIRED_CONST(_body_get_collision_exceptions, TypedArray<RID>(RID))
	VNVIRTUAL_REQUIRED_CONST(_body_test_motion, bool(RID, Transform2D, Vector2, real_t, bool, bool, PhysicsServer2DExtensionMotionResult *))

#include "servers/physics_2d/physics_server_2d_extension_ops.gen.inc"

	// Asked by a _body_test_motion override about the test running on this
	// thread; false outside one.
	bool body_test_motion_is_excluding_body(RID p_body) const;
	bool body_test_motion_is_excluding_object(ObjectID p_object) const;
};
