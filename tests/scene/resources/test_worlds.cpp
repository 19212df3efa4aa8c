#include "core/object/callable_method_pointer.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"
#include "tests/scene/resources/server_doubles.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_worlds {

// Counts "changed" emissions of a resource.
class ChangeCounter : public Object {
	VNCLASS(ChangeCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

TEST(World2DTest, CanvasAtOnceSpaceAndMapOnFirstRequestOnly) {
	WorldServers servers;
	Ref<World2D> world = Ref<World2D>::instantiate();
	EXPECT_TRUE(world->get_canvas().is_valid());
	EXPECT_TRUE(servers.log.empty()) << "nothing is asked of physics before the space is wanted";

	const RID space = world->get_space();
	EXPECT_EQ(world->get_space(), space);
	const RID map = world->get_navigation_map();
	EXPECT_TRUE(map.is_valid());
	EXPECT_EQ(world->get_navigation_map(), map);
	EXPECT_NE(map, world->get_canvas());

	const std::string id = std::to_string(space.get_id());
	EXPECT_EQ(servers.log, (std::vector<std::string>{"space_create", "space_set_active " + id + " on"}));
	world.unref();
	EXPECT_EQ(servers.log.back(), "free " + id);
}

TEST(World2DTest, ReadingTheDirectSpaceStatePropertyCreatesTheSpace) {
	WorldServers servers;
	Ref<World2D> world = Ref<World2D>::instantiate();
	world->get("direct_space_state");
	EXPECT_EQ(servers.log.size(), 2u);
	EXPECT_EQ(servers.log.front(), "space_create");
}

TEST(World2DTest, WorldWithoutSpaceFreesNothingOfPhysics) {
	WorldServers servers;
	{
		Ref<World2D> world = Ref<World2D>::instantiate();
	}
	EXPECT_TRUE(servers.log.empty());
}

TEST(World2DTest, AttachingTwiceKeepsOneEntryAndDetachingAStrangerChangesNothing) {
	WorldServers servers;
	Ref<World2D> world = Ref<World2D>::instantiate();
	Viewport *first = reinterpret_cast<Viewport *>(uintptr_t(0x10));
	Viewport *second = reinterpret_cast<Viewport *>(uintptr_t(0x20));
	world->attach_viewport(first);
	world->attach_viewport(first);
	world->detach_viewport(second);
	EXPECT_EQ(world->get_viewports().size(), 1u);
	EXPECT_TRUE(world->get_viewports().has(first));
	world->detach_viewport(first);
	EXPECT_TRUE(world->get_viewports().is_empty());
}

TEST(World2DTest, ScriptPropertiesAreReadOnlyAndNotStored) {
	WorldServers servers;
	Ref<World2D> world = Ref<World2D>::instantiate();
	List<PropertyInfo> list;
	world->get_property_list(&list);
	int seen = 0;
	for (const PropertyInfo &info : list) {
		if (info.name == "canvas" || info.name == "space" || info.name == "navigation_map" || info.name == "direct_space_state") {
			EXPECT_EQ(info.usage, int(PROPERTY_USAGE_NONE)) << u8(info.name);
			seen++;
		}
	}
	EXPECT_EQ(seen, 4);
	const RID canvas = world->get_canvas();
	world->set("canvas", RID());
	EXPECT_EQ(world->get_canvas(), canvas);
}

// Which server is gone when the world dies, and what that leaves.
struct MissingServerCase {
	const char *name;
	int missing; // 0 rendering, 1 navigation, 2 physics
	const char *error;
	bool space_freed;
};

class World2DMissingServerTest : public testing::TestWithParam<MissingServerCase> {};

TEST_P(World2DMissingServerTest, ReportsTheFirstMissingServerAndFreesNothingAfterIt) {
	const MissingServerCase &c = GetParam();
	WorldServers servers;
	Ref<World2D> world = Ref<World2D>::instantiate();
	const RID space = world->get_space();
	std::vector<std::string> *log = &servers.log;
	if (c.missing == 0) {
		WorldServers::drop(servers.rendering);
	} else if (c.missing == 1) {
		WorldServers::drop(servers.navigation_2d);
	}
	if (c.missing == 2) {
		WorldServers::drop(servers.physics_2d);
	}
	log->clear();
	ErrorCapture capture;
	world.unref();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, c.error);
	EXPECT_EQ(capture.reports[0].function, "~World2D");
	const bool freed = !log->empty() && log->back() == "free " + std::to_string(space.get_id());
	EXPECT_EQ(freed, c.space_freed);
}

const MissingServerCase missing_2d_cases[] = {
    {"Rendering", 0, "Parameter \"RenderingServer::get_singleton()\" is null.", false},
    {"Navigation", 1, "Parameter \"NavigationServer2D::get_singleton()\" is null.", false},
    {"Physics", 2, "Parameter \"PhysicsServer2D::get_singleton()\" is null.", false},
};

INSTANTIATE_TEST_SUITE_P(Servers, World2DMissingServerTest, testing::ValuesIn(missing_2d_cases), [](const auto &p_info) { return std::string(p_info.param.name); });

TEST(World3DTest, ScenarioAtOnceSpaceOnceAndFreedWithTheWorld) {
	WorldServers servers;
	Ref<World3D> world = Ref<World3D>::instantiate();
	EXPECT_TRUE(world->get_scenario().is_valid());
	EXPECT_TRUE(servers.log.empty());
	world->get_direct_space_state();
	const RID space = world->get_space();
	const std::string id = std::to_string(space.get_id());
	EXPECT_EQ(servers.log, (std::vector<std::string>{"space_create", "space_set_active " + id + " on"}));
	EXPECT_EQ(world->get_navigation_map(), world->get_navigation_map());
	world.unref();
	EXPECT_EQ(servers.log.back(), "free " + id);
}

TEST(World3DTest, EnvironmentSettersEmitChangedOnlyOnARealChange) {
	WorldServers servers;
	Ref<World3D> world = Ref<World3D>::instantiate();
	ChangeCounter counter;
	world->connect("changed", callable_mp(&counter, &ChangeCounter::on_changed));
	Ref<Environment> env = Ref<Environment>::instantiate();

	world->set_environment(Ref<Environment>()); // none held: nothing
	EXPECT_EQ(counter.count, 0);
	world->set_environment(env);
	EXPECT_EQ(counter.count, 1);
	world->set_environment(env); // the same one again
	EXPECT_EQ(counter.count, 1);
	world->set_fallback_environment(env);
	EXPECT_EQ(counter.count, 2);
	world->set_environment(Ref<Environment>());
	EXPECT_EQ(counter.count, 3);
	EXPECT_TRUE(world->get_environment().is_null());
	EXPECT_EQ(world->get_fallback_environment(), env);

	Ref<CameraAttributes> attributes = Ref<CameraAttributes>::instantiate();
	world->set_camera_attributes(attributes);
	world->set_camera_attributes(attributes);
	Ref<Compositor> compositor = Ref<Compositor>::instantiate();
	world->set_compositor(compositor);
	EXPECT_EQ(counter.count, 3) << "attributes and compositor emit nothing";
	EXPECT_EQ(world->get_camera_attributes(), attributes);
	EXPECT_EQ(world->get_compositor(), compositor);
	EXPECT_TRUE(env->get_rid().is_valid());
	EXPECT_NE(env->get_rid(), attributes->get_rid());
}

TEST(World3DTest, CameraSetIgnoresRepeatsAndStrangers) {
	WorldServers servers;
	Ref<World3D> world = Ref<World3D>::instantiate();
	Camera3D *camera = reinterpret_cast<Camera3D *>(uintptr_t(0x30));
	world->add_camera(camera);
	world->add_camera(camera);
	world->remove_camera(reinterpret_cast<Camera3D *>(uintptr_t(0x40)));
	EXPECT_EQ(world->get_cameras().size(), 1u);
	world->remove_camera(camera);
	EXPECT_TRUE(world->get_cameras().is_empty());
}

class World3DMissingServerTest : public testing::TestWithParam<MissingServerCase> {};

TEST_P(World3DMissingServerTest, ReportsTheFirstMissingServerAndFreesNoServerObject) {
	const MissingServerCase &c = GetParam();
	WorldServers servers;
	Ref<World3D> world = Ref<World3D>::instantiate();
	world->get_space();
	Ref<Environment> env = Ref<Environment>::instantiate();
	world->set_environment(env);
	if (c.missing == 0) {
		WorldServers::drop(servers.rendering);
	} else if (c.missing == 1) {
		WorldServers::drop(servers.navigation_3d);
	} else {
		WorldServers::drop(servers.physics_3d);
	}
	servers.log.clear();
	ErrorCapture capture;
	world.unref();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, c.error);
	EXPECT_EQ(capture.reports[0].function, "~World3D");
	EXPECT_TRUE(servers.log.empty());
	EXPECT_EQ(env->get_reference_count(), 1) << "the environment is released even so";
}

const MissingServerCase missing_3d_cases[] = {
    {"Rendering", 0, "Parameter \"RenderingServer::get_singleton()\" is null.", false},
    {"Navigation", 1, "Parameter \"NavigationServer3D::get_singleton()\" is null.", false},
    {"Physics", 2, "Parameter \"PhysicsServer3D::get_singleton()\" is null.", false},
};

INSTANTIATE_TEST_SUITE_P(Servers, World3DMissingServerTest, testing::ValuesIn(missing_3d_cases), [](const auto &p_info) { return std::string(p_info.param.name); });

} // namespace test_worlds
