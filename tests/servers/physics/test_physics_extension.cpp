#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "servers/physics_2d/physics_server_2d_extension.h"
#include "servers/physics_3d/physics_server_3d_extension.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace test_physics_extension {

// A native extension class record whose resolvers count their calls and
// answer from a table of hooks (a name missing from it answers null).
struct FakeNative {
	static inline int lookups = 0;
	static inline std::map<std::string, void *> hooks;
	static inline std::map<std::string, uint32_t> hashes;

	static void *by_hash(void *, const StringName *p_name, uint32_t p_hash) {
		lookups++;
		const std::string name = u8(String(*p_name));
		hashes[name] = p_hash;
		auto found = hooks.find(name);
		return found == hooks.end() ? nullptr : found->second;
	}
	static void reset() {
		lookups = 0;
		hooks.clear();
		hashes.clear();
	}
};

template <typename T>
void *hook(T p_function) {
	return reinterpret_cast<void *>(p_function);
}

class PhysicsExtensionTest : public testing::Test {
protected:
	ObjectExtension record;
	void SetUp() override {
		FakeNative::reset();
		record.get_virtual_by_hash = &FakeNative::by_hash;
	}
	void TearDown() override { FakeNative::reset(); }
};

TEST_F(PhysicsExtensionTest, MissingHookIsReportedOncePerProcess) {
	PhysicsServer2DExtension server;
	ErrorCapture capture;
	EXPECT_TRUE(server.space_create().is_null());
	EXPECT_TRUE(server.space_create().is_null());
	EXPECT_TRUE(server.area_create().is_null()); // its own once flag
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Required virtual method PhysicsServer2DExtension::_space_create must be overridden before calling.");
	EXPECT_EQ(capture.reports[0].function, "_vnvirtual__space_create_call");
	EXPECT_EQ(capture.reports[1].error, "Required virtual method PhysicsServer2DExtension::_area_create must be overridden before calling.");
	// A second object shares the flags.
	PhysicsServer2DExtension other;
	EXPECT_TRUE(other.space_create().is_null());
	EXPECT_EQ(capture.count(), 2u);
}

// The default when nothing answers is the result type's neutral value.
TEST_F(PhysicsExtensionTest, UnansweredHooksGiveNeutralValues) {
	PhysicsServer2DExtension server;
	ErrorCapture capture;
	const RID any = RID::from_uint64(5);
	EXPECT_EQ(server.area_get_transform(any), Transform2D());
	EXPECT_EQ(server.body_get_constant_force(any), Vector2());
	EXPECT_EQ(server.shape_get_type(any), PhysicsServer2D::SHAPE_WORLD_BOUNDARY);
	EXPECT_EQ(server.space_get_direct_state(any), nullptr);
	EXPECT_EQ(server.area_get_param(any, PhysicsServer2D::AREA_PARAM_GRAVITY).get_type(), Variant::NIL);
	int count = 7;
	EXPECT_FALSE(server.shape_collide(any, Transform2D(), Vector2(), any, Transform2D(), Vector2(), nullptr, 0, count));
	EXPECT_EQ(count, 7); // the caller's count is left alone
	PhysicsServer3DExtension server_3d;
	EXPECT_EQ(server_3d.soft_body_get_bounds(any), AABB());
	EXPECT_EQ(server_3d.body_get_mode(any), PhysicsServer3D::BODY_MODE_STATIC);
}

static void space_create_42(void *, const void **, void *r_ret) {
	*static_cast<RID *>(r_ret) = RID::from_uint64(42);
}
static int layers_set = 0;
static void area_set_layer(void *, const void **p_args, void *) {
	// RID, then the layer widened to a 64-bit slot.
	layers_set = int(*static_cast<const int64_t *>(p_args[1]));
}

TEST_F(PhysicsExtensionTest, NativeOverridesAreResolvedOncePerObjectAndHook) {
	FakeNative::hooks["_space_create"] = hook(&space_create_42);
	FakeNative::hooks["_area_set_collision_layer"] = hook(&area_set_layer);
	PhysicsServer2DExtension server;
	server._set_extension(&record, nullptr);
	EXPECT_EQ(server.space_create(), RID::from_uint64(42));
	EXPECT_EQ(server.space_create(), RID::from_uint64(42));
	EXPECT_EQ(FakeNative::lookups, 1);
	server.area_set_collision_layer(RID(), 0x80000001u);
	EXPECT_EQ(layers_set, int(0x80000001u));
	EXPECT_EQ(FakeNative::lookups, 2);
	EXPECT_EQ(FakeNative::hashes["_space_create"], VirtualHook<RID()>::method_info("_space_create", false, true).get_compatibility_hash());

	// A hook answered null is reported once and never asked for again.
	ErrorCapture capture;
	server.area_set_pickable(RID(), true);
	server.area_set_pickable(RID(), true);
	EXPECT_EQ(FakeNative::lookups, 3);
	EXPECT_EQ(capture.count(), 1u);
	server._set_extension(nullptr, nullptr);
}

