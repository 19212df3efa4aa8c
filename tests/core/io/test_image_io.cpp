#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/core/io/test_image_fixture.h"
#include "tests/core/object/test_class_db_classes.h"

#include <fstream>

namespace {

// A stand-in codec: byte 0 is the width, the rest one row of L8 pixels;
// a zero width fails to decode.
Ref<Image> decode_row(const uint8_t *p_data, int p_size) {
	if (p_size < 2 || p_data[0] == 0 || p_data[0] != p_size - 1) {
		return Ref<Image>();
	}
	Vector<uint8_t> pixels;
	pixels.resize(p_size - 1);
	memcpy(pixels.ptrw(), p_data + 1, p_size - 1);
	return Image::create_from_data(p_data[0], 1, false, Image::FORMAT_L8, pixels);
}

float last_scale = 0;
Ref<Image> decode_row_scaled(const uint8_t *p_data, int p_size, float p_scale) {
	last_scale = p_scale;
	return decode_row(p_data, p_size);
}

// Restores a codec slot when the test ends.
template <typename T>
class Slot {
	T *slot;
	T saved;

public:
	Slot(T *p_slot, T p_value) :
			slot(p_slot), saved(*p_slot) { *slot = p_value; }
	~Slot() { *slot = saved; }
};

TEST(ImageBufferLoadTest, DecodersFillTheImageOrLeaveIt) {
	Slot<Image::ImageMemLoadFunc> png(&Image::_png_mem_loader_func, decode_row);
	Ref<Image> img = make_image(1, 1, Image::FORMAT_RGB8, { 7, 8, 9 });
	EXPECT_EQ(img->load_png_from_buffer(image_bytes({ 3, 10, 20, 30 })), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 10, 20, 30 }));

	struct Case {
		std::vector<uint8_t> buffer;
		Error result;
		const char *error;
	};
	const Case cases[] = {
		{ {}, ERR_INVALID_PARAMETER, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ { 0, 1 }, ERR_PARSE_ERROR, "Condition \"image.is_null()\" is true. Returning: ERR_PARSE_ERROR" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(img->load_png_from_buffer(image_bytes(c.buffer)), c.result);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].function, "_load_from_buffer");
		EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 10, 20, 30 }));
	}
	// No JPEG decoder: a non-empty buffer fails on the missing loader.
	ErrorCapture capture;
	EXPECT_EQ(img->load_jpg_from_buffer(image_bytes({ 1, 2 })), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_loader\" is null.");
}

TEST(ImageBufferLoadTest, MissingModulesAreNamed) {
	struct Case {
		std::function<Error(Image *)> load;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ [](Image *p) { return p->load_tga_from_buffer(Vector<uint8_t>()); }, "Parameter \"_tga_mem_loader_func\" is null.", "The TGA module isn't enabled. Recompile the Vantor editor or export template binary with the `module_tga_enabled=yes` SCons option." },
		{ [](Image *p) { return p->load_bmp_from_buffer(Vector<uint8_t>()); }, "Parameter \"_bmp_mem_loader_func\" is null.", "The BMP module isn't enabled. Recompile the Vantor editor or export template binary with the `module_bmp_enabled=yes` SCons option." },
		{ [](Image *p) { return p->load_ktx_from_buffer(image_bytes({ 1, 1 })); }, "Parameter \"_ktx_mem_loader_func\" is null.", "The KTX module isn't enabled. Recompile the Vantor editor or export template binary with the `module_ktx_enabled=yes` SCons option." },
		{ [](Image *p) { return p->load_dds_from_buffer(Vector<uint8_t>()); }, "Parameter \"_dds_mem_loader_func\" is null.", "The DDS module isn't enabled. Recompile the Vantor editor or export template binary with the `module_dds_enabled=yes` SCons option." },
		{ [](Image *p) { return p->load_exr_from_buffer(Vector<uint8_t>()); }, "Parameter \"_exr_mem_loader_func\" is null.", "The TinyEXR module isn't enabled. Recompile the Vantor editor or export template binary with the `tinyexr_export_templates=yes` SCons option." },
		{ [](Image *p) { return p->load_svg_from_string("", 2.0f); }, "Parameter \"_svg_scalable_mem_loader_func\" is null.", "The SVG module isn't enabled. Recompile the Vantor editor or export template binary with the `module_svg_enabled=yes` SCons option." },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Ref<Image>::instantiate();
		ErrorCapture capture;
		EXPECT_EQ(c.load(img.ptr()), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	Slot<Image::ImageMemLoadFunc> tga(&Image::_tga_mem_loader_func, decode_row);
	Ref<Image> img = Ref<Image>::instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(img->load_tga_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(img->load_tga_from_buffer(image_bytes({ 1, 42 })), OK);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 42 }));

	Slot<Image::ScalableImageMemLoadFunc> svg(&Image::_svg_scalable_mem_loader_func, decode_row_scaled);
	{
		ErrorCapture capture;
		EXPECT_EQ(img->load_svg_from_string("", 2.0f), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(img->load_svg_from_string(String::utf8("\x02" "AB"), 3.5f), OK);
	EXPECT_EQ(last_scale, 3.5f);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 'A', 'B' }));
}

