#include "servers/rendering/dummy/storage/utilities.h"

#include "core/templates/singleton_slot.h"
#include "servers/rendering/dummy/storage/light_storage.h"

using namespace RendererDummy;

Utilities *Utilities::singleton = nullptr;

Utilities::Utilities() {
	singleton_set(singleton, this);
}

Utilities::~Utilities() {
	singleton_clear(singleton, this);
}

// Still to come, as their storages arrive: meshes (INSTANCE_MESH) and
// multimeshes (INSTANCE_MULTIMESH) are tested before lightmaps.
RenderingServer::InstanceType Utilities::get_base_type(RID p_rid) const {
	LightStorage *light_storage = LightStorage::get_singleton();
	if (light_storage != nullptr && light_storage->owns_lightmap(p_rid)) {
		return RenderingServer::INSTANCE_LIGHTMAP;
	}
	return RenderingServer::INSTANCE_NONE;
}

// The order is lightmaps, lightmap instances, then (still to come, in this
// order) textures, meshes, multimeshes, shaders and materials.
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
	return false;
}

bool Utilities::has_os_feature(const String &p_feature) const {
	return p_feature == "rgtc" || p_feature == "bptc" || p_feature == "s3tc" || p_feature == "etc2";
}
