#include "servers/rendering/rendering_server_headless.h"

RenderingServerHeadless::RenderingServerHeadless() {
	objects.set_description("RenderingServerHeadless");
	// Every rendering setting exists before anything asks the server.
	RenderingServer::init();
}

RenderingServerHeadless::~RenderingServerHeadless() {
	// Whatever the scene did not free goes with the server.
	for (const RID &rid : objects.get_owned_list()) {
		objects.free(rid);
	}
}

RID RenderingServerHeadless::instance_create2(RID p_base, RID p_scenario) {
	// Nothing to attach to: the instance only needs to exist.
	(void)p_base;
	(void)p_scenario;
	return _make_rid();
}

void RenderingServerHeadless::free_rid(RID p_object) {
	if (p_object.is_null()) {
		return;
	}
	ERR_FAIL_COND(!objects.owns(p_object));
	objects.free(p_object);
}

void RenderingServerHeadless::call_on_render_thread(const Callable &p_callback) {
	// The calling thread stands in for the render thread.
	p_callback.call();
}

RID RenderingServerHeadless::get_test_cube() {
	if (test_cube.is_null()) {
		test_cube = _build_test_cube();
	}
	return test_cube;
}
