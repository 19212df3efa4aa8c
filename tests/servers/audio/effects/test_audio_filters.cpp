#include "servers/audio/effects/audio_effect_amplify.h"
#include "servers/audio/effects/audio_effect_eq.h"
#include "servers/audio/effects/audio_effect_filter.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace test_audio_filters {

using audio_test::Harness;

static std::vector<AudioFrame> test_input(int p_frames, double p_rate) {
	std::vector<AudioFrame> in(p_frames);
	for (int i = 0; i < p_frames; i++) {
		const double v = 0.4 * std::sin(2 * M_PI * 110.0 * i / p_rate) + 0.3 * std::sin(2 * M_PI * 2500.0 * i / p_rate) + 0.2 * std::sin(2 * M_PI * 9000.0 * i / p_rate) + (i > 300 ? 0.05 : 0.0);
		in[i] = AudioFrame(float(v), float(v));
	}
	return in;
}

// Runs an instance over the test input in 512-frame blocks.
static std::vector<float> run_left(const Ref<AudioEffectInstance> &p_instance, int p_frames, double p_rate) {
	const std::vector<AudioFrame> in = test_input(p_frames, p_rate);
	std::vector<AudioFrame> out(p_frames);
	for (int at = 0; at < p_frames; at += 512) {
		const int n = std::min(512, p_frames - at);
		p_instance->process(in.data() + at, out.data() + at, n);
	}
	std::vector<float> left;
	for (const AudioFrame &f : out) {
		EXPECT_EQ(f.left, f.right);
		left.push_back(f.left);
	}
	return left;
}

template <typename T>
Ref<AudioEffect> make() {
	return Ref<AudioEffect>(memnew(T));
}

// Each filter effect against cookbook biquads computed by python3 in double
// precision, over 2048 frames of tones and a step.
TEST(AudioFilterEffectTest, FilterEffectsMatchCookbookBiquadsFromPython) {
	struct Case {
		const char *mode;
		Ref<AudioEffect> (*make)();
		float cutoff, resonance, gain;
		AudioEffectFilter::FilterDB db;
	};
	const Case cases[] = {
	    {"low_pass", &make<AudioEffectLowPassFilter>, 2000, 0.5f, 1, AudioEffectFilter::FILTER_6DB},
	    {"low_pass", &make<AudioEffectLowPassFilter>, 800, 2.0f, 1, AudioEffectFilter::FILTER_24DB},
	    {"high_pass", &make<AudioEffectHighPassFilter>, 1500, 0.7f, 1, AudioEffectFilter::FILTER_12DB},
	    {"band_pass", &make<AudioEffectBandPassFilter>, 2500, 0.5f, 1, AudioEffectFilter::FILTER_6DB},
	    {"notch", &make<AudioEffectNotchFilter>, 2500, 0.5f, 1, AudioEffectFilter::FILTER_18DB},
	    {"band_limit", &make<AudioEffectBandLimitFilter>, 4000, 500, 1, AudioEffectFilter::FILTER_6DB},
	    {"low_shelf", &make<AudioEffectLowShelfFilter>, 500, 0.5f, 3.0f, AudioEffectFilter::FILTER_6DB},
	    {"high_shelf", &make<AudioEffectHighShelfFilter>, 3000, 1.0f, 0.25f, AudioEffectFilter::FILTER_12DB},
	    {"low_pass", &make<AudioEffectLowPassFilter>, 20000, 0.5f, 1, AudioEffectFilter::FILTER_6DB},
	};
	Harness h;
	const int frames = 2048;
	std::string input;
	std::vector<std::vector<float>> ours;
	for (const Case &c : cases) {
		Ref<AudioEffect> effect = c.make();
		AudioEffectFilter *filter = Object::cast_to<AudioEffectFilter>(effect.ptr());
		filter->set_cutoff(c.cutoff);
		filter->set_resonance(c.resonance);
		filter->set_gain(c.gain);
		filter->set_db(c.db);
		ours.push_back(run_left(effect->instantiate(), frames, 44100.0));
		std::ostringstream line;
		line << "biquad " << c.mode << " " << c.cutoff << " " << c.resonance << " " << c.gain << " " << int(c.db) + 1 << " 44100 " << frames << "\n";
		input += line.str();
	}
	std::istringstream lines(audio_test::run_model("filter_model.py", input));
	for (size_t n = 0; n < std::size(cases); n++) {
		SCOPED_TRACE(std::string(cases[n].mode) + " " + std::to_string(cases[n].cutoff) + " db " + std::to_string(int(cases[n].db)));
		std::string line;
		std::getline(lines, line);
		const std::vector<double> expected = audio_test::parse_numbers<double>(line);
		ASSERT_EQ(expected.size(), size_t(frames)) << "the model did not run";
		double worst = 0;
		for (int i = 0; i < frames; i++) {
			const double diff = std::fabs(double(ours[n][i]) - expected[i]);
			worst = std::isnan(diff) ? INFINITY : std::max(worst, diff);
		}
		EXPECT_LT(worst, 2e-4);
	}
}

