#pragma once

// The dummy renderer's light storage: lights, probes and atlases answer
// neutral values, but lightmaps and lightmap instances get real handles so
// scenes with baked lighting can make, tell apart and free them.

#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/light_storage.h"

namespace RendererDummy {

class LightStorage : public RendererLightStorage {
public:
	struct Lightmap {};
	struct LightmapInstance {
		RID lightmap;
	};

private:
	static LightStorage *singleton;

	// Lightmaps may be made and freed from several threads; instances may not.
	mutable RID_Alloc<Lightmap, true> lightmap_owner{65536, 5};
	RID_Alloc<LightmapInstance, false> lightmap_instance_owner{8192};

public:
	static LightStorage *get_singleton() { return singleton; }

	bool owns_lightmap(RID p_rid) const { return lightmap_owner.owns(p_rid); }
	bool owns_lightmap_instance(RID p_rid) const { return lightmap_instance_owner.owns(p_rid); }
	// The pools, for reports and tests.
	const RID_Alloc<Lightmap, true> &get_lightmap_owner() const { return lightmap_owner; }
	const RID_Alloc<LightmapInstance, false> &get_lightmap_instance_owner() const { return lightmap_instance_owner; }

	// Frees a lightmap or a lightmap instance; false for any other RID.
	bool free(RID p_rid);

	RID omni_light_allocate() override;
	void omni_light_initialize(RID p_rid) override;
	void light_free(RID p_rid) override;
	uint32_t light_get_shadow_caster_mask(RID p_light) const override;
	RenderingServer::LightType light_get_type(RID p_light) const override;
	AABB light_get_aabb(RID p_light) const override;
	Color light_get_color(RID p_light) override;
	bool light_instances_can_render_shadow_cube() const override;

	bool reflection_probe_instance_postprocess_step(RID p_instance) override;

	RID lightmap_allocate() override;
	void lightmap_initialize(RID p_rid) override;
	void lightmap_free(RID p_rid) override;
	void lightmap_set_textures(RID p_lightmap, RID p_light, bool p_uses_spherical_haromics) override;
	AABB lightmap_get_aabb(RID p_lightmap) const override;
	void lightmap_tap_sh_light(RID p_lightmap, const Vector3 &p_point, Color *r_sh) override;
	bool lightmap_is_interior(RID p_lightmap) const override;

	RID lightmap_instance_create(RID p_lightmap) override;
	void lightmap_instance_free(RID p_lightmap) override;

	RID shadow_atlas_create() override;
	int get_directional_light_shadow_size(RID p_light_instance) override;

	LightStorage();
	~LightStorage() override;
};

} // namespace RendererDummy
