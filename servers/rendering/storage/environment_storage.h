#pragma once

// Environments: the background, sky and light settings a camera or scenario
// draws with. The records are shared by every renderer back end.

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/templates/rid_owner.h"
#include "servers/rendering/rendering_server.h"

class RendererEnvironmentStorage {
	struct Environment {
		RenderingServer::EnvironmentBG background = RenderingServer::ENV_BG_CLEAR_COLOR;
		RID sky;
		float sky_custom_fov = 0.0f;
		Basis sky_orientation;
		Color bg_color;
		float bg_energy_multiplier = 1.0f;
		float bg_intensity = 1.0f; // nits
		int canvas_max_layer = 0;
	};

	mutable RID_Owner<Environment, true> environment_owner;

public:
	RID environment_allocate();
	void environment_initialize(RID p_rid);
	void environment_free(RID p_rid);
	bool is_environment(RID p_rid) const;
	uint32_t get_environment_count() const { return environment_owner.get_rid_count(); }

	void environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg);
	void environment_set_sky(RID p_env, RID p_sky);
	void environment_set_sky_custom_fov(RID p_env, float p_scale);
	void environment_set_sky_orientation(RID p_env, const Basis &p_orientation);
	void environment_set_bg_color(RID p_env, const Color &p_color);
	void environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value);
	void environment_set_canvas_max_layer(RID p_env, int p_max_layer);

	RenderingServer::EnvironmentBG environment_get_background(RID p_env) const;
	RID environment_get_sky(RID p_env) const;
	Color environment_get_bg_color(RID p_env) const;
	float environment_get_bg_energy_multiplier(RID p_env) const;
	float environment_get_bg_intensity(RID p_env) const;
	int environment_get_canvas_max_layer(RID p_env) const;

	RendererEnvironmentStorage();
};