// The mix step's high shelf and the shelf effects share the coefficient
// formulas: the gain at DC and at Nyquist against python3.
TEST(AudioFilterEffectTest, HighShelfGainAtDcAndNyquistMatchesPython) {
	struct Case {
		float cutoff, gain;
	};
	const Case cases[] = {{3000, 0.25f}, {8000, 0.5f}, {1000, 2.0f}};
	std::string input;
	for (const Case &c : cases) {
		input += "response high_shelf " + std::to_string(c.cutoff) + " 1 " + std::to_string(c.gain) + " 44100\n";
	}
	std::istringstream lines(audio_test::run_model("filter_model.py", input));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cutoff);
		AudioBiquadFilter filter;
		filter.set_mode(AudioBiquadFilter::MODE_HIGH_SHELF);
		filter.set_cutoff(c.cutoff);
		filter.set_resonance(1.0f);
		filter.set_gain(c.gain);
		filter.set_sampling_rate(44100.0f);
		AudioBiquadFilter::Coeffs k;
		filter.compute_coefficients(&k);
		const double dc = (k.b0 + k.b1 + k.b2) / (1.0 - k.a1 - k.a2);
		const double nyquist = (k.b0 - k.b1 + k.b2) / (1.0 + k.a1 - k.a2);
		std::string line;
		std::getline(lines, line);
		const std::vector<double> expected = audio_test::parse_numbers<double>(line);
		ASSERT_EQ(expected.size(), 2u);
		EXPECT_NEAR(std::fabs(dc), expected[0], 1e-9);
		EXPECT_NEAR(std::fabs(nyquist), expected[1], 1e-9);
	}
}

// The cutoff is limited to half the rate plus 512 Hz, truncated.
TEST(AudioFilterEffectTest, CutoffAboveTheLimitFiltersAtTheLimit) {
	AudioBiquadFilter above;
	above.set_cutoff(30000.0f);
	AudioBiquadFilter at_limit;
	at_limit.set_cutoff(22562.0f);
	AudioBiquadFilter below;
	below.set_cutoff(22561.0f);
	AudioBiquadFilter::Coeffs a, b, c;
	above.compute_coefficients(&a);
	at_limit.compute_coefficients(&b);
	below.compute_coefficients(&c);
	EXPECT_EQ(a.b0, b.b0);
	EXPECT_EQ(a.a1, b.a1);
	EXPECT_NE(a.b0, c.b0);
}

// A slope outside the four choices must not leave the destination stale.
TEST(AudioFilterEffectTest, AnUnknownSlopeOrAnUnbuildableBandPassesTheBlockThrough) {
	Harness h;
	for (int which = 0; which < 2; which++) {
		SCOPED_TRACE(which);
		Ref<AudioEffectFilter> filter = which == 0 ? Ref<AudioEffectFilter>(memnew(AudioEffectLowPassFilter)) : Ref<AudioEffectFilter>(memnew(AudioEffectBandLimitFilter));
		if (which == 0) {
			filter->set_db(AudioEffectFilter::FilterDB(7));
		} else {
			filter->set_resonance(0.0f);
		}
		Ref<AudioEffectInstance> instance = filter->instantiate();
		const std::vector<AudioFrame> in = test_input(64, 44100.0);
		std::vector<AudioFrame> out(64, AudioFrame(9.0f, 9.0f));
		instance->process(in.data(), out.data(), 64);
		for (int i = 0; i < 64; i++) {
			ASSERT_EQ(out[i], in[i]) << i;
		}
	}
}

TEST(AudioEqTest, EqualizersMatchThePythonBandBank) {
	struct Case {
		int preset;
		Ref<AudioEffectEQ> (*make)();
		std::vector<float> gains;
	};
	const Case cases[] = {
	    {0, []() { return Ref<AudioEffectEQ>(memnew(AudioEffectEQ6)); }, {0, 0, 0, 0, 0, 0}},
	    {0, []() { return Ref<AudioEffectEQ>(memnew(AudioEffectEQ6)); }, {6, -12, 0, 3, -3, 24}},
	    {2, []() { return Ref<AudioEffectEQ>(memnew(AudioEffectEQ10)); }, {-6, -6, 0, 0, 6, 6, 0, 0, -60, 0}},
	    {3, []() { return Ref<AudioEffectEQ>(memnew(AudioEffectEQ21)); }, std::vector<float>(21, 1.5f)},
	};
	Harness h;
	const int frames = 1024;
	std::string input;
	std::vector<std::vector<float>> ours;
	for (const Case &c : cases) {
		Ref<AudioEffectEQ> eq = c.make();
		ASSERT_EQ(eq->get_band_count(), int(c.gains.size()));
		for (size_t j = 0; j < c.gains.size(); j++) {
			eq->set_band_gain_db(int(j), c.gains[j]);
		}
		ours.push_back(run_left(eq->instantiate(), frames, 44100.0));
		input += "eq " + std::to_string(c.preset) + " 44100 " + std::to_string(frames);
		for (float g : c.gains) {
			input += " " + std::to_string(g);
		}
		input += "\n";
	}
	std::istringstream lines(audio_test::run_model("filter_model.py", input));
	for (size_t n = 0; n < std::size(cases); n++) {
		SCOPED_TRACE(n);
		std::string line;
		std::getline(lines, line);
		const std::vector<double> expected = audio_test::parse_numbers<double>(line);
		ASSERT_EQ(expected.size(), size_t(frames)) << "the model did not run";
		double worst = 0;
		for (int i = 0; i < frames; i++) {
			const double diff = std::fabs(double(ours[n][i]) - expected[i]);
			worst = std::isnan(diff) ? INFINITY : std::max(worst, diff);
		}
		EXPECT_LT(worst, 5e-4);
	}
}

