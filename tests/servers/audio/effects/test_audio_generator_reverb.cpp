#include "servers/audio/effects/audio_effect_reverb.h"
#include "servers/audio/effects/audio_stream_generator.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace test_audio_generator_reverb {

using audio_test::Harness;

static Ref<AudioStreamGeneratorPlayback> playback_of(const Ref<AudioStreamGenerator> &p_stream) {
	Ref<AudioStreamPlayback> playback = p_stream->instantiate_playback();
	return Ref<AudioStreamGeneratorPlayback>(Object::cast_to<AudioStreamGeneratorPlayback>(playback.ptr()));
}

TEST(AudioStreamGeneratorTest, RingSizeIsTheNextPowerOfTwoAboveTheBufferLength) {
	Harness h;
	struct Case {
		float rate, length;
		int ring;
	};
	const Case cases[] = {{44100, 0.5f, 32768}, {16384, 1.0f, 32768}, {44100, 0.0f, 1}, {44100, -1.0f, 1}, {1000, 0.001f, 2}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.length);
		Ref<AudioStreamGenerator> stream = memnew(AudioStreamGenerator);
		stream->set_mix_rate(c.rate);
		stream->set_buffer_length(c.length);
		Ref<AudioStreamGeneratorPlayback> playback = playback_of(stream);
		EXPECT_EQ(playback->get_ring_size(), c.ring);
		EXPECT_EQ(playback->get_frames_available(), c.ring - 1);
	}
	Ref<AudioStreamGenerator> stream = memnew(AudioStreamGenerator);
	EXPECT_EQ(u8(stream->get_stream_name()), "UserFeed");
	ErrorCapture capture;
	stream->set_mix_rate_mode(AudioStreamGenerator::AudioStreamGeneratorMixRate(3));
	stream->set_mix_rate_mode(AudioStreamGenerator::AudioStreamGeneratorMixRate(-1));
	EXPECT_EQ(stream->get_mix_rate_mode(), AudioStreamGenerator::MIX_RATE_CUSTOM);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Index p_mix_rate_mode = 3 is out of bounds (AudioStreamGeneratorMixRate::MIX_RATE_MAX = 3).", "Index p_mix_rate_mode = -1 is out of bounds (AudioStreamGeneratorMixRate::MIX_RATE_MAX = 3)."}));
}

TEST(AudioStreamGeneratorTest, PushesFillTheRoomAndShortMixesCountOneSkip) {
	Harness h;
	Ref<AudioStreamGenerator> stream = memnew(AudioStreamGenerator);
	stream->set_buffer_length(0.01f); // 441 frames: a ring of 512
	Ref<AudioStreamGeneratorPlayback> playback = playback_of(stream);
	const int room = playback->get_frames_available();
	ASSERT_EQ(room, 511);
	EXPECT_TRUE(playback->can_push_buffer(room));
	EXPECT_FALSE(playback->can_push_buffer(room + 1));
	EXPECT_TRUE(playback->push_buffer(PackedVector2Array()));
	PackedVector2Array too_many;
	too_many.resize(room + 1);
	EXPECT_FALSE(playback->push_buffer(too_many));
	EXPECT_EQ(playback->get_frames_available(), room);

	playback->start(0.0);
	for (int i = 0; i < 28; i++) {
		ASSERT_TRUE(playback->push_frame(Vector2(float(i + 1), -float(i + 1))));
	}
	AudioFrame block[128];
	const int got = playback->_mix_internal(block, 128);
	EXPECT_EQ(got, 128);
	EXPECT_EQ(block[0], AudioFrame(1.0f, -1.0f));
	EXPECT_EQ(block[27], AudioFrame(28.0f, -28.0f));
	EXPECT_EQ(block[28], AudioFrame());
	EXPECT_EQ(playback->get_skips(), 1);
	EXPECT_NEAR(playback->get_playback_position(), 128.0 / 44100.0, 1e-7);

	ErrorCapture capture;
	playback->clear_buffer();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"active\" is true.");
	playback->stop();
	playback->push_frame(Vector2(1, 1));
	playback->clear_buffer();
	EXPECT_EQ(playback->get_frames_available(), room);
	EXPECT_EQ(playback->get_playback_position(), 0.0);
	playback->start(0.0);
	EXPECT_EQ(playback->get_skips(), 0);
}

// One pusher and the audio thread share the ring without a lock: every
// pushed frame comes out once and in order. Run under ThreadSanitizer to
// check the index ordering.
TEST(AudioStreamGeneratorTest, APusherAndTheMixThreadPassEveryFrameInOrder) {
	Harness h;
	Ref<AudioStreamGenerator> stream = memnew(AudioStreamGenerator);
	stream->set_buffer_length(0.05f);
	Ref<AudioStreamGeneratorPlayback> playback = playback_of(stream);
	playback->start(0.0);
	const int total = 200000;
	std::atomic<bool> done{false};
	std::thread pusher([&]() {
		int next = 1;
		while (next <= total) {
			if (playback->push_frame(Vector2(float(next), 0.0f))) {
				next++;
			}
		}
		done = true;
	});
	int expected = 1;
	bool in_order = true;
	AudioFrame block[64];
	while (expected <= total && in_order) {
		playback->_mix_internal(block, 64);
		for (const AudioFrame &f : block) {
			if (f.left == 0.0f) {
				continue; // the ring ran dry for this frame
			}
			in_order = in_order && f.left == float(expected);
			expected++;
		}
	}
	pusher.join();
	EXPECT_TRUE(in_order);
	EXPECT_EQ(expected, total + 1);
}

TEST(AudioReverbTest, AnImpulseRingsOnAfterTheDryPath) {
	Harness h;
	Ref<AudioEffectReverb> reverb = memnew(AudioEffectReverb);
	reverb->set_predelay_feedback(2.0f);
	EXPECT_EQ(reverb->get_predelay_feedback(), 0.98f);
	reverb->set_predelay_feedback(-1.0f);
	EXPECT_EQ(reverb->get_predelay_feedback(), 0.0f);
	reverb->set_predelay_feedback(0.4f);
	Ref<AudioEffectInstance> instance = reverb->instantiate();
	std::vector<AudioFrame> in(4096);
	in[0] = AudioFrame(1.0f, 1.0f);
	std::vector<AudioFrame> out(4096);
	instance->process(in.data(), out.data(), 4096); // four chunks of 1024
	EXPECT_NEAR(out[0].left, 1.0f, 1e-6);           // dry 1, the tail not there yet
	float tail_left = 0, tail_right = 0;
	for (int i = 1000; i < 4096; i++) {
		tail_left += std::fabs(out[i].left);
		tail_right += std::fabs(out[i].right);
	}
	EXPECT_GT(tail_left, 0.01f);
	EXPECT_GT(tail_right, 0.01f);
	// The right reverberator's longer lines: the two tails differ.
	bool differ = false;
	for (int i = 1000; i < 4096 && !differ; i++) {
		differ = out[i].left != out[i].right;
	}
	EXPECT_TRUE(differ);

	reverb->set_wet(0.0f);
	std::vector<AudioFrame> dry_only(512);
	std::vector<AudioFrame> tone(512, AudioFrame(0.25f, -0.25f));
	instance->process(tone.data(), dry_only.data(), 512);
	EXPECT_EQ(dry_only[100], AudioFrame(0.25f, -0.25f));
}

} // namespace test_audio_generator_reverb
