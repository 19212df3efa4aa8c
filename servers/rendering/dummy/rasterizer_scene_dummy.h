#pragma once

// The dummy 3D renderer: draws nothing, but hands out geometry instances for
// meshes and multimeshes from a paged pool so the scene culling can run, and
// counts what it was asked to draw.

#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid.h"
#include "servers/rendering/renderer_scene_render.h"

class RasterizerSceneDummy : public RendererSceneRender {
public:
	class GeometryInstanceDummy : public RenderGeometryInstance {
	public:
		Transform3D transform;
		AABB transformed_aabb;
		float parent_fade_alpha = 1.0f;
		uint32_t paired_light_count = 0;

		Transform3D get_transform() override { return transform; }
		AABB get_aabb() override { return transformed_aabb; }
		void set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) override;
		void reset_motion_vectors() override {}
		void set_parent_fade_alpha(float p_alpha) override { parent_fade_alpha = p_alpha; }
		void set_lod_bias(float p_lod_bias) override { (void)p_lod_bias; }
		void set_layer_mask(uint32_t p_layer_mask) override { (void)p_layer_mask; }
		void set_transparency(float p_transparency) override { (void)p_transparency; }
		void set_use_baked_light(bool p_enable) override { (void)p_enable; }
		void set_cast_double_sided_shadows(bool p_enable) override { (void)p_enable; }
		void set_material_override(RID p_override) override { (void)p_override; }
		void set_material_overlay(RID p_overlay) override { (void)p_overlay; }
		void clear_light_instances() override { paired_light_count = 0; }
		void pair_light_instance(RID p_light_instance, uint32_t p_type, uint32_t p_slot) override;
	};

private:
	PagedAllocator<GeometryInstanceDummy, false, 4096> geometry_instance_alloc;
	// The instances handed out and not yet freed: freeing anything else
	// would corrupt the pool's free list.
	HashMap<RenderGeometryInstance *, bool> live_instances;
	uint64_t frame_number = 0;
	uint64_t render_scene_count = 0;
	uint64_t last_instance_count = 0;
	RID last_environment;
	RID last_compositor;

public:
	// Null, with a report, for a base that is not geometry.
	RenderGeometryInstance *geometry_instance_create(RID p_base) override;
	void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) override;
	uint32_t geometry_instance_get_pair_mask() override { return 0; }
	uint32_t get_live_instance_count() const { return live_instances.size(); }

	void render_scene(const RenderSceneData &p_data) override;
	void render_empty_scene(RenderSceneBuffers *p_render_buffers, RID p_environment, RID p_shadow_atlas) override;
	uint64_t get_frame_number() const override { return frame_number; }
	void set_frame_number(uint64_t p_frame) { frame_number = p_frame; }
	uint64_t get_render_scene_count() const { return render_scene_count; }
	uint64_t get_last_instance_count() const { return last_instance_count; }
	RID get_last_environment() const { return last_environment; }
	RID get_last_compositor() const { return last_compositor; }

	~RasterizerSceneDummy() override;
};
