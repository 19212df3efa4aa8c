#pragma once

// Resources that stand for one object of the rendering server. Until the
// renderer holds these objects the handle is made here; the rendering
// server's create and free calls come with the renderer.

#include "core/io/resource.h"
#include "core/templates/rid.h"

class RenderingObjectResource : public Resource {
	VNCLASS(RenderingObjectResource, Resource);

	RID rid;

public:
	RID get_rid() const override { return rid; }

	RenderingObjectResource();
};

// The settings of a 3D scenario's sky, fog and tone mapping.
class Environment : public RenderingObjectResource {
	VNCLASS(Environment, RenderingObjectResource);
};

// Exposure and depth-of-field settings of a camera or a scenario.
class CameraAttributes : public RenderingObjectResource {
	VNCLASS(CameraAttributes, RenderingObjectResource);
};

class CameraAttributesPractical : public CameraAttributes {
	VNCLASS(CameraAttributesPractical, CameraAttributes);
};

class CameraAttributesPhysical : public CameraAttributes {
	VNCLASS(CameraAttributesPhysical, CameraAttributes);
};

// The rendering effects applied to a scenario.
class Compositor : public RenderingObjectResource {
	VNCLASS(Compositor, RenderingObjectResource);
};
