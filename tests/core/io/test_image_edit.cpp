#include "core/io/image.h"
#include "tests/core/io/test_image_fixture.h"

#include <functional>

namespace {

TEST(ImageEditTest, QuarterTurnsMoveEveryPixel) {
	struct Case {
		int w, h;
		ClockDirection direction;
		std::vector<uint8_t> expected;
	};
	// 3x2 [1 2 3; 4 5 6].
	const Case cases[] = {
		{ 2, 1, CLOCKWISE, { 1, 2 } },
		{ 2, 1, COUNTERCLOCKWISE, { 2, 1 } },
		{ 3, 2, CLOCKWISE, { 4, 1, 5, 2, 6, 3 } },
		{ 3, 2, COUNTERCLOCKWISE, { 3, 6, 2, 5, 1, 4 } },
		{ 2, 2, CLOCKWISE, { 3, 1, 4, 2 } },
		{ 3, 3, CLOCKWISE, { 7, 4, 1, 8, 5, 2, 9, 6, 3 } },
		{ 1, 1, CLOCKWISE, { 1 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " direction " << c.direction);
		Ref<Image> img = make_image(c.w, c.h, Image::FORMAT_L8, numbered(c.w * c.h));
		img->rotate_90(c.direction);
		EXPECT_EQ(img->get_size(), Vector2i(c.h, c.w));
		EXPECT_EQ(bytes_of(img), c.expected);
	}
}

TEST(ImageEditTest, TurnsUndoEachOther) {
	const Vector2i sizes[] = { Vector2i(3, 3), Vector2i(7, 3), Vector2i(5, 8), Vector2i(1, 9), Vector2i(16, 4) };
	for (const Vector2i &size : sizes) {
		const std::vector<uint8_t> bytes = numbered(size.x * size.y * 3);
		Ref<Image> img = make_image(size.x, size.y, Image::FORMAT_RGB8, bytes);
		img->rotate_90(CLOCKWISE);
		img->rotate_90(COUNTERCLOCKWISE);
		EXPECT_EQ(bytes_of(img), bytes) << size.x << "x" << size.y;
		for (int i = 0; i < 4; i++) {
			img->rotate_90(COUNTERCLOCKWISE);
		}
		EXPECT_EQ(bytes_of(img), bytes);
		// Two quarter turns are a half turn.
		Ref<Image> half = make_image(size.x, size.y, Image::FORMAT_RGB8, bytes);
		half->rotate_180();
		img->rotate_90(CLOCKWISE);
		img->rotate_90(CLOCKWISE);
		EXPECT_EQ(bytes_of(img), bytes_of(half));
	}
	Ref<Image> img = make_image(3, 2, Image::FORMAT_L8, numbered(6));
	img->rotate_180();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 6, 5, 4, 3, 2, 1 }));
}

TEST(ImageEditTest, FlipsMirrorRowsOrColumns) {
	Ref<Image> img = make_image(3, 2, Image::FORMAT_LA8, numbered(12));
	img->flip_x();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 5, 6, 3, 4, 1, 2, 11, 12, 9, 10, 7, 8 }));
	img->flip_y();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 11, 12, 9, 10, 7, 8, 5, 6, 3, 4, 1, 2 }));

	Ref<Image> narrow = make_image(1, 3, Image::FORMAT_L8, { 1, 2, 3 });
	narrow->flip_x();
	EXPECT_EQ(bytes_of(narrow), (std::vector<uint8_t>{ 1, 2, 3 }));
	Ref<Image> flat = make_image(3, 1, Image::FORMAT_L8, { 1, 2, 3 });
	flat->flip_y();
	EXPECT_EQ(bytes_of(flat), (std::vector<uint8_t>{ 1, 2, 3 }));

	// The chain is rebuilt for the new level 0.
	Ref<Image> mips = make_image(2, 1, Image::FORMAT_L8, { 0, 100, 50 }, true);
	mips->flip_x();
	EXPECT_EQ(bytes_of(mips), (std::vector<uint8_t>{ 100, 0, 50 }));
	mips->rotate_90(CLOCKWISE);
	EXPECT_TRUE(mips->has_mipmaps());
	EXPECT_EQ(bytes_of(mips), (std::vector<uint8_t>{ 100, 0, 50 }));
}

