#include "servers/xr/xr_tracker.h"

#include "core/object/class_db.h"

void XRTracker::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("get_tracker_type"), &XRTracker::get_tracker_type);
	ClassDB::bind_method(D_METHOD("set_tracker_type"), &XRTracker::set_tracker_type);
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "type"), "set_tracker_type", "get_tracker_type");
	ClassDB::bind_method(D_METHOD("get_tracker_name"), &XRTracker::get_tracker_name);
	ClassDB::bind_method(D_METHOD("set_tracker_name"), &XRTracker::set_tracker_name);
	ClassDB::add_property(self, PropertyInfo(Variant::STRING, "name"), "set_tracker_name", "get_tracker_name");
	ClassDB::bind_method(D_METHOD("get_tracker_desc"), &XRTracker::get_tracker_desc);
	ClassDB::bind_method(D_METHOD("set_tracker_desc"), &XRTracker::set_tracker_desc);
	ClassDB::add_property(self, PropertyInfo(Variant::STRING, "description"), "set_tracker_desc", "get_tracker_desc");
}
