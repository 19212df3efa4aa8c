#include "core/io/image.h"
#include "core/math/math_funcs.h"
#include "tests/core/io/test_image_fixture.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// --- Layout --------------------------------------------------------------------

TEST(ImageLayoutTest, FullChainSizesAndOffsets) {
	struct Case {
		int w, h;
		Image::Format format;
		bool mipmaps;
		int64_t size;
		int mipmap_count;
	};
	const Case cases[] = {
		{ 256, 64, Image::FORMAT_RGBA8, true, 87388, 8 },
		{ 1, 1, Image::FORMAT_RGBA8, true, 4, 0 },
		{ 16, 16, Image::FORMAT_DXT1, true, 184, 4 },
		{ 8, 8, Image::FORMAT_ASTC_8x8, false, 16, 0 },
		{ 8, 8, Image::FORMAT_ASTC_8x8_HDR, false, 16, 0 },
		{ 8, 8, Image::FORMAT_ASTC_4x4, false, 64, 0 },
		{ 1, 1, Image::FORMAT_DXT1, false, 8, 0 },
		{ 5, 3, Image::FORMAT_RGB8, true, (15 + 2 + 1) * 3, 2 },
		{ 2, 2, Image::FORMAT_L8, true, 5, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.format);
		Ref<Image> img = Image::create_empty(c.w, c.h, c.mipmaps, c.format);
		EXPECT_EQ(img->get_data_size(), c.size);
		EXPECT_EQ(img->get_mipmap_count(), c.mipmap_count);
		if (c.mipmaps) {
			EXPECT_EQ(Image::get_required_mipmaps(c.w, c.h, c.format), c.mipmap_count);
		}
		const std::vector<uint8_t> bytes = bytes_of(img);
		EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), int64_t(bytes.size()));
	}
}

TEST(ImageLayoutTest, MipmapOffsetsAndLevelDimensions) {
	Ref<Image> rgba = Image::create_empty(256, 64, true, Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba->get_mipmap_offset(0), 0);
	EXPECT_EQ(rgba->get_mipmap_offset(1), 65536);
	EXPECT_EQ(rgba->get_mipmap_offset(8), 87384);
	{
		ErrorCapture capture;
		EXPECT_EQ(rgba->get_mipmap_offset(9), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.reports[0].error.find("p_mipmap"), std::string::npos);
	}

	// DXT1 16x16: levels of 128, 32, 8, 8, 8 bytes; the last reports the
	// 4x4 minimum as its dimensions.
	Ref<Image> dxt = Image::create_empty(16, 16, true, Image::FORMAT_DXT1);
	const int64_t offsets[] = { 0, 128, 160, 168, 176 };
	const int64_t sizes[] = { 128, 32, 8, 8, 8 };
	const int dims[] = { 16, 8, 4, 4, 4 };
	for (int level = 0; level <= 4; level++) {
		int64_t ofs = -1, size = -1;
		int w = -1, h = -1;
		dxt->get_mipmap_offset_size_and_dimensions(level, ofs, size, w, h);
		EXPECT_EQ(ofs, offsets[level]) << level;
		EXPECT_EQ(size, sizes[level]) << level;
		EXPECT_EQ(w, dims[level]) << level;
		EXPECT_EQ(h, dims[level]) << level;
	}
}

TEST(ImageLayoutTest, DstImageSizeForPartialChains) {
	int mm = -1, w = -1, h = -1;
	// Levels 0 and 1 of 8x4 RGBA8: 128 + 32 bytes; the outputs name level 2.
	EXPECT_EQ(Image::get_dst_image_size(8, 4, Image::FORMAT_RGBA8, mm, 1, &w, &h), 160);
	EXPECT_EQ(mm, 1);
	EXPECT_EQ(w, 2);
	EXPECT_EQ(h, 1);
	// Levels past 1x1 count as further 1x1 levels.
	EXPECT_EQ(Image::get_dst_image_size(2, 2, Image::FORMAT_L8, mm, 3), 4 + 1 + 1 + 1);
	// A single-level chain leaves the optional outputs untouched.
	w = h = -7;
	EXPECT_EQ(Image::get_dst_image_size(1, 1, Image::FORMAT_L8, mm, -1, &w, &h), 1);
	EXPECT_EQ(mm, 0);
	EXPECT_EQ(w, -7);
}

