#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "tests/servers/physics/physics_test_call.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_physics_queries {

// A space state that records the records it was given and answers fixed
// hits: `hits` results (even past the capacity it was given, as a careless
// extension might) and fixed fractions and points.
class FakeSpace2D : public PhysicsDirectSpaceState2D {
	VNCLASS(FakeSpace2D, PhysicsDirectSpaceState2D);

public:
	int hits = 0;
	int calls = 0;
	int last_capacity = -1;
	Object *collider = nullptr;
	Vector2 last_from;
	uint32_t last_mask = 0;
	int last_exclude_count = -1;

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override {
		calls++;
		last_from = p_parameters.from;
		last_mask = p_parameters.collision_mask;
		last_exclude_count = p_parameters.exclude.size();
		if (hits == 0) {
			return false;
		}
		r_result.position = Vector2(1, 2);
		r_result.normal = Vector2(0, -1);
		r_result.rid = RID::from_uint64(77);
		r_result.collider_id = ObjectID(uint64_t(12));
		r_result.collider = collider;
		r_result.shape = 3;
		return true;
	}
	int fill(ShapeResult *r_results, int p_result_max) {
		calls++;
		last_capacity = p_result_max;
		const int written = MIN(hits, p_result_max);
		for (int i = 0; i < written; i++) {
			r_results[i].rid = RID::from_uint64(100 + i);
			r_results[i].collider_id = ObjectID(uint64_t(200 + i));
			r_results[i].shape = i;
		}
		return hits; // may exceed what was written
	}
	int intersect_point(const PointParameters &, ShapeResult *r_results, int p_result_max) override { return fill(r_results, p_result_max); }
	int intersect_shape(const ShapeParameters &, ShapeResult *r_results, int p_result_max) override { return fill(r_results, p_result_max); }
	bool cast_motion(const ShapeParameters &, real_t &p_closest_safe, real_t &p_closest_unsafe) override {
		calls++;
		if (hits == 0) {
			return false;
		}
		p_closest_safe = 0.25f;
		p_closest_unsafe = 0.5f;
		return true;
	}
	bool collide_shape(const ShapeParameters &, Vector2 *r_results, int p_result_max, int &r_result_count) override {
		calls++;
		last_capacity = p_result_max;
		if (hits == 0) {
			return false;
		}
		for (int i = 0; i < MIN(hits, p_result_max) * 2; i++) {
			r_results[i] = Vector2(i, -i);
		}
		r_result_count = hits;
		return true;
	}
	bool rest_info(const ShapeParameters &, ShapeRestInfo *r_info) override {
		calls++;
		if (hits == 0) {
			return false;
		}
		r_info->point = Vector2(4, 5);
		r_info->linear_velocity = Vector2(6, 7);
		r_info->shape = 2;
		return true;
	}
};

class PhysicsSpaceQueriesTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
		ClassDB::register_abstract_class<FakeSpace2D>();
		ClassDB::register_class<PhysicsRayQueryParameters2D>();
		ClassDB::register_class<PhysicsPointQueryParameters2D>();
		ClassDB::register_class<PhysicsShapeQueryParameters2D>();
	}
};

static std::vector<std::string> keys(const Dictionary &p_dictionary) {
	std::vector<std::string> out;
	const Array k = p_dictionary.keys();
	for (int i = 0; i < k.size(); i++) {
		out.push_back(u8(String(k[i])));
	}
	return out;
}

TEST_F(PhysicsSpaceQueriesTest, RayHitBecomesADictionaryInKeyOrder) {
	FakeSpace2D space;
	Ref<PhysicsRayQueryParameters2D> ray = PhysicsRayQueryParameters2D::create(Vector2(3, 4), Vector2(9, 9));
	EXPECT_TRUE(call_bound(&space, "intersect_ray", {ray}).operator Dictionary().is_empty());
	EXPECT_EQ(space.last_from, Vector2(3, 4));
	EXPECT_EQ(space.last_mask, UINT32_MAX);

	space.hits = 1;
	const Dictionary hit = call_bound(&space, "intersect_ray", {ray});
	EXPECT_EQ(keys(hit), (std::vector<std::string>{"position", "normal", "collider_id", "collider", "shape", "rid"}));
	EXPECT_EQ(hit["position"], Variant(Vector2(1, 2)));
	EXPECT_EQ(hit["collider_id"], Variant(int64_t(12)));
	EXPECT_EQ(hit["collider"].get_type(), Variant::OBJECT); // null, but an Object value
	EXPECT_EQ(hit["rid"], Variant(RID::from_uint64(77)));
}

