#include "core/io/image.h"
#include "tests/core/io/test_image_fixture.h"

namespace {

// Level 1 of a 2 x 2 image made from the given level 0 components.
template <typename T>
std::vector<T> halved(Image::Format p_format, const std::vector<T> &p_level0, bool p_renormalize = false) {
	Ref<Image> img = make_image_of<T>(2, 2, p_format, p_level0);
	EXPECT_EQ(img->generate_mipmaps(p_renormalize), OK);
	const std::vector<T> all = components_of<T>(img);
	return std::vector<T>(all.begin() + p_level0.size(), all.end());
}

TEST(ImageHalveTest, IntegerChannelsRoundHalfUp) {
	struct Case {
		std::vector<uint8_t> block;
		uint8_t expected;
	};
	const Case cases[] = {
		{ { 255, 255, 255, 254 }, 255 },
		{ { 0, 0, 0, 2 }, 1 },
		{ { 0, 0, 0, 1 }, 0 },
		{ { 10, 20, 30, 40 }, 25 },
		{ { 0, 1, 1, 0 }, 1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(halved<uint8_t>(Image::FORMAT_L8, c.block), std::vector<uint8_t>{ c.expected });
	}
	// Signed-integer formats average as unsigned 16-bit values.
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_R16I, { 0xFFFF, 0x0001, 0xFFFF, 0x0001 }), std::vector<uint16_t>{ 0x8000 });
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGBA16I, { 0xFFFF, 1, 2, 3, 0x0001, 1, 2, 3, 0xFFFF, 1, 2, 3, 0x0001, 1, 2, 3 }), (std::vector<uint16_t>{ 0x8000, 1, 2, 3 }));
}

TEST(ImageHalveTest, FloatAndHalfChannelsAverageInSinglePrecision) {
	EXPECT_EQ(halved<float>(Image::FORMAT_RF, { 1.0f, 2.0f, 3.0f, 10.0f }), std::vector<float>{ 4.0f });
	EXPECT_EQ(halved<float>(Image::FORMAT_RF, { 1e30f, 1e30f, -1e30f, -1e30f }), std::vector<float>{ 0.0f });
	struct Case {
		std::vector<uint16_t> block;
		uint16_t expected;
	};
	const Case cases[] = {
		{ { 0x0400, 0x0400, 0, 0 }, 0x0000 }, // 2^-15 is below the smallest normal half
		{ { 0xBC00, 0xBC00, 0xBC00, 0xBC00 }, 0xBC00 },
		{ { 0x7C00, 0x3C00, 0, 0 }, 0x7C00 },
		{ { 0x3C00, 0x3C00, 0x3C00, 0 }, 0x3A00 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RH, c.block), std::vector<uint16_t>{ c.expected });
	}
}

TEST(ImageHalveTest, PackedFieldsAverageNormalisedAndTruncate) {
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGB565, { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF }), std::vector<uint16_t>{ 0xFFFF });
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGBA4444, { 0xF000, 0xF000, 0, 0 }), std::vector<uint16_t>{ 0x7000 });
	// A uniform 4-bit field and the 6-bit green field keep their value.
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGBA4444, { 0x1234, 0x1234, 0x1234, 0x1234 }), std::vector<uint16_t>{ 0x1234 });
	// A 5-bit field of a uniform block can lose one step.
	struct Case {
		uint16_t red;
		uint16_t expected;
	};
	const Case cases[] = { { 0, 0 }, { 1, 0 }, { 16, 15 }, { 17, 17 }, { 18, 17 }, { 19, 19 }, { 30, 29 }, { 31, 31 } };
	for (const Case &c : cases) {
		const uint16_t word = uint16_t(c.red << 11 | 37 << 5);
		EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGB565, { word, word, word, word }), std::vector<uint16_t>{ uint16_t(c.expected << 11 | 37 << 5) }) << c.red;
	}
}

TEST(ImageHalveTest, SharedExponentIsDecodedAveragedAndPacked) {
	const uint32_t one_red = 0x80000100; // (1, 0, 0)
	const uint32_t white = 0x84020100; // (1, 1, 1)
	EXPECT_EQ(halved<uint32_t>(Image::FORMAT_RGBE9995, { 0, 0, 0, 0 }), std::vector<uint32_t>{ 0u });
	EXPECT_EQ(halved<uint32_t>(Image::FORMAT_RGBE9995, { one_red, one_red, one_red, one_red }), std::vector<uint32_t>{ one_red });
	EXPECT_EQ(halved<uint32_t>(Image::FORMAT_RGBE9995, { white, white, white, white }), std::vector<uint32_t>{ white });
	// (2, 2, 2) and three blacks average to (0.5, 0.5, 0.5).
	Ref<Image> probe = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
	probe->set_pixel(0, 0, Color(2, 2, 2));
	const uint32_t two = components_of<uint32_t>(probe)[0];
	probe->set_pixel(0, 0, Color(0.5f, 0.5f, 0.5f));
	const uint32_t half = components_of<uint32_t>(probe)[0];
	EXPECT_EQ(halved<uint32_t>(Image::FORMAT_RGBE9995, { two, 0, 0, 0 }), std::vector<uint32_t>{ half });
}

