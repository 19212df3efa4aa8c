#include "servers/audio/effects/audio_effect_capture.h"
#include "servers/audio/effects/audio_effect_limiter.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace test_audio_effects_capture_limiter {

// The numbers a python3 reference model prints; empty when python3 cannot run.
static std::vector<double> python_numbers(const std::string &p_command) {
	std::vector<double> out;
	FILE *pipe = popen(p_command.c_str(), "r");
	if (!pipe) {
		return out;
	}
	double v = 0;
	while (fscanf(pipe, "%lf", &v) == 1) {
		out.push_back(v);
	}
	pclose(pipe);
	return out;
}

static Ref<AudioEffectLimiter> limiter() {
	return Ref<AudioEffectLimiter>::instantiate();
}

static std::vector<float> limit(const Ref<AudioEffectLimiter> &p_effect, const std::vector<float> &p_in) {
	Ref<AudioEffectInstance> instance = p_effect->instantiate();
	std::vector<AudioFrame> src, dst(p_in.size());
	for (float v : p_in) {
		src.push_back(AudioFrame(v, -v));
	}
	instance->process(src.data(), dst.data(), int(src.size()));
	std::vector<float> out;
	for (size_t i = 0; i < dst.size(); i++) {
		EXPECT_EQ(dst[i].right, -dst[i].left) << "the law is symmetric in sign";
		out.push_back(dst[i].left);
	}
	return out;
}

// The gain law against a python3 model in double precision.
TEST(AudioEffectLimiterTest, GainLawMatchesAReferenceModel) {
	std::vector<float> inputs;
	for (int i = 0; i <= 60; i++) {
		inputs.push_back(float(i) / 30.0f); // 0 .. 2
	}
	const std::string script = "import math,sys\n"
	                           "c,t,s=-0.1,0.0,2.0\n"
	                           "K=0.115129255;D=8.685889\n"
	                           "peak=math.exp(c*K);gain=math.exp((c-t)*K);knee=math.exp(-s*K);slope=abs((c+s)/(c+25+s))\n"
	                           "for i in range(61):\n"
	                           "  y=i/30.0*gain\n"
	                           "  if abs(y)>knee: y=math.copysign(knee+math.exp(slope*(math.log(abs(y))*D-c)*K),y)\n"
	                           "  print(repr(math.copysign(min(peak,abs(y)),y)))\n";
	const std::vector<double> expected = python_numbers("python3 -c '" + script + "'");
	if (expected.empty()) {
		GTEST_SKIP() << "python3 is not available";
	}
	const std::vector<float> got = limit(limiter(), inputs);
	ASSERT_EQ(got.size(), expected.size());
	for (size_t i = 0; i < got.size(); i++) {
		EXPECT_NEAR(got[i], expected[i], 2e-6) << "input " << inputs[i];
		EXPECT_LE(got[i], std::exp(-0.1f * 0.115129255f)) << "nothing passes the ceiling";
	}
	EXPECT_EQ(got[0], 0.0f);
}

TEST(AudioEffectLimiterTest, RatioIsIgnoredAndEqualThresholdMeansUnityGain) {
	const std::vector<float> inputs = {0.1f, 0.5f, 0.9f, 1.5f};
	Ref<AudioEffectLimiter> effect = limiter();
	const std::vector<float> before = limit(effect, inputs);
	effect->set_soft_clip_ratio(3.0f);
	EXPECT_EQ(limit(effect, inputs), before);

	effect->set_threshold_db(-6.0f);
	effect->set_ceiling_db(-6.0f);
	effect->set_soft_clip_db(0.0f);
	EXPECT_EQ(limit(effect, {0.25f})[0], 0.25f); // below the knee: untouched
}

