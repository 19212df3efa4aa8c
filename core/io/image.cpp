#include "core/io/image.h"

#include "core/io/image_internal.h"
#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "core/math/math_funcs.h"
#include "core/string/vformat.h"

#include <bit>
#include <cmath>
#include <cstring>

// One row per format: the numbers the layout rests on, looked up by value.
struct ImageFormatInfo {
	uint8_t pixel_size; // bytes per pixel (1 for block formats)
	uint8_t block; // level sizes round up to whole blocks of this edge
	uint8_t min_size; // floor of the reported level dimensions
	uint8_t shift; // right shift applied to the byte count
	const char *name;
};

static constexpr ImageFormatInfo image_format_info[Image::FORMAT_MAX] = {
	{ 1, 1, 1, 0, "Lum8" },
	{ 2, 1, 1, 0, "LumAlpha8" },
	{ 1, 1, 1, 0, "Red8" },
	{ 2, 1, 1, 0, "RedGreen" },
	{ 3, 1, 1, 0, "RGB8" },
	{ 4, 1, 1, 0, "RGBA8" },
	{ 2, 1, 1, 0, "RGBA4444" },
	{ 2, 1, 1, 0, "RGBA5551" },
	{ 4, 1, 1, 0, "RFloat" },
	{ 8, 1, 1, 0, "RGFloat" },
	{ 12, 1, 1, 0, "RGBFloat" },
	{ 16, 1, 1, 0, "RGBAFloat" },
	{ 2, 1, 1, 0, "RHalf" },
	{ 4, 1, 1, 0, "RGHalf" },
	{ 6, 1, 1, 0, "RGBHalf" },
	{ 8, 1, 1, 0, "RGBAHalf" },
	{ 4, 1, 1, 0, "RGBE9995" },
	{ 1, 4, 4, 1, "DXT1 RGB8" },
	{ 1, 4, 4, 0, "DXT3 RGBA8" },
	{ 1, 4, 4, 0, "DXT5 RGBA8" },
	{ 1, 4, 4, 1, "RGTC Red8" },
	{ 1, 4, 4, 0, "RGTC RedGreen8" },
	{ 1, 4, 4, 0, "BPTC_RGBA" },
	{ 1, 4, 4, 0, "BPTC_RGBF" },
	{ 1, 4, 4, 0, "BPTC_RGBFU" },
	{ 1, 4, 4, 1, "ETC" },
	{ 1, 4, 4, 1, "ETC2_R11" },
	{ 1, 4, 4, 1, "ETC2_R11S" },
	{ 1, 4, 4, 0, "ETC2_RG11" },
	{ 1, 4, 4, 0, "ETC2_RG11S" },
	{ 1, 4, 4, 1, "ETC2_RGB8" },
	{ 1, 4, 4, 0, "ETC2_RGBA8" },
	{ 1, 4, 4, 1, "ETC2_RGB8A1" },
	{ 1, 4, 4, 0, "ETC2_RA_AS_RG" },
	{ 1, 4, 4, 0, "FORMAT_DXT5_RA_AS_RG" },
	{ 1, 4, 4, 0, "ASTC_4x4" },
	{ 1, 4, 4, 0, "ASTC_4x4_HDR" },
	{ 1, 8, 8, 2, "ASTC_8x8" },
	{ 1, 8, 8, 2, "ASTC_8x8_HDR" },
	{ 2, 1, 1, 0, "R16" },
	{ 4, 1, 1, 0, "RG16" },
	{ 6, 1, 1, 0, "RGB16" },
	{ 8, 1, 1, 0, "RGBA16" },
	{ 2, 1, 1, 0, "R16Int" },
	{ 4, 1, 1, 0, "RG16Int" },
	{ 6, 1, 1, 0, "RGB16Int" },
	{ 8, 1, 1, 0, "RGBA16Int" },
};

static inline bool image_format_valid(Image::Format p_format) {
	return p_format >= 0 && p_format < Image::FORMAT_MAX;
}

int Image::get_format_pixel_size(Format p_format) {
	return image_format_valid(p_format) ? image_format_info[p_format].pixel_size : 0;
}

int Image::get_format_pixel_shift(Format p_format) {
	return image_format_valid(p_format) ? image_format_info[p_format].shift : 0;
}

int Image::get_format_block_size(Format p_format) {
	return image_format_valid(p_format) ? image_format_info[p_format].block : 1;
}

