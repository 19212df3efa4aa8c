#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_positional_tracker.h"
#include "servers/xr/xr_server.h"
#include "servers/xr/xr_tracker.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace test_xr_server {

class FakeInterface : public XRInterface {
	VNCLASS(FakeInterface, XRInterface);

public:
	StringName name;
	bool initialized = false;
	Transform3D camera;
	std::vector<std::string> *calls = nullptr;

	StringName get_name() const override { return name; }
	bool is_initialized() const override { return initialized; }
	Transform3D get_camera_transform() override { return camera; }
	void process() override { calls->push_back(std::string(u8(String(name))) + ".process"); }
	void pre_render() override { calls->push_back(std::string(u8(String(name))) + ".pre_render"); }
	void end_frame() override { calls->push_back(std::string(u8(String(name))) + ".end_frame"); }
};

class FakeTracker : public XRTracker {
	VNCLASS(FakeTracker, XRTracker);
};

class SignalLog : public Object {
	VNCLASS(SignalLog, Object);

public:
	std::vector<std::string> events;
	XRServer *server = nullptr;
	void on_frame() { events.push_back("reference_frame_changed"); }
	void on_interface_added(const StringName &p_name) { events.push_back("added " + u8(String(p_name)) + " count " + std::to_string(server->get_interface_count())); }
	void on_interface_removed(const StringName &p_name) { events.push_back("removed " + u8(String(p_name)) + " count " + std::to_string(server->get_interface_count())); }
	void on_tracker(const StringName &p_name, int p_type, const String &p_what) { events.push_back(u8(p_what) + " " + u8(String(p_name)) + " " + std::to_string(p_type)); }
};

static Ref<FakeInterface> make_interface(const char *p_name, std::vector<std::string> *p_calls = nullptr) {
	Ref<FakeInterface> interface = Ref<FakeInterface>::instantiate();
	interface->name = p_name;
	interface->calls = p_calls;
	return interface;
}

static Ref<XRTracker> make_tracker(const char *p_name, int p_type) {
	Ref<FakeTracker> tracker = Ref<FakeTracker>::instantiate();
	tracker->set_tracker_name(p_name);
	tracker->set_tracker_type(p_type);
	return Ref<XRTracker>(tracker.ptr());
}

static Ref<XRInterface> as_interface(const Ref<FakeInterface> &p_interface) {
	return Ref<XRInterface>(p_interface.ptr());
}

class XRServerTest : public testing::Test {
protected:
	std::unique_ptr<XRServer> server;
	SignalLog log;

	void SetUp() override {
		ClassDB::register_class<XRServer>();
		ClassDB::register_abstract_class<XRInterface>();
		ClassDB::register_abstract_class<XRTracker>();
		server = std::make_unique<XRServer>();
		log.server = server.get();
		server->connect("reference_frame_changed", callable_mp(&log, &SignalLog::on_frame));
		server->connect("interface_added", callable_mp(&log, &SignalLog::on_interface_added));
		server->connect("interface_removed", callable_mp(&log, &SignalLog::on_interface_removed));
		for (const char *signal : {"tracker_added", "tracker_updated", "tracker_removed"}) {
			server->connect(signal, callable_mp(&log, &SignalLog::on_tracker).bind(String(signal)));
		}
	}
};

TEST_F(XRServerTest, SingletonFollowsTheInstance) {
	EXPECT_EQ(XRServer::get_singleton(), server.get());
	server.reset();
	EXPECT_EQ(XRServer::get_singleton(), nullptr);
	ErrorCapture capture;
	XRServer::_set_render_world_scale(2.0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"xr_server\" is null.");
}

