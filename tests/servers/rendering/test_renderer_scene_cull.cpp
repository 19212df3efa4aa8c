#include "servers/rendering/renderer_scene_cull.h"

#include "core/math/random_pcg.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/render_scene_buffers.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace test_renderer_scene_cull {

// The dummy renderer behind a scene culler, as the rendering server wires them.
class SceneCullFixture : public ::testing::Test {
public:
	RasterizerDummy *rasterizer = nullptr;
	RendererSceneCull *cull = nullptr;
	Ref<RenderSceneBuffers> buffers;
	RID mesh;
	std::vector<RID> created; // freed at teardown unless the test did

	void make_cull() {
		rasterizer = memnew(RasterizerDummy);
		RSG::mesh_storage = rasterizer->get_mesh_storage();
		RSG::utilities = rasterizer->get_utilities();
		cull = memnew(RendererSceneCull);
		cull->set_scene_render(rasterizer->get_scene());
		buffers = Ref<RenderSceneBuffers>(memnew(RenderSceneBuffers));
		mesh = rasterizer->get_mesh_storage()->mesh_allocate();
		rasterizer->get_mesh_storage()->mesh_initialize(mesh);
	}

	void SetUp() override { make_cull(); }

	void TearDown() override {
		buffers = Ref<RenderSceneBuffers>();
		if (cull) {
			// Instances first: a scenario's free detaches them anyway.
			for (auto it = created.rbegin(); it != created.rend(); ++it) {
				cull->free(*it);
			}
			memdelete(cull);
		}
		if (rasterizer) {
			rasterizer->get_utilities()->free(mesh);
			memdelete(rasterizer);
		}
		RSG::mesh_storage = nullptr;
		RSG::utilities = nullptr;
	}

	// One frame: the per-frame update, then the camera's pass.
	void render(RID p_camera, RID p_scenario, RID p_viewport, Size2 p_size) {
		cull->update();
		cull->render_camera(buffers, p_camera, p_scenario, p_viewport, p_size, 0, 0.0f, RID(), nullptr);
	}

	RID make_camera() {
		RID camera = cull->camera_allocate();
		cull->camera_initialize(camera);
		created.push_back(camera);
		return camera;
	}
	RID make_scenario() {
		RID scenario = cull->scenario_allocate();
		cull->scenario_initialize(scenario);
		created.push_back(scenario);
		return scenario;
	}
	RID make_instance(RID p_scenario, const AABB &p_box, const Transform3D &p_transform = Transform3D(), uint64_t p_object_id = 0) {
		RID instance = cull->instance_allocate();
		cull->instance_initialize(instance);
		cull->instance_set_base(instance, mesh);
		cull->instance_set_custom_aabb(instance, p_box);
		cull->instance_set_transform(instance, p_transform);
		cull->instance_attach_object_instance_id(instance, ObjectID(p_object_id));
		cull->instance_set_scenario(instance, p_scenario);
		created.push_back(instance);
		return instance;
	}

	// The instances whose geometry the last cull kept.
	std::set<const RenderGeometryInstance *> culled_set() const {
		std::set<const RenderGeometryInstance *> out;
		const PagedArray<RenderGeometryInstance *> &list = cull->get_cull_result().geometry_instances;
		for (uint64_t i = 0; i < list.size(); i++) {
			EXPECT_TRUE(out.insert(list[i]).second) << "an instance was listed twice";
		}
		return out;
	}
};

static std::vector<std::string> messages(const ErrorCapture &p_capture) {
	std::vector<std::string> out;
	for (const ErrorReport &r : p_capture.reports) {
		out.push_back(r.message.empty() ? r.error : r.message);
	}
	return out;
}

