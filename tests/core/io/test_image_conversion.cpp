#include "core/io/image.h"
#include "tests/core/io/test_image_fixture.h"

#include <bit>

namespace {

TEST(ImageConvertTest, EightBitPairsFollowTheirRules) {
	struct Case {
		Image::Format from;
		std::vector<uint8_t> src;
		Image::Format to;
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		// Rec. 709 luma in 16.16 fixed point.
		{ Image::FORMAT_RGB8, { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 128, 128, 128, 10, 20, 30 }, Image::FORMAT_L8, { 54, 182, 18, 255, 128, 19 } },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 77 }, Image::FORMAT_LA8, { 19, 77 } },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 77 }, Image::FORMAT_RGB8, { 10, 20, 30 } },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 77 }, Image::FORMAT_RG8, { 10, 20 } },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 77 }, Image::FORMAT_R8, { 10 } },
		{ Image::FORMAT_LA8, { 90, 40 }, Image::FORMAT_RGBA8, { 90, 90, 90, 40 } },
		{ Image::FORMAT_LA8, { 90, 40 }, Image::FORMAT_L8, { 90 } },
		{ Image::FORMAT_L8, { 90 }, Image::FORMAT_RG8, { 90, 90 } },
		{ Image::FORMAT_L8, { 90 }, Image::FORMAT_LA8, { 90, 255 } },
		{ Image::FORMAT_R8, { 200 }, Image::FORMAT_RGBA8, { 200, 0, 0, 255 } },
		{ Image::FORMAT_R8, { 200 }, Image::FORMAT_L8, { 43 } },
		{ Image::FORMAT_RG8, { 100, 200 }, Image::FORMAT_LA8, { 164, 255 } },
		{ Image::FORMAT_RG8, { 100, 200 }, Image::FORMAT_RGB8, { 100, 200, 0 } },
		{ Image::FORMAT_RGB8, { 1, 2, 3 }, Image::FORMAT_RGBA8, { 1, 2, 3, 255 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
		const int pixels = int(c.src.size()) / Image::get_format_pixel_size(c.from);
		Ref<Image> img = make_image(pixels, 1, c.from, c.src);
		img->convert(c.to);
		EXPECT_EQ(img->get_format(), c.to);
		EXPECT_EQ(img->get_width(), pixels);
		EXPECT_EQ(bytes_of(img), c.expected);
	}
}

TEST(ImageConvertTest, FloatAndHalfGroupsCopyBitsAndFillAlphaWithOne) {
	Ref<Image> f = make_image_of<float>(1, 1, Image::FORMAT_RF, { 0.25f });
	f->convert(Image::FORMAT_RGBAF);
	EXPECT_EQ(components_of<float>(f), (std::vector<float>{ 0.25f, 0, 0, 1.0f }));
	f->convert(Image::FORMAT_RGF);
	EXPECT_EQ(components_of<float>(f), (std::vector<float>{ 0.25f, 0 }));

	// A NaN payload survives: the value is copied, not converted.
	Ref<Image> h = make_image_of<uint16_t>(1, 1, Image::FORMAT_RGBAH, { 0x7E01, 0x3C00, 0x4000, 0x3800 });
	h->convert(Image::FORMAT_RH);
	EXPECT_EQ(components_of<uint16_t>(h), (std::vector<uint16_t>{ 0x7E01 }));
	h->convert(Image::FORMAT_RGBAH);
	EXPECT_EQ(components_of<uint16_t>(h), (std::vector<uint16_t>{ 0x7E01, 0, 0, 0x3C00 }));
}

TEST(ImageConvertTest, OtherPairsGoThroughColours) {
	// RGB565 red stores the largest component into L8, unlike the luma of
	// the 8-bit path.
	Ref<Image> packed = make_image_of<uint16_t>(1, 1, Image::FORMAT_RGB565, { 0xF800 });
	packed->convert(Image::FORMAT_L8);
	EXPECT_EQ(bytes_of(packed), (std::vector<uint8_t>{ 255 }));

	Ref<Image> rgba = make_image(1, 1, Image::FORMAT_RGBA8, { 0, 51, 255, 128 });
	rgba->convert(Image::FORMAT_RGBAF);
	EXPECT_EQ(components_of<float>(rgba), (std::vector<float>{ 0.0f, 0.2f, 1.0f, float(128.0 / 255.0) }));

	Ref<Image> wide = make_image_of<float>(1, 1, Image::FORMAT_RGF, { 0.5f, 2.0f });
	wide->convert(Image::FORMAT_RGBA16);
	EXPECT_EQ(components_of<uint16_t>(wide), (std::vector<uint16_t>{ 32767, 65535, 0, 65535 }));
}

TEST(ImageConvertTest, EveryMipmapLevelIsConvertedFromItsOwnSource) {
	// 4x4 RGB8 with mipmaps: level bytes are filled with distinct values.
	std::vector<uint8_t> bytes(48 + 12 + 3);
	for (size_t i = 0; i < bytes.size(); i++) {
		bytes[i] = uint8_t(i);
	}
	Ref<Image> img = make_image(4, 4, Image::FORMAT_RGB8, bytes, true);
	img->convert(Image::FORMAT_RGBA8);
	ASSERT_EQ(img->get_data_size(), 64 + 16 + 4);
	const std::vector<uint8_t> out = bytes_of(img);
	// Last level: source bytes 60..62 with an opaque alpha.
	EXPECT_EQ(std::vector<uint8_t>(out.begin() + 80, out.end()), (std::vector<uint8_t>{ 60, 61, 62, 255 }));
	// First pixel of level 1: source bytes 48..50.
	EXPECT_EQ(std::vector<uint8_t>(out.begin() + 64, out.begin() + 68), (std::vector<uint8_t>{ 48, 49, 50, 255 }));
	EXPECT_TRUE(img->has_mipmaps());
}

TEST(ImageConvertTest, RefusalsAndNoOps) {
	struct Case {
		Ref<Image> image;
		int to;
		const char *error;
	};
	Ref<Image> empty = Ref<Image>::instantiate();
	const Case cases[] = {
		{ Image::create_empty(4, 4, false, Image::FORMAT_RGBA8), Image::FORMAT_DXT1, "Condition \"Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format)\" is true." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), Image::FORMAT_RGBA8, "Condition \"Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format)\" is true." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_RGBA8), Image::FORMAT_MAX, "Index p_new_format = 47 is out of bounds (FORMAT_MAX = 47)." },
		{ empty, Image::FORMAT_RGBA8, nullptr },
		{ Image::create_empty(4, 4, false, Image::FORMAT_RGBA8), Image::FORMAT_RGBA8, nullptr },
	};
	for (const Case &c : cases) {
		const Image::Format before = c.image->get_format();
		const uint8_t *data = c.image->ptr();
		ErrorCapture capture;
		c.image->convert(Image::Format(c.to));
		if (c.error) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].error, c.error);
		} else {
			EXPECT_EQ(capture.count(), 0u);
		}
		EXPECT_EQ(c.image->get_format(), before);
		EXPECT_EQ(c.image->ptr(), data);
	}
}

} // namespace