TEST_F(XRServerTest, WorldScaleIsKeptBetweenOneHundredthAndAThousand) {
	struct ScaleCase {
		double in, stored;
	};
	const ScaleCase cases[] = {
	    {0.0, 0.01},
	    {-4.0, 0.01},
	    {0.01, 0.01},
	    {0.5, 0.5},
	    {1000.0, 1000.0},
	    {5000.0, 1000.0},
	};
	for (const ScaleCase &c : cases) {
		SCOPED_TRACE(c.in);
		ErrorCapture capture;
		server->set_world_scale(c.in);
		EXPECT_EQ(server->get_world_scale(), c.stored);
		if (!RenderingServer::get_singleton()) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].error, "Parameter \"rendering_server\" is null.");
			EXPECT_EQ(capture.reports[0].function, "set_render_world_scale");
		}
	}
	ErrorCapture capture;
	server->set_world_scale(std::nan(""));
	EXPECT_TRUE(std::isnan(server->get_world_scale()));

	const Transform3D origin(Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f)), Vector3(1, 2, 3));
	server->set_world_origin(origin);
	EXPECT_EQ(server->get_world_origin(), origin);
}

// Each case re-centres on a head pose; the new reference frame applied to
// that pose gives the expected remainder.
TEST_F(XRServerTest, CenterOnHmdRemovesTheChosenPartOfTheHeadPose) {
	Ref<FakeInterface> head = make_interface("head");
	server->set_primary_interface(as_interface(head));
	const Basis yaw = Basis::from_euler(Vector3(0.0f, 0.8f, 0.0f));
	const Basis yaw_pitch = Basis::from_euler(Vector3(0.4f, 0.8f, 0.0f));
	struct CenterCase {
		const char *name;
		Basis head_basis;
		Vector3 head_origin;
		XRServer::RotationMode mode;
		bool keep_height;
		Transform3D remainder; // reference_frame * head
	};
	const CenterCase cases[] = {
	    {"full", yaw_pitch, Vector3(1, 1.7f, 2), XRServer::RESET_FULL_ROTATION, false, Transform3D()},
	    {"full keep height", yaw_pitch, Vector3(1, 1.7f, 2), XRServer::RESET_FULL_ROTATION, true, Transform3D(Basis(), yaw_pitch.transposed().xform(Vector3(0, 1.7f, 0)))},
	    {"unknown mode acts as full", yaw, Vector3(1, 1.7f, 2), XRServer::RotationMode(9), false, Transform3D()},
	    {"keep tilt", yaw_pitch, Vector3(1, 1.7f, 2), XRServer::RESET_BUT_KEEP_TILT, true, Transform3D(yaw.transposed() * yaw_pitch, Vector3(0, 1.7f, 0))},
	    {"keep tilt without height", yaw, Vector3(-3, 1.2f, 0.5f), XRServer::RESET_BUT_KEEP_TILT, false, Transform3D()},
	    {"position only", yaw, Vector3(1, 1.7f, 2), XRServer::DONT_RESET_ROTATION, true, Transform3D(yaw, Vector3(0, 1.7f, 0))},
	};
	for (const CenterCase &c : cases) {
		SCOPED_TRACE(c.name);
		head->camera = Transform3D(c.head_basis, c.head_origin);
		log.events.clear();
		{
			ErrorCapture capture; // no rendering server: the render copy is skipped
			server->center_on_hmd(c.mode, c.keep_height);
		}
		EXPECT_EQ(log.events, (std::vector<std::string>{"reference_frame_changed"}));
		Transform3D frame;
		{
			ErrorCapture capture;
			frame = server->get_reference_frame();
		}
		const Transform3D remainder = frame * head->camera;
		EXPECT_TRUE(remainder.is_equal_approx(c.remainder)) << u8(String(Variant(remainder))) << " vs " << u8(String(Variant(c.remainder)));
	}

	// Looking straight up leaves no horizontal forward axis.
	head->camera = Transform3D(Basis::from_columns(Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0)), Vector3());
	{
		ErrorCapture capture;
		server->center_on_hmd(XRServer::RESET_BUT_KEEP_TILT, false);
	}
	ErrorCapture capture;
	const Basis flat = server->get_reference_frame().basis;
	EXPECT_EQ(flat.get_column(0).length(), 0.0f);
	EXPECT_EQ(flat.get_column(2).length(), 0.0f);
	EXPECT_EQ(server->get_hmd_transform(), head->camera);
}