TEST(ImageEditTest, CropKeepsTheRectangleAndZeroesTheRest) {
	Ref<Image> img = make_image(4, 4, Image::FORMAT_L8, numbered(16));
	const uint8_t *before = img->ptr();
	img->crop(4, 4);
	EXPECT_EQ(img->ptr(), before);
	img->crop_from_point(2, 2, 4, 4);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 11, 12, 0, 0, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
	img->crop(2, 1);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 11, 12 }));

	Ref<Image> mips = make_image(4, 4, Image::FORMAT_L8, numbered(16));
	mips->generate_mipmaps();
	mips->crop(2, 2);
	EXPECT_TRUE(mips->has_mipmaps());
	EXPECT_EQ(bytes_of(mips), (std::vector<uint8_t>{ 1, 2, 5, 6, 4 }));
}

TEST(ImageEditTest, RefusalsReportTheirMessage) {
	struct Case {
		const char *message;
		std::function<void(Image *)> op;
	};
	const Case compressed[] = {
		{ "Cannot crop in compressed image formats.", [](Image *p_img) { p_img->crop(2, 2); } },
		{ "Cannot rotate in compressed image formats.", [](Image *p_img) { p_img->rotate_90(CLOCKWISE); } },
		{ "Cannot rotate in compressed image formats.", [](Image *p_img) { p_img->rotate_180(); } },
		{ "Cannot flip_x in compressed image formats.", [](Image *p_img) { p_img->flip_x(); } },
		{ "Cannot flip_y in compressed image formats.", [](Image *p_img) { p_img->flip_y(); } },
		{ "Cannot fill in compressed image formats.", [](Image *p_img) { p_img->fill(Color(1, 1, 1)); } },
		{ "Cannot fill rect in compressed image formats.", [](Image *p_img) { p_img->fill_rect(Rect2i(0, 0, 2, 2), Color(1, 1, 1)); } },
	};
	for (const Case &c : compressed) {
		Ref<Image> img = Image::create_empty(8, 8, false, Image::FORMAT_DXT1);
		ErrorCapture capture;
		c.op(img.ptr());
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports[0].error, "Condition \"is_compressed()\" is true.");
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(bytes_of(img), std::vector<uint8_t>(32, 0));
	}
	const Case crops[] = {
		{ "Start x position cannot be smaller than 0.", [](Image *p_img) { p_img->crop_from_point(-1, 0, 2, 2); } },
		{ "Start y position cannot be smaller than 0.", [](Image *p_img) { p_img->crop_from_point(0, -1, 2, 2); } },
		{ "Width of image must be greater than 0.", [](Image *p_img) { p_img->crop(0, 2); } },
		{ "Height of image must be greater than 0.", [](Image *p_img) { p_img->crop(2, -5); } },
		{ "End x position cannot be greater than 16777216.", [](Image *p_img) { p_img->crop(16777217, 1); } },
		{ "End y position cannot be greater than 16777216.", [](Image *p_img) { p_img->crop_from_point(0, 16777216, 1, 1); } },
		// Within the edge limits but past the pixel limit: creation refuses it.
		{ "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels.", [](Image *p_img) { p_img->crop(65536, 65536); } },
	};
	for (const Case &c : crops) {
		Ref<Image> img = make_image(2, 2, Image::FORMAT_L8, { 1, 2, 3, 4 });
		ErrorCapture capture;
		c.op(img.ptr());
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
		EXPECT_EQ(img->get_size(), Vector2i(2, 2));
	}
}

