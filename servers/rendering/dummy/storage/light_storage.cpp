#include "servers/rendering/dummy/storage/light_storage.h"

#include "core/templates/singleton_slot.h"

using namespace RendererDummy;

LightStorage *LightStorage::singleton = nullptr;

LightStorage::LightStorage() {
	singleton_set(singleton, this);
}

LightStorage::~LightStorage() {
	singleton_clear(singleton, this);
}

bool LightStorage::free(RID p_rid) {
	if (lightmap_owner.owns(p_rid)) {
		lightmap_free(p_rid);
		return true;
	}
	if (lightmap_instance_owner.owns(p_rid)) {
		lightmap_instance_free(p_rid);
		return true;
	}
	return false;
}

RID LightStorage::omni_light_allocate() {
	return RID();
}
void LightStorage::omni_light_initialize(RID) {}
void LightStorage::light_free(RID) {}
uint32_t LightStorage::light_get_shadow_caster_mask(RID) const {
	return 0xFFFFFFFF;
}
RenderingServer::LightType LightStorage::light_get_type(RID) const {
	return RenderingServer::LIGHT_OMNI;
}
AABB LightStorage::light_get_aabb(RID) const {
	return AABB();
}
Color LightStorage::light_get_color(RID) {
	return Color(0, 0, 0, 1);
}
bool LightStorage::light_instances_can_render_shadow_cube() const {
	return true;
}

bool LightStorage::reflection_probe_instance_postprocess_step(RID) {
	return true;
}

RID LightStorage::lightmap_allocate() {
	return lightmap_owner.allocate_rid();
}

void LightStorage::lightmap_initialize(RID p_rid) {
	lightmap_owner.initialize_rid(p_rid, Lightmap());
}

void LightStorage::lightmap_free(RID p_rid) {
	lightmap_set_textures(p_rid, RID(), false);
	lightmap_owner.free(p_rid);
}

void LightStorage::lightmap_set_textures(RID, RID, bool) {}
AABB LightStorage::lightmap_get_aabb(RID) const {
	return AABB();
}
void LightStorage::lightmap_tap_sh_light(RID, const Vector3 &, Color *) {}
bool LightStorage::lightmap_is_interior(RID) const {
	return false;
}

RID LightStorage::lightmap_instance_create(RID p_lightmap) {
	LightmapInstance instance;
	instance.lightmap = p_lightmap;
	return lightmap_instance_owner.make_rid(instance);
}

void LightStorage::lightmap_instance_free(RID p_lightmap) {
	lightmap_instance_owner.free(p_lightmap);
}

RID LightStorage::shadow_atlas_create() {
	return RID();
}
int LightStorage::get_directional_light_shadow_size(RID) {
	return 0;
}