TEST_F(SceneCullFixture, NewCameraHasTheDefaultsAndReservedHandlesCount) {
	RID reserved = cull->camera_allocate();
	EXPECT_TRUE(cull->is_camera(reserved));
	cull->camera_initialize(reserved);
	const RendererSceneCull::Camera *camera = cull->camera_get(reserved);
	ASSERT_NE(camera, nullptr);
	EXPECT_EQ(camera->type, RendererSceneCull::Camera::PERSPECTIVE);
	EXPECT_FLOAT_EQ(camera->fov, 75.0f);
	EXPECT_FLOAT_EQ(camera->znear, 0.05f);
	EXPECT_FLOAT_EQ(camera->zfar, 4000.0f);
	EXPECT_EQ(camera->visible_layers, 0xFFFFFFFFu);
	EXPECT_FALSE(camera->vaspect);

	// A scaled basis is stored unscaled.
	cull->camera_set_transform(reserved, Transform3D(Basis().scaled(Vector3(2, 2, 2)), Vector3(1, 2, 3)));
	EXPECT_TRUE(camera->transform.basis.is_equal_approx(Basis()));
	EXPECT_EQ(camera->transform.origin, Vector3(1, 2, 3));

	EXPECT_TRUE(cull->free(reserved));
	EXPECT_FALSE(cull->is_camera(reserved));

	ErrorCapture capture;
	cull->camera_set_cull_mask(reserved, 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"camera\" is null.");
}

TEST_F(SceneCullFixture, ViewportVisibilityBitsAreHandedOutLowestFirst) {
	RID scenario = make_scenario();
	RendererSceneCull::Scenario *s = cull->scenario_get(scenario);
	for (uint64_t i = 0; i < 64; i++) {
		cull->scenario_add_viewport_visibility_mask(scenario, RID::from_uint64(1000 + i));
		EXPECT_EQ(s->viewport_visibility_masks[RID::from_uint64(1000 + i)], uint64_t(1) << i);
	}
	{
		ErrorCapture capture;
		cull->scenario_add_viewport_visibility_mask(scenario, RID::from_uint64(5000));
		EXPECT_EQ(messages(capture), std::vector<std::string>{"Only 64 viewports per scenario allowed when using visibility ranges."});
		EXPECT_EQ(s->viewport_visibility_masks[RID::from_uint64(5000)], uint64_t(1) << 63);
	}
	{
		ErrorCapture capture;
		cull->scenario_add_viewport_visibility_mask(scenario, RID::from_uint64(1003));
		EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"scenario->viewport_visibility_masks.has(p_viewport)\" is true."});
	}
	cull->scenario_remove_viewport_visibility_mask(scenario, RID::from_uint64(1003));
	cull->scenario_remove_viewport_visibility_mask(scenario, RID::from_uint64(424242)); // never had one
	cull->scenario_add_viewport_visibility_mask(scenario, RID::from_uint64(6000));
	EXPECT_EQ(s->viewport_visibility_masks[RID::from_uint64(6000)], uint64_t(1) << 3);
	EXPECT_TRUE(cull->free(scenario));
}

// Every record of the packed arrays points at an instance that knows its slot.
static void expect_arrays_consistent(RendererSceneCull::Scenario *p_scenario) {
	ASSERT_EQ(p_scenario->instance_data.size(), p_scenario->instance_aabbs.size());
	for (uint64_t i = 0; i < p_scenario->instance_data.size(); i++) {
		const RendererSceneCull::InstanceData &d = p_scenario->instance_data[i];
		ASSERT_NE(d.instance, nullptr);
		EXPECT_EQ(d.instance->array_index, int32_t(i));
		const AABB box = d.instance->transformed_aabb;
		EXPECT_EQ(p_scenario->instance_aabbs[i].bounds[0], box.position.x);
		EXPECT_EQ(p_scenario->instance_aabbs[i].bounds[5], box.position.z + box.size.z);
	}
}