void Image::get_format_min_pixel_size(Format p_format, int &r_w, int &r_h) {
	const int min_size = image_format_valid(p_format) ? image_format_info[p_format].min_size : 1;
	r_w = min_size;
	r_h = min_size;
}

bool Image::is_format_compressed(Format p_format) {
	return p_format >= FORMAT_DXT1 && p_format <= FORMAT_ASTC_8x8_HDR;
}

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return image_format_info[p_format].name;
}

// Bytes of one level of p_w x p_h pixels, whole blocks for block formats.
static inline int64_t image_level_size(int64_t p_w, int64_t p_h, const ImageFormatInfo &p_info) {
	const int64_t block = p_info.block;
	const int64_t bw = (p_w + block - 1) / block * block;
	const int64_t bh = (p_h + block - 1) / block * block;
	return (bw * bh * p_info.pixel_size) >> p_info.shift;
}

int64_t Image::get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps, int *r_mm_width, int *r_mm_height) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, 0);
	const ImageFormatInfo &info = image_format_info[p_format];
	int64_t size = 0;
	int w = p_width;
	int h = p_height;
	int mm = 0;
	while (true) {
		size += image_level_size(w, h, info);
		if (p_mipmaps < 0) {
			if (w <= 1 && h <= 1) {
				break;
			}
		} else if (mm == p_mipmaps) {
			w = MAX(w / 2, 1);
			h = MAX(h / 2, 1);
			break;
		}
		w = MAX(w / 2, 1);
		h = MAX(h / 2, 1);
		mm++;
	}
	r_mipmaps = mm;
	if (p_mipmaps >= 0 || mm > 0) {
		if (r_mm_width) {
			*r_mm_width = w;
		}
		if (r_mm_height) {
			*r_mm_height = h;
		}
	}
	return size;
}

int Image::get_required_mipmaps(int p_width, int p_height, Format p_format) {
	int mm = 0;
	get_dst_image_size(p_width, p_height, p_format, mm, -1);
	return mm;
}

int Image::get_mipmap_count() const {
	return mipmaps ? get_required_mipmaps(width, height, format) : 0;
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	if (p_mipmap == 0) {
		return 0;
	}
	int mm = 0;
	return get_dst_image_size(width, height, format, mm, p_mipmap - 1);
}

void Image::get_mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const {
	int w = 0;
	int h = 0;
	get_mipmap_offset_size_and_dimensions(p_mipmap, r_ofs, r_size, w, h);
}

void Image::get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const {
	int w = width;
	int h = height;
	int mm = 0;
	r_ofs = 0;
	if (p_mipmap > 0) {
		r_ofs = get_dst_image_size(width, height, format, mm, p_mipmap - 1, &w, &h);
	}
	const int64_t end = get_dst_image_size(width, height, format, mm, p_mipmap);
	r_size = end - r_ofs;
	if (p_mipmap > 0) {
		int min_w = 1;
		int min_h = 1;
		get_format_min_pixel_size(format, min_w, min_h);
		w = MAX(w, min_w);
		h = MAX(h, min_h);
	}
	r_w = w;
	r_h = h;
}

// --- Creation -----------------------------------------------------------------

#define IMAGE_CHECK_NEW_SIZE_AND_FORMAT \
	ERR_FAIL_COND_MSG(p_width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width)); \
	ERR_FAIL_COND_MSG(p_height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height)); \
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH)); \
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT)); \
	IMAGE_FAIL_COND_QUOTED_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "p_width * p_height > MAX_PIXELS", vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS)); \
	ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format))

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	IMAGE_CHECK_NEW_SIZE_AND_FORMAT;
	int mm = 0;
	const int64_t size = get_dst_image_size(p_width, p_height, p_format, mm, p_use_mipmaps ? -1 : 0);
	Vector<uint8_t> new_data;
	ERR_FAIL_COND(new_data.resize(size) != OK);
	memset(new_data.ptrw(), 0, size);
	data = new_data;
	width = p_width;
	height = p_height;
	mipmaps = p_use_mipmaps;
	format = p_format;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	IMAGE_CHECK_NEW_SIZE_AND_FORMAT;
	int mm = 0;
	const int64_t size = get_dst_image_size(p_width, p_height, p_format, mm, p_use_mipmaps ? -1 : 0);
	if (unlikely(p_data.size() != size)) {
		String description = get_format_name(p_format) + " ";
		if (!p_use_mipmaps) {
			description += "without mipmaps";
		} else if (mm == 1) {
			description += "with 1 mipmap";
		} else {
			description += vformat("with %d mipmaps", mm);
		}
		const String dimensions = vformat("%dx%dx%d (%s)", p_width, p_height, get_format_pixel_size(p_format), description);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", dimensions, size, p_data.size()));
	}
	width = p_width;
	height = p_height;
	format = p_format;
	data = p_data;
	mipmaps = p_use_mipmaps;
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

