// Instances: the per-instance setters, binding bases and scenarios, the
// update pass that turns stored values into index entries and culling
// records, pairing, and visibility ranges and parents.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/object/property_info.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"

#include <cmath>

RendererSceneCull::Instance::~Instance() {
	if (custom_aabb) {
		memdelete(custom_aabb);
		custom_aabb = nullptr;
	}
	if (base_data) {
		memdelete(base_data);
		base_data = nullptr;
	}
}

RID RendererSceneCull::instance_allocate() {
	return instance_owner.allocate_rid();
}

void RendererSceneCull::instance_initialize(RID p_rid) {
	instance_owner.initialize_rid(p_rid);
	Instance *instance = instance_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(instance);
	instance->self = p_rid;
}

void RendererSceneCull::_instance_queue_update(Instance *p_instance, bool p_update_aabb, bool p_update_dependencies) {
	// Flags are only ever raised here; the update pass lowers them.
	if (p_update_aabb) {
		p_instance->update_aabb = true;
	}
	if (p_update_dependencies) {
		p_instance->update_dependencies = true;
	}
	if (!p_instance->update_item.in_list()) {
		_instance_update_list.add(&p_instance->update_item);
	}
}

void RendererSceneCull::_light_instance_update_shadow_dirty(InstanceLightData *p_light) {
	p_light->shadow_dirty = p_light->shadow_recently_updated ? 1 : 2;
}

static bool _light_is_directional(RID p_light) {
	return RSG::light_storage != nullptr && RSG::light_storage->light_get_type(p_light) == RenderingServer::LIGHT_DIRECTIONAL;
}

void RendererSceneCull::_free_base_data(Instance *p_instance) {
	if (p_instance->base_data == nullptr) {
		return;
	}
	switch (p_instance->base_type) {
	case RenderingServer::INSTANCE_MESH:
	case RenderingServer::INSTANCE_MULTIMESH:
	case RenderingServer::INSTANCE_PARTICLES: {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
		if (geom->geometry_instance && scene_render) {
			scene_render->geometry_instance_free(geom->geometry_instance);
		}
		geom->geometry_instance = nullptr;
		if (p_instance->mesh_instance.is_valid() && RSG::mesh_storage) {
			RSG::mesh_storage->mesh_instance_free(p_instance->mesh_instance);
		}
		p_instance->mesh_instance = RID();
	} break;
	case RenderingServer::INSTANCE_LIGHT: {
		InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_data);
		if (p_instance->scenario && light->D) {
			p_instance->scenario->directional_lights.erase(light->D);
			light->D = nullptr;
		}
	} break;
	case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
		InstanceVisibilityNotifierData *notifier = static_cast<InstanceVisibilityNotifierData *>(p_instance->base_data);
		visible_notifier_lock.lock();
		notifier->list_element.remove_from_list();
		visible_notifier_lock.unlock();
	} break;
	default:
		break;
	}
	memdelete(p_instance->base_data);
	p_instance->base_data = nullptr;
}

void RendererSceneCull::instance_set_base(RID p_instance, RID p_base) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	Scenario *scenario = instance->scenario;

	if (instance->base_type != RenderingServer::INSTANCE_NONE) {
		// The old base leaves the index, the arrays and every pair first.
		if (scenario && instance->indexer_id.is_valid()) {
			_unpair_instance(instance);
		}
		if (instance->base_type == RenderingServer::INSTANCE_OCCLUDER && scenario) {
			RendererSceneOcclusionCull::get_singleton()->scenario_remove_instance(scenario->self, p_instance);
		}
		_free_base_data(instance);
		instance->materials.clear();
	}

	instance->base_type = RenderingServer::INSTANCE_NONE;
	instance->base = RID();

	if (p_base.is_valid()) {
		RenderingServer::InstanceType type = RenderingServer::INSTANCE_NONE;
		RendererSceneOcclusionCull *occlusion = RendererSceneOcclusionCull::get_singleton();
		if (occlusion && occlusion->is_occluder(p_base)) {
			type = RenderingServer::INSTANCE_OCCLUDER;
		} else if (RSG::utilities) {
			type = RSG::utilities->get_base_type(p_base);
		}
		ERR_FAIL_COND(type == RenderingServer::INSTANCE_NONE);

		instance->base_type = type;
		instance->base = p_base;

		switch (type) {
		case RenderingServer::INSTANCE_MESH:
		case RenderingServer::INSTANCE_MULTIMESH:
		case RenderingServer::INSTANCE_PARTICLES: {
			InstanceGeometryData *geom = memnew(InstanceGeometryData);
			instance->base_data = geom;
			geom->geometry_instance = scene_render ? scene_render->geometry_instance_create(p_base) : nullptr;
			ERR_FAIL_NULL(geom->geometry_instance);
			geom->geometry_instance->set_layer_mask(instance->layer_mask);
			geom->geometry_instance->set_lod_bias(instance->lod_bias);
			geom->geometry_instance->set_transparency(instance->transparency);
			geom->geometry_instance->set_use_baked_light(instance->baked_light);
			geom->geometry_instance->set_cast_double_sided_shadows(instance->cast_shadows == RenderingServer::SHADOW_CASTING_SETTING_DOUBLE_SIDED);
			geom->geometry_instance->set_material_override(instance->material_override);
			geom->geometry_instance->set_material_overlay(instance->material_overlay);
		} break;
		case RenderingServer::INSTANCE_LIGHT: {
			InstanceLightData *light = memnew(InstanceLightData);
			instance->base_data = light;
			if (scenario && _light_is_directional(p_base)) {
				light->D = scenario->directional_lights.push_back(instance);
			}
		} break;
		case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
			InstanceVisibilityNotifierData *notifier = memnew(InstanceVisibilityNotifierData);
			notifier->base = p_base;
			instance->base_data = notifier;
		} break;
		case RenderingServer::INSTANCE_OCCLUDER: {
			if (scenario) {
				occlusion->scenario_set_instance(scenario->self, p_instance, p_base, instance->transform, instance->visible);
			}
		} break;
		default:
			break;
		}
	}

	_instance_queue_update(instance, true, true);
}

