#include "core/io/image.h"
#include "tests/core/io/test_image_fixture.h"

#include <algorithm>

namespace {

TEST(ImageResizeTest, NearestPicksTheCentreSample) {
	Ref<Image> down = make_image(4, 4, Image::FORMAT_L8, numbered(16));
	down->resize(2, 2, Image::INTERPOLATE_NEAREST);
	// Source pixels (1, 1), (3, 1), (1, 3) and (3, 3).
	EXPECT_EQ(bytes_of(down), (std::vector<uint8_t>{ 6, 8, 14, 16 }));

	Ref<Image> up = make_image(2, 2, Image::FORMAT_LA8, { 1, 2, 3, 4, 5, 6, 7, 8 });
	up->resize(4, 4, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(bytes_of(up), (std::vector<uint8_t>{ 1, 2, 1, 2, 3, 4, 3, 4, 1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8, 7, 8, 5, 6, 5, 6, 7, 8, 7, 8 }));

	// Half pixels are copied bit for bit.
	Ref<Image> half = make_image_of<uint16_t>(1, 1, Image::FORMAT_RGBAH, { 0x7E01, 1, 2, 3 });
	half->resize(2, 1, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(components_of<uint16_t>(half), (std::vector<uint16_t>{ 0x7E01, 1, 2, 3, 0x7E01, 1, 2, 3 }));
}

// Packed formats are resized through their wide form: the result is the wide
// form's result packed again, never the zero-filled destination.
TEST(ImageResizeTest, PackedFormatsResizeThroughTheirWideForm) {
	struct Case {
		Image::Format packed;
		Image::Format wide;
	};
	const Case cases[] = {
	    {Image::FORMAT_RGBA4444, Image::FORMAT_RGBA8},
	    {Image::FORMAT_RGB565, Image::FORMAT_RGB8},
	    {Image::FORMAT_RGBE9995, Image::FORMAT_RGBF},
	};
	for (const Case &c : cases) {
		for (const Image::Interpolation interpolation : {Image::INTERPOLATE_NEAREST, Image::INTERPOLATE_BILINEAR, Image::INTERPOLATE_CUBIC}) {
			Ref<Image> img = Image::create_empty(4, 4, false, c.packed);
			for (int y = 0; y < 4; y++) {
				for (int x = 0; x < 4; x++) {
					img->set_pixel(x, y, Color(x / 3.0f, y / 3.0f, 0.5f, 1.0f));
				}
			}
			Ref<Image> reference = Image::create_from_data(4, 4, false, c.packed, img->get_data());
			reference->convert(c.wide);
			reference->resize(8, 2, interpolation);
			reference->convert(c.packed);
			img->resize(8, 2, interpolation);
			ASSERT_EQ(img->get_format(), c.packed);
			ASSERT_EQ(img->get_width(), 8);
			EXPECT_EQ(bytes_of(img), bytes_of(reference)) << Image::get_format_name(c.packed).utf8().get_data();
			EXPECT_GT(img->get_pixel(7, 1).r, 0.5f); // not the zero-filled destination
		}
	}
}

TEST(ImageResizeTest, BilinearUsesEightBitFixedPoint) {
	Ref<Image> row = make_image(2, 1, Image::FORMAT_L8, { 0, 255 });
	row->resize(4, 1, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(bytes_of(row), (std::vector<uint8_t>{ 0, 63, 191, 255 }));

	// 64x64 to 64x32 averages row pairs, rounding down.
	std::vector<uint8_t> rows(64 * 64);
	for (int y = 0; y < 64; y++) {
		std::fill(rows.begin() + y * 64, rows.begin() + (y + 1) * 64, uint8_t(y * 3));
	}
	Ref<Image> img = make_image(64, 64, Image::FORMAT_L8, rows);
	img->resize(64, 32);
	const std::vector<uint8_t> out = bytes_of(img);
	for (int y = 0; y < 32; y++) {
		EXPECT_EQ(out[y * 64], uint8_t(6 * y + 1)) << y;
		EXPECT_EQ(out[y * 64 + 63], uint8_t(6 * y + 1)) << y;
	}

	// Wider components interpolate in single precision.
	Ref<Image> f = make_image_of<float>(2, 1, Image::FORMAT_RF, { 0.0f, 1.0f });
	f->resize(4, 1);
	EXPECT_EQ(components_of<float>(f), (std::vector<float>{ 0.0f, 0.25f, 0.75f, 1.0f }));
	Ref<Image> w = make_image_of<uint16_t>(2, 1, Image::FORMAT_R16, { 0, 65535 });
	w->resize(4, 1);
	EXPECT_EQ(components_of<uint16_t>(w), (std::vector<uint16_t>{ 0, 16383, 49151, 65535 }));
}

TEST(ImageResizeTest, TrilinearBlendsTwoMipmapLevels) {
	Ref<Image> img = Image::create_empty(256, 256, true, Image::FORMAT_L8);
	// Level 4 (16x16) at 200 and level 5 (8x8) at 100: the 10x10 result
	// takes c = 82 of level 4.
	uint8_t *w = img->ptrw();
	memset(w + img->get_mipmap_offset(4), 200, 16 * 16);
	memset(w + img->get_mipmap_offset(5), 100, 8 * 8);
	img->resize(10, 10, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(img->get_size(), Vector2i(10, 10));
	EXPECT_TRUE(img->has_mipmaps());
	const std::vector<uint8_t> out = bytes_of(img);
	const uint8_t expected = uint8_t((100 * (256 - 82) + 200 * 82) >> 8);
	EXPECT_EQ(std::count(out.begin(), out.begin() + 100, expected), 100);

	// Enlarging, or an image without mipmaps, gives the bilinear result.
	for (bool mipmaps : { false, true }) {
		for (int size : { 3, 8 }) {
			Ref<Image> a = make_image(4, 4, Image::FORMAT_L8, numbered(16));
			if (mipmaps) {
				a->generate_mipmaps();
			}
			Ref<Image> b = make_image(4, 4, Image::FORMAT_L8, numbered(16));
			a->resize(size, size, Image::INTERPOLATE_TRILINEAR);
			b->resize(size, size, Image::INTERPOLATE_BILINEAR);
			if (!mipmaps) {
				EXPECT_EQ(bytes_of(a), bytes_of(b)) << size;
			} else if (size > 4) {
				b->generate_mipmaps();
				EXPECT_EQ(bytes_of(a), bytes_of(b)) << size;
			}
		}
	}
}

TEST(ImageResizeTest, CubicWeightsAreNotNormalised) {
	Ref<Image> img = make_image(1, 1, Image::FORMAT_L8, { 200 });
	img->resize(2, 2, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 209, 205, 205, 200 }));

	// A sharp edge overshoots in float and is clamped in 8-bit.
	Ref<Image> f = make_image_of<float>(4, 1, Image::FORMAT_RF, { 0, 0, 1, 1 });
	f->resize(8, 1, Image::INTERPOLATE_CUBIC);
	const std::vector<float> fv = components_of<float>(f);
	EXPECT_LT(*std::min_element(fv.begin(), fv.end()), 0.0f);
	EXPECT_GT(*std::max_element(fv.begin(), fv.end()), 1.0f);
	Ref<Image> b = make_image(4, 1, Image::FORMAT_L8, { 0, 0, 255, 255 });
	b->resize(8, 1, Image::INTERPOLATE_CUBIC);
	const std::vector<uint8_t> bv = bytes_of(b);
	EXPECT_EQ(std::count(bv.begin(), bv.end(), 0), 3);
	EXPECT_EQ(std::count(bv.begin(), bv.end(), 255), 3);
}

TEST(ImageResizeTest, LanczosNormalisesItsWeights) {
	struct Case {
		int w, h;
	};
	const Case sizes[] = { { 3, 2 }, { 13, 9 }, { 1, 1 }, { 7, 20 } };
	for (const Case &c : sizes) {
		Ref<Image> img = make_image(7, 5, Image::FORMAT_L8, std::vector<uint8_t>(35, 77));
		img->resize(c.w, c.h, Image::INTERPOLATE_LANCZOS);
		EXPECT_EQ(bytes_of(img), std::vector<uint8_t>(c.w * c.h, 77)) << c.w << "x" << c.h;
		Ref<Image> wide = make_image_of<uint16_t>(7, 5, Image::FORMAT_RG16I, std::vector<uint16_t>(70, 40000));
		wide->resize(c.w, c.h, Image::INTERPOLATE_LANCZOS);
		EXPECT_EQ(components_of<uint16_t>(wide), std::vector<uint16_t>(c.w * c.h * 2, 40000));
	}
	// Two taps of equal weight either side of the centre.
	Ref<Image> pair = make_image(2, 1, Image::FORMAT_L8, { 0, 100 });
	pair->resize(1, 1, Image::INTERPOLATE_LANCZOS);
	EXPECT_EQ(bytes_of(pair), (std::vector<uint8_t>{ 50 }));
}

TEST(ImageResizeTest, SameSizeChangesNothingAndMipmapsAreRebuilt) {
	Ref<Image> img = make_image(2, 2, Image::FORMAT_L8, { 10, 20, 30, 40, 99 }, true);
	const uint8_t *before = img->ptr();
	img->resize(2, 2);
	EXPECT_EQ(img->ptr(), before);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 10, 20, 30, 40, 99 })); // stale level kept