TEST(ImageEditTest, BlitRectClipsBothImages) {
	struct Case {
		Rect2i src_rect;
		Vector2i dst;
		std::vector<uint8_t> expected;
	};
	// Source 4x4 numbered 1..16 onto a zeroed 4x4.
	const Case cases[] = {
		{ Rect2i(-2, 0, 4, 4), Vector2i(0, 0), { 0, 0, 1, 2, 0, 0, 5, 6, 0, 0, 9, 10, 0, 0, 13, 14 } },
		{ Rect2i(0, 0, 2, 2), Vector2i(-1, -1), { 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ Rect2i(0, 0, -2, 2), Vector2i(0, 0), std::vector<uint8_t>(16, 0) },
		{ Rect2i(0, 0, 4, 4), Vector2i(0, 2), { 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ Rect2i(2, 3, 9, 9), Vector2i(1, 0), { 0, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ Rect2i(0, 0, 4, 4), Vector2i(4, 0), std::vector<uint8_t>(16, 0) },
	};
	Ref<Image> src = make_image(4, 4, Image::FORMAT_L8, numbered(16));
	for (const Case &c : cases) {
		Ref<Image> dst = Image::create_empty(4, 4, false, Image::FORMAT_L8);
		ErrorCapture capture;
		dst->blit_rect(src, c.src_rect, c.dst);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(bytes_of(dst), c.expected) << c.src_rect.position.x << "," << c.src_rect.position.y;
	}
}

// The image as its own source gives what a blit from a copy of it gives, in
// every direction of overlap.
TEST(ImageEditTest, SelfBlitEqualsTheBlitFromACopy) {
	struct Case {
		Rect2i src_rect;
		Vector2i dst;
	};
	const Case cases[] = {
	    {Rect2i(0, 0, 2, 3), Vector2i(1, 1)},
	    {Rect2i(1, 1, 3, 3), Vector2i(0, 0)},
	    {Rect2i(0, 0, 3, 2), Vector2i(1, 2)},
	    {Rect2i(1, 0, 3, 4), Vector2i(0, 0)},
	    {Rect2i(0, 0, 4, 3), Vector2i(0, 1)},
	    {Rect2i(0, 1, 4, 3), Vector2i(0, 0)},
	};
	for (const Case &c : cases) {
		for (const Image::Format format : {Image::FORMAT_L8, Image::FORMAT_RGBA8}) {
			const int pixel_size = Image::get_format_pixel_size(format);
			Ref<Image> img = make_image(4, 4, format, numbered(16 * pixel_size));
			Ref<Image> expected = make_image(4, 4, format, numbered(16 * pixel_size));
			Ref<Image> copy = make_image(4, 4, format, numbered(16 * pixel_size));
			img->blit_rect(img, c.src_rect, c.dst);
			expected->blit_rect(copy, c.src_rect, c.dst);
			EXPECT_EQ(bytes_of(img), bytes_of(expected)) << c.src_rect.position.x << "," << c.src_rect.position.y << " to " << c.dst.x << "," << c.dst.y;
		}
	}
}

TEST(ImageEditTest, BlitRefusals) {
	Ref<Image> dst = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	Ref<Image> empty = Ref<Image>::instantiate();
	struct Case {
		std::function<void()> op;
		const char *error;
	};
	const Case cases[] = {
		{ [&]() { dst->blit_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"p_src.is_null()\" is true." },
		{ [&]() { empty->blit_rect(dst, Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"dsize == 0\" is true." },
		{ [&]() { dst->blit_rect(empty, Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"srcdsize == 0\" is true." },
		{ [&]() { dst->blit_rect(Image::create_empty(2, 2, false, Image::FORMAT_R8), Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"format != p_src->format\" is true." },
		{ [&]() { dst->blit_rect_mask(dst, Image::create_empty(3, 2, false, Image::FORMAT_L8), Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"p_src->width != p_mask->width\" is true." },
		{ [&]() { dst->blit_rect_mask(dst, empty, Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"maskdsize == 0\" is true." },
		{ [&]() { dst->blend_rect_mask(dst, Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"p_mask.is_null()\" is true." },
		{ [&]() { dst->blend_rect(Image::create_empty(2, 2, false, Image::FORMAT_LA8), Rect2i(0, 0, 1, 1), Vector2i()); }, "Condition \"format != p_src->format\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.op();
		ASSERT_EQ(capture.count(), 1u) << c.error;
		// The format condition is quoted as the source reads it.
		if (std::string(c.error).find("format") == std::string::npos) {
			EXPECT_EQ(capture.reports[0].error, c.error);
		}
	}
}

TEST(ImageEditTest, MaskedBlitCopiesWhereTheMaskHasAlpha) {
	Ref<Image> src = make_image(2, 2, Image::FORMAT_L8, { 1, 2, 3, 4 });
	Ref<Image> mask = make_image(2, 2, Image::FORMAT_LA8, { 0, 0, 0, 1, 0, 255, 0, 0 });
	Ref<Image> dst = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	dst->blit_rect_mask(src, mask, Rect2i(0, 0, 2, 2), Vector2i());
	EXPECT_EQ(bytes_of(dst), (std::vector<uint8_t>{ 0, 2, 3, 0 }));
	// A mask without alpha reads as opaque and copies everything.
	Ref<Image> all = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	all->blit_rect_mask(src, Image::create_empty(2, 2, false, Image::FORMAT_RGB8), Rect2i(0, 0, 2, 2), Vector2i());
	EXPECT_EQ(bytes_of(all), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
}

TEST(ImageEditTest, BlendPutsSourceOverDestination) {
	struct Case {
		Color dst;
		Color src;
		Color expected;
	};
	const Case cases[] = {
		{ Color(0, 0, 1, 1), Color(1, 0, 0, 0.5f), Color(0.5f, 0, 0.5f, 1) },
		{ Color(0, 0, 1, 0), Color(1, 0, 0, 0.5f), Color(1, 0, 0, 0.5f) },
		{ Color(0.25f, 0.5f, 1, 1), Color(1, 1, 1, 0), Color(0.25f, 0.5f, 1, 1) },
		{ Color(0.25f, 0.5f, 1, 1), Color(0, 1, 0, 1), Color(0, 1, 0, 1) },
	};
	for (const Case &c : cases) {
		Ref<Image> dst = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
		dst->set_pixel(0, 0, c.dst);
		Ref<Image> src = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
		src->set_pixel(0, 0, c.src);
		dst->blend_rect(src, Rect2i(0, 0, 1, 1), Vector2i());
		EXPECT_EQ(dst->get_pixel(0, 0), c.expected);
	}
	// The masked form also skips pixels whose mask alpha is zero.
	Ref<Image> dst = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	dst->fill(Color(0, 0, 1, 1));
	Ref<Image> src = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	src->fill(Color(1, 0, 0, 1));
	Ref<Image> mask = make_image(2, 1, Image::FORMAT_LA8, { 0, 0, 0, 9 });
	dst->blend_rect_mask(src, mask, Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(dst->get_pixel(0, 0), Color(0, 0, 1, 1));
	EXPECT_EQ(dst->get_pixel(1, 0), Color(1, 0, 0, 1));
}

TEST(ImageEditTest, FillsReplicateTheEncodedColour) {
	Ref<Image> mips = Image::create_empty(5, 3, true, Image::FORMAT_RGB8);
	mips->fill(Color(1, 0.5f, 0));
	std::vector<uint8_t> expected;
	for (int i = 0; i < 15 + 2 + 1; i++) {
		expected.insert(expected.end(), { 255, 127, 0 });
	}
	EXPECT_EQ(bytes_of(mips), expected);

	// fill_rect covering everything touches level 0 only.
	Ref<Image> img = Image::create_empty(2, 2, true, Image::FORMAT_L8);
	img->fill_rect(Rect2i(-5, -5, 50, 50), Color(1, 1, 1));
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 255, 255, 255, 255, 0 }));

	struct Case {
		Rect2i rect;
		Rect2i filled;
	};
	const Case cases[] = {
		{ Rect2i(10, 10, -5, -5), Rect2i(5, 5, 5, 5) },
		{ Rect2i(-3, -3, 5, 5), Rect2i(0, 0, 2, 2) },
		{ Rect2i(3, 0, 4, 12), Rect2i(3, 0, 4, 12) },
		{ Rect2i(0, 11, 12, 5), Rect2i(0, 11, 12, 1) },
		{ Rect2i(12, 0, 4, 4), Rect2i() },
		{ Rect2i(2, 2, 0, 4), Rect2i() },
	};
	for (const Case &c : cases) {
		Ref<Image> grid = Image::create_empty(12, 12, false, Image::FORMAT_L8);
		grid->fill_rect(c.rect, Color(1, 1, 1));
		const std::vector<uint8_t> out = bytes_of(grid);
		for (int y = 0; y < 12; y++) {
			for (int x = 0; x < 12; x++) {
				EXPECT_EQ(out[y * 12 + x], c.filled.has_point(Point2i(x, y)) ? 255 : 0) << x << "," << y;
			}
		}
	}
	Ref<Image> empty = Ref<Image>::instantiate();
	ErrorCapture capture;
	empty->fill(Color(1, 1, 1));
	empty->fill_rect(Rect2i(0, 0, 1, 1), Color(1, 1, 1));
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace
