#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_physics_server_dummy {

// Every query of an unknown, empty RID answers its neutral value silently.
TEST(PhysicsServerDummyTest, QueriesAnswerNeutralValues3D) {
	PhysicsServer3DDummy server;
	const RID any = RID::from_uint64(0x1234567800000009);
	struct Case {
		const char *name;
		std::function<bool()> check;
	};
	const Case cases[] = {
	    {"sphere_shape_create", [&] { return server.sphere_shape_create().is_null(); }},
	    {"space_create", [&] { return server.space_create().is_null(); }},
	    {"body_create", [&] { return server.body_create().is_null(); }},
	    {"soft_body_create", [&] { return server.soft_body_create().is_null(); }},
	    {"joint_create", [&] { return server.joint_create().is_null(); }},
	    {"shape_get_type is SHAPE_SPHERE (2)", [&] { return server.shape_get_type(RID()) == PhysicsServer3D::SHAPE_SPHERE && int(PhysicsServer3D::SHAPE_SPHERE) == 2; }},
	    {"shape_get_data", [&] { return server.shape_get_data(any).get_type() == Variant::NIL; }},
	    {"space_is_active", [&] { return !server.space_is_active(any); }},
	    {"area_get_space", [&] { return server.area_get_space(any).is_null(); }},
	    {"area_get_transform is the identity", [&] { return server.area_get_transform(any) == Transform3D(); }},
	    {"area_get_shape_transform is the identity", [&] { return server.area_get_shape_transform(any, -4) == Transform3D(Basis(), Vector3()); }},
	    {"area_get_object_instance_id", [&] { return server.area_get_object_instance_id(any).is_null(); }},
	    {"body_get_mode", [&] { return server.body_get_mode(any) == PhysicsServer3D::BODY_MODE_STATIC; }},
	    {"body_is_continuous_collision_detection_enabled", [&] { return !server.body_is_continuous_collision_detection_enabled(any); }},
	    {"body_get_state", [&] { return server.body_get_state(any, PhysicsServer3D::BODY_STATE_TRANSFORM).get_type() == Variant::NIL; }},
	    {"soft_body_get_bounds", [&] { return server.soft_body_get_bounds(any) == AABB(); }},
	    {"joint_get_type", [&] { return server.joint_get_type(any) == PhysicsServer3D::JOINT_TYPE_PIN; }},
	    {"is_flushing_queries", [&] { return !server.is_flushing_queries(); }},
	    {"get_process_info", [&] { return server.get_process_info(PhysicsServer3D::INFO_ISLAND_COUNT) == 0; }},
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_TRUE(c.check()) << c.name;
	}
	// Commands are accepted and leave the caller's data alone.
	List<RID> exceptions;
	exceptions.push_back(any);
	server.body_get_collision_exceptions(any, &exceptions);
	EXPECT_EQ(exceptions.size(), 1);
	server.free_rid(any);
	server.step(0.016);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_NE(Transform3D().basis.rows[0].x, 0.0); // identity, not all-zero
}

TEST(PhysicsServerDummyTest, QueriesAnswerNeutralValues2D) {
	PhysicsServer2DDummy server;
	const RID any = RID::from_uint64(0x77);
	ErrorCapture capture;
	EXPECT_TRUE(server.circle_shape_create().is_null());
	EXPECT_EQ(server.shape_get_type(RID()), PhysicsServer2D::SHAPE_CIRCLE);
	EXPECT_EQ(int(PhysicsServer2D::SHAPE_CIRCLE), 3);
	EXPECT_EQ(server.body_get_mode(any), PhysicsServer2D::BODY_MODE_STATIC);
	EXPECT_EQ(server.body_get_continuous_collision_detection_mode(any), PhysicsServer2D::CCD_MODE_DISABLED);
	EXPECT_EQ(server.area_get_transform(any), Transform2D());
	EXPECT_EQ(server.body_get_shape_transform(any, 3), Transform2D());
	EXPECT_EQ(server.joint_get_type(any), PhysicsServer2D::JOINT_TYPE_PIN);
	EXPECT_EQ(server.get_process_info(PhysicsServer2D::INFO_ACTIVE_OBJECTS), 0);
	EXPECT_EQ(capture.count(), 0u);
}

