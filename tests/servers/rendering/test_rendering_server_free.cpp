#include "servers/rendering/renderer_owners.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/rendering_server_default.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_rendering_server_free {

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
	std::function<void()> on_free; // runs after a release, as a cascading owner would

	FakeOwner(FreeLog &p_log, const char *p_name)
	    : log(p_log), name(p_name) {}
	bool free(RID p_rid) override {
		std::lock_guard<std::mutex> lock(log.mutex);
		log.asked.push_back(name);
		if (held.erase(p_rid.get_id()) == 0) {
			return false;
		}
		log.freed.push_back(std::string(name) + " " + std::to_string(p_rid.get_id()));
		if (on_free) {
			std::function<void()> then = std::move(on_free);
			log.mutex.unlock();
			then();
			log.mutex.lock();
		}
		return true;
	}
};

class RenderingServerFreeTest : public ::testing::Test {
protected:
	FreeLog log;
	FakeOwner<RendererUtilities> utilities{log, "utilities"};
	FakeOwner<RendererCanvasCull> canvas{log, "canvas"};
	FakeOwner<RendererViewport> viewport{log, "viewport"};
	FakeOwner<RendererSceneCull> scene{log, "scene"};
	RenderingServerDefault server{{&utilities, &canvas, &viewport, &scene}};

	void SetUp() override {
		utilities.held = {10};
		canvas.held = {20};
		viewport.held = {30};
		scene.held = {40};
	}
};

TEST_F(RenderingServerFreeTest, OwnersAreAskedInOrderUntilOneHeldTheRid) {
	const struct {
		uint64_t id;
		std::vector<std::string> asked;
		std::vector<std::string> freed;
	} cases[] = {
	    {0, {}, {}},
	    {10, {"utilities"}, {"utilities 10"}},
	    {20, {"utilities", "canvas"}, {"canvas 20"}},
	    {30, {"utilities", "canvas", "viewport"}, {"viewport 30"}},
	    {40, {"utilities", "canvas", "viewport", "scene"}, {"scene 40"}},
	    // Already released, or never issued by these owners.
	    {10, {"utilities", "canvas", "viewport", "scene"}, {}},
	    {99, {"utilities", "canvas", "viewport", "scene"}, {}},
	};
	for (const auto &c : cases) {
		log.asked.clear();
		log.freed.clear();
		ErrorCapture capture;
		server.free_rid(RID::from_uint64(c.id));
		EXPECT_EQ(log.asked, c.asked) << c.id;
		EXPECT_EQ(log.freed, c.freed) << c.id;
		EXPECT_EQ(capture.count(), 0u) << c.id;
	}
}

TEST_F(RenderingServerFreeTest, ReleasesFromOtherThreadsWaitForTheServerAndKeepTheirOrder) {
	std::thread other([this] {
		server.free_rid(RID::from_uint64(30));
		server.free_rid(RID());
		server.free_rid(RID::from_uint64(10));
	});
	other.join();
	// Nothing runs until the server thread takes the queue.
	EXPECT_TRUE(log.asked.empty());
	EXPECT_EQ(viewport.held.count(30), 1u);

	// A release on the server thread first runs everything queued before it.
	server.free_rid(RID::from_uint64(40));
	EXPECT_EQ(log.freed, (std::vector<std::string>{"viewport 30", "utilities 10", "scene 40"}));

	log.freed.clear();
	server.flush_command_queue();
	EXPECT_TRUE(log.freed.empty());
}

TEST_F(RenderingServerFreeTest, OnlyTheServerThreadFlushes) {
	std::thread other([this] {
		server.free_rid(RID::from_uint64(20));
		ErrorCapture capture;
		server.flush_command_queue();
		EXPECT_EQ(capture.count(), 1u);
	});
	other.join();
	EXPECT_EQ(canvas.held.count(20), 1u);
	server.flush_command_queue();
	EXPECT_EQ(log.freed, (std::vector<std::string>{"canvas 20"}));
}

TEST_F(RenderingServerFreeTest, ReleasesQueuedDuringAFlushRunInThatPassAndOnce) {
	// While the queued release of 40 runs, another thread queues 30; in the
	// second case the owner also releases 10 on the server thread. That call
	// does not enter the flush under way, so 10 goes at once and 30 follows
	// in the same pass.
	const struct {
		bool release_on_server_thread;
		std::vector<std::string> freed;
	} cases[] = {
	    {false, {"scene 40", "viewport 30"}},
	    {true, {"scene 40", "utilities 10", "viewport 30"}},
	};
	for (const auto &c : cases) {
		SetUp();
		log.asked.clear();
		log.freed.clear();
		scene.on_free = [this, &c] {
			std::thread other([this] { server.free_rid(RID::from_uint64(30)); });
			other.join();
			if (c.release_on_server_thread) {
				server.free_rid(RID::from_uint64(10));
			}
		};
		std::thread other([this] { server.free_rid(RID::from_uint64(40)); });
		other.join();
		server.flush_command_queue();
		EXPECT_EQ(log.freed, c.freed) << c.release_on_server_thread;
		// Nothing is left behind to run a second time.
		const std::vector<std::string> asked = log.asked;
		server.flush_command_queue();
		EXPECT_EQ(log.asked, asked) << c.release_on_server_thread;
	}
}

} // namespace test_rendering_server_free