void Image::set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image = Ref<Image>::instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image = Ref<Image>::instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

Error Image::load(const String &p_path) {
	const String path = ResourceUID::ensure_path(p_path);
	return ImageLoader::load_image(path, Ref<Image>(this));
}

void Image::_copy_internals_from(const Image &p_image) {
	format = p_image.format;
	width = p_image.width;
	height = p_image.height;
	mipmaps = p_image.mipmaps;
	data = p_image.data;
}

// --- 3D texture validation ---------------------------------------------------

static Image::Validate3DError image_validate_slice(const Ref<Image> &p_image, Image::Format p_format, int p_w, int p_h) {
	if (p_image.is_null() || p_image->is_empty()) {
		return Image::VALIDATE_3D_EMPTY_IMAGE;
	}
	if (p_image->get_format() != p_format) {
		return Image::VALIDATE_3D_FORMAT_MISMATCH;
	}
	if (p_image->get_width() != p_w || p_image->get_height() != p_h) {
		return Image::VALIDATE_3D_SIZE_MISMATCH;
	}
	if (p_image->has_mipmaps()) {
		return Image::VALIDATE_3D_HAS_MIPMAPS;
	}
	return Image::VALIDATE_3D_OK;
}

Image::Validate3DError Image::validate_3d_image(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	const int64_t count = p_images.size();
	if (!p_mipmaps) {
		for (int i = 0; i < p_depth; i++) {
			if (i >= count) {
				return VALIDATE_3D_MISSING_IMAGES;
			}
			const Validate3DError err = image_validate_slice(p_images[i], p_format, p_width, p_height);
			if (err != VALIDATE_3D_OK) {
				return err;
			}
		}
		return count == int64_t(MAX(p_depth, 0)) && p_depth >= 0 ? VALIDATE_3D_OK : VALIDATE_3D_TOO_MANY_IMAGES;
	}
	if (count == 0) {
		return VALIDATE_3D_MISSING_IMAGES;
	}
	int w = p_width;
	int h = p_height;
	// A depth below 1 walks like depth 1, so the walk always ends at 1 x 1 x 1.
	int d = MAX(p_depth, 1);
	int64_t index = 0;
	while (true) {
		for (int i = 0; i < d; i++) {
			if (index + i >= count) {
				return VALIDATE_3D_MISSING_IMAGES;
			}
			const Validate3DError err = image_validate_slice(p_images[index + i], p_format, w, h);
			if (err != VALIDATE_3D_OK) {
				return err;
			}
		}
		index += d;
		if (w <= 1 && h <= 1 && d <= 1) {
			break;
		}
		w = MAX(w / 2, 1);
		h = MAX(h / 2, 1);
		d = MAX(d / 2, 1);
	}
	return count == index ? VALIDATE_3D_OK : VALIDATE_3D_TOO_MANY_IMAGES;
}

String Image::get_3d_image_validation_error_text(Validate3DError p_error) {
	static const char *const texts[] = {
		"Ok",
		"Empty Image found",
		"Missing Images",
		"Too many Images",
		"Image size mismatch",
		"Image format mismatch",
		"Image has included mipmaps",
	};
	if (p_error < 0 || p_error > VALIDATE_3D_HAS_MIPMAPS) {
		return String();
	}
	return texts[p_error];
}

// --- Whole-image scans ------------------------------------------------------------

// True when the 16-bit alpha at byte p_alpha_ofs of every p_stride-byte pixel,
// masked with p_mask, is zero.
static bool image_all_alpha16_zero(const uint8_t *p_ptr, int64_t p_pixels, int p_stride, int p_alpha_ofs, uint16_t p_mask) {
	for (int64_t i = 0; i < p_pixels; i++) {
		uint16_t a;
		memcpy(&a, p_ptr + i * p_stride + p_alpha_ofs, 2);
		if (a & p_mask) {
			return false;
		}
	}
	return true;
}

