#pragma once

// The dummy renderer's mesh storage: meshes get handles, and multimeshes
// keep the last buffer stored so that it can be read back.

#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/mesh_storage.h"

namespace RendererDummy {

class MeshStorage : public RendererMeshStorage {
	struct DummyMesh {};

	struct DummyMultiMesh {
		Vector<float> buffer;
	};

	static MeshStorage *singleton;

	RID_Alloc<DummyMesh> mesh_owner;
	RID_Alloc<DummyMultiMesh> multimesh_owner;

public:
	static MeshStorage *get_singleton() { return singleton; }

	bool owns_mesh(RID p_rid) const { return mesh_owner.owns(p_rid); }
	bool owns_multimesh(RID p_rid) const { return multimesh_owner.owns(p_rid); }

	// Still to come with the dependency records: dependents are told of a
	// freed mesh.
	RID mesh_allocate() override;
	void mesh_initialize(RID p_rid) override;
	void mesh_free(RID p_rid) override;
	// Nothing is drawn, so nothing has extent.
	AABB mesh_get_aabb(RID p_mesh, RID p_skeleton = RID()) override {
		(void)p_mesh;
		(void)p_skeleton;
		return AABB();
	}
	void mesh_instance_free(RID p_rid) override { (void)p_rid; }
	void mesh_list_usage(List<RenderingServer::MeshInfo> *r_info) override;
	AABB multimesh_get_aabb(RID p_multimesh) override {
		(void)p_multimesh;
		return AABB();
	}

	RID _multimesh_allocate() override;
	void _multimesh_initialize(RID p_rid) override;
	void _multimesh_free(RID p_rid) override;
	void _multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) override;
	Vector<float> _multimesh_get_buffer(RID p_multimesh) const override;

	MeshStorage();
	~MeshStorage() override;
};

} // namespace RendererDummy