static void exceptions_two(void *, const void **, void *r_ret) {
	Array *result = static_cast<Array *>(r_ret);
	result->push_back(RID::from_uint64(8));
	result->push_back(RID::from_uint64(9));
}

TEST_F(PhysicsExtensionTest, CollisionExceptionsAppendAfterTheCallersList) {
	FakeNative::hooks["_body_get_collision_exceptions"] = hook(&exceptions_two);
	PhysicsServer2DExtension server;
	server._set_extension(&record, nullptr);
	List<RID> list;
	list.push_back(RID::from_uint64(1));
	list.push_back(RID::from_uint64(2));
	server.body_get_collision_exceptions(RID(), &list);
	std::vector<uint64_t> ids;
	for (const RID &rid : list) {
		ids.push_back(rid.get_id());
	}
	EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 8, 9}));
	server._set_extension(nullptr, nullptr);
}

// The motion test hook asks the server which bodies its caller excludes; a
// nested test must not leave the outer one unexcluded.
struct MotionProbe {
	static inline PhysicsServer2DExtension *server = nullptr;
	static inline std::vector<std::string> seen;
	static inline int depth = 0;
	static void test_motion(void *, const void **p_args, void *r_ret) {
		const RID body = *static_cast<const RID *>(p_args[0]);
		auto excluding = [](uint64_t p_id) { return server->body_test_motion_is_excluding_body(RID::from_uint64(p_id)) ? "y" : "n"; };
		seen.push_back(std::to_string(body.get_id()) + ":" + excluding(10) + excluding(20));
		if (depth == 0) {
			depth++;
			PhysicsServer2D::MotionParameters inner;
			inner.exclude_bodies.insert(RID::from_uint64(20));
			server->body_test_motion(RID::from_uint64(2), inner, nullptr);
			depth--;
			seen.push_back(std::string("after:") + excluding(10) + excluding(20));
		}
		*static_cast<uint8_t *>(r_ret) = 1;
	}
};

TEST_F(PhysicsExtensionTest, NestedMotionTestsRestoreTheOuterExclusions) {
	FakeNative::hooks["_body_test_motion"] = hook(&MotionProbe::test_motion);
	PhysicsServer2DExtension server;
	server._set_extension(&record, nullptr);
	MotionProbe::server = &server;
	MotionProbe::seen.clear();
	PhysicsServer2D::MotionParameters outer;
	outer.exclude_bodies.insert(RID::from_uint64(10));
	EXPECT_TRUE(server.body_test_motion(RID::from_uint64(1), outer, nullptr));
	EXPECT_EQ(MotionProbe::seen, (std::vector<std::string>{"1:yn", "2:ny", "after:yn"}));
	EXPECT_FALSE(server.body_test_motion_is_excluding_body(RID::from_uint64(10)));
	server._set_extension(nullptr, nullptr);
}

// An override claiming more results than the buffer holds is held to it.
static void point_claims_100(void *, const void **, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = 100;
}
static void collide_claims_50(void *, const void **p_args, void *r_ret) {
	*static_cast<int32_t *const *>(p_args[9])[0] = 50;
	*static_cast<uint8_t *>(r_ret) = 1;
}

TEST_F(PhysicsExtensionTest, SpaceStateCountsAreClampedToTheCapacity) {
	FakeNative::hooks["_intersect_point"] = hook(&point_claims_100);
	FakeNative::hooks["_collide_shape"] = hook(&collide_claims_50);
	PhysicsDirectSpaceState2DExtension space;
	space._set_extension(&record, nullptr);
	PhysicsDirectSpaceState2D::ShapeResult results[4];
	EXPECT_EQ(space.intersect_point(PhysicsDirectSpaceState2D::PointParameters(), results, 4), 4);
	Vector2 points[6];
	int count = 0;
	EXPECT_TRUE(space.collide_shape(PhysicsDirectSpaceState2D::ShapeParameters(), points, 3, count));
	EXPECT_EQ(count, 3);
	space._set_extension(nullptr, nullptr);
}

static void body_gravity(void *, const void **, void *r_ret) {
	*static_cast<Vector2 *>(r_ret) = Vector2(0, 10);
}

