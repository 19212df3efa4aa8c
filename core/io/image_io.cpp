// Loading and saving through the file codec slots of the format modules,
// and the small layout helpers next to them.

#include "core/io/image.h"

#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "core/string/vformat.h"

#include <cstring>

Image::ImageMemLoadFunc Image::_png_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_jpg_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_webp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_tga_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_bmp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_ktx_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_dds_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_exr_mem_loader_func = nullptr;
Image::ScalableImageMemLoadFunc Image::_svg_scalable_mem_loader_func = nullptr;
Image::SavePNGFunc Image::save_png_func = nullptr;
Image::SaveJPGFunc Image::save_jpg_func = nullptr;
Image::SaveEXRFunc Image::save_exr_func = nullptr;
Image::SavePNGFunc Image::save_dds_func = nullptr;
Image::SaveWebPFunc Image::save_webp_func = nullptr;
Image::SavePNGBufferFunc Image::save_png_buffer_func = nullptr;
Image::SaveJPGBufferFunc Image::save_jpg_buffer_func = nullptr;
Image::SaveEXRBufferFunc Image::save_exr_buffer_func = nullptr;
Image::SavePNGBufferFunc Image::save_dds_buffer_func = nullptr;
Image::SaveWebPBufferFunc Image::save_webp_buffer_func = nullptr;

// --- Loading ------------------------------------------------------------------

Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int buffer_size = int(p_array.size());
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);
	const Ref<Image> image = p_loader(p_array.ptr(), buffer_size);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	_copy_internals_from(*image.ptr());
	return OK;
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _webp_mem_loader_func);
}

#define IMAGE_MODULE_MESSAGE(m_name, m_option) \
	"The " m_name " module isn't enabled. Recompile the Vantor editor or export template binary with the `" m_option "=yes` SCons option."

Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE, IMAGE_MODULE_MESSAGE("TGA", "module_tga_enabled"));
	return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE, IMAGE_MODULE_MESSAGE("BMP", "module_bmp_enabled"));
	return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_ktx_mem_loader_func, ERR_UNAVAILABLE, IMAGE_MODULE_MESSAGE("KTX", "module_ktx_enabled"));
	return _load_from_buffer(p_array, _ktx_mem_loader_func);
}

Error Image::load_dds_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_dds_mem_loader_func, ERR_UNAVAILABLE, IMAGE_MODULE_MESSAGE("DDS", "module_dds_enabled"));
	return _load_from_buffer(p_array, _dds_mem_loader_func);
}

Error Image::load_exr_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_exr_mem_loader_func, ERR_UNAVAILABLE, IMAGE_MODULE_MESSAGE("TinyEXR", "tinyexr_export_templates"));
	return _load_from_buffer(p_array, _exr_mem_loader_func);
}

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE, IMAGE_MODULE_MESSAGE("SVG", "module_svg_enabled"));
	const int buffer_size = int(p_array.size());
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	const Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), buffer_size, p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	_copy_internals_from(*image.ptr());
	return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	const CharString utf8 = p_svg_str.utf8();
	Vector<uint8_t> bytes;
	bytes.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(bytes.ptrw(), utf8.get_data(), utf8.length());
	}
	return load_svg_from_buffer(bytes, p_scale);
}

Ref<Image> Image::load_from_file(const String &p_path) {
	const String path = ResourceUID::ensure_path(p_path);
	Ref<Image> image = Ref<Image>::instantiate();
	const Error err = ImageLoader::load_image(path, image);
	if (err != OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), vformat("Failed to load image. Error %d", err));
	}
	return image;
}

Image::Image(const uint8_t *p_mem_png_jpg, int p_len) {
	const ImageMemLoadFunc decoders[] = { _png_mem_loader_func, _jpg_mem_loader_func, _webp_mem_loader_func };
	for (ImageMemLoadFunc decoder : decoders) {
		if (decoder && data.is_empty()) {
			copy_internals_from(decoder(p_mem_png_jpg, p_len));
		}
	}
}

// --- Saving ----------------------------------------------------------------------

// The encoders take a reference to the image for the length of the call.
#define IMAGE_SELF Ref<Image>(const_cast<Image *>(this))

Error Image::save_png(const String &p_path) const {
	return save_png_func ? save_png_func(p_path, IMAGE_SELF) : ERR_UNAVAILABLE;
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
	return save_jpg_func ? save_jpg_func(p_path, IMAGE_SELF, p_quality) : ERR_UNAVAILABLE;
}

Error Image::save_exr(const String &p_path, bool p_grayscale) const {
	return save_exr_func ? save_exr_func(p_path, IMAGE_SELF, p_grayscale) : ERR_UNAVAILABLE;
}

Error Image::save_dds(const String &p_path) const {
	return save_dds_func ? save_dds_func(p_path, IMAGE_SELF) : ERR_UNAVAILABLE;
}

Error Image::save_webp(const String &p_path, bool p_lossy, float p_quality) const {
	if (save_webp_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER, vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_func(p_path, IMAGE_SELF, p_lossy, p_quality);
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	return save_png_buffer_func ? save_png_buffer_func(IMAGE_SELF) : Vector<uint8_t>();
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	return save_jpg_buffer_func ? save_jpg_buffer_func(IMAGE_SELF, p_quality) : Vector<uint8_t>();
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale) const {
	return save_exr_buffer_func ? save_exr_buffer_func(IMAGE_SELF, p_grayscale) : Vector<uint8_t>();
}

Vector<uint8_t> Image::save_dds_to_buffer() const {
	return save_dds_buffer_func ? save_dds_buffer_func(IMAGE_SELF) : Vector<uint8_t>();
}

Vector<uint8_t> Image::save_webp_to_buffer(bool p_lossy, float p_quality) const {
	if (save_webp_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(), vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_buffer_func(IMAGE_SELF, p_lossy, p_quality);
}

#undef IMAGE_SELF

// --- Internals and layout helpers -----------------------------------------------------

void Image::copy_internals_from(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
	_copy_internals_from(*p_image.ptr());
}

void Image::convert_ra_rgba8_to_rg() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++) {
		w[i * 4 + 1] = w[i * 4 + 3];
		w[i * 4 + 2] = 0;
		w[i * 4 + 3] = 255;
	}
}

Ref<Image> Image::get_mipmap_image(int p_mipmap) const {
	// Callers pass existing levels; anything else is refused, not read.
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, Ref<Image>());
	int64_t ofs = 0;
	int64_t size = 0;
	int w = 0;
	int h = 0;
	get_mipmap_offset_size_and_dimensions(p_mipmap, ofs, size, w, h);
	Vector<uint8_t> level;
	level.resize(size);
	memcpy(level.ptrw(), data.ptr() + ofs, size);
	return create_from_data(w, h, false, format, level);
}

int64_t Image::compute_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
	int mm = 0;
	return get_dst_image_size(p_width, p_height, p_format, mm, p_mipmaps ? -1 : 0);
}

int64_t Image::compute_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
	if (p_mipmap <= 0) {
		return 0;
	}
	int mm = 0;
	return get_dst_image_size(p_width, p_height, p_format, mm, p_mipmap - 1);
}

int64_t Image::compute_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height) {
	if (p_mipmap <= 0) {
		r_width = p_width;
		r_height = p_height;
		return 0;
	}
	int mm = 0;
	return get_dst_image_size(p_width, p_height, p_format, mm, p_mipmap - 1, &r_width, &r_height);
}
