#include "servers/xr/xr_positional_tracker.h"

#include "core/object/class_db.h"

void XRPositionalTracker::set_tracker_profile(const String &p_profile) {
	if (profile == p_profile) {
		return;
	}
	profile = p_profile;
	emit_signal("profile_changed", profile);
}

void XRPositionalTracker::set_tracker_hand(TrackerHand p_hand) {
	ERR_FAIL_INDEX(p_hand, TRACKER_HAND_MAX);
	hand = p_hand;
}

Ref<XRPose> XRPositionalTracker::get_pose(const StringName &p_action_name) const {
	const Ref<XRPose> *pose = poses.getptr(p_action_name);
	return pose ? *pose : Ref<XRPose>();
}

void XRPositionalTracker::invalidate_pose(const StringName &p_action_name) {
	Ref<XRPose> *pose = poses.getptr(p_action_name);
	if (!pose) {
		return;
	}
	(*pose)->set_has_tracking_data(false);
	emit_signal(SNAME("pose_lost_tracking"), *pose);
}

void XRPositionalTracker::set_pose(const StringName &p_action_name, const Transform3D &p_transform, const Vector3 &p_linear_velocity, const Vector3 &p_angular_velocity, XRPose::TrackingConfidence p_tracking_confidence) {
	Ref<XRPose> pose = get_pose(p_action_name);
	if (pose.is_null()) {
		pose = Ref<XRPose>::instantiate();
		pose->set_name(p_action_name);
		poses.insert(p_action_name, pose);
	}
	pose->set_has_tracking_data(true);
	pose->set_transform(p_transform);
	pose->set_linear_velocity(p_linear_velocity);
	pose->set_angular_velocity(p_angular_velocity);
	pose->set_tracking_confidence(p_tracking_confidence);
	emit_signal(SNAME("pose_changed"), pose);
}

void XRPositionalTracker::_bind_methods() {
	const StringName self = get_class_static();
	const StringName tracker_hand = type_property_info<TrackerHand>().class_name;
	ClassDB::bind_integer_constant(self, tracker_hand, "TRACKER_HAND_UNKNOWN", TRACKER_HAND_UNKNOWN);
	ClassDB::bind_integer_constant(self, tracker_hand, "TRACKER_HAND_LEFT", TRACKER_HAND_LEFT);
	ClassDB::bind_integer_constant(self, tracker_hand, "TRACKER_HAND_RIGHT", TRACKER_HAND_RIGHT);
	ClassDB::bind_integer_constant(self, tracker_hand, "TRACKER_HAND_MAX", TRACKER_HAND_MAX);
	ClassDB::bind_method(D_METHOD("get_tracker_profile"), &XRPositionalTracker::get_tracker_profile);
	ClassDB::bind_method(D_METHOD("set_tracker_profile"), &XRPositionalTracker::set_tracker_profile);
	ClassDB::add_property(self, PropertyInfo(Variant::STRING, "profile"), "set_tracker_profile", "get_tracker_profile");
	ClassDB::bind_method(D_METHOD("get_tracker_hand"), &XRPositionalTracker::get_tracker_hand);
	ClassDB::bind_method(D_METHOD("set_tracker_hand"), &XRPositionalTracker::set_tracker_hand);
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "hand", PROPERTY_HINT_ENUM, "Unknown,Left,Right"), "set_tracker_hand", "get_tracker_hand");
	ClassDB::bind_method(D_METHOD("has_pose"), &XRPositionalTracker::has_pose);
	ClassDB::bind_method(D_METHOD("get_pose"), &XRPositionalTracker::get_pose);
	ClassDB::bind_method(D_METHOD("invalidate_pose"), &XRPositionalTracker::invalidate_pose);
	ClassDB::bind_method(D_METHOD("set_pose"), &XRPositionalTracker::set_pose);
	ClassDB::add_signal(self, MethodInfo("pose_changed", PropertyInfo(Variant::OBJECT, "pose", PROPERTY_HINT_RESOURCE_TYPE, "XRPose")));
	ClassDB::add_signal(self, MethodInfo("pose_lost_tracking", PropertyInfo(Variant::OBJECT, "pose", PROPERTY_HINT_RESOURCE_TYPE, "XRPose")));
	ClassDB::add_signal(self, MethodInfo("profile_changed", PropertyInfo(Variant::STRING, "role")));
}
