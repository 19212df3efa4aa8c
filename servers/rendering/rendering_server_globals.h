#pragma once

// The components of the running renderer, for the front-end code that reads
// them without a server object at hand. The rendering server sets them when
// it creates its components and clears them when it destroys them.

class RendererCompositor;
class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererCanvasRender;
class RendererCanvasCull;
class RendererViewport;
class RenderingMethod;

struct RSG {
	// Whether the server runs on a thread of its own.
	static bool threaded;
	static RendererCompositor *rasterizer;
	static RendererUtilities *utilities;
	static RendererLightStorage *light_storage;
	static RendererMaterialStorage *material_storage;
	static RendererMeshStorage *mesh_storage;
	static RendererParticlesStorage *particles_storage;
	static RendererTextureStorage *texture_storage;
	static RendererCanvasRender *canvas_render;
	static RendererCanvasCull *canvas;
	static RendererViewport *viewport;
	static RenderingMethod *scene;
};
