// The script face of Image: its stored form, duplication, and the methods,
// property, constants and enums declared to the class database.

#include "core/io/image.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int dwidth = p_data["width"];
	const int dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];
	// The format is stored by name only.
	Format ddformat = FORMAT_MAX;
	for (int i = 0; i < FORMAT_MAX; i++) {
		if (dformat == get_format_name(Format(i))) {
			ddformat = Format(i);
			break;
		}
	}
	ERR_FAIL_COND(ddformat == FORMAT_MAX);
	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

Ref<Resource> Image::_duplicate(const DuplicationParams &p_params) const {
	VN_UNUSED(p_params);
	Ref<Image> copy = Ref<Image>::instantiate();
	copy->_copy_internals_from(*this);
	return Ref<Resource>(copy.ptr());
}

void Image::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_width"), &Image::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Image::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Image::get_size);
	ClassDB::bind_method(D_METHOD("has_mipmaps"), &Image::has_mipmaps);
	ClassDB::bind_method(D_METHOD("get_format"), &Image::get_format);
	ClassDB::bind_method(D_METHOD("get_data"), &Image::get_data);
	ClassDB::bind_method(D_METHOD("get_data_size"), &Image::get_data_size);
	ClassDB::bind_method(D_METHOD("convert", "format"), &Image::convert);
	ClassDB::bind_method(D_METHOD("get_mipmap_count"), &Image::get_mipmap_count);
	ClassDB::bind_method(D_METHOD("get_mipmap_offset", "mipmap"), &Image::get_mipmap_offset);
	ClassDB::bind_method(D_METHOD("resize_to_po2", "square", "interpolation"), &Image::resize_to_po2, false, INTERPOLATE_BILINEAR);
	ClassDB::bind_method(D_METHOD("resize", "width", "height", "interpolation"), &Image::resize, INTERPOLATE_BILINEAR);
	ClassDB::bind_method(D_METHOD("shrink_x2"), &Image::shrink_x2);
	ClassDB::bind_method(D_METHOD("crop", "width", "height"), &Image::crop);
	ClassDB::bind_method(D_METHOD("flip_x"), &Image::flip_x);
	ClassDB::bind_method(D_METHOD("flip_y"), &Image::flip_y);
	ClassDB::bind_method(D_METHOD("generate_mipmaps", "renormalize"), &Image::generate_mipmaps, false);
	ClassDB::bind_method(D_METHOD("clear_mipmaps"), &Image::clear_mipmaps);
	ClassDB::bind_static_method<Image>("create", &Image::create);
	ClassDB::bind_static_method<Image>("create_empty", &Image::create_empty);
	ClassDB::bind_static_method<Image>("create_from_data", &Image::create_from_data);
	ClassDB::bind_method(D_METHOD("set_data", "width", "height", "use_mipmaps", "format", "data"), &Image::set_data);
	ClassDB::bind_method(D_METHOD("is_empty"), &Image::is_empty);
	ClassDB::bind_method(D_METHOD("load", "path"), &Image::load);
	ClassDB::bind_static_method<Image>("load_from_file", &Image::load_from_file);
	ClassDB::bind_method(D_METHOD("save_png", "path"), &Image::save_png);
	ClassDB::bind_method(D_METHOD("save_png_to_buffer"), &Image::save_png_to_buffer);
	ClassDB::bind_method(D_METHOD("save_jpg", "path", "quality"), &Image::save_jpg, 0.75f);
	ClassDB::bind_method(D_METHOD("save_jpg_to_buffer", "quality"), &Image::save_jpg_to_buffer, 0.75f);
	ClassDB::bind_method(D_METHOD("save_exr", "path", "grayscale"), &Image::save_exr, false);
	ClassDB::bind_method(D_METHOD("save_exr_to_buffer", "grayscale"), &Image::save_exr_to_buffer, false);
	ClassDB::bind_method(D_METHOD("save_dds", "path"), &Image::save_dds);
	ClassDB::bind_method(D_METHOD("save_dds_to_buffer"), &Image::save_dds_to_buffer);
	ClassDB::bind_method(D_METHOD("save_webp", "path", "lossy", "quality"), &Image::save_webp, false, 0.75f);
	ClassDB::bind_method(D_METHOD("save_webp_to_buffer", "lossy", "quality"), &Image::save_webp_to_buffer, false, 0.75f);
	ClassDB::bind_method(D_METHOD("detect_alpha"), &Image::detect_alpha);
	ClassDB::bind_method(D_METHOD("is_invisible"), &Image::is_invisible);
	ClassDB::bind_method(D_METHOD("detect_used_channels", "source"), &Image::detect_used_channels, COMPRESS_SOURCE_GENERIC);
	ClassDB::bind_method(D_METHOD("compress", "mode", "source", "astc_format"), &Image::compress, COMPRESS_SOURCE_GENERIC, ASTC_FORMAT_4x4);
	ClassDB::bind_method(D_METHOD("compress_from_channels", "mode", "channels", "astc_format"), &Image::compress_from_channels, ASTC_FORMAT_4x4);
	ClassDB::bind_method(D_METHOD("decompress"), &Image::decompress);
	ClassDB::bind_method(D_METHOD("is_compressed"), &Image::is_compressed);
	ClassDB::bind_method(D_METHOD("rotate_90", "direction"), &Image::rotate_90);
	ClassDB::bind_method(D_METHOD("rotate_180"), &Image::rotate_180);
	ClassDB::bind_method(D_METHOD("fix_alpha_edges"), &Image::fix_alpha_edges);
	ClassDB::bind_method(D_METHOD("premultiply_alpha"), &Image::premultiply_alpha);
	ClassDB::bind_method(D_METHOD("srgb_to_linear"), &Image::srgb_to_linear);
	ClassDB::bind_method(D_METHOD("linear_to_srgb"), &Image::linear_to_srgb);
	ClassDB::bind_method(D_METHOD("normal_map_to_xy"), &Image::normal_map_to_xy);
	ClassDB::bind_method(D_METHOD("rgbe_to_srgb"), &Image::rgbe_to_srgb);
	ClassDB::bind_method(D_METHOD("bump_map_to_normal_map", "bump_scale"), &Image::bump_map_to_normal_map, 1.0f);
	ClassDB::bind_method(D_METHOD("compute_image_metrics", "compared_image", "use_luma"), &Image::compute_image_metrics);
	ClassDB::bind_method(D_METHOD("blit_rect", "src", "src_rect", "dst"), &Image::blit_rect);
	ClassDB::bind_method(D_METHOD("blit_rect_mask", "src", "mask", "src_rect", "dst"), &Image::blit_rect_mask);
	ClassDB::bind_method(D_METHOD("blend_rect", "src", "src_rect", "dst"), &Image::blend_rect);
	ClassDB::bind_method(D_METHOD("blend_rect_mask", "src", "mask", "src_rect", "dst"), &Image::blend_rect_mask);
	ClassDB::bind_method(D_METHOD("fill", "color"), &Image::fill);
	ClassDB::bind_method(D_METHOD("fill_rect", "rect", "color"), &Image::fill_rect);
	ClassDB::bind_method(D_METHOD("get_used_rect"), &Image::get_used_rect);
	ClassDB::bind_method(D_METHOD("get_region", "region"), &Image::get_region);
	ClassDB::bind_method(D_METHOD("copy_from", "src"), &Image::copy_internals_from);
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &Image::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &Image::_get_data);
	ClassDB::bind_method(D_METHOD("get_pixelv", "point"), &Image::get_pixelv);
	ClassDB::bind_method(D_METHOD("get_pixel", "x", "y"), &Image::get_pixel);
	ClassDB::bind_method(D_METHOD("set_pixelv", "point", "color"), &Image::set_pixelv);
	ClassDB::bind_method(D_METHOD("set_pixel", "x", "y", "color"), &Image::set_pixel);
	ClassDB::bind_method(D_METHOD("adjust_bcs", "brightness", "contrast", "saturation"), &Image::adjust_bcs);
	ClassDB::bind_method(D_METHOD("load_png_from_buffer", "buffer"), &Image::load_png_from_buffer);
	ClassDB::bind_method(D_METHOD("load_jpg_from_buffer", "buffer"), &Image::load_jpg_from_buffer);
	ClassDB::bind_method(D_METHOD("load_webp_from_buffer", "buffer"), &Image::load_webp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_tga_from_buffer", "buffer"), &Image::load_tga_from_buffer);
	ClassDB::bind_method(D_METHOD("load_bmp_from_buffer", "buffer"), &Image::load_bmp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_ktx_from_buffer", "buffer"), &Image::load_ktx_from_buffer);
	ClassDB::bind_method(D_METHOD("load_dds_from_buffer", "buffer"), &Image::load_dds_from_buffer);
	ClassDB::bind_method(D_METHOD("load_exr_from_buffer", "buffer"), &Image::load_exr_from_buffer);
	ClassDB::bind_method(D_METHOD("load_svg_from_buffer", "buffer", "scale"), &Image::load_svg_from_buffer, 1.0f);
	ClassDB::bind_method(D_METHOD("load_svg_from_string", "svg_str", "scale"), &Image::load_svg_from_string, 1.0f);

	const StringName class_name = get_class_static();
	ClassDB::add_property(class_name, PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");

	ClassDB::bind_integer_constant(class_name, StringName(), "MAX_WIDTH", MAX_WIDTH);
	ClassDB::bind_integer_constant(class_name, StringName(), "MAX_HEIGHT", MAX_HEIGHT);

	// Enum constants in value order; each enum lists its names from 0 up.
	struct EnumNames {
		const char *enum_name;
		const char *const *names;
		int count;
	};
	static const char *const formats[] = { "FORMAT_L8", "FORMAT_LA8", "FORMAT_R8", "FORMAT_RG8", "FORMAT_RGB8", "FORMAT_RGBA8", "FORMAT_RGBA4444", "FORMAT_RGB565", "FORMAT_RF", "FORMAT_RGF", "FORMAT_RGBF", "FORMAT_RGBAF", "FORMAT_RH", "FORMAT_RGH", "FORMAT_RGBH", "FORMAT_RGBAH", "FORMAT_RGBE9995", "FORMAT_DXT1", "FORMAT_DXT3", "FORMAT_DXT5", "FORMAT_RGTC_R", "FORMAT_RGTC_RG", "FORMAT_BPTC_RGBA", "FORMAT_BPTC_RGBF", "FORMAT_BPTC_RGBFU", "FORMAT_ETC", "FORMAT_ETC2_R11", "FORMAT_ETC2_R11S", "FORMAT_ETC2_RG11", "FORMAT_ETC2_RG11S", "FORMAT_ETC2_RGB8", "FORMAT_ETC2_RGBA8", "FORMAT_ETC2_RGB8A1", "FORMAT_ETC2_RA_AS_RG", "FORMAT_DXT5_RA_AS_RG", "FORMAT_ASTC_4x4", "FORMAT_ASTC_4x4_HDR", "FORMAT_ASTC_8x8", "FORMAT_ASTC_8x8_HDR", "FORMAT_R16", "FORMAT_RG16", "FORMAT_RGB16", "FORMAT_RGBA16", "FORMAT_R16I", "FORMAT_RG16I", "FORMAT_RGB16I", "FORMAT_RGBA16I", "FORMAT_MAX" };
	static_assert(std::size(formats) == FORMAT_MAX + 1);
	static const char *const interpolations[] = { "INTERPOLATE_NEAREST", "INTERPOLATE_BILINEAR", "INTERPOLATE_CUBIC", "INTERPOLATE_TRILINEAR", "INTERPOLATE_LANCZOS" };
	static const char *const alpha_modes[] = { "ALPHA_NONE", "ALPHA_BIT", "ALPHA_BLEND" };
	static const char *const compress_modes[] = { "COMPRESS_S3TC", "COMPRESS_ETC", "COMPRESS_ETC2", "COMPRESS_BPTC", "COMPRESS_ASTC", "COMPRESS_MAX" };
	static const char *const used_channels[] = { "USED_CHANNELS_L", "USED_CHANNELS_LA", "USED_CHANNELS_R", "USED_CHANNELS_RG", "USED_CHANNELS_RGB", "USED_CHANNELS_RGBA" };
	static const char *const compress_sources[] = { "COMPRESS_SOURCE_GENERIC", "COMPRESS_SOURCE_SRGB", "COMPRESS_SOURCE_NORMAL" };
	static const char *const astc_formats[] = { "ASTC_FORMAT_4x4", "ASTC_FORMAT_8x8" };
	const EnumNames enums[] = {
		{ "Image.Format", formats, int(std::size(formats)) },
		{ "Image.Interpolation", interpolations, int(std::size(interpolations)) },
		{ "Image.AlphaMode", alpha_modes, int(std::size(alpha_modes)) },
		{ "Image.CompressMode", compress_modes, int(std::size(compress_modes)) },
		{ "Image.UsedChannels", used_channels, int(std::size(used_channels)) },
		{ "Image.CompressSource", compress_sources, int(std::size(compress_sources)) },
		{ "Image.ASTCFormat", astc_formats, int(std::size(astc_formats)) },
	};
	for (const EnumNames &e : enums) {
		for (int i = 0; i < e.count; i++) {
			ClassDB::bind_integer_constant(class_name, e.enum_name, e.names[i], i);
		}
	}
}