bool Image::is_invisible() const {
	int mm = 0;
	const int64_t len = get_dst_image_size(width, height, format, mm, 0);
	if (width == 0 || height == 0 || len == 0) {
		return true;
	}
	if (data.size() < len) {
		return false;
	}
	const uint8_t *r = data.ptr();
	const int64_t pixels = len / get_format_pixel_size(format);
	switch (format) {
		case FORMAT_LA8:
		case FORMAT_RGBA8: {
			const int stride = get_format_pixel_size(format);
			for (int64_t i = 0; i < pixels; i++) {
				if (r[i * stride + stride - 1] != 0) {
					return false;
				}
			}
			return true;
		}
		case FORMAT_RGBA4444:
			return image_all_alpha16_zero(r, pixels, 2, 0, 0x000F);
		case FORMAT_RGBAF:
			for (int64_t i = 0; i < pixels; i++) {
				uint32_t a;
				memcpy(&a, r + i * 16 + 12, 4);
				if (a & 0x7FFFFFFFu) {
					return false;
				}
			}
			return true;
		case FORMAT_RGBAH:
			return image_all_alpha16_zero(r, pixels, 8, 6, 0x7FFF);
		case FORMAT_RGBA16:
		case FORMAT_RGBA16I:
			return image_all_alpha16_zero(r, pixels, 8, 6, 0xFFFF);
		default:
			return false;
	}
}

Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty()) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8) {
		return ALPHA_NONE;
	}
	const int stride = get_format_pixel_size(format);
	const int64_t pixels = MIN(int64_t(width) * height, data.size() / stride);
	const uint8_t *r = data.ptr();
	bool bit = false;
	for (int64_t i = 0; i < pixels; i++) {
		const uint8_t a = r[i * stride + stride - 1];
		if (a >= 2 && a <= 253) {
			return ALPHA_BLEND;
		}
		if (a <= 1) {
			bit = true;
		}
	}
	return bit ? ALPHA_BIT : ALPHA_NONE;
}

Rect2i Image::get_used_rect() const {
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBA4444 && format != FORMAT_RGB565 && format != FORMAT_RGBAF && format != FORMAT_RGBAH) {
		return Rect2i(0, 0, width, height);
	}
	if (data.is_empty() || width < 1 || height < 1) {
		return Rect2i();
	}
	int min_x = 16777215;
	int min_y = 268435455;
	int max_x = -1;
	int max_y = -1;
	const uint8_t *r = data.ptr();
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (!(_get_color_at_ofs(r, uint32_t(y * width + x)).a > 0)) {
				continue;
			}
			min_x = MIN(min_x, x);
			min_y = MIN(min_y, y);
			max_x = MAX(max_x, x);
			max_y = MAX(max_y, y);
		}
	}
	if (max_x == -1) {
		return Rect2i();
	}
	return Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1);
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> img = memnew(Image);
	img->initialize_data(p_region.size.x, p_region.size.y, mipmaps, format);
	img->_blit_rect_from(*this, p_region, Vector2i());
	return img;
}

// --- Pixel access ---------------------------------------------------------------

static inline float image_unorm_to_float(uint32_t p_value, double p_max) {
	return float(double(p_value) / p_max);
}

// x * k in double precision, clamped to [0, k] and truncated; NaN stores 0.
static inline uint32_t image_float_to_unorm(float p_value, double p_max) {
	const double v = double(p_value) * p_max;
	if (!(v > 0.0)) {
		return 0;
	}
	return v >= p_max ? uint32_t(p_max) : uint32_t(v);
}

static inline uint16_t image_float_to_uint16(float p_value) {
	if (!(p_value > 0.0f)) {
		return 0;
	}
	return p_value >= 65535.0f ? 65535 : uint16_t(p_value);
}