TEST(AudioEqTest, BandPropertiesAreNamedByFrequencyAndCheckTheirIndex) {
	struct Case {
		Ref<AudioEffectEQ> eq;
		const char *first;
		const char *second;
		const char *last;
	};
	const Case cases[] = {
	    {Ref<AudioEffectEQ>(memnew(AudioEffectEQ6)), "band_db/32_hz", "band_db/100_hz", "band_db/10000_hz"},
	    {Ref<AudioEffectEQ>(memnew(AudioEffectEQ10)), "band_db/31_hz", "band_db/62_hz", "band_db/16000_hz"},
	    {Ref<AudioEffectEQ>(memnew(AudioEffectEQ21)), "band_db/22_hz", "band_db/32_hz", "band_db/22000_hz"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.first);
		List<PropertyInfo> list;
		c.eq->get_property_list(&list);
		std::vector<std::string> bands;
		for (const PropertyInfo &info : list) {
			if (String(info.name).begins_with("band_db/")) {
				bands.push_back(u8(info.name));
				EXPECT_EQ(u8(info.hint_string), "-60,24,0.1");
			}
		}
		ASSERT_EQ(int(bands.size()), c.eq->get_band_count());
		EXPECT_EQ(bands[0], c.first);
		EXPECT_EQ(bands[1], c.second);
		EXPECT_EQ(bands.back(), c.last);
		c.eq->set(c.first, "-4.5");
		EXPECT_EQ(c.eq->get_band_gain_db(0), -4.5f);
		c.eq->set(c.first, Array());
		EXPECT_EQ(c.eq->get_band_gain_db(0), 0.0f);
	}
	Ref<AudioEffectEQ> eq = memnew(AudioEffectEQ6);
	ErrorCapture capture;
	eq->set_band_gain_db(6, 3.0f);
	EXPECT_EQ(eq->get_band_gain_db(-1), 0.0f);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Index p_band = 6 is out of bounds (gain.size() = 6).", "Index p_band = -1 is out of bounds (gain.size() = 6)."}));
}

TEST(AudioAmplifyTest, VolumeGlidesInGainAcrossTheBlockAfterAChange) {
	Ref<AudioEffectAmplify> amplify = memnew(AudioEffectAmplify);
	Ref<AudioEffectInstance> instance = amplify->instantiate();
	std::vector<AudioFrame> in(512, AudioFrame(1.0f, -1.0f));
	std::vector<AudioFrame> out(512);
	instance->process(in.data(), out.data(), 512);
	EXPECT_EQ(out[0], AudioFrame(1.0f, -1.0f));
	EXPECT_EQ(out[511], AudioFrame(1.0f, -1.0f));

	amplify->set_volume_db(-80.0f);
	instance->process(in.data(), out.data(), 512);
	const float b = std::exp(-80.0f * 0.115129255f);
	const float step = (b - 1.0f) / 512.0f;
	EXPECT_EQ(out[0].left, 1.0f);
	EXPECT_NEAR(out[256].left, 1.0f + 256 * step, 1e-5);
	EXPECT_NEAR(out[511].left, 1.0f + 511 * step, 1e-5);
	instance->process(in.data(), out.data(), 512);
	EXPECT_NEAR(out[0].left, 0.0001f, 1e-7);
	EXPECT_NEAR(out[511].right, -0.0001f, 1e-7);

	amplify->set_volume_linear(0.5f);
	EXPECT_NEAR(amplify->get_volume_db(), -6.0206f, 1e-4);
	EXPECT_NEAR(amplify->get_volume_linear(), 0.5f, 1e-6);
	amplify->set_volume_linear(0.0f);
	EXPECT_TRUE(std::isinf(amplify->get_volume_db()));
}

} // namespace test_audio_filters