TEST_F(XRServerTest, ReferenceFrameWithoutAPrimaryInterfaceOrRenderer) {
	server->center_on_hmd(XRServer::RESET_FULL_ROTATION, true);
	EXPECT_TRUE(log.events.empty());
	EXPECT_EQ(server->get_hmd_transform(), Transform3D());
	if (RenderingServer::get_singleton()) {
		GTEST_SKIP() << "a rendering server exists in this process";
	}
	ErrorCapture capture;
	server->clear_reference_frame();
	EXPECT_EQ(log.events, (std::vector<std::string>{"reference_frame_changed"}));
	EXPECT_EQ(server->get_reference_frame(), Transform3D());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "set_render_reference_frame");
	EXPECT_EQ(capture.reports[1].function, "get_reference_frame");
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Parameter \"rendering_server\" is null.");
	}
}

TEST_F(XRServerTest, InterfacesRegisterOnceAndSignalAroundTheListChange) {
	Ref<FakeInterface> a = make_interface("alpha"), b = make_interface("beta"), stray = make_interface("stray");
	server->add_interface(as_interface(a));
	server->add_interface(as_interface(b));
	EXPECT_EQ(log.events, (std::vector<std::string>{"added alpha count 1", "added beta count 2"}));
	EXPECT_EQ(server->find_interface("beta"), as_interface(b));
	EXPECT_TRUE(server->find_interface("Beta").is_null());
	const Array listed = server->get_interfaces();
	ASSERT_EQ(listed.size(), 2);
	for (int i = 0; i < 2; i++) {
		const Dictionary entry = listed[i];
		EXPECT_EQ(int(entry["id"]), i);
		EXPECT_EQ(String(entry["name"]), i ? "beta" : "alpha");
	}

	struct BadCall {
		std::string error, message;
		std::function<void()> call;
	};
	const BadCall calls[] = {
	    {"Condition \"p_interface.is_null()\" is true.", "", [&] { server->add_interface(Ref<XRInterface>()); }},
	    {"Condition \"existing == p_interface\" is true.", "Interface was already added", [&] { server->add_interface(as_interface(a)); }},
	    {"Condition \"p_interface.is_null()\" is true.", "", [&] { server->remove_interface(Ref<XRInterface>()); }},
	    {"Condition \"idx == -1\" is true.", "Interface not found.", [&] { server->remove_interface(as_interface(stray)); }},
	    {"Index p_index = -1 is out of bounds (interfaces.size() = 2).", "", [&] { EXPECT_TRUE(server->get_interface(-1).is_null()); }},
	    {"Index p_index = 2 is out of bounds (interfaces.size() = 2).", "", [&] { EXPECT_TRUE(server->get_interface(2).is_null()); }},
	};
	log.events.clear();
	for (const BadCall &c : calls) {
		SCOPED_TRACE(c.error);
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	EXPECT_TRUE(log.events.empty());
	EXPECT_EQ(server->get_interface_count(), 2);

	server->set_primary_interface(as_interface(a));
	server->remove_interface(as_interface(a));
	EXPECT_EQ(log.events, (std::vector<std::string>{"removed alpha count 2"}));
	EXPECT_EQ(server->get_interface(0), as_interface(b));
	EXPECT_EQ(server->get_primary_interface(), as_interface(a)); // removal leaves the primary alone
	server->set_primary_interface(Ref<XRInterface>());
	EXPECT_TRUE(server->get_primary_interface().is_null());
}

TEST_F(XRServerTest, FrameHooksReachOnlyInitialisedInterfacesInOrder) {
	std::vector<std::string> calls;
	Ref<FakeInterface> a = make_interface("a", &calls), b = make_interface("b", &calls), c = make_interface("c", &calls);
	a->initialized = true;
	c->initialized = true;
	for (const Ref<FakeInterface> &i : {a, b, c}) {
		server->add_interface(as_interface(i));
	}
	server->process_interfaces();
	server->pre_render_interfaces();
	server->end_frame_interfaces();
	EXPECT_EQ(calls, (std::vector<std::string>{"a.process", "c.process", "a.pre_render", "c.pre_render", "a.end_frame", "c.end_frame"}));
}

TEST_F(XRServerTest, TrackersAreFiledByNameWithAddUpdateAndRemoveSignals) {
	Ref<XRTracker> head = make_tracker("head", XRServer::TRACKER_HEAD);
	Ref<XRTracker> left = make_tracker("left", XRServer::TRACKER_CONTROLLER);
	Ref<XRTracker> head2 = make_tracker("head", XRServer::TRACKER_ANCHOR);
	Ref<XRTracker> left_copy = make_tracker("left", XRServer::TRACKER_HAND);

	server->add_tracker(head);
	server->add_tracker(head); // same object: nothing
	server->add_tracker(left);
	server->add_tracker(head2); // same name, other object: replaced in place
	EXPECT_EQ(server->get_tracker("head"), head2);
	server->remove_tracker(left_copy); // the name decides; the passed tracker's type is reported
	server->remove_tracker(make_tracker("nobody", XRServer::TRACKER_HEAD));
	EXPECT_TRUE(server->get_tracker("left").is_null());
	EXPECT_TRUE(server->get_tracker("nobody").is_null());
	EXPECT_EQ(log.events, (std::vector<std::string>{"tracker_added head 1", "tracker_added left 2", "tracker_updated head 8", "tracker_removed left 16"}));

	ErrorCapture capture;
	server->add_tracker(Ref<XRTracker>());
	server->remove_tracker(Ref<XRTracker>());
	ASSERT_EQ(capture.count(), 2u);
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Condition \"p_tracker.is_null()\" is true.");
	}
}

