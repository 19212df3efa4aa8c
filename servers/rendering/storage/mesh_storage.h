#pragma once

// The renderer's storage of meshes and multimeshes. Each renderer back end
// implements it; operations arrive with the renderers.

#include "core/math/aabb.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/variant.h"
#include "servers/rendering/rendering_server.h"

class RendererMeshStorage {
public:
	virtual ~RendererMeshStorage() {}

	virtual RID mesh_allocate() = 0;
	virtual void mesh_initialize(RID p_rid) = 0;
	virtual void mesh_free(RID p_rid) = 0;
	// Bounds as drawn with the skeleton (an empty RID for none).
	virtual AABB mesh_get_aabb(RID p_mesh, RID p_skeleton = RID()) = 0;
	virtual void mesh_instance_free(RID p_rid) = 0;
	// Appends one record per live mesh; a storage that tracks none lists none.
	virtual void mesh_list_usage(List<RenderingServer::MeshInfo> *r_info) { (void)r_info; }
	// A per-use instance that a skeleton can deform; back ends without
	// deformation hand out none.
	virtual RID mesh_instance_create(RID p_mesh) {
		(void)p_mesh;
		return RID();
	}
	virtual void mesh_instance_set_skeleton(RID p_mesh_instance, RID p_skeleton) {
		(void)p_mesh_instance;
		(void)p_skeleton;
	}
	virtual AABB multimesh_get_aabb(RID p_multimesh) = 0;
	// Physics interpolation of multimeshes: a back end without interpolated
	// multimeshes has nothing to step.
	virtual void update_interpolation_tick(bool p_process = true) { (void)p_process; }
	virtual void update_interpolation_frame(bool p_process = true) { (void)p_process; }

	// The public multimesh operations reach the back end's own.
	RID multimesh_allocate() { return _multimesh_allocate(); }
	void multimesh_initialize(RID p_rid) { _multimesh_initialize(p_rid); }
	void multimesh_free(RID p_rid) { _multimesh_free(p_rid); }
	void multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) { _multimesh_set_buffer(p_multimesh, p_buffer); }
	Vector<float> multimesh_get_buffer(RID p_multimesh) const { return _multimesh_get_buffer(p_multimesh); }

	virtual RID _multimesh_allocate() = 0;
	virtual void _multimesh_initialize(RID p_rid) = 0;
	virtual void _multimesh_free(RID p_rid) = 0;
	virtual void _multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) = 0;
	virtual Vector<float> _multimesh_get_buffer(RID p_multimesh) const = 0;
};