uint32_t image_pack_rgbe9995(float p_r, float p_g, float p_b) {
	constexpr float max_value = 65408.0f; // 511 x 2^7
	const float r = CLAMP(p_r, 0.0f, max_value);
	const float g = CLAMP(p_g, 0.0f, max_value);
	const float b = CLAMP(p_b, 0.0f, max_value);
	const float m = MAX(MAX(r, g), MAX(b, 1.0f / 65536.0f));
	// The exponent of m plus 15, rounding m's ninth significant bit into it.
	const uint32_t e_bits = (std::bit_cast<uint32_t>(m) + 0x07804000u) & 0x7F800000u;
	const float e = std::bit_cast<float>(e_bits);
	// Adding e leaves each channel's rounded 9-bit mantissa in the low bits.
	const uint32_t rb = std::bit_cast<uint32_t>(r + e);
	const uint32_t gb = std::bit_cast<uint32_t>(g + e);
	const uint32_t bb = std::bit_cast<uint32_t>(b + e);
	return ((e_bits << 4) + 0x10000000u) | (bb << 18) | (gb << 9) | (rb & 0x1FFu);
}

void image_unpack_rgbe9995(uint32_t p_word, float &r_r, float &r_g, float &r_b) {
	const float scale = std::ldexp(1.0f, int(p_word >> 27) - 24);
	r_r = float(p_word & 0x1FF) * scale;
	r_g = float((p_word >> 9) & 0x1FF) * scale;
	r_b = float((p_word >> 18) & 0x1FF) * scale;
}

template <typename T>
static inline T image_load(const uint8_t *p_ptr, uint32_t p_index) {
	T v;
	memcpy(&v, p_ptr + size_t(p_index) * sizeof(T), sizeof(T));
	return v;
}

