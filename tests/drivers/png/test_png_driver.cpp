#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"

#include "core/io/file_access_memory.h"
#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace test_png_driver {

using windows_test_environment::run;
using windows_test_environment::TempDir;

static const std::string peer = std::string("python3 ") + VANTOR_SOURCE_DIR + "/tests/drivers/png/png_peer.py";

static std::vector<uint8_t> read_bytes(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static std::string hex(const Vector<uint8_t> &p_data) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (int i = 0; i < p_data.size(); i++) {
		out += digits[p_data[i] >> 4];
		out += digits[p_data[i] & 15];
	}
	return out;
}

static Ref<Image> make_image(int p_width, int p_height, Image::Format p_format, const std::vector<uint8_t> &p_pixels) {
	Vector<uint8_t> data;
	data.resize(int(p_pixels.size()));
	memcpy(data.ptrw(), p_pixels.data(), p_pixels.size());
	Ref<Image> image(memnew(Image));
	image->set_data(p_width, p_height, false, p_format, data);
	return image;
}

TEST(PNGDriverTest, DecodesWhatPythonWrites) {
	TempDir dir;
	struct Case {
		const char *args; // width height color_type bit_depth pixels [plte [trns]]
		Image::Format format;
		const char *pixels;
	};
	const Case cases[] = {
	    {"2 1 0 8 10ff", Image::FORMAT_L8, "10ff"},
	    {"1 2 4 8 1020a0b0", Image::FORMAT_LA8, "1020a0b0"},
	    {"2 1 2 8 010203040506", Image::FORMAT_RGB8, "010203040506"},
	    {"1 1 6 8 0a0b0c0d", Image::FORMAT_RGBA8, "0a0b0c0d"},
	    {"2 1 2 16 0102030405060708090a0b0c", Image::FORMAT_RGB8, "01030507090b"},
	    {"2 1 3 8 0100 ff000000ff00", Image::FORMAT_RGB8, "00ff00ff0000"},
	    {"2 1 3 8 0100 ff000000ff00 ff80", Image::FORMAT_RGBA8, "00ff0080ff0000ff"},
	};
	for (const Case &c : cases) {
		const std::string path = dir.file("in.png");
		run(peer + " write " + path + " " + c.args);
		const std::vector<uint8_t> bytes = read_bytes(path);
		ASSERT_FALSE(bytes.empty()) << c.args;
		Ref<Image> image = ImageLoaderPNG::load_mem_png(bytes.data(), int(bytes.size()));
		ASSERT_TRUE(image.is_valid()) << c.args;
		EXPECT_EQ(image->get_format(), c.format) << c.args;
		EXPECT_EQ(hex(image->get_data()), c.pixels) << c.args;
	}
}

TEST(PNGDriverTest, PythonReadsWhatTheEngineWrites) {
	TempDir dir;
	struct Case {
		int width, height;
		Image::Format format;
		std::vector<uint8_t> pixels;
		const char *expected; // width height depth color_type pixels
	};
	const Case cases[] = {
	    {2, 2, Image::FORMAT_L8, {0, 64, 128, 255}, "2 2 8 0 004080ff"},
	    {1, 1, Image::FORMAT_LA8, {7, 9}, "1 1 8 4 0709"},
	    {2, 1, Image::FORMAT_RGB8, {1, 2, 3, 4, 5, 6}, "2 1 8 2 010203040506"},
	    {1, 2, Image::FORMAT_RGBA8, {1, 2, 3, 4, 5, 6, 7, 8}, "1 2 8 6 0102030405060708"},
	    // Other formats go out as RGB without alpha.
	    {2, 1, Image::FORMAT_R8, {200, 100}, "2 1 8 2 c8000064000"
	                                         "0"},
	};
	for (const Case &c : cases) {
		const std::string path = dir.file("out.png");
		Ref<Image> image = make_image(c.width, c.height, c.format, c.pixels);
		ASSERT_EQ(ResourceSaverPNG::save_image(String::utf8(path.c_str()), image), OK);
		EXPECT_EQ(run(peer + " read " + path), c.expected);
		EXPECT_EQ(image->get_format(), c.format); // the caller's image is never changed
	}
}

