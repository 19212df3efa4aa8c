#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace test_audio_playbacks {

using audio_test::as_playback;
using audio_test::FormulaPlayback;
using audio_test::Harness;

static Vector<AudioFrame> gains(float p_gain, int p_count = AudioServer::MAX_CHANNELS_PER_BUS) {
	Vector<AudioFrame> v;
	for (int i = 0; i < p_count; i++) {
		v.push_back(AudioFrame(p_gain, p_gain));
	}
	return v;
}

static float left_at(const std::vector<int32_t> &p_out, int p_frame) {
	return float(p_out[size_t(p_frame) * 2]) / 2048.0f / 1048575.0f;
}

TEST(AudioPlaybackTest, StatesFollowPauseResumeAndStop) {
	Harness h;
	Ref<FormulaPlayback> fp = Ref<FormulaPlayback>::instantiate();
	Ref<AudioStreamPlayback> p = as_playback(fp);
	EXPECT_FALSE(h.server->is_playback_active(p));
	EXPECT_EQ(h.server->get_playback_position(p), 0.0f);

	h.server->start_playback_stream(p, "Master", gains(1.0f), 0.5f, 1.5f);
	EXPECT_TRUE(fp->playing);
	EXPECT_TRUE(h.server->is_playback_active(p));
	h.mix(512);
	EXPECT_EQ(fp->last_rate_scale, 1.5f);
	h.server->set_playback_pitch_scale(p, 0.5f);
	h.mix(512);
	EXPECT_EQ(fp->last_rate_scale, 0.5f);

	h.server->set_playback_paused(p, true);
	EXPECT_TRUE(h.server->is_playback_paused(p));
	EXPECT_FALSE(h.server->is_playback_active(p));
	const std::vector<int32_t> fading = h.mix(512);
	const int calls = fp->mix_calls;
	h.mix(512);
	EXPECT_EQ(fp->mix_calls, calls); // paused: no longer mixed
	EXPECT_TRUE(h.server->is_playback_paused(p));

	h.server->set_playback_paused(p, false);
	EXPECT_TRUE(h.server->is_playback_active(p));
	h.mix(512);
	EXPECT_EQ(fp->mix_calls, calls + 1);

	h.server->stop_playback_stream(p);
	h.server->stop_playback_stream(p); // again: still fading to stop
	EXPECT_FALSE(h.server->is_playback_active(p));
	h.mix(512);
	h.server->update();
	EXPECT_FALSE(h.server->is_playback_active(p));
	EXPECT_FALSE(h.server->is_playback_paused(p));
	const int after_stop = fp->mix_calls;
	h.mix(1024);
	EXPECT_EQ(fp->mix_calls, after_stop);
	EXPECT_EQ(fp->get_reference_count(), 2); // the test's two references only
}

TEST(AudioPlaybackTest, MovingToAnotherBusFadesTheOldOneAndStartsTheNewAtItsGain) {
	Harness h;
	h.server->set_bus_count(3);              // Master, New Bus, New Bus 2; both send to Master
	h.server->set_bus_volume_db(2, -200.0f); // bus 2 silent: only bus 1's fade reaches the master
	Ref<FormulaPlayback> fp = Ref<FormulaPlayback>::instantiate();
	fp->length = -1;
	Ref<AudioStreamPlayback> p = as_playback(fp);
	h.server->start_playback_stream(p, "New Bus", gains(1.0f));
	const std::vector<int32_t> first = h.mix(512);
	for (int f = 0; f < 64; f++) {
		ASSERT_EQ(first[size_t(f) * 2], 0) << f; // the held-back frames
	}
	EXPECT_NEAR(left_at(first, 74), audio_test::signal_frame(10).left, 1e-6);

	h.server->set_playback_bus_exclusive(p, "New Bus 2", gains(1.0f));
	const std::vector<int32_t> second = h.mix(512);
	for (int f : {0, 128, 256, 511}) {
		const float expected = audio_test::signal_frame(448 + f).left * (1.0f - float(f) / 512.0f);
		EXPECT_NEAR(left_at(second, f), expected, 2e-6) << f;
	}
	const std::vector<int32_t> third = h.mix(512);
	EXPECT_EQ(third[20], 0);

	ErrorCapture capture;
	h.server->set_playback_bus_exclusive(p, "Master", gains(1.0f, 2));
	HashMap<StringName, Vector<AudioFrame>> seven;
	for (int i = 0; i < 7; i++) {
		seven[StringName("Bus" + String::num_int64(i))] = gains(1.0f);
	}
	h.server->set_playback_bus_volumes_linear(p, seven);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_volumes.size() != MAX_CHANNELS_PER_BUS\" is true.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK\" is true.");
}

