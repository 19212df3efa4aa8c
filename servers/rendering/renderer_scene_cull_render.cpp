// Culling: the region queries, the per-view cull over the packed arrays (on
// the worker pool for large scenarios), the visibility-range pass, and the
// camera entry that builds the camera data and hands the lists to the scene
// renderer.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/math/geometry_3d.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/render_scene_buffers.h"

/* Region queries */

template <typename TQuery>
Vector<ObjectID> RendererSceneCull::_instances_cull(RID p_scenario, TQuery &&p_query) {
	Vector<ObjectID> instances;
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, instances);

	// Bounds and index entries must be current.
	update_dirty_instances();

	auto collect = [&](void *p_data) {
		const Instance *instance = static_cast<const Instance *>(p_data);
		if (instance->object_id.is_valid()) {
			instances.push_back(instance->object_id);
		}
		return false;
	};
	p_query(scenario->indexers[Scenario::INDEXER_GEOMETRY], collect);
	p_query(scenario->indexers[Scenario::INDEXER_VOLUMES], collect);
	return instances;
}

Vector<ObjectID> RendererSceneCull::instances_cull_aabb(const AABB &p_aabb, RID p_scenario) {
	return _instances_cull(p_scenario, [&](const DynamicBVH &p_index, auto &p_collect) {
		p_index.query_box(p_aabb, p_collect);
	});
}

Vector<ObjectID> RendererSceneCull::instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) {
	return _instances_cull(p_scenario, [&](const DynamicBVH &p_index, auto &p_collect) {
		p_index.query_segment(p_from, p_to, p_collect);
	});
}

Vector<ObjectID> RendererSceneCull::instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario) {
	// No planes bound no volume: nothing is inside.
	if (p_convex.is_empty()) {
		ERR_FAIL_NULL_V(scenario_owner.get_or_null(p_scenario), Vector<ObjectID>());
		return Vector<ObjectID>();
	}
	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(p_convex, p_convex.size());
	return _instances_cull(p_scenario, [&](const DynamicBVH &p_index, auto &p_collect) {
		p_index.query_convex(p_convex.ptr(), p_convex.size(), points.ptr(), points.size(), p_collect);
	});
}

/* The cull pass */

bool RendererSceneCull::_visibility_parent_check(const CullData &p_cull_data, const InstanceData &p_instance_data) {
	if (p_instance_data.parent_array_index == -1) {
		return true;
	}
	const uint32_t parent_flags = p_cull_data.scenario->instance_data[p_instance_data.parent_array_index].flags;
	return ((parent_flags & InstanceData::FLAG_VISIBILITY_DEPENDENCY_MASK) == InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE) || (parent_flags & InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN);
}

// The range test of one visibility entry for one viewport, with hysteresis
// when fading is off: a range entered is left only past its margin.
static bool _visibility_range_check(RendererSceneCull::InstanceVisibilityData &r_vis, const Vector3 &p_camera_position, uint64_t p_viewport_mask) {
	real_t begin_offset = -r_vis.range_begin_margin;
	real_t end_offset = r_vis.range_end_margin;
	if (r_vis.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DISABLED && !(p_viewport_mask & r_vis.viewport_state)) {
		begin_offset = -begin_offset;
		end_offset = -end_offset;
	}
	const real_t dist = p_camera_position.distance_to(r_vis.position);
	if ((r_vis.range_end > 0.0f && dist > r_vis.range_end + end_offset) || (r_vis.range_begin > 0.0f && dist < r_vis.range_begin + begin_offset)) {
		r_vis.viewport_state &= ~p_viewport_mask;
		return false;
	}
	r_vis.viewport_state |= p_viewport_mask;
	return true;
}

