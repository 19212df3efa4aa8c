#pragma once

// The renderer's storage of lights, reflection probes and lightmaps. Each
// renderer back end implements it; operations arrive with the renderers.

#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/templates/rid.h"
#include "servers/rendering/rendering_server.h"

class RendererLightStorage {
public:
	virtual ~RendererLightStorage() {}

	virtual RID omni_light_allocate() = 0;
	virtual void omni_light_initialize(RID p_rid) = 0;
	virtual void light_free(RID p_rid) = 0;
	virtual uint32_t light_get_shadow_caster_mask(RID p_light) const = 0;
	virtual RenderingServer::LightType light_get_type(RID p_light) const = 0;
	virtual AABB light_get_aabb(RID p_light) const = 0;
	virtual Color light_get_color(RID p_light) = 0;
	virtual bool light_instances_can_render_shadow_cube() const = 0;

	virtual bool reflection_probe_instance_postprocess_step(RID p_instance) = 0;

	virtual RID lightmap_allocate() = 0;
	virtual void lightmap_initialize(RID p_rid) = 0;
	virtual void lightmap_free(RID p_rid) = 0;
	virtual void lightmap_set_textures(RID p_lightmap, RID p_light, bool p_uses_spherical_haromics) = 0;
	virtual AABB lightmap_get_aabb(RID p_lightmap) const = 0;
	// Writes up to 9 colours into r_sh when the lightmap has probe data.
	virtual void lightmap_tap_sh_light(RID p_lightmap, const Vector3 &p_point, Color *r_sh) = 0;
	virtual bool lightmap_is_interior(RID p_lightmap) const = 0;

	virtual RID lightmap_instance_create(RID p_lightmap) = 0;
	virtual void lightmap_instance_free(RID p_lightmap) = 0;

	virtual RID shadow_atlas_create() = 0;
	virtual int get_directional_light_shadow_size(RID p_light_instance) = 0;
};
