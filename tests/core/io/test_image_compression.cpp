#include "core/io/image.h"
#include "tests/core/io/test_image_fixture.h"

namespace {

// A stand-in decompressor: unpacks any block image into opaque white RGBA8.
int decompress_calls = 0;
void white_decompressor(Image *p_image) {
	decompress_calls++;
	p_image->initialize_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8);
	p_image->fill(Color(1, 1, 1, 1));
}

// Puts the stand-in in one slot for the life of the object.
class DecompressorSlot {
	Image::DecompressFunc *slot;
	Image::DecompressFunc saved;

public:
	explicit DecompressorSlot(Image::DecompressFunc *p_slot) :
			slot(p_slot), saved(*p_slot) {
		*slot = white_decompressor;
		decompress_calls = 0;
	}
	~DecompressorSlot() { *slot = saved; }
};

TEST(ImageCompressTest, CompressorSlotsAreEmpty) {
	struct Case {
		int mode;
		int source;
		Error result;
		const char *error;
	};
	const Case cases[] = {
		{ Image::COMPRESS_S3TC, Image::COMPRESS_SOURCE_GENERIC, ERR_UNAVAILABLE, "Parameter \"_image_compress_bc_func\" is null." },
		{ Image::COMPRESS_ETC, Image::COMPRESS_SOURCE_SRGB, ERR_UNAVAILABLE, "Parameter \"_image_compress_etc1_func\" is null." },
		{ Image::COMPRESS_ETC2, Image::COMPRESS_SOURCE_NORMAL, ERR_UNAVAILABLE, "Parameter \"_image_compress_etc2_func\" is null." },
		{ Image::COMPRESS_BPTC, Image::COMPRESS_SOURCE_GENERIC, ERR_UNAVAILABLE, "Parameter \"_image_compress_bptc_func\" is null." },
		{ Image::COMPRESS_ASTC, Image::COMPRESS_SOURCE_GENERIC, ERR_UNAVAILABLE, "Parameter \"_image_compress_astc_func\" is null." },
		{ 5, Image::COMPRESS_SOURCE_GENERIC, ERR_INVALID_PARAMETER, "Index p_mode = 5 is out of bounds (COMPRESS_MAX = 5)." },
		{ Image::COMPRESS_S3TC, 3, ERR_INVALID_PARAMETER, "Index p_source = 3 is out of bounds (COMPRESS_SOURCE_MAX = 3)." },
	};
	for (const Case &c : cases) {
		Ref<Image> img = make_image(2, 1, Image::FORMAT_RGB8, { 1, 2, 3, 4, 5, 6 });
		ErrorCapture capture;
		EXPECT_EQ(img->compress(Image::CompressMode(c.mode), Image::CompressSource(c.source)), c.result);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(img->get_format(), Image::FORMAT_RGB8);
		EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 1, 2, 3, 4, 5, 6 }));
	}
	Ref<Image> img = make_image(1, 1, Image::FORMAT_L8, { 9 });
	{
		ErrorCapture capture;
		EXPECT_EQ(img->compress_from_channels(Image::CompressMode(7), Image::USED_CHANNELS_L), OK);
		EXPECT_EQ(img->compress_from_channels(Image::COMPRESS_MAX, Image::USED_CHANNELS_L), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	}
	Ref<Image> empty = Ref<Image>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(empty->compress(Image::COMPRESS_BPTC), ERR_INVALID_DATA);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"data.is_empty()\" is true. Returning: USED_CHANNELS_RGBA", "Condition \"data.is_empty()\" is true. Returning: ERR_INVALID_DATA" }));
}

