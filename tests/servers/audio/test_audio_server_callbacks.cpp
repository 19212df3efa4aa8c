#include "servers/audio/audio_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace test_audio_server_callbacks {

struct Log {
	std::vector<int> calls;
};

struct Tag {
	Log *log;
	int id;
};

static void record(void *p_tag) {
	Tag *tag = static_cast<Tag *>(p_tag);
	tag->log->calls.push_back(tag->id);
}

static void other_record(void *p_tag) {
	Tag *tag = static_cast<Tag *>(p_tag);
	tag->log->calls.push_back(-tag->id);
}

// Runs one 512-frame mix step through the server, as a driver would.
static void mix_one_step(AudioServer &p_server) {
	if (p_server.get_bus_count() == 0) {
		p_server.init();
	}
	int32_t block[512 * 8];
	p_server._driver_process(512, block);
}

// The three callback lists share their rules; each case drives one of them.
struct ListCase {
	const char *name;
	void (AudioServer::*add)(AudioServer::AudioCallback, void *);
	void (AudioServer::*remove)(AudioServer::AudioCallback, void *);
	void (*run)(AudioServer &);
};

static const ListCase list_cases[] = {
    {"mix", &AudioServer::add_mix_callback, &AudioServer::remove_mix_callback, &mix_one_step},
    {"listener", &AudioServer::add_listener_changed_callback, &AudioServer::remove_listener_changed_callback, [](AudioServer &p_server) { p_server.notify_listener_changed(); }},
    {"update", &AudioServer::add_update_callback, &AudioServer::remove_update_callback, [](AudioServer &p_server) { p_server.update(); }},
};

TEST(AudioServerCallbacksTest, CallbacksRunNewestFirstAndRemovalTakesEveryMatchingRegistration) {
	for (const ListCase &c : list_cases) {
		SCOPED_TRACE(c.name);
		AudioServer server;
		Log log;
		Tag a{&log, 1};
		Tag b{&log, 2};
		(server.*c.add)(&record, &a);
		(server.*c.add)(&record, &b);
		(server.*c.add)(&record, &a);       // the same pair twice: two entries
		(server.*c.add)(&other_record, &a); // same userdata, other function
		c.run(server);
		EXPECT_EQ(log.calls, (std::vector<int>{-1, 1, 2, 1}));

		log.calls.clear();
		(server.*c.remove)(&record, &a);
		(server.*c.remove)(&record, &log); // never registered: nothing changes
		c.run(server);
		EXPECT_EQ(log.calls, (std::vector<int>{-1, 2}));

		log.calls.clear();
		(server.*c.remove)(&record, &b);
		(server.*c.remove)(&other_record, &a);
		server.update(); // releases the removed items
		c.run(server);
		EXPECT_TRUE(log.calls.empty());
	}
}

// A mix step in progress holds its walk; a removal meanwhile must not free
// the item under it, and the next update after the walk releases it.
struct RemoveDuringStep {
	AudioServer *server;
	int calls = 0;
	static void callback(void *p_self) {
		RemoveDuringStep *self = static_cast<RemoveDuringStep *>(p_self);
		self->calls++;
		self->server->remove_mix_callback(&callback, p_self);
		self->server->update(); // inside the walk: releases nothing
	}
};

TEST(AudioServerCallbacksTest, ACallbackRemovedDuringAStepIsReleasedAfterTheWalk) {
	AudioServer server;
	RemoveDuringStep remover{&server};
	server.add_mix_callback(&RemoveDuringStep::callback, &remover);
	mix_one_step(server);
	mix_one_step(server);
	EXPECT_EQ(remover.calls, 1);
	server.update();
}

TEST(AudioServerCallbacksTest, MixStepsAreSharedAcrossDriverBlocksThatSplitThem) {
	AudioServer server;
	server.init();
	Log log;
	Tag tag{&log, 1};
	server.add_mix_callback(&record, &tag);
	struct Case {
		int frames;
		size_t steps_after; // total mix steps so far
	};
	// 480-frame blocks: a step is split between two calls.
	const Case cases[] = {{480, 1}, {480, 2}, {64, 2}, {0, 2}, {1024, 4}, {1, 5}};
	std::vector<int32_t> block(2048 * 2);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.frames);
		std::fill(block.begin(), block.end(), 7);
		server._driver_process(c.frames, block.data());
		EXPECT_EQ(log.calls.size(), c.steps_after);
		EXPECT_EQ(server.get_mixed_frames(), c.steps_after * 512);
		for (int i = 0; i < c.frames * 2; i++) {
			ASSERT_EQ(block[i], 0) << i;
		}
		EXPECT_EQ(block[c.frames * 2], 7);
	}
	EXPECT_EQ(server.get_mix_count(), 6u);
	server.remove_mix_callback(&record, &tag);
}

} // namespace test_audio_server_callbacks