TEST(ImageLayoutTest, FormatTableQueries) {
	EXPECT_EQ(u8(Image::get_format_name(Image::FORMAT_RGB565)), "RGBA5551");
	EXPECT_EQ(u8(Image::get_format_name(Image::FORMAT_DXT5_RA_AS_RG)), "FORMAT_DXT5_RA_AS_RG");
	EXPECT_EQ(u8(Image::get_format_name(Image::FORMAT_RGBA16I)), "RGBA16Int");
	{
		ErrorCapture capture;
		EXPECT_TRUE(Image::get_format_name(Image::FORMAT_MAX).is_empty());
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(Image::get_format_pixel_size(Image::FORMAT_RGBAF), 16);
	EXPECT_EQ(Image::get_format_pixel_size(Image::FORMAT_MAX), 0);
	EXPECT_EQ(Image::get_format_pixel_shift(Image::FORMAT_ASTC_8x8), 2);
	EXPECT_EQ(Image::get_format_block_size(Image::FORMAT_ASTC_8x8), 8);
	EXPECT_EQ(Image::get_format_block_size(Image::FORMAT_RGB8), 1);
	int mw = 0, mh = 0;
	Image::get_format_min_pixel_size(Image::FORMAT_ETC, mw, mh);
	EXPECT_EQ(mw, 4);
	EXPECT_EQ(mh, 4);
	EXPECT_TRUE(Image::is_format_compressed(Image::FORMAT_DXT1));
	EXPECT_TRUE(Image::is_format_compressed(Image::FORMAT_ASTC_8x8_HDR));
	EXPECT_FALSE(Image::is_format_compressed(Image::FORMAT_RGBE9995));
	EXPECT_FALSE(Image::is_format_compressed(Image::FORMAT_R16));
}

// --- Creation checks -------------------------------------------------------------

TEST(ImageCreateTest, RefusedSizesReportAndLeaveTheImageUnchanged) {
	struct Case {
		int w, h;
		int format;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 0, 10, Image::FORMAT_L8, "Condition \"p_width <= 0\" is true.", "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ 10, -1, Image::FORMAT_L8, "Condition \"p_height <= 0\" is true.", "The Image height specified (-1 pixels) must be greater than 0 pixels." },
		{ 16777217, 1, Image::FORMAT_L8, "Condition \"p_width > MAX_WIDTH\" is true.", "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, 16777217, Image::FORMAT_L8, "Condition \"p_height > MAX_HEIGHT\" is true.", "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		// The product is taken in 64 bits: 2^24 x 256 does not wrap to 0.
		{ 16777216, 256, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 65536, 65536, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 4, 4, Image::FORMAT_MAX, "", "The Image format specified (47) is out of range. See Image's Format enum." },
		{ 4, 4, -1, "", "The Image format specified (-1) is out of range. See Image's Format enum." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
		Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_RGB8);
		ErrorCapture capture;
		img->initialize_data(c.w, c.h, false, Image::Format(c.format));
		ASSERT_EQ(capture.count(), 1u);
		if (c.error[0]) {
			EXPECT_EQ(capture.reports[0].error, c.error);
		}
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(img->get_width(), 2);
		EXPECT_EQ(img->get_format(), Image::FORMAT_RGB8);
		EXPECT_EQ(img->get_data_size(), 12);
	}
}

TEST(ImageCreateTest, WidestAllowedRowPassesTheLimits) {
	int mm = 0;
	EXPECT_EQ(Image::get_dst_image_size(16777216, 1, Image::FORMAT_L8, mm, 0), 16777216);
	ErrorCapture capture;
	Ref<Image> img = Image::create_empty(16777216, 1, false, Image::FORMAT_L8);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(img->get_width(), 16777216);
}

TEST(ImageCreateTest, DataSizeMismatchNamesTheExpectedLayout) {
	struct Case {
		int w, h;
		bool mipmaps;
		Image::Format format;
		int given;
		const char *message;
	};
	const Case cases[] = {
		{ 4, 4, false, Image::FORMAT_RGBA8, 10, "Expected Image data size of 4x4x4 (RGBA8 without mipmaps) = 64 bytes, got 10 bytes instead." },
		{ 2, 2, true, Image::FORMAT_L8, 4, "Expected Image data size of 2x2x1 (Lum8 with 1 mipmap) = 5 bytes, got 4 bytes instead." },
		{ 4, 4, true, Image::FORMAT_L8, 16, "Expected Image data size of 4x4x1 (Lum8 with 2 mipmaps) = 21 bytes, got 16 bytes instead." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Ref<Image> img = make_image(c.w, c.h, c.format, std::vector<uint8_t>(c.given, 7), c.mipmaps);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_TRUE(img->is_empty());
		EXPECT_EQ(img->get_width(), 0);
		EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
	}
}

TEST(ImageCreateTest, DataIsSharedAndWritesStayPrivate) {
	Vector<uint8_t> bytes = image_bytes({ 1, 2, 3, 4 });
	Ref<Image> a = Image::create_from_data(2, 2, false, Image::FORMAT_L8, bytes);
	EXPECT_EQ(a->ptr(), bytes.ptr()); // taken without a copy
	Ref<Image> b = Image::create_from_data(2, 2, false, Image::FORMAT_L8, a->get_data());
	b->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(bytes_of(a), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
	EXPECT_EQ(bytes_of(b), (std::vector<uint8_t>{ 255, 2, 3, 4 }));
	EXPECT_EQ(to_std(bytes), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
}

// --- 3D validation --------------------------------------------------------------

TEST(ImageValidate3DTest, ChainOfSlicesIsCountedLevelByLevel) {
	auto slices = [](const std::vector<int> &p_sizes) {
		Vector<Ref<Image>> out;
		for (int s : p_sizes) {
			out.push_back(Image::create_empty(s, s, false, Image::FORMAT_RGBA8));
		}
		return out;
	};
	// 8x8x4 with mipmaps: 4 slices of 8, 2 of 4, 1 of 2, 1 of 1.
	const std::vector<int> good = { 8, 8, 8, 8, 4, 4, 2, 1 };
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 4, true, slices(good)), Image::VALIDATE_3D_OK);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 4, true, slices({ 8, 8, 8, 8, 4, 4, 2 })), Image::VALIDATE_3D_MISSING_IMAGES);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 4, true, slices({ 8, 8, 8, 8, 4, 4, 2, 1, 1 })), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 4, true, slices({ 8, 8, 8, 8, 4, 2, 2, 1 })), Image::VALIDATE_3D_SIZE_MISMATCH);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGB8, 8, 8, 4, true, slices(good)), Image::VALIDATE_3D_FORMAT_MISMATCH);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 4, true, Vector<Ref<Image>>()), Image::VALIDATE_3D_MISSING_IMAGES);

	Vector<Ref<Image>> with_null = slices({ 8, 8 });
	with_null.push_back(Ref<Image>());
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 3, false, with_null), Image::VALIDATE_3D_EMPTY_IMAGE);
	Vector<Ref<Image>> with_mips = slices({ 8 });
	with_mips.push_back(Image::create_empty(8, 8, true, Image::FORMAT_RGBA8));
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 2, false, with_mips), Image::VALIDATE_3D_HAS_MIPMAPS);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 2, false, slices({ 8, 8, 8 })), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, 0, false, Vector<Ref<Image>>()), Image::VALIDATE_3D_OK);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 8, 8, -1, false, Vector<Ref<Image>>()), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	// A depth below 1 with mipmaps must not read past the list.
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 1, 1, 0, true, slices({ 1 })), Image::VALIDATE_3D_OK);

	EXPECT_EQ(u8(Image::get_3d_image_validation_error_text(Image::VALIDATE_3D_HAS_MIPMAPS)), "Image has included mipmaps");
	EXPECT_EQ(u8(Image::get_3d_image_validation_error_text(Image::VALIDATE_3D_OK)), "Ok");
	EXPECT_TRUE(Image::get_3d_image_validation_error_text(Image::Validate3DError(7)).is_empty());
}

