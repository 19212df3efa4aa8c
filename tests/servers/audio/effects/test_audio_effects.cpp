#include "servers/audio/effects/audio_effect_chorus.h"
#include "servers/audio/effects/audio_effect_compressor.h"
#include "servers/audio/effects/audio_effect_delay.h"
#include "servers/audio/effects/audio_effect_distortion.h"
#include "servers/audio/effects/audio_effect_hard_limiter.h"
#include "servers/audio/effects/audio_effect_panner.h"
#include "servers/audio/effects/audio_effect_stereo_enhance.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_audio_effects {

using audio_test::Harness;

static std::vector<AudioFrame> run(const Ref<AudioEffectInstance> &p_instance, const std::vector<AudioFrame> &p_in, int p_block = 512) {
	std::vector<AudioFrame> out(p_in.size());
	for (size_t at = 0; at < p_in.size(); at += p_block) {
		const int n = int(std::min<size_t>(p_block, p_in.size() - at));
		p_instance->process(p_in.data() + at, out.data() + at, n);
	}
	return out;
}

static std::vector<AudioFrame> tone(int p_frames, float p_amp, float p_freq = 440.0f, float p_rate = 44100.0f) {
	std::vector<AudioFrame> v(p_frames);
	for (int i = 0; i < p_frames; i++) {
		const float s = p_amp * std::sin(2.0f * float(M_PI) * p_freq * float(i) / p_rate);
		v[i] = AudioFrame(s, -0.5f * s);
	}
	return v;
}

TEST(AudioPannerTest, BalanceKeepsTheSumOfBothChannels) {
	struct Case {
		float pan;
		AudioFrame in;
		AudioFrame out;
	};
	const Case cases[] = {
	    {0.0f, {0.5f, -0.25f}, {0.5f, -0.25f}},
	    {1.0f, {0.5f, -0.25f}, {0.0f, 0.25f}},
	    {-1.0f, {0.5f, -0.25f}, {0.25f, 0.0f}},
	    {0.5f, {0.5f, 0.2f}, {0.25f, 0.45f}},
	    {3.0f, {0.5f, -0.25f}, {0.0f, 0.25f}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pan);
		Ref<AudioEffectPanner> panner = memnew(AudioEffectPanner);
		panner->set_pan(c.pan);
		const std::vector<AudioFrame> out = run(panner->instantiate(), {c.in});
		EXPECT_NEAR(out[0].left, c.out.left, 1e-6);
		EXPECT_NEAR(out[0].right, c.out.right, 1e-6);
		EXPECT_NEAR(out[0].left + out[0].right, c.in.left + c.in.right, 1e-6);
	}
}

TEST(AudioStereoEnhanceTest, PulloutSurroundAndTheDelayedRightSide) {
	Harness h(AudioServer::SPEAKER_MODE_STEREO, 48000);
	Ref<AudioEffectStereoEnhance> fx = memnew(AudioEffectStereoEnhance);
	Ref<AudioEffectInstance> instance = fx->instantiate();
	EXPECT_EQ(Object::cast_to<AudioEffectStereoEnhanceInstance>(instance.ptr())->get_delay_line_length(), 4096);
	const std::vector<AudioFrame> in = tone(2000, 0.5f, 300.0f, 48000.0f);
	std::vector<AudioFrame> out = run(instance, in);
	for (size_t i = 0; i < in.size(); i += 97) {
		EXPECT_NEAR(out[i].left, in[i].left, 1e-6);
		EXPECT_NEAR(out[i].right, in[i].right, 1e-6);
	}

	// Surround 0, 10 ms at 48000 Hz: the right side 480 frames late, the
	// left on time; the first 480 frames read silence.
	fx->set_time_pullout(10.0f);
	Ref<AudioEffectInstance> delayed = fx->instantiate();
	out = run(delayed, in, 300);
	EXPECT_EQ(out[100].right, 0.0f);
	for (size_t i = 480; i < in.size(); i += 61) {
		EXPECT_NEAR(out[i].right, in[i - 480].right, 1e-6) << i;
		EXPECT_NEAR(out[i].left, in[i].left, 1e-6) << i;
	}

	fx->set_time_pullout(0.0f);
	fx->set_surround(1.0f);
	out = run(fx->instantiate(), in);
	for (size_t i = 0; i < in.size(); i += 97) {
		const float c = (in[i].left + in[i].right) * 0.5f;
		EXPECT_NEAR(out[i].left, in[i].left + c, 1e-6);
		EXPECT_NEAR(out[i].right, in[i].right - c, 1e-6);
	}

	fx->set_surround(0.0f);
	fx->set_pan_pullout(0.0f);
	out = run(fx->instantiate(), in);
	EXPECT_NEAR(out[50].left, out[50].right, 1e-7);
	EXPECT_NEAR(out[50].left, (in[50].left + in[50].right) * 0.5f, 1e-7);
}