TEST_F(SceneCullFixture, FreeingInstancesKeepsThePackedArraysParallel) {
	RID scenario = make_scenario();
	std::vector<RID> instances;
	for (int i = 0; i < 10; i++) {
		instances.push_back(make_instance(scenario, AABB(Vector3(i, 0, 0), Vector3(1, 1, 1))));
	}
	cull->update_dirty_instances();
	RendererSceneCull::Scenario *s = cull->scenario_get(scenario);
	EXPECT_EQ(s->instance_data.size(), 10u);
	for (int i : {3, 0, 9, 5}) {
		EXPECT_TRUE(cull->free(instances[i]));
		expect_arrays_consistent(s);
	}
	EXPECT_EQ(s->instance_data.size(), 6u);

	// Hidden, or a degenerate basis: never placed.
	RID hidden = make_instance(scenario, AABB(Vector3(), Vector3(1, 1, 1)));
	cull->instance_set_visible(hidden, false);
	RID flat = make_instance(scenario, AABB(Vector3(), Vector3(1, 1, 1)), Transform3D(Basis().scaled(Vector3(0, 1, 1)), Vector3()));
	cull->update_dirty_instances();
	EXPECT_EQ(cull->instance_get(hidden)->array_index, -1);
	EXPECT_EQ(cull->instance_get(flat)->array_index, -1);

	// Freeing the scenario detaches what is left; the instances live on.
	EXPECT_TRUE(cull->free(scenario));
	EXPECT_EQ(cull->instance_get(instances[1])->scenario, nullptr);
	for (int i : {1, 2, 4, 6, 7, 8}) {
		EXPECT_TRUE(cull->free(instances[i]));
	}
	EXPECT_TRUE(cull->free(hidden));
	EXPECT_TRUE(cull->free(flat));
	EXPECT_EQ(cull->get_instance_count(), 0u);
	EXPECT_EQ(rasterizer->get_scene()->get_live_instance_count(), 0u);
}

TEST_F(SceneCullFixture, FreeAnswersForNullAndForeignHandles) {
	EXPECT_TRUE(cull->free(RID()));
	EXPECT_FALSE(cull->free(RID::from_uint64(0x7777777700000001ull)));
}