	img->resize(4, 4);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_data_size(), 16 + 4 + 1);
	Ref<Image> plain = make_image(2, 2, Image::FORMAT_L8, { 10, 20, 30, 40 });
	plain->resize(3, 3);
	EXPECT_FALSE(plain->has_mipmaps());
	EXPECT_EQ(plain->get_data_size(), 9);
}

TEST(ImageResizeTest, ResizeToPowerOfTwo) {
	struct Case {
		int w, h;
		bool square;
		Vector2i expected;
	};
	const Case cases[] = {
		{ 100, 30, false, Vector2i(128, 32) },
		{ 100, 30, true, Vector2i(128, 128) },
		{ 64, 64, false, Vector2i(64, 64) },
		{ 1, 3, false, Vector2i(1, 4) },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(c.w, c.h, false, Image::FORMAT_RGB8);
		const uint8_t *before = img->ptr();
		ErrorCapture capture;
		img->resize_to_po2(c.square);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(img->get_size(), c.expected);
		if (c.expected == Vector2i(c.w, c.h)) {
			EXPECT_EQ(img->ptr(), before);
		}
	}
	Ref<Image> empty = Ref<Image>::instantiate();
	ErrorCapture capture;
	empty->resize_to_po2();
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ImageResizeTest, RefusalsLeaveTheImageUnchanged) {
	struct Case {
		Ref<Image> image;
		int w, h;
		const char *error;
		const char *message;
	};
	Ref<Image> empty = Ref<Image>::instantiate();
	auto rgb = []() { return Image::create_empty(4, 4, false, Image::FORMAT_RGB8); };
	const Case cases[] = {
		{ empty, 2, 2, "Condition \"data.is_empty()\" is true.", "Cannot resize image before creating it, use set_data() first." },
		{ Image::create_empty(8, 8, false, Image::FORMAT_DXT1), 4, 4, "Condition \"is_compressed()\" is true.", "Cannot resize in compressed image formats." },
		{ rgb(), 0, 4, "Condition \"p_width <= 0\" is true.", "Image width must be greater than 0." },
		{ rgb(), 4, -2, "Condition \"p_height <= 0\" is true.", "Image height must be greater than 0." },
		{ rgb(), 16777217, 1, "Condition \"p_width > MAX_WIDTH\" is true.", "Image width cannot be greater than 16777216 pixels." },
		{ rgb(), 1, 16777217, "Condition \"p_height > MAX_HEIGHT\" is true.", "Image height cannot be greater than 16777216 pixels." },
		{ rgb(), 65536, 65536, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for image, maximum is 268435456 pixels." },
	};
	for (const Case &c : cases) {
		const Vector2i size = c.image->get_size();
		const uint8_t *data = c.image->ptr();
		ErrorCapture capture;
		c.image->resize(c.w, c.h);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(c.image->get_size(), size);
		EXPECT_EQ(c.image->ptr(), data);
	}
	Ref<Image> dxt = Image::create_empty(8, 8, false, Image::FORMAT_DXT1);
	ErrorCapture capture;
	dxt->resize_to_po2(true);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot resize in compressed image formats.");
}

} // namespace