void RendererSceneCull::instance_set_scenario(RID p_instance, RID p_scenario) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->scenario) {
		Scenario *old = instance->scenario;
		old->instances.remove(&instance->scenario_item);
		if (instance->indexer_id.is_valid()) {
			_unpair_instance(instance);
		}
		if (instance->base_type == RenderingServer::INSTANCE_LIGHT) {
			InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_data);
			if (light && light->D) {
				old->directional_lights.erase(light->D);
				light->D = nullptr;
			}
		} else if (instance->base_type == RenderingServer::INSTANCE_OCCLUDER) {
			RendererSceneOcclusionCull::get_singleton()->scenario_remove_instance(old->self, p_instance);
		}
		instance->scenario = nullptr;
	}

	if (p_scenario.is_valid()) {
		Scenario *scenario = scenario_owner.get_or_null(p_scenario);
		ERR_FAIL_NULL(scenario);
		instance->scenario = scenario;
		scenario->instances.add(&instance->scenario_item);

		if (instance->base_type == RenderingServer::INSTANCE_LIGHT) {
			InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_data);
			if (light && _light_is_directional(instance->base)) {
				light->D = scenario->directional_lights.push_back(instance);
			}
		} else if (instance->base_type == RenderingServer::INSTANCE_OCCLUDER) {
			RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(scenario->self, p_instance, instance->base, instance->transform, instance->visible);
		}

		_instance_queue_update(instance, true, true);
	}
}

void RendererSceneCull::instance_set_layer_mask(RID p_instance, uint32_t p_mask) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->layer_mask == p_mask) {
		return;
	}
	instance->layer_mask = p_mask;
	if (instance->scenario && instance->array_index >= 0) {
		instance->scenario->instance_data[instance->array_index].layer_mask = p_mask;
	}
	if (_is_geometry(instance->base_type) && instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_layer_mask(p_mask);
		// Lights pair by layer, so pairs must be looked at again.
		if (instance->indexer_id.is_valid()) {
			_instance_queue_update(instance, true);
		}
	}
}

void RendererSceneCull::instance_set_pivot_data(RID p_instance, float p_sorting_offset, bool p_use_aabb_center) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->sorting_offset = p_sorting_offset;
	instance->use_aabb_center = p_use_aabb_center;
}

void RendererSceneCull::instance_set_transform(RID p_instance, const Transform3D &p_transform) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->transform == p_transform) {
		return;
	}
	instance->transform = p_transform;
	_instance_queue_update(instance, true);
}

void RendererSceneCull::instance_attach_object_instance_id(RID p_instance, ObjectID p_id) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->object_id = p_id;
}

void RendererSceneCull::instance_set_blend_shape_weight(RID p_instance, int p_shape, float p_weight) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	(void)p_shape;
	(void)p_weight;
	// The mesh instance must exist before a weight can reach it.
	if (instance->update_item.in_list()) {
		_update_dirty_instance(instance);
		_instance_queue_update(instance, false, false);
	}
}

void RendererSceneCull::instance_set_surface_override_material(RID p_instance, int p_surface, RID p_material) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->base_type == RenderingServer::INSTANCE_MESH) {
		// Surfaces may be listed before the mesh's surface count is known.
		ERR_FAIL_COND(p_surface < 0);
		if (p_surface >= instance->materials.size()) {
			instance->materials.resize(p_surface + 1);
		}
	}
	ERR_FAIL_INDEX(p_surface, instance->materials.size());
	instance->materials.write[p_surface] = p_material;
	_instance_queue_update(instance, false, true);
}

