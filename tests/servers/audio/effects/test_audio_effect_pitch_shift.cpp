#include "servers/audio/effects/audio_effect_pitch_shift.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace test_audio_effect_pitch_shift {

// The radix-2 transform against a plain DFT in double precision, both ways.
TEST(PitchShiftFFTTest, MatchesAPlainTransformBothWays) {
	for (int n : {4, 16, 256}) {
		SCOPED_TRACE(n);
		std::mt19937 rng(static_cast<uint32_t>(n));
		std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
		std::vector<float> buffer(size_t(2 * n));
		for (float &v : buffer) {
			v = dist(rng);
		}
		const std::vector<float> input = buffer;
		for (int sign : {-1, 1}) {
			std::vector<float> work = input;
			PitchShiftProcessor::ComplexFFT(work.data(), n, sign);
			for (int k = 0; k < n; k++) {
				std::complex<double> sum = 0.0;
				for (int t = 0; t < n; t++) {
					const double a = double(sign) * 2.0 * M_PI * double(k) * double(t) / double(n);
					sum += std::complex<double>(input[2 * t], input[2 * t + 1]) * std::complex<double>(cos(a), sin(a));
				}
				EXPECT_NEAR(work[2 * k], sum.real(), 1e-3 * n) << k;
				EXPECT_NEAR(work[2 * k + 1], sum.imag(), 1e-3 * n) << k;
			}
		}
	}
}

static double tone_power(const std::vector<AudioFrame> &p_frames, size_t p_from, double p_hz, double p_rate) {
	std::complex<double> sum = 0.0;
	for (size_t i = p_from; i < p_frames.size(); i++) {
		const double a = -2.0 * M_PI * p_hz * double(i) / p_rate;
		sum += double(p_frames[i].left) * std::complex<double>(cos(a), sin(a));
	}
	return std::abs(sum);
}

static std::vector<AudioFrame> run(const Ref<AudioEffectInstance> &p_instance, const std::vector<AudioFrame> &p_in, int p_block = 512) {
	std::vector<AudioFrame> out(p_in.size(), AudioFrame(7, 7));
	for (size_t at = 0; at < p_in.size(); at += size_t(p_block)) {
		const int n = int(std::min<size_t>(size_t(p_block), p_in.size() - at));
		p_instance->process(p_in.data() + at, out.data() + at, n);
	}
	return out;
}

static std::vector<AudioFrame> sine(int p_frames, double p_hz, double p_rate) {
	std::vector<AudioFrame> v(static_cast<size_t>(p_frames));
	for (int i = 0; i < p_frames; i++) {
		const float s = float(0.5 * sin(2.0 * M_PI * p_hz * double(i) / p_rate));
		v[size_t(i)] = AudioFrame(s, s);
	}
	return v;
}

TEST(AudioEffectPitchShiftTest, OctaveUpMovesAToneToTwiceItsFrequency) {
	audio_test::Harness audio(AudioServer::SPEAKER_MODE_STEREO, 48000);
	Ref<AudioEffectPitchShift> effect = Ref<AudioEffectPitchShift>::instantiate();
	effect->set_pitch_scale(2.0f);
	const std::vector<AudioFrame> out = run(effect->instantiate(), sine(24000, 1000.0, 48000.0));
	for (int i = 0; i < 512; i++) {
		ASSERT_EQ(out[size_t(i)].left, 0.0f) << i; // nothing before the first step
	}
	const double at_2k = tone_power(out, 4096, 2000.0, 48000.0);
	const double at_1k = tone_power(out, 4096, 1000.0, 48000.0);
	EXPECT_GT(at_2k, 20.0 * at_1k);

	// Within the tolerance of 1 the input passes bit-exactly, undelayed.
	effect->set_pitch_scale(1.000005f);
	const std::vector<AudioFrame> in = sine(1000, 440.0, 48000.0);
	const std::vector<AudioFrame> same = run(effect->instantiate(), in);
	for (size_t i = 0; i < in.size(); i++) {
		ASSERT_EQ(same[i].left, in[i].left);
	}
}

