#include "servers/xr/xr_server.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/rendering/rendering_server.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_positional_tracker.h"
#include "servers/xr/xr_tracker.h"

XRServer *XRServer::singleton = nullptr;
XRServer::StartupXRMode XRServer::startup_xr_mode = XRServer::STARTUP_XR_DEFAULT;

static bool xr_verbose() {
	return OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
}

// The rendering server runs its commands on the calling thread here, so the
// render copy is written at once, in order with the commands before it.
void XRServer::set_render_world_scale(double p_world_scale) {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rendering_server);
	_set_render_world_scale(p_world_scale);
}

void XRServer::set_render_world_origin(const Transform3D &p_world_origin) {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rendering_server);
	_set_render_world_origin(p_world_origin);
}

void XRServer::set_render_reference_frame(const Transform3D &p_reference_frame) {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rendering_server);
	_set_render_reference_frame(p_reference_frame);
}

void XRServer::_set_render_world_scale(double p_world_scale) {
	XRServer *xr_server = singleton;
	ERR_FAIL_NULL(xr_server);
	xr_server->render_copy.world_scale = p_world_scale;
}

void XRServer::_set_render_world_origin(const Transform3D &p_world_origin) {
	XRServer *xr_server = singleton;
	ERR_FAIL_NULL(xr_server);
	xr_server->render_copy.world_origin = p_world_origin;
}

void XRServer::_set_render_reference_frame(const Transform3D &p_reference_frame) {
	XRServer *xr_server = singleton;
	ERR_FAIL_NULL(xr_server);
	xr_server->render_copy.reference_frame = p_reference_frame;
}

double XRServer::get_world_scale() const {
	return world_scale;
}

void XRServer::set_world_scale(double p_world_scale) {
	if (p_world_scale < 0.01) {
		p_world_scale = 0.01;
	} else if (p_world_scale > 1000.0) {
		p_world_scale = 1000.0;
	}
	world_scale = p_world_scale;
	set_render_world_scale(world_scale);
}

Transform3D XRServer::get_world_origin() const {
	return world_origin;
}

void XRServer::set_world_origin(const Transform3D &p_world_origin) {
	world_origin = p_world_origin;
	set_render_world_origin(world_origin);
}

Transform3D XRServer::get_reference_frame() const {
	RenderingServer *rendering_server = RenderingServer::get_singleton();
	ERR_FAIL_NULL_V(rendering_server, reference_frame);
	return reference_frame;
}

void XRServer::clear_reference_frame() {
	reference_frame = Transform3D();
	set_render_reference_frame(reference_frame);
	emit_signal(SNAME("reference_frame_changed"));
}

void XRServer::center_on_hmd(RotationMode p_rotation_mode, bool p_keep_height) {
	if (primary_interface.is_null()) {
		return;
	}
	// The head pose is asked for without the previous re-centring.
	reference_frame = Transform3D();
	Transform3D head = primary_interface->get_camera_transform();
	if (p_rotation_mode == DONT_RESET_ROTATION) {
		head.basis = Basis();
	} else if (p_rotation_mode == RESET_BUT_KEEP_TILT) {
		const Vector3 old_z = head.basis.get_column(2);
		Vector3 z(old_z.x, 0.0f, old_z.z);
		z = z.length_squared() == 0.0f ? Vector3() : z.normalized();
		const Vector3 y(0.0f, 1.0f, 0.0f);
		Vector3 x = y.cross(z);
		x = x.length_squared() == 0.0f ? Vector3() : x.normalized();
		head.basis = Basis::from_columns(x, y, z);
	}
	if (p_keep_height) {
		head.origin.y = 0.0f;
	}
	const Basis inverse = head.basis.transposed();
	reference_frame = Transform3D(inverse, -inverse.xform(head.origin));
	set_render_reference_frame(reference_frame);
	emit_signal(SNAME("reference_frame_changed"));
}

Transform3D XRServer::get_hmd_transform() {
	if (primary_interface.is_null()) {
		return Transform3D();
	}
	return primary_interface->get_camera_transform();
}

void XRServer::add_interface(const Ref<XRInterface> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	for (const Ref<XRInterface> &existing : interfaces) {
		ERR_FAIL_COND_MSG(existing == p_interface, "Interface was already added");
	}
	interfaces.push_back(p_interface);
	emit_signal(SNAME("interface_added"), p_interface->get_name());
}

void XRServer::remove_interface(const Ref<XRInterface> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	int idx = -1;
	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i] == p_interface) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_MSG(idx == -1, "Interface not found.");
	if (xr_verbose()) {
		print_line(String("XR: Removed interface \"") + String(p_interface->get_name()) + "\"");
	}
	// Listeners still find the interface in the list.
	emit_signal(SNAME("interface_removed"), p_interface->get_name());
	interfaces.remove_at(idx);
}

