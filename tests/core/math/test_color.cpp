#include "core/math/color.h"
#include "core/math/color_names.h"
#include "core/string/ustring.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace test_color {

void expect_color_near(const Color &p_actual, const Color &p_expected, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(p_actual[i], p_expected[i], p_tolerance) << "channel " << i;
	}
}

TEST(ColorTest, LayoutIsFourFloatsWithOpaqueBlackDefault) {
	static_assert(sizeof(Color) == 4 * sizeof(float));
	Color c;
	EXPECT_EQ(c, Color(0, 0, 0, 1));
	EXPECT_FALSE(bool(c));
	EXPECT_TRUE(bool(Color(0, 0, 0, 0)));
	EXPECT_EQ(Color(Color(1, 2, 3, 4), 0.5f), Color(1, 2, 3, 0.5f));
	c[3] = 0.25f;
	EXPECT_EQ(c.a, 0.25f);
	EXPECT_EQ(Color(0.1f, 0.2f, 0.3f), Color(0.1f, 0.2f, 0.3f, 1.0f));
}

TEST(ColorTest, PacksEveryChannelOrder) {
	struct Case {
		Color color;
		uint32_t rgba32, argb32, abgr32;
		uint64_t rgba64, argb64, abgr64;
	};
	const Case cases[] = {
		{ Color(1, 0.5f, 0.25f, 1), 0xFF8040FF, 0xFFFF8040, 0xFF4080FF, 0xFFFF80004000FFFFULL, 0xFFFFFFFF80004000ULL, 0xFFFF40008000FFFFULL },
		{ Color(1, 1, 1, 1), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, UINT64_MAX, UINT64_MAX, UINT64_MAX },
		{ Color(1, 0, 0, 0.5f), 0xFF000080, 0x80FF0000, 0x800000FF, 0xFFFF000000008000ULL, 0x8000FFFF00000000ULL, 0x800000000000FFFFULL },
		{ Color(-0.001f, 1.001f, 0, 0), 0x00FF0000, 0x0000FF00, 0x0000FF00, 0x0000FFFF00000000ULL, 0x00000000FFFF0000ULL, 0x00000000FFFF0000ULL },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.color.to_rgba32(), c.rgba32);
		EXPECT_EQ(c.color.to_argb32(), c.argb32);
		EXPECT_EQ(c.color.to_abgr32(), c.abgr32);
		EXPECT_EQ(c.color.to_rgba64(), c.rgba64);
		EXPECT_EQ(c.color.to_argb64(), c.argb64);
		EXPECT_EQ(c.color.to_abgr64(), c.abgr64);
	}
}

TEST(ColorTest, PackingRoundsHalvesUpAndClampsOutOfRangeChannels) {
	// The single-precision value nearest 0.5/255 gives the product 0.5 exactly.
	float half_step = 0.5f / 255.0f;
	ASSERT_EQ(half_step * 255.0f, 0.5f);
	EXPECT_EQ(Color(half_step, 0, 0, 0).to_rgba32(), 0x01000000u);
	EXPECT_EQ(Color(0.5f, 0.25f, 0, 0).to_rgba64() >> 32, (32768ULL << 16) | 16384ULL);

	// Out-of-range and NaN channels stay inside their own field.
	EXPECT_EQ(Color(2.0f, -1.0f, NAN, 0.5f).to_rgba32(), 0xFF000080u);
	EXPECT_EQ(Color(NAN, 1e30f, -INFINITY, INFINITY).to_argb32(), 0xFF00FF00u);
	EXPECT_EQ(Color(300.0f, 0, 0, -3.0f).to_rgba64(), 0xFFFF000000000000ULL);
}

TEST(ColorTest, HexRoundTripsEvery32BitPattern) {
	EXPECT_EQ(Color::hex(0xFF000080), Color(1, 0, 0, 128 / 255.0f));
	EXPECT_EQ(Color::hex(0), Color(0, 0, 0, 0));
	for (uint32_t v = 0; v < 256; v++) {
		// True division, not a reciprocal multiply.
		EXPECT_EQ(Color::hex(v).a, float(v) / 255.0f);
	}
	for (uint64_t v = 0; v <= 0xFFFFFFFFULL; v += 0x10101) {
		ASSERT_EQ(Color::hex(uint32_t(v)).to_rgba32(), uint32_t(v));
	}
	EXPECT_EQ(Color::hex64(0xffff00000000ffffULL), Color(1, 0, 0, 1));
}