TEST(ImageBufferLoadTest, AdoptedDataIsSharedCopyOnWrite) {
	static Ref<Image> decoded;
	decoded = Image::create_from_data(2, 1, false, Image::FORMAT_L8, image_bytes({ 5, 6 }));
	Slot<Image::ImageMemLoadFunc> webp(&Image::_webp_mem_loader_func, [](const uint8_t *, int) { return decoded; });
	Ref<Image> img = Ref<Image>::instantiate();
	EXPECT_EQ(img->load_webp_from_buffer(image_bytes({ 1 })), OK);
	EXPECT_EQ(img->ptr(), decoded->ptr());
	img->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(bytes_of(decoded), (std::vector<uint8_t>{ 5, 6 }));
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 255, 6 }));
	decoded.unref();
}

TEST(ImageBufferLoadTest, EncodedBytesConstructorTriesPngThenJpeg) {
	// Only JPEG reads the bytes: the PNG attempt is reported once.
	Slot<Image::ImageMemLoadFunc> png(&Image::_png_mem_loader_func, [](const uint8_t *, int) { return Ref<Image>(); });
	Slot<Image::ImageMemLoadFunc> jpg(&Image::_jpg_mem_loader_func, decode_row);
	const uint8_t bytes[] = { 2, 9, 8 };
	ErrorCapture capture;
	Ref<Image> img = memnew(Image(bytes, 3));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot copy image internals: invalid Image object.");
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 9, 8 }));
}

