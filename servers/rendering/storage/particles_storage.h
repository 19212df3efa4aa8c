#pragma once

// The renderer's storage of particle systems and particle colliders. Each
// renderer back end implements it; operations arrive with the renderers.

#include "core/math/aabb.h"
#include "core/templates/rid.h"

class RendererParticlesStorage {
public:
	virtual ~RendererParticlesStorage() {}

	virtual RID particles_allocate() = 0;
	virtual void particles_initialize(RID p_rid) = 0;
	virtual void particles_free(RID p_rid) = 0;
	virtual bool particles_get_emitting(RID p_particles) = 0;
	virtual RID particles_get_process_material(RID p_particles) const = 0;
	virtual bool particles_is_inactive(RID p_particles) const = 0;
	virtual AABB particles_get_current_aabb(RID p_particles) = 0;
	virtual AABB particles_get_aabb(RID p_particles) const = 0;
	// Asks for the system to be processed in the coming frame.
	virtual void particles_request_process(RID p_particles) { (void)p_particles; }
	virtual int particles_get_draw_passes(RID p_particles) const = 0;
	virtual RID particles_get_draw_pass_mesh(RID p_particles, int p_pass) const = 0;

	virtual RID particles_collision_allocate() = 0;
	virtual AABB particles_collision_get_aabb(RID p_particles_collision) const = 0;
	virtual bool particles_collision_is_heightfield(RID p_particles_collision) const = 0;
	virtual uint32_t particles_collision_get_height_field_mask(RID p_particles_collision) const = 0;
	virtual uint32_t particles_collision_get_cull_mask(RID p_particles_collision) const = 0;
	virtual RID particles_collision_instance_create(RID p_collision) = 0;
};