TEST_F(PhysicsSpaceQueriesTest, ShapeListsNeverReadPastTheirBuffer) {
	struct Case {
		int hits;
		Variant max_results; // Nil: left to the default
		int expected;
		int capacity;
	};
	const Case cases[] = {
	    {0, Variant(), 0, 32},
	    {3, Variant(), 3, 32},
	    {40, Variant(), 32, 32}, // the answer claims more than fits
	    {5, 2, 2, 2},
	    {5, 0, 0, 0},
	};
	Ref<PhysicsPointQueryParameters2D> point = Ref<PhysicsPointQueryParameters2D>::instantiate();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.hits);
		FakeSpace2D space;
		space.hits = c.hits;
		const Array results = c.max_results.get_type() == Variant::NIL ? call_bound(&space, "intersect_point", {point}) : call_bound(&space, "intersect_point", {point, c.max_results});
		EXPECT_EQ(results.size(), c.expected);
		EXPECT_EQ(space.last_capacity, c.capacity);
		if (c.expected > 0) {
			const Dictionary first = results[0];
			EXPECT_EQ(keys(first), (std::vector<std::string>{"rid", "collider_id", "collider", "shape"}));
			EXPECT_EQ(first["rid"], Variant(RID::from_uint64(100)));
		}
	}
}

TEST_F(PhysicsSpaceQueriesTest, NegativeMaximumRunsWithAnEmptyBuffer) {
	FakeSpace2D space;
	space.hits = 4;
	Ref<PhysicsShapeQueryParameters2D> shape = Ref<PhysicsShapeQueryParameters2D>::instantiate();
	ErrorCapture capture;
	const Array results = call_bound(&space, "intersect_shape", {shape, -1});
	EXPECT_TRUE(results.is_empty());
	EXPECT_EQ(space.last_capacity, 0);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER"});
}

TEST_F(PhysicsSpaceQueriesTest, MotionPointsAndRestInfoComeBackWhole) {
	FakeSpace2D space;
	Ref<PhysicsShapeQueryParameters2D> shape = Ref<PhysicsShapeQueryParameters2D>::instantiate();
	EXPECT_TRUE(PackedFloat32Array(call_bound(&space, "cast_motion", {shape})).is_empty());
	EXPECT_TRUE(Array(call_bound(&space, "collide_shape", {shape})).is_empty());
	EXPECT_TRUE(Dictionary(call_bound(&space, "get_rest_info", {shape})).is_empty());

	space.hits = 40;
	const PackedFloat32Array fractions = call_bound(&space, "cast_motion", {shape});
	ASSERT_EQ(fractions.size(), 2);
	EXPECT_FLOAT_EQ(fractions[0], 0.25f);
	EXPECT_FLOAT_EQ(fractions[1], 0.5f);

	const Array points = call_bound(&space, "collide_shape", {shape, 3});
	EXPECT_EQ(space.last_capacity, 3);
	ASSERT_EQ(points.size(), 6); // pairs, bounded by the buffer
	EXPECT_EQ(points[5], Variant(Vector2(5, -5)));

	const Dictionary rest = call_bound(&space, "get_rest_info", {shape});
	EXPECT_EQ(keys(rest), (std::vector<std::string>{"point", "normal", "rid", "collider_id", "shape", "linear_velocity"}));
	EXPECT_EQ(rest["linear_velocity"], Variant(Vector2(6, 7)));
}

TEST_F(PhysicsSpaceQueriesTest, NullParametersAreReportedUnderTheWrapper) {
	FakeSpace2D space;
	struct Case {
		const char *method;
		const char *error;
		const char *function;
		Variant::Type result;
	};
	const Case cases[] = {
	    {"intersect_ray", "Required object \"rp_ray_query\" is null.", "_intersect_ray", Variant::DICTIONARY},
	    {"intersect_point", "Required object \"rp_point_query\" is null.", "_intersect_point", Variant::ARRAY},
	    {"intersect_shape", "Required object \"rp_shape_query\" is null.", "_intersect_shape", Variant::ARRAY},
	    {"cast_motion", "Required object \"rp_shape_query\" is null.", "_cast_motion", Variant::PACKED_FLOAT32_ARRAY},
	    {"collide_shape", "Required object \"rp_shape_query\" is null.", "_collide_shape", Variant::ARRAY},
	    {"get_rest_info", "Required object \"rp_shape_query\" is null.", "_get_rest_info", Variant::DICTIONARY},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		ErrorCapture capture;
		const Variant result = call_bound(&space, c.method, {Variant()});
		EXPECT_EQ(result.get_type(), c.result);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].function, c.function);
	}
	EXPECT_EQ(space.calls, 0);
}