TEST(ColorTest, IntegerConstructors) {
	EXPECT_EQ(Color::from_rgba8(255, 0, 51), Color(1, 0, 0.2f, 1));
	EXPECT_EQ(Color::from_rgba8(510, -255, 0, 0), Color(2, -1, 0, 0)); // No range check.
	// Exponent field 15 and mantissas 256: m = 2^-9.
	uint32_t rgbe = (15u << 27) | (256u << 18) | (256u << 9) | 256u;
	EXPECT_EQ(Color::from_rgbe9995(rgbe), Color(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(Color::from_rgbe9995(0), Color(0, 0, 0, 1));
	EXPECT_EQ(Color::from_rgbe9995(0xFFFFFFFFu), Color(511.0f * 128.0f, 511.0f * 128.0f, 511.0f * 128.0f, 1));
}

TEST(ColorTest, EightBitChannels) {
	struct Case {
		float channel;
		int32_t r8;
	};
	const Case reads[] = { { 0.5f, 128 }, { 1.2f, 255 }, { -0.1f, 0 }, { NAN, 0 }, { 1.0f, 255 }, { 0.0f, 0 } };
	for (const Case &c : reads) {
		EXPECT_EQ(Color(c.channel, 0, 0).get_r8(), c.r8) << c.channel;
	}
	Color c;
	c.set_r8(300);
	EXPECT_EQ(c.r, 1.0f);
	c.set_g8(-5);
	EXPECT_EQ(c.g, 0.0f);
	c.set_b8(127);
	EXPECT_EQ(c.b, 127 / 255.0f);
	c.set_a8(0);
	EXPECT_EQ(c.a, 0.0f);
	EXPECT_EQ(c.get_b8(), 127);
}

TEST(ColorTest, HsvReadsAndConstruction) {
	Color red(1, 0, 0);
	EXPECT_EQ(red.get_h(), 0.0f);
	EXPECT_EQ(red.get_s(), 1.0f);
	EXPECT_EQ(red.get_v(), 1.0f);
	Color black(0, 0, 0);
	EXPECT_EQ(black.get_s(), 0.0f);
	EXPECT_EQ(black.get_h(), 0.0f);
	EXPECT_NEAR(Color(0, 0, 1).get_h(), 4.0f / 6.0f, 1e-6f);
	EXPECT_NEAR(Color(1, 0, 1).get_h(), 5.0f / 6.0f, 1e-6f); // Negative raw hue wraps.

	EXPECT_EQ(Color::from_hsv(1.0f, 1, 1, 1), red); // fmod(6, 6) = 0.
	struct Case {
		float h;
		Color expected;
	};
	const Case sectors[] = {
		{ 0.0f, Color(1, 0, 0) },
		{ 1.0f / 6.0f, Color(1, 1, 0) },
		{ 2.0f / 6.0f, Color(0, 1, 0) },
		{ 3.0f / 6.0f, Color(0, 1, 1) },
		{ 4.0f / 6.0f, Color(0, 0, 1) },
		{ 5.0f / 6.0f, Color(1, 0, 1) },
		{ -1.0f / 6.0f, Color(1, 0, 1) }, // Negative sectors take the last case.
	};
	for (const Case &c : sectors) {
		expect_color_near(Color::from_hsv(c.h, 1, 1, 1), c.expected);
	}
	EXPECT_EQ(Color::from_hsv(0.3f, 0, 0.4f, 0.5f), Color(0.4f, 0.4f, 0.4f, 0.5f));
	// A NaN or infinite hue must not convert an unrepresentable sector.
	Color bad = Color::from_hsv(NAN, 1, 1, 1);
	EXPECT_EQ(bad.r, 1.0f);
	Color inf = Color::from_hsv(INFINITY, 1, 1, 1);
	EXPECT_EQ(inf.r, 1.0f);
}

TEST(ColorTest, HsvMemberWrites) {
	Color c(1, 0, 0, 1);
	c.set_h(0.5f);
	expect_color_near(c, Color(0, 1, 1, 1));

	c = Color(1, 0, 0, 1);
	c.set_s(0);
	EXPECT_EQ(c, Color(1, 1, 1, 1));

	c = Color(1, 0, 0, 1);
	c.set_v(0.5f);
	EXPECT_EQ(c, Color(0.5f, 0, 0, 1));

	Color grey(0.3f, 0.3f, 0.3f, 0.7f);
	c = grey;
	c.set_h(0.25f);
	EXPECT_EQ(c, grey);
	c.set_v(0.9f);
	EXPECT_EQ(c, Color(0.9f, 0.9f, 0.9f, 0.7f));
	c = Color(0, 0, 0, 1);
	c.set_s(1);
	EXPECT_EQ(c, Color(0, 0, 0, 1));
}

TEST(ColorTest, OkHslMembers) {
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_l(), 0.0f);
	EXPECT_NEAR(Color(1, 1, 1).get_ok_hsl_l(), 1.0f, 1e-4f);
	EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).get_ok_hsl_s(), 0.0f, 1e-3f);
	for (float h : { 0.0f, 0.3f, 0.77f }) {
		EXPECT_EQ(Color::from_ok_hsl(h, 0.6f, 1, 1), Color(1, 1, 1, 1));
		EXPECT_EQ(Color::from_ok_hsl(h, 0.6f, 0, 1), Color(0, 0, 0, 1));
	}
	// Results are clamped, alpha included.
	Color vivid = Color::from_ok_hsl(0.1f, 1.0f, 0.6f, 2.0f);
	for (int i = 0; i < 4; i++) {
		EXPECT_GE(vivid[i], 0.0f);
		EXPECT_LE(vivid[i], 1.0f);
	}
	EXPECT_EQ(vivid.a, 1.0f);

	Color c(0.8f, 0.3f, 0.2f, 0.4f);
	float h = c.get_ok_hsl_h(), s = c.get_ok_hsl_s(), l = c.get_ok_hsl_l();
	Color back = Color::from_ok_hsl(h, s, l, c.a);
	expect_color_near(back, c, 2e-3f);
	c.set_ok_hsl_l(l);
	expect_color_near(c, back, 1e-6f);
}

