#pragma once

// The four owners of the rendering server's objects. An RID carries no mark
// of the owner that issued it, so each owner answers whether it held an RID:
// free returns true when it held the RID and freed the object, false (with
// no change and no report) for an RID that is not its own.

#include "core/templates/rid.h"

class String;

// The active renderer's utilities: the objects of the renderer's storages
// (textures, materials, meshes, lights, particles) and visibility notifiers.
class RendererUtilities {
public:
	virtual bool free(RID p_rid) = 0;
	// Brings every resource marked dirty up to date.
	virtual void update_dirty_resources() {}
	// Named timestamps are recorded only while a capture runs.
	virtual bool capturing_timestamps() const { return false; }
	virtual void capture_timestamp(const String &p_name) { (void)p_name; }
	virtual ~RendererUtilities() = default;
};

// Canvases, canvas items, canvas lights, light occluders, occluder polygons.
#include "servers/rendering/renderer_canvas_cull.h"

// Viewports.
class RendererViewport {
public:
	virtual bool free(RID p_rid) = 0;
	virtual ~RendererViewport() = default;
};

// The scene culler: the scene renderer's objects, cameras, scenarios,
// occluders and instances.
class RenderingMethod {
public:
	virtual bool free(RID p_rid) = 0;
	virtual ~RenderingMethod() = default;
};
