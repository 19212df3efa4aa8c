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
	} rooms[] = { { -1.0f, 0.7f }, { 0.0f, 0.7f }, { 0.5f, 0.84f }, { 2.0f, 0.98f } };
	for (const auto &r : rooms) {
		reverb.set_room_size(r.room);
		EXPECT_FLOAT_EQ(reverb.get_feedback(), r.feedback) << r.room;
	}
	reverb.set_highpass(2.0f);
	EXPECT_EQ(reverb.get_highpass(), 1.0f);
	// A spread past 1 would let a line run beyond its buffer.
	reverb.set_extra_spread(3.0f);
	EXPECT_EQ(reverb.get_extra_spread(), 1.0f);
	reverb.set_extra_spread(-1.0f);
	EXPECT_EQ(reverb.get_extra_spread(), 0.0f);
}

TEST(ReverbProcessorTest, ANonPositiveMixRateIsRefused) {
	ReverbProcessor reverb;
	reverb.set_wet(1.0f);
	for (const float rate : { 0.0f, -48000.0f, NAN }) {
		ErrorCapture capture;
		reverb.set_mix_rate(rate);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(reverb.get_mix_rate(), 44100.0f);
	}
	// Still usable, with finite output.
	reverb.set_damp(0.3f);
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
	reverb.set_extra_spread_base(0.001f);
	EXPECT_EQ(reverb.get_comb_size(0), base + 48);
}

} // namespace test_reverb_filter