// --- Whole-image scans -------------------------------------------------------------

TEST(ImageScanTest, DetectAlphaClassifiesTheAlphaBytes) {
	struct Case {
		std::vector<uint8_t> alphas;
		Image::AlphaMode expected;
	};
	const Case cases[] = {
		{ { 0, 255 }, Image::ALPHA_BIT },
		{ { 1, 254 }, Image::ALPHA_BIT },
		{ { 255, 200 }, Image::ALPHA_BLEND },
		{ { 255, 254 }, Image::ALPHA_NONE },
		{ { 2, 0 }, Image::ALPHA_BLEND },
		{ { 253, 255 }, Image::ALPHA_BLEND },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> rgba;
		std::vector<uint8_t> la;
		for (uint8_t a : c.alphas) {
			rgba.insert(rgba.end(), { 9, 9, 9, a });
			la.insert(la.end(), { 9, a });
		}
		EXPECT_EQ(make_image(int(c.alphas.size()), 1, Image::FORMAT_RGBA8, rgba)->detect_alpha(), c.expected);
		EXPECT_EQ(make_image(int(c.alphas.size()), 1, Image::FORMAT_LA8, la)->detect_alpha(), c.expected);
	}
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->detect_alpha(), Image::ALPHA_BLEND);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT3)->detect_alpha(), Image::ALPHA_BLEND);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_BPTC_RGBA)->detect_alpha(), Image::ALPHA_NONE);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_RGBAF)->detect_alpha(), Image::ALPHA_NONE);
	Ref<Image> empty;
	empty = Ref<Image>::instantiate();
	EXPECT_EQ(empty->detect_alpha(), Image::ALPHA_NONE);
}

