#pragma once

// The occlusion culler's interface and its fallback: the fallback keeps the
// occluder records (so RIDs behave) but builds no depth buffer, so nothing is
// ever found occluded. A ray-casting culler replaces it when available.

#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid_owner.h"
#include "core/templates/vector.h"

class RendererSceneOcclusionCull {
	static RendererSceneOcclusionCull *singleton;

	struct Occluder {
		Vector<Vector3> vertices;
		Vector<int> indices;
	};
	mutable RID_Owner<Occluder, true> occluder_owner;
	HashMap<RID, bool> scenarios;

public:
	// A depth pyramid of the occluders as one viewport sees them.
	class HZBuffer {
	public:
		static bool occlusion_jitter_enabled;
		// True when the box is hidden behind the occluders; the fallback
		// never has data, so it always answers false.
		virtual bool is_occluded(const float p_bounds[6], const Vector3 &p_cam_position, const Transform3D &p_cam_inv_transform, const Projection &p_cam_projection, real_t p_near, uint64_t &r_occlusion_timeout) const;
		virtual ~HZBuffer() {}
	};

	static RendererSceneOcclusionCull *get_singleton() { return singleton; }

	virtual RID occluder_allocate();
	virtual void occluder_initialize(RID p_occluder);
	virtual void occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices);
	virtual bool is_occluder(RID p_rid) const;
	virtual void free_occluder(RID p_occluder);
	uint32_t get_occluder_count() const { return occluder_owner.get_rid_count(); }

	virtual void add_scenario(RID p_scenario);
	virtual void remove_scenario(RID p_scenario);
	bool has_scenario(RID p_scenario) const { return scenarios.has(p_scenario); }
	virtual void scenario_set_instance(RID p_scenario, RID p_instance, RID p_occluder, const Transform3D &p_transform, bool p_enabled);
	virtual void scenario_remove_instance(RID p_scenario, RID p_instance);

	virtual void buffer_update_camera(RID p_buffer, const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal);
	// Null while no buffer exists for the viewport.
	virtual HZBuffer *buffer_get_depth_buffer(RID p_buffer);

	RendererSceneOcclusionCull();
	virtual ~RendererSceneOcclusionCull();
};