TEST(AudioPlaybackTest, NullPlaybacksAreRefusedWithTheirTexts) {
	Harness h;
	Ref<AudioStreamPlayback> none;
	ErrorCapture capture;
	h.server->start_playback_stream(none, "Master", gains(1.0f));
	h.server->stop_playback_stream(none);
	EXPECT_FALSE(h.server->is_playback_active(none));
	EXPECT_EQ(h.server->get_playback_position(none), 0.0f);
	h.server->set_playback_speed_scale(0.0f);
	h.server->set_playback_speed_scale(-1.0f);
	EXPECT_EQ(h.server->get_playback_speed_scale(), 1.0f);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Condition \"p_playback.is_null()\" is true.",
	                                "Condition \"p_playback.is_null()\" is true.",
	                                "Condition \"p_playback.is_null()\" is true. Returning: false",
	                                "Condition \"p_playback.is_null()\" is true. Returning: 0",
	                                "Condition \"p_scale <= 0\" is true.",
	                                "Condition \"p_scale <= 0\" is true.",
	                            }));
}

// Refusing a bad routing must leave nothing behind: the playback is not
// started and not listed.
TEST(AudioPlaybackTest, AStartWithABadVolumeVectorStartsNothing) {
	Harness h;
	Ref<FormulaPlayback> fp = Ref<FormulaPlayback>::instantiate();
	ErrorCapture capture;
	h.server->start_playback_stream(as_playback(fp), "Master", gains(1.0f, 2));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_FALSE(fp->playing);
	EXPECT_FALSE(h.server->is_playback_active(as_playback(fp)));
	h.mix(512);
	EXPECT_EQ(fp->mix_calls, 0);
}

// A node whose routing record is missing is skipped; the rest of the step
// still mixes and the block completes.
TEST(AudioPlaybackTest, ANodeWithoutBusDetailsIsSkippedAndTheStepCompletes) {
	Harness h;
	Ref<FormulaPlayback> broken = Ref<FormulaPlayback>::instantiate();
	Ref<FormulaPlayback> fine = Ref<FormulaPlayback>::instantiate();
	h.server->start_playback_stream(as_playback(broken), "Master", gains(1.0f));
	h.server->start_playback_stream(as_playback(fine), "Master", gains(1.0f));
	// Take the broken node's record away, as a faulty writer would.
	AudioServer::AudioStreamPlaybackListNode *node = h.server->_debug_find_node(as_playback(broken));
	ASSERT_NE(node, nullptr);
	AudioServer::AudioStreamPlaybackBusDetails *held = node->bus_details.exchange(nullptr);
	ErrorCapture capture;
	const std::vector<int32_t> out = h.mix(1024);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Parameter \"bus_details_ptr\" is null.", "Parameter \"bus_details_ptr\" is null."}));
	EXPECT_EQ(fine->mix_calls, 2);
	EXPECT_EQ(h.server->get_mix_frames(), 1024u);
	EXPECT_NEAR(left_at(out, 512 + 64), audio_test::signal_frame(512).left, 1e-6);
	node->bus_details.store(held);
}

