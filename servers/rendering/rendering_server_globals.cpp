#include "servers/rendering/rendering_server_globals.h"

bool RSG::threaded = false;
RendererCompositor *RSG::rasterizer = nullptr;
RendererUtilities *RSG::utilities = nullptr;
RendererLightStorage *RSG::light_storage = nullptr;
RendererMaterialStorage *RSG::material_storage = nullptr;
RendererMeshStorage *RSG::mesh_storage = nullptr;
RendererParticlesStorage *RSG::particles_storage = nullptr;
RendererTextureStorage *RSG::texture_storage = nullptr;
RendererCanvasRender *RSG::canvas_render = nullptr;
RendererCanvasCull *RSG::canvas = nullptr;
RendererViewport *RSG::viewport = nullptr;
RenderingMethod *RSG::scene = nullptr;