TEST(XRTrackerTest, DefaultsAndPlainStorage) {
	Ref<XRTracker> tracker = make_tracker("Unknown", XRServer::TRACKER_UNKNOWN);
	Ref<FakeTracker> fresh = Ref<FakeTracker>::instantiate();
	EXPECT_EQ(fresh->get_tracker_type(), XRServer::TRACKER_UNKNOWN);
	EXPECT_EQ(fresh->get_tracker_name(), StringName("Unknown"));
	EXPECT_EQ(fresh->get_tracker_desc(), String());
	fresh->set_tracker_type(3); // no membership check at this level
	fresh->set_tracker_desc("left wand");
	EXPECT_EQ(fresh->get_tracker_type(), 3);
	EXPECT_EQ(fresh->get_tracker_desc(), "left wand");
}

class PoseLog : public Object {
	VNCLASS(PoseLog, Object);

public:
	std::vector<std::string> events;
	std::vector<XRPose *> poses;
	void on_pose(const Ref<XRPose> &p_pose, const String &p_what) {
		events.push_back(u8(p_what) + " " + u8(String(p_pose->get_name())));
		poses.push_back(p_pose.ptr());
	}
	void on_profile(const String &p_profile) { events.push_back("profile " + u8(p_profile)); }
};

TEST(XRPositionalTrackerTest, PosesAreSharedAndUpdatedInPlaceWithSignals) {
	ClassDB::register_abstract_class<XRTracker>();
	ClassDB::register_class<XRPositionalTracker>();
	Ref<XRPositionalTracker> tracker = Ref<XRPositionalTracker>::instantiate();
	PoseLog log;
	tracker->connect("pose_changed", callable_mp(&log, &PoseLog::on_pose).bind(String("changed")));
	tracker->connect("pose_lost_tracking", callable_mp(&log, &PoseLog::on_pose).bind(String("lost")));
	tracker->connect("profile_changed", callable_mp(&log, &PoseLog::on_profile));

	tracker->invalidate_pose("grip"); // unknown: nothing made, nothing sent
	EXPECT_FALSE(tracker->has_pose("grip"));
	const Transform3D first(Basis(), Vector3(1, 2, 3));
	const Transform3D second(Basis::from_euler(Vector3(0, 1, 0)), Vector3(4, 5, 6));
	tracker->set_pose("grip", first, Vector3(1, 0, 0), Vector3(0, 1, 0), XRPose::XR_TRACKING_CONFIDENCE_LOW);
	const Ref<XRPose> held = tracker->get_pose("grip");
	ASSERT_TRUE(held.is_valid());
	tracker->set_pose("grip", second, Vector3(0, 0, 2), Vector3(), XRPose::XR_TRACKING_CONFIDENCE_HIGH);
	EXPECT_EQ(tracker->get_pose("grip"), held);
	EXPECT_EQ(held->get_transform(), second);
	EXPECT_EQ(held->get_linear_velocity(), Vector3(0, 0, 2));
	EXPECT_EQ(held->get_tracking_confidence(), XRPose::XR_TRACKING_CONFIDENCE_HIGH);
	EXPECT_TRUE(held->get_has_tracking_data());
	tracker->invalidate_pose("grip");
	tracker->invalidate_pose("grip");
	EXPECT_FALSE(held->get_has_tracking_data());
	EXPECT_EQ(held->get_transform(), second); // last values stay
	EXPECT_TRUE(tracker->get_pose("aim").is_null());

	tracker->set_tracker_profile("/interaction_profiles/none");
	tracker->set_tracker_profile("/interaction_profiles/none");
	EXPECT_EQ(log.events, (std::vector<std::string>{"changed grip", "changed grip", "lost grip", "lost grip", "profile /interaction_profiles/none"}));
	for (XRPose *pose : log.poses) {
		EXPECT_EQ(pose, held.ptr());
	}

	struct HandCase {
		int hand;
		int stored;
		bool refused;
	};
	const HandCase hands[] = {{1, 1, false}, {2, 2, false}, {0, 0, false}, {3, 0, true}, {-1, 0, true}};
	for (const HandCase &h : hands) {
		SCOPED_TRACE(h.hand);
		ErrorCapture capture;
		tracker->set_tracker_hand(XRPositionalTracker::TrackerHand(h.hand));
		EXPECT_EQ(tracker->get_tracker_hand(), h.stored);
		ASSERT_EQ(capture.count(), h.refused ? 1u : 0u);
		if (h.refused) {
			EXPECT_EQ(capture.reports[0].error, "Index p_hand = " + std::to_string(h.hand) + " is out of bounds (TRACKER_HAND_MAX = 3).");
		}
	}
}