void RendererSceneCull::_scene_cull(const CullData &p_cull_data, CullResult &r_result, uint64_t p_from, uint64_t p_to) {
	Scenario *scenario = p_cull_data.scenario;
	const Frustum &frustum = *p_cull_data.frustum;
	const Vector3 camera_position = p_cull_data.cam_transform.origin;
	const uint64_t frame_number = scene_render != nullptr ? scene_render->get_frame_number() : 0;

	for (uint64_t i = p_from; i < p_to; i++) {
		InstanceData &idata = scenario->instance_data[i];
		const InstanceBounds &bounds = scenario->instance_aabbs[i];
		const uint32_t visibility_state = idata.flags & InstanceData::FLAG_VISIBILITY_DEPENDENCY_MASK;

		// Hidden by a range or parent: neither the view nor a shadow sees it.
		if (visibility_state == InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE || visibility_state == InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN) {
			continue;
		}

		bool seen = (idata.layer_mask & p_cull_data.visible_layers) != 0 && bounds.in_frustum(frustum);
		if (seen && visibility_state == InstanceData::FLAG_VISIBILITY_DEPENDENCY_NEEDS_CHECK) {
			if (idata.visibility_index != -1) {
				seen = _visibility_range_check(scenario->instance_visibility[idata.visibility_index], camera_position, p_cull_data.visibility_viewport_mask);
			}
			seen = seen && _visibility_parent_check(p_cull_data, idata);
		}
		if (!seen && (idata.flags & InstanceData::FLAG_IGNORE_ALL_CULLING)) {
			seen = true;
		}
		if (!seen) {
			continue;
		}

		const uint32_t base_type = idata.flags & InstanceData::FLAG_BASE_TYPE_MASK;
		switch (base_type) {
		case RenderingServer::INSTANCE_LIGHT: {
			r_result.lights.push_back(idata.instance);
			const RID light_instance = idata.get_instance_rid();
			if (light_instance.is_valid()) {
				r_result.light_instances.push_back(light_instance);
			}
		} break;
		case RenderingServer::INSTANCE_REFLECTION_PROBE:
			if (idata.instance != p_cull_data.render_reflection_probe && idata.instance_data_rid != 0) {
				r_result.reflections.push_back(idata.get_instance_rid());
			}
			break;
		case RenderingServer::INSTANCE_DECAL:
			if (idata.instance_data_rid != 0) {
				r_result.decals.push_back(idata.get_instance_rid());
			}
			break;
		case RenderingServer::INSTANCE_VOXEL_GI:
			if (idata.instance_data_rid != 0) {
				r_result.voxel_gi_instances.push_back(idata.get_instance_rid());
			}
			break;
		case RenderingServer::INSTANCE_LIGHTMAP:
			if (idata.instance_data_rid != 0) {
				r_result.lightmaps.push_back(idata.get_instance_rid());
			}
			break;
		case RenderingServer::INSTANCE_FOG_VOLUME:
			if (idata.instance_data_rid != 0) {
				r_result.fog_volumes.push_back(idata.get_instance_rid());
			}
			break;
		case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
			InstanceVisibilityNotifierData *notifier = idata.visibility_notifier;
			if (notifier != nullptr) {
				visible_notifier_lock.lock();
				if (!notifier->list_element.in_list()) {
					visible_notifier_list.add(&notifier->list_element);
					notifier->just_visible = true;
				}
				notifier->visible_in_frame = frame_number;
				visible_notifier_lock.unlock();
			}
		} break;
		case RenderingServer::INSTANCE_MESH:
		case RenderingServer::INSTANCE_MULTIMESH:
		case RenderingServer::INSTANCE_PARTICLES: {
			if (idata.flags & InstanceData::FLAG_CAST_SHADOWS_ONLY) {
				break;
			}
			RenderGeometryInstance *geometry_instance = idata.instance_geometry;
			if (geometry_instance == nullptr) {
				ERR_PRINT("Parameter \"geom->geometry_instance\" is null.");
				return;
			}
			bool keep = true;
			if (base_type == RenderingServer::INSTANCE_PARTICLES && RSG::particles_storage != nullptr && RSG::particles_storage->particles_is_inactive(idata.base_rid)) {
				keep = false;
			}
			if (idata.parent_array_index != -1) {
				float fade = 1.0f;
				const InstanceData &parent = scenario->instance_data[idata.parent_array_index];
				if ((parent.flags & InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN) && parent.visibility_index != -1) {
					fade = scenario->instance_visibility[parent.visibility_index].children_fade_alpha;
				}
				geometry_instance->set_parent_fade_alpha(fade);
			}
			if ((geometry_instance_pair_mask & (1 << RenderingServer::INSTANCE_LIGHT)) && (idata.flags & InstanceData::FLAG_GEOM_LIGHTING_DIRTY)) {
				geometry_instance->clear_light_instances();
				idata.flags &= ~uint32_t(InstanceData::FLAG_GEOM_LIGHTING_DIRTY);
			}
			if (keep) {
				r_result.geometry_instances.push_back(geometry_instance);
				if ((idata.flags & InstanceData::FLAG_USES_MESH_INSTANCE) && idata.instance->mesh_instance.is_valid()) {
					r_result.mesh_instances.push_back(idata.instance->mesh_instance);
				}
			}
		} break;
		default:
			break;
		}
	}
}

