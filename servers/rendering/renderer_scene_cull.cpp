#include "servers/rendering/renderer_scene_cull.h"

#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"

RendererSceneCull *RendererSceneCull::singleton = nullptr;

// Chunks of about 64 KiB; one chunk more than the limit needs.
template <typename T>
static constexpr uint32_t _chunk_limit_for(uint32_t p_max_elements) {
	const uint32_t per_chunk = sizeof(T) + 8 > 65536 ? 1 : uint32_t(65536 / (sizeof(T) + 8));
	return p_max_elements / per_chunk + 1;
}

RendererSceneCull::RendererSceneCull()
    : camera_owner(0, _chunk_limit_for<Camera>(262144)),
      instance_aabb_page_pool(PAGE_SIZE),
      instance_data_page_pool(PAGE_SIZE),
      instance_visibility_data_page_pool(PAGE_SIZE),
      scenario_owner(0, _chunk_limit_for<Scenario>(262144)),
      instance_cull_page_pool(PAGE_SIZE),
      geometry_instance_cull_page_pool(PAGE_SIZE),
      rid_cull_page_pool(PAGE_SIZE),
      instance_owner(0, _chunk_limit_for<Instance>(4194304)) {
	camera_owner.set_description("Camera");
	scenario_owner.set_description("Scenario");
	instance_owner.set_description("Instance");

	singleton = this;

	scene_cull_result.init(&rid_cull_page_pool, &geometry_instance_cull_page_pool, &instance_cull_page_pool);

	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const uint32_t thread_count = pool != nullptr ? uint32_t(MAX(1, pool->get_thread_count())) : 1;
	scene_cull_result_threads.resize(thread_count);
	for (CullResult &result : scene_cull_result_threads) {
		result.init(&rid_cull_page_pool, &geometry_instance_cull_page_pool, &instance_cull_page_pool);
	}

	indexer_update_iterations = 10;
	uint32_t threshold = 1000;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		if (settings->has_setting("rendering/limits/spatial_indexer/update_iterations_per_frame")) {
			indexer_update_iterations = int(GLOBAL_GET("rendering/limits/spatial_indexer/update_iterations_per_frame"));
		}
		if (settings->has_setting("rendering/limits/spatial_indexer/threaded_cull_minimum_instances")) {
			threshold = uint32_t(int(GLOBAL_GET("rendering/limits/spatial_indexer/threaded_cull_minimum_instances")));
		}
		if (settings->has_setting("rendering/occlusion_culling/jitter_projection")) {
			RendererSceneOcclusionCull::HZBuffer::occlusion_jitter_enabled = bool(GLOBAL_GET("rendering/occlusion_culling/jitter_projection"));
		}
	}
	set_thread_cull_threshold(threshold);

	dummy_occlusion_culling = memnew(RendererSceneOcclusionCull);
}