TEST(ImageSaveTest, EncodersGetTheirArgumentsAndMissingOnesAreQuiet) {
	Ref<Image> img = make_image(1, 1, Image::FORMAT_L8, { 1 });
	{
		ErrorCapture capture;
		EXPECT_EQ(img->save_png("/tmp/x.png"), ERR_UNAVAILABLE);
		EXPECT_EQ(img->save_jpg("/tmp/x.jpg"), ERR_UNAVAILABLE);
		EXPECT_EQ(img->save_exr("/tmp/x.exr"), ERR_UNAVAILABLE);
		EXPECT_EQ(img->save_dds("/tmp/x.dds"), ERR_UNAVAILABLE);
		EXPECT_EQ(img->save_webp("/tmp/x.webp", true, 7.0f), ERR_UNAVAILABLE);
		EXPECT_TRUE(img->save_png_to_buffer().is_empty());
		EXPECT_TRUE(img->save_webp_to_buffer(true, -1.0f).is_empty());
		EXPECT_EQ(capture.count(), 0u);
	}
	static float seen_quality;
	static const Image *seen_image;
	Slot<Image::SaveWebPFunc> webp(&Image::save_webp_func, [](const String &, const Ref<Image> &p_img, bool, float p_quality) {
		seen_quality = p_quality;
		seen_image = p_img.ptr();
		return OK;
	});
	Slot<Image::SaveWebPBufferFunc> webp_buffer(&Image::save_webp_buffer_func, [](const Ref<Image> &, bool, float p_quality) {
		return image_bytes({ uint8_t(p_quality * 100) });
	});
	struct Case {
		bool lossy;
		float quality;
		Error result;
	};
	const Case cases[] = {
		{ true, 1.5f, ERR_INVALID_PARAMETER },
		{ true, -0.1f, ERR_INVALID_PARAMETER },
		{ true, std::numeric_limits<float>::quiet_NaN(), ERR_INVALID_PARAMETER },
		{ false, 1.5f, OK },
		{ true, 1.0f, OK },
		{ true, 0.0f, OK },
	};
	for (const Case &c : cases) {
		seen_quality = -100;
		ErrorCapture capture;
		EXPECT_EQ(img->save_webp("/tmp/x.webp", c.lossy, c.quality), c.result);
		const Vector<uint8_t> buffer = img->save_webp_to_buffer(c.lossy, c.quality);
		if (c.result == OK) {
			EXPECT_EQ(seen_quality, c.quality);
			EXPECT_EQ(seen_image, img.ptr());
			EXPECT_EQ(buffer.size(), 1);
			EXPECT_EQ(capture.count(), 0u);
		} else {
			EXPECT_EQ(seen_quality, -100);
			EXPECT_TRUE(buffer.is_empty());
			ASSERT_EQ(capture.count(), 2u);
			EXPECT_EQ(capture.reports[0].error, "Condition \"p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f)\" is true. Returning: ERR_INVALID_PARAMETER");
			EXPECT_EQ(capture.reports[1].error, "Condition \"p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f)\" is true. Returning: Vector<uint8_t>()");
		}
	}
}

TEST(ImageHelpersTest, RaToRgAndMipmapImages) {
	Ref<Image> img = make_image(2, 1, Image::FORMAT_RGBA8, { 10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8 }, true);
	img->convert_ra_rgba8_to_rg();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 10, 40, 0, 255, 1, 4, 0, 255, 5, 8, 0, 255 }));
	Ref<Image> rgb = make_image(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
	{
		ErrorCapture capture;
		rgb->convert_ra_rgba8_to_rg();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"format != FORMAT_RGBA8\" is true.");
		EXPECT_EQ(bytes_of(rgb), (std::vector<uint8_t>{ 1, 2, 3 }));
	}

	Ref<Image> mips = Image::create_empty(4, 4, true, Image::FORMAT_RGBA8);
	Ref<Image> level0 = mips->get_mipmap_image(0);
	EXPECT_EQ(level0->get_size(), Vector2i(4, 4));
	EXPECT_EQ(level0->get_data_size(), 64);
	EXPECT_FALSE(level0->has_mipmaps());
	Ref<Image> last = img->get_mipmap_image(1);
	EXPECT_EQ(bytes_of(last), (std::vector<uint8_t>{ 5, 8, 0, 255 }));
	ErrorCapture capture;
	EXPECT_TRUE(img->get_mipmap_image(2).is_null());
	EXPECT_EQ(capture.count(), 1u);

	int w = -1, h = -1;
	EXPECT_EQ(Image::compute_mipmap_offset_and_dimensions(8, 4, Image::FORMAT_RGBA8, 0, w, h), 0);
	EXPECT_EQ(w, 8);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(Image::compute_mipmap_offset_and_dimensions(8, 4, Image::FORMAT_RGBA8, 2, w, h), 128 + 32);
	EXPECT_EQ(w, 2);
	EXPECT_EQ(h, 1);
	EXPECT_EQ(Image::compute_mipmap_offset(8, 4, Image::FORMAT_RGBA8, 0), 0);
	EXPECT_EQ(Image::compute_mipmap_offset(8, 4, Image::FORMAT_RGBA8, 1), 128);
	EXPECT_EQ(Image::compute_data_size(8, 4, Image::FORMAT_RGBA8, false), 128);
	EXPECT_EQ(Image::compute_data_size(8, 4, Image::FORMAT_RGBA8, true), 128 + 32 + 8 + 4);
}

