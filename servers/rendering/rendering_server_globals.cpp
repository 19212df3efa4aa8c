#include "servers/rendering/rendering_server_globals.h"

// The storages the canvas renderer reads are defined beside it.

bool RSG::threaded = false;
RendererLightStorage *RSG::light_storage = nullptr;
RendererCanvasCull *RSG::canvas = nullptr;
RendererViewport *RSG::viewport = nullptr;
RenderingMethod *RSG::scene = nullptr;