TEST(ImageMipmapTest, ChainFollowsTheEdgeRules) {
	// 1x4: every level pairs each pixel with itself horizontally.
	Ref<Image> tall = make_image(1, 4, Image::FORMAT_L8, { 0, 4, 8, 12 });
	EXPECT_EQ(tall->generate_mipmaps(), OK);
	EXPECT_EQ(bytes_of(tall), (std::vector<uint8_t>{ 0, 4, 8, 12, 2, 10, 6 }));

	// 5x3: the last column and row of level 0 take no part; level 2
	// averages the two pixels of the 2x1 level, each counted twice.
	std::vector<uint8_t> level0(15, 200);
	level0[0] = 0;
	level0[1] = 100;
	level0[5] = 0;
	level0[6] = 100;
	Ref<Image> wide = make_image(5, 3, Image::FORMAT_L8, level0);
	EXPECT_EQ(wide->generate_mipmaps(), OK);
	const std::vector<uint8_t> out = bytes_of(wide);
	ASSERT_EQ(out.size(), 15u + 2 + 1);
	EXPECT_EQ(out[15], 50);
	EXPECT_EQ(out[16], 200);
	EXPECT_EQ(out[17], 125);

	Ref<Image> single = make_image(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	EXPECT_EQ(single->generate_mipmaps(), OK);
	EXPECT_TRUE(single->has_mipmaps());
	EXPECT_EQ(bytes_of(single), (std::vector<uint8_t>{ 1, 2, 3, 4 }));

	// A 3x3 RGBA8 source halves from its top-left block only.
	std::vector<uint8_t> nine(36, 255);
	for (int i = 0; i < 4; i++) {
		nine[i] = 0;
		nine[4 + i] = 4;
		nine[12 + i] = 8;
		nine[16 + i] = 12;
	}
	Ref<Image> odd = make_image(3, 3, Image::FORMAT_RGBA8, nine);
	odd->generate_mipmaps();
	const std::vector<uint8_t> odd_out = bytes_of(odd);
	EXPECT_EQ(std::vector<uint8_t>(odd_out.begin() + 36, odd_out.end()), (std::vector<uint8_t>{ 6, 6, 6, 6 }));
}

TEST(ImageMipmapTest, RenormalizeRewritesColourChannelsAsUnitNormals) {
	const std::vector<uint8_t> grey = { 128, 128, 128, 77, 128, 128, 128, 77, 128, 128, 128, 77, 128, 128, 128, 77 };
	EXPECT_EQ(halved<uint8_t>(Image::FORMAT_RGBA8, grey, true), (std::vector<uint8_t>{ 201, 201, 201, 77 }));
	EXPECT_EQ(halved<uint8_t>(Image::FORMAT_RGBA8, grey, false), (std::vector<uint8_t>{ 128, 128, 128, 77 }));
	// 16-bit: (1, -1, -1) scaled back to 0..65535 and rounded.
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGB16, { 65535, 0, 0, 65535, 0, 0, 65535, 0, 0, 65535, 0, 0 }, true), (std::vector<uint16_t>{ 51686, 13849, 13849 }));
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGBA16I, { 65535, 0, 0, 9, 65535, 0, 0, 9, 65535, 0, 0, 9, 65535, 0, 0, 9 }, true), (std::vector<uint16_t>{ 51686, 13849, 13849, 9 }));
	// Channels that hold no normal ignore the flag.
	const std::vector<uint8_t> rg = { 10, 200, 30, 40, 50, 60, 70, 80 };
	EXPECT_EQ(halved<uint8_t>(Image::FORMAT_RG8, rg, true), halved<uint8_t>(Image::FORMAT_RG8, rg, false));
	// Floats: (1, 0.5, 0.5) is already a unit normal pointing along x.
	EXPECT_EQ(halved<float>(Image::FORMAT_RGBF, { 1, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1, 0.5f, 0.5f }, true), (std::vector<float>{ 1, 0.5f, 0.5f }));
	EXPECT_EQ(halved<float>(Image::FORMAT_RGBAF, { 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1 }, true), (std::vector<float>{ 0.5f, 0.5f, 0.5f, 0.5f }));
	// Halves: the zero vector and the x axis.
	const uint16_t h_half = 0x3800, h_one = 0x3C00;
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGBH, std::vector<uint16_t>(12, h_half), true), (std::vector<uint16_t>{ h_half, h_half, h_half }));
	EXPECT_EQ(halved<uint16_t>(Image::FORMAT_RGBH, { h_one, h_half, h_half, h_one, h_half, h_half, h_one, h_half, h_half, h_one, h_half, h_half }, true), (std::vector<uint16_t>{ h_one, h_half, h_half }));
}

