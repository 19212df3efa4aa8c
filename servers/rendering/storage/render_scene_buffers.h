#pragma once

// The buffers a viewport renders its 3D scene into. Each renderer back end
// derives its own; the scene culling only passes them through.

#include "core/object/ref_counted.h"

class RenderSceneBuffers : public RefCounted {
	VNCLASS(RenderSceneBuffers, RefCounted);

protected:
	static void _bind_methods() {}

public:
	RenderSceneBuffers() = default;
	~RenderSceneBuffers() override = default;
};
