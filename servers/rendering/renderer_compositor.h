#pragma once

// The renderer back end behind the rendering server. The display server
// installs the creation function of the driver it chose before the rendering
// server asks for a back end.

#include <cstdint>

class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererCanvasRender;
class RendererSceneRender;

class RendererCompositor {
public:
	static RendererCompositor *(*_create_func)();
	// The new back end, or null (with a report) when no creation function
	// was installed.
	static RendererCompositor *create();

	virtual RendererUtilities *get_utilities() = 0;
	virtual RendererLightStorage *get_light_storage() = 0;
	virtual RendererMaterialStorage *get_material_storage() = 0;
	virtual RendererMeshStorage *get_mesh_storage() = 0;
	virtual RendererParticlesStorage *get_particles_storage() = 0;
	virtual RendererTextureStorage *get_texture_storage() = 0;
	virtual RendererCanvasRender *get_canvas() = 0;
	virtual RendererSceneRender *get_scene() = 0;

	virtual void initialize() = 0;
	virtual void finalize() = 0;
	// p_frame_step in seconds.
	virtual void begin_frame(double p_frame_step) = 0;
	virtual void end_frame(bool p_present) = 0;
	virtual uint64_t get_frame_number() const = 0;
	// Whether creations may initialise their objects off the server thread.
	virtual bool supports_async_resource_creation() const { return false; }

	virtual ~RendererCompositor() = default;
};
