#include "servers/rendering/rendering_server_globals.h"

RendererLightStorage *RSG::light_storage = nullptr;
RendererUtilities *RSG::utilities = nullptr;
