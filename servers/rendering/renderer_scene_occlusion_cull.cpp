#include "servers/rendering/renderer_scene_occlusion_cull.h"

RendererSceneOcclusionCull *RendererSceneOcclusionCull::singleton = nullptr;
bool RendererSceneOcclusionCull::HZBuffer::occlusion_jitter_enabled = false;

bool RendererSceneOcclusionCull::HZBuffer::is_occluded(const float p_bounds[6], const Vector3 &p_cam_position, const Transform3D &p_cam_inv_transform, const Projection &p_cam_projection, real_t p_near, uint64_t &r_occlusion_timeout) const {
	(void)p_bounds;
	(void)p_cam_position;
	(void)p_cam_inv_transform;
	(void)p_cam_projection;
	(void)p_near;
	(void)r_occlusion_timeout;
	return false;
}

RID RendererSceneOcclusionCull::occluder_allocate() {
	return occluder_owner.allocate_rid();
}

void RendererSceneOcclusionCull::occluder_initialize(RID p_occluder) {
	occluder_owner.initialize_rid(p_occluder);
}

void RendererSceneOcclusionCull::occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices) {
	Occluder *occluder = occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->vertices = p_vertices;
	occluder->indices = p_indices;
}

bool RendererSceneOcclusionCull::is_occluder(RID p_rid) const {
	return occluder_owner.owns(p_rid);
}

void RendererSceneOcclusionCull::free_occluder(RID p_occluder) {
	occluder_owner.free(p_occluder);
}

void RendererSceneOcclusionCull::add_scenario(RID p_scenario) {
	scenarios.insert(p_scenario, true);
}

void RendererSceneOcclusionCull::remove_scenario(RID p_scenario) {
	scenarios.erase(p_scenario);
}

void RendererSceneOcclusionCull::scenario_set_instance(RID p_scenario, RID p_instance, RID p_occluder, const Transform3D &p_transform, bool p_enabled) {
	(void)p_scenario;
	(void)p_instance;
	(void)p_occluder;
	(void)p_transform;
	(void)p_enabled;
}

void RendererSceneOcclusionCull::scenario_remove_instance(RID p_scenario, RID p_instance) {
	(void)p_scenario;
	(void)p_instance;
}

void RendererSceneOcclusionCull::buffer_update_camera(RID p_buffer, const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal) {
	(void)p_buffer;
	(void)p_cam_transform;
	(void)p_cam_projection;
	(void)p_cam_orthogonal;
}

RendererSceneOcclusionCull::HZBuffer *RendererSceneOcclusionCull::buffer_get_depth_buffer(RID p_buffer) {
	(void)p_buffer;
	return nullptr;
}

RendererSceneOcclusionCull::RendererSceneOcclusionCull() {
	singleton = this;
	occluder_owner.set_description("Occluder");
}

RendererSceneOcclusionCull::~RendererSceneOcclusionCull() {
	// Another culler may have taken over meanwhile.
	if (singleton == this) {
		singleton = nullptr;
	}
}