TEST_F(PhysicsExtensionTest, BodyStateForwardsToItsHooks) {
	FakeNative::hooks["_get_total_gravity"] = hook(&body_gravity);
	PhysicsDirectBodyState2DExtension state;
	state._set_extension(&record, nullptr);
	EXPECT_EQ(state.get_total_gravity(), Vector2(0, 10));
	EXPECT_EQ(FakeNative::hashes["_get_total_gravity"], VirtualHook<Vector2()>::method_info("_get_total_gravity", true, true).get_compatibility_hash());
	state._set_extension(nullptr, nullptr);
}

} // namespace test_physics_extension

namespace test_physics_extension {

TEST_F(PhysicsExtensionTest, RenderingHandlerWithoutHooksReportsOnce) {
	PhysicsServer3DRenderingServerHandler handler;
	ErrorCapture capture;
	handler.set_vertex(0, Vector3(1, 2, 3));
	handler.set_vertex(1, Vector3());
	handler.set_aabb(AABB());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Required virtual method PhysicsServer3DRenderingServerHandler::_set_vertex must be overridden before calling.");
	EXPECT_EQ(capture.reports[1].error, "Required virtual method PhysicsServer3DRenderingServerHandler::_set_aabb must be overridden before calling.");
}

static void normal_sink(void *, const void **p_args, void *) {
	FakeNative::lookups += int(*static_cast<const int64_t *>(p_args[0])) * 100;
}

TEST_F(PhysicsExtensionTest, RenderingHandlerForwardsToItsNativeHooks) {
	FakeNative::hooks["_set_normal"] = hook(&normal_sink);
	PhysicsServer3DRenderingServerHandler handler;
	handler._set_extension(&record, nullptr);
	handler.set_normal(3, Vector3(0, 1, 0));
	EXPECT_EQ(FakeNative::lookups, 1 + 300);
	handler._set_extension(nullptr, nullptr);
}

} // namespace test_physics_extension

namespace test_physics_extension {

// A script answering some hooks with values of other types than declared.
class AnsweringScript : public ScriptInstance {
public:
	Object *other = nullptr;
	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &) const override { return true; }
	Variant callp(const StringName &p_method, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		if (p_method == StringName("_area_get_transform")) {
			return Transform3D(Basis(), Vector3(4, 5, 6));
		}
		if (p_method == StringName("_space_get_direct_state")) {
			return other;
		}
		if (p_method == StringName("_body_get_collision_exceptions")) {
			Array untyped;
			untyped.push_back(RID::from_uint64(4));
			untyped.push_back(RID::from_uint64(5));
			return untyped;
		}
		if (p_method == StringName("_body_get_constant_force")) {
			return Vector3(1, 2, 3);
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
};

TEST_F(PhysicsExtensionTest, ScriptAnswersConvertToTheDeclaredResult) {
	PhysicsServer2DExtension *server = memnew(PhysicsServer2DExtension);
	AnsweringScript *script = memnew(AnsweringScript);
	Object *other = memnew(Object);
	script->other = other;
	server->set_script_instance(script);

	EXPECT_EQ(server->area_get_transform(RID()).get_origin(), Vector2(4, 5)); // the 2D part
	EXPECT_EQ(server->space_get_direct_state(RID()), nullptr);                // not a space state
	EXPECT_EQ(server->body_get_constant_force(RID()), Vector2(1, 2));
	List<RID> list;
	list.push_back(RID::from_uint64(1));
	server->body_get_collision_exceptions(RID(), &list);
	std::vector<uint64_t> ids;
	for (const RID &rid : list) {
		ids.push_back(rid.get_id());
	}
	EXPECT_EQ(ids, (std::vector<uint64_t>{1, 4, 5}));

	memdelete(server);
	memdelete(other);
}

} // namespace test_physics_extension

namespace test_physics_extension {

static void motion_claims_40(void *, const void **p_args, void *r_ret) {
	PhysicsServer3D::MotionResult *result = *static_cast<PhysicsServer3D::MotionResult *const *>(p_args[7]);
	result->collision_count = 40;
	*static_cast<uint8_t *>(r_ret) = 1;
}

TEST_F(PhysicsExtensionTest, MotionCollisionCountIsHeldToTheRecord) {
	FakeNative::hooks["_body_test_motion"] = hook(&motion_claims_40);
	PhysicsServer3DExtension server;
	server._set_extension(&record, nullptr);
	PhysicsServer3D::MotionParameters parameters;
	PhysicsServer3D::MotionResult result;
	EXPECT_TRUE(server.body_test_motion(RID(), parameters, &result));
	EXPECT_EQ(result.collision_count, PhysicsServer3D::MAX_COLLISIONS);
	server._set_extension(nullptr, nullptr);
}

} // namespace test_physics_extension
