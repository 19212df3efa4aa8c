#include "servers/xr/xr_interface.h"

#include "core/object/class_db.h"

void XRInterface::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_name"), &XRInterface::get_name);
	ClassDB::bind_method(D_METHOD("is_initialized"), &XRInterface::is_initialized);
	ClassDB::bind_method(D_METHOD("get_camera_transform"), &XRInterface::get_camera_transform);
}