// --- Loader registry ---------------------------------------------------------------

// Reads the row format of decode_row from a file and records each call.
class RowLoader : public ImageFormatLoader {
public:
	String extension;
	Error result = OK;
	int calls = 0;

	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<ImageFormatLoader::LoaderFlags>, float) override {
		calls++;
		if (result != OK) {
			return result;
		}
		const Vector<uint8_t> bytes = p_file->get_buffer(p_file->get_length());
		const Ref<Image> decoded = decode_row(bytes.ptr(), int(bytes.size()));
		if (decoded.is_null()) {
			return ERR_FILE_CORRUPT;
		}
		p_image->copy_internals_from(decoded);
		return OK;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back(extension);
	}
};

void call_ok_on(Object *p_object, const char *p_method) {
	Callable::CallError error;
	p_object->callp(p_method, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
}

class ImageLoaderTest : public FileSystemTest {
protected:
	String write_file(const std::string &p_name, const std::vector<uint8_t> &p_bytes) {
		const std::string path = root + "/" + p_name;
		std::ofstream out(path, std::ios::binary);
		out.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
		return String::utf8(path.c_str());
	}
	Ref<RowLoader> add(const String &p_extension, Error p_result = OK) {
		Ref<RowLoader> loader = Ref<RowLoader>::instantiate();
		loader->extension = p_extension;
		loader->result = p_result;
		ImageLoader::add_loader(Ref<ImageFormatLoader>(loader.ptr()));
		return loader;
	}
	void TearDown() override {
		ImageLoader::remove_all_loaders();
		FileSystemTest::TearDown();
	}
};

TEST_F(ImageLoaderTest, ExtensionPicksTheLoaderIgnoringCase) {
	Ref<RowLoader> other = add("png");
	Ref<RowLoader> row = add("row");
	const String path = write_file("pic.ROW", { 2, 7, 9 });
	Ref<Image> img = Ref<Image>::instantiate();
	EXPECT_EQ(img->load(path), OK);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 7, 9 }));
	EXPECT_EQ(other->calls, 0);
	Ref<Image> loaded = Image::load_from_file(path);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(bytes_of(loaded), (std::vector<uint8_t>{ 7, 9 }));

	// No extension, or a dot only in a folder name: nothing recognises it.
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image(write_file("noext", { 1, 1 }), img), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ImageLoaderTest, UnrecognizedMovesOnAndOtherErrorsStop) {
	Ref<RowLoader> first = add("row", ERR_FILE_UNRECOGNIZED);
	Ref<RowLoader> second = add("row");
	const String path = write_file("a.row", { 1, 5 });
	Ref<Image> img = Ref<Image>::instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(path, img), OK);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Error loading image: '" + u8(path) + "'.");
		EXPECT_EQ(first->calls, 1);
		EXPECT_EQ(second->calls, 1);
	}
	first->result = ERR_FILE_CORRUPT;
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(path, img), ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(second->calls, 1);
	}
	second->result = ERR_FILE_UNRECOGNIZED;
	first->result = ERR_FILE_UNRECOGNIZED;
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(path, img), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(capture.count(), 2u);
	}
	// remove_loader takes out the first entry holding that object only.
	ImageLoader::add_loader(Ref<ImageFormatLoader>(first.ptr()));
	EXPECT_EQ(ImageLoader::get_loader_count(), 3);
	ImageLoader::remove_loader(Ref<ImageFormatLoader>(first.ptr()));
	ImageLoader::remove_loader(Ref<ImageFormatLoader>(Ref<RowLoader>::instantiate().ptr()));
	EXPECT_EQ(ImageLoader::get_loader_count(), 2);
}