TEST_F(SceneCullFixture, TeardownReportsNoLeakWhenEverythingWasFreed) {
	RID scenario = make_scenario();
	RID camera = make_camera();
	RID instance = make_instance(scenario, AABB(Vector3(), Vector3(1, 1, 1)));
	render(camera, scenario, RID(), Size2(64, 64));
	EXPECT_TRUE(cull->free(instance));
	EXPECT_TRUE(cull->free(camera));
	EXPECT_TRUE(cull->free(scenario));

	PrintLineCapture lines;
	ErrorCapture capture;
	memdelete(cull);
	cull = nullptr;
	for (const PrintLineCapture::Line &line : lines.lines) {
		EXPECT_EQ(line.text.find("leaked at exit"), std::string::npos) << line.text;
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(SceneCullFixture, TeardownNamesLeakedInstances) {
	RID scenario = make_scenario();
	RID leaked = make_instance(scenario, AABB(Vector3(), Vector3(1, 1, 1)));
	cull->update_dirty_instances();
	RenderGeometryInstance *geometry = static_cast<RendererSceneCull::InstanceGeometryData *>(cull->instance_get(leaked)->base_data)->geometry_instance;
	PrintLineCapture lines;
	memdelete(cull);
	cull = nullptr;
	rasterizer->get_scene()->geometry_instance_free(geometry);
	bool instance_leak = false;
	for (const PrintLineCapture::Line &line : lines.lines) {
		instance_leak = instance_leak || line.text.find("RID allocations of type 'Instance' were leaked at exit.") != std::string::npos;
	}
	EXPECT_TRUE(instance_leak);
}

// Visible when no frustum plane has the whole box on its outer side.
static bool brute_force_visible(const AABB &p_box, const Vector<Plane> &p_planes) {
	const Vector3 lo = p_box.position;
	const Vector3 hi = p_box.position + p_box.size;
	for (const Plane &plane : p_planes) {
		bool all_outside = true;
		for (int c = 0; c < 8 && all_outside; c++) {
			const Vector3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
			all_outside = plane.normal.dot(corner) - plane.d >= 0;
		}
		if (all_outside) {
			return false;
		}
	}
	return true;
}

// Random boxes around a camera, culled by the pass and by brute force.
struct RandomScene {
	RID scenario;
	RID camera;
	std::vector<RID> instances;
};

static RandomScene build_random_scene(SceneCullFixture &p_fixture, RendererSceneCull *p_cull, int p_count, uint64_t p_seed, RID (SceneCullFixture::*p_make)(RID, const AABB &, const Transform3D &, uint64_t)) {
	RandomScene scene;
	scene.scenario = p_fixture.make_scenario();
	scene.camera = p_fixture.make_camera();
	p_cull->camera_set_perspective(scene.camera, 70.0f, 0.1f, 200.0f);
	p_cull->camera_set_transform(scene.camera, Transform3D(Basis::from_euler(Vector3(0.2f, 0.7f, 0.0f)), Vector3(3, 1, -2)));
	p_cull->camera_set_cull_mask(scene.camera, 0x5);

	PCG32Generator rng(p_seed);
	for (int i = 0; i < p_count; i++) {
		const Vector3 position(rng.randf_range(-150.0f, 150.0f), rng.randf_range(-150.0f, 150.0f), rng.randf_range(-150.0f, 150.0f));
		const Vector3 size(rng.randf_range(0.1f, 6.0f), rng.randf_range(0.1f, 6.0f), rng.randf_range(0.1f, 6.0f));
		const Transform3D xform(Basis::from_euler(Vector3(rng.randf(), rng.randf(), rng.randf())), position);
		RID instance = (p_fixture.*p_make)(scene.scenario, AABB(-size * 0.5f, size), xform, uint64_t(i + 1));
		p_cull->instance_set_layer_mask(instance, 1u << (rng.randi() % 4));
		if (i % 97 == 0) {
			// Outside the frustum or on a hidden layer, still drawn.
			p_cull->instance_set_ignore_culling(instance, true);
		}
		scene.instances.push_back(instance);
	}
	return scene;
}

static std::set<const RenderGeometryInstance *> brute_force_set(RendererSceneCull *p_cull, const RandomScene &p_scene) {
	RendererSceneRender::CameraData camera_data;
	p_cull->_camera_data_for(p_cull->camera_get(p_scene.camera), Size2(160, 90), 0, camera_data);
	const Vector<Plane> planes = camera_data.main_projection.get_projection_planes(camera_data.main_transform);
	std::set<const RenderGeometryInstance *> expected;
	for (const RID &rid : p_scene.instances) {
		const RendererSceneCull::Instance *instance = p_cull->instance_get(rid);
		const bool layered = (instance->layer_mask & 0x5) != 0;
		if ((layered && brute_force_visible(instance->transformed_aabb, planes)) || instance->ignore_all_culling) {
			expected.insert(static_cast<RendererSceneCull::InstanceGeometryData *>(instance->base_data)->geometry_instance);
		}
	}
	return expected;
}

TEST_F(SceneCullFixture, CullMatchesBruteForceOnOneThread) {
	RandomScene scene = build_random_scene(*this, cull, 3000, 7, &SceneCullFixture::make_instance);
	cull->set_thread_cull_threshold(1000000);
	render(scene.camera, scene.scenario, RID(), Size2(160, 90));
	const std::set<const RenderGeometryInstance *> expected = brute_force_set(cull, scene);
	EXPECT_GT(expected.size(), 20u);
	EXPECT_LT(expected.size(), 3000u);
	EXPECT_EQ(culled_set(), expected);
	EXPECT_EQ(rasterizer->get_scene()->get_last_instance_count(), expected.size());

	// An instance straight ahead of the camera is seen.
	const RendererSceneCull::Camera *camera = cull->camera_get(scene.camera);
	const Vector3 ahead = camera->transform.xform(Vector3(0, 0, -10));
	RID front = make_instance(scene.scenario, AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)), Transform3D(Basis(), ahead));
	render(scene.camera, scene.scenario, RID(), Size2(160, 90));
	const RendererSceneCull::Instance *front_instance = cull->instance_get(front);
	EXPECT_EQ(culled_set().count(static_cast<RendererSceneCull::InstanceGeometryData *>(front_instance->base_data)->geometry_instance), 1u);
}

class SceneCullPoolFixture : public SceneCullFixture {
protected:
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		// The culler sizes its per-thread results from the pool it finds.
		pool = memnew(WorkerThreadPool(true));
		pool->init(4);
		make_cull();
	}
	void TearDown() override {
		SceneCullFixture::TearDown();
		memdelete(pool);
	}
};