// The capture ring: whole blocks or nothing, counted either way, drained
// by the script.
TEST(AudioEffectCaptureTest, BlocksFitWholeOrAreDroppedAndCounted) {
	audio_test::Harness audio;
	Ref<AudioEffectCapture> capture = Ref<AudioEffectCapture>::instantiate();
	EXPECT_TRUE(capture->can_get_buffer(0)); // before sizing too
	Ref<AudioEffectInstance> instance = capture->instantiate();
	ASSERT_TRUE(instance.is_valid());
	EXPECT_EQ(capture->get_buffer_length_frames(), 8192); // 0.1 s at 44100 Hz
	EXPECT_TRUE(instance->process_silence());

	std::vector<AudioFrame> block(8191), out(8192);
	for (size_t i = 0; i < block.size(); i++) {
		block[i] = AudioFrame(float(i), -float(i));
	}
	instance->process(block.data(), out.data(), 100);
	EXPECT_EQ(out[99].left, 99.0f); // passed through
	EXPECT_EQ(capture->get_pushed_frames(), 100);
	// The free space is 8191 - 100: one frame more is dropped whole.
	instance->process(block.data(), out.data(), 8092);
	EXPECT_EQ(capture->get_discarded_frames(), 8092);
	instance->process(block.data(), out.data(), 8091);
	EXPECT_EQ(capture->get_frames_available(), 8191);

	EXPECT_TRUE(capture->get_buffer(8192).is_empty()); // refused by the index check
	PackedVector2Array got = capture->get_buffer(3);
	ASSERT_EQ(got.size(), 3);
	EXPECT_EQ(got[2], Vector2(2, -2));
	EXPECT_TRUE(capture->get_buffer(8190).is_empty()); // more than held: untouched
	EXPECT_EQ(capture->get_frames_available(), 8188);
	EXPECT_TRUE(capture->get_buffer(0).is_empty());

	// A longer length after sizing changes nothing; a new instance empties.
	capture->set_buffer_length(1.0f);
	Ref<AudioEffectInstance> again = capture->instantiate();
	EXPECT_EQ(capture->get_buffer_length_frames(), 8192);
	EXPECT_EQ(capture->get_frames_available(), 0);
	capture->clear_buffer();
}

TEST(AudioEffectCaptureTest, ReportsBeforeSizingAndForImpossibleLengths) {
	audio_test::Harness audio;
	Ref<AudioEffectCapture> capture = Ref<AudioEffectCapture>::instantiate();
	ErrorCapture errors;
	EXPECT_TRUE(capture->get_buffer(1).is_empty());
	EXPECT_EQ(capture->get_frames_available(), 0);
	EXPECT_EQ(capture->get_buffer_length_frames(), 0);
	capture->set_buffer_length(0.0f);
	EXPECT_TRUE(capture->instantiate().is_null());
	capture->set_buffer_length(10000.0f);
	EXPECT_TRUE(capture->instantiate().is_null());
	EXPECT_EQ(errors.errors(), (std::vector<std::string>{
	                               "Condition \"!buffer_initialized\" is true. Returning: PackedVector2Array()",
	                               "Condition \"!buffer_initialized\" is true. Returning: 0",
	                               "Condition \"!buffer_initialized\" is true. Returning: 0",
	                               "Condition \"target_buffer_size <= 0 || target_buffer_size >= (1 << 27)\" is true. Returning: Ref<AudioEffectInstance>()",
	                               "Condition \"target_buffer_size <= 0 || target_buffer_size >= (1 << 27)\" is true. Returning: Ref<AudioEffectInstance>()",
	                           }));
}

} // namespace test_audio_effects_capture_limiter

#include "servers/audio/effects/audio_effect_phaser.h"