void RendererSceneCull::instance_set_visible(RID p_instance, bool p_visible) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->visible == p_visible) {
		return;
	}
	instance->visible = p_visible;
	if (p_visible) {
		if (instance->scenario) {
			_instance_queue_update(instance, true, false);
		}
	} else if (instance->indexer_id.is_valid()) {
		_unpair_instance(instance);
	}
	if (instance->base_type == RenderingServer::INSTANCE_OCCLUDER && instance->scenario) {
		RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(instance->scenario->self, p_instance, instance->base, instance->transform, p_visible);
	}
}

void RendererSceneCull::instance_geometry_set_transparency(RID p_instance, float p_transparency) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->transparency = p_transparency;
	if (_is_geometry(instance->base_type) && instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_transparency(p_transparency);
	}
}

void RendererSceneCull::instance_teleport(RID p_instance) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->teleported = true;
}

void RendererSceneCull::instance_set_custom_aabb(RID p_instance, AABB p_aabb) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (p_aabb != AABB()) {
		if (instance->custom_aabb == nullptr) {
			instance->custom_aabb = memnew(AABB);
		}
		*instance->custom_aabb = p_aabb;
	} else if (instance->custom_aabb) {
		memdelete(instance->custom_aabb);
		instance->custom_aabb = nullptr;
	}
	if (instance->scenario) {
		_instance_queue_update(instance, true, false);
	}
}

void RendererSceneCull::instance_attach_skeleton(RID p_instance, RID p_skeleton) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->skeleton == p_skeleton) {
		return;
	}
	instance->skeleton = p_skeleton;
	_instance_queue_update(instance, true, true);
}

void RendererSceneCull::instance_set_extra_visibility_margin(RID p_instance, real_t p_margin) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->extra_margin = p_margin;
	_instance_queue_update(instance, true, false);
}

void RendererSceneCull::instance_set_ignore_culling(RID p_instance, bool p_enabled) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->ignore_all_culling = p_enabled;
	if (instance->scenario && instance->array_index >= 0) {
		uint32_t &flags = instance->scenario->instance_data[instance->array_index].flags;
		flags = p_enabled ? (flags | InstanceData::FLAG_IGNORE_ALL_CULLING) : (flags & ~uint32_t(InstanceData::FLAG_IGNORE_ALL_CULLING));
	}
}

void RendererSceneCull::instance_geometry_set_flag(RID p_instance, RenderingServer::InstanceFlags p_flags, bool p_enabled) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	uint32_t record_flag = 0;
	switch (p_flags) {
	case RenderingServer::INSTANCE_FLAG_USE_BAKED_LIGHT:
		instance->baked_light = p_enabled;
		record_flag = InstanceData::FLAG_USES_BAKED_LIGHT;
		if (_is_geometry(instance->base_type) && instance->base_data) {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
			ERR_FAIL_NULL(geom->geometry_instance);
			geom->geometry_instance->set_use_baked_light(p_enabled);
		}
		break;
	case RenderingServer::INSTANCE_FLAG_USE_DYNAMIC_GI:
		if (p_enabled == instance->dynamic_gi) {
			return;
		}
		instance->dynamic_gi = p_enabled;
		// Pairing with GI volumes changes.
		if (instance->indexer_id.is_valid()) {
			_unpair_instance(instance);
			_instance_queue_update(instance, true, true);
		}
		return;
	case RenderingServer::INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE:
		instance->redraw_if_visible = p_enabled;
		record_flag = InstanceData::FLAG_REDRAW_IF_VISIBLE;
		break;
	case RenderingServer::INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING:
		instance->ignore_occlusion_culling = p_enabled;
		record_flag = InstanceData::FLAG_IGNORE_OCCLUSION_CULLING;
		break;
	default:
		ERR_FAIL_INDEX(int(p_flags), int(RenderingServer::INSTANCE_FLAG_MAX));
		return;
	}
	if (instance->scenario && instance->array_index >= 0) {
		uint32_t &flags = instance->scenario->instance_data[instance->array_index].flags;
		flags = p_enabled ? (flags | record_flag) : (flags & ~record_flag);
	}
}

void RendererSceneCull::instance_geometry_set_cast_shadows_setting(RID p_instance, RenderingServer::ShadowCastingSetting p_shadow_casting_setting) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->cast_shadows = p_shadow_casting_setting;
	if (instance->scenario && instance->array_index >= 0) {
		uint32_t &flags = instance->scenario->instance_data[instance->array_index].flags;
		flags &= ~uint32_t(InstanceData::FLAG_CAST_SHADOWS | InstanceData::FLAG_CAST_SHADOWS_ONLY);
		if (p_shadow_casting_setting != RenderingServer::SHADOW_CASTING_SETTING_OFF) {
			flags |= InstanceData::FLAG_CAST_SHADOWS;
		}
		if (p_shadow_casting_setting == RenderingServer::SHADOW_CASTING_SETTING_SHADOWS_ONLY) {
			flags |= InstanceData::FLAG_CAST_SHADOWS_ONLY;
		}
	}
	if (_is_geometry(instance->base_type) && instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_cast_double_sided_shadows(p_shadow_casting_setting == RenderingServer::SHADOW_CASTING_SETTING_DOUBLE_SIDED);
	}
	_instance_queue_update(instance, false, true);
}