TEST(ColorTest, ChannelOperations) {
	Color c(0.2f, 0.4f, 0.6f, 1);
	expect_color_near(-c, Color(0.8f, 0.6f, 0.4f, 0));
	expect_color_near(c.inverted(), Color(0.8f, 0.6f, 0.4f, 1));
	EXPECT_EQ(Color(0, 0, 0, 0).lerp(Color(1, 1, 1, 1), 2), Color(2, 2, 2, 2));
	EXPECT_EQ(Color(0, 0, 0, 0).lerp(Color(1, 1, 1, 1), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
	expect_color_near(c.lightened(1), Color(1, 1, 1, 1));
	expect_color_near(c.darkened(1), Color(0, 0, 0, 1));
	expect_color_near(c.darkened(-1), Color(0.4f, 0.8f, 1.2f, 1));
	EXPECT_EQ(Color(2, -1, 0.5f, 3).clamp(), Color(1, 0, 0.5f, 1));
	EXPECT_EQ(c * 2, Color(0.4f, 0.8f, 1.2f, 2));
	EXPECT_EQ(2 * c, c * 2);

	Color inf = Color(1, 1, 1, 1) / 0.0f;
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(std::isinf(inf[i]));
	}
	EXPECT_NEAR(Color(1, 1, 1).get_luminance(), 1.0f, 1e-6f);
	EXPECT_EQ(Color(0, 1, 0).get_luminance(), 0.7152f);
}

TEST(ColorTest, AlphaBlending) {
	Color under(0.3f, 0.6f, 0.9f, 0.4f);
	EXPECT_EQ(under.blend(Color(0.1f, 0.2f, 0.3f, 1)), Color(0.1f, 0.2f, 0.3f, 1));
	expect_color_near(under.blend(Color(1, 1, 1, 0)), under);
	EXPECT_EQ(Color(0, 0, 0, 0).blend(Color(0, 0, 0, 0)), Color(0, 0, 0, 0));
	EXPECT_EQ(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f)), Color(0.5f, 0, 0.5f, 1));
}

