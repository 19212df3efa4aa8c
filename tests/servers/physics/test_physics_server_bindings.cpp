#include "core/object/class_db.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "tests/servers/physics/physics_test_call.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_physics_server_bindings {

// Records what the bound methods hand to the operations.
class Recording2D : public PhysicsServer2DDummy {
	VNCLASS(Recording2D, PhysicsServer2DDummy);

public:
	Transform2D shape_transform = Transform2D(1, Vector2(5, 5));
	bool shape_disabled = true;
	RID groove_body_a = RID::from_uint64(1);
	RID groove_body_b = RID::from_uint64(1);
	Variant userdata = 7;
	int motion_tests = 0;
	bool motion_had_result = false;

	void area_add_shape(RID, RID, const Transform2D &p_transform, bool p_disabled) override {
		shape_transform = p_transform;
		shape_disabled = p_disabled;
	}
	void joint_make_groove(RID, const Vector2 &, const Vector2 &, const Vector2 &, RID p_body_a, RID p_body_b) override {
		groove_body_a = p_body_a;
		groove_body_b = p_body_b;
	}
	void body_set_force_integration_callback(RID, const Callable &, const Variant &p_userdata) override { userdata = p_userdata; }
	bool body_test_motion(RID, const MotionParameters &, MotionResult *p_result) const override {
		const_cast<Recording2D *>(this)->motion_tests++;
		const_cast<Recording2D *>(this)->motion_had_result = p_result != nullptr;
		if (p_result) {
			p_result->travel = Vector2(3, 4);
		}
		return true;
	}
};

class PhysicsServerBindingsTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsServer2D>();
		ClassDB::register_abstract_class<PhysicsServer3D>();
		ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
		ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
		ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
		ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
		ClassDB::register_class<PhysicsTestMotionParameters2D>();
		ClassDB::register_class<PhysicsTestMotionResult2D>();
		ClassDB::register_abstract_class<Recording2D>();
	}
};

TEST_F(PhysicsServerBindingsTest, ClassesPublishTheirMethodsAndConstants) {
	struct Case {
		const char *cls;
		int methods;
		int constants;
		int enums;
	};
	const Case cases[] = {
	    {"PhysicsServer2D", 119, 79, 16},
	    {"PhysicsServer3D", 175, 148, 19},
	    {"PhysicsDirectBodyState2D", 48, 0, 0},
	    {"PhysicsDirectBodyState3D", 50, 0, 0},
	    {"PhysicsDirectSpaceState2D", 6, 0, 0},
	    {"PhysicsDirectSpaceState3D", 6, 0, 0},
	};
	PhysicsServer2DDummy server_2d; // initialises the classes
	PhysicsServer3DDummy server_3d;
	server_2d.init();
	server_3d.init();
	server_2d.space_get_direct_state(RID());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cls);
		List<MethodInfo> methods;
		ClassDB::get_method_list(c.cls, &methods, true);
		EXPECT_EQ(methods.size(), c.methods);
		List<String> constants;
		ClassDB::get_integer_constant_list(c.cls, &constants, true);
		EXPECT_EQ(constants.size(), c.constants);
		List<StringName> enums;
		ClassDB::get_enum_list(c.cls, &enums, true);
		EXPECT_EQ(enums.size(), c.enums);
	}
	server_2d.finish();
	server_3d.finish();
}