void RendererSceneCull::instance_geometry_set_material_override(RID p_instance, RID p_material) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->material_override = p_material;
	_instance_queue_update(instance, false, true);
	if (_is_geometry(instance->base_type) && instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_material_override(p_material);
	}
}

void RendererSceneCull::instance_geometry_set_material_overlay(RID p_instance, RID p_material) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->material_overlay = p_material;
	_instance_queue_update(instance, false, true);
	if (_is_geometry(instance->base_type) && instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_material_overlay(p_material);
	}
}

void RendererSceneCull::instance_geometry_set_lightmap(RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_slice_index) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	// A handle that is no instance counts as no lightmap.
	instance->lightmap = instance_owner.get_or_null(p_lightmap);
	instance->lightmap_uv_scale = p_lightmap_uv_scale;
	instance->lightmap_slice_index = p_slice_index;
}

void RendererSceneCull::instance_geometry_set_lod_bias(RID p_instance, float p_lod_bias) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->lod_bias = p_lod_bias;
	if (_is_geometry(instance->base_type) && instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_lod_bias(p_lod_bias);
	}
}

void RendererSceneCull::instance_geometry_set_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->instance_shader_uniforms[p_parameter] = p_value;
}

void RendererSceneCull::instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	ERR_FAIL_NULL(p_parameters);
	update_dirty_instances();
	for (const KeyValue<StringName, Variant> &E : instance->instance_shader_uniforms) {
		p_parameters->push_back(PropertyInfo(E.value.get_type(), String(E.key)));
	}
}

Variant RendererSceneCull::instance_geometry_get_shader_parameter(RID p_instance, const StringName &p_parameter) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL_V(instance, Variant());
	const Variant *value = instance->instance_shader_uniforms.getptr(p_parameter);
	return value ? *value : Variant();
}

Variant RendererSceneCull::instance_geometry_get_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL_V(instance, Variant());
	(void)p_parameter;
	// Defaults come from the materials' shaders, which this renderer has none of.
	return Variant();
}

/* Visibility ranges and parents */

void RendererSceneCull::instance_geometry_set_visibility_range(RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, RenderingServer::VisibilityRangeFadeMode p_fade_mode) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->visibility_range_begin = p_min;
	instance->visibility_range_end = p_max;
	instance->visibility_range_begin_margin = p_min_margin;
	instance->visibility_range_end_margin = p_max_margin;
	instance->visibility_range_fade_mode = p_fade_mode;

	_update_instance_visibility_dependencies(instance);

	if (instance->scenario && instance->visibility_index != -1) {
		InstanceVisibilityData &vd = instance->scenario->instance_visibility[instance->visibility_index];
		vd.range_begin = p_min;
		vd.range_end = p_max;
		vd.range_begin_margin = p_min_margin;
		vd.range_end_margin = p_max_margin;
		vd.fade_mode = p_fade_mode;
	}
}

void RendererSceneCull::instance_set_visibility_parent(RID p_instance, RID p_parent_instance) {
	Instance *instance = instance_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	Instance *new_parent = nullptr;
	if (p_parent_instance.is_valid()) {
		new_parent = instance_owner.get_or_null(p_parent_instance);
		ERR_FAIL_NULL(new_parent);
		// A parent chain that loops back would make the depth walk endless.
		for (Instance *p = new_parent; p != nullptr; p = p->visibility_parent) {
			ERR_FAIL_COND_MSG(p == instance, "Visibility parent would form a loop.");
		}
	}

	Instance *old_parent = instance->visibility_parent;
	if (old_parent == new_parent) {
		return;
	}
	if (old_parent) {
		old_parent->visibility_dependencies.erase(instance);
		instance->visibility_parent = nullptr;
		_update_instance_visibility_depth(old_parent);
		_update_instance_visibility_dependencies(old_parent);
	}

	instance->visibility_parent = new_parent;
	if (new_parent) {
		new_parent->visibility_dependencies.insert(instance, true);
		_update_instance_visibility_depth(new_parent);
		_update_instance_visibility_dependencies(new_parent);
	}

	_update_instance_visibility_dependencies(instance);
}

