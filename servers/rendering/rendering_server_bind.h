#pragma once

// The script registration of the rendering server, split over a few
// translation units by area.

#include "servers/rendering/rendering_server.h"

#include "servers/rendering/rendering_server_bind_groups.gen.inc"