TEST_F(PhysicsServerBindingsTest, ConstantsHoldTheirValues) {
	PhysicsServer2DDummy server_2d;
	PhysicsServer3DDummy server_3d;
	struct Case {
		const char *cls;
		const char *name;
		int64_t value;
		const char *enum_name;
	};
	const Case cases[] = {
	    {"PhysicsServer2D", "BODY_PARAM_MAX", 10, "BodyParameter"},
	    {"PhysicsServer2D", "JOINT_TYPE_MAX", 3, "JointType"},
	    {"PhysicsServer2D", "SHAPE_CUSTOM", 8, "ShapeType"},
	    {"PhysicsServer2D", "SPACE_PARAM_SOLVER_ITERATIONS", 8, "SpaceParameter"},
	    {"PhysicsServer2D", "CCD_MODE_CAST_SHAPE", 2, "CCDMode"},
	    {"PhysicsServer3D", "SHAPE_CUSTOM", 10, "ShapeType"},
	    {"PhysicsServer3D", "SHAPE_SOFT_BODY", 9, "ShapeType"},
	    {"PhysicsServer3D", "G6DOF_JOINT_FLAG_ENABLE_ANGULAR_SPRING", 2, "G6DOFJointAxisFlag"},
	    {"PhysicsServer3D", "G6DOF_JOINT_FLAG_ENABLE_LINEAR_SPRING", 3, "G6DOFJointAxisFlag"},
	    {"PhysicsServer3D", "G6DOF_JOINT_ANGULAR_DAMPING", 13, "G6DOFJointAxisParam"},
	    {"PhysicsServer3D", "G6DOF_JOINT_ANGULAR_RESTITUTION", 14, "G6DOFJointAxisParam"},
	    {"PhysicsServer3D", "G6DOF_JOINT_LINEAR_RESTITUTION", 3, "G6DOFJointAxisParam"},
	    {"PhysicsServer3D", "SLIDER_JOINT_MAX", 22, "SliderJointParam"},
	    {"PhysicsServer3D", "BODY_AXIS_ANGULAR_Z", 32, "BodyAxis"},
	    {"PhysicsServer3D", "AREA_PARAM_WIND_ATTENUATION_FACTOR", 13, "AreaParameter"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant(c.cls, c.name, &found), c.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum(c.cls, c.name, true), StringName(c.enum_name));
	}
	EXPECT_FALSE(ClassDB::is_enum_bitfield("PhysicsServer3D", "BodyAxis", true));
}

TEST_F(PhysicsServerBindingsTest, EngineOperationsAreNotPublished) {
	PhysicsServer2DDummy server_2d;
	PhysicsServer3DDummy server_3d;
	const char *hidden_2d[] = {"shape_collide", "space_get_contacts", "init", "step", "sync", "flush_queries", "end_sync", "finish", "is_flushing_queries", "body_get_collision_exceptions", "area_set_pickable", "body_collide_shape", "shape_set_custom_solver_bias"};
	for (const char *name : hidden_2d) {
		EXPECT_FALSE(ClassDB::has_method("PhysicsServer2D", name)) << name;
	}
	const char *hidden_3d[] = {"shape_set_custom_solver_bias", "body_get_collision_exceptions", "joint_make_hinge_simple", "step", "body_set_user_flags", "soft_body_get_collision_exceptions"};
	for (const char *name : hidden_3d) {
		EXPECT_FALSE(ClassDB::has_method("PhysicsServer3D", name)) << name;
	}
	EXPECT_TRUE(ClassDB::has_method("PhysicsServer2D", "body_test_motion"));
	EXPECT_TRUE(ClassDB::has_method("PhysicsServer3D", "soft_body_update_rendering_server"));
}

// Missing trailing arguments take the published defaults.
TEST_F(PhysicsServerBindingsTest, TrailingDefaultsReachTheOperations) {
	Recording2D server;
	const RID area = RID::from_uint64(5);
	call_bound(&server, "area_add_shape", {area, RID::from_uint64(6)});
	EXPECT_EQ(server.shape_transform, Transform2D());
	EXPECT_FALSE(server.shape_disabled);

	call_bound(&server, "joint_make_groove", {RID::from_uint64(9), Vector2(), Vector2(1, 0), Vector2()});
	EXPECT_TRUE(server.groove_body_a.is_null());
	EXPECT_TRUE(server.groove_body_b.is_null());

	call_bound(&server, "body_set_force_integration_callback", {RID::from_uint64(3), Callable()});
	EXPECT_EQ(server.userdata.get_type(), Variant::NIL);
}