void RendererSceneCull::_update_instance_visibility_depth(Instance *p_instance) {
	// Walk up the parents: each depth is one more than its deepest dependent.
	// Loops are refused when parents are set, so the walk ends.
	for (Instance *instance = p_instance; instance != nullptr; instance = instance->visibility_parent) {
		uint32_t depth = 0;
		for (const KeyValue<Instance *, bool> &E : instance->visibility_dependencies) {
			depth = MAX(depth, E.key->visibility_dependencies_depth + 1);
		}
		if (depth == instance->visibility_dependencies_depth && instance != p_instance) {
			break;
		}
		instance->visibility_dependencies_depth = depth;
		if (instance->scenario && instance->visibility_index != -1) {
			instance->scenario->instance_visibility.move(instance->visibility_index, depth);
		}
	}
}

void RendererSceneCull::_update_instance_visibility_dependencies(Instance *p_instance) {
	const bool is_geometry = _is_geometry(p_instance->base_type);
	const bool has_range = p_instance->visibility_range_begin > 0.0f || p_instance->visibility_range_end > 0.0f;
	const bool needs_entry = (is_geometry && has_range) || !p_instance->visibility_dependencies.is_empty();
	const bool needs_check = (is_geometry && has_range) || p_instance->visibility_parent != nullptr;

	Scenario *scenario = p_instance->scenario;
	if (scenario == nullptr || p_instance->array_index == -1) {
		return;
	}

	if (needs_entry && p_instance->visibility_index == -1) {
		InstanceVisibilityData vd;
		vd.instance = p_instance;
		vd.range_begin = p_instance->visibility_range_begin;
		vd.range_end = p_instance->visibility_range_end;
		vd.range_begin_margin = p_instance->visibility_range_begin_margin;
		vd.range_end_margin = p_instance->visibility_range_end_margin;
		vd.position = p_instance->transformed_aabb.get_center();
		vd.array_index = p_instance->array_index;
		vd.fade_mode = p_instance->visibility_range_fade_mode;
		scenario->instance_visibility.insert(vd, p_instance->visibility_dependencies_depth);
	} else if (!needs_entry && p_instance->visibility_index != -1) {
		scenario->instance_visibility.remove_at(p_instance->visibility_index);
		p_instance->visibility_index = -1;
		scenario->instance_data[p_instance->array_index].visibility_index = -1;
	}

	InstanceData &idata = scenario->instance_data[p_instance->array_index];
	idata.flags &= ~uint32_t(InstanceData::FLAG_VISIBILITY_DEPENDENCY_MASK | InstanceData::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN);
	if (needs_check) {
		idata.flags |= InstanceData::FLAG_VISIBILITY_DEPENDENCY_NEEDS_CHECK;
	}
	Instance *parent = p_instance->visibility_parent;
	idata.parent_array_index = (parent && parent->scenario == scenario) ? parent->array_index : -1;
}

/* The update pass */

void RendererSceneCull::update_dirty_instances() {
	while (_instance_update_list.first()) {
		_update_dirty_instance(_instance_update_list.first()->self());
	}
}

void RendererSceneCull::_update_instance_aabb(Instance *p_instance) const {
	ERR_FAIL_COND(p_instance->base_type != RenderingServer::INSTANCE_NONE && !p_instance->base.is_valid());

	AABB new_aabb;
	switch (p_instance->base_type) {
	case RenderingServer::INSTANCE_MESH:
		if (p_instance->custom_aabb) {
			new_aabb = *p_instance->custom_aabb;
		} else if (RSG::mesh_storage) {
			new_aabb = RSG::mesh_storage->mesh_get_aabb(p_instance->base, p_instance->skeleton);
		}
		break;
	case RenderingServer::INSTANCE_MULTIMESH:
		if (p_instance->custom_aabb) {
			new_aabb = *p_instance->custom_aabb;
		} else if (RSG::mesh_storage) {
			new_aabb = RSG::mesh_storage->multimesh_get_aabb(p_instance->base);
		}
		break;
	case RenderingServer::INSTANCE_PARTICLES:
		if (p_instance->custom_aabb) {
			new_aabb = *p_instance->custom_aabb;
		} else if (RSG::particles_storage) {
			new_aabb = RSG::particles_storage->particles_get_aabb(p_instance->base);
		}
		break;
	case RenderingServer::INSTANCE_PARTICLES_COLLISION:
		if (RSG::particles_storage) {
			new_aabb = RSG::particles_storage->particles_collision_get_aabb(p_instance->base);
		}
		break;
	case RenderingServer::INSTANCE_LIGHT:
		if (RSG::light_storage) {
			new_aabb = RSG::light_storage->light_get_aabb(p_instance->base);
		}
		break;
	case RenderingServer::INSTANCE_LIGHTMAP:
		if (RSG::light_storage) {
			new_aabb = RSG::light_storage->lightmap_get_aabb(p_instance->base);
		}
		break;
	default:
		break;
	}

	if (p_instance->extra_margin != 0) {
		new_aabb.grow_by(p_instance->extra_margin);
	}
	p_instance->aabb = new_aabb;
}

