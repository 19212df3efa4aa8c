#pragma once

// The rendering device as the rendering server's script API names it: the
// device-type enumeration and the process-wide device, absent until a
// device-based driver creates one.

#include "core/object/object.h"

class RenderingDeviceCommons : public Object {
	VNCLASS(RenderingDeviceCommons, Object);

public:
	enum DeviceType {
		DEVICE_TYPE_OTHER,
		DEVICE_TYPE_INTEGRATED_GPU,
		DEVICE_TYPE_DISCRETE_GPU,
		DEVICE_TYPE_VIRTUAL_GPU,
		DEVICE_TYPE_CPU,
		DEVICE_TYPE_MAX,
	};
};

class RenderingDevice : public RenderingDeviceCommons {
	VNCLASS(RenderingDevice, RenderingDeviceCommons);

	static RenderingDevice *singleton;

public:
	static RenderingDevice *get_singleton() { return singleton; }

	// A new device on the same rendering context, or null when the context
	// cannot make one. The caller owns it.
	virtual RenderingDevice *create_local_device() { return nullptr; }

	RenderingDevice();
	~RenderingDevice() override;
};
