#include "servers/camera/camera_server.h"

#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "servers/camera/camera_feed.h"
#include "tests/servers/display/recording_callable.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_camera_server {

using test_display_server::CallLog;
using test_display_server::recording_callable;

class CameraServerTest : public testing::Test {
protected:
	CameraServer *server = nullptr;
	std::shared_ptr<CallLog> added = std::make_shared<CallLog>();
	std::shared_ptr<CallLog> removed = std::make_shared<CallLog>();

	static void SetUpTestSuite() {
		ClassDB::register_class<CameraServer>();
		ClassDB::register_class<CameraFeed>();
	}
	void SetUp() override {
		server = CameraServer::create();
		server->connect("camera_feed_added", recording_callable(added));
		server->connect("camera_feed_removed", recording_callable(removed));
	}
	void TearDown() override { memdelete(server); }

	Ref<CameraFeed> make_feed(const String &p_name) {
		Ref<CameraFeed> feed = Ref<CameraFeed>::instantiate();
		feed->set_name(p_name);
		return feed;
	}
};

TEST_F(CameraServerTest, FreeIdsFillTheFirstGap) {
	EXPECT_EQ(server->get_free_id(), 1);
	Ref<CameraFeed> a = make_feed("a"); // id 1
	server->add_feed(a);
	Ref<CameraFeed> b = make_feed("b"); // id 2
	server->add_feed(b);
	EXPECT_EQ(server->get_free_id(), 3);
	server->remove_feed(a);
	EXPECT_EQ(server->get_free_id(), 1);
	EXPECT_EQ(a->get_id(), 1); // ids stay when a feed leaves the list
}

TEST_F(CameraServerTest, FeedsMadeBeforeAddingShareAnIdAndTheFirstAddedWins) {
	Ref<CameraFeed> first = make_feed("first");
	Ref<CameraFeed> second = make_feed("second");
	EXPECT_EQ(first->get_id(), second->get_id());
	server->add_feed(first);
	server->add_feed(second);
	server->set_monitoring_feeds(true);
	EXPECT_EQ(server->get_feed_by_id(first->get_id()), first);
	EXPECT_TRUE(server->get_feed_by_id(99).is_null());
}

TEST_F(CameraServerTest, AddingAndRemovingSignalAtOnce) {
	Ref<CameraFeed> feed = make_feed("cam");
	server->add_feed(feed);
	server->add_feed(feed); // listed twice, signalled twice
	EXPECT_EQ(added->size(), 2u);
	EXPECT_EQ((*added)[0], std::vector<Variant>{Variant(feed->get_id())});
	server->remove_feed(feed);
	EXPECT_EQ(removed->size(), 1u);
	server->set_monitoring_feeds(true);
	EXPECT_EQ(server->get_feed_count(), 1);
	server->remove_feed(make_feed("never listed"));
	server->remove_feed(Ref<CameraFeed>());
	EXPECT_EQ(removed->size(), 1u);

	ErrorCapture capture;
	server->add_feed(Ref<CameraFeed>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_feed.is_null()\" is true.");
	EXPECT_EQ(added->size(), 2u);
}

TEST_F(CameraServerTest, LookupsNeedMonitoring) {
	server->add_feed(make_feed("a"));
	EXPECT_EQ(added->size(), 1u); // adding is not gated
	ErrorCapture capture;
	EXPECT_TRUE(server->get_feed_by_id(1).is_null());
	EXPECT_TRUE(server->get_feed(0).is_null());
	EXPECT_EQ(server->get_feed_count(), 0);
	const Array feeds = server->get_feeds();
	EXPECT_EQ(feeds.size(), 0);
	EXPECT_EQ(feeds.get_typed_class_name(), StringName("CameraFeed"));
	const struct {
		const char *function;
		const char *error;
	} expected[] = {
	    {"get_feed_by_id", "Condition \"!monitoring_feeds\" is true. Returning: nullptr"},
	    {"get_feed", "Condition \"!monitoring_feeds\" is true. Returning: nullptr"},
	    {"get_feed_count", "Condition \"!monitoring_feeds\" is true. Returning: 0"},
	    {"get_feeds", "Condition \"!monitoring_feeds\" is true. Returning: {}"},
	};
	ASSERT_EQ(capture.count(), 4u);
	for (size_t i = 0; i < 4; i++) {
		EXPECT_EQ(capture.reports[i].function, expected[i].function);
		EXPECT_EQ(capture.reports[i].error, expected[i].error);
		EXPECT_EQ(capture.reports[i].message, "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first.");
		EXPECT_EQ(capture.reports[i].file, "servers/camera/camera_server.cpp");
	}
}