TEST(ColorTest, SrgbTransfer) {
	Color c(0.5f, 0.0f, 2.0f, 0.3f);
	Color lin = c.srgb_to_linear();
	EXPECT_NEAR(lin.r, 0.214f, 1e-3f);
	EXPECT_EQ(lin.g, 0.0f);
	EXPECT_EQ(lin.a, 0.3f);
	Color back = lin.linear_to_srgb();
	EXPECT_NEAR(back.r, 0.5f, 1e-6f);
	EXPECT_EQ(back.g, 0.0f);
	EXPECT_NEAR(Color(2, 0, 0).linear_to_srgb().r, 1.353f, 1e-3f);
	// The breakpoints themselves take the power branch.
	EXPECT_NE(Color(0.04045f, 0, 0).srgb_to_linear().r, 0.04045f * 0.07739938f);
	EXPECT_NE(Color(0.0031308f, 0, 0).linear_to_srgb().r, 0.0031308f * 12.92f);
	EXPECT_TRUE(std::isnan(Color(NAN, 0, 0).srgb_to_linear().r));
}

TEST(ColorTest, Comparisons) {
	Color a(0.1f, 0.2f, 0.3f);
	Color b = a;
	b.g = std::nextafter(b.g, 1.0f);
	EXPECT_NE(a, b);
	EXPECT_TRUE(a.is_equal_approx(b));
	EXPECT_FALSE(a.is_equal_approx(Color(0.1f, 0.2f, 0.31f)));
	EXPECT_EQ(Color(0.0f, 0, 0), Color(-0.0f, 0, 0));

	Color n(NAN, 0, 0);
	EXPECT_NE(n, n);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_TRUE(Color(0.0f, 0, 0).is_same(Color(-0.0f, 0, 0)));
}

TEST(ColorTest, NamedTableHoldsTheListedColours) {
	EXPECT_STREQ(ColorNames::table[0].name, "ALICE_BLUE");
	EXPECT_STREQ(ColorNames::table[ColorNames::COUNT - 1].name, "YELLOW_GREEN");
	struct Case {
		const char *name;
		uint32_t rgba;
	};
	const Case cases[] = {
		{ "GRAY", 0xbebebeff }, { "WEB_GRAY", 0x808080ff }, { "GREEN", 0x00ff00ff }, { "WEB_GREEN", 0x008000ff },
		{ "MAROON", 0xb03060ff }, { "WEB_MAROON", 0x800000ff }, { "PURPLE", 0xa020f0ff }, { "WEB_PURPLE", 0x800080ff },
		{ "TRANSPARENT", 0xffffff00 }, { "REBECCA_PURPLE", 0x663399ff }, { "DARK_SEA_GREEN", 0x8fbc8fff },
	};
	for (const Case &c : cases) {
		bool found = false;
		for (int i = 0; i < ColorNames::COUNT; i++) {
			if (strcmp(ColorNames::table[i].name, c.name) == 0) {
				EXPECT_EQ(ColorNames::table[i].color, Color::hex(c.rgba)) << c.name;
				found = true;
			}
		}
		EXPECT_TRUE(found) << c.name;
	}
	// Names are unique, channels exact multiples of 1/255.
	for (int i = 0; i < ColorNames::COUNT; i++) {
		for (int j = 0; j < i; j++) {
			EXPECT_NE(strcmp(ColorNames::table[j].name, ColorNames::table[i].name), 0) << ColorNames::table[i].name;
		}
		const Color &c = ColorNames::table[i].color;
		EXPECT_EQ(Color::hex(c.to_rgba32()), c) << ColorNames::table[i].name;
	}
}

} // namespace test_color