TEST(ImageMipmapTest, RefusalsAndClearing) {
	Ref<Image> dxt = Image::create_empty(8, 8, true, Image::FORMAT_DXT1);
	{
		ErrorCapture capture;
		EXPECT_EQ(dxt->generate_mipmaps(), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"is_compressed()\" is true. Returning: ERR_UNAVAILABLE");
		EXPECT_EQ(capture.reports[0].message, "Cannot generate mipmaps from compressed image formats.");
	}
	{
		Ref<Image> empty = Ref<Image>::instantiate();
		ErrorCapture capture;
		EXPECT_EQ(empty->generate_mipmaps(), ERR_UNCONFIGURED);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Cannot generate mipmaps with width or height equal to 0.");
		EXPECT_FALSE(empty->has_mipmaps());
	}
	// Clearing a compressed chain keeps exactly the bytes of level 0.
	EXPECT_EQ(dxt->get_data_size(), 32 + 8 + 8 + 8);
	dxt->clear_mipmaps();
	EXPECT_EQ(dxt->get_data_size(), 32);
	EXPECT_FALSE(dxt->has_mipmaps());

	Ref<Image> plain = make_image(2, 2, Image::FORMAT_L8, { 1, 2, 3, 4 });
	plain->clear_mipmaps();
	EXPECT_EQ(bytes_of(plain), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
	plain->generate_mipmaps();
	EXPECT_EQ(plain->get_data_size(), 5);
	plain->clear_mipmaps();
	EXPECT_EQ(bytes_of(plain), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
}

} // namespace

namespace {

// The RGBA8 chain runs a two-pixels-per-word path; it must match the plain
// per-channel rule on every level, odd sizes included.
TEST(ImageMipmapTest, RGBA8ChainMatchesThePlainRule) {
	const Vector2i sizes[] = { Vector2i(6, 4), Vector2i(7, 5), Vector2i(16, 3), Vector2i(2, 9) };
	uint32_t seed = 12345;
	for (const Vector2i &size : sizes) {
		std::vector<uint8_t> level(size_t(size.x) * size.y * 4);
		for (uint8_t &b : level) {
			seed = seed * 1664525u + 1013904223u;
			b = uint8_t(seed >> 24);
		}
		Ref<Image> img = make_image(size.x, size.y, Image::FORMAT_RGBA8, level);
		ASSERT_EQ(img->generate_mipmaps(), OK);
		const std::vector<uint8_t> chain = bytes_of(img);
		size_t ofs = level.size();
		int w = size.x, h = size.y;
		while (w > 1 || h > 1) {
			const int dw = std::max(w / 2, 1), dh = std::max(h / 2, 1);
			std::vector<uint8_t> expected(size_t(dw) * dh * 4);
			for (int y = 0; y < dh; y++) {
				for (int x = 0; x < dw; x++) {
					const int x0 = 2 * x, x1 = w > 1 ? 2 * x + 1 : 2 * x;
					const int y0 = 2 * y, y1 = h > 1 ? 2 * y + 1 : 2 * y;
					for (int c = 0; c < 4; c++) {
						const int sum = level[(y0 * w + x0) * 4 + c] + level[(y0 * w + x1) * 4 + c] + level[(y1 * w + x0) * 4 + c] + level[(y1 * w + x1) * 4 + c];
						expected[(y * dw + x) * 4 + c] = uint8_t((sum + 2) >> 2);
					}
				}
			}
			ASSERT_LE(ofs + expected.size(), chain.size());
			EXPECT_EQ(std::vector<uint8_t>(chain.begin() + ofs, chain.begin() + ofs + expected.size()), expected) << size.x << "x" << size.y << " level " << dw << "x" << dh;
			ofs += expected.size();
			level = expected;
			w = dw;
			h = dh;
		}
		EXPECT_EQ(ofs, chain.size());
	}
}

} // namespace
