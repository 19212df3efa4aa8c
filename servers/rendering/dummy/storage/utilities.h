#pragma once

// The dummy renderer's utilities: tells what kind of base a RID is and frees
// any RID of the dummy storages by handing it to the storage that owns it.

#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/rendering_server.h"

namespace RendererDummy {

class Utilities : public RendererUtilities {
	static Utilities *singleton;

public:
	static Utilities *get_singleton() { return singleton; }

	RenderingServer::InstanceType get_base_type(RID p_rid) const override;
	// Offers the RID to the storages in a fixed order; false, silently, when
	// none owns it.
	bool free(RID p_rid) override;

	// The texture compression formats the headless engine may import for.
	bool has_os_feature(const String &p_feature) const override;
	uint32_t get_maximum_shader_varyings() const { return 31; }
	uint64_t get_maximum_uniform_buffer_size() const { return 65536; }
	Vector2i get_maximum_viewport_size() const override { return Vector2i(); }

	Utilities();
	~Utilities() override;
};

} // namespace RendererDummy
