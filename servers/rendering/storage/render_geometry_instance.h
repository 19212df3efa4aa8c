#pragma once

// What the scene culling keeps of a renderer's per-instance geometry state:
// the culling hands placement and pairing results over through these setters.

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/templates/rid.h"

class RenderGeometryInstance {
public:
	virtual ~RenderGeometryInstance() {}

	virtual Transform3D get_transform() = 0;
	virtual AABB get_aabb() = 0;

	virtual void set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) = 0;
	virtual void reset_motion_vectors() = 0;
	virtual void set_parent_fade_alpha(float p_alpha) = 0;
	virtual void set_lod_bias(float p_lod_bias) = 0;
	virtual void set_layer_mask(uint32_t p_layer_mask) = 0;
	virtual void set_transparency(float p_transparency) = 0;
	virtual void set_use_baked_light(bool p_enable) = 0;
	virtual void set_cast_double_sided_shadows(bool p_enable) = 0;
	virtual void set_material_override(RID p_override) = 0;
	virtual void set_material_overlay(RID p_overlay) = 0;
	// The light instances paired with this geometry, re-sent whole.
	virtual void clear_light_instances() = 0;
	virtual void pair_light_instance(RID p_light_instance, uint32_t p_type, uint32_t p_slot) = 0;
};
