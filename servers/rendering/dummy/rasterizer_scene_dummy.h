#pragma once

// The dummy 3D renderer: draws nothing, but hands out geometry instances for
// meshes and multimeshes from a paged pool so the scene culling can run.

#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid.h"
#include "servers/rendering/storage/render_geometry_instance.h"

class RasterizerSceneDummy {
public:
	class GeometryInstanceDummy : public RenderGeometryInstance {
	public:
		Transform3D get_transform() override { return Transform3D(); }
		AABB get_aabb() override { return AABB(); }
	};

private:
	PagedAllocator<GeometryInstanceDummy, false, 4096> geometry_instance_alloc;
	// The instances handed out and not yet freed: freeing anything else
	// would corrupt the pool's free list.
	HashMap<RenderGeometryInstance *, bool> live_instances;

public:
	// Null, with a report, for a base that is not geometry.
	RenderGeometryInstance *geometry_instance_create(RID p_base);
	void geometry_instance_free(RenderGeometryInstance *p_geometry_instance);
	uint32_t geometry_instance_get_pair_mask() { return 0; }
	uint32_t get_live_instance_count() const { return live_instances.size(); }

	~RasterizerSceneDummy();
};