// A replaced routing record may still be read by a driver call that began
// before the replacement; main-thread updates alone (which a loop without
// frame pacing can run many times during one mix) must not free it.
TEST(AudioPlaybackTest, ARetiredRecordOutlivesTheMixThatMayReadIt) {
	Harness h;
	Ref<FormulaPlayback> fp = Ref<FormulaPlayback>::instantiate();
	Ref<AudioStreamPlayback> p = as_playback(fp);
	h.server->start_playback_stream(p, "Master", gains(1.0f));
	struct InsideMix {
		AudioServer *server;
		Ref<AudioStreamPlayback> playback;
		int pending_after_updates = -1;
		static void run(void *p_self) {
			InsideMix *self = static_cast<InsideMix *>(p_self);
			if (self->pending_after_updates >= 0) {
				return;
			}
			self->server->set_playback_all_bus_volumes_linear(self->playback, gains(0.5f));
			for (int i = 0; i < 5; i++) {
				self->server->update(); // a fast main loop meanwhile
			}
			self->pending_after_updates = self->server->get_pending_bus_details_count();
		}
	} inside{h.server.get(), p};
	h.server->add_mix_callback(&InsideMix::run, &inside);
	h.mix(512);
	EXPECT_EQ(inside.pending_after_updates, 1);
	h.server->update();
	EXPECT_EQ(h.server->get_pending_bus_details_count(), 0);
	h.server->remove_mix_callback(&InsideMix::run, &inside);

	// Outside any mix, two updates release a record.
	h.server->set_playback_all_bus_volumes_linear(p, gains(0.25f));
	EXPECT_EQ(h.server->get_pending_bus_details_count(), 1);
	h.server->update();
	h.server->update();
	EXPECT_EQ(h.server->get_pending_bus_details_count(), 0);
}

// Erasing from the playback list on the main thread while the mix step
// erases finished nodes: the two must never unlink at once. Run under
// ThreadSanitizer or AddressSanitizer to see a lost unlink.
TEST(AudioPlaybackTest, DeletingPlaybacksWhileTheMixRemovesFinishedOnesLosesNoUnlink) {
	Harness h;
	std::atomic<bool> stop{false};
	std::thread mixer([&]() {
		std::vector<int32_t> block(512 * 2);
		while (!stop.load()) {
			h.driver->mix_audio(512, block.data());
		}
	});
	for (int round = 0; round < 300; round++) {
		std::vector<Ref<FormulaPlayback>> batch;
		for (int i = 0; i < 6; i++) {
			Ref<FormulaPlayback> fp = Ref<FormulaPlayback>::instantiate();
			fp->length = (i % 2) ? 10 : -1; // half end at once in the mix
			h.server->start_playback_stream(as_playback(fp), "Master", gains(0.1f));
			batch.push_back(fp);
		}
		for (const Ref<FormulaPlayback> &fp : batch) {
			h.server->_delete_stream_playback(as_playback(fp));
		}
		h.server->update();
	}
	stop = true;
	mixer.join();
	h.server->update();
	h.mix(1024);
	h.server->update();
	EXPECT_EQ(h.server->_debug_playback_count(), 0);
}

// The deterministic side of the same rule: while the driver's lock is held
// (as during a mix step), a deletion waits for it.
TEST(AudioPlaybackTest, DeletingAPlaybackWaitsForTheMixLock) {
	Harness h;
	Ref<FormulaPlayback> fp = Ref<FormulaPlayback>::instantiate();
	h.server->start_playback_stream(as_playback(fp), "Master", gains(1.0f));
	std::atomic<bool> deleted{false};
	h.server->lock();
	std::thread deleter([&]() {
		h.server->_delete_stream_playback(as_playback(fp));
		deleted = true;
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	EXPECT_FALSE(deleted.load());
	h.server->unlock();
	deleter.join();
	EXPECT_TRUE(deleted.load());
	h.server->update();
	EXPECT_EQ(h.server->_debug_playback_count(), 0);
}

} // namespace test_audio_playbacks
