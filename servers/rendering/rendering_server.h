#pragma once

// The rendering server's script-facing interface. Only what the layers
// around it rely on so far is declared; the rendering front end fills it in.

#include "core/object/object.h"

class RenderingServer : public Object {
	VNCLASS(RenderingServer, Object);

	static RenderingServer *singleton;

public:
	enum LightType {
		LIGHT_DIRECTIONAL,
		LIGHT_OMNI,
		LIGHT_SPOT,
	};

	enum InstanceType {
		INSTANCE_NONE,
		INSTANCE_MESH,
		INSTANCE_MULTIMESH,
		INSTANCE_PARTICLES,
		INSTANCE_PARTICLES_COLLISION,
		INSTANCE_LIGHT,
		INSTANCE_REFLECTION_PROBE,
		INSTANCE_DECAL,
		INSTANCE_VOXEL_GI,
		INSTANCE_LIGHTMAP,
		INSTANCE_OCCLUDER,
		INSTANCE_VISIBLITY_NOTIFIER,
		INSTANCE_FOG_VOLUME,
		INSTANCE_MAX,
		// The kinds that carry geometry: meshes, multimeshes and particles.
		INSTANCE_GEOMETRY_MASK = (1 << INSTANCE_MESH) | (1 << INSTANCE_MULTIMESH) | (1 << INSTANCE_PARTICLES),
	};

	static RenderingServer *get_singleton() { return singleton; }

	// Whether the active renderer supports an OS feature tag (texture
	// compression formats such as "s3tc" or "etc2").
	virtual bool has_os_feature(const String &p_feature) const = 0;

	RenderingServer();
	~RenderingServer() override;
};
