#include "core/io/image.h"
#include "tests/core/io/test_image_fixture.h"

#include <cmath>

namespace {

typedef std::vector<uint8_t> Bytes;

TEST(ImageFiltersTest, PremultiplyAlphaScalesLevelZeroColours) {
	struct Case {
		Bytes in;
		Bytes out;
	};
	const Case cases[] = {
		{ { 255, 128, 0, 128 }, { 128, 64, 0, 128 } },
		{ { 200, 10, 255, 255 }, { 200, 10, 255, 255 } },
		{ { 9, 200, 255, 0 }, { 0, 0, 0, 0 } },
		{ { 100, 50, 1, 64 }, { 25, 13, 1, 64 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = make_image(1, 1, Image::FORMAT_RGBA8, c.in);
		img->premultiply_alpha();
		EXPECT_EQ(bytes_of(img), c.out);
	}
	// Mipmap levels and other formats are left alone.
	Bytes level0(16, 255);
	level0[3] = 0;
	Bytes with_mips = level0;
	with_mips.insert(with_mips.end(), { 90, 90, 90, 0 });
	Ref<Image> mipped = make_image(2, 2, Image::FORMAT_RGBA8, with_mips, true);
	mipped->premultiply_alpha();
	Bytes expected = with_mips;
	expected[0] = expected[1] = expected[2] = 0;
	EXPECT_EQ(bytes_of(mipped), expected);
	Ref<Image> rgb = make_image(1, 1, Image::FORMAT_RGB8, { 10, 20, 30 });
	rgb->premultiply_alpha();
	EXPECT_EQ(bytes_of(rgb), (Bytes{ 10, 20, 30 }));
}

TEST(ImageFiltersTest, FixAlphaEdgesCopiesTheNearestOpaqueColour) {
	const Bytes red = { 255, 0, 0, 255 };
	const Bytes green = { 0, 255, 0, 20 };
	const Bytes blue = { 0, 0, 255, 200 };
	const Bytes clear = { 1, 2, 3, 0 };
	auto row_of = [](std::initializer_list<Bytes> p_pixels) {
		Bytes out;
		for (const Bytes &px : p_pixels) {
			out.insert(out.end(), px.begin(), px.end());
		}
		return out;
	};
	struct Case {
		int width, height;
		Bytes in;
		Bytes out;
	};
	const Case cases[] = {
		// Nothing transparent: unchanged.
		{ 2, 1, row_of({ red, green }), row_of({ red, green }) },
		// Four columns away is reached, five is not.
		{ 6, 1, row_of({ red, clear, clear, clear, clear, clear }),
				row_of({ red, { 255, 0, 0, 0 }, { 255, 0, 0, 0 }, { 255, 0, 0, 0 }, { 255, 0, 0, 0 }, clear }) },
		// Nearest wins over a farther one; alpha 19 counts as transparent.
		{ 4, 1, row_of({ red, { 5, 5, 5, 19 }, blue, clear }), row_of({ red, { 255, 0, 0, 19 }, blue, { 0, 0, 255, 0 } }) },
		// Ties: the upper row first, then the left one.
		{ 3, 2, row_of({ clear, blue, clear, red, clear, green }),
				row_of({ { 0, 0, 255, 0 }, blue, { 0, 0, 255, 0 }, red, { 0, 0, 255, 0 }, green }) },
		{ 3, 1, row_of({ green, clear, red }), row_of({ green, { 0, 255, 0, 0 }, red }) },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		Ref<Image> img = make_image(c.width, c.height, Image::FORMAT_RGBA8, c.in);
		img->fix_alpha_edges();
		EXPECT_EQ(bytes_of(img), c.out) << "case " << i;
	}
}

TEST(ImageFiltersTest, SrgbTablesMapColourChannelsOfEveryLevel) {
	struct Case {
		uint8_t value, linear, srgb;
	};
	const Case cases[] = {
		{ 0, 0, 0 }, { 1, 0, 12 }, { 2, 0, 21 }, { 12, 0, 61 }, { 13, 1, 63 },
		{ 64, 13, 137 }, { 128, 55, 187 }, { 200, 147, 229 }, { 254, 252, 254 }, { 255, 255, 255 },
	};
	for (const Case &c : cases) {
		// Two levels of RGB8: both are mapped.
		Ref<Image> lin = make_image(2, 1, Image::FORMAT_RGB8, Bytes(9, c.value), true);
		lin->srgb_to_linear();
		EXPECT_EQ(bytes_of(lin), Bytes(9, c.linear)) << int(c.value);
		Ref<Image> srgb = make_image(1, 1, Image::FORMAT_RGBA8, { c.value, c.value, c.value, 77 });
		srgb->linear_to_srgb();
		EXPECT_EQ(bytes_of(srgb), (Bytes{ c.srgb, c.srgb, c.srgb, 77 })) << int(c.value);
	}

	for (void (Image::*filter)() : { &Image::srgb_to_linear, &Image::linear_to_srgb }) {
		Ref<Image> floats = make_image_of<float>(1, 1, Image::FORMAT_RGBAF, { 0.5f, 0.5f, 0.5f, 1.0f });
		ErrorCapture capture;
		(floats.ptr()->*filter)();
		EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"format != FORMAT_RGB8 && format != FORMAT_RGBA8\" is true." }));
		EXPECT_EQ(components_of<float>(floats), (std::vector<float>{ 0.5f, 0.5f, 0.5f, 1.0f }));
		Ref<Image> empty = Ref<Image>::instantiate();
		(empty.ptr()->*filter)();
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST(ImageFiltersTest, NormalMapToXyKeepsGreenAsLuminanceAndRedAsAlpha) {
	Ref<Image> img = make_image(2, 1, Image::FORMAT_RGBA8, { 10, 20, 30, 40, 255, 0, 7, 9 });
	img->normal_map_to_xy();
	EXPECT_EQ(img->get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(bytes_of(img), (Bytes{ 20, 10, 0, 255 }));

	// A compressed image cannot be converted: it stays as it was.
	Ref<Image> dxt = make_image(4, 4, Image::FORMAT_DXT1, numbered(8));
	ErrorCapture capture;
	dxt->normal_map_to_xy();
	EXPECT_GE(capture.count(), 1u);
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
	EXPECT_EQ(bytes_of(dxt), numbered(8));
}

TEST(ImageFiltersTest, RgbeToSrgbEncodesLinearValues) {
	Ref<Image> hdr = Image::create_empty(2, 1, false, Image::FORMAT_RGBE9995);
	hdr->set_pixel(0, 0, Color(1.0f, 0.5f, 0.0f));
	hdr->set_pixel(1, 0, Color(0.25f, 4.0f, 0.0f));
	Ref<Image> out = hdr->rgbe_to_srgb();
	ASSERT_TRUE(out.is_valid());
	EXPECT_EQ(out->get_format(), Image::FORMAT_RGB8);
	EXPECT_FALSE(out->has_mipmaps());
	// 0.25 -> 0.5371 (136.96, truncated); 4.0 is clamped by the encode.
	EXPECT_EQ(bytes_of(out), (Bytes{ 255, 187, 0, 136, 255, 0 }));
	EXPECT_EQ(hdr->get_format(), Image::FORMAT_RGBE9995);

	Ref<Image> mipped = Image::create_empty(2, 2, true, Image::FORMAT_RGBE9995);
	EXPECT_TRUE(mipped->rgbe_to_srgb()->has_mipmaps());

	ErrorCapture capture;
	EXPECT_TRUE(Ref<Image>::instantiate()->rgbe_to_srgb().is_null());
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(make_image(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 })->rgbe_to_srgb().is_null());
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()" }));
}

TEST(ImageFiltersTest, BumpMapToNormalMapWrapsAtTheEdges) {
	struct Case {
		int width, height;
		std::vector<float> heights;
		float scale;
		Bytes out;
	};
	const Case cases[] = {
		{ 2, 2, { 0.3f, 0.3f, 0.3f, 0.3f }, 1.0f, { 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255 } },
		// Slope along x: the right edge compares with column 0.
		{ 2, 1, { 0.0f, 1.0f }, 1.0f, { 37, 127, 217, 255, 217, 127, 217, 255 } },
		// Slope along y, halved by the scale: normal (0, 0.5, 1) / 1.118.
		{ 1, 2, { 0.0f, 2.0f }, 0.25f, { 127, 184, 241, 255, 127, 70, 241, 255 } },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		Ref<Image> img = make_image_of<float>(c.width, c.height, Image::FORMAT_RF, c.heights);
		img->bump_map_to_normal_map(c.scale);
		EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8) << "case " << i;
		EXPECT_EQ(bytes_of(img), c.out) << "case " << i;
	}

	Ref<Image> mipped = make_image(2, 2, Image::FORMAT_L8, { 9, 9, 9, 9, 9 }, true);
	mipped->bump_map_to_normal_map();
	EXPECT_FALSE(mipped->has_mipmaps());
	EXPECT_EQ(bytes_of(mipped).size(), 16u);

	ErrorCapture capture;
	Ref<Image> dxt = make_image(4, 4, Image::FORMAT_DXT1, numbered(8));
	dxt->bump_map_to_normal_map();
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"is_compressed()\" is true." }));
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
}

