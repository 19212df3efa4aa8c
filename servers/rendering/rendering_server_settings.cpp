#include "servers/rendering/rendering_server.h"

void RenderingServer::init() {
}