namespace test_audio_effects_capture_limiter {

// The phaser against a python3 model that rounds every step to single
// precision, over a block split in two (the sweep continues across calls).
TEST(AudioEffectPhaserTest, SweepMatchesAReferenceModel) {
	audio_test::Harness audio(AudioServer::SPEAKER_MODE_STEREO, 48000);
	Ref<AudioEffectPhaser> phaser = Ref<AudioEffectPhaser>::instantiate();
	phaser->set_rate_hz(3.0f);
	Ref<AudioEffectInstance> instance = phaser->instantiate();
	const int n = 600;
	std::vector<AudioFrame> src(n), dst(n);
	for (int i = 0; i < n; i++) {
		src[i] = AudioFrame(float((i * 37) % 200 - 100) / 100.0f, float((i * 11) % 50) / 50.0f);
	}
	instance->process(src.data(), dst.data(), 250);
	instance->process(src.data() + 250, dst.data() + 250, n - 250);

	const std::string script = "import math,struct\n"
	                           "f=lambda x: struct.unpack('f',struct.pack('f',x))[0]\n"
	                           "r=48000.0;T=6.283185307179586\n"
	                           "dmin=f(440.0/(r*0.5));dmax=f(1600.0/(r*0.5));span=f(dmax-dmin);inc=f(f(3.0/r)*T)\n"
	                           "ph=0.0;last=[0.0,0.0];st=[[0.0]*6,[0.0]*6]\n"
	                           "for i in range(600):\n"
	                           "  ph=f(ph+inc)\n"
	                           "  while ph>=T: ph=f(ph-T)\n"
	                           "  d=f(dmin+f(span*f(f(f(math.sin(ph))+1)*0.5)));a=f(f(1-d)/f(1+d))\n"
	                           "  src=[f(((i*37)%200-100)/100.0),f(((i*11)%50)/50.0)]\n"
	                           "  out=[]\n"
	                           "  for c in range(2):\n"
	                           "    x=f(src[c]+f(last[c]*f(0.7)))\n"
	                           "    for k in range(6):\n"
	                           "      y=f(st[c][k]-f(a*x));st[c][k]=f(x+f(a*y));x=y\n"
	                           "    last[c]=x;out.append(f(src[c]+x))\n"
	                           "  print(repr(out[0]),repr(out[1]))\n";
	const std::vector<double> expected = python_numbers("python3 -c \"" + script + "\"");
	if (expected.empty()) {
		GTEST_SKIP() << "python3 is not available";
	}
	ASSERT_EQ(expected.size(), size_t(n) * 2);
	for (int i = 0; i < n; i++) {
		EXPECT_NEAR(dst[i].left, expected[size_t(i) * 2], 1e-5) << i;
		EXPECT_NEAR(dst[i].right, expected[size_t(i) * 2 + 1], 1e-5) << i;
	}
}

TEST(AudioEffectPhaserTest, DefaultSweepBoundsAndDryPassThrough) {
	audio_test::Harness audio(AudioServer::SPEAKER_MODE_STEREO, 48000);
	Ref<AudioEffectPhaser> phaser = Ref<AudioEffectPhaser>::instantiate();
	Ref<AudioEffectInstance> instance = phaser->instantiate();
	AudioEffectPhaserInstance *state = Object::cast_to<AudioEffectPhaserInstance>(instance.ptr());
	std::vector<AudioFrame> src(48000, AudioFrame(0.25f, -0.25f)), dst(48000);
	float lowest = 1.0f, highest = 0.0f;
	for (int i = 0; i < 96000; i += 100) { // one full sweep: two seconds
		instance->process(src.data() + i % 48000, dst.data() + i % 48000, 100);
		lowest = std::min(lowest, state->get_coefficient());
		highest = std::max(highest, state->get_coefficient());
	}
	EXPECT_NEAR(lowest, 0.875f, 1e-4);
	EXPECT_NEAR(highest, 0.963993f, 1e-4);

	// Depth 0: the dry signal exactly, while the stages keep running.
	phaser->set_depth(0.0f);
	instance->process(src.data(), dst.data(), 64);
	for (int i = 0; i < 64; i++) {
		EXPECT_EQ(dst[i].left, 0.25f);
		EXPECT_EQ(dst[i].right, -0.25f);
	}
	const float phase = state->get_lfo_phase();
	instance->process(src.data(), dst.data(), 0);
	EXPECT_EQ(state->get_lfo_phase(), phase);
}

} // namespace test_audio_effects_capture_limiter

#include "servers/audio/audio_rb_resampler.h"