TEST_F(CameraServerTest, IndexedAccessWhileMonitoring) {
	Ref<CameraFeed> feeds[3] = {make_feed("a"), make_feed("b"), make_feed("c")};
	for (const Ref<CameraFeed> &feed : feeds) {
		server->add_feed(feed);
	}
	server->set_monitoring_feeds(true);
	EXPECT_EQ(server->get_feed(2), feeds[2]);
	ErrorCapture capture;
	EXPECT_TRUE(server->get_feed(3).is_null());
	EXPECT_TRUE(server->get_feed(-1).is_null());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_NE(capture.reports[0].error.find("p_index"), std::string::npos);
	EXPECT_NE(capture.reports[0].error.find("feeds.size()"), std::string::npos);
	const Array listed = server->get_feeds();
	ASSERT_EQ(listed.size(), 3);
	EXPECT_EQ(Ref<CameraFeed>(listed[1]), feeds[1]);
}

TEST_F(CameraServerTest, AServerMadeByTheClassDatabaseDoesNotTakeTheSingletonWithIt) {
	Object *other = ClassDB::instantiate("CameraServer");
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(CameraServer::get_singleton(), other); // the newest replaces
	memdelete(other);
	EXPECT_EQ(CameraServer::get_singleton(), nullptr);
	CameraServer *third = CameraServer::create();
	memdelete(server);
	EXPECT_EQ(CameraServer::get_singleton(), third); // an older one dying leaves the live one
	server = third;
}

TEST_F(CameraServerTest, ScriptAPIAndFeedImageSlots) {
	bool found = false;
	const struct {
		const char *name;
		int64_t value;
	} slots[] = {{"FEED_RGBA_IMAGE", 0}, {"FEED_YCBCR_IMAGE", 0}, {"FEED_Y_IMAGE", 0}, {"FEED_CBCR_IMAGE", 1}};
	for (const auto &s : slots) {
		EXPECT_EQ(ClassDB::get_integer_constant("CameraServer", s.name, &found), s.value);
		EXPECT_TRUE(found) << s.name;
	}
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("CameraServer", "FEED_CBCR_IMAGE", true)), "FeedImage");
	EXPECT_TRUE(ClassDB::has_method("CameraServer", "feeds", true));
	EXPECT_FALSE(ClassDB::has_method("CameraServer", "get_feeds", true));
	EXPECT_TRUE(ClassDB::has_signal("CameraServer", "camera_feeds_updated", true));
	EXPECT_EQ(String(ClassDB::get_method("CameraFeed", "get_texture_tex_id")->get_argument_info(0).class_name), "CameraServer.FeedImage");
}

// --- Feeds.

class ActivationFeed : public CameraFeed {
public:
	bool allow = true;
	int activations = 0;
	int deactivations = 0;
	bool activate_feed() override {
		activations++;
		return allow;
	}
	void deactivate_feed() override { deactivations++; }
};

TEST_F(CameraServerTest, ANewFeedDescribesItself) {
	Ref<CameraFeed> feed = make_feed("???");
	Ref<CameraFeed> plain = Ref<CameraFeed>::instantiate();
	EXPECT_EQ(plain->get_name(), "???");
	EXPECT_EQ(plain->get_datatype(), CameraFeed::FEED_RGB);
	EXPECT_FALSE(plain->is_active());
	EXPECT_EQ(plain->get_position(), CameraFeed::FEED_UNSPECIFIED);
	EXPECT_EQ(plain->get_transform(), Transform2D(1, 0, 0, -1, 0, 1));
	EXPECT_EQ(plain->get_formats().size(), 0);
	EXPECT_FALSE(plain->set_format(0, Dictionary()));
	EXPECT_EQ(plain->get_id(), server->get_free_id());
}

