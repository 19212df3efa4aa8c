#include "servers/camera/camera_server.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/singleton_slot.h"
#include "servers/camera/camera_feed.h"

CameraServer *CameraServer::singleton = nullptr;
CameraServer::CreateFunc CameraServer::create_func = nullptr;

static const char *const MONITORING_MESSAGE = "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first.";

CameraServer *CameraServer::create() {
	if (create_func != nullptr) {
		return create_func();
	}
	CameraServer *server = memnew(CameraServer);
	return server;
}

void CameraServer::set_monitoring_feeds(bool p_monitoring_feeds) {
	monitoring_feeds = p_monitoring_feeds;
}

int CameraServer::get_free_id() {
	int id = 1;
	bool taken = true;
	while (taken) {
		taken = false;
		for (const Ref<CameraFeed> &feed : feeds) {
			if (feed->get_id() == id) {
				id++;
				taken = true;
				break;
			}
		}
	}
	return id;
}

Ref<CameraFeed> CameraServer::get_feed_by_id(int p_id) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, MONITORING_MESSAGE);
	for (const Ref<CameraFeed> &feed : feeds) {
		if (feed->get_id() == p_id) {
			return feed;
		}
	}
	return nullptr;
}

static bool _verbose() {
	return OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose();
}

void CameraServer::add_feed(const Ref<CameraFeed> &p_feed) {
	ERR_FAIL_COND(p_feed.is_null());
	feeds.push_back(p_feed);
	if (_verbose()) {
		print_line("CameraServer: Registered camera " + p_feed->get_name() + " with ID " + String::itos(p_feed->get_id()) + " and position " + String::itos(p_feed->get_position()) + " at index " + String::itos(feeds.size() - 1));
	}
	emit_signal(SNAME("camera_feed_added"), p_feed->get_id());
}

void CameraServer::remove_feed(const Ref<CameraFeed> &p_feed) {
	for (int64_t i = 0; i < feeds.size(); i++) {
		if (feeds[i] != p_feed) {
			continue;
		}
		const int id = p_feed->get_id();
		if (_verbose()) {
			print_line("CameraServer: Removed camera " + p_feed->get_name() + " with ID " + String::itos(id) + " and position " + String::itos(p_feed->get_position()));
		}
		feeds.remove_at(i);
		emit_signal(SNAME("camera_feed_removed"), id);
		return;
	}
}

Ref<CameraFeed> CameraServer::get_feed(int p_index) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, MONITORING_MESSAGE);
	ERR_FAIL_INDEX_V(p_index, feeds.size(), nullptr);
	return feeds[p_index];
}

int CameraServer::get_feed_count() {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, 0, MONITORING_MESSAGE);
	return int(feeds.size());
}

Array CameraServer::get_feeds() {
	Array result;
	result.set_typed(Variant::OBJECT, CameraFeed::get_class_static(), Variant());
	if (!monitoring_feeds) {
		// The empty answer keeps its element type, as a full one has.
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!monitoring_feeds\" is true. Returning: {}", MONITORING_MESSAGE);
		return result;
	}
	const int count = get_feed_count();
	result.resize(count);
	for (int i = 0; i < count; i++) {
		result[i] = get_feed(i);
	}
	return result;
}

void CameraServer::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("set_monitoring_feeds", "is_monitoring_feeds"), &CameraServer::set_monitoring_feeds);
	ClassDB::bind_method(D_METHOD("is_monitoring_feeds"), &CameraServer::is_monitoring_feeds);
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "monitoring_feeds"), "set_monitoring_feeds", "is_monitoring_feeds");
	ClassDB::bind_method(D_METHOD("get_feed", "index"), &CameraServer::get_feed);
	ClassDB::bind_method(D_METHOD("get_feed_count"), &CameraServer::get_feed_count);
	ClassDB::bind_method(D_METHOD("feeds"), &CameraServer::get_feeds);
	ClassDB::bind_method(D_METHOD("add_feed", "feed"), &CameraServer::add_feed);
	ClassDB::bind_method(D_METHOD("remove_feed", "feed"), &CameraServer::remove_feed);
	ClassDB::add_signal(self, MethodInfo("camera_feed_added", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(self, MethodInfo("camera_feed_removed", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(self, MethodInfo("camera_feeds_updated"));
	const StringName feed_image = type_property_info<FeedImage>().class_name;
	ClassDB::bind_integer_constant(self, feed_image, "FEED_RGBA_IMAGE", FEED_RGBA_IMAGE);
	ClassDB::bind_integer_constant(self, feed_image, "FEED_YCBCR_IMAGE", FEED_YCBCR_IMAGE);
	ClassDB::bind_integer_constant(self, feed_image, "FEED_Y_IMAGE", FEED_Y_IMAGE);
	ClassDB::bind_integer_constant(self, feed_image, "FEED_CBCR_IMAGE", FEED_CBCR_IMAGE);
}

CameraServer::CameraServer() {
	singleton = this;
}

CameraServer::~CameraServer() {
	// A second server made by the class database dying must not leave the
	// engine without the one start-up created.
	singleton_clear(singleton, this);
	feeds.clear();
}