TEST_F(SceneCullPoolFixture, ThreadedCullFindsTheSameSetAsOneThread) {
	RandomScene scene = build_random_scene(*this, cull, 5000, 11, &SceneCullFixture::make_instance);
	cull->set_thread_cull_threshold(1000000);
	render(scene.camera, scene.scenario, RID(), Size2(160, 90));
	const std::set<const RenderGeometryInstance *> single = culled_set();

	cull->set_thread_cull_threshold(64);
	EXPECT_EQ(cull->get_thread_cull_threshold(), 64u);
	render(scene.camera, scene.scenario, RID(), Size2(160, 90));
	const std::set<const RenderGeometryInstance *> threaded = culled_set();
	EXPECT_EQ(threaded, single);
	EXPECT_EQ(threaded, brute_force_set(cull, scene));

	// Never below the number of workers.
	cull->set_thread_cull_threshold(1);
	EXPECT_EQ(cull->get_thread_cull_threshold(), 4u);
}

TEST_F(SceneCullFixture, RegionQueriesReportObjectIdsOfTouchedBoxes) {
	RID scenario = make_scenario();
	make_instance(scenario, AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), Transform3D(), 11);
	make_instance(scenario, AABB(Vector3(5, 0, 0), Vector3(1, 1, 1)), Transform3D(), 12);
	make_instance(scenario, AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), Transform3D(), 0); // no object: never reported

	const struct {
		AABB box;
		std::vector<uint64_t> ids;
	} box_cases[] = {
	    {AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)), {11}}, // only touches the first box
	    {AABB(Vector3(-1, -1, -1), Vector3(10, 3, 3)), {11, 12}},
	    {AABB(Vector3(2, 2, 2), Vector3(1, 1, 1)), {}},
	};
	for (const auto &c : box_cases) {
		std::vector<uint64_t> got;
		for (const ObjectID &id : to_std(cull->instances_cull_aabb(c.box, scenario))) {
			got.push_back(uint64_t(id));
		}
		std::sort(got.begin(), got.end());
		EXPECT_EQ(got, c.ids) << c.box.position.x;
	}

	EXPECT_EQ(cull->instances_cull_ray(Vector3(-5, 0.5f, 0.5f), Vector3(20, 0.5f, 0.5f), scenario).size(), 2);
	// A zero-length segment inside a box finds it; on a face it does not.
	EXPECT_EQ(cull->instances_cull_ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f), scenario).size(), 1);
	EXPECT_EQ(cull->instances_cull_ray(Vector3(0, 0.5f, 0.5f), Vector3(0, 0.5f, 0.5f), scenario).size(), 0);

	Vector<Plane> half_space;
	half_space.push_back(Plane(Vector3(1, 0, 0), 3)); // x <= 3
	half_space.push_back(Plane(Vector3(-1, 0, 0), 10));
	half_space.push_back(Plane(Vector3(0, 1, 0), 10));
	half_space.push_back(Plane(Vector3(0, -1, 0), 10));
	half_space.push_back(Plane(Vector3(0, 0, 1), 10));
	half_space.push_back(Plane(Vector3(0, 0, -1), 10));
	const Vector<ObjectID> convex = cull->instances_cull_convex(half_space, scenario);
	ASSERT_EQ(convex.size(), 1);
	EXPECT_EQ(uint64_t(convex[0]), 11u);
	EXPECT_TRUE(cull->instances_cull_convex(Vector<Plane>(), scenario).is_empty());

	ErrorCapture capture;
	EXPECT_TRUE(cull->instances_cull_aabb(AABB(), RID()).is_empty());
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Parameter \"scenario\" is null."});
}