// Changing the oversampling under running FIFOs restarts the vocoder: the
// output index would otherwise fall behind what was written.
TEST(AudioEffectPitchShiftTest, OversamplingChangeRestartsTheVocoder) {
	audio_test::Harness audio(AudioServer::SPEAKER_MODE_STEREO, 48000);
	Ref<AudioEffectPitchShift> effect = Ref<AudioEffectPitchShift>::instantiate();
	effect->set_pitch_scale(1.5f);
	Ref<AudioEffectInstance> instance = effect->instantiate();
	const std::vector<AudioFrame> in = sine(8000, 700.0, 48000.0);
	run(instance, in);
	effect->set_oversampling(32); // step 64, latency 1984
	const std::vector<AudioFrame> out = run(instance, in, 100);
	for (int i = 0; i < 64; i++) {
		EXPECT_EQ(out[size_t(i)].left, 0.0f) << i;
	}
	for (const AudioFrame &f : out) {
		ASSERT_TRUE(std::isfinite(f.left));
	}
	EXPECT_GT(tone_power(out, 4096, 1050.0, 48000.0), 10.0 * tone_power(out, 4096, 700.0, 48000.0));

	// A pitch far past the top bin drops every bin but the lowest.
	effect->set_pitch_scale(1e30f);
	const std::vector<AudioFrame> high = run(instance, in);
	for (size_t i = 0; i < high.size(); i++) {
		ASSERT_TRUE(std::isfinite(high[i].left));
		if (i >= 4096) { // past what the earlier frames still hold
			ASSERT_LT(std::fabs(high[i].left), 0.05f) << i;
		}
	}
}

TEST(AudioEffectPitchShiftTest, SettersRefuseValuesOutsideTheirDomain) {
	Ref<AudioEffectPitchShift> effect = Ref<AudioEffectPitchShift>::instantiate();
	ErrorCapture errors;
	effect->set_pitch_scale(0.0f);
	effect->set_pitch_scale(-1.0f);
	effect->set_pitch_scale(NAN);
	effect->set_oversampling(3);
	effect->set_fft_size(AudioEffectPitchShift::FFTSize(5));
	effect->set_fft_size(AudioEffectPitchShift::FFTSize(-1));
	EXPECT_EQ(effect->get_pitch_scale(), 1.0f);
	EXPECT_EQ(effect->get_oversampling(), 4);
	EXPECT_EQ(effect->get_fft_size(), AudioEffectPitchShift::FFT_SIZE_2048);
	ASSERT_EQ(errors.count(), 6u);
	EXPECT_EQ(errors.reports[0].error, "Condition \"!(p_pitch_scale > 0.0)\" is true.");
	EXPECT_EQ(errors.reports[3].error, "Condition \"p_oversampling < 4\" is true.");
	EXPECT_NE(errors.reports[4].error.find("p_fft_size"), std::string::npos);
	effect->set_oversampling(64);
	EXPECT_EQ(effect->get_oversampling(), 64);
	effect->set_fft_size(AudioEffectPitchShift::FFT_SIZE_4096);
	EXPECT_EQ(effect->get_fft_size(), AudioEffectPitchShift::FFT_SIZE_4096);
}

} // namespace test_audio_effect_pitch_shift

#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"

