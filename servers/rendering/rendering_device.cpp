#include "servers/rendering/rendering_device.h"

#include "core/templates/singleton_slot.h"

RenderingDevice *RenderingDevice::singleton = nullptr;

RenderingDevice::RenderingDevice() {
	singleton_set(singleton, this);
}

RenderingDevice::~RenderingDevice() {
	singleton_clear(singleton, this);
}