void RendererSceneCull::_update_dirty_instance(Instance *p_instance) {
	if (p_instance->update_aabb) {
		_update_instance_aabb(p_instance);
	}

	if (p_instance->update_dependencies && _is_geometry(p_instance->base_type) && p_instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
		const bool cast = p_instance->cast_shadows != RenderingServer::SHADOW_CASTING_SETTING_OFF;
		if (cast != geom->can_cast_shadows) {
			for (const KeyValue<Instance *, bool> &E : geom->lights) {
				_light_instance_update_shadow_dirty(static_cast<InstanceLightData *>(E.key->base_data));
			}
			geom->can_cast_shadows = cast;
		}
	}

	_instance_update_list.remove(&p_instance->update_item);
	_update_instance(p_instance);
}

uint32_t RendererSceneCull::_cull_flags(const Instance *p_instance) const {
	uint32_t flags = uint32_t(p_instance->base_type);
	if (p_instance->cast_shadows != RenderingServer::SHADOW_CASTING_SETTING_OFF) {
		flags |= InstanceData::FLAG_CAST_SHADOWS;
	}
	if (p_instance->cast_shadows == RenderingServer::SHADOW_CASTING_SETTING_SHADOWS_ONLY) {
		flags |= InstanceData::FLAG_CAST_SHADOWS_ONLY;
	}
	if (p_instance->baked_light) {
		flags |= InstanceData::FLAG_USES_BAKED_LIGHT;
	}
	if (p_instance->redraw_if_visible) {
		flags |= InstanceData::FLAG_REDRAW_IF_VISIBLE;
	}
	if (p_instance->mesh_instance.is_valid()) {
		flags |= InstanceData::FLAG_USES_MESH_INSTANCE;
	}
	if (p_instance->ignore_occlusion_culling) {
		flags |= InstanceData::FLAG_IGNORE_OCCLUSION_CULLING;
	}
	if (p_instance->ignore_all_culling) {
		flags |= InstanceData::FLAG_IGNORE_ALL_CULLING;
	}
	if (p_instance->base_type == RenderingServer::INSTANCE_REFLECTION_PROBE) {
		flags |= InstanceData::FLAG_REFLECTION_PROBE_DIRTY;
	}
	return flags;
}

static real_t _positive_mod(real_t p_x, real_t p_y) {
	real_t r = real_t(std::fmod(p_x, p_y));
	if (r < 0) {
		r += p_y;
	}
	return r;
}

// The box handed to the index for a move: snapped to a grid of about the
// object's size, so small moves leave the index leaf where it is.
static AABB _snapped_index_box(const AABB &p_new, const AABB &p_prev) {
	if (p_new == p_prev) {
		return p_new;
	}
	const AABB merged = p_new.merge(p_prev);
	const real_t l = merged.get_longest_axis_size();
	if (!(p_new.get_longest_axis_size() * 2 > l) || l <= 0) {
		return p_new;
	}
	const real_t g = real_t(Math::pow(2.0, Math::ceil(Math::log(double(l)) / Math::log(2.0)))) * 0.5f;
	Vector3 min = p_new.position;
	Vector3 max = p_new.position + p_new.size;
	for (int i = 0; i < 3; i++) {
		min[i] -= _positive_mod(min[i], g);
		max[i] -= _positive_mod(max[i], g);
		max[i] += g;
	}
	return AABB(min, max - min);
}

