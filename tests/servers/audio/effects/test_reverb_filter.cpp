#include "servers/audio/effects/reverb_filter.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_reverb_filter {

std::vector<float> ramp(int p_frames) {
	std::vector<float> v(static_cast<size_t>(p_frames));
	for (int i = 0; i < p_frames; i++) {
		v[size_t(i)] = std::sin(float(i) * 0.05f);
	}
	return v;
}

// The wet output of a unit impulse at frame 0, over p_frames frames fed in
// whole blocks.
std::vector<float> impulse_response(ReverbProcessor &r_reverb, int p_frames) {
	r_reverb.set_wet(1.0f);
	r_reverb.set_dry(0.0f);
	const int block = ReverbProcessor::INPUT_BUFFER_MAX_SIZE;
	std::vector<float> in(size_t(p_frames + block), 0.0f);
	in[0] = 1.0f;
	std::vector<float> out(in.size(), 0.0f);
	for (int done = 0; done < p_frames; done += block) {
		r_reverb.process(in.data() + done, out.data() + done, block);
	}
	out.resize(size_t(p_frames));
	return out;
}

int first_nonzero(const std::vector<float> &p_samples) {
	for (size_t i = 0; i < p_samples.size(); i++) {
		if (p_samples[i] != 0.0f) {
			return int(i);
		}
	}
	return -1;
}

TEST(ReverbProcessorTest, DefaultsPassTheInputThrough) {
	ReverbProcessor reverb;
	const std::vector<float> in = ramp(512);
	std::vector<float> out(512, 9.0f);
	reverb.process(in.data(), out.data(), 512);
	for (size_t i = 0; i < in.size(); i++) {
		ASSERT_FLOAT_EQ(out[i], in[i]) << i;
	}
}

TEST(ReverbProcessorTest, LongBlocksAreCutToTheInputBlock) {
	ReverbProcessor reverb;
	const std::vector<float> in = ramp(1500);
	std::vector<float> out(1500, 9.0f);
	reverb.process(in.data(), out.data(), 1500);
	EXPECT_FLOAT_EQ(out[1023], in[1023]);
	EXPECT_EQ(out[1024], 9.0f);
	EXPECT_EQ(out[1499], 9.0f);
}

TEST(ReverbProcessorTest, AnImpulseIsSilentUntilTheShortestComb) {
	ReverbProcessor reverb;
	reverb.set_wet(1.0f);
	reverb.set_dry(0.0f);
	std::vector<float> in(1024, 0.0f);
	in[0] = 1.0f;
	std::vector<float> out(1024, 0.0f);
	reverb.process(in.data(), out.data(), 1024);
	const int shortest = reverb.get_comb_size(0);
	EXPECT_EQ(shortest, 1116);
	for (int i = 0; i < 1024 && i < shortest; i++) {
		ASSERT_EQ(out[size_t(i)], 0.0f) << i;
	}
	std::vector<float> next(1024, 0.0f);
	const std::vector<float> silence(1024, 0.0f);
	reverb.process(silence.data(), next.data(), 1024);
	float energy = 0;
	for (float s : next) {
		energy += s * s;
	}
	EXPECT_GT(energy, 0.0f);
}

TEST(ReverbProcessorTest, ParametersStayInTheirRanges) {
	ReverbProcessor reverb;
	const struct {
		float room;
		float feedback;
	} rooms[] = {{-1.0f, 0.7f}, {0.0f, 0.7f}, {0.5f, 0.84f}, {2.0f, 0.98f}};
	for (const auto &r : rooms) {
		reverb.set_room_size(r.room);
		EXPECT_FLOAT_EQ(reverb.get_feedback(), r.feedback) << r.room;
	}
	reverb.set_hpf(2.0f);
	EXPECT_EQ(reverb.get_highpass(), 1.0f);
	// A spread past 1 would let a line run beyond its buffer.
	reverb.set_spread(3.0f);
	EXPECT_EQ(reverb.get_extra_spread(), 1.0f);
	reverb.set_spread(-1.0f);
	EXPECT_EQ(reverb.get_extra_spread(), 0.0f);
}

TEST(ReverbProcessorTest, ANonPositiveMixRateIsRefused) {
	ReverbProcessor reverb;
	reverb.set_wet(1.0f);
	for (const float rate : {0.0f, -48000.0f, NAN}) {
		ErrorCapture capture;
		reverb.set_mix_rate(rate);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(reverb.get_mix_rate(), 44100.0f);
	}
	// Still usable, with finite output.
	reverb.set_damping(0.3f);
	const std::vector<float> in = ramp(256);
	std::vector<float> out(256);
	reverb.process(in.data(), out.data(), 256);
	for (float s : out) {
		ASSERT_TRUE(std::isfinite(s));
	}
}

TEST(ReverbProcessorTest, SpreadLengthensEveryLineByTheBase) {
	ReverbProcessor reverb;
	reverb.set_mix_rate(48000.0f);
	const int base = reverb.get_comb_size(0);
	EXPECT_EQ(base, int(std::lrint(1116 / 44100.0f * 48000.0f)));
	reverb.set_spread_base(0.001f);
	EXPECT_EQ(reverb.get_comb_size(0), base + 48);
}

// At 8000 Hz the shortest comb line is 202 samples and the pre-delay line
// 4001. The pre-delay echo enters the combs that much after the direct path,
// so its first trace in the output is one comb length after it.
TEST(ReverbProcessorTest, ThePreDelayEchoIsHeldWithinItsLine) {
	const struct {
		float msec;
		int echo_delay;
	} cases[] = {{0.0f, 10}, {1.0f, 10}, {5.0f, 40}, {150.0f, 1200}, {500.0f, 4000}, {1000.0f, 4000}};
	for (const auto &c : cases) {
		ReverbProcessor plain;
		ReverbProcessor echoed;
		for (ReverbProcessor *reverb : {&plain, &echoed}) {
			reverb->set_mix_rate(8000.0f);
			reverb->set_predelay_msec(c.msec);
		}
		plain.set_predelay_feedback(0.0f);
		echoed.set_predelay_feedback(0.5f);
		const std::vector<float> a = impulse_response(plain, 6144);
		const std::vector<float> b = impulse_response(echoed, 6144);
		// The direct path is not held back by the pre-delay.
		EXPECT_EQ(first_nonzero(a), 202) << c.msec;
		int first_difference = -1;
		for (size_t i = 0; i < a.size() && first_difference < 0; i++) {
			if (a[i] != b[i]) {
				first_difference = int(i);
			}
		}
		EXPECT_EQ(first_difference, 202 + c.echo_delay) << c.msec;
	}
}

// A spread base of 1 ms adds 8 samples at 8000 Hz to every line; the spread
// says how much of that is in use.
TEST(ReverbProcessorTest, TheSpreadSetsHowMuchOfTheExtraLengthIsUsed) {
	const struct {
		float spread_base;
		float spread;
		int shortest;
	} cases[] = {{0.0f, 1.0f, 202}, {0.001f, 0.0f, 202}, {0.001f, 0.5f, 206}, {0.001f, 1.0f, 210},
	             // A negative base would shorten the lines below their limits: taken as 0.
	             {-0.001f, 0.0f, 202}};
	for (const auto &c : cases) {
		ReverbProcessor reverb;
		reverb.set_mix_rate(8000.0f);
		reverb.set_spread_base(c.spread_base);
		reverb.set_spread(c.spread);
		EXPECT_EQ(first_nonzero(impulse_response(reverb, 1024)), c.shortest) << c.spread_base << " " << c.spread;
	}
}

} // namespace test_reverb_filter
