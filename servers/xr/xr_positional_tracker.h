#pragma once

// A tracker with a place in space: named poses fed by a producer, the hand
// it belongs to and the device profile in use.

#include "core/templates/hash_map.h"
#include "servers/xr/xr_pose.h"
#include "servers/xr/xr_tracker.h"

class XRPositionalTracker : public XRTracker {
	VNCLASS(XRPositionalTracker, XRTracker);

public:
	enum TrackerHand : int32_t {
		TRACKER_HAND_UNKNOWN,
		TRACKER_HAND_LEFT,
		TRACKER_HAND_RIGHT,
		TRACKER_HAND_MAX,
	};

protected:
	String profile;
	TrackerHand hand = TRACKER_HAND_UNKNOWN;
	HashMap<StringName, Ref<XRPose>> poses;

	static void _bind_methods();

public:
	String get_tracker_profile() const { return profile; }
	void set_tracker_profile(const String &p_profile);
	TrackerHand get_tracker_hand() const { return hand; }
	virtual void set_tracker_hand(TrackerHand p_hand);
	bool has_pose(const StringName &p_action_name) const { return poses.has(p_action_name); }
	Ref<XRPose> get_pose(const StringName &p_action_name) const;
	void invalidate_pose(const StringName &p_action_name);
	void set_pose(const StringName &p_action_name, const Transform3D &p_transform, const Vector3 &p_linear_velocity, const Vector3 &p_angular_velocity, XRPose::TrackingConfidence p_tracking_confidence);
};
