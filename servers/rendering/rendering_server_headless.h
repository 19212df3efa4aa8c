#pragma once

// A rendering server that draws nothing: every creator hands out a live RID
// and free_rid releases it, so scenes build and tear down without a renderer.

#include "core/templates/rid_owner.h"
#include "servers/rendering/rendering_server.h"

class RenderingServerHeadless : public RenderingServer {
	VNCLASS(RenderingServerHeadless, RenderingServer);

	// Calls may come from any thread, as on the threaded server.
	RID_Owner<uint8_t, true> objects;

	RID test_cube;

	RID _make_rid() { return objects.make_rid(uint8_t(0)); }

public:
#include "servers/rendering/rendering_server_headless_ops.gen.inc"

	RID instance_create2(RID p_base, RID p_scenario) override;
	RID get_test_cube() override;
	void free_rid(RID p_object) override;
	bool owns(RID p_object) const {
		return objects.owns(p_object);
	}
	uint32_t get_object_count() const {
		return objects.get_rid_count();
	}

	bool is_on_render_thread() override {
		return true;
	}
	void call_on_render_thread(const Callable &p_callback) override;

	RenderingServerHeadless();
	~RenderingServerHeadless() override;
};