TEST_F(PhysicsServerBindingsTest, ScriptMotionTestUnwrapsItsObjects) {
	Recording2D server;
	Ref<PhysicsTestMotionParameters2D> parameters = Ref<PhysicsTestMotionParameters2D>::instantiate();
	Ref<PhysicsTestMotionResult2D> result = Ref<PhysicsTestMotionResult2D>::instantiate();

	EXPECT_EQ(call_bound(&server, "body_test_motion", {RID::from_uint64(3), parameters}), Variant(true));
	EXPECT_FALSE(server.motion_had_result);
	EXPECT_EQ(call_bound(&server, "body_test_motion", {RID::from_uint64(3), parameters, result}), Variant(true));
	EXPECT_TRUE(server.motion_had_result);
	EXPECT_EQ(result->get_travel(), Vector2(3, 4));

	ErrorCapture capture;
	EXPECT_FALSE(server._body_test_motion(RID(), nullptr, result));
	EXPECT_EQ(server.motion_tests, 2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Required object \"rp_parameters\" is null.");
	EXPECT_EQ(capture.reports[0].function, "_body_test_motion");
}

TEST_F(PhysicsServerBindingsTest, BodyStatePropertiesWithoutSetterAreReadOnly) {
	PhysicsServer2DDummy server;
	server.init();
	struct Case {
		const char *cls;
		const char *property;
		const char *setter;
		const char *getter;
	};
	const Case cases[] = {
	    {"PhysicsDirectBodyState2D", "step", "", "get_step"},
	    {"PhysicsDirectBodyState2D", "sleeping", "set_sleep_state", "is_sleeping"},
	    {"PhysicsDirectBodyState2D", "transform", "set_transform", "get_transform"},
	    {"PhysicsDirectBodyState3D", "inverse_inertia_tensor", "", "get_inverse_inertia_tensor"},
	    {"PhysicsDirectBodyState3D", "angular_velocity", "set_angular_velocity", "get_angular_velocity"},
	};
	PhysicsServer3DDummy server_3d;
	server_3d.init();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.property);
		EXPECT_EQ(ClassDB::get_property_setter(c.cls, c.property), StringName(c.setter));
		EXPECT_EQ(ClassDB::get_property_getter(c.cls, c.property), StringName(c.getter));
	}
	server_3d.finish();
	server.finish();
}

TEST_F(PhysicsServerBindingsTest, CreateShapeOfTypeSkipsTheSoftBody) {
	class Counting : public PhysicsServer3DDummy {
	public:
		int spheres = 0;
		int customs = 0;
		RID sphere_shape_create() override {
			spheres++;
			return RID::from_uint64(2);
		}
		RID custom_shape_create() override {
			customs++;
			return RID::from_uint64(10);
		}
	};
	Counting server;
	EXPECT_EQ(server.create_shape_of_type(PhysicsServer3D::SHAPE_SPHERE), RID::from_uint64(2));
	EXPECT_EQ(server.create_shape_of_type(PhysicsServer3D::SHAPE_CUSTOM), RID::from_uint64(10));
	EXPECT_TRUE(server.create_shape_of_type(PhysicsServer3D::SHAPE_SOFT_BODY).is_null());
	EXPECT_TRUE(server.create_shape_of_type(PhysicsServer3D::ShapeType(11)).is_null());
	EXPECT_EQ(server.spheres, 1);
	EXPECT_EQ(server.customs, 1);
}

} // namespace test_physics_server_bindings

namespace test_physics_server_bindings {

class Contacts3D : public PhysicsServer3DDummy {
	VNCLASS(Contacts3D, PhysicsServer3DDummy);

public:
	int reported = -100;
	void body_set_max_contacts_reported(RID, int p_contacts) override { reported = p_contacts; }
};

// A script's argument reaches an int parameter by the Variant conversion.
TEST_F(PhysicsServerBindingsTest, IntArgumentsConvertAsVariantsDo) {
	ClassDB::register_abstract_class<Contacts3D>();
	struct Case {
		Variant given;
		int expected;
	};
	const Case cases[] = {{int64_t(7), 7}, {"3", 3}, {2.9, 2}, {-2.9, -2}, {true, 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(u8(c.given.stringify()));
		Contacts3D server;
		Callable::CallError ce;
		call_bound(&server, "body_set_max_contacts_reported", {RID(), c.given}, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(server.reported, c.expected);
	}
}

} // namespace test_physics_server_bindings