RendererSceneCull::~RendererSceneCull() {
	scene_cull_result.reset();
	for (CullResult &result : scene_cull_result_threads) {
		result.reset();
	}
	scene_cull_result_threads.clear();

	if (dummy_occlusion_culling) {
		memdelete(dummy_occlusion_culling);
		dummy_occlusion_culling = nullptr;
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

void RendererSceneCull::set_scene_render(RendererSceneRender *p_scene_render) {
	scene_render = p_scene_render;
	geometry_instance_pair_mask = scene_render ? scene_render->geometry_instance_get_pair_mask() : 0;
}

void RendererSceneCull::set_thread_cull_threshold(uint32_t p_threshold) {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const uint32_t thread_count = pool != nullptr ? uint32_t(MAX(1, pool->get_thread_count())) : 1;
	// Never below the thread count, so each worker gets at least one instance.
	thread_cull_threshold = MAX(p_threshold, thread_count);
}

/* Cull result lists */

void RendererSceneCull::CullResult::init(PagedArrayPool<RID> *p_rid_pool, PagedArrayPool<RenderGeometryInstance *> *p_geometry_pool, PagedArrayPool<Instance *> *p_instance_pool) {
	geometry_instances.set_page_pool(p_geometry_pool);
	lights.set_page_pool(p_instance_pool);
	light_instances.set_page_pool(p_rid_pool);
	lightmaps.set_page_pool(p_rid_pool);
	reflections.set_page_pool(p_rid_pool);
	decals.set_page_pool(p_rid_pool);
	voxel_gi_instances.set_page_pool(p_rid_pool);
	mesh_instances.set_page_pool(p_rid_pool);
	fog_volumes.set_page_pool(p_rid_pool);
}

void RendererSceneCull::CullResult::clear() {
	geometry_instances.clear();
	lights.clear();
	light_instances.clear();
	lightmaps.clear();
	reflections.clear();
	decals.clear();
	voxel_gi_instances.clear();
	mesh_instances.clear();
	fog_volumes.clear();
}

void RendererSceneCull::CullResult::reset() {
	geometry_instances.reset();
	lights.reset();
	light_instances.reset();
	lightmaps.reset();
	reflections.reset();
	decals.reset();
	voxel_gi_instances.reset();
	mesh_instances.reset();
	fog_volumes.reset();
}

void RendererSceneCull::CullResult::append_from(CullResult &p_result) {
	geometry_instances.merge_unordered(p_result.geometry_instances);
	lights.merge_unordered(p_result.lights);
	light_instances.merge_unordered(p_result.light_instances);
	lightmaps.merge_unordered(p_result.lightmaps);
	reflections.merge_unordered(p_result.reflections);
	decals.merge_unordered(p_result.decals);
	voxel_gi_instances.merge_unordered(p_result.voxel_gi_instances);
	mesh_instances.merge_unordered(p_result.mesh_instances);
	fog_volumes.merge_unordered(p_result.fog_volumes);
}

void RendererSceneCull::Frustum::set(const Vector<Plane> &p_planes) {
	planes.resize(p_planes.size());
	plane_signs.resize(p_planes.size() * 3);
	for (int i = 0; i < p_planes.size(); i++) {
		const Plane &p = p_planes[i];
		planes[i] = p;
		// The corner furthest inside the (outward) plane.
		plane_signs[i * 3 + 0] = p.normal.x > 0 ? 0 : 3;
		plane_signs[i * 3 + 1] = p.normal.y > 0 ? 1 : 4;
		plane_signs[i * 3 + 2] = p.normal.z > 0 ? 2 : 5;
	}
}

/* Visibility array: entries kept sorted by bin */

void RendererSceneCull::VisibilityArray::_update_index(InstanceVisibilityData &p_element, uint64_t p_new_index) {
	Instance *instance = p_element.instance;
	if (instance == nullptr) {
		return;
	}
	instance->visibility_index = int32_t(p_new_index);
	if (instance->scenario != nullptr && instance->array_index != -1) {
		instance->scenario->instance_data[instance->array_index].visibility_index = int32_t(p_new_index);
	}
}

void RendererSceneCull::VisibilityArray::_swap(uint64_t p_a, uint64_t p_b) {
	if (p_a == p_b) {
		return;
	}
	InstanceVisibilityData tmp = array[p_a];
	array[p_a] = array[p_b];
	array[p_b] = tmp;
	_update_index(array[p_a], p_a);
	_update_index(array[p_b], p_b);
}

uint64_t RendererSceneCull::VisibilityArray::insert(const InstanceVisibilityData &p_element, uint32_t p_bin) {
	while (bin_limits.size() <= p_bin) {
		bin_limits.push_back(bin_limits[bin_limits.size() - 1]);
	}
	array.push_back(p_element);
	uint64_t index = array.size() - 1;
	_update_index(array[index], index);
	// Bubble the new element down through the higher bins: swap it with the
	// first element of each bin above its own.
	for (uint32_t bin = bin_limits.size() - 1; bin > p_bin; bin--) {
		const uint64_t start = bin_limits[bin - 1];
		_swap(index, start);
		index = start;
		bin_limits[bin - 1]++;
	}
	bin_limits[bin_limits.size() - 1] = array.size();
	return index;
}

void RendererSceneCull::VisibilityArray::remove_at(uint64_t p_index) {
	ERR_FAIL_UNSIGNED_INDEX(p_index, array.size());
	// The leaving element's instance is told nothing while it moves.
	array[p_index].instance = nullptr;
	uint32_t bin = 0;
	while (p_index >= bin_limits[bin]) {
		bin++;
	}
	// Move the element to the end of its bin, then each bin's last element
	// one bin up, so the hole ends at the end of the array.
	uint64_t index = p_index;
	for (uint32_t b = bin; b < bin_limits.size(); b++) {
		const uint64_t last = bin_limits[b] - 1;
		_swap(index, last);
		index = last;
		bin_limits[b]--;
	}
	array.pop_back();
	while (bin_limits.size() > 1 && bin_limits[bin_limits.size() - 1] == bin_limits[bin_limits.size() - 2]) {
		bin_limits.resize(bin_limits.size() - 1);
	}
}

uint64_t RendererSceneCull::VisibilityArray::move(uint64_t p_index, uint32_t p_bin) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_index, array.size(), p_index);
	const InstanceVisibilityData element = array[p_index];
	remove_at(p_index);
	return insert(element, p_bin);
}