TEST(ImageFiltersTest, AdjustBcsScalesContrastsAndSaturates) {
	struct Case {
		float brightness, contrast, saturation;
		Bytes out;
	};
	const Bytes in = { 200, 100, 50, 77, 1, 1, 1, 255 };
	const Case cases[] = {
		{ 0.0f, 1.0f, 1.0f, { 0, 0, 0, 77, 0, 0, 0, 255 } },
		{ 1.0f, 0.0f, 1.0f, { 127, 127, 127, 77, 127, 127, 127, 255 } },
		// Not neutral: the round trip truncates 50 to 49 and the grey 1 to 0.
		{ 1.0f, 1.0f, 1.0f, { 200, 100, 49, 77, 0, 0, 0, 255 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = make_image(2, 1, Image::FORMAT_RGBA8, in);
		img->adjust_bcs(c.brightness, c.contrast, c.saturation);
		EXPECT_EQ(bytes_of(img), c.out) << c.brightness << " " << c.contrast << " " << c.saturation;
	}

	// Every level, in float: c1 = c + 0.25, mean 0.75, c2 = 0.75 + 2 (c1 - 0.75).
	Ref<Image> floats = make_image_of<float>(2, 1, Image::FORMAT_RGBAF, { 0.2f, 0.4f, 0.9f, 0.3f, 0.2f, 0.4f, 0.9f, 0.3f, 0.2f, 0.4f, 0.9f, 0.3f }, true);
	floats->adjust_bcs(2.0f, 0.5f, 2.0f);
	const std::vector<float> got = components_of<float>(floats);
	ASSERT_EQ(got.size(), 12u);
	const float want[4] = { 0.15f, 0.55f, 1.55f, 0.3f };
	for (size_t i = 0; i < got.size(); i++) {
		EXPECT_NEAR(got[i], want[i % 4], 1e-6) << i;
	}
	// Saturation 0 gives the mean grey.
	Ref<Image> grey = make_image_of<float>(1, 1, Image::FORMAT_RGBAF, { 0.2f, 0.4f, 0.9f, 1.0f });
	grey->adjust_bcs(1.0f, 1.0f, 0.0f);
	for (float v : components_of<float>(grey)) {
		EXPECT_NEAR(v, v == 1.0f ? 1.0f : 0.5f, 1e-6);
	}

	ErrorCapture capture;
	Ref<Image> dxt = make_image(4, 4, Image::FORMAT_DXT1, numbered(8));
	dxt->adjust_bcs(0.0f, 0.0f, 0.0f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot adjust_bcs in compressed image formats.");
	EXPECT_EQ(bytes_of(dxt), numbered(8));
}

struct Metrics {
	double max, mean, mean_squared, rms, psnr;
};

void expect_metrics(const Dictionary &p_result, const Metrics &p_want) {
	ASSERT_EQ(p_result.size(), 5);
	const char *keys[] = { "max", "mean", "mean_squared", "root_mean_squared", "peak_snr" };
	const double want[] = { p_want.max, p_want.mean, p_want.mean_squared, p_want.rms, p_want.psnr };
	const Array key_list = p_result.keys();
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(key_list[i], Variant(keys[i]));
		EXPECT_EQ(Variant(p_result[keys[i]]).get_type(), Variant::FLOAT) << keys[i];
		const double got = p_result[keys[i]];
		if (std::isinf(want[i])) {
			EXPECT_TRUE(std::isinf(got) && got > 0) << keys[i];
		} else {
			EXPECT_NEAR(got, want[i], 1e-3) << keys[i];
		}
	}
}

TEST(ImageFiltersTest, ComputeImageMetricsSummarisesTheDifferences) {
	Ref<Image> a = make_image(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 10, 0, 0, 0 });
	Ref<Image> b = make_image(3, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 0, 0, 0, 0, 99, 99, 99, 99 });
	struct Case {
		Ref<Image> self, other;
		bool luma;
		Metrics want;
	};
	const double rms = std::sqrt(12.5);
	const Case cases[] = {
		{ a, a, false, { 0, 0, 0, 0, 1e10 } },
		// Seven channels equal, one 10 apart; only the common 2 x 1 counts.
		{ a, b, false, { 10, 1.25, 12.5, rms, 20.0 * std::log10(255.0 / rms) } },
		// One luma value per pixel: (10 * 65536 + 32768) >> 16 = 10 on one of two.
		{ make_image(2, 1, Image::FORMAT_RGB8, { 10, 10, 10, 5, 5, 5 }), make_image(2, 1, Image::FORMAT_RGB8, { 0, 0, 0, 5, 5, 5 }), true, { 10, 5, 50, std::sqrt(50.0), 20.0 * std::log10(255.0 / std::sqrt(50.0)) } },
	};
	for (const Case &c : cases) {
		expect_metrics(c.self->compute_image_metrics(c.other, c.luma), c.want);
	}

	const Metrics initial = { INFINITY, INFINITY, INFINITY, INFINITY, 0 };
	struct Refusal {
		Ref<Image> self, other;
		const char *error;
		const char *message;
	};
	const Refusal refusals[] = {
		{ a, Ref<Image>(), "Condition \"p_compared_image.is_null()\" is true. Returning: result", "" },
		{ make_image_of<uint16_t>(1, 1, Image::FORMAT_RH, { 0 }), a, "Condition \"(compared_image->get_format() >= Image::FORMAT_RH) && (compared_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result", "Metrics on HDR images are not supported." },
		{ a, make_image_of<uint16_t>(1, 1, Image::FORMAT_RH, { 0 }), "Condition \"(source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result", "Metrics on HDR images are not supported." },
		// Nothing in common to compare: no 0 / 0 statistics.
		{ a, Ref<Image>::instantiate(), "Condition \"w == 0 || h == 0\" is true. Returning: result", "Cannot compute metrics of an empty image." },
	};
	for (const Refusal &r : refusals) {
		ErrorCapture capture;
		expect_metrics(r.self->compute_image_metrics(r.other, false), initial);
		ASSERT_EQ(capture.count(), 1u) << r.error;
		EXPECT_EQ(capture.reports[0].error, r.error);
		EXPECT_EQ(capture.reports[0].message, r.message);
	}

	Ref<Image> bright = make_image_of<float>(1, 1, Image::FORMAT_RGBAF, { 0.5f, 2.0f, 0.0f, 1.0f });
	Ref<Image> plain = make_image_of<float>(1, 1, Image::FORMAT_RGBAF, { 0.5f, 0.5f, 0.0f, 1.0f });
	ErrorCapture capture;
	EXPECT_TRUE(bright->compute_image_metrics(plain, false).is_empty());
	EXPECT_TRUE(plain->compute_image_metrics(bright, false).is_empty());
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"color_a.g > 1.0f\" is true. Returning: Dictionary()", "Condition \"color_b.g > 1.0f\" is true. Returning: Dictionary()" }));
	EXPECT_EQ(capture.reports[0].message, "Can't compare HDR colors.");
	// Luma mode tests red only.
	EXPECT_FALSE(bright->compute_image_metrics(plain, true).is_empty());
}

} // namespace
