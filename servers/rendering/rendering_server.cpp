#include "servers/rendering/rendering_server.h"

#include "core/templates/singleton_slot.h"

RenderingServer *RenderingServer::singleton = nullptr;

RenderingServer::RenderingServer() {
	singleton_set(singleton, this);
}

RenderingServer::~RenderingServer() {
	singleton_clear(singleton, this);
}
