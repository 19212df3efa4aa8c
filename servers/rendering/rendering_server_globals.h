#pragma once

// The storages of the running renderer, for the front-end code that reads
// them without a server object at hand.

class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererMaterialStorage;
class RendererUtilities;
class RendererCanvasRender;
class RendererCompositor;

struct RSG {
	static RendererMeshStorage *mesh_storage;
	static RendererParticlesStorage *particles_storage;
	static RendererTextureStorage *texture_storage;
	static RendererMaterialStorage *material_storage;
	static RendererUtilities *utilities;
	static RendererCanvasRender *canvas_render;
	static RendererCompositor *rasterizer;
};