TEST(AudioDistortionTest, ShapersActOnTheLowBandOnly) {
	Harness h;
	struct Case {
		AudioEffectDistortion::Mode mode;
		float drive;
		float keep_hf;
		float pre_gain;
		float (*expected)(float p_low);
	};
	const Case cases[] = {
	    {AudioEffectDistortion::MODE_WAVESHAPE, 0.0f, 16000.0f, 0.0f, [](float p_low) { return p_low; }},
	    {AudioEffectDistortion::MODE_CLIP, 0.0f, 16000.0f, 12.0f, [](float p_low) { return CLAMP(float(std::pow(std::fabs(p_low * 3.981072f), 1.0001)) * (p_low < 0 ? -1.0f : 1.0f), -1.0f, 1.0f); }},
	    {AudioEffectDistortion::MODE_LOFI, 1.0f, 16000.0f, 0.0f, [](float p_low) { return std::floor(p_low * 4.0f + 0.5f) / 4.0f; }},
	    {AudioEffectDistortion::MODE_OVERDRIVE, 0.5f, 16000.0f, 0.0f, nullptr},
	    {AudioEffectDistortion::Mode(9), 0.5f, 16000.0f, 6.0f, [](float p_low) { return p_low * 1.9952623f; }},
	};
	const std::vector<AudioFrame> in = tone(1024, 0.8f, 200.0f);
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.mode));
		Ref<AudioEffectDistortion> fx = memnew(AudioEffectDistortion);
		fx->set_mode(c.mode);
		fx->set_drive(c.drive);
		fx->set_keep_hf_hz(c.keep_hf);
		fx->set_pre_gain(c.pre_gain);
		Ref<AudioEffectInstance> instance = fx->instantiate();
		// Track the low band alongside, with the same one-pole split.
		const float cf = float(std::exp(double(c.keep_hf) * -6.283185307179586 / 44100.0));
		float state = 0.0f;
		std::vector<AudioFrame> out(in.size());
		instance->process(in.data(), out.data(), int(in.size()));
		double worst = 0;
		for (size_t i = 0; i < in.size(); i++) {
			state = (1.0f - cf) * in[i].left + state * cf;
			if (c.expected) {
				const float expected = (in[i].left - state) + c.expected(state);
				worst = std::max(worst, double(std::fabs(out[i].left - expected)));
			} else {
				EXPECT_LT(std::fabs(out[i].left), 1.5f);
			}
		}
		EXPECT_LT(worst, 1e-5);
	}

	// keep_hf 0: the low band stays empty and the output is the input.
	Ref<AudioEffectDistortion> fx = memnew(AudioEffectDistortion);
	fx->set_keep_hf_hz(0.0f);
	fx->set_drive(1.0f);
	const std::vector<AudioFrame> out = run(fx->instantiate(), in);
	for (size_t i = 0; i < in.size(); i += 31) {
		EXPECT_EQ(out[i], in[i]);
	}
	// Silence after sound decays to an exact zero state, never a denormal.
	Ref<AudioEffectDistortion> fresh = memnew(AudioEffectDistortion);
	fresh->set_keep_hf_hz(20.0f);
	Ref<AudioEffectInstance> decaying = fresh->instantiate();
	run(decaying, in);
	run(decaying, std::vector<AudioFrame>(200000));
	EXPECT_EQ(Object::cast_to<AudioEffectDistortionInstance>(decaying.ptr())->get_lowpass_state(0), 0.0f);
}