template <typename T>
static inline void image_store(uint8_t *p_ptr, uint32_t p_index, T p_value) {
	memcpy(p_ptr + size_t(p_index) * sizeof(T), &p_value, sizeof(T));
}

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const {
	const uint64_t ofs = p_ofs;
	switch (format) {
		case FORMAT_L8: {
			const float l = image_unorm_to_float(p_ptr[ofs], 255.0);
			return Color(l, l, l, 1);
		}
		case FORMAT_LA8: {
			const float l = image_unorm_to_float(p_ptr[ofs * 2], 255.0);
			return Color(l, l, l, image_unorm_to_float(p_ptr[ofs * 2 + 1], 255.0));
		}
		case FORMAT_R8:
		case FORMAT_RG8:
		case FORMAT_RGB8:
		case FORMAT_RGBA8: {
			const int n = get_format_pixel_size(format);
			Color c(0, 0, 0, 1);
			for (int i = 0; i < n; i++) {
				c.components[i] = image_unorm_to_float(p_ptr[ofs * n + i], 255.0);
			}
			return c;
		}
		case FORMAT_RGBA4444: {
			const uint16_t w = image_load<uint16_t>(p_ptr, p_ofs);
			return Color(image_unorm_to_float(w >> 12, 15.0), image_unorm_to_float((w >> 8) & 0xF, 15.0), image_unorm_to_float((w >> 4) & 0xF, 15.0), image_unorm_to_float(w & 0xF, 15.0));
		}
		case FORMAT_RGB565: {
			const uint16_t w = image_load<uint16_t>(p_ptr, p_ofs);
			return Color(image_unorm_to_float(w >> 11, 31.0), image_unorm_to_float((w >> 5) & 0x3F, 63.0), image_unorm_to_float(w & 0x1F, 31.0), 1);
		}
		case FORMAT_RF:
		case FORMAT_RGF:
		case FORMAT_RGBF:
		case FORMAT_RGBAF: {
			const int n = get_format_pixel_size(format) / 4;
			Color c(0, 0, 0, 1);
			for (int i = 0; i < n; i++) {
				c.components[i] = image_load<float>(p_ptr, uint32_t(ofs * n + i));
			}
			return c;
		}
		case FORMAT_RH:
		case FORMAT_RGH:
		case FORMAT_RGBH:
		case FORMAT_RGBAH: {
			const int n = get_format_pixel_size(format) / 2;
			Color c(0, 0, 0, 1);
			for (int i = 0; i < n; i++) {
				c.components[i] = Math::half_to_float(image_load<uint16_t>(p_ptr, uint32_t(ofs * n + i)));
			}
			return c;
		}
		case FORMAT_RGBE9995: {
			Color c(0, 0, 0, 1);
			image_unpack_rgbe9995(image_load<uint32_t>(p_ptr, p_ofs), c.r, c.g, c.b);
			return c;
		}
		case FORMAT_R16:
		case FORMAT_RG16:
		case FORMAT_RGB16:
		case FORMAT_RGBA16:
		case FORMAT_R16I:
		case FORMAT_RG16I:
		case FORMAT_RGB16I:
		case FORMAT_RGBA16I: {
			const int n = get_format_pixel_size(format) / 2;
			const bool normalized = format <= FORMAT_RGBA16;
			Color c(0, 0, 0, 1);
			for (int i = 0; i < n; i++) {
				const uint16_t v = image_load<uint16_t>(p_ptr, uint32_t(ofs * n + i));
				c.components[i] = normalized ? float(v) / 65535.0f : float(v);
			}
			return c;
		}
		default: {
			ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
		}
	}
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	const uint64_t ofs = p_ofs;
	switch (format) {
		case FORMAT_L8: {
			p_ptr[ofs] = uint8_t(image_float_to_unorm(MAX(p_color.r, MAX(p_color.g, p_color.b)), 255.0));
		} break;
		case FORMAT_LA8: {
			p_ptr[ofs * 2] = uint8_t(image_float_to_unorm(MAX(p_color.r, MAX(p_color.g, p_color.b)), 255.0));
			p_ptr[ofs * 2 + 1] = uint8_t(image_float_to_unorm(p_color.a, 255.0));
		} break;
		case FORMAT_R8:
		case FORMAT_RG8:
		case FORMAT_RGB8:
		case FORMAT_RGBA8: {
			const int n = get_format_pixel_size(format);
			for (int i = 0; i < n; i++) {
				p_ptr[ofs * n + i] = uint8_t(image_float_to_unorm(p_color.components[i], 255.0));
			}
		} break;
		case FORMAT_RGBA4444: {
			const uint32_t w = image_float_to_unorm(p_color.r, 15.0) << 12 | image_float_to_unorm(p_color.g, 15.0) << 8 | image_float_to_unorm(p_color.b, 15.0) << 4 | image_float_to_unorm(p_color.a, 15.0);
			image_store<uint16_t>(p_ptr, p_ofs, uint16_t(w));
		} break;
		case FORMAT_RGB565: {
			const uint32_t w = image_float_to_unorm(p_color.r, 31.0) << 11 | image_float_to_unorm(p_color.g, 63.0) << 5 | image_float_to_unorm(p_color.b, 31.0);
			image_store<uint16_t>(p_ptr, p_ofs, uint16_t(w));
		} break;
		case FORMAT_RF:
		case FORMAT_RGF:
		case FORMAT_RGBF:
		case FORMAT_RGBAF: {
			const int n = get_format_pixel_size(format) / 4;
			for (int i = 0; i < n; i++) {
				image_store<float>(p_ptr, uint32_t(ofs * n + i), p_color.components[i]);
			}
		} break;
		case FORMAT_RH:
		case FORMAT_RGH:
		case FORMAT_RGBH:
		case FORMAT_RGBAH: {
			const int n = get_format_pixel_size(format) / 2;
			for (int i = 0; i < n; i++) {
				image_store<uint16_t>(p_ptr, uint32_t(ofs * n + i), Math::float_to_half(p_color.components[i]));
			}
		} break;
		case FORMAT_RGBE9995: {
			image_store<uint32_t>(p_ptr, p_ofs, image_pack_rgbe9995(p_color.r, p_color.g, p_color.b));
		} break;
		case FORMAT_R16:
		case FORMAT_RG16:
		case FORMAT_RGB16:
		case FORMAT_RGBA16: {
			const int n = get_format_pixel_size(format) / 2;
			for (int i = 0; i < n; i++) {
				image_store<uint16_t>(p_ptr, uint32_t(ofs * n + i), uint16_t(image_float_to_unorm(p_color.components[i], 65535.0)));
			}
		} break;
		case FORMAT_R16I:
		case FORMAT_RG16I:
		case FORMAT_RGB16I:
		case FORMAT_RGBA16I: {
			const int n = get_format_pixel_size(format) / 2;
			for (int i = 0; i < n; i++) {
				image_store<uint16_t>(p_ptr, uint32_t(ofs * n + i), image_float_to_uint16(p_color.components[i]));
			}
		} break;
		default: {
			ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
		}
	}
}

Color Image::get_pixel(int p_x, int p_y) const {
	// Coordinates outside level 0 are refused rather than read past it.
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	return _get_color_at_ofs(data.ptr(), uint32_t(p_y * width + p_x));
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	_set_color_at_ofs(data.ptrw(), uint32_t(p_y * width + p_x), p_color);
}
