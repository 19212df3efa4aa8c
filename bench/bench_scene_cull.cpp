// The scene culler's camera pass over 100k instances, on one thread and on
// four workers, against a plain frustum loop over the same world boxes (one
// corner test per plane, visible indices collected into a vector).

#include "bench/bench_variant_setup.h"
#include "core/math/random_pcg.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/render_scene_buffers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int INSTANCES = 100000;

struct CullScene {
	WorkerThreadPool *pool = nullptr;
	RasterizerDummy *rasterizer = nullptr;
	RendererSceneCull *cull = nullptr;
	Ref<RenderSceneBuffers> buffers;
	RID mesh;
	RID scenario;
	RID camera;
	std::vector<AABB> boxes;
	Vector<Plane> planes;

	CullScene() {
		pool = memnew(WorkerThreadPool(true));
		pool->init(4);
		rasterizer = memnew(RasterizerDummy);
		RSG::mesh_storage = rasterizer->get_mesh_storage();
		RSG::utilities = rasterizer->get_utilities();
		cull = memnew(RendererSceneCull);
		cull->set_scene_render(rasterizer->get_scene());
		buffers = Ref<RenderSceneBuffers>(memnew(RenderSceneBuffers));
		mesh = rasterizer->get_mesh_storage()->mesh_allocate();
		rasterizer->get_mesh_storage()->mesh_initialize(mesh);

		scenario = cull->scenario_allocate();
		cull->scenario_initialize(scenario);
		camera = cull->camera_allocate();
		cull->camera_initialize(camera);
		cull->camera_set_perspective(camera, 70.0f, 0.1f, 400.0f);
		cull->camera_set_transform(camera, Transform3D(Basis::from_euler(Vector3(0.1f, 0.6f, 0.0f)), Vector3(0, 0, 0)));

		PCG32Generator rng(1234);
		for (int i = 0; i < INSTANCES; i++) {
			const Vector3 position(rng.randf_range(-500.0f, 500.0f), rng.randf_range(-500.0f, 500.0f), rng.randf_range(-500.0f, 500.0f));
			const Vector3 size(rng.randf_range(0.5f, 4.0f), rng.randf_range(0.5f, 4.0f), rng.randf_range(0.5f, 4.0f));
			RID instance = cull->instance_allocate();
			cull->instance_initialize(instance);
			cull->instance_set_base(instance, mesh);
			cull->instance_set_custom_aabb(instance, AABB(-size * 0.5f, size));
			cull->instance_set_transform(instance, Transform3D(Basis(), position));
			cull->instance_set_scenario(instance, scenario);
		}
		cull->update();
		for (int i = 0; i < INSTANCES; i++) {
			const RendererSceneCull::InstanceBounds &b = cull->scenario_get(scenario)->instance_aabbs[i];
			boxes.push_back(AABB(Vector3(b.bounds[0], b.bounds[1], b.bounds[2]), Vector3(b.bounds[3] - b.bounds[0], b.bounds[4] - b.bounds[1], b.bounds[5] - b.bounds[2])));
		}
		RendererSceneRender::CameraData data;
		cull->_camera_data_for(cull->camera_get(camera), Size2(1920, 1080), 0, data);
		planes = data.main_projection.get_projection_planes(data.main_transform);
	}
	// Left alive to the end of the program: tearing down 100k instances
	// measures nothing.
};

CullScene &scene() {
	static CullScene *s = new CullScene();
	return *s;
}

void BM_SceneCullOneThread(benchmark::State &state) {
	CullScene &s = scene();
	s.cull->set_thread_cull_threshold(1u << 30);
	for (auto _ : state) {
		s.cull->render_camera(s.buffers, s.camera, s.scenario, RID(), Size2(1920, 1080), 0, 0.0f, RID(), nullptr);
		benchmark::DoNotOptimize(s.cull->get_cull_result().geometry_instances.size());
	}
	state.counters["visible"] = double(s.cull->get_cull_result().geometry_instances.size());
}
BENCHMARK(BM_SceneCullOneThread)->Unit(benchmark::kMicrosecond);

void BM_SceneCullFourWorkers(benchmark::State &state) {
	CullScene &s = scene();
	s.cull->set_thread_cull_threshold(1000);
	for (auto _ : state) {
		s.cull->render_camera(s.buffers, s.camera, s.scenario, RID(), Size2(1920, 1080), 0, 0.0f, RID(), nullptr);
		benchmark::DoNotOptimize(s.cull->get_cull_result().geometry_instances.size());
	}
	state.counters["visible"] = double(s.cull->get_cull_result().geometry_instances.size());
}
BENCHMARK(BM_SceneCullFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BruteForceFrustumLoop(benchmark::State &state) {
	CullScene &s = scene();
	std::vector<int> visible;
	visible.reserve(INSTANCES);
	for (auto _ : state) {
		visible.clear();
		for (int i = 0; i < INSTANCES; i++) {
			const AABB &box = s.boxes[i];
			const Vector3 lo = box.position;
			const Vector3 hi = box.position + box.size;
			bool inside = true;
			for (const Plane &plane : s.planes) {
				const Vector3 corner(plane.normal.x > 0 ? lo.x : hi.x, plane.normal.y > 0 ? lo.y : hi.y, plane.normal.z > 0 ? lo.z : hi.z);
				if (plane.normal.dot(corner) - plane.d >= 0) {
					inside = false;
					break;
				}
			}
			if (inside) {
				visible.push_back(i);
			}
		}
		benchmark::DoNotOptimize(visible.data());
	}
	state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_BruteForceFrustumLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
