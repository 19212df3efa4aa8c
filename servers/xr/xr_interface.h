#pragma once

// A device back end registered with the XR server. The server calls the
// per-frame hooks of every initialised interface and asks the primary one
// for the head pose.

#include "core/math/transform_3d.h"
#include "core/object/ref_counted.h"

class XRInterface : public RefCounted {
	VNCLASS(XRInterface, RefCounted);

protected:
	static void _bind_methods();

public:
	virtual StringName get_name() const { return StringName(); }
	virtual bool is_initialized() const { return false; }
	virtual Transform3D get_camera_transform() { return Transform3D(); }
	virtual void process() {}
	virtual void pre_render() {}
	virtual void end_frame() {}
};