TEST(ImageScanTest, IsInvisibleLooksOnlyAtAlpha) {
	EXPECT_TRUE(make_image(2, 1, Image::FORMAT_RGBA8, { 255, 255, 255, 0, 1, 2, 3, 0 })->is_invisible());
	EXPECT_FALSE(make_image(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 0, 0, 0, 1 })->is_invisible());
	EXPECT_FALSE(Image::create_empty(2, 2, false, Image::FORMAT_RGB8)->is_invisible());
	EXPECT_TRUE(make_image(1, 1, Image::FORMAT_LA8, { 200, 0 })->is_invisible());
	EXPECT_TRUE(make_image_of<float>(2, 1, Image::FORMAT_RGBAF, { 1, 1, 1, -0.0f, 1, 1, 1, 0.0f })->is_invisible());
	EXPECT_FALSE(make_image_of<float>(1, 1, Image::FORMAT_RGBAF, { 1, 1, 1, 1e-30f })->is_invisible());
	EXPECT_TRUE(make_image_of<uint16_t>(1, 1, Image::FORMAT_RGBAH, { 0x3C00, 0, 0, 0x8000 })->is_invisible());
	EXPECT_TRUE(make_image_of<uint16_t>(1, 1, Image::FORMAT_RGBA4444, { 0xFFF0 })->is_invisible());
	EXPECT_FALSE(make_image_of<uint16_t>(1, 1, Image::FORMAT_RGBA4444, { 0x0001 })->is_invisible());
	EXPECT_FALSE(make_image_of<uint16_t>(1, 1, Image::FORMAT_RGBA16I, { 0, 0, 0, 1 })->is_invisible());
	Ref<Image> empty;
	empty = Ref<Image>::instantiate();
	EXPECT_TRUE(empty->is_invisible());
}