// --- Parameter objects ---

TEST(PhysicsQueryParametersTest, NewObjectsHoldTheirDefaults) {
	Ref<PhysicsRayQueryParameters2D> ray = Ref<PhysicsRayQueryParameters2D>::instantiate();
	EXPECT_EQ(ray->get_collision_mask(), UINT32_MAX);
	EXPECT_TRUE(ray->is_collide_with_bodies_enabled());
	EXPECT_FALSE(ray->is_collide_with_areas_enabled());
	EXPECT_FALSE(ray->is_hit_from_inside_enabled());
	EXPECT_TRUE(ray->get_exclude().is_empty());

	Ref<PhysicsRayQueryParameters3D> ray_3d = Ref<PhysicsRayQueryParameters3D>::instantiate();
	EXPECT_TRUE(ray_3d->is_hit_back_faces_enabled());

	Ref<PhysicsShapeQueryParameters2D> shape = Ref<PhysicsShapeQueryParameters2D>::instantiate();
	EXPECT_EQ(shape->get_transform(), Transform2D());
	EXPECT_EQ(shape->get_margin(), 0.0f);
	EXPECT_TRUE(shape->get_shape_rid().is_null());
	EXPECT_TRUE(shape->get_shape().is_null());

	Ref<PhysicsTestMotionParameters2D> motion = Ref<PhysicsTestMotionParameters2D>::instantiate();
	EXPECT_EQ(motion->get_margin(), 0.08f);
	EXPECT_EQ(motion->get_from(), Transform2D());
	EXPECT_FALSE(motion->is_recovery_as_collision_enabled());
	Ref<PhysicsTestMotionParameters3D> motion_3d = Ref<PhysicsTestMotionParameters3D>::instantiate();
	EXPECT_EQ(motion_3d->get_margin(), 0.001f);
	EXPECT_EQ(motion_3d->get_max_collisions(), 1);

	Ref<PhysicsTestMotionResult2D> result = Ref<PhysicsTestMotionResult2D>::instantiate();
	EXPECT_TRUE(result->get_collider_rid().is_null());
	EXPECT_EQ(result->get_collider(), nullptr);
	EXPECT_EQ(result->get_collision_depth(), 0.0f);
}

TEST(PhysicsQueryParametersTest, ExclusionsKeepFirstInsertionOrder) {
	const RID r1 = RID::from_uint64(11), r2 = RID::from_uint64(22);
	TypedArray<RID> in;
	in.push_back(r1);
	in.push_back(r2);
	in.push_back(r1);
	Ref<PhysicsRayQueryParameters2D> ray = PhysicsRayQueryParameters2D::create(Vector2(), Vector2(1, 1), 5, in);
	const TypedArray<RID> out = ray->get_exclude();
	ASSERT_EQ(out.size(), 2);
	EXPECT_EQ(RID(out[0]), r1);
	EXPECT_EQ(RID(out[1]), r2);
	EXPECT_EQ(ray->get_collision_mask(), 5u);
	// The script setter goes through the same path; an empty array empties.
	ray->set("exclude", TypedArray<RID>());
	EXPECT_TRUE(ray->get_exclude().is_empty());
}

TEST(PhysicsQueryParametersTest, ExcludedObjectsSkipNullIdsWithAReport) {
	Ref<PhysicsTestMotionParameters2D> motion = Ref<PhysicsTestMotionParameters2D>::instantiate();
	TypedArray<uint64_t> ids;
	ids.push_back(int64_t(5));
	ids.push_back(int64_t(0));
	ids.push_back(int64_t(5));
	ErrorCapture capture;
	motion->set_exclude_objects(ids);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"object_id.is_null()\" is true. Continuing."});
	const TypedArray<uint64_t> out = motion->get_exclude_objects();
	ASSERT_EQ(out.size(), 1);
	EXPECT_EQ(int64_t(out[0]), 5);
}

