#include "core/math/color_oklab.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_color_oklab {

TEST(ColorOklabTest, BlackAndWhiteTakeTheEarlyExits) {
	ColorOklab::HSL black = ColorOklab::srgb_to_okhsl(0, 0, 0);
	EXPECT_EQ(black.h, 0.0f);
	EXPECT_EQ(black.s, 0.0f);
	EXPECT_EQ(black.l, 0.0f);
	EXPECT_NEAR(ColorOklab::srgb_to_okhsl(1, 1, 1).l, 1.0f, 1e-4f);

	for (float h : { 0.0f, 0.4f, 0.9f }) {
		for (float s : { 0.0f, 0.5f, 1.0f, NAN }) {
			ColorOklab::RGB white = ColorOklab::okhsl_to_srgb(h, s, 1.0f);
			EXPECT_EQ(white.r, 1.0f);
			EXPECT_EQ(white.g, 1.0f);
			EXPECT_EQ(white.b, 1.0f);
			ColorOklab::RGB dark = ColorOklab::okhsl_to_srgb(h, s, 0.0f);
			EXPECT_EQ(dark.r, 0.0f);
			EXPECT_EQ(dark.g, 0.0f);
			EXPECT_EQ(dark.b, 0.0f);
		}
	}
}

TEST(ColorOklabTest, GreysHaveNoSaturation) {
	for (float v : { 0.1f, 0.5f, 0.9f }) {
		ColorOklab::HSL hsl = ColorOklab::srgb_to_okhsl(v, v, v);
		// Either a tiny chroma or exactly 0, which leaves h and s undefined.
		if (!std::isnan(hsl.s)) {
			EXPECT_NEAR(hsl.s, 0.0f, 1e-3f);
		}
		EXPECT_GT(hsl.l, 0.0f);
		EXPECT_LT(hsl.l, 1.0f);
	}
}

TEST(ColorOklabTest, RoundTripsInGamutColours) {
	for (float r = 0.05f; r <= 1.0f; r += 0.15f) {
		for (float g = 0.05f; g <= 1.0f; g += 0.15f) {
			for (float b = 0.05f; b <= 1.0f; b += 0.15f) {
				ColorOklab::HSL hsl = ColorOklab::srgb_to_okhsl(r, g, b);
				ColorOklab::RGB back = ColorOklab::okhsl_to_srgb(hsl.h, hsl.s, hsl.l);
				EXPECT_NEAR(back.r, r, 2e-3f);
				EXPECT_NEAR(back.g, g, 2e-3f);
				EXPECT_NEAR(back.b, b, 2e-3f);
				EXPECT_GE(hsl.h, 0.0f);
				EXPECT_LE(hsl.h, 1.0f);
			}
		}
	}
}

TEST(ColorOklabTest, FullSaturationReachesTheGamutEdge) {
	for (float h = 0.0f; h < 1.0f; h += 0.05f) {
		for (float l : { 0.3f, 0.6f, 0.85f }) {
			ColorOklab::RGB c = ColorOklab::okhsl_to_srgb(h, 1.0f, l);
			float lo = std::fmin(c.r, std::fmin(c.g, c.b));
			float hi = std::fmax(c.r, std::fmax(c.g, c.b));
			EXPECT_TRUE(std::fabs(lo) < 0.01f || std::fabs(hi - 1.0f) < 0.01f) << h << " " << l;
		}
	}
}

TEST(ColorOklabTest, TransferIncludesTheBreakpointInTheLinearBranch) {
	EXPECT_EQ(ColorOklab::srgb_transfer_inv(0.04045f), 0.04045f / 12.92f);
	EXPECT_EQ(ColorOklab::srgb_transfer(0.0031308f), 12.92f * 0.0031308f);
	EXPECT_NEAR(ColorOklab::srgb_transfer(ColorOklab::srgb_transfer_inv(0.7f)), 0.7f, 1e-6f);
}

TEST(ColorOklabTest, OkhsvCoversBlackWhiteAndHues) {
	for (float h : { 0.0f, 0.33f, 0.66f }) {
		// Zero value is black, not 0 / 0.
		ColorOklab::RGB black = ColorOklab::okhsv_to_srgb(h, 0.7f, 0.0f);
		EXPECT_EQ(black.r, 0.0f);
		EXPECT_EQ(black.g, 0.0f);
		EXPECT_EQ(black.b, 0.0f);
		ColorOklab::RGB white = ColorOklab::okhsv_to_srgb(h, 0.0f, 1.0f);
		EXPECT_NEAR(white.r, 1.0f, 1e-3f);
		EXPECT_NEAR(white.g, 1.0f, 1e-3f);
		EXPECT_NEAR(white.b, 1.0f, 1e-3f);
	}
	// Full saturation and value of hue 0 is a red-dominant colour at the edge.
	ColorOklab::RGB red = ColorOklab::okhsv_to_srgb(0.08f, 1.0f, 1.0f);
	EXPECT_NEAR(std::fmax(red.r, std::fmax(red.g, red.b)), 1.0f, 0.02f);
	EXPECT_GT(red.r, red.b);
}

} // namespace test_color_oklab