TEST_F(SceneCullFixture, JitterTableGrowsWithHaltonPoints) {
	RID camera = make_camera();
	RendererSceneRender::CameraData data;
	cull->_camera_data_for(cull->camera_get(camera), Size2(100, 50), 4, data);
	const Vector2 first[4] = {cull->get_taa_jitter_array()[0], cull->get_taa_jitter_array()[1], cull->get_taa_jitter_array()[2], cull->get_taa_jitter_array()[3]};
	EXPECT_EQ(first[0], Vector2(-1, -1));
	EXPECT_FLOAT_EQ(first[1].x, 0.0f);
	EXPECT_FLOAT_EQ(first[1].y, -1.0f / 3.0f);
	cull->_camera_data_for(cull->camera_get(camera), Size2(100, 50), 8, data);
	ASSERT_EQ(cull->get_taa_jitter_array().size(), 8u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(cull->get_taa_jitter_array()[i], first[i]);
	}
	// Point 5: H2 = 0.625, H3 = 0.777...
	EXPECT_FLOAT_EQ(cull->get_taa_jitter_array()[5].x, 0.25f);
	EXPECT_FLOAT_EQ(cull->get_taa_jitter_array()[5].y, 2.0f * (7.0f / 9.0f) - 1.0f);

	cull->_camera_data_for(cull->camera_get(camera), Size2(100, 50), 0, data);
	EXPECT_EQ(data.taa_jitter, Vector2());
	EXPECT_EQ(data.taa_frame_count, 0.0f);
}

TEST_F(SceneCullFixture, ProjectionsFollowTheCameraType) {
	RID camera = make_camera();
	RendererSceneRender::CameraData data;

	cull->camera_set_perspective(camera, 90.0f, 0.1f, 100.0f);
	cull->camera_set_use_vertical_aspect(camera, true);
	cull->_camera_data_for(cull->camera_get(camera), Size2(200, 100), 0, data);
	// 90 degrees across an aspect of 2: 2 atan(0.5) = 53.13 degrees tall.
	EXPECT_NEAR(data.main_projection.columns[1][1], 2.0f, 1e-5f);
	EXPECT_NEAR(data.main_projection.columns[0][0], 1.0f, 1e-5f);

	cull->camera_set_frustum(camera, 1.0f, Vector2(), 1.0f, 1.0f);
	ErrorCapture capture;
	cull->_camera_data_for(cull->camera_get(camera), Size2(100, 100), 0, data);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"p_far <= p_near\" is true."});
	EXPECT_TRUE(data.is_frustum);
	EXPECT_EQ(data.main_projection, Projection());
}

TEST_F(SceneCullFixture, EnvironmentFallsBackFromCameraToScenario) {
	RID scenario = make_scenario();
	RID camera = make_camera();
	RID env = cull->environment_allocate();
	cull->environment_initialize(env);
	RID fallback = cull->environment_allocate();
	cull->environment_initialize(fallback);

	cull->scenario_set_fallback_environment(scenario, fallback);
	render(camera, scenario, RID(), Size2(8, 8));
	EXPECT_EQ(rasterizer->get_scene()->get_last_environment(), fallback);

	cull->scenario_set_environment(scenario, env);
	render(camera, scenario, RID(), Size2(8, 8));
	EXPECT_EQ(rasterizer->get_scene()->get_last_environment(), env);
	EXPECT_EQ(cull->scenario_get_environment(scenario), env);

	// A freed environment is no longer chosen.
	EXPECT_TRUE(cull->free(env));
	render(camera, scenario, RID(), Size2(8, 8));
	EXPECT_EQ(rasterizer->get_scene()->get_last_environment(), fallback);

	EXPECT_TRUE(cull->free(fallback));
	EXPECT_TRUE(cull->free(camera));
	EXPECT_TRUE(cull->free(scenario));
}

TEST_F(SceneCullFixture, VisibilityRangeHidesFarInstancesWithHysteresis) {
	RID scenario = make_scenario();
	RID camera = make_camera();
	RID instance = make_instance(scenario, AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)), Transform3D(Basis(), Vector3(0, 0, -20)));
	cull->instance_geometry_set_visibility_range(instance, 0.0f, 10.0f, 0.0f, 2.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);

	const struct {
		float camera_z;
		bool seen;
	} steps[] = {
	    {-1.0f, false}, // 19 away: past the range
	    {-9.0f, false}, // 11 away: inside the range but not past the margin yet
	    {-13.0f, true}, // 7 away: well inside
	    {-9.0f, true},  // 11 away: kept by the margin
	    {-6.0f, false}, // 14 away: past range + margin
	};
	for (const auto &step : steps) {
		cull->camera_set_transform(camera, Transform3D(Basis(), Vector3(0, 0, step.camera_z)));
		render(camera, scenario, RID::from_uint64(77), Size2(8, 8));
		EXPECT_EQ(rasterizer->get_scene()->get_last_instance_count(), step.seen ? 1u : 0u) << step.camera_z;
	}
}