void RendererSceneCull::_scene_cull_slice(uint32_t p_thread, const CullData *p_cull_data) {
	const uint32_t total_threads = scene_cull_result_threads.size();
	CRASH_BAD_UNSIGNED_INDEX(p_thread, total_threads);
	const uint64_t n = p_cull_data->scenario->instance_data.size();
	const uint64_t from = p_thread * n / total_threads;
	const uint64_t to = (p_thread + 1 == total_threads) ? n : ((p_thread + 1) * n / total_threads);
	_scene_cull(*p_cull_data, scene_cull_result_threads[p_thread], from, to);
}

namespace {
struct SceneCullTask {
	RendererSceneCull *cull;
	const RendererSceneCull::CullData *data;
};
struct VisibilityCullTask {
	RendererSceneCull *cull;
	const RendererSceneCull::VisibilityCullData *data;
};
} // namespace

void RendererSceneCull::_scene_cull_group_task(void *p_userdata, uint32_t p_index) {
	const SceneCullTask *task = static_cast<const SceneCullTask *>(p_userdata);
	task->cull->_scene_cull_slice(p_index, task->data);
}

void RendererSceneCull::_cull_scenario(const CullData &p_cull_data) {
	scene_cull_result.clear();
	const uint64_t n = p_cull_data.scenario->instance_data.size();
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (n > thread_cull_threshold && pool != nullptr && scene_cull_result_threads.size() > 1) {
		for (CullResult &result : scene_cull_result_threads) {
			result.clear();
		}
		SceneCullTask task = {this, &p_cull_data};
		const WorkerThreadPool::GroupID group = pool->add_function_group_task(&RendererSceneCull::_scene_cull_group_task, &task, int(scene_cull_result_threads.size()), -1, true, String("RenderCullInstances"));
		pool->wait_for_group_task_completion(group);
		for (CullResult &result : scene_cull_result_threads) {
			scene_cull_result.append_from(result);
		}
	} else {
		_scene_cull(p_cull_data, scene_cull_result, 0, n);
	}
}

/* Visibility ranges of instances with dependents, bin by bin */