TEST(PhysicsQueryParametersTest, ShapeResourceAndRidStayConsistent) {
	Ref<Resource> s = Ref<Resource>::instantiate();
	Ref<PhysicsShapeQueryParameters2D> shape = Ref<PhysicsShapeQueryParameters2D>::instantiate();
	shape->set_shape(s);
	EXPECT_EQ(shape->get_shape(), s);
	EXPECT_EQ(shape->get_shape_rid(), s->get_rid());

	ErrorCapture capture;
	shape->set_shape(Ref<Resource>());
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"p_shape_ref.is_null()\" is true."});
	EXPECT_EQ(shape->get_shape(), s);

	shape->set_shape_rid(s->get_rid()); // the same RID keeps the resource
	EXPECT_EQ(shape->get_shape(), s);
	shape->set_shape_rid(RID::from_uint64(99));
	EXPECT_TRUE(shape->get_shape().is_null());
	EXPECT_EQ(shape->get_shape_rid(), RID::from_uint64(99));
}

TEST(PhysicsQueryParametersTest, MotionResultCollisionsAreBoundedByTheRecord) {
	Ref<PhysicsTestMotionResult3D> result = Ref<PhysicsTestMotionResult3D>::instantiate();
	PhysicsServer3D::MotionResult *record = result->get_result_ptr();
	record->collision_count = 40; // a server overstating its count
	record->collisions[31].depth = 2.5f;
	EXPECT_EQ(result->get_collision_depth(31), 2.5f);
	ErrorCapture capture;
	EXPECT_EQ(result->get_collision_depth(32), 0.0f);
	EXPECT_EQ(result->get_collision_depth(-1), 0.0f);
	EXPECT_EQ(capture.count(), 2u);
	record->collision_count = 1;
	EXPECT_EQ(result->get_collider_shape(1), 0);
	EXPECT_EQ(capture.count(), 3u);
}

TEST(PhysicsQueryParametersTest, FreedColliderReadsAsNullWhileItsIdRemains) {
	Ref<PhysicsTestMotionResult2D> result = Ref<PhysicsTestMotionResult2D>::instantiate();
	Object *collider = memnew(Object);
	const ObjectID id = collider->get_instance_id();
	// The record is the server's to fill; a test fills it the same way.
	PhysicsServer2D::MotionResult *record = result->get_result_ptr();
	record->collider_id = id;
	EXPECT_EQ(result->get_collider(), collider);
	memdelete(collider);
	EXPECT_EQ(result->get_collider(), nullptr);
	EXPECT_EQ(result->get_collider_id(), id);
}

} // namespace test_physics_queries

namespace test_physics_queries {

// The 3D ray adds the face index after the normal.
class FakeSpace3D : public PhysicsDirectSpaceState3D {
	VNCLASS(FakeSpace3D, PhysicsDirectSpaceState3D);

public:
	int face_index_seen = 0;
	bool intersect_ray(const RayParameters &, RayResult &r_result) override {
		face_index_seen = r_result.face_index; // -1 before the query
		r_result.face_index = 6;
		r_result.position = Vector3(1, 2, 3);
		return true;
	}
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, real_t &, real_t &, ShapeRestInfo *) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector3 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
	Vector3 get_closest_point_to_object_volume(RID, const Vector3) const override { return Vector3(); }
};

TEST(PhysicsSpaceQueries3DTest, RayHitCarriesTheFaceIndex) {
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_abstract_class<FakeSpace3D>();
	ClassDB::register_class<PhysicsRayQueryParameters3D>();
	FakeSpace3D space;
	const Dictionary hit = call_bound(&space, "intersect_ray", {PhysicsRayQueryParameters3D::create(Vector3(), Vector3(0, 0, 1))});
	EXPECT_EQ(space.face_index_seen, -1);
	EXPECT_EQ(keys(hit), (std::vector<std::string>{"position", "normal", "face_index", "collider_id", "collider", "shape", "rid"}));
	EXPECT_EQ(hit["face_index"], Variant(6));
	EXPECT_EQ(hit["position"], Variant(Vector3(1, 2, 3)));
}

} // namespace test_physics_queries