void RendererSceneCull::_update_instance(Instance *p_instance) {
	p_instance->version++;

	if (p_instance->base_type == RenderingServer::INSTANCE_NONE) {
		p_instance->teleported = false;
		p_instance->update_aabb = false;
		p_instance->update_dependencies = false;
		return;
	}

	if (p_instance->base_type == RenderingServer::INSTANCE_LIGHT && p_instance->base_data) {
		_light_instance_update_shadow_dirty(static_cast<InstanceLightData *>(p_instance->base_data));
		if (RSG::light_storage) {
			static_cast<InstanceLightData *>(p_instance->base_data)->cull_mask = RSG::light_storage->light_get_shadow_caster_mask(p_instance->base);
		}
	}
	if (p_instance->base_type == RenderingServer::INSTANCE_OCCLUDER && p_instance->scenario) {
		RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(p_instance->scenario->self, p_instance->self, p_instance->base, p_instance->transform, p_instance->visible);
	}

	const Vector3 size = p_instance->aabb.size;
	if (size.x > 0 || size.y > 0 || size.z > 0) {
		p_instance->transformed_aabb = p_instance->transform.xform(p_instance->aabb);

		bool placed = true;
		if (_is_geometry(p_instance->base_type) && p_instance->base_data) {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
			if (geom->can_cast_shadows) {
				for (const KeyValue<Instance *, bool> &E : geom->lights) {
					_light_instance_update_shadow_dirty(static_cast<InstanceLightData *>(E.key->base_data));
				}
			}
			if (geom->geometry_instance == nullptr) {
				ERR_PRINT("Parameter \"geom->geometry_instance\" is null.");
				placed = false;
			} else {
				geom->geometry_instance->set_transform(p_instance->transform, p_instance->aabb, p_instance->transformed_aabb);
				if (p_instance->teleported) {
					geom->geometry_instance->reset_motion_vectors();
				}
			}
		}

		Scenario *scenario = p_instance->scenario;
		if (placed && scenario && p_instance->visible && p_instance->transform.basis.determinant() != 0) {
			const uint32_t indexer = _is_geometry(p_instance->base_type) ? Scenario::INDEXER_GEOMETRY : Scenario::INDEXER_VOLUMES;
			if (!p_instance->indexer_id.is_valid()) {
				p_instance->indexer_id = scenario->indexers[indexer].insert(p_instance->transformed_aabb, p_instance);
				p_instance->array_index = int32_t(scenario->instance_data.size());

				for (const KeyValue<Instance *, bool> &E : p_instance->visibility_dependencies) {
					if (E.key->scenario == scenario && E.key->array_index != -1) {
						scenario->instance_data[E.key->array_index].parent_array_index = p_instance->array_index;
					}
				}

				InstanceData idata;
				idata.flags = _cull_flags(p_instance);
				idata.layer_mask = p_instance->layer_mask;
				idata.base_rid = p_instance->base;
				idata.instance = p_instance;
				idata.instance_data_rid = 0;
				switch (p_instance->base_type) {
				case RenderingServer::INSTANCE_MESH:
				case RenderingServer::INSTANCE_MULTIMESH:
				case RenderingServer::INSTANCE_PARTICLES:
					idata.instance_geometry = static_cast<InstanceGeometryData *>(p_instance->base_data)->geometry_instance;
					break;
				case RenderingServer::INSTANCE_LIGHT:
					idata.instance_data_rid = static_cast<InstanceLightData *>(p_instance->base_data)->instance.get_id();
					break;
				case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER:
					idata.visibility_notifier = static_cast<InstanceVisibilityNotifierData *>(p_instance->base_data);
					break;
				default:
					break;
				}
				scenario->instance_data.push_back(idata);
				scenario->instance_aabbs.push_back(InstanceBounds(p_instance->transformed_aabb));
				_update_instance_visibility_dependencies(p_instance);
			} else {
				scenario->indexers[indexer].update(p_instance->indexer_id, _snapped_index_box(p_instance->transformed_aabb, p_instance->prev_transformed_aabb));
				scenario->instance_aabbs[p_instance->array_index] = InstanceBounds(p_instance->transformed_aabb);
			}

			if (p_instance->visibility_index != -1) {
				scenario->instance_visibility[p_instance->visibility_index].position = p_instance->transformed_aabb.get_center();
			}

			_pair_instance(p_instance);
			p_instance->prev_transformed_aabb = p_instance->transformed_aabb;
		}
	}

	p_instance->teleported = false;
	p_instance->update_aabb = false;
	p_instance->update_dependencies = false;
}

/* Pairing */

void RendererSceneCull::_pair_instance(Instance *p_instance) {
	pair_pass++;
	Scenario *scenario = p_instance->scenario;

	// What this kind pairs with, and where those live.
	uint32_t pair_mask = 0;
	bool search_geometry = false;
	bool search_volumes = false;
	switch (p_instance->base_type) {
	case RenderingServer::INSTANCE_MESH:
	case RenderingServer::INSTANCE_MULTIMESH:
		pair_mask = geometry_instance_pair_mask | 0x320;
		search_volumes = true;
		break;
	case RenderingServer::INSTANCE_PARTICLES:
		pair_mask = geometry_instance_pair_mask | 0x330;
		search_volumes = true;
		break;
	case RenderingServer::INSTANCE_LIGHT:
		pair_mask = RenderingServer::INSTANCE_GEOMETRY_MASK;
		search_geometry = true;
		break;
	default:
		break;
	}

	// Others currently paired; found again means the pair stays.
	HashMap<Instance *, InstancePair *> existing;
	for (SelfList<InstancePair> *E = p_instance->pairs.first(); E; E = E->next()) {
		InstancePair *pair = E->self();
		existing.insert(pair->a == p_instance ? pair->b : pair->a, pair);
	}

	LocalVector<Instance *> found;
	auto collect = [&](void *p_data) {
		Instance *other = static_cast<Instance *>(p_data);
		if (other != p_instance && ((1u << other->base_type) & pair_mask) && other->pair_check != pair_pass) {
			other->pair_check = pair_pass;
			found.push_back(other);
		}
		return false;
	};
	if (pair_mask != 0) {
		if (search_geometry) {
			scenario->indexers[Scenario::INDEXER_GEOMETRY].query_box(p_instance->transformed_aabb, collect);
		}
		if (search_volumes) {
			scenario->indexers[Scenario::INDEXER_VOLUMES].query_box(p_instance->transformed_aabb, collect);
		}
	}

	for (Instance *other : found) {
		Instance *geom_side = _is_geometry(p_instance->base_type) ? p_instance : other;
		Instance *light_side = geom_side == p_instance ? other : p_instance;
		bool wanted = light_side->base_type == RenderingServer::INSTANCE_LIGHT && _is_geometry(geom_side->base_type);
		if (wanted) {
			const InstanceLightData *light = static_cast<const InstanceLightData *>(light_side->base_data);
			wanted = light != nullptr && (light->cull_mask & geom_side->layer_mask) != 0;
		}
		InstancePair **kept = existing.getptr(other);
		if (kept) {
			if (wanted) {
				existing.erase(other);
			}
			continue;
		}
		if (!wanted) {
			continue;
		}
		InstancePair *pair = pair_allocator.new_allocation();
		pair->a = p_instance;
		pair->b = other;
		p_instance->pairs.add(&pair->list_a);
		other->pairs.add(&pair->list_b);

		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(geom_side->base_data);
		InstanceLightData *light = static_cast<InstanceLightData *>(light_side->base_data);
		geom->lights.insert(light_side, true);
		light->geometries.insert(geom_side, true);
		if (geom_side->scenario && geom_side->array_index >= 0) {
			geom_side->scenario->instance_data[geom_side->array_index].flags |= InstanceData::FLAG_GEOM_LIGHTING_DIRTY;
		}
		if (geom->can_cast_shadows) {
			_light_instance_update_shadow_dirty(light);
		}
	}

	// Pairs not found again are undone.
	for (const KeyValue<Instance *, InstancePair *> &E : existing) {
		_instance_unpair_pair(E.value);
	}
}