TEST(AudioHardLimiterTest, SizesFollowTheRateAndPeaksStayUnderTheCeiling) {
	struct Case {
		int rate;
		int delay, bucket, window, buckets;
	};
	const Case cases[] = {{48000, 98, 96, 1057, 12}, {44100, 90, 88, 972, 12}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rate);
		Harness h(AudioServer::SPEAKER_MODE_STEREO, c.rate);
		Ref<AudioEffectHardLimiter> limiter = memnew(AudioEffectHardLimiter);
		Ref<AudioEffectInstance> instance = limiter->instantiate();
		AudioEffectHardLimiterInstance *li = Object::cast_to<AudioEffectHardLimiterInstance>(instance.ptr());
		EXPECT_EQ(li->get_delay_length(), c.delay);
		EXPECT_EQ(li->get_bucket_size(), c.bucket);
		EXPECT_EQ(li->get_window_samples(), c.window);
		EXPECT_EQ(li->get_bucket_count(), c.buckets);

		std::vector<AudioFrame> in = tone(8192, 0.5f, 220.0f, float(c.rate));
		for (int i = 3000; i < 3400; i++) {
			in[i] = in[i] * 6.0f; // a loud burst
		}
		const std::vector<AudioFrame> out = run(instance, in);
		const float ceiling = std::exp(-0.3f * 0.115129255f);
		float peak = 0;
		for (const AudioFrame &f : out) {
			peak = std::max(peak, std::max(std::fabs(f.left), std::fabs(f.right)));
		}
		// The attack blend may let the first frames of a peak over by about 1 %.
		EXPECT_LE(peak, ceiling * 1.01f);
		EXPECT_GT(peak, ceiling * 0.9f);
		// Quiet passages come through delayed and unchanged.
		EXPECT_NEAR(out[1000 + c.delay].left, in[1000].left, 1e-6);
	}
}

TEST(AudioDelayTest, TapsAndFeedbackEchoTheInput) {
	Harness h;
	Ref<AudioEffectDelay> fx = memnew(AudioEffectDelay);
	fx->set_tap1_delay_ms(10.0f); // 441 frames
	fx->set_tap1_pan(0.0f);
	fx->set_tap1_level_db(0.0f);
	fx->set_tap2_active(false);
	fx->set_dry(0.0f);
	Ref<AudioEffectInstance> instance = fx->instantiate();
	EXPECT_EQ(Object::cast_to<AudioEffectDelayInstance>(instance.ptr())->get_ring_length(), 262144);
	std::vector<AudioFrame> in(2048);
	in[5] = AudioFrame(1.0f, -1.0f);
	std::vector<AudioFrame> out = run(instance, in, 300);
	EXPECT_EQ(out[5], AudioFrame());
	EXPECT_NEAR(out[446].left, 1.0f, 1e-6);
	EXPECT_NEAR(out[446].right, -1.0f, 1e-6);

	// A feedback delay beyond the ring stays inside the ring.
	Ref<AudioEffectDelay> wild = memnew(AudioEffectDelay);
	wild->set_feedback_active(true);
	wild->set_feedback_delay_ms(1e9f);
	Ref<AudioEffectInstance> wild_instance = wild->instantiate();
	std::vector<AudioFrame> long_in(300000, AudioFrame(0.1f, 0.1f));
	const std::vector<AudioFrame> long_out = run(wild_instance, long_in);
	EXPECT_TRUE(std::isfinite(long_out.back().left));
}

TEST(AudioCompressorTest, EnvelopeFollowsPeaksAboveTheThreshold) {
	Harness h(AudioServer::SPEAKER_MODE_STEREO, 48000);
	Ref<AudioEffectCompressor> fx = memnew(AudioEffectCompressor);
	Ref<AudioEffectInstance> instance = fx->instantiate();
	AudioEffectCompressorInstance *ci = Object::cast_to<AudioEffectCompressorInstance>(instance.ptr());
	const std::vector<AudioFrame> quiet = tone(512, 0.9f);
	std::vector<AudioFrame> out = run(instance, quiet);
	for (size_t i = 0; i < quiet.size(); i += 13) {
		EXPECT_NEAR(out[i].left, quiet[i].left, 1e-6);
	}
	const AudioFrame loud[1] = {AudioFrame(2.0f, 0.0f)};
	AudioFrame one[1];
	instance->process(loud, one, 1);
	const float over = std::log(2.0f) * 8.685889f * 2.0813689f;
	const float attack = std::exp(-1.0f / (48000.0f * 0.00002f));
	EXPECT_NEAR(ci->get_envelope_db(), over * (1.0f - attack), 1e-4);
	EXPECT_NEAR(attack, 0.353f, 1e-3);

	fx->set_mix(0.0f);
	out = run(instance, tone(64, 3.0f));
	const std::vector<AudioFrame> dry = tone(64, 3.0f);
	for (int i = 0; i < 64; i++) {
		EXPECT_NEAR(out[i].left, dry[i].left, 1e-6);
	}
}

