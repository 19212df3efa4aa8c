#pragma once

// One tracked pose of a tracker, shared by reference and updated in place.

#include "core/math/transform_3d.h"
#include "core/object/ref_counted.h"

class XRPose : public RefCounted {
	VNCLASS(XRPose, RefCounted);

public:
	enum TrackingConfidence : int32_t {
		XR_TRACKING_CONFIDENCE_NONE,
		XR_TRACKING_CONFIDENCE_LOW,
		XR_TRACKING_CONFIDENCE_HIGH,
	};

private:
	bool has_tracking_data = false;
	StringName name;
	Transform3D transform;
	Vector3 linear_velocity;
	Vector3 angular_velocity;
	TrackingConfidence tracking_confidence = XR_TRACKING_CONFIDENCE_NONE;

protected:
	static void _bind_methods() {}

public:
	void set_has_tracking_data(bool p_has) { has_tracking_data = p_has; }
	bool get_has_tracking_data() const { return has_tracking_data; }
	void set_name(const StringName &p_name) { name = p_name; }
	StringName get_name() const { return name; }
	void set_transform(const Transform3D &p_transform) { transform = p_transform; }
	Transform3D get_transform() const { return transform; }
	void set_linear_velocity(const Vector3 &p_velocity) { linear_velocity = p_velocity; }
	Vector3 get_linear_velocity() const { return linear_velocity; }
	void set_angular_velocity(const Vector3 &p_velocity) { angular_velocity = p_velocity; }
	Vector3 get_angular_velocity() const { return angular_velocity; }
	void set_tracking_confidence(TrackingConfidence p_confidence) { tracking_confidence = p_confidence; }
	TrackingConfidence get_tracking_confidence() const { return tracking_confidence; }
};