void RendererSceneCull::_instance_unpair_pair(InstancePair *p_pair) {
	Instance *a = p_pair->a;
	Instance *b = p_pair->b;
	a->pairs.remove(&p_pair->list_a);
	b->pairs.remove(&p_pair->list_b);

	Instance *geom_side = _is_geometry(a->base_type) ? a : b;
	Instance *light_side = geom_side == a ? b : a;
	if (light_side->base_type == RenderingServer::INSTANCE_LIGHT && geom_side->base_data && light_side->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(geom_side->base_data);
		InstanceLightData *light = static_cast<InstanceLightData *>(light_side->base_data);
		geom->lights.erase(light_side);
		light->geometries.erase(geom_side);
		if (geom_side->scenario && geom_side->array_index >= 0) {
			geom_side->scenario->instance_data[geom_side->array_index].flags |= InstanceData::FLAG_GEOM_LIGHTING_DIRTY;
		}
		if (geom->can_cast_shadows) {
			_light_instance_update_shadow_dirty(light);
		}
	}
	pair_allocator.delete_allocation(p_pair);
}

void RendererSceneCull::_unpair_instance(Instance *p_instance) {
	if (!p_instance->indexer_id.is_valid()) {
		return;
	}
	Scenario *scenario = p_instance->scenario;
	const uint32_t indexer = _is_geometry(p_instance->base_type) ? Scenario::INDEXER_GEOMETRY : Scenario::INDEXER_VOLUMES;
	scenario->indexers[indexer].remove(p_instance->indexer_id);
	p_instance->indexer_id = DynamicBVH::LeafID();

	while (p_instance->pairs.first()) {
		_instance_unpair_pair(p_instance->pairs.first()->self());
	}

	if (p_instance->visibility_index != -1) {
		scenario->instance_visibility.remove_at(p_instance->visibility_index);
		p_instance->visibility_index = -1;
	}

	// Swap the last record into the hole, keeping both arrays parallel.
	const int32_t index = p_instance->array_index;
	const int32_t last = int32_t(scenario->instance_data.size()) - 1;
	if (index != -1 && index <= last) {
		if (index != last) {
			scenario->instance_data[index] = scenario->instance_data[last];
			scenario->instance_aabbs[index] = scenario->instance_aabbs[last];
			Instance *moved = scenario->instance_data[index].instance;
			moved->array_index = index;
			if (moved->visibility_index != -1) {
				scenario->instance_visibility[moved->visibility_index].array_index = index;
			}
			for (const KeyValue<Instance *, bool> &E : moved->visibility_dependencies) {
				if (E.key->scenario == scenario && E.key->array_index != -1) {
					scenario->instance_data[E.key->array_index].parent_array_index = index;
				}
			}
		}
		scenario->instance_data.pop_back();
		scenario->instance_aabbs.pop_back();
	}
	p_instance->array_index = -1;

	for (const KeyValue<Instance *, bool> &E : p_instance->visibility_dependencies) {
		if (E.key->scenario == scenario && E.key->array_index != -1) {
			scenario->instance_data[E.key->array_index].parent_array_index = -1;
		}
	}
}