TEST_F(ImageLoaderTest, RefusalsAndFailedFiles) {
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image("/nowhere.row", Ref<Image>()), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Can't load an image: invalid Image object.");
	}
	add("row");
	const String missing = String::utf8((root + "/missing.row").c_str());
	{
		ErrorCapture capture;
		Ref<Image> img = Ref<Image>::instantiate();
		EXPECT_NE(ImageLoader::load_image(missing, img), OK);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports.back().message, "Error opening file '" + u8(missing) + "'.");
	}
	ErrorCapture capture;
	EXPECT_TRUE(Image::load_from_file(write_file("bad.row", { 0 })).is_null());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Method/function failed. Returning: Ref<Image>()");
	EXPECT_EQ(capture.reports[1].message, "Failed to load image. Error " + std::to_string(int(ERR_FILE_CORRUPT)));
}

std::vector<uint8_t> container(const char *p_magic, const std::string &p_format, std::vector<uint8_t> p_data) {
	std::vector<uint8_t> out(p_magic, p_magic + strlen(p_magic));
	const uint32_t n = uint32_t(p_format.size());
	for (int i = 0; i < 4; i++) {
		out.push_back(uint8_t(n >> (8 * i)));
	}
	out.insert(out.end(), p_format.begin(), p_format.end());
	out.insert(out.end(), p_data.begin(), p_data.end());
	return out;
}

TEST_F(ImageLoaderTest, ImageContainerIsReadByTheDecoderItNames) {
	Ref<RowLoader> png = add("png");
	Ref<RowLoader> row = add("row");
	Ref<RowLoader> broken = add("bad", ERR_FILE_CORRUPT);
	ResourceFormatLoaderImage loader;
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
		std::vector<uint8_t> pixels;
		bool reported;
	};
	std::vector<uint8_t> huge_name = { 'V', 'N', 'I', 'M', 0xff, 0xff, 0xff, 0x7f, 'r' };
	const Case cases[] = {
		{ "a.image", container("VNIM", "ROW", { 2, 7, 9 }), OK, { 7, 9 }, false },
		{ "b.image", container("VNIM", "png", { 2, 4, 4 }), OK, { 4, 4 }, false },
		{ "c.image", container("VNIX", "row", { 2, 7, 9 }), ERR_FILE_UNRECOGNIZED, {}, true },
		{ "d.image", { 'V', 'N' }, ERR_FILE_UNRECOGNIZED, {}, true },
		{ "e.image", container("VNIM", "tga", { 2, 7, 9 }), ERR_FILE_UNRECOGNIZED, {}, true },
		{ "f.image", container("VNIM", "bad", { 2, 7, 9 }), ERR_FILE_CORRUPT, {}, false },
		{ "g.image", huge_name, ERR_FILE_CORRUPT, {}, true },
	};
	for (const Case &c : cases) {
		const String path = write_file(c.name, c.bytes);
		Error err = ERR_BUG;
		ErrorCapture capture;
		Ref<Resource> res = loader.load(path, path, &err);
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(capture.count() > 0, c.reported) << c.name;
		if (c.error != OK) {
			EXPECT_TRUE(res.is_null()) << c.name;
			continue;
		}
		Ref<Image> img = Ref<Image>(Object::cast_to<Image>(res.ptr()));
		ASSERT_TRUE(img.is_valid()) << c.name;
		EXPECT_EQ(bytes_of(img), c.pixels) << c.name;
	}
	EXPECT_EQ(broken->calls, 1);
	Error err = ERR_BUG;
	EXPECT_TRUE(loader.load(String::utf8((root + "/missing.image").c_str()), String(), &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);

	List<String> extensions;
	loader.get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "image");
	EXPECT_TRUE(loader.handles_type("Image"));
	EXPECT_FALSE(loader.handles_type("image"));
	EXPECT_EQ(loader.get_resource_type("res://x.IMAGE"), "Image");
	EXPECT_EQ(loader.get_resource_type("res://x.png"), "");
}