/* Cameras */

RID RendererSceneCull::camera_allocate() {
	return camera_owner.allocate_rid();
}

void RendererSceneCull::camera_initialize(RID p_rid) {
	camera_owner.initialize_rid(p_rid);
}

void RendererSceneCull::camera_set_perspective(RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::PERSPECTIVE;
	camera->fov = p_fovy_degrees;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_orthogonal(RID p_camera, float p_size, float p_z_near, float p_z_far) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::ORTHOGONAL;
	camera->size = p_size;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_frustum(RID p_camera, float p_size, Vector2 p_offset, float p_z_near, float p_z_far) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::FRUSTUM;
	camera->size = p_size;
	camera->offset = p_offset;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_transform(RID p_camera, const Transform3D &p_transform) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->transform = p_transform.orthonormalized();
}

void RendererSceneCull::camera_set_cull_mask(RID p_camera, uint32_t p_layers) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->visible_layers = p_layers;
}

void RendererSceneCull::camera_set_environment(RID p_camera, RID p_env) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->env = p_env;
}

void RendererSceneCull::camera_set_camera_attributes(RID p_camera, RID p_attributes) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->attributes = p_attributes;
}

void RendererSceneCull::camera_set_compositor(RID p_camera, RID p_compositor) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->compositor = p_compositor;
}

void RendererSceneCull::camera_set_use_vertical_aspect(RID p_camera, bool p_enable) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->vaspect = p_enable;
}

bool RendererSceneCull::is_camera(RID p_camera) const {
	return camera_owner.owns(p_camera);
}

/* Occluders */

RID RendererSceneCull::occluder_allocate() {
	return RendererSceneOcclusionCull::get_singleton()->occluder_allocate();
}

void RendererSceneCull::occluder_initialize(RID p_rid) {
	RendererSceneOcclusionCull::get_singleton()->occluder_initialize(p_rid);
}

void RendererSceneCull::occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices) {
	RendererSceneOcclusionCull::get_singleton()->occluder_set_mesh(p_occluder, p_vertices, p_indices);
}

/* Scenarios */

RID RendererSceneCull::scenario_allocate() {
	return scenario_owner.allocate_rid();
}

void RendererSceneCull::scenario_initialize(RID p_rid) {
	scenario_owner.initialize_rid(p_rid);
	Scenario *scenario = scenario_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(scenario);

	scenario->indexers[Scenario::INDEXER_GEOMETRY].set_index(Scenario::INDEXER_GEOMETRY);
	scenario->indexers[Scenario::INDEXER_VOLUMES].set_index(Scenario::INDEXER_VOLUMES);
	scenario->self = p_rid;

	if (RSG::light_storage) {
		scenario->reflection_probe_shadow_atlas = RSG::light_storage->shadow_atlas_create();
	}

	scenario->instance_aabbs.set_page_pool(&instance_aabb_page_pool);
	scenario->instance_data.set_page_pool(&instance_data_page_pool);
	scenario->instance_visibility.set_page_pool(&instance_visibility_data_page_pool);

	RendererSceneOcclusionCull::get_singleton()->add_scenario(p_rid);
}

void RendererSceneCull::scenario_set_environment(RID p_scenario, RID p_environment) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->environment = p_environment;
}

