#pragma once

// What the scene culling keeps of a renderer's per-instance geometry state.
// The setters arrive with the scene culling.

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"

class RenderGeometryInstance {
public:
	virtual ~RenderGeometryInstance() {}

	virtual Transform3D get_transform() = 0;
	virtual AABB get_aabb() = 0;
};
