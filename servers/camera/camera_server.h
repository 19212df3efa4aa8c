#pragma once

// CameraServer: the engine-wide list of camera feeds. It hands out the ids
// new feeds take, signals additions and removals, and finds a feed by id for
// camera textures and the renderer, but only while monitoring is on.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class CameraFeed;

class CameraServer : public Object {
	VNCLASS(CameraServer, Object);

public:
	// The texture slots of a feed: packed images use slot 0, separate planes 0 and 1.
	enum FeedImage : int {
		FEED_RGBA_IMAGE = 0,
		FEED_YCBCR_IMAGE = 0,
		FEED_Y_IMAGE = 0,
		FEED_CBCR_IMAGE = 1,
	};

	typedef CameraServer *(*CreateFunc)();

private:
	static CameraServer *singleton;
	static CreateFunc create_func;

protected:
	bool monitoring_feeds = false;
	Vector<Ref<CameraFeed>> feeds;

	static void _bind_methods();

public:
	static CameraServer *get_singleton() { return singleton; }
	// A platform back end installs its factory before start-up creates the server.
	static void set_create_func(CreateFunc p_func) { create_func = p_func; }
	static CameraServer *create();

	virtual void set_monitoring_feeds(bool p_monitoring_feeds);
	_FORCE_INLINE_ bool is_monitoring_feeds() const { return monitoring_feeds; }
	// Reserved for back ends that discover devices.
	virtual void update_feeds() {}
	virtual void update_monitoring() {}
	virtual void clear_feeds() {}

	// The lowest positive id no listed feed has.
	int get_free_id();
	Ref<CameraFeed> get_feed_by_id(int p_id);

	void add_feed(const Ref<CameraFeed> &p_feed);
	void remove_feed(const Ref<CameraFeed> &p_feed);

	Ref<CameraFeed> get_feed(int p_index);
	int get_feed_count();
	Array get_feeds();

	CameraServer();
	~CameraServer() override;
};