void RendererSceneCull::_visibility_cull(const VisibilityCullData &p_data, uint64_t p_from, uint64_t p_to) {
	Scenario *scenario = p_data.scenario;
	for (uint32_t i = uint32_t(p_from); i < p_to; i++) {
		InstanceVisibilityData &vd = scenario->instance_visibility[i];
		InstanceData &idata = scenario->instance_data[vd.array_index];

		if (idata.parent_array_index != -1) {
			const uint32_t parent_flags = scenario->instance_data[idata.parent_array_index].flags;
			if ((parent_flags & InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN) || !(parent_flags & (InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE | InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN))) {
				idata.flags &= ~uint32_t(InstanceData::FLAG_VISIBILITY_DEPENDENCY_MASK | InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN);
				idata.flags |= InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN;
				continue;
			}
		}

		real_t begin_offset = -vd.range_begin_margin;
		real_t end_offset = vd.range_end_margin;
		if (vd.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DISABLED && !(p_data.viewport_mask & vd.viewport_state)) {
			begin_offset = -begin_offset;
			end_offset = -end_offset;
		}
		const real_t dist = p_data.camera_position.distance_to(vd.position);

		idata.flags &= ~uint32_t(InstanceData::FLAG_VISIBILITY_DEPENDENCY_MASK | InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN);
		if (vd.range_end > 0.0f && dist > vd.range_end + end_offset) {
			vd.viewport_state &= ~p_data.viewport_mask;
			idata.flags |= InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN;
		} else if (vd.range_begin > 0.0f && dist < vd.range_begin + begin_offset) {
			vd.viewport_state &= ~p_data.viewport_mask;
			idata.flags |= InstanceData::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE;
		} else {
			vd.viewport_state |= p_data.viewport_mask;
			if (vd.fade_mode != RenderingServer::VISIBILITY_RANGE_FADE_DISABLED) {
				vd.children_fade_alpha = 1.0f;
				if (vd.range_end > 0.0f && dist > vd.range_end - end_offset) {
					idata.flags |= InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN;
					if (vd.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DEPENDENCIES) {
						vd.children_fade_alpha = MIN(1.0f, float((dist - (vd.range_end - end_offset)) / (2.0f * vd.range_end_margin)));
					}
				} else if (vd.range_begin > 0.0f && dist < vd.range_begin - begin_offset) {
					idata.flags |= InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN;
					if (vd.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DEPENDENCIES) {
						vd.children_fade_alpha = float(MIN(1.0, 1.0 - (double(dist) - (double(vd.range_begin) + double(begin_offset))) / (2.0 * double(vd.range_begin_margin))));
					}
				}
			}
		}
	}
}

void RendererSceneCull::_visibility_cull_slice(uint32_t p_thread, const VisibilityCullData *p_data) {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const uint32_t total_threads = uint32_t(MAX(1, pool->get_thread_count()));
	const uint64_t from = p_data->cull_offset + uint64_t(p_thread) * p_data->cull_count / total_threads;
	const uint64_t to = (p_thread + 1 == total_threads) ? uint64_t(p_data->cull_offset) + p_data->cull_count : p_data->cull_offset + uint64_t(p_thread + 1) * p_data->cull_count / total_threads;
	_visibility_cull(*p_data, from, to);
}

void RendererSceneCull::_visibility_cull_group_task(void *p_userdata, uint32_t p_index) {
	const VisibilityCullTask *task = static_cast<const VisibilityCullTask *>(p_userdata);
	task->cull->_visibility_cull_slice(p_index, task->data);
}

/* The render pass of one view */

