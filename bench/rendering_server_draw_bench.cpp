// One frame of the rendering server on the dummy back end with one empty
// active viewport: the cost of the frame's bookkeeping itself. The baseline
// is a frame with no viewport at all.

#include "core/os/thread.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_server_default.h"

#include <benchmark/benchmark.h>

namespace {

void run_frames(benchmark::State &p_state, bool p_with_viewport) {
	Thread::make_main_thread();
	RasterizerDummy::make_current();
	RenderingServerDefault *server = memnew(RenderingServerDefault(false));
	server->init();
	RID viewport;
	if (p_with_viewport) {
		viewport = server->viewport_create();
		server->viewport_set_size(viewport, 1280, 720);
		server->viewport_set_update_mode(viewport, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
		server->viewport_set_active(viewport, true);
	}
	for (auto _ : p_state) {
		server->force_draw(false, 0.016);
	}
	if (viewport.is_valid()) {
		server->free_rid(viewport);
	}
	server->finish();
	memdelete(server);
	RendererCompositor::_create_func = nullptr;
}

void BM_Draw_EmptyViewport(benchmark::State &p_state) {
	run_frames(p_state, true);
}
BENCHMARK(BM_Draw_EmptyViewport);

void BM_Draw_NoViewport(benchmark::State &p_state) {
	run_frames(p_state, false);
}
BENCHMARK(BM_Draw_NoViewport);

} // namespace