TEST(ImageScanTest, UsedRectBoundsThePixelsWithAlpha) {
	Ref<Image> img = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(img->get_used_rect(), Rect2i());
	img->set_pixel(2, 1, Color(1, 0, 0, 0.5f));
	EXPECT_EQ(img->get_used_rect(), Rect2i(2, 1, 1, 1));
	img->set_pixel(0, 3, Color(0, 0, 0, 1));
	EXPECT_EQ(img->get_used_rect(), Rect2i(0, 1, 3, 3));
	EXPECT_EQ(Image::create_empty(5, 3, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 5, 3));
	EXPECT_EQ(Image::create_empty(5, 3, false, Image::FORMAT_RGB565)->get_used_rect(), Rect2i(0, 0, 5, 3));
}

TEST(ImageScanTest, GetRegionCopiesTheRectangleAndZeroesWhatLiesOutside) {
	std::vector<uint8_t> bytes;
	for (int i = 0; i < 16; i++) {
		bytes.push_back(uint8_t(i + 1));
	}
	Ref<Image> src = make_image(4, 4, Image::FORMAT_L8, bytes);
	Ref<Image> region = src->get_region(Rect2i(1, 1, 2, 2));
	EXPECT_EQ(region->get_size(), Vector2i(2, 2));
	EXPECT_EQ(bytes_of(region), (std::vector<uint8_t>{ 6, 7, 10, 11 }));
	Ref<Image> past = src->get_region(Rect2i(3, 3, 2, 2));
	EXPECT_EQ(bytes_of(past), (std::vector<uint8_t>{ 16, 0, 0, 0 }));
}

// --- Pixel access ------------------------------------------------------------------