void RendererSceneCull::_render_scene(const RendererSceneRender::CameraData *p_camera_data, const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, RID p_force_camera_attributes, RID p_compositor, uint32_t p_visible_layers, RID p_scenario, RID p_viewport, RID p_shadow_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, bool p_using_shadows, RenderInfo *r_render_info) {
	Instance *render_reflection_probe = instance_owner.get_or_null(p_reflection_probe);
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	// An unknown scenario renders nothing.
	ERR_FAIL_NULL(scenario);
	const Vector3 camera_position = p_camera_data->main_transform.origin;

	ERR_FAIL_COND(p_render_buffers.is_null());
	ERR_FAIL_NULL(scene_render);

	render_pass++;
	(void)p_using_shadows;

	// Visibility dependencies, from the deepest bin down: every parent's
	// state is final before its dependents read it.
	if (scenario->instance_visibility.get_bin_count() > 0) {
		if (p_viewport.is_valid() && !scenario->viewport_visibility_masks.has(p_viewport)) {
			scenario_add_viewport_visibility_mask(scenario->self, p_viewport);
		}
		VisibilityCullData visibility_cull_data;
		visibility_cull_data.scenario = scenario;
		const uint64_t *mask = scenario->viewport_visibility_masks.getptr(p_viewport);
		visibility_cull_data.viewport_mask = mask ? *mask : 0;
		visibility_cull_data.camera_position = camera_position;

		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		for (int i = int(scenario->instance_visibility.get_bin_count()) - 1; i > 0; i--) {
			visibility_cull_data.cull_offset = uint32_t(scenario->instance_visibility.get_bin_start(i));
			visibility_cull_data.cull_count = uint32_t(scenario->instance_visibility.get_bin_size(i));
			if (visibility_cull_data.cull_count == 0) {
				continue;
			}
			if (visibility_cull_data.cull_count > thread_cull_threshold && pool != nullptr) {
				VisibilityCullTask task = {this, &visibility_cull_data};
				const WorkerThreadPool::GroupID group = pool->add_function_group_task(&RendererSceneCull::_visibility_cull_group_task, &task, MAX(1, pool->get_thread_count()), -1, true, String("VisibilityCullInstances"));
				pool->wait_for_group_task_completion(group);
			} else {
				_visibility_cull(visibility_cull_data, visibility_cull_data.cull_offset, uint64_t(visibility_cull_data.cull_offset) + visibility_cull_data.cull_count);
			}
		}
	}

	cull_frustum.set(p_camera_data->main_projection.get_projection_planes(p_camera_data->main_transform));

	CullData cull_data;
	cull_data.frustum = &cull_frustum;
	cull_data.scenario = scenario;
	cull_data.shadow_atlas = p_shadow_atlas;
	cull_data.cam_transform = p_camera_data->main_transform;
	cull_data.visible_layers = p_visible_layers;
	cull_data.render_reflection_probe = render_reflection_probe;
	cull_data.camera_matrix = &p_camera_data->main_projection;
	const uint64_t *viewport_mask = scenario->viewport_visibility_masks.getptr(p_viewport);
	cull_data.visibility_viewport_mask = viewport_mask ? *viewport_mask : 0;

	_cull_scenario(cull_data);

	RendererSceneRender::RenderSceneData data;
	data.camera_data = p_camera_data;
	data.instances = &scene_cull_result.geometry_instances;
	data.lights = &scene_cull_result.light_instances;
	data.reflection_probes = &scene_cull_result.reflections;
	data.decals = &scene_cull_result.decals;
	data.lightmaps = &scene_cull_result.lightmaps;
	data.fog_volumes = &scene_cull_result.fog_volumes;
	data.environment = p_environment;
	data.camera_attributes = p_force_camera_attributes.is_valid() ? p_force_camera_attributes : scenario->camera_attributes;
	data.compositor = p_compositor;
	data.shadow_atlas = p_shadow_atlas;
	data.reflection_probe = p_reflection_probe;
	data.reflection_probe_pass = p_reflection_probe_pass;
	data.screen_mesh_lod_threshold = p_screen_mesh_lod_threshold;
	data.render_buffers = p_render_buffers.ptr();
	data.render_info = r_render_info;
	scene_render->render_scene(data);
}

void RendererSceneCull::render_empty_scene(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_scenario, RID p_shadow_atlas) {
	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	RID environment;
	if (scenario) {
		if (is_environment(scenario->environment)) {
			environment = scenario->environment;
		} else if (is_environment(scenario->fallback_environment)) {
			environment = scenario->fallback_environment;
		}
	}
	ERR_FAIL_NULL(scene_render);
	scene_render->render_empty_scene(p_render_buffers.ptr(), environment, p_shadow_atlas);
}

/* Camera entry */

// The radical inverse of p_index in p_base: its digits mirrored behind the point.
static float _halton(uint32_t p_index, uint32_t p_base) {
	float f = 1.0f;
	float r = 0.0f;
	while (p_index > 0) {
		f /= float(p_base);
		r += f * float(p_index % p_base);
		p_index /= p_base;
	}
	return r;
}

