#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/rendering/rendering_server_globals.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_rendering_server_default_free {

// Every owner writes to one log, so the order in which they were asked shows.
struct FreeLog {
	std::mutex mutex;
	std::vector<std::string> asked;
	std::vector<std::string> freed;
};

template <typename Base>
class FakeOwner : public Base {
	FreeLog &log;
	const char *name;

public:
	std::set<uint64_t> held;

	FakeOwner(FreeLog &p_log, const char *p_name)
	    : log(p_log), name(p_name) {}
	bool free(RID p_rid) override {
		std::lock_guard<std::mutex> lock(log.mutex);
		log.asked.push_back(name);
		if (held.erase(p_rid.get_id()) == 0) {
			return false;
		}
		log.freed.push_back(std::string(name) + " " + std::to_string(p_rid.get_id()));
		return true;
	}
};

class RenderingServerDefaultFreeTest : public ::testing::Test {
protected:
	FreeLog log;
	FakeOwner<RendererUtilities> utilities{log, "utilities"};
	FakeOwner<RendererCanvasCull> canvas{log, "canvas"};
	RendererViewport viewport;
	FakeOwner<RendererSceneCull> scene{log, "scene"};
	// The test runner's thread plays the engine's main thread.
	bool main_thread = (Thread::make_main_thread(), true);
	RenderingServerDefault server;
	RID viewport_rid;

	void SetUp() override {
		RSG::utilities = &utilities;
		RSG::canvas = &canvas;
		RSG::viewport = &viewport;
		RSG::scene = &scene;
		utilities.held = {10};
		canvas.held = {20};
		scene.held = {40};
		viewport_rid = viewport.viewport_allocate();
		viewport.viewport_initialize(viewport_rid);
	}
	void TearDown() override {
		RSG::utilities = nullptr;
		RSG::canvas = nullptr;
		RSG::viewport = nullptr;
		RSG::scene = nullptr;
	}
};

TEST_F(RenderingServerDefaultFreeTest, OwnersAreAskedInOrderUntilOneHeldTheRid) {
	const struct {
		uint64_t id;
		std::vector<std::string> asked;
		std::vector<std::string> freed;
	} cases[] = {
	    {0, {}, {}},
	    {10, {"utilities"}, {"utilities 10"}},
	    {20, {"utilities", "canvas"}, {"canvas 20"}},
	    // The viewport manager frees its own: the scene culler is not asked.
	    {1, {"utilities", "canvas"}, {}},
	    {40, {"utilities", "canvas", "scene"}, {"scene 40"}},
	    // Already released, or never issued by these owners.
	    {10, {"utilities", "canvas", "scene"}, {}},
	    {99, {"utilities", "canvas", "scene"}, {}},
	};
	for (const auto &c : cases) {
		log.asked.clear();
		log.freed.clear();
		ErrorCapture capture;
		const RID rid = c.id == 1 ? viewport_rid : RID::from_uint64(c.id);
		server.free_rid(rid);
		EXPECT_EQ(log.asked, c.asked) << c.id;
		EXPECT_EQ(log.freed, c.freed) << c.id;
		EXPECT_EQ(capture.count(), 0u) << c.id;
	}
	EXPECT_FALSE(viewport.owns(viewport_rid));
}

TEST_F(RenderingServerDefaultFreeTest, ReleasesFromOtherThreadsAreQueuedAndKeepTheirOrder) {
	std::thread other([this] {
		server.free_rid(RID::from_uint64(20));
		server.free_rid(RID());
		server.free_rid(RID::from_uint64(10));
	});
	other.join();
	// Nothing runs until the server thread takes the queue.
	EXPECT_TRUE(log.asked.empty());
	EXPECT_TRUE(server.command_queue.is_pending());

	// A release on the server thread first runs everything queued before it.
	server.free_rid(RID::from_uint64(40));
	EXPECT_EQ(log.freed, (std::vector<std::string>{"canvas 20", "utilities 10", "scene 40"}));
	EXPECT_FALSE(server.command_queue.is_pending());
}

} // namespace test_rendering_server_default_free