TEST_F(ImageLoaderTest, ScriptDecodersAnswerThroughTheirHooks) {
	Ref<ImageFormatLoaderExtension> scripted = Ref<ImageFormatLoaderExtension>::instantiate();
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ImageFormatLoader", "LoaderFlags"));
	const struct {
		const char *name;
		int64_t value;
	} flags[] = { { "FLAG_NONE", 0 }, { "FLAG_FORCE_LINEAR", 1 }, { "FLAG_CONVERT_COLORS", 2 } };
	for (const auto &flag : flags) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("ImageFormatLoaderExtension", flag.name, &ok), flag.value) << flag.name;
		EXPECT_TRUE(ok) << flag.name;
	}
	// The hook's flags argument is described as the flag set, not a bare int.
	const MethodInfo hook = VirtualHook<Error(Ref<Image>, Ref<FileAccess>, BitField<ImageFormatLoader::LoaderFlags>, float)>::method_info("_load_image", false, false);
	ASSERT_EQ(hook.arguments.size(), 4);
	EXPECT_EQ(hook.arguments[2].type, Variant::INT);
	EXPECT_EQ(String(hook.arguments[2].class_name), "ImageFormatLoader.LoaderFlags");
	EXPECT_TRUE(hook.arguments[2].usage & PROPERTY_USAGE_CLASS_IS_BITFIELD);
	// Without hooks it recognises nothing and loads nothing.
	EXPECT_FALSE(scripted->recognizes_extension("tex"));
	EXPECT_EQ(scripted->load_image(Ref<Image>::instantiate(), Ref<FileAccess>(), 0, 1.0f), ERR_UNAVAILABLE);

	StubScriptInstance *script = memnew(StubScriptInstance);
	PackedStringArray extensions;
	extensions.push_back("tex");
	extensions.push_back("tx2");
	script->answers.push_back({ "_get_recognized_extensions", Variant(extensions) });
	script->answers.push_back({ "_load_image", Variant(int64_t(ERR_FILE_CORRUPT)) });
	scripted->set_script_instance(script);
	List<String> listed;
	listed.push_back("kept");
	scripted->get_recognized_extensions(&listed);
	EXPECT_EQ(listed.size(), 3);
	EXPECT_TRUE(scripted->recognizes_extension("TX2"));

	// Added twice, it stands in the list twice; each removal takes one.
	const int before = ImageLoader::get_loader_count();
	call_ok_on(scripted.ptr(), "add_format_loader");
	call_ok_on(scripted.ptr(), "add_format_loader");
	EXPECT_EQ(ImageLoader::get_loader_count(), before + 2);

	const String path = write_file("pic.TEX", { 1, 2 });
	Ref<Image> img = Ref<Image>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image(path, img, Ref<FileAccess>(), ImageFormatLoader::FLAG_CONVERT_COLORS, 0.5f), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.count(), 1u);
	ASSERT_EQ(script->call_args.size(), int64_t(script->calls.size()));
	const Vector<Variant> &args = script->call_args[script->call_args.size() - 1];
	ASSERT_EQ(args.size(), 4);
	EXPECT_EQ(Object::cast_to<Image>(args[0].get_validated_object()), img.ptr());
	EXPECT_EQ(int64_t(args[2]), int64_t(ImageFormatLoader::FLAG_CONVERT_COLORS));
	EXPECT_EQ(double(args[3]), 0.5);

	call_ok_on(scripted.ptr(), "remove_format_loader");
	EXPECT_EQ(ImageLoader::get_loader_count(), before + 1);
	call_ok_on(scripted.ptr(), "remove_format_loader");
	EXPECT_EQ(ImageLoader::get_loader_count(), before);
	call_ok_on(scripted.ptr(), "remove_format_loader");
	EXPECT_EQ(ImageLoader::get_loader_count(), before);
	scripted->set_script_instance(nullptr);
}

} // namespace