bool RendererSceneCull::_camera_data_for(const Camera *p_camera, Size2 p_viewport_size, uint32_t p_jitter_phase_count, RendererSceneRender::CameraData &r_camera_data) {
	Vector2 jitter;
	float taa_frame_count = 0.0f;
	if (p_jitter_phase_count > 0) {
		const uint32_t current = taa_jitter_array.size();
		if (current > p_jitter_phase_count) {
			taa_jitter_array.resize(p_jitter_phase_count);
		} else if (current < p_jitter_phase_count) {
			taa_jitter_array.resize(p_jitter_phase_count);
			for (uint32_t i = current; i < p_jitter_phase_count; i++) {
				taa_jitter_array[i] = Vector2(2.0f * _halton(i, 2) - 1.0f, 2.0f * _halton(i, 3) - 1.0f);
			}
		}
		const uint64_t frame = scene_render != nullptr ? scene_render->get_frame_number() : 0;
		const uint32_t phase = uint32_t(frame % p_jitter_phase_count);
		jitter = taa_jitter_array[phase] / p_viewport_size;
		taa_frame_count = float(phase);
	}

	const real_t aspect = p_viewport_size.y != 0 ? p_viewport_size.x / p_viewport_size.y : 0;
	Projection projection;
	bool is_orthogonal = false;
	bool is_frustum = false;
	switch (p_camera->type) {
	case Camera::PERSPECTIVE: {
		real_t fov = p_camera->fov;
		if (p_camera->vaspect && aspect != 0) {
			// The stored angle is horizontal: the vertical one drives the projection.
			fov = real_t(Math::rad_to_deg(2.0 * Math::atan(Math::tan(Math::deg_to_rad(double(fov) * 0.5)) / double(aspect))));
		}
		projection.set_perspective(fov, aspect, p_camera->znear, p_camera->zfar, false);
	} break;
	case Camera::ORTHOGONAL:
		projection.set_orthogonal(p_camera->size, aspect, p_camera->znear, p_camera->zfar, p_camera->vaspect);
		is_orthogonal = true;
		break;
	case Camera::FRUSTUM:
		projection.set_frustum(p_camera->size, aspect, p_camera->offset, p_camera->znear, p_camera->zfar, p_camera->vaspect);
		is_frustum = true;
		break;
	}

	r_camera_data.set_camera(p_camera->transform, projection, is_orthogonal, is_frustum, p_camera->vaspect, jitter, taa_frame_count, p_camera->visible_layers);
	return true;
}

void RendererSceneCull::render_camera(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_camera, RID p_scenario, RID p_viewport, Size2 p_viewport_size, uint32_t p_jitter_phase_count, float p_screen_mesh_lod_threshold, RID p_shadow_atlas, XRInterface *p_xr_interface, RenderInfo *r_render_info) {
	Camera *camera = camera_owner.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	// Stereo views come from an XR interface that reports its views.
	ERR_FAIL_COND_MSG(p_xr_interface != nullptr, "Requested view count is not supported");

	RendererSceneRender::CameraData camera_data;
	if (!_camera_data_for(camera, p_viewport_size, p_jitter_phase_count, camera_data)) {
		return;
	}

	Scenario *scenario = scenario_owner.get_or_null(p_scenario);
	RID environment;
	if (is_environment(camera->env)) {
		environment = camera->env;
	} else if (scenario) {
		if (is_environment(scenario->environment)) {
			environment = scenario->environment;
		} else if (is_environment(scenario->fallback_environment)) {
			environment = scenario->fallback_environment;
		}
	}
	RID compositor;
	if (is_compositor(camera->compositor)) {
		compositor = camera->compositor;
	} else if (scenario && is_compositor(scenario->compositor)) {
		compositor = scenario->compositor;
	}

	RendererSceneOcclusionCull::get_singleton()->buffer_update_camera(p_viewport, camera_data.main_transform, camera_data.main_projection, camera_data.is_orthogonal);

	_render_scene(&camera_data, p_render_buffers, environment, camera->attributes, compositor, camera->visible_layers, p_scenario, p_viewport, p_shadow_atlas, RID(), -1, p_screen_mesh_lod_threshold, true, r_render_info);
}