Ref<XRInterface> XRServer::get_interface(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), Ref<XRInterface>());
	return interfaces[p_index];
}

Array XRServer::get_interfaces() const {
	Array result;
	for (int i = 0; i < interfaces.size(); i++) {
		Dictionary entry;
		entry["id"] = i;
		entry["name"] = interfaces[i]->get_name();
		result.push_back(entry);
	}
	return result;
}

Ref<XRInterface> XRServer::find_interface(const String &p_name) const {
	for (const Ref<XRInterface> &interface : interfaces) {
		if (String(interface->get_name()) == p_name) {
			return interface;
		}
	}
	return Ref<XRInterface>();
}

void XRServer::set_primary_interface(const Ref<XRInterface> &p_primary_interface) {
	if (p_primary_interface.is_null()) {
		if (xr_verbose()) {
			print_line("XR: Clearing primary interface");
		}
		primary_interface.unref();
		return;
	}
	primary_interface = p_primary_interface;
	if (xr_verbose()) {
		print_line(String("XR: Primary interface set to: ") + String(primary_interface->get_name()));
	}
}

void XRServer::add_tracker(const Ref<XRTracker> &p_tracker) {
	ERR_FAIL_COND(p_tracker.is_null());
	const StringName name = p_tracker->get_tracker_name();
	const Variant value(static_cast<Object *>(p_tracker.ptr()));
	if (!trackers.has(name)) {
		trackers[name] = value;
		emit_signal(SNAME("tracker_added"), name, p_tracker->get_tracker_type());
		return;
	}
	const Variant stored = trackers[name];
	if (stored.get_type() != Variant::OBJECT || stored != value) {
		trackers[name] = value;
		emit_signal(SNAME("tracker_updated"), name, p_tracker->get_tracker_type());
	}
}

void XRServer::remove_tracker(const Ref<XRTracker> &p_tracker) {
	ERR_FAIL_COND(p_tracker.is_null());
	const StringName name = p_tracker->get_tracker_name();
	if (trackers.has(name)) {
		emit_signal(SNAME("tracker_removed"), name, p_tracker->get_tracker_type());
		trackers.erase(name);
	}
}

Ref<XRTracker> XRServer::get_tracker(const StringName &p_name) const {
	if (!trackers.has(p_name)) {
		return Ref<XRTracker>();
	}
	return Ref<XRTracker>(Object::cast_to<XRTracker>(trackers[p_name].operator Object *()));
}

Dictionary XRServer::get_trackers(int p_tracker_types) {
	Dictionary result;
	for (const KeyValue<Variant, Variant> &entry : trackers) {
		XRPositionalTracker *tracker = Object::cast_to<XRPositionalTracker>(entry.value.operator Object *());
		if (tracker && (tracker->get_tracker_type() & p_tracker_types) != 0) {
			result[tracker->get_tracker_name()] = entry.value;
		}
	}
	return result;
}

void XRServer::process_interfaces() {
	// The length is read again each step: a hook may change the list.
	for (int i = 0; i < interfaces.size(); i++) {
		const Ref<XRInterface> interface = interfaces[i];
		if (interface.is_valid() && interface->is_initialized()) {
			interface->process();
		}
	}
}

void XRServer::pre_render_interfaces() {
	for (int i = 0; i < interfaces.size(); i++) {
		const Ref<XRInterface> interface = interfaces[i];
		if (interface.is_valid() && interface->is_initialized()) {
			interface->pre_render();
		}
	}
}

void XRServer::end_frame_interfaces() {
	for (int i = 0; i < interfaces.size(); i++) {
		const Ref<XRInterface> interface = interfaces[i];
		if (interface.is_valid() && interface->is_initialized()) {
			interface->end_frame();
		}
	}
}

void XRServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_world_scale"), &XRServer::get_world_scale);
	ClassDB::bind_method(D_METHOD("set_world_scale"), &XRServer::set_world_scale);
	ClassDB::bind_method(D_METHOD("get_world_origin"), &XRServer::get_world_origin);
	ClassDB::bind_method(D_METHOD("set_world_origin"), &XRServer::set_world_origin);
	ClassDB::bind_method(D_METHOD("get_reference_frame"), &XRServer::get_reference_frame);
	ClassDB::bind_method(D_METHOD("clear_reference_frame"), &XRServer::clear_reference_frame);
	ClassDB::bind_method(D_METHOD("center_on_hmd"), &XRServer::center_on_hmd);
	ClassDB::bind_method(D_METHOD("get_hmd_transform"), &XRServer::get_hmd_transform);
	ClassDB::bind_method(D_METHOD("set_camera_locked_to_origin"), &XRServer::set_camera_locked_to_origin);
	ClassDB::bind_method(D_METHOD("is_camera_locked_to_origin"), &XRServer::is_camera_locked_to_origin);
	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::FLOAT, "world_scale"), "set_world_scale", "get_world_scale");
	ClassDB::add_property(self, PropertyInfo(Variant::TRANSFORM3D, "world_origin"), "set_world_origin", "get_world_origin");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "camera_locked_to_origin"), "set_camera_locked_to_origin", "is_camera_locked_to_origin");
	ClassDB::bind_method(D_METHOD("add_interface"), &XRServer::add_interface);
	ClassDB::bind_method(D_METHOD("get_interface_count"), &XRServer::get_interface_count);
	ClassDB::bind_method(D_METHOD("remove_interface"), &XRServer::remove_interface);
	ClassDB::bind_method(D_METHOD("get_interface"), &XRServer::get_interface);
	ClassDB::bind_method(D_METHOD("get_interfaces"), &XRServer::get_interfaces);
	ClassDB::bind_method(D_METHOD("find_interface"), &XRServer::find_interface);
	ClassDB::bind_method(D_METHOD("add_tracker"), &XRServer::add_tracker);
	ClassDB::bind_method(D_METHOD("remove_tracker"), &XRServer::remove_tracker);
	ClassDB::bind_method(D_METHOD("get_trackers"), &XRServer::get_trackers);
	ClassDB::bind_method(D_METHOD("get_tracker"), &XRServer::get_tracker);
	ClassDB::bind_method(D_METHOD("get_primary_interface"), &XRServer::get_primary_interface);
	ClassDB::bind_method(D_METHOD("set_primary_interface"), &XRServer::set_primary_interface);
	ClassDB::add_property(self, PropertyInfo(Variant::OBJECT, "primary_interface"), "set_primary_interface", "get_primary_interface");

	const StringName tracker_type = type_property_info<TrackerType>().class_name;
	const struct {
		const char *name;
		int64_t value;
	} tracker_types[] = {
	    {"TRACKER_HEAD", TRACKER_HEAD},
	    {"TRACKER_CONTROLLER", TRACKER_CONTROLLER},
	    {"TRACKER_BASESTATION", TRACKER_BASESTATION},
	    {"TRACKER_ANCHOR", TRACKER_ANCHOR},
	    {"TRACKER_HAND", TRACKER_HAND},
	    {"TRACKER_BODY", TRACKER_BODY},
	    {"TRACKER_FACE", TRACKER_FACE},
	    {"TRACKER_ANY_KNOWN", TRACKER_ANY_KNOWN},
	    {"TRACKER_UNKNOWN", TRACKER_UNKNOWN},
	    {"TRACKER_ANY", TRACKER_ANY},
	};
	for (const auto &c : tracker_types) {
		ClassDB::bind_integer_constant(self, tracker_type, c.name, c.value);
	}
	const StringName rotation_mode = type_property_info<RotationMode>().class_name;
	ClassDB::bind_integer_constant(self, rotation_mode, "RESET_FULL_ROTATION", RESET_FULL_ROTATION);
	ClassDB::bind_integer_constant(self, rotation_mode, "RESET_BUT_KEEP_TILT", RESET_BUT_KEEP_TILT);
	ClassDB::bind_integer_constant(self, rotation_mode, "DONT_RESET_ROTATION", DONT_RESET_ROTATION);

	ClassDB::add_signal(self, MethodInfo("reference_frame_changed"));
	ClassDB::add_signal(self, MethodInfo("interface_added", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ClassDB::add_signal(self, MethodInfo("interface_removed", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ClassDB::add_signal(self, MethodInfo("tracker_added", PropertyInfo(Variant::STRING_NAME, "tracker_name"), PropertyInfo(Variant::INT, "type")));
	ClassDB::add_signal(self, MethodInfo("tracker_updated", PropertyInfo(Variant::STRING_NAME, "tracker_name"), PropertyInfo(Variant::INT, "type")));
	ClassDB::add_signal(self, MethodInfo("tracker_removed", PropertyInfo(Variant::STRING_NAME, "tracker_name"), PropertyInfo(Variant::INT, "type")));
}

XRServer::XRServer() {
	singleton = this;
}

XRServer::~XRServer() {
	primary_interface.unref();
	interfaces.clear();
	trackers.clear();
	singleton = nullptr;
}