namespace test_audio_effect_pitch_shift {

TEST(AudioEffectSpectrumAnalyzerTest, BandsOfAToneAndQueriesThatLookBack) {
	audio_test::Harness audio;
	Ref<AudioEffectSpectrumAnalyzer> effect = Ref<AudioEffectSpectrumAnalyzer>::instantiate();
	Ref<AudioEffectInstance> keep = effect->instantiate();
	AudioEffectSpectrumAnalyzerInstance *analyzer = Object::cast_to<AudioEffectSpectrumAnalyzerInstance>(keep.ptr());
	EXPECT_EQ(analyzer->get_history_count(), 87); // 2 s of 1024-point blocks at 44100 Hz
	EXPECT_EQ(analyzer->get_magnitude_at(1000, 0, 20000, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX), Vector2());

	const std::vector<AudioFrame> in = sine(2048, 1000.0, 44100.0);
	std::vector<AudioFrame> out(in.size());
	const uint64_t now = 5000000;
	analyzer->process_at(now, in.data(), out.data(), int(in.size()));
	EXPECT_EQ(out[100].left, in[100].left); // transparent
	EXPECT_EQ(analyzer->get_history_pos(), 1);
	EXPECT_EQ(analyzer->get_last_spectrum_usec(), now);

	effect->set_tap_back_pos(0.0f);
	const Vector2 tone = analyzer->get_magnitude_at(now, 900, 1100, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX);
	const Vector2 reversed = analyzer->get_magnitude_at(now, 1100, 900, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX);
	const Vector2 far = analyzer->get_magnitude_at(now, 5000, 8000, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX);
	EXPECT_EQ(tone, reversed);
	EXPECT_GT(tone.x, 0.1f);
	EXPECT_GT(tone.x, 50.0f * far.x);
	const Vector2 average = analyzer->get_magnitude_at(now, 900, 1100, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_AVERAGE);
	EXPECT_LT(average.x, tone.x);

	// Looking back past the newest block reads the older, silent entry; a
	// delay far past the history ends at once.
	effect->set_tap_back_pos(0.03f);
	EXPECT_EQ(analyzer->get_magnitude_at(now, 900, 1100, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX), Vector2());
	effect->set_tap_back_pos(1e30f);
	const Vector2 wrapped = analyzer->get_magnitude_at(now, 900, 1100, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX);
	EXPECT_TRUE(wrapped == tone || wrapped == Vector2()); // one of the ring's entries

	// A zero-frame call still refreshes the time from the current fill.
	analyzer->process_at(now + 10, in.data(), out.data(), 441);
	analyzer->process_at(now + 20, in.data(), out.data(), 0);
	EXPECT_NEAR(double(analyzer->get_last_spectrum_usec()), double(now + 20 - 10000), 1.0);
}

TEST(AudioEffectSpectrumAnalyzerTest, ResourceLengthsAndSizesAreBounded) {
	audio_test::Harness audio;
	Ref<AudioEffectSpectrumAnalyzer> effect = Ref<AudioEffectSpectrumAnalyzer>::instantiate();
	ErrorCapture errors;
	effect->set_fft_size(AudioEffectSpectrumAnalyzer::FFTSize(5));
	EXPECT_EQ(effect->get_fft_size(), AudioEffectSpectrumAnalyzer::FFT_SIZE_1024);
	EXPECT_EQ(errors.count(), 1u);

	effect->set_buffer_length(-5.0f); // no history left: one entry
	Ref<AudioEffectInstance> small = effect->instantiate();
	AudioEffectSpectrumAnalyzerInstance *analyzer = Object::cast_to<AudioEffectSpectrumAnalyzerInstance>(small.ptr());
	EXPECT_EQ(analyzer->get_history_count(), 1);
	const std::vector<AudioFrame> in = sine(4096, 440.0, 44100.0);
	std::vector<AudioFrame> out(in.size());
	analyzer->process_at(1000000, in.data(), out.data(), int(in.size()));
	EXPECT_GT(analyzer->get_magnitude_at(1000000, 0, 30000, AudioEffectSpectrumAnalyzerInstance::MAGNITUDE_MAX).x, 0.0f);

	effect->set_buffer_length(1e9f); // from a file: capped
	Ref<AudioEffectInstance> big = effect->instantiate();
	EXPECT_LE(int64_t(Object::cast_to<AudioEffectSpectrumAnalyzerInstance>(big.ptr())->get_history_count()) * 1024, AudioEffectSpectrumAnalyzerInstance::MAX_HISTORY_FRAMES);
}

} // namespace test_audio_effect_pitch_shift
