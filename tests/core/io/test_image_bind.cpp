#include "core/io/image.h"
#include "core/object/class_db.h"
#include "tests/core/io/test_image_fixture.h"
#include "tests/core/object/test_object_call.h"

namespace {

using test_object_call::call_ok;

Dictionary stored(const Variant &p_width, const Variant &p_height, const Variant &p_format, const Variant &p_mipmaps, const Variant &p_data) {
	Dictionary d;
	d["width"] = p_width;
	d["height"] = p_height;
	d["format"] = p_format;
	d["mipmaps"] = p_mipmaps;
	d["data"] = p_data;
	return d;
}

TEST(ImageStoredFormTest, GetDataListsTheFiveKeys) {
	Ref<Image> empty = Ref<Image>::instantiate();
	const Dictionary d = empty->_get_data();
	EXPECT_EQ(d.size(), 5);
	EXPECT_EQ(int(d["width"]), 0);
	EXPECT_EQ(int(d["height"]), 0);
	EXPECT_EQ(u8(String(d["format"])), "Lum8");
	EXPECT_EQ(bool(d["mipmaps"]), false);
	EXPECT_EQ(PackedByteArray(d["data"]).size(), 0);

	// Through the stored property, an image comes back as it was.
	Ref<Image> img = make_image(2, 2, Image::FORMAT_RGBA8, numbered(16 + 4), true);
	Ref<Image> back = Ref<Image>::instantiate();
	back->set("data", img->get("data"));
	EXPECT_EQ(back->get_size(), Vector2i(2, 2));
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
	EXPECT_TRUE(back->has_mipmaps());
	EXPECT_EQ(bytes_of(back), bytes_of(img));
}

TEST(ImageStoredFormTest, SetDataReadsNamesAndConvertsValues) {
	const PackedByteArray four = image_bytes({ 1, 2, 3, 4 });
	struct Case {
		Dictionary data;
		Image::Format format;
		int width;
	};
	const Case cases[] = {
		{ stored(1, 1, "RGBA8", false, four), Image::FORMAT_RGBA8, 1 },
		{ stored(2, 1, "RGBA5551", false, four), Image::FORMAT_RGB565, 2 },
		{ stored("4", 1, "Lum8", 0, four), Image::FORMAT_L8, 4 },
		{ stored(4.9, 1.2, "Red8", "", four), Image::FORMAT_R8, 4 },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Ref<Image>::instantiate();
		ErrorCapture capture;
		img->_set_data(c.data);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(img->get_format(), c.format);
		EXPECT_EQ(img->get_width(), c.width);
		EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
	}
	Ref<Image> dxt = Ref<Image>::instantiate();
	dxt->_set_data(stored(4, 4, "FORMAT_DXT5_RA_AS_RG", false, image_bytes(std::vector<uint8_t>(16, 0))));
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT5_RA_AS_RG);
}

TEST(ImageStoredFormTest, SetDataRefusalsReportTheFirstProblemOnly) {
	Dictionary no_height_no_data;
	no_height_no_data["width"] = 1;
	no_height_no_data["format"] = "Lum8";
	no_height_no_data["mipmaps"] = false;
	Dictionary no_mipmaps = stored(1, 1, "Lum8", false, image_bytes({ 1 }));
	no_mipmaps.erase("mipmaps");
	struct Case {
		Dictionary data;
		const char *error;
	};
	const Case cases[] = {
		{ Dictionary(), "Condition \"!p_data.has(\"width\")\" is true." },
		{ no_height_no_data, "Condition \"!p_data.has(\"height\")\" is true." },
		{ no_mipmaps, "Condition \"!p_data.has(\"mipmaps\")\" is true." },
		// A number is no format name.
		{ stored(1, 1, 5, false, image_bytes({ 1, 2, 3, 4 })), "Condition \"ddformat == FORMAT_MAX\" is true." },
		{ stored(1, 1, "RGBA8", false, image_bytes({ 1, 2 })), "Method/function failed." },
	};
	for (const Case &c : cases) {
		Ref<Image> img = make_image(1, 1, Image::FORMAT_L8, { 9 });
		ErrorCapture capture;
		img->_set_data(c.data);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 9 }));
		EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
	}
}

TEST(ImageStoredFormTest, DuplicateSharesBytesUntilWritten) {
	Ref<Image> img = make_image(2, 1, Image::FORMAT_L8, { 1, 2 });
	Ref<Image> copy = Ref<Image>(Object::cast_to<Image>(img->duplicate().ptr()));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), img.ptr());
	EXPECT_EQ(copy->ptr(), img->ptr());
	copy->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 1, 2 }));
	EXPECT_EQ(bytes_of(copy), (std::vector<uint8_t>{ 255, 2 }));
}

TEST(ImageScriptTest, ConstantsEnumsAndDefaults) {
	struct Case {
		const char *name;
		int64_t value;
		const char *enum_name;
	};
	// The class database names an enum without its class.
	const Case cases[] = {
		{ "MAX_WIDTH", 16777216, "" },
		{ "MAX_HEIGHT", 16777216, "" },
		{ "FORMAT_RGBA16I", 46, "Format" },
		{ "FORMAT_MAX", 47, "Format" },
		{ "INTERPOLATE_LANCZOS", 4, "Interpolation" },
		{ "ALPHA_BLEND", 2, "AlphaMode" },
		{ "COMPRESS_MAX", 5, "CompressMode" },
		{ "USED_CHANNELS_RGBA", 5, "UsedChannels" },
		{ "COMPRESS_SOURCE_NORMAL", 2, "CompressSource" },
		{ "ASTC_FORMAT_8x8", 1, "ASTCFormat" },
	};
	for (const Case &c : cases) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Image", c.name, &ok), c.value) << c.name;
		EXPECT_TRUE(ok) << c.name;
		EXPECT_EQ(u8(String(ClassDB::get_integer_constant_enum("Image", c.name))), c.enum_name) << c.name;
	}

	// Bound methods take their defaults: resize is bilinear.
	Ref<Image> img = make_image(2, 1, Image::FORMAT_L8, { 0, 255 });
	call_ok(img.ptr(), "resize", { 4, 1 });
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t>{ 0, 63, 191, 255 }));
	EXPECT_EQ(int(call_ok(img.ptr(), "get_width")), 4);
	for (const char *name : { "create", "create_empty", "copy_from", "_set_data", "_get_data", "rotate_90", "load_svg_from_string" }) {
		EXPECT_TRUE(ClassDB::has_method("Image", name)) << name;
	}
}

} // namespace