// A side chain on another bus lowers this bus while its own signal is quiet.
TEST(AudioCompressorTest, ASideChainBusDrivesTheDetector) {
	Harness h;
	// Master, New Bus (side chain, silent at the master), New Bus 2
	// (processed). Buses are walked last to first, so the side chain still
	// holds what was gathered on it when the processed bus runs.
	h.server->set_bus_count(3);
	h.server->set_bus_volume_db(1, -200.0f);
	Ref<AudioEffectCompressor> fx = memnew(AudioEffectCompressor);
	fx->set_sidechain("New Bus");
	fx->set_threshold(-20.0f);
	fx->set_ratio(10.0f);
	h.server->add_bus_effect(2, fx.ptr());
	struct Feed {
		AudioServer *server;
		static void write(void *p_self) {
			AudioServer *s = static_cast<Feed *>(p_self)->server;
			AudioFrame *quiet = s->thread_get_channel_mix_buffer(2, 0);
			AudioFrame *loud = s->thread_get_channel_mix_buffer(1, 0);
			for (int i = 0; i < 512; i++) {
				quiet[i] = AudioFrame(0.05f, 0.05f);
				loud[i] = AudioFrame(0.9f, 0.9f);
			}
		}
	} feed{h.server.get()};
	h.server->add_mix_callback(&Feed::write, &feed);
	h.mix(4096);
	const std::vector<int32_t> out = h.mix(512);
	const float level = float(out[200]) / 2048.0f / 1048575.0f;
	EXPECT_LT(level, 0.03f); // well under the 0.05 that went in
	EXPECT_GT(level, 0.0f);
	h.server->remove_mix_callback(&Feed::write, &feed);
}

TEST(AudioChorusTest, AnUnmodulatedVoiceIsAPlainPannedDelay) {
	ClassDB::register_class<AudioEffect>(true);
	ClassDB::register_class<AudioEffectChorus>();
	Harness h;
	Ref<AudioEffectChorus> fx = memnew(AudioEffectChorus);
	fx->set_voice_count(1);
	fx->set_voice_depth_ms(0, 0.0f);
	fx->set_voice_cutoff_hz(0, 16000.0f); // at 16 kHz and above: no filter
	fx->set_voice_delay_ms(0, 1.0f);      // 44 frames at 44100 Hz
	fx->set_voice_pan(0, 0.0f);
	fx->set_dry(0.0f);
	fx->set_wet(0.5f);
	Ref<AudioEffectInstance> instance = fx->instantiate();
	EXPECT_EQ(Object::cast_to<AudioEffectChorusInstance>(instance.ptr())->get_ring_length(), 16384);
	const std::vector<AudioFrame> in = tone(1000, 0.8f);
	const std::vector<AudioFrame> out = run(instance, in, 300);
	for (int i = 0; i < 44; i++) {
		ASSERT_EQ(out[i], AudioFrame()) << i;
	}
	for (int i = 44; i < 1000; i += 7) {
		EXPECT_NEAR(out[i].left, in[i - 44].left * 0.5f, 1e-6) << i;
		EXPECT_NEAR(out[i].right, in[i - 44].right * 0.5f, 1e-6) << i;
	}

	// A short delay is held at least 10 frames behind the writer.
	fx->set_voice_delay_ms(0, 0.0f);
	const std::vector<AudioFrame> near = run(fx->instantiate(), in);
	EXPECT_NEAR(near[100].left, in[90].left * 0.5f, 1e-6);

	ErrorCapture capture;
	fx->set_voice_count(5);
	fx->set_voice_pan(-1, 1.0f);
	EXPECT_EQ(fx->get_voice_rate_hz(4), 0.0f);
	EXPECT_EQ(fx->get_voice_count(), 1);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_voices < 1 || p_voices > MAX_VOICES\" is true.");
	List<PropertyInfo> list;
	fx->get_property_list(&list);
	int voice_1 = 0;
	int voice_2 = 0;
	for (const PropertyInfo &info : list) {
		if (String(info.name).begins_with("voice/1/")) {
			voice_1 += info.usage == PROPERTY_USAGE_NONE ? 0 : 1;
		}
		if (String(info.name).begins_with("voice/2/")) {
			voice_2 += info.usage == PROPERTY_USAGE_NONE ? 0 : 1;
		}
	}
	EXPECT_EQ(voice_1, 6);
	EXPECT_EQ(voice_2, 0); // beyond the voice count: neither shown nor stored
}

} // namespace test_audio_effects
