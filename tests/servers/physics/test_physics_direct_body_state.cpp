#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_physics_direct_body_state {

// A body whose totals the test sets; integrate_forces is the interface's own.
class Body2D : public PhysicsDirectBodyState2DDummy {
public:
	real_t step = 0, linear_damp = 0, angular_damp = 0, angular_velocity = 0;
	Vector2 gravity, linear_velocity;
	ObjectID contact_id;

	real_t get_step() const override { return step; }
	Vector2 get_total_gravity() const override { return gravity; }
	real_t get_total_linear_damp() const override { return linear_damp; }
	real_t get_total_angular_damp() const override { return angular_damp; }
	Vector2 get_linear_velocity() const override { return linear_velocity; }
	void set_linear_velocity(const Vector2 &p_velocity) override { linear_velocity = p_velocity; }
	real_t get_angular_velocity() const override { return angular_velocity; }
	void set_angular_velocity(real_t p_velocity) override { angular_velocity = p_velocity; }
	ObjectID get_contact_collider_id(int) const override { return contact_id; }
	Object *get_contact_collider_object(int p_contact_idx) const override { return PhysicsDirectBodyState2D::get_contact_collider_object(p_contact_idx); }
	void integrate_forces() override { PhysicsDirectBodyState2D::integrate_forces(); }
};

TEST(PhysicsDirectBodyStateTest, DefaultIntegrationAddsGravityThenDamps) {
	struct Case {
		const char *name;
		real_t step, linear_damp, angular_damp;
		Vector2 gravity, velocity;
		real_t angular;
		Vector2 expected_velocity;
		real_t expected_angular;
	};
	const Case cases[] = {
	    {"no step, no change", 0, 5, 5, Vector2(0, 10), Vector2(3, 4), 2, Vector2(3, 4), 2},
	    {"no damping adds gravity only", 0.5f, 0, 0, Vector2(0, 10), Vector2(1, 1), 2, Vector2(1, 6), 2},
	    {"damping acts on the gained gravity", 0.5f, 1, 1, Vector2(0, 10), Vector2(2, 0), 4, Vector2(1, 2.5f), 2},
	    {"a factor clamps at zero", 0.5f, 2, 3, Vector2(0, 10), Vector2(2, 2), 4, Vector2(0, 0), 0},
	    {"negative damping grows", 0.5f, -1, -2, Vector2(), Vector2(2, 0), 1, Vector2(3, 0), 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Body2D body;
		body.step = c.step;
		body.linear_damp = c.linear_damp;
		body.angular_damp = c.angular_damp;
		body.gravity = c.gravity;
		body.linear_velocity = c.velocity;
		body.angular_velocity = c.angular;
		body.integrate_forces();
		EXPECT_FLOAT_EQ(body.linear_velocity.x, c.expected_velocity.x);
		EXPECT_FLOAT_EQ(body.linear_velocity.y, c.expected_velocity.y);
		EXPECT_FLOAT_EQ(body.angular_velocity, c.expected_angular);
	}
}

TEST(PhysicsDirectBodyStateTest, ContactColliderIsLookedUpLive) {
	Body2D body;
	Object *collider = memnew(Object);
	body.contact_id = collider->get_instance_id();
	EXPECT_EQ(body.get_contact_collider_object(0), collider);
	memdelete(collider);
	ErrorCapture capture;
	EXPECT_EQ(body.get_contact_collider_object(0), nullptr);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(PhysicsDirectBodyStateTest, ScriptCallsTakeTheZeroForceDefault) {
	class Forces : public PhysicsDirectBodyState2DDummy {
	public:
		int calls = 0;
		Vector2 last = Vector2(9, 9);
		void apply_central_force(const Vector2 &p_force) override {
			calls++;
			last = p_force;
		}
	};
	// The binds exist once the class is initialised, whichever test runs first.
	PhysicsDirectBodyState2DDummy::initialize_class();
	Forces body;
	Callable::CallError ce;
	body.callp("apply_central_force", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(body.calls, 1);
	EXPECT_EQ(body.last, Vector2());
}

TEST(PhysicsDirectBodyStateTest, DummyStatesAnswerIdentityAndZero) {
	PhysicsServer3DDummy server;
	server.init();
	PhysicsDirectBodyState3D *state = server.body_get_direct_state(RID());
	ASSERT_NE(state, nullptr);
	EXPECT_EQ(state->get_transform(), Transform3D());
	EXPECT_EQ(state->get_principal_inertia_axes(), Basis());
	EXPECT_EQ(state->get_angular_velocity(), Vector3());
	EXPECT_EQ(state->get_space_state(), server.space_get_direct_state(RID::from_uint64(3)));
	server.finish();
}

} // namespace test_physics_direct_body_state
