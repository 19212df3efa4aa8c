#include "servers/rendering/storage/compositor_storage.h"

RendererCompositorStorage::RendererCompositorStorage() {
	compositor_effects_owner.set_description("CompositorEffect");
	compositor_owner.set_description("Compositor");
}

RID RendererCompositorStorage::compositor_effect_allocate() {
	return compositor_effects_owner.allocate_rid();
}

void RendererCompositorStorage::compositor_effect_initialize(RID p_rid) {
	compositor_effects_owner.initialize_rid(p_rid);
}

void RendererCompositorStorage::compositor_effect_free(RID p_rid) {
	compositor_effects_owner.free(p_rid);
}

bool RendererCompositorStorage::is_compositor_effect(RID p_rid) const {
	return compositor_effects_owner.owns(p_rid);
}

void RendererCompositorStorage::compositor_effect_set_enabled(RID p_effect, bool p_enabled) {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	effect->enabled = p_enabled;
}

bool RendererCompositorStorage::compositor_effect_get_enabled(RID p_effect) const {
	const CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, false);
	return effect->enabled;
}

RID RendererCompositorStorage::compositor_allocate() {
	return compositor_owner.allocate_rid();
}

void RendererCompositorStorage::compositor_initialize(RID p_rid) {
	compositor_owner.initialize_rid(p_rid);
}

void RendererCompositorStorage::compositor_free(RID p_rid) {
	compositor_owner.free(p_rid);
}

bool RendererCompositorStorage::is_compositor(RID p_rid) const {
	return compositor_owner.owns(p_rid);
}

void RendererCompositorStorage::compositor_set_compositor_effects(RID p_compositor, const Vector<RID> &p_effects) {
	Compositor *compositor = compositor_owner.get_or_null(p_compositor);
	ERR_FAIL_NULL(compositor);
	compositor->compositor_effects.clear();
	for (int i = 0; i < p_effects.size(); i++) {
		const RID effect = p_effects[i];
		ERR_CONTINUE_MSG(!compositor_effects_owner.owns(effect), "Compositor effect list holds a RID that is not a compositor effect.");
		compositor->compositor_effects.push_back(effect);
	}
}

Vector<RID> RendererCompositorStorage::compositor_get_compositor_effects(RID p_compositor) const {
	const Compositor *compositor = compositor_owner.get_or_null(p_compositor);
	ERR_FAIL_NULL_V(compositor, Vector<RID>());
	Vector<RID> effects;
	for (const RID &effect : compositor->compositor_effects) {
		// A freed effect drops out of every compositor.
		if (compositor_effects_owner.owns(effect)) {
			effects.push_back(effect);
		}
	}
	return effects;
}