TEST_F(SceneCullFixture, VisibilityParentHidesChildrenWhileItIsShown) {
	RID scenario = make_scenario();
	RID camera = make_camera();
	// The parent shows from far away; its children only up close.
	RID parent = make_instance(scenario, AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)), Transform3D(Basis(), Vector3(0, 0, -20)));
	RID child = make_instance(scenario, AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)), Transform3D(Basis(), Vector3(0, 0, -20)));
	cull->instance_geometry_set_visibility_range(parent, 10.0f, 0.0f, 0.0f, 0.0f, RenderingServer::VISIBILITY_RANGE_FADE_DISABLED);
	cull->instance_set_visibility_parent(child, parent);
	cull->update_dirty_instances();
	EXPECT_EQ(cull->instance_get(parent)->visibility_dependencies_depth, 1u);

	render(camera, scenario, RID::from_uint64(77), Size2(8, 8));
	EXPECT_EQ(rasterizer->get_scene()->get_last_instance_count(), 1u); // the parent only

	cull->camera_set_transform(camera, Transform3D(Basis(), Vector3(0, 0, -15)));
	render(camera, scenario, RID::from_uint64(77), Size2(8, 8));
	const std::set<const RenderGeometryInstance *> seen = culled_set();
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(*seen.begin(), static_cast<RendererSceneCull::InstanceGeometryData *>(cull->instance_get(child)->base_data)->geometry_instance);

	// A loop of parents is refused.
	ErrorCapture capture;
	cull->instance_set_visibility_parent(parent, child);
	EXPECT_EQ(messages(capture), std::vector<std::string>{"Visibility parent would form a loop."});
	EXPECT_EQ(cull->instance_get(parent)->visibility_parent, nullptr);
}

TEST_F(SceneCullFixture, SurfaceOverrideMaterialsGrowForMeshes) {
	RID scenario = make_scenario();
	RID instance = make_instance(scenario, AABB(Vector3(), Vector3(1, 1, 1)));
	cull->instance_set_surface_override_material(instance, 5, RID());
	EXPECT_EQ(cull->instance_get(instance)->materials.size(), 6);

	ErrorCapture capture;
	cull->instance_set_surface_override_material(RID::from_uint64(12345), 0, RID());
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Parameter \"instance\" is null."});
}

TEST_F(SceneCullFixture, MovingAnInstanceKeepsExactBoundsAndASnappedIndexBox) {
	RID scenario = make_scenario();
	RID instance = make_instance(scenario, AABB(Vector3(), Vector3(1, 1, 1)), Transform3D(Basis(), Vector3(0.3f, 0, 0)));
	cull->update_dirty_instances();
	cull->instance_set_transform(instance, Transform3D(Basis(), Vector3(0.5f, 0, 0)));
	cull->update_dirty_instances();
	RendererSceneCull::Scenario *s = cull->scenario_get(scenario);
	EXPECT_FLOAT_EQ(s->instance_aabbs[0].bounds[0], 0.5f);
	EXPECT_FLOAT_EQ(s->instance_aabbs[0].bounds[3], 1.5f);
	// The index box is snapped to a grid of 1 (union size 1.2 -> 2 / 2), so
	// a query just past the exact box still finds it.
	EXPECT_EQ(cull->instances_cull_aabb(AABB(Vector3(1.8f, 0.2f, 0.2f), Vector3(0.1f, 0.1f, 0.1f)), scenario).size(), 0);
	cull->instance_attach_object_instance_id(instance, ObjectID(uint64_t(5)));
	EXPECT_EQ(cull->instances_cull_aabb(AABB(Vector3(1.8f, 0.2f, 0.2f), Vector3(0.1f, 0.1f, 0.1f)), scenario).size(), 1);
}

} // namespace test_renderer_scene_cull
