#include "servers/rendering/dummy/rasterizer_scene_dummy.h"

#include "servers/rendering/dummy/storage/utilities.h"

RenderGeometryInstance *RasterizerSceneDummy::geometry_instance_create(RID p_base) {
	RendererDummy::Utilities *utilities = RendererDummy::Utilities::get_singleton();
	ERR_FAIL_NULL_V(utilities, nullptr);
	const RenderingServer::InstanceType type = utilities->get_base_type(p_base);
	ERR_FAIL_COND_V(!((1 << type) & RenderingServer::INSTANCE_GEOMETRY_MASK), nullptr);
	GeometryInstanceDummy *ginstance = geometry_instance_alloc.new_allocation();
	live_instances.insert(ginstance, true);
	return ginstance;
}

void RasterizerSceneDummy::geometry_instance_free(RenderGeometryInstance *p_geometry_instance) {
	RenderGeometryInstance *ginstance = p_geometry_instance;
	ERR_FAIL_NULL(ginstance);
	ERR_FAIL_COND_MSG(!live_instances.has(ginstance), "Geometry instance was not made by this renderer or is already freed.");
	live_instances.erase(ginstance);
	geometry_instance_alloc.delete_allocation(static_cast<GeometryInstanceDummy *>(ginstance));
}

RasterizerSceneDummy::~RasterizerSceneDummy() {
	// Records still live are left to the pool's own leak report.
	live_instances.clear();
}