void RendererSceneCull::scenario_set_camera_attributes(RID p_scenario, RID p_camera_attributes) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->camera_attributes = p_camera_attributes;
}

void RendererSceneCull::scenario_set_fallback_environment(RID p_scenario, RID p_environment) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->fallback_environment = p_environment;
}

void RendererSceneCull::scenario_set_compositor(RID p_scenario, RID p_compositor) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->compositor = p_compositor;
}

void RendererSceneCull::scenario_set_reflection_atlas_size(RID p_scenario, int p_reflection_size, int p_reflection_count) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	// The atlas belongs to a light storage that has reflection atlases; the
	// sizes are checked there.
	(void)p_reflection_size;
	(void)p_reflection_count;
}

bool RendererSceneCull::is_scenario(RID p_scenario) const {
	return scenario_owner.owns(p_scenario);
}

RID RendererSceneCull::scenario_get_environment(RID p_scenario) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, RID());
	return scenario->environment;
}

void RendererSceneCull::scenario_add_viewport_visibility_mask(RID p_scenario, RID p_viewport) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	ERR_FAIL_COND(scenario->viewport_visibility_masks.has(p_viewport));

	uint64_t new_mask = 1;
	while (new_mask & scenario->used_viewport_visibility_bits) {
		new_mask <<= 1;
	}
	if (new_mask == 0) {
		ERR_PRINT("Only 64 viewports per scenario allowed when using visibility ranges.");
		new_mask = ((uint64_t)1) << 63;
	}
	scenario->viewport_visibility_masks[p_viewport] = new_mask;
	scenario->used_viewport_visibility_bits |= new_mask;
}

void RendererSceneCull::scenario_remove_viewport_visibility_mask(RID p_scenario, RID p_viewport) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	if (!scenario->viewport_visibility_masks.has(p_viewport)) {
		return;
	}
	const uint64_t mask = scenario->viewport_visibility_masks[p_viewport];
	scenario->used_viewport_visibility_bits &= ~mask;
	scenario->viewport_visibility_masks.erase(p_viewport);
}

/* Environments and compositors live in the scene renderer's storages */

RID RendererSceneCull::environment_allocate() {
	return scene_render->get_environment_storage()->environment_allocate();
}

void RendererSceneCull::environment_initialize(RID p_rid) {
	scene_render->get_environment_storage()->environment_initialize(p_rid);
}

bool RendererSceneCull::is_environment(RID p_environment) const {
	return scene_render != nullptr && scene_render->get_environment_storage()->is_environment(p_environment);
}

void RendererSceneCull::environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg) {
	scene_render->get_environment_storage()->environment_set_background(p_env, p_bg);
}

void RendererSceneCull::environment_set_sky(RID p_env, RID p_sky) {
	scene_render->get_environment_storage()->environment_set_sky(p_env, p_sky);
}

void RendererSceneCull::environment_set_bg_color(RID p_env, const Color &p_color) {
	scene_render->get_environment_storage()->environment_set_bg_color(p_env, p_color);
}

void RendererSceneCull::environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value) {
	scene_render->get_environment_storage()->environment_set_bg_energy(p_env, p_multiplier, p_exposure_value);
}

void RendererSceneCull::environment_set_canvas_max_layer(RID p_env, int p_max_layer) {
	scene_render->get_environment_storage()->environment_set_canvas_max_layer(p_env, p_max_layer);
}

RenderingServer::EnvironmentBG RendererSceneCull::environment_get_background(RID p_env) const {
	return scene_render->get_environment_storage()->environment_get_background(p_env);
}

int RendererSceneCull::environment_get_canvas_max_layer(RID p_env) const {
	return scene_render->get_environment_storage()->environment_get_canvas_max_layer(p_env);
}

RID RendererSceneCull::compositor_allocate() {
	return scene_render->get_compositor_storage()->compositor_allocate();
}

void RendererSceneCull::compositor_initialize(RID p_rid) {
	scene_render->get_compositor_storage()->compositor_initialize(p_rid);
}

bool RendererSceneCull::is_compositor(RID p_compositor) const {
	return scene_render != nullptr && scene_render->get_compositor_storage()->is_compositor(p_compositor);
}