// The direct states exist between init and finish only, and are one pair.
template <typename Server>
void check_direct_state_lifetime() {
	Server server;
	const RID any = RID::from_uint64(0x42);
	EXPECT_EQ(server.space_get_direct_state(any), nullptr);
	EXPECT_EQ(server.body_get_direct_state(any), nullptr);
	// finish before init has nothing to delete.
	server.finish();
	server.init();
	auto *space = server.space_get_direct_state(RID());
	ASSERT_NE(space, nullptr);
	EXPECT_EQ(server.space_get_direct_state(any), space);
	auto *body = server.body_get_direct_state(any);
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(body->get_space_state(), space);
	// A second init replaces the pair; the old objects are freed (the
	// sanitizer build reports a leak otherwise).
	const ObjectID old_space = space->get_instance_id();
	server.init();
	EXPECT_EQ(ObjectDB::get_instance(old_space), nullptr);
	ASSERT_NE(server.space_get_direct_state(any), nullptr);
	const ObjectID new_body = server.body_get_direct_state(any)->get_instance_id();
	server.finish();
	// After finish no deleted object is handed out.
	EXPECT_EQ(server.space_get_direct_state(any), nullptr);
	EXPECT_EQ(server.body_get_direct_state(any), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(new_body), nullptr);
	server.finish();
}

TEST(PhysicsServerDummyTest, DirectStatesLiveFromInitToFinish) {
	check_direct_state_lifetime<PhysicsServer2DDummy>();
	check_direct_state_lifetime<PhysicsServer3DDummy>();
}

TEST(PhysicsServerDummyTest, DirectStateQueriesWriteNothing) {
	PhysicsServer3DDummy server;
	server.init();
	PhysicsDirectSpaceState3D *space = server.space_get_direct_state(RID());
	PhysicsDirectSpaceState3D::RayResult result;
	result.shape = 7;
	EXPECT_FALSE(space->intersect_ray(PhysicsDirectSpaceState3D::RayParameters(), result));
	EXPECT_EQ(result.shape, 7);
	PhysicsDirectSpaceState3D::ShapeResult shapes[2];
	shapes[0].shape = 5;
	EXPECT_EQ(space->intersect_point(PhysicsDirectSpaceState3D::PointParameters(), shapes, 2), 0);
	EXPECT_EQ(shapes[0].shape, 5);
	PhysicsDirectBodyState3D *body = server.body_get_direct_state(RID());
	EXPECT_EQ(body->get_transform(), Transform3D());
	EXPECT_EQ(body->get_principal_inertia_axes(), Basis());
	EXPECT_EQ(body->get_contact_collider_object(-3), nullptr);
	EXPECT_EQ(body->get_contact_count(), 0);
	EXPECT_EQ(body->get_inverse_mass(), 0.0);
	server.finish();
}

TEST(PhysicsServerDummyTest, OnlyTheLiveServerClearsTheSingleton) {
	PhysicsServer2DDummy first;
	{
		PhysicsServer2DDummy second;
		EXPECT_EQ(PhysicsServer2D::get_singleton(), &second);
	}
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	PhysicsServer3DDummy live;
	{
		// A server that is not the singleton dies without clearing it.
		PhysicsServer3DDummy *other = memnew(PhysicsServer3DDummy);
		PhysicsServer3DDummy *replacement = memnew(PhysicsServer3DDummy);
		memdelete(other);
		EXPECT_EQ(PhysicsServer3D::get_singleton(), replacement);
		memdelete(replacement);
	}
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
}

} // namespace test_physics_server_dummy