TEST(PNGDriverTest, PackedBlocksRoundTrip) {
	Ref<Image> image = make_image(3, 1, Image::FORMAT_RGBA8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
	const Vector<uint8_t> packed = ImageLoaderPNG::lossless_pack_png(image);
	ASSERT_GT(packed.size(), 8);
	EXPECT_EQ(hex(packed).substr(0, 16), "504e472089504e47"); // "PNG " then the signature
	Ref<Image> back = ImageLoaderPNG::unpack_mem_png(packed);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(hex(back->get_data()), "0102030405060708090a0b0c");

	ErrorCapture capture;
	EXPECT_TRUE(ImageLoaderPNG::unpack_mem_png(packed.ptr(), 3).is_null());
	const uint8_t wrong[] = {'P', 'N', 'X', ' ', 0};
	EXPECT_TRUE(ImageLoaderPNG::unpack_mem_png(wrong, 5).is_null());
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_size < 4\" is true. Returning: Ref<Image>()");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' '\" is true. Returning: Ref<Image>()");
}

TEST(PNGDriverTest, CorruptStreamsAreRefused) {
	const Vector<uint8_t> good = ResourceSaverPNG::save_image_to_buffer(make_image(4, 4, Image::FORMAT_L8, std::vector<uint8_t>(16, 9)));
	ASSERT_GT(good.size(), 0);
	Vector<uint8_t> bad = good;
	bad.resize(good.size() / 2); // cut in the middle of the data
	Ref<Image> image(memnew(Image));
	ErrorCapture capture;
	EXPECT_EQ(PNGDriverCommon::png_to_image(bad.ptr(), bad.size(), false, image), ERR_FILE_CORRUPT);
	EXPECT_TRUE(image->is_empty()); // unchanged
	const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	EXPECT_EQ(PNGDriverCommon::png_to_image(garbage, sizeof(garbage), false, image), ERR_FILE_CORRUPT);
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().error, "Condition \"!success\" is true. Returning: ERR_FILE_CORRUPT");
}

// A file that claims more bytes than it can deliver.
class ShortFile : public FileAccessMemory {
public:
	uint64_t claimed = 0;
	uint64_t get_length() const override { return claimed; }
};

TEST(PNGDriverTest, AShortReadIsCorruptNeverDecodedPastWhatWasRead) {
	const Vector<uint8_t> png = ResourceSaverPNG::save_image_to_buffer(make_image(2, 2, Image::FORMAT_RGB8, std::vector<uint8_t>(12, 50)));
	ShortFile *short_file = memnew(ShortFile);
	Ref<FileAccess> file(short_file);
	ASSERT_EQ(short_file->open_custom(png.ptr(), png.size()), OK);
	short_file->claimed = png.size() + 64;
	ImageLoaderPNG loader;
	Ref<Image> image(memnew(Image));
	ErrorCapture capture;
	EXPECT_EQ(loader.load_image(image, file, ImageFormatLoader::FLAG_NONE, 1.0f), ERR_FILE_CORRUPT);
	EXPECT_TRUE(image->is_empty());
	// The whole file loads.
	short_file->claimed = png.size();
	file->seek(0);
	EXPECT_EQ(loader.load_image(image, file, ImageFormatLoader::FLAG_NONE, 1.0f), OK);
	EXPECT_EQ(image->get_width(), 2);
}

TEST(PNGDriverTest, SavingNothingFailsWithoutCrashing) {
	TempDir dir;
	ErrorCapture capture;
	EXPECT_EQ(ResourceSaverPNG::save_image(String::utf8(dir.file("x.png").c_str()), Ref<Image>()), FAILED);
	EXPECT_TRUE(ResourceSaverPNG::save_image_to_buffer(Ref<Image>()).is_empty());
	EXPECT_TRUE(ImageLoaderPNG::lossless_pack_png(Ref<Image>()).is_empty());
	ASSERT_GE(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_image.is_null()\" is true. Returning: FAILED");
	EXPECT_EQ(capture.reports[1].message, "Can't convert image to PNG.");

	ResourceSaverPNG saver;
	EXPECT_EQ(saver.save(Ref<Resource>(), String::utf8(dir.file("y.png").c_str())), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Can't save invalid texture as PNG.");
	EXPECT_FALSE(saver.recognize(Ref<Resource>(memnew(Resource))));
	EXPECT_EQ(ResourceSaverPNG::save_image("/surely/missing/dir/x.png", make_image(1, 1, Image::FORMAT_L8, {1})), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.reports.back().message, "Can't save PNG at path: '/surely/missing/dir/x.png'.");
}

TEST(PNGDriverTest, RegistrationFillsTheImageSlots) {
	register_png_driver();
	Ref<Image> image = make_image(1, 1, Image::FORMAT_RGB8, {9, 8, 7});
	const Vector<uint8_t> png = image->save_png_to_buffer();
	ASSERT_FALSE(png.is_empty());
	Ref<Image> back(memnew(Image));
	EXPECT_EQ(back->load_png_from_buffer(png), OK);
	EXPECT_EQ(hex(back->get_data()), "090807");
	unregister_png_driver();
}

} // namespace test_png_driver
