#pragma once

// The renderer that draws nothing: it owns the dummy storages and the scene
// renderer, and counts frames so frame-based logic keeps working headless.

#include "servers/rendering/dummy/rasterizer_canvas_dummy.h"
#include "servers/rendering/dummy/rasterizer_scene_dummy.h"
#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/particles_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "servers/rendering/renderer_compositor.h"

class RasterizerDummy : public RendererCompositor {
	uint64_t frame = 1;
	double delta = 0.0; // seconds, the last frame's step
	double time = 0.0;  // seconds, the sum of all steps

	// Built in this order, destroyed in reverse: the utilities and the light
	// storage come first, so every storage finds them.
	RendererDummy::Utilities utilities;
	RendererDummy::LightStorage light_storage;
	RendererDummy::MaterialStorage material_storage;
	RendererDummy::MeshStorage mesh_storage;
	RendererDummy::ParticlesStorage particles_storage;
	RendererDummy::TextureStorage texture_storage;
	RasterizerSceneDummy scene;
	RasterizerCanvasDummy canvas;

	static RendererCompositor *_create_current();

public:
	// Installs the dummy back end as the one the rendering server creates.
	static void make_current() { _create_func = _create_current; }

	RendererDummy::Utilities *get_utilities() override { return &utilities; }
	RendererDummy::LightStorage *get_light_storage() override { return &light_storage; }
	RendererDummy::MaterialStorage *get_material_storage() override { return &material_storage; }
	RendererDummy::MeshStorage *get_mesh_storage() override { return &mesh_storage; }
	RendererDummy::ParticlesStorage *get_particles_storage() override { return &particles_storage; }
	RendererDummy::TextureStorage *get_texture_storage() override { return &texture_storage; }
	RasterizerSceneDummy *get_scene() override { return &scene; }
	RasterizerCanvasDummy *get_canvas() override { return &canvas; }

	void initialize() override {}
	void finalize() override {}
	void begin_frame(double p_frame_step) override;
	// Still to come with the display server interface: presenting swaps the
	// display server's buffers.
	void end_frame(bool p_present) override { (void)p_present; }

	uint64_t get_frame_number() const override { return frame; }
	double get_frame_delta_time() const { return delta; }
	double get_total_time() const { return time; }
};