namespace test_color {

TEST(ColorTest, HtmlCodesRead) {
	struct Case {
		const char *code;
		Color expected;
	};
	const Case cases[] = {
		{ "#FFF", Color(1, 1, 1, 1) },
		{ "fff", Color(1, 1, 1, 1) },
		{ "#ff000080", Color(1, 0, 0, 128 / 255.0f) },
		{ "ABCDEF", Color(0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 1) },
		{ "#1234", Color(1 / 15.0f, 2 / 15.0f, 3 / 15.0f, 4 / 15.0f) },
		{ "", Color() },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(Color::html(c.code), c.expected) << c.code;
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST(ColorTest, HtmlCodeErrors) {
	struct Case {
		const char *code;
		const char *error;
	};
	const Case cases[] = {
		{ "#", "Method/function failed. Returning: Color()" },
		{ "#12345", "Method/function failed. Returning: Color()" },
		{ "#1g0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "00g000", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "#00z", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "000000-1", "Condition \"a < 0.0f\" is true. Returning: Color()" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(Color::html(c.code), Color()) << c.code;
		ASSERT_EQ(capture.count(), 1u) << c.code;
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, std::string("Invalid color code: ") + c.code + ".");
	}

	EXPECT_FALSE(Color::html_is_valid("#1g0000"));
	EXPECT_TRUE(Color::html_is_valid("ABCDEF"));
	EXPECT_TRUE(Color::html_is_valid("#abcd"));
	EXPECT_FALSE(Color::html_is_valid(""));
	EXPECT_FALSE(Color::html_is_valid("#"));
	EXPECT_FALSE(Color::html_is_valid("#12345"));
	EXPECT_FALSE(Color::html_is_valid("red"));
}

TEST(ColorTest, HtmlCodesWritten) {
	EXPECT_EQ(Color(1, 0.5f, 0, 1).to_html(true), "ff8000ff");
	EXPECT_EQ(Color(2, -1, NAN, 1).to_html(false), "ff0000");
	EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f).to_html(), "336699cc");
	for (uint32_t v : { 0x00000000u, 0x12345678u, 0xfedcba98u, 0xffffffffu }) {
		Color c = Color::hex(v);
		EXPECT_EQ(Color::html(c.to_html()), c);
	}
}

} // namespace test_color

namespace test_color {

TEST(ColorTest, NamesAreLookedUpLoosely) {
	struct Case {
		const char *name;
		int index;
	};
	const Case cases[] = {
		{ "Alice Blue", 0 },
		{ "alice-blue", 0 },
		{ "aliceblue", 0 },
		{ "ALICE_BLUE", 0 },
		{ "dark sea-green", 33 },
		{ "Dark.Sea_Green", 33 },
		{ "grey", -1 }, // Only the form GRAY exists.
		{ "Rebecca's Purple", -1 }, // The apostrophe goes, the extra S stays.
		{ "", -1 },
		{ "yellow green", 145 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Color::named_color_index(c.name), c.index) << c.name;
	}
	EXPECT_EQ(Color::named_color_index(String::utf8("ßlue")), -1);
	EXPECT_STREQ(ColorNames::table[33].name, "DARK_SEA_GREEN");
}

TEST(ColorTest, NamedColoursAndTheirReports) {
	EXPECT_EQ(Color::named("red"), Color(1, 0, 0, 1));
	{
		ErrorCapture capture;
		EXPECT_EQ(Color::named("nonsense"), Color());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Color()");
		EXPECT_EQ(capture.reports[0].message, "Invalid color name: nonsense.");
	}
	{
		ErrorCapture capture;
		Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
		EXPECT_EQ(Color::named("nonsense", fallback), fallback);
		EXPECT_EQ(Color::from_string("nonsense", fallback), fallback);
		EXPECT_EQ(Color::from_string("#f00", fallback), Color(1, 0, 0, 1));
		EXPECT_EQ(Color::from_string("Web Purple", fallback), Color::hex(0x800080ff));
		EXPECT_EQ(capture.count(), 0u);
	}

	EXPECT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(Color::get_named_color_name(145), "YELLOW_GREEN");
	EXPECT_EQ(Color::get_named_color(114), Color::hex(0xff0000ff)); // RED
	for (int bad : { -1, 146 }) {
		ErrorCapture capture;
		EXPECT_TRUE(Color::get_named_color_name(bad).is_empty());
		EXPECT_EQ(Color::get_named_color(bad), Color());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_NE(capture.reports[0].error.find("p_idx"), std::string::npos);
		EXPECT_NE(capture.reports[0].error.find("get_named_color_count()"), std::string::npos);
	}
}

TEST(ColorTest, TextForm) {
	struct Case {
		Color color;
		const char *text;
	};
	const Case cases[] = {
		{ Color(1, 0, 0, 1), "(1.0, 0.0, 0.0, 1.0)" },
		{ Color(0.5f, 0.25f, 0.125f, 1), "(0.5, 0.25, 0.125, 1.0)" },
		{ Color(1.0f / 3.0f, 0.123456f, -0.0f, 2), "(0.3333, 0.1235, -0.0, 2.0)" },
		{ Color(NAN, INFINITY, -INFINITY, 0), "(nan, inf, -inf, 0.0)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.color), c.text);
	}
}

} // namespace test_color
