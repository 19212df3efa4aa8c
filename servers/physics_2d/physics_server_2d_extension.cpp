#include "servers/physics_2d/physics_server_2d_extension.h"

#include "core/object/class_db.h"

// The exclusion sets of the motion test forwarded on this thread. Saved and
// restored around each call, so a nested test leaves the outer one's sets
// in place.
static thread_local const PhysicsExcludeSet<RID> *excluded_bodies_2d = nullptr;
static thread_local const PhysicsExcludeSet<ObjectID> *excluded_objects_2d = nullptr;

static void _append_rids_2d(const TypedArray<RID> &p_array, List<RID> *r_list) {
	for (int i = 0; i < p_array.size(); i++) {
		r_list->push_back(p_array[i]);
	}
}

void PhysicsServer2DExtension::body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) const {
	TypedArray<RID> exceptions;
	_vnvirtual__body_get_collision_exceptions_call(p_body, exceptions);
	_append_rids_2d(exceptions, p_exceptions);
}

bool PhysicsServer2DExtension::body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *p_result) const {
	const PhysicsExcludeSet<RID> *outer_bodies = excluded_bodies_2d;
	const PhysicsExcludeSet<ObjectID> *outer_objects = excluded_objects_2d;
	excluded_bodies_2d = &p_parameters.exclude_bodies;
	excluded_objects_2d = &p_parameters.exclude_objects;
	bool ret = false;
	_vnvirtual__body_test_motion_call(p_body, p_parameters.from, p_parameters.motion, p_parameters.margin, p_parameters.collide_separation_ray, p_parameters.recovery_as_collision, p_result, ret);
	excluded_bodies_2d = outer_bodies;
	excluded_objects_2d = outer_objects;
	return ret;
}

bool PhysicsServer2DExtension::body_test_motion_is_excluding_body(RID p_body) const {
	return excluded_bodies_2d != nullptr && excluded_bodies_2d->has(p_body);
}

bool PhysicsServer2DExtension::body_test_motion_is_excluding_object(ObjectID p_object) const {
	return excluded_objects_2d != nullptr && excluded_objects_2d->has(p_object);
}

void PhysicsServer2DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_body"), &PhysicsServer2DExtension::body_test_motion_is_excluding_body);
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_object"), &PhysicsServer2DExtension::body_test_motion_is_excluding_object);
}

// --- Direct space state ---

// The exclusion set of the query forwarded on this thread, saved and
// restored so a nested query leaves the outer one's set in place.
static thread_local const PhysicsExcludeSet<RID> *query_exclusion_2d = nullptr;

namespace {
struct QueryExclusionScope2D {
	const PhysicsExcludeSet<RID> *outer;
	explicit QueryExclusionScope2D(const PhysicsExcludeSet<RID> &p_exclude)
	    : outer(query_exclusion_2d) { query_exclusion_2d = &p_exclude; }
	~QueryExclusionScope2D() { query_exclusion_2d = outer; }
};
} // namespace

bool PhysicsDirectSpaceState2DExtension::is_body_excluded_from_query(RID p_body) const {
	return query_exclusion_2d != nullptr && query_exclusion_2d->has(p_body);
}

#define SHAPE_ARGS(m_p) m_p.shape_rid, m_p.transform, m_p.motion, m_p.margin, m_p.collision_mask, m_p.collide_with_bodies, m_p.collide_with_areas

bool PhysicsDirectSpaceState2DExtension::intersect_ray(const RayParameters &p_parameters, RayResult &r_result) {
	QueryExclusionScope2D scope(p_parameters.exclude);
	bool ret = false;
	_vnvirtual__intersect_ray_call(p_parameters.from, p_parameters.to, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, p_parameters.hit_from_inside, &r_result, ret);
	return ret;
}

// An extension's count is not trusted past the buffer it was given.
int PhysicsDirectSpaceState2DExtension::intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) {
	QueryExclusionScope2D scope(p_parameters.exclude);
	int ret = 0;
	_vnvirtual__intersect_point_call(p_parameters.position, p_parameters.canvas_instance_id, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_result_max, ret);
	return CLAMP(ret, 0, MAX(p_result_max, 0));
}

int PhysicsDirectSpaceState2DExtension::intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) {
	QueryExclusionScope2D scope(p_parameters.exclude);
	int ret = 0;
	_vnvirtual__intersect_shape_call(SHAPE_ARGS(p_parameters), r_results, p_result_max, ret);
	return CLAMP(ret, 0, MAX(p_result_max, 0));
}

bool PhysicsDirectSpaceState2DExtension::cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe) {
	QueryExclusionScope2D scope(p_parameters.exclude);
	bool ret = false;
	_vnvirtual__cast_motion_call(SHAPE_ARGS(p_parameters), &p_closest_safe, &p_closest_unsafe, ret);
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) {
	QueryExclusionScope2D scope(p_parameters.exclude);
	bool ret = false;
	int32_t count = r_result_count;
	_vnvirtual__collide_shape_call(SHAPE_ARGS(p_parameters), static_cast<void *>(r_results), p_result_max, &count, ret);
	r_result_count = CLAMP(int(count), 0, MAX(p_result_max, 0));
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) {
	QueryExclusionScope2D scope(p_parameters.exclude);
	bool ret = false;
	_vnvirtual__rest_info_call(SHAPE_ARGS(p_parameters), r_info, ret);
	return ret;
}

#undef SHAPE_ARGS

void PhysicsDirectSpaceState2DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_body_excluded_from_query"), &PhysicsDirectSpaceState2DExtension::is_body_excluded_from_query);
}