TEST(ImagePixelTest, EncodesEachFormatByItsRule) {
	struct Case {
		Image::Format format;
		Color color;
		std::vector<uint8_t> stored;
	};
	auto u16 = [](std::initializer_list<uint16_t> p_values) {
		std::vector<uint8_t> out;
		for (uint16_t v : p_values) {
			out.push_back(uint8_t(v & 0xFF));
			out.push_back(uint8_t(v >> 8));
		}
		return out;
	};
	auto u32 = [](uint32_t p_value) {
		return std::vector<uint8_t>{ uint8_t(p_value), uint8_t(p_value >> 8), uint8_t(p_value >> 16), uint8_t(p_value >> 24) };
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Case cases[] = {
		{ Image::FORMAT_RGBA8, Color(0.5f, 1.0f, 0.0f, 2.0f), { 127, 255, 0, 255 } },
		{ Image::FORMAT_RGB8, Color(-1.0f, 0.999f, 0.1f), { 0, 254, 25 } },
		{ Image::FORMAT_L8, Color(0.2f, 0.8f, 0.4f), { 204 } },
		{ Image::FORMAT_LA8, Color(0.2f, 0.1f, 0.4f, 0.5f), { 102, 127 } },
		{ Image::FORMAT_RG8, Color(nan, 0.5f, 0), { 0, 127 } },
		{ Image::FORMAT_RGBA4444, Color(1, 0, 0, 1), u16({ 0xF00F }) },
		{ Image::FORMAT_RGBA4444, Color(0.5f, 0.5f, 0.5f, 0.5f), u16({ 0x7777 }) },
		{ Image::FORMAT_RGB565, Color(1, 1, 1, 0), u16({ 0xFFFF }) },
		{ Image::FORMAT_RGB565, Color(0.5f, 0.5f, 0.5f), u16({ (15 << 11) | (31 << 5) | 15 }) },
		{ Image::FORMAT_RH, Color(1.0e-5f, 0, 0), u16({ 0x0000 }) },
		{ Image::FORMAT_RH, Color(-2.0f, 0, 0), u16({ 0xC000 }) },
		{ Image::FORMAT_RH, Color(70000.0f, 0, 0), u16({ 0x7C00 }) },
		{ Image::FORMAT_RH, Color(-70000.0f, 0, 0), u16({ 0xFC00 }) },
		{ Image::FORMAT_RH, Color(nan, 0, 0), u16({ 0x7FFF }) },
		{ Image::FORMAT_RGBAH, Color(1, 0.5f, 0, 1), u16({ 0x3C00, 0x3800, 0, 0x3C00 }) },
		{ Image::FORMAT_RGBE9995, Color(0, 0, 0), u32(0) },
		{ Image::FORMAT_RGBE9995, Color(1, 0.5f, 0.25f), u32(0x81010100) },
		{ Image::FORMAT_RGBE9995, Color(100000.0f, 0, 0), u32(0xF80001FF) },
		{ Image::FORMAT_R16, Color(0.5f, 0, 0), u16({ 32767 }) },
		{ Image::FORMAT_RGBA16, Color(1, 0, 2, -1), u16({ 65535, 0, 65535, 0 }) },
		{ Image::FORMAT_R16I, Color(70000.5f, 0, 0), u16({ 65535 }) },
		{ Image::FORMAT_R16I, Color(-3.0f, 0, 0), u16({ 0 }) },
		{ Image::FORMAT_R16I, Color(2.9f, 0, 0), u16({ 2 }) },
		{ Image::FORMAT_RG16I, Color(300.0f, 7.5f, 0), u16({ 300, 7 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "format " << c.format);
		Ref<Image> img = Image::create_empty(1, 1, false, c.format);
		img->set_pixel(0, 0, c.color);
		EXPECT_EQ(bytes_of(img), c.stored);
	}
}

TEST(ImagePixelTest, DecodesEachFormatByItsRule) {
	struct Case {
		Image::Format format;
		std::vector<uint8_t> stored;
		Color expected;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGBA8, { 127, 255, 0, 51 }, Color(float(127.0 / 255.0), 1, 0, 0.2f) },
		{ Image::FORMAT_L8, { 204 }, Color(0.8f, 0.8f, 0.8f, 1) },
		{ Image::FORMAT_LA8, { 51, 255 }, Color(0.2f, 0.2f, 0.2f, 1) },
		{ Image::FORMAT_R8, { 255 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RGBA4444, { 0x0F, 0xF0 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RGB565, { 0x00, 0xF8 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RGB565, { 0xE0, 0x07 }, Color(0, 1, 0, 1) },
		{ Image::FORMAT_RGBE9995, { 0x00, 0x01, 0x01, 0x81 }, Color(1, 0.5f, 0.25f, 1) },
		{ Image::FORMAT_RG16, { 0xFF, 0xFF, 0, 0 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RGB16I, { 0xFF, 0xFF, 5, 0, 0, 1 }, Color(65535, 5, 256, 1) },
		{ Image::FORMAT_RGH, { 0x00, 0x3C, 0x00, 0xC0 }, Color(1, -2, 0, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "format " << c.format);
		const Color got = make_image(1, 1, c.format, c.stored)->get_pixel(0, 0);
		EXPECT_EQ(got.r, c.expected.r);
		EXPECT_EQ(got.g, c.expected.g);
		EXPECT_EQ(got.b, c.expected.b);
		EXPECT_EQ(got.a, c.expected.a);
	}
}

TEST(ImagePixelTest, FloatAndHalfComponentsRoundTrip) {
	Ref<Image> f = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	f->set_pixelv(Vector2i(1, 0), Color(-1.5f, 1e20f, 0.125f, 3));
	EXPECT_EQ(f->get_pixelv(Vector2i(1, 0)), Color(-1.5f, 1e20f, 0.125f, 3));
	EXPECT_EQ(f->get_pixel(0, 0), Color(0, 0, 0, 0));
	Ref<Image> h = Image::create_empty(1, 1, false, Image::FORMAT_RGBH);
	h->set_pixel(0, 0, Color(0.25f, 1024.0f, -0.5f, 0.5f));
	EXPECT_EQ(h->get_pixel(0, 0), Color(0.25f, 1024.0f, -0.5f, 1.0f));
	// RGBE9995 drops alpha.
	Ref<Image> e = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
	e->set_pixel(0, 0, Color(1, 0.5f, 0.25f, 0));
	EXPECT_EQ(e->get_pixel(0, 0), Color(1, 0.5f, 0.25f, 1));
	e->set_pixel(0, 0, Color(1e9f, 0, 0));
	EXPECT_EQ(e->get_pixel(0, 0).r, 65408.0f);
}

TEST(ImagePixelTest, CompressedAndOutsideAccessIsRefused) {
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	{
		ErrorCapture capture;
		EXPECT_EQ(dxt->get_pixel(0, 0), Color());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Color()");
		EXPECT_EQ(capture.reports[0].message, "Can't get_pixel() on compressed image, sorry.");
	}
	{
		ErrorCapture capture;
		dxt->set_pixel(0, 0, Color(1, 1, 1));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Can't set_pixel() on compressed image, sorry.");
		const std::vector<uint8_t> bytes = bytes_of(dxt);
		EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 8);
	}
	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	ErrorCapture capture;
	EXPECT_EQ(img->get_pixel(2, 0), Color());
	EXPECT_EQ(img->get_pixel(0, -1), Color());
	img->set_pixel(0, 2, Color(1, 1, 1));
	img->set_pixel(-1, 0, Color(1, 1, 1));
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 0, 0, 0, 0 }));
}

// --- Shrinking ----------------------------------------------------------------------

TEST(ImageShrinkTest, HalvesLevelZeroOrDropsIt) {
	// 5x4 L8: the fifth column takes no part.
	std::vector<uint8_t> bytes(20);
	for (int i = 0; i < 20; i++) {
		bytes[i] = uint8_t(i * 10);
	}
	Ref<Image> img = make_image(5, 4, Image::FORMAT_L8, bytes);
	img->shrink_x2();
	EXPECT_EQ(img->get_size(), Vector2i(2, 2));
	// (0 + 10 + 50 + 60 + 2) >> 2 = 30, and so on.
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 30, 50, 130, 150 }));

	Ref<Image> mips = Image::create_empty(2, 2, true, Image::FORMAT_RGBA8);
	mips->fill(Color(1, 0, 0, 1));
	mips->set_pixel(0, 0, Color(0, 1, 0, 1));
	const std::vector<uint8_t> before = bytes_of(mips);
	const std::vector<uint8_t> level1(before.begin() + 16, before.end());
	mips->shrink_x2();
	EXPECT_EQ(mips->get_size(), Vector2i(1, 1));
	EXPECT_TRUE(mips->has_mipmaps());
	EXPECT_EQ(bytes_of(mips), level1);

	Ref<Image> dxt = Image::create_empty(8, 8, true, Image::FORMAT_DXT1);
	dxt->shrink_x2();
	EXPECT_EQ(dxt->get_size(), Vector2i(4, 4));
	EXPECT_EQ(dxt->get_data_size(), 8 + 8 + 8);
}

TEST(ImageShrinkTest, RefusalsLeaveTheImageAsItWas) {
	struct Case {
		Ref<Image> image;
		const char *error;
	};
	Ref<Image> empty;
	empty = Ref<Image>::instantiate();
	const Case cases[] = {
		{ empty, "Condition \"data.is_empty()\" is true." },
		{ Image::create_empty(1, 8, false, Image::FORMAT_RGBA8), "Condition \"data.is_empty() || new_data.is_empty()\" is true." },
		{ Image::create_empty(1, 1, true, Image::FORMAT_RGBA8), "Condition \"new_data.is_empty()\" is true." },
		{ Image::create_empty(8, 8, false, Image::FORMAT_DXT1), "Condition \"is_compressed()\" is true." },
	};
	for (const Case &c : cases) {
		const Vector2i size = c.image->get_size();
		const int64_t bytes = c.image->get_data_size();
		ErrorCapture capture;
		c.image->shrink_x2();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(c.image->get_size(), size);
		EXPECT_EQ(c.image->get_data_size(), bytes);
	}
}

} // namespace
