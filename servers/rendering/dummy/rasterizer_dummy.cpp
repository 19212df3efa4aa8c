#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "core/os/memory.h"

void RasterizerDummy::begin_frame(double p_frame_step) {
	frame++;
	delta = p_frame_step;
	time += p_frame_step;
}

RendererCompositor *RasterizerDummy::_create_current() {
	return memnew(RasterizerDummy);
}
