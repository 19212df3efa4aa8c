#include "servers/rendering/dummy/storage/utilities.h"

#include "core/templates/singleton_slot.h"
#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"

using namespace RendererDummy;

Utilities *Utilities::singleton = nullptr;

Utilities::Utilities() {
	singleton_set(singleton, this);
}

Utilities::~Utilities() {
	singleton_clear(singleton, this);
}

RenderingServer::InstanceType Utilities::get_base_type(RID p_rid) const {
	MeshStorage *mesh_storage = MeshStorage::get_singleton();
	if (mesh_storage != nullptr) {
		if (mesh_storage->owns_mesh(p_rid)) {
			return RenderingServer::INSTANCE_MESH;
		}
		if (mesh_storage->owns_multimesh(p_rid)) {
			return RenderingServer::INSTANCE_MULTIMESH;
		}
	}
	LightStorage *light_storage = LightStorage::get_singleton();
	if (light_storage != nullptr && light_storage->owns_lightmap(p_rid)) {
		return RenderingServer::INSTANCE_LIGHTMAP;
	}
	return RenderingServer::INSTANCE_NONE;
}

// The order is lightmaps, lightmap instances, textures, meshes,
// multimeshes, shaders, materials.
bool Utilities::free(RID p_rid) {
	LightStorage *light_storage = LightStorage::get_singleton();
	if (light_storage != nullptr) {
		if (light_storage->owns_lightmap(p_rid)) {
			light_storage->lightmap_free(p_rid);
			return true;
		}
		if (light_storage->owns_lightmap_instance(p_rid)) {
			light_storage->lightmap_instance_free(p_rid);
			return true;
		}
	}
	TextureStorage *texture_storage = TextureStorage::get_singleton();
	if (texture_storage != nullptr && texture_storage->owns_texture(p_rid)) {
		texture_storage->texture_free(p_rid);
		return true;
	}
	MeshStorage *mesh_storage = MeshStorage::get_singleton();
	if (mesh_storage != nullptr) {
		if (mesh_storage->owns_mesh(p_rid)) {
			mesh_storage->mesh_free(p_rid);
			return true;
		}
		if (mesh_storage->owns_multimesh(p_rid)) {
			mesh_storage->multimesh_free(p_rid);
			return true;
		}
	}
	MaterialStorage *material_storage = MaterialStorage::get_singleton();
	if (material_storage != nullptr) {
		if (material_storage->owns_shader(p_rid)) {
			material_storage->shader_free(p_rid);
			return true;
		}
		if (material_storage->owns_material(p_rid)) {
			material_storage->material_free(p_rid);
			return true;
		}
	}
	return false;
}

bool Utilities::has_os_feature(const String &p_feature) const {
	return p_feature == "rgtc" || p_feature == "bptc" || p_feature == "s3tc" || p_feature == "etc2";
}
