#pragma once

// Compositors: ordered lists of compositor effects a camera or scenario
// runs while drawing. Shared by every renderer back end.

#include "core/templates/local_vector.h"
#include "core/templates/rid_owner.h"

class RendererCompositorStorage {
	struct CompositorEffect {
		bool enabled = true;
	};
	struct Compositor {
		LocalVector<RID> compositor_effects;
	};

	mutable RID_Owner<CompositorEffect, true> compositor_effects_owner;
	mutable RID_Owner<Compositor, true> compositor_owner;

public:
	RID compositor_effect_allocate();
	void compositor_effect_initialize(RID p_rid);
	void compositor_effect_free(RID p_rid);
	bool is_compositor_effect(RID p_rid) const;
	void compositor_effect_set_enabled(RID p_effect, bool p_enabled);
	bool compositor_effect_get_enabled(RID p_effect) const;

	RID compositor_allocate();
	void compositor_initialize(RID p_rid);
	void compositor_free(RID p_rid);
	bool is_compositor(RID p_rid) const;
	// Effects that are not compositor effects are left out, with a report.
	void compositor_set_compositor_effects(RID p_compositor, const Vector<RID> &p_effects);
	Vector<RID> compositor_get_compositor_effects(RID p_compositor) const;
	uint32_t get_compositor_count() const { return compositor_owner.get_rid_count(); }

	RendererCompositorStorage();
};