TEST(ImageCompressTest, DecompressRoutesFormatsToTheirSlot) {
	struct Case {
		Image::Format format;
		Image::DecompressFunc *slot;
	};
	const Case cases[] = {
		{ Image::FORMAT_DXT1, &Image::_image_decompress_bc_func },
		{ Image::FORMAT_RGTC_RG, &Image::_image_decompress_bc_func },
		{ Image::FORMAT_DXT5_RA_AS_RG, &Image::_image_decompress_bc_func },
		{ Image::FORMAT_BPTC_RGBFU, &Image::_image_decompress_bptc_func },
		{ Image::FORMAT_ETC, &Image::_image_decompress_etc1_func },
		{ Image::FORMAT_ETC2_RA_AS_RG, &Image::_image_decompress_etc2_func },
		{ Image::FORMAT_ASTC_8x8_HDR, &Image::_image_decompress_astc_func },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "format " << c.format);
		Ref<Image> img = Image::create_empty(8, 8, false, c.format);
		{
			ErrorCapture capture;
			EXPECT_EQ(img->decompress(), ERR_UNAVAILABLE);
			EXPECT_EQ(capture.count(), 0u);
			EXPECT_EQ(img->get_format(), c.format);
		}
		DecompressorSlot installed(c.slot);
		EXPECT_EQ(img->decompress(), OK);
		EXPECT_EQ(decompress_calls, 1);
		EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(img->get_pixel(7, 7), Color(1, 1, 1, 1));
	}
	DecompressorSlot installed(&Image::_image_decompress_bc_func);
	Ref<Image> plain = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(plain->decompress(), ERR_UNAVAILABLE);
	EXPECT_EQ(decompress_calls, 0);
}

TEST(ImageCompressTest, CanDecompressNamesTheFamilies) {
	EXPECT_FALSE(Image::can_decompress("s3tc"));
	DecompressorSlot bc(&Image::_image_decompress_bc_func);
	DecompressorSlot etc1(&Image::_image_decompress_etc1_func);
	EXPECT_TRUE(Image::can_decompress("s3tc"));
	EXPECT_FALSE(Image::can_decompress("S3TC"));
	EXPECT_FALSE(Image::can_decompress("etc"));
	EXPECT_FALSE(Image::can_decompress("bptc"));
	EXPECT_FALSE(Image::can_decompress("etc2"));
	DecompressorSlot astc(&Image::_image_decompress_astc_func);
	EXPECT_TRUE(Image::can_decompress("astc"));
}

TEST(ImageCompressTest, DetectUsedChannels) {
	struct Case {
		Image::Format format;
		std::vector<Color> pixels;
		Image::CompressSource source;
		Image::UsedChannels expected;
	};
	const Color grey(0.5f, 0.5f, 0.5f, 1);
	const Case cases[] = {
		{ Image::FORMAT_RGBA8, { grey, grey }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ Image::FORMAT_RGBA8, { Color(0.5f, 0.5f, 0.5f, 0.5f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_RGBA8, { Color(0.2f, 0, 0, 1), Color(0.8f, 0, 0, 1) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ Image::FORMAT_RGBA8, { Color(0.2f, 0, 0, 1), Color(0.8f, 0, 0, 1) }, Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGB8, { Color(0.2f, 0.5f, 0, 1) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RG },
		{ Image::FORMAT_RGB8, { Color(1, 0, 0), Color(0, 0, 1) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGBA8, { Color(1, 0, 0, 0.5f), Color(0, 0, 1, 1) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGBA },
		// Alpha of exactly 0.999 does not count; 0.998 does.
		{ Image::FORMAT_RGBAF, { Color(0.3f, 0.3f, 0.3f, 0.999f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ Image::FORMAT_RGBAF, { Color(0.3f, 0.3f, 0.3f, 0.998f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_R8, { Color(0, 0, 0) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ Image::FORMAT_L8, { Color(1, 0, 0) }, Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_L },
		{ Image::FORMAT_RGBA8, { Color(1, 0, 0, 0.5f) }, Image::COMPRESS_SOURCE_NORMAL, Image::USED_CHANNELS_RG },
		{ Image::FORMAT_LA8, { Color(1, 0, 0, 0.5f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_LA8, { Color(1, 0, 0, 1) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "format " << c.format << " source " << c.source);
		Ref<Image> img = Image::create_empty(int(c.pixels.size()), 1, false, c.format);
		for (size_t i = 0; i < c.pixels.size(); i++) {
			img->set_pixel(int(i), 0, c.pixels[i]);
		}
		EXPECT_EQ(img->detect_used_channels(c.source), c.expected);
	}
	ErrorCapture capture;
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"is_compressed()\" is true. Returning: USED_CHANNELS_RGBA");
}

} // namespace