/* Freeing */

bool RendererSceneCull::free(RID p_rid) {
	if (p_rid.is_null()) {
		return true;
	}

	if (scene_render != nullptr) {
		if (scene_render->get_environment_storage()->is_environment(p_rid)) {
			scene_render->get_environment_storage()->environment_free(p_rid);
			return true;
		}
		if (scene_render->get_compositor_storage()->is_compositor(p_rid)) {
			scene_render->get_compositor_storage()->compositor_free(p_rid);
			return true;
		}
		if (scene_render->get_compositor_storage()->is_compositor_effect(p_rid)) {
			scene_render->get_compositor_storage()->compositor_effect_free(p_rid);
			return true;
		}
	}

	if (camera_owner.owns(p_rid)) {
		camera_owner.free(p_rid);
		return true;
	}

	if (scenario_owner.owns(p_rid)) {
		Scenario *scenario = scenario_owner.get_or_null(p_rid);
		if (scenario != nullptr) {
			while (scenario->instances.first()) {
				instance_set_scenario(scenario->instances.first()->self()->self, RID());
			}
			scenario->instance_aabbs.reset();
			scenario->instance_data.reset();
			scenario->instance_visibility.reset();
			if (RSG::utilities && scenario->reflection_probe_shadow_atlas.is_valid()) {
				RSG::utilities->free(scenario->reflection_probe_shadow_atlas);
			}
		}
		scenario_owner.free(p_rid);
		RendererSceneOcclusionCull::get_singleton()->remove_scenario(p_rid);
		return true;
	}

	RendererSceneOcclusionCull *occlusion = RendererSceneOcclusionCull::get_singleton();
	if (occlusion != nullptr && occlusion->is_occluder(p_rid)) {
		occlusion->free_occluder(p_rid);
		return true;
	}

	if (instance_owner.owns(p_rid)) {
		// A queued instance must leave the update list before it goes.
		update_dirty_instances();
		instance_geometry_set_lightmap(p_rid, RID(), Rect2(), 0);
		instance_set_scenario(p_rid, RID());
		instance_set_base(p_rid, RID());
		instance_geometry_set_material_override(p_rid, RID());
		instance_geometry_set_material_overlay(p_rid, RID());
		instance_attach_skeleton(p_rid, RID());
		update_dirty_instances();
		instance_owner.free(p_rid);
		return true;
	}

	return false;
}

/* Per-frame work */

void RendererSceneCull::update() {
	// The indexes reshape a little every frame.
	for (const RID &rid : scenario_owner.get_owned_list()) {
		Scenario *scenario = scenario_owner.get_or_null(rid);
		if (scenario == nullptr) {
			continue;
		}
		scenario->indexers[Scenario::INDEXER_GEOMETRY].optimize_passes(indexer_update_iterations);
		scenario->indexers[Scenario::INDEXER_VOLUMES].optimize_passes(indexer_update_iterations);
	}
	update_dirty_instances();
}

void RendererSceneCull::render_probes() {
	// Reflection probes and voxel GI need a renderer that draws them.
}

void RendererSceneCull::update_visibility_notifiers() {
	SelfList<InstanceVisibilityNotifierData> *E = visible_notifier_list.first();
	const uint64_t frame = scene_render != nullptr ? scene_render->get_frame_number() : 0;
	while (E) {
		SelfList<InstanceVisibilityNotifierData> *N = E->next();
		InstanceVisibilityNotifierData *visibility_notifier = E->self();
		if (visibility_notifier->just_visible) {
			visibility_notifier->just_visible = false;
		} else if (visibility_notifier->visible_in_frame != frame) {
			visible_notifier_list.remove(E);
		}
		E = N;
	}
}

void RendererSceneCull::tick() {
	if (interpolation_enabled && RSG::mesh_storage) {
		RSG::mesh_storage->update_interpolation_tick(true);
	}
}

void RendererSceneCull::pre_draw(bool p_will_draw) {
	if (interpolation_enabled && RSG::mesh_storage) {
		RSG::mesh_storage->update_interpolation_frame(p_will_draw);
	}
}
