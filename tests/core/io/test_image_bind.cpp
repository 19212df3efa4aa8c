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

// Letters of the result and parameter types, as the bound table lists them.
Variant::Type bound_type(char p_code) {
	switch (p_code) {
		case 'i':
			return Variant::INT;
		case 'f':
			return Variant::FLOAT;
		case 'b':
			return Variant::BOOL;
		case 's':
			return Variant::STRING;
		case 'p':
			return Variant::PACKED_BYTE_ARRAY;
		case 'c':
			return Variant::COLOR;
		case 'r':
			return Variant::RECT2I;
		case 'v':
			return Variant::VECTOR2I;
		case 'd':
			return Variant::DICTIONARY;
		case 'o':
			return Variant::OBJECT;
		default:
			return Variant::NIL;
	}
}

TEST(ImageScriptTest, MethodTableMatchesTheScriptSignatures) {
	Ref<Image> registered = Ref<Image>::instantiate();
	struct Row {
		const char *name;
		const char *types; // result first, then each parameter
		char kind; // 'c' const, 's' static, ' ' plain
		std::vector<Variant> defaults;
	};
	const Row rows[] = {
		{ "get_width", "i", 'c', {} },
		{ "get_height", "i", 'c', {} },
		{ "get_size", "v", 'c', {} },
		{ "has_mipmaps", "b", 'c', {} },
		{ "get_format", "i", 'c', {} },
		{ "get_data", "p", 'c', {} },
		{ "get_data_size", "i", 'c', {} },
		{ "convert", "ni", ' ', {} },
		{ "get_mipmap_count", "i", 'c', {} },
		{ "get_mipmap_offset", "ii", 'c', {} },
		{ "resize_to_po2", "nbi", ' ', { Variant(false), Variant(int64_t(1)) } },
		{ "resize", "niii", ' ', { Variant(int64_t(1)) } },
		{ "shrink_x2", "n", ' ', {} },
		{ "crop", "nii", ' ', {} },
		{ "flip_x", "n", ' ', {} },
		{ "flip_y", "n", ' ', {} },
		{ "generate_mipmaps", "ib", ' ', { Variant(false) } },
		{ "clear_mipmaps", "n", ' ', {} },
		{ "create", "oiibi", 's', {} },
		{ "create_empty", "oiibi", 's', {} },
		{ "create_from_data", "oiibip", 's', {} },
		{ "set_data", "niibip", ' ', {} },
		{ "is_empty", "b", 'c', {} },
		{ "load", "is", ' ', {} },
		{ "load_from_file", "os", 's', {} },
		{ "save_png", "is", 'c', {} },
		{ "save_png_to_buffer", "p", 'c', {} },
		{ "save_jpg", "isf", 'c', { Variant(0.75) } },
		{ "save_jpg_to_buffer", "pf", 'c', { Variant(0.75) } },
		{ "save_exr", "isb", 'c', { Variant(false) } },
		{ "save_exr_to_buffer", "pb", 'c', { Variant(false) } },
		{ "save_dds", "is", 'c', {} },
		{ "save_dds_to_buffer", "p", 'c', {} },
		{ "save_webp", "isbf", 'c', { Variant(false), Variant(0.75) } },
		{ "save_webp_to_buffer", "pbf", 'c', { Variant(false), Variant(0.75) } },
		{ "detect_alpha", "i", 'c', {} },
		{ "is_invisible", "b", 'c', {} },
		{ "detect_used_channels", "ii", 'c', { Variant(int64_t(0)) } },
		{ "compress", "iiii", ' ', { Variant(int64_t(0)), Variant(int64_t(0)) } },
		{ "compress_from_channels", "iiii", ' ', { Variant(int64_t(0)) } },
		{ "decompress", "i", ' ', {} },
		{ "is_compressed", "b", 'c', {} },
		{ "rotate_90", "ni", ' ', {} },
		{ "rotate_180", "n", ' ', {} },
		{ "fix_alpha_edges", "n", ' ', {} },
		{ "premultiply_alpha", "n", ' ', {} },
		{ "srgb_to_linear", "n", ' ', {} },
		{ "linear_to_srgb", "n", ' ', {} },
		{ "normal_map_to_xy", "n", ' ', {} },
		{ "rgbe_to_srgb", "o", ' ', {} },
		{ "bump_map_to_normal_map", "nf", ' ', { Variant(1.0) } },
		{ "compute_image_metrics", "dob", ' ', {} },
		{ "blit_rect", "norv", ' ', {} },
		{ "blit_rect_mask", "noorv", ' ', {} },
		{ "blend_rect", "norv", ' ', {} },
		{ "blend_rect_mask", "noorv", ' ', {} },
		{ "fill", "nc", ' ', {} },
		{ "fill_rect", "nrc", ' ', {} },
		{ "get_used_rect", "r", 'c', {} },
		{ "get_region", "or", 'c', {} },
		{ "copy_from", "no", ' ', {} },
		{ "_set_data", "nd", ' ', {} },
		{ "_get_data", "d", 'c', {} },
		{ "get_pixelv", "cv", 'c', {} },
		{ "get_pixel", "cii", 'c', {} },
		{ "set_pixelv", "nvc", ' ', {} },
		{ "set_pixel", "niic", ' ', {} },
		{ "adjust_bcs", "nfff", ' ', {} },
		{ "load_png_from_buffer", "ip", ' ', {} },
		{ "load_jpg_from_buffer", "ip", ' ', {} },
		{ "load_webp_from_buffer", "ip", ' ', {} },
		{ "load_tga_from_buffer", "ip", ' ', {} },
		{ "load_bmp_from_buffer", "ip", ' ', {} },
		{ "load_ktx_from_buffer", "ip", ' ', {} },
		{ "load_dds_from_buffer", "ip", ' ', {} },
		{ "load_exr_from_buffer", "ip", ' ', {} },
		{ "load_svg_from_buffer", "ipf", ' ', { Variant(1.0) } },
		{ "load_svg_from_string", "isf", ' ', { Variant(1.0) } },
	};
	List<MethodInfo> methods;
	ClassDB::get_method_list("Image", &methods, true);
	std::vector<std::string> listed;
	for (const MethodInfo &info : methods) {
		listed.push_back(u8(String(info.name)));
	}
	std::vector<std::string> names;
	for (const Row &row : rows) {
		names.push_back(row.name);
	}
	EXPECT_EQ(listed, names);

	for (const Row &row : rows) {
		MethodBind *bind = ClassDB::get_method("Image", row.name);
		ASSERT_NE(bind, nullptr) << row.name;
		const int count = int(strlen(row.types)) - 1;
		EXPECT_EQ(bind->get_argument_count(), count) << row.name;
		for (int i = -1; i < count; i++) {
			EXPECT_EQ(bind->get_argument_type(i), bound_type(row.types[i + 1])) << row.name << " " << i;
		}
		EXPECT_EQ(bind->has_return(), row.types[0] != 'n') << row.name;
		EXPECT_EQ(bind->is_const(), row.kind == 'c') << row.name;
		EXPECT_EQ(bind->is_static(), row.kind == 's') << row.name;
		EXPECT_EQ(bind->get_default_argument_count(), int(row.defaults.size())) << row.name;
		const Vector<Variant> &defaults = bind->get_default_arguments();
		ASSERT_EQ(defaults.size(), int64_t(row.defaults.size())) << row.name;
		for (size_t i = 0; i < row.defaults.size(); i++) {
			EXPECT_EQ(defaults[i].get_type(), row.defaults[i].get_type()) << row.name << " " << i;
			EXPECT_EQ(defaults[i], row.defaults[i]) << row.name << " " << i;
		}
	}

	struct Info {
		const char *method;
		int index;
		Variant::Type type;
		const char *class_name;
		int hint;
	};
	const Info infos[] = {
		{ "resize", 2, Variant::INT, "Image.Interpolation", PROPERTY_HINT_NONE },
		{ "rotate_90", 0, Variant::INT, "ClockDirection", PROPERTY_HINT_NONE },
		{ "blit_rect", 0, Variant::OBJECT, "Image", PROPERTY_HINT_RESOURCE_TYPE },
		{ "generate_mipmaps", -1, Variant::INT, "Error", PROPERTY_HINT_NONE },
		{ "compute_image_metrics", 0, Variant::OBJECT, "Image", PROPERTY_HINT_RESOURCE_TYPE },
	};
	for (const Info &info : infos) {
		const MethodBind *bind = ClassDB::get_method("Image", info.method);
		const PropertyInfo got = info.index < 0 ? bind->get_return_info() : bind->get_argument_info(info.index);
		EXPECT_EQ(got.type, info.type) << info.method;
		EXPECT_EQ(u8(String(got.class_name)), info.class_name) << info.method;
		EXPECT_EQ(int(got.hint), info.hint) << info.method;
	}

	// Filters through the bound table take their defaults.
	Ref<Image> flat = make_image_of<float>(1, 1, Image::FORMAT_RF, { 0.5f });
	call_ok(flat.ptr(), "bump_map_to_normal_map", {});
	EXPECT_EQ(bytes_of(flat), (std::vector<uint8_t>{ 127, 127, 255, 255 }));
	Ref<Image> rgba = make_image(1, 1, Image::FORMAT_RGBA8, { 255, 128, 0, 128 });
	call_ok(rgba.ptr(), "premultiply_alpha", {});
	EXPECT_EQ(bytes_of(rgba), (std::vector<uint8_t>{ 128, 64, 0, 128 }));
	const Dictionary same = call_ok(rgba.ptr(), "compute_image_metrics", { rgba, false });
	EXPECT_EQ(double(same["peak_snr"]), 1e10);
}

} // namespace
