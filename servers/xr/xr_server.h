#pragma once

// The registry of XR interfaces and trackers, the primary interface, and the
// mapping between tracking space and the world (scale, origin, re-centring).

#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

class XRInterface;
class XRTracker;

class XRServer : public Object {
	VNCLASS(XRServer, Object);

public:
	enum TrackerType : int32_t {
		TRACKER_HEAD = 0x01,
		TRACKER_CONTROLLER = 0x02,
		TRACKER_BASESTATION = 0x04,
		TRACKER_ANCHOR = 0x08,
		TRACKER_HAND = 0x10,
		TRACKER_BODY = 0x20,
		TRACKER_FACE = 0x40,
		TRACKER_ANY_KNOWN = 0x7f,
		TRACKER_UNKNOWN = 0x80,
		TRACKER_ANY = 0xff,
	};

	enum RotationMode : int32_t {
		RESET_FULL_ROTATION = 0,
		RESET_BUT_KEEP_TILT = 1,
		DONT_RESET_ROTATION = 2,
	};

	enum StartupXRMode : int32_t {
		STARTUP_XR_DEFAULT = 0,
		STARTUP_XR_OFF = 1,
		STARTUP_XR_ON = 2,
	};

private:
	struct RenderCopy {
		double world_scale = 1.0;
		Transform3D world_origin;
		Transform3D reference_frame;
	};

	static XRServer *singleton;
	static StartupXRMode startup_xr_mode;

	Vector<Ref<XRInterface>> interfaces;
	Dictionary trackers;
	Ref<XRInterface> primary_interface;
	double world_scale = 1.0;
	Transform3D world_origin;
	Transform3D reference_frame;
	bool camera_locked_to_origin = false;
	RenderCopy render_copy;

	void set_render_world_scale(double p_world_scale);
	void set_render_world_origin(const Transform3D &p_world_origin);
	void set_render_reference_frame(const Transform3D &p_reference_frame);

protected:
	static void _bind_methods();

public:
	static XRServer *get_singleton() { return singleton; }
	static StartupXRMode get_startup_xr_mode() { return startup_xr_mode; }
	static void set_startup_xr_mode(StartupXRMode p_mode) { startup_xr_mode = p_mode; }

	double get_world_scale() const;
	void set_world_scale(double p_world_scale);
	Transform3D get_world_origin() const;
	void set_world_origin(const Transform3D &p_world_origin);
	Transform3D get_reference_frame() const;
	void clear_reference_frame();
	void center_on_hmd(RotationMode p_rotation_mode, bool p_keep_height);
	Transform3D get_hmd_transform();
	void set_camera_locked_to_origin(bool p_enable) { camera_locked_to_origin = p_enable; }
	bool is_camera_locked_to_origin() const { return camera_locked_to_origin; }

	void add_interface(const Ref<XRInterface> &p_interface);
	void remove_interface(const Ref<XRInterface> &p_interface);
	int get_interface_count() const { return interfaces.size(); }
	Ref<XRInterface> get_interface(int p_index) const;
	Array get_interfaces() const;
	Ref<XRInterface> find_interface(const String &p_name) const;
	Ref<XRInterface> get_primary_interface() const { return primary_interface; }
	void set_primary_interface(const Ref<XRInterface> &p_primary_interface);

	void add_tracker(const Ref<XRTracker> &p_tracker);
	void remove_tracker(const Ref<XRTracker> &p_tracker);
	Ref<XRTracker> get_tracker(const StringName &p_name) const;
	// Positional trackers whose type shares a bit with p_tracker_types.
	Dictionary get_trackers(int p_tracker_types);

	// Per-frame hooks: the main loop calls the first, the frame draw the others.
	void process_interfaces();
	void pre_render_interfaces();
	void end_frame_interfaces();

	// The render-thread side of the world mapping.
	static void _set_render_world_scale(double p_world_scale);
	static void _set_render_world_origin(const Transform3D &p_world_origin);
	static void _set_render_reference_frame(const Transform3D &p_reference_frame);

	XRServer();
	~XRServer() override;
};