TEST_F(XRServerTest, TrackerListsHoldOnlyPositionalTrackersOfTheMaskedTypes) {
	ClassDB::register_class<XRPositionalTracker>();
	auto positional = [](const char *p_name, int p_type) {
		Ref<XRPositionalTracker> tracker = Ref<XRPositionalTracker>::instantiate();
		tracker->set_tracker_name(p_name);
		tracker->set_tracker_type(p_type);
		return Ref<XRTracker>(tracker.ptr());
	};
	server->add_tracker(positional("head", XRServer::TRACKER_HEAD));
	server->add_tracker(positional("left", XRServer::TRACKER_CONTROLLER));
	server->add_tracker(positional("hand", XRServer::TRACKER_HAND));
	server->add_tracker(make_tracker("face", XRServer::TRACKER_FACE)); // not positional
	struct MaskCase {
		int mask;
		std::vector<std::string> names;
	};
	const MaskCase cases[] = {
	    {0, {}},
	    {XRServer::TRACKER_HEAD, {"head"}},
	    {XRServer::TRACKER_CONTROLLER | XRServer::TRACKER_HAND, {"left", "hand"}},
	    {XRServer::TRACKER_FACE, {}},
	    {XRServer::TRACKER_ANY, {"head", "left", "hand"}},
	};
	for (const MaskCase &c : cases) {
		SCOPED_TRACE(c.mask);
		const Dictionary listed = server->get_trackers(c.mask);
		std::vector<std::string> names;
		for (const KeyValue<Variant, Variant> &entry : listed) {
			names.push_back(u8(String(entry.key)));
		}
		EXPECT_EQ(names, c.names);
	}
	EXPECT_TRUE(server->get_tracker("face").is_valid());
}

} // namespace test_xr_server