namespace test_audio_effects_capture_limiter {

static void push_frames(AudioRBResampler &p_rb, int p_frames, int p_channels, float (*p_value)(int, int)) {
	float *w = p_rb.get_write_buffer();
	for (int i = 0; i < p_frames; i++) {
		for (int c = 0; c < p_channels; c++) {
			w[i * p_channels + c] = p_value(i, c);
		}
	}
	p_rb.write(uint32_t(p_frames));
}

TEST(AudioRBResamplerTest, SetupSizesTheRingAndRefusesOddChannelCounts) {
	AudioRBResampler rb;
	EXPECT_FALSE(rb.mix(nullptr, 10));
	ErrorCapture errors;
	EXPECT_EQ(rb.setup(3, 44100, 48000, 500, 0), ERR_INVALID_PARAMETER);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.reports[0].error, "Condition \"p_channels != 1 && p_channels != 2 && p_channels != 4 && p_channels != 6 && p_channels != 8\" is true. Returning: ERR_INVALID_PARAMETER");
	for (int channels : {1, 2, 4, 6, 8}) {
		EXPECT_EQ(rb.setup(channels, 44100, 48000, 500, 0), OK);
	}
	EXPECT_EQ(rb.setup(2, 44100, 48000, 500, 0), OK);
	EXPECT_EQ(rb.get_rb_bits(), 15u);
	EXPECT_EQ(rb.get_rb_len(), 32768u);
	EXPECT_EQ(rb.get_writer_space(), 32767);
	// A ring past what the read position can address is clamped.
	EXPECT_EQ(rb.setup(2, 192000, 48000, 100000, 0), OK);
	EXPECT_EQ(rb.get_rb_bits(), AudioRBResampler::MAX_RB_BITS);
	EXPECT_EQ(rb.setup(2, 44100, 48000, 500, 0), OK);
	// Too many frames at once are refused whole.
	rb.write(32768);
	EXPECT_EQ(rb.get_writer_space(), 32767);
	EXPECT_EQ(errors.reports.back().error, "Condition \"p_frames >= rb_len\" is true.");
	rb.clear();
	EXPECT_EQ(rb.get_ready_frame_count(), 0);
}

TEST(AudioRBResamplerTest, EqualRatesReproduceTheInputFromFrameOne) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(2, 48000, 48000, 500, 0), OK);
	push_frames(rb, 300, 2, [](int i, int c) { return float(i) + (c ? 0.5f : 0.0f); });
	EXPECT_EQ(rb.get_ready_frame_count(), 300);
	std::vector<AudioFrame> out(100);
	ASSERT_TRUE(rb.mix(out.data(), 100));
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(out[i].left, float(i + 1));
		EXPECT_EQ(out[i].right, float(i + 1) + 0.5f);
	}
	ASSERT_TRUE(rb.mix(out.data(), 100)); // continuous across calls
	EXPECT_EQ(out[0].left, 101.0f);
}

TEST(AudioRBResamplerTest, FoldDownAndUnderrunFade) {
	struct Case {
		int channels;
		float left;
	};
	const Case cases[] = {
	    {1, 1.0f},
	    {4, 1.5f},
	    {6, float(1.0 + 1.0 / 1.4142135623730951 + 0.5)},
	    {8, float(1.0 + 2.0 / 1.4142135623730951 + 0.5)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.channels);
		AudioRBResampler rb;
		ASSERT_EQ(rb.setup(c.channels, 48000, 48000, 500, 0), OK);
		push_frames(rb, 41, c.channels, [](int, int) { return 1.0f; });
		std::vector<AudioFrame> out(100, AudioFrame(9, 9));
		ASSERT_TRUE(rb.mix(out.data(), 100));
		// 41 ready of 100: the first 41 fade from full to 1/41 (ring frame 0
		// is never output, so the last one reads an empty slot), then silence.
		EXPECT_FLOAT_EQ(out[0].left, c.left);
		EXPECT_FLOAT_EQ(out[0].right, c.left);
		EXPECT_FLOAT_EQ(out[39].left, c.left * 2.0f / 41.0f);
		for (int i = 41; i < 100; i++) {
			EXPECT_EQ(out[i].left, 0.0f);
		}
	}
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(2, 44100, 48000, 500, 0), OK);
	push_frames(rb, 441, 2, [](int i, int) { return float(i); });
	// step = 44100 * 8192 / 48000 = 7526 in fixed point
	EXPECT_EQ(rb.get_ready_frame_count(), int(441u * 8192u / 7526u));
}

} // namespace test_audio_effects_capture_limiter
