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

void RasterizerSceneDummy::GeometryInstanceDummy::set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) {
	(void)p_aabb;
	transform = p_transform;
	transformed_aabb = p_transformed_aabb;
}

void RasterizerSceneDummy::GeometryInstanceDummy::pair_light_instance(RID p_light_instance, uint32_t p_type, uint32_t p_slot) {
	(void)p_light_instance;
	(void)p_type;
	paired_light_count = MAX(paired_light_count, p_slot + 1);
}

void RasterizerSceneDummy::render_scene(const RenderSceneData &p_data) {
	render_scene_count++;
	last_instance_count = p_data.instances ? p_data.instances->size() : 0;
	last_environment = p_data.environment;
	last_compositor = p_data.compositor;
	if (p_data.render_info) {
		p_data.render_info->info[RenderingServer::VIEWPORT_RENDER_INFO_TYPE_VISIBLE][RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME] += int(last_instance_count);
	}
}

void RasterizerSceneDummy::render_empty_scene(RenderSceneBuffers *p_render_buffers, RID p_environment, RID p_shadow_atlas) {
	(void)p_render_buffers;
	(void)p_shadow_atlas;
	last_environment = p_environment;
	last_instance_count = 0;
}
