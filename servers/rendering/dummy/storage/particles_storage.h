#pragma once

// The dummy renderer's particles storage: it keeps nothing and hands out no
// handles; every query answers its neutral value.

#include "servers/rendering/storage/particles_storage.h"

namespace RendererDummy {

class ParticlesStorage : public RendererParticlesStorage {
public:
	RID particles_allocate() override;
	void particles_initialize(RID p_rid) override;
	void particles_free(RID p_rid) override;
	bool particles_get_emitting(RID p_particles) override;
	RID particles_get_process_material(RID p_particles) const override;
	bool particles_is_inactive(RID p_particles) const override;
	AABB particles_get_current_aabb(RID p_particles) override;
	AABB particles_get_aabb(RID p_particles) const override;
	int particles_get_draw_passes(RID p_particles) const override;
	RID particles_get_draw_pass_mesh(RID p_particles, int p_pass) const override;
	RID particles_collision_allocate() override;
	AABB particles_collision_get_aabb(RID p_particles_collision) const override;
	bool particles_collision_is_heightfield(RID p_particles_collision) const override;
	uint32_t particles_collision_get_height_field_mask(RID p_particles_collision) const override;
	uint32_t particles_collision_get_cull_mask(RID p_particles_collision) const override;
	RID particles_collision_instance_create(RID p_collision) override;
};

} // namespace RendererDummy