TEST_F(CameraServerTest, ActivationFollowsTheHookAnswer) {
	Ref<ActivationFeed> feed = Ref<ActivationFeed>::instantiate();
	feed->set_active(false); // already inactive: no hook
	EXPECT_EQ(feed->deactivations, 0);
	feed->allow = false;
	feed->set_active(true);
	EXPECT_FALSE(feed->is_active());
	feed->allow = true;
	feed->set_active(true);
	EXPECT_TRUE(feed->is_active());
	feed->set_active(true);
	EXPECT_EQ(feed->activations, 2);
	feed->set_active(false);
	EXPECT_FALSE(feed->is_active());
	EXPECT_EQ(feed->deactivations, 1);
	// Without any hook, activation succeeds.
	Ref<CameraFeed> plain = Ref<CameraFeed>::instantiate();
	plain->set_active(true);
	EXPECT_TRUE(plain->is_active());
}

TEST_F(CameraServerTest, ImagesSignalFormatAndFrameDeferred) {
	MessageQueue queue;
	Ref<CameraFeed> feed = Ref<CameraFeed>::instantiate();
	auto frames = std::make_shared<CallLog>();
	auto formats = std::make_shared<CallLog>();
	feed->connect("frame_changed", recording_callable(frames));
	feed->connect("format_changed", recording_callable(formats));
	const Ref<Image> vga = Image::create_empty(640, 480, false, Image::FORMAT_RGB8);

	feed->set_rgb_image(vga); // inactive: dropped
	queue.flush();
	EXPECT_TRUE(frames->empty());
	EXPECT_EQ(feed->get_base_width(), 0);

	feed->set_active(true);
	const RID slot = feed->get_texture(CameraServer::FEED_RGBA_IMAGE);
	feed->set_rgb_image(vga);
	EXPECT_TRUE(frames->empty()); // nothing runs inside the call
	queue.flush();
	EXPECT_EQ(frames->size(), 1u);
	EXPECT_EQ(formats->size(), 1u);
	EXPECT_EQ(feed->get_base_width(), 640);
	EXPECT_EQ(feed->get_texture(CameraServer::FEED_RGBA_IMAGE), slot);

	feed->set_rgb_image(vga); // same size and type: a frame only
	queue.flush();
	EXPECT_EQ(frames->size(), 2u);
	EXPECT_EQ(formats->size(), 1u);

	feed->set_ycbcr_image(vga); // same size, other type: the format changed
	queue.flush();
	EXPECT_EQ(formats->size(), 2u);
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR);

	const Ref<Image> half = Image::create_empty(320, 240, false, Image::FORMAT_RG8);
	feed->set_ycbcr_images(vga, half);
	queue.flush();
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR_SEP);
	EXPECT_EQ(feed->get_base_width(), 640); // the luma plane's size
	EXPECT_EQ(formats->size(), 3u);
	EXPECT_EQ(frames->size(), 4u);

	ErrorCapture capture;
	feed->set_rgb_image(Ref<Image>());
	feed->set_ycbcr_image(Ref<Image>());
	feed->set_ycbcr_images(vga, Ref<Image>());
	feed->set_ycbcr_images(Ref<Image>(), vga);
	const std::vector<std::string> expected = {
	    "Condition \"p_rgb_img.is_null()\" is true.",
	    "Condition \"p_ycbcr_img.is_null()\" is true.",
	    "Condition \"p_cbcr_img.is_null()\" is true.",
	    "Condition \"p_y_img.is_null()\" is true.",
	};
	EXPECT_EQ(capture.errors(), expected);
	queue.flush();
	EXPECT_EQ(frames->size(), 4u);
}

TEST_F(CameraServerTest, ExternalTexturesWorkOnInactiveFeeds) {
	MessageQueue queue;
	Ref<CameraFeed> feed = Ref<CameraFeed>::instantiate();
	auto frames = std::make_shared<CallLog>();
	auto formats = std::make_shared<CallLog>();
	feed->connect("frame_changed", recording_callable(frames));
	feed->connect("format_changed", recording_callable(formats));
	feed->set_external(1280, 720);
	feed->set_external(1280, 720);
	queue.flush();
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_EXTERNAL);
	EXPECT_EQ(formats->size(), 1u);
	EXPECT_EQ(frames->size(), 2u);
	EXPECT_EQ(feed->get_base_height(), 720);
}

} // namespace test_camera_server
