#pragma once

// The four owners of the rendering server's objects. An RID carries no mark
// of the owner that issued it, so each owner answers whether it held an RID:
// free returns true when it held the RID and freed the object, false (with
// no change and no report) for an RID that is not its own.

#include "core/templates/rid.h"
#include "servers/rendering/rendering_method.h"

// The active renderer's utilities: the objects of the renderer's storages
// (textures, materials, meshes, lights, particles) and visibility notifiers.
class RendererUtilities {
public:
	virtual bool free(RID p_rid) = 0;
	// The kind of scene object a base RID names.
	virtual RenderingServer::InstanceType get_base_type(RID p_rid) const {
		(void)p_rid;
		return RenderingServer::INSTANCE_NONE;
	}
	virtual ~RendererUtilities() = default;
};

// Canvases, canvas items, canvas lights, light occluders, occluder polygons.
class RendererCanvasCull {
public:
	virtual bool free(RID p_rid) = 0;
	virtual ~RendererCanvasCull() = default;
};

// Viewports.
class RendererViewport {
public:
	virtual bool free(RID p_rid) = 0;
	virtual ~RendererViewport() = default;
};
