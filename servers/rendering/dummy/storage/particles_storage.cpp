#include "servers/rendering/dummy/storage/particles_storage.h"

using namespace RendererDummy;

RID ParticlesStorage::particles_allocate() {
	return RID();
}
void ParticlesStorage::particles_initialize(RID) {}
void ParticlesStorage::particles_free(RID) {}
bool ParticlesStorage::particles_get_emitting(RID) {
	return false;
}
RID ParticlesStorage::particles_get_process_material(RID) const {
	return RID();
}
bool ParticlesStorage::particles_is_inactive(RID) const {
	return false;
}
AABB ParticlesStorage::particles_get_current_aabb(RID) {
	return AABB();
}
AABB ParticlesStorage::particles_get_aabb(RID) const {
	return AABB();
}
int ParticlesStorage::particles_get_draw_passes(RID) const {
	return 0;
}
RID ParticlesStorage::particles_get_draw_pass_mesh(RID, int) const {
	return RID();
}
RID ParticlesStorage::particles_collision_allocate() {
	return RID();
}
AABB ParticlesStorage::particles_collision_get_aabb(RID) const {
	return AABB();
}
bool ParticlesStorage::particles_collision_is_heightfield(RID) const {
	return false;
}
uint32_t ParticlesStorage::particles_collision_get_height_field_mask(RID) const {
	return 0;
}
uint32_t ParticlesStorage::particles_collision_get_cull_mask(RID) const {
	return 0;
}
RID ParticlesStorage::particles_collision_instance_create(RID) {
	return RID();
}
