// Half-size reduction: the 2 x 2 box kernels behind mipmap generation and
// shrink_x2, with the optional renormalisation of normal maps.

#include "core/io/image.h"

#include "core/math/math_funcs.h"

#include <cmath>
#include <cstring>

namespace {

// Averages of four components taken in the order TL, TR, BL, BR.
struct HalveInteger {
	template <typename T>
	static T avg(T p_tl, T p_tr, T p_bl, T p_br) {
		return T((uint32_t(p_tl) + p_tr + p_bl + p_br + 2) >> 2);
	}
};

struct HalveFloat {
	static float avg(float p_tl, float p_tr, float p_bl, float p_br) {
		return (((p_tl + p_tr) + p_bl) + p_br) * 0.25f;
	}
};

} // namespace

static void average_four_halves(uint16_t *p_dst, uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
	const float s = (((Math::half_to_float(p_a) + Math::half_to_float(p_b)) + Math::half_to_float(p_c)) + Math::half_to_float(p_d)) * 0.25f;
	*p_dst = Math::float_to_half(s);
}

namespace {

struct HalveHalf {
	static uint16_t avg(uint16_t p_tl, uint16_t p_tr, uint16_t p_bl, uint16_t p_br) {
		uint16_t out;
		average_four_halves(&out, p_tl, p_tr, p_bl, p_br);
		return out;
	}
};

// Each bit field is averaged in normalised form and truncated back.
inline uint32_t image_halve_field(uint32_t p_tl, uint32_t p_tr, uint32_t p_bl, uint32_t p_br, int p_shift, uint32_t p_max) {
	const double max = p_max;
	auto norm = [&](uint32_t p_word) { return float(double((p_word >> p_shift) & p_max) / max); };
	const float s = (((norm(p_tl) + norm(p_tr)) + norm(p_bl)) + norm(p_br)) * 0.25f;
	const double v = CLAMP(double(s) * max, 0.0, max);
	return uint32_t(v) << p_shift;
}

struct HalveRGBA4444 {
	static uint16_t avg(uint16_t p_tl, uint16_t p_tr, uint16_t p_bl, uint16_t p_br) {
		return uint16_t(image_halve_field(p_tl, p_tr, p_bl, p_br, 12, 15) | image_halve_field(p_tl, p_tr, p_bl, p_br, 8, 15) | image_halve_field(p_tl, p_tr, p_bl, p_br, 4, 15) | image_halve_field(p_tl, p_tr, p_bl, p_br, 0, 15));
	}
};

struct HalveRGB565 {
	static uint16_t avg(uint16_t p_tl, uint16_t p_tr, uint16_t p_bl, uint16_t p_br) {
		return uint16_t(image_halve_field(p_tl, p_tr, p_bl, p_br, 11, 31) | image_halve_field(p_tl, p_tr, p_bl, p_br, 5, 63) | image_halve_field(p_tl, p_tr, p_bl, p_br, 0, 31));
	}
};

struct HalveRGBE9995 {
	static uint32_t avg(uint32_t p_tl, uint32_t p_tr, uint32_t p_bl, uint32_t p_br) {
		float c[4][3];
		const uint32_t words[4] = { p_tl, p_tr, p_bl, p_br };
		for (int i = 0; i < 4; i++) {
			image_unpack_rgbe9995(words[i], c[i][0], c[i][1], c[i][2]);
		}
		float out[3];
		for (int k = 0; k < 3; k++) {
			out[k] = HalveFloat::avg(c[0][k], c[1][k], c[2][k], c[3][k]);
		}
		return image_pack_rgbe9995(out[0], out[1], out[2]);
	}
};

} // namespace

// One output pixel per 2 x 2 block; a source edge of 1 pairs each pixel
// with itself, and an odd last column or row takes no part.
template <typename T, int CC, typename Rule>
static void halve_2x2(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const uint32_t dw = MAX(p_width / 2, 1u);
	const uint32_t dh = MAX(p_height / 2, 1u);
	if (p_width > 1 && p_height > 1) {
		// The common case with fixed tap offsets and indexed access, which
		// the compiler can unroll and vectorise.
		const size_t row = size_t(p_width) * CC;
		for (uint32_t y = 0; y < dh; y++) {
			const T *r0 = src + size_t(2 * y) * row;
			const T *r1 = r0 + row;
			T *out = dst + size_t(y) * dw * CC;
			for (uint32_t x = 0; x < dw; x++) {
				for (int c = 0; c < CC; c++) {
					const size_t i = size_t(x) * 2 * CC + c;
					out[size_t(x) * CC + c] = Rule::avg(r0[i], r0[i + CC], r1[i], r1[i + CC]);
				}
			}
		}
		return;
	}
	const size_t right = p_width > 1 ? CC : 0;
	const size_t down = p_height > 1 ? size_t(p_width) * CC : 0;
	const size_t x_step = p_width > 1 ? 2 * CC : 0;
	for (uint32_t y = 0; y < dh; y++) {
		const T *tl = src + size_t(p_height > 1 ? 2 * y : 0) * p_width * CC;
		for (uint32_t x = 0; x < dw; x++) {
			for (int c = 0; c < CC; c++) {
				dst[c] = Rule::avg(tl[c], tl[c + right], tl[c + down], tl[c + right + down]);
			}
			dst += CC;
			tl += x_step;
		}
	}
}

// RGBA8 two pixels at a time: the four channels of a pixel are summed in
// 16-bit lanes of one 64-bit word (at most 4 x 255 + 2, so lanes never
// carry into each other). Same arithmetic as the integer rule.
static void halve_rgba8(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
	if (p_width < 2 || p_height < 2) {
		halve_2x2<uint8_t, 4, HalveInteger>(p_src, p_dst, p_width, p_height);
		return;
	}
	constexpr uint64_t mask = 0x00FF00FF00FF00FFull;
	const uint32_t dw = p_width / 2;
	const uint32_t dh = p_height / 2;
	const size_t row = size_t(p_width) * 4;
	for (uint32_t y = 0; y < dh; y++) {
		const uint8_t *r0 = p_src + size_t(2 * y) * row;
		const uint8_t *r1 = r0 + row;
		uint8_t *out = p_dst + size_t(y) * dw * 4;
		for (uint32_t x = 0; x < dw; x++) {
			uint64_t top, bottom;
			memcpy(&top, r0 + size_t(x) * 8, 8);
			memcpy(&bottom, r1 + size_t(x) * 8, 8);
			const uint64_t even = (top & mask) + (bottom & mask);
			const uint64_t odd = ((top >> 8) & mask) + ((bottom >> 8) & mask);
			const uint32_t e = uint32_t(even + (even >> 32) + 0x00020002u);
			const uint32_t o = uint32_t(odd + (odd >> 32) + 0x00020002u);
			const uint32_t pixel = ((e >> 2) & 0x00FF00FFu) | (((o >> 2) & 0x00FF00FFu) << 8);
			memcpy(out + size_t(x) * 4, &pixel, 4);
		}
	}
}

typedef void (*ImageHalveFunc)(const uint8_t *, uint8_t *, uint32_t, uint32_t);

// The kernel of each uncompressed format; null for the block formats.
static ImageHalveFunc image_halve_func(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return halve_2x2<uint8_t, 1, HalveInteger>;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			return halve_2x2<uint8_t, 2, HalveInteger>;
		case Image::FORMAT_RGB8:
			return halve_2x2<uint8_t, 3, HalveInteger>;
		case Image::FORMAT_RGBA8:
			return halve_rgba8;
		case Image::FORMAT_RGBA4444:
			return halve_2x2<uint16_t, 1, HalveRGBA4444>;
		case Image::FORMAT_RGB565:
			return halve_2x2<uint16_t, 1, HalveRGB565>;
		case Image::FORMAT_RF:
			return halve_2x2<float, 1, HalveFloat>;
		case Image::FORMAT_RGF:
			return halve_2x2<float, 2, HalveFloat>;
		case Image::FORMAT_RGBF:
			return halve_2x2<float, 3, HalveFloat>;
		case Image::FORMAT_RGBAF:
			return halve_2x2<float, 4, HalveFloat>;
		case Image::FORMAT_RH:
			return halve_2x2<uint16_t, 1, HalveHalf>;
		case Image::FORMAT_RGH:
			return halve_2x2<uint16_t, 2, HalveHalf>;
		case Image::FORMAT_RGBH:
			return halve_2x2<uint16_t, 3, HalveHalf>;
		case Image::FORMAT_RGBAH:
			return halve_2x2<uint16_t, 4, HalveHalf>;
		case Image::FORMAT_RGBE9995:
			return halve_2x2<uint32_t, 1, HalveRGBE9995>;
		case Image::FORMAT_R16:
		case Image::FORMAT_R16I:
			return halve_2x2<uint16_t, 1, HalveInteger>;
		case Image::FORMAT_RG16:
		case Image::FORMAT_RG16I:
			return halve_2x2<uint16_t, 2, HalveInteger>;
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGB16I:
			return halve_2x2<uint16_t, 3, HalveInteger>;
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_RGBA16I:
			return halve_2x2<uint16_t, 4, HalveInteger>;
		default:
			return nullptr;
	}
}

// --- Normal-map renormalisation -----------------------------------------------

static void renormalize_half_normal(uint16_t *p_rgb) {
	float v[3];
	for (int i = 0; i < 3; i++) {
		const float h = Math::half_to_float(p_rgb[i]);
		v[i] = (h + h) - 1.0f;
	}
	const float l2 = ((v[0] * v[0]) + (v[1] * v[1])) + (v[2] * v[2]);
	for (int i = 0; i < 3; i++) {
		const float out = l2 == 0.0f ? 0.5f : ((v[i] / std::sqrt(l2)) + 1.0f) * 0.5f;
		p_rgb[i] = Math::float_to_half(out);
	}
}

// Unsigned-normalised components (8- or 16-bit) as a unit normal.
template <typename T>
static void image_renormalize_unorm(T *p_rgb, float p_max) {
	float v[3];
	for (int i = 0; i < 3; i++) {
		v[i] = 2.0f * float(double(p_rgb[i]) / double(p_max)) - 1.0f;
	}
	const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
	for (int i = 0; i < 3; i++) {
		const float out = l2 == 0.0f ? p_max * 0.5f : (v[i] / std::sqrt(l2) + 1.0f) * 0.5f * p_max;
		p_rgb[i] = T(CLAMP(std::round(out), 0.0f, p_max));
	}
}

static void image_renormalize_float(float *p_rgb) {
	float v[3];
	for (int i = 0; i < 3; i++) {
		v[i] = 2.0f * p_rgb[i] - 1.0f;
	}
	const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
	for (int i = 0; i < 3; i++) {
		p_rgb[i] = l2 == 0.0f ? 0.5f : (v[i] / std::sqrt(l2) + 1.0f) * 0.5f;
	}
}

// Renormalises every pixel of one level; other formats are left as they are.
static void image_renormalize_level(Image::Format p_format, uint8_t *p_level, int64_t p_pixels) {
	switch (p_format) {
		case Image::FORMAT_RGB8:
		case Image::FORMAT_RGBA8: {
			const int stride = p_format == Image::FORMAT_RGB8 ? 3 : 4;
			for (int64_t i = 0; i < p_pixels; i++) {
				image_renormalize_unorm<uint8_t>(p_level + i * stride, 255.0f);
			}
		} break;
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_RGB16I:
		case Image::FORMAT_RGBA16I: {
			const int stride = (p_format == Image::FORMAT_RGB16 || p_format == Image::FORMAT_RGB16I) ? 3 : 4;
			uint16_t *px = reinterpret_cast<uint16_t *>(p_level);
			for (int64_t i = 0; i < p_pixels; i++) {
				image_renormalize_unorm<uint16_t>(px + i * stride, 65535.0f);
			}
		} break;
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF: {
			const int stride = p_format == Image::FORMAT_RGBF ? 3 : 4;
			float *px = reinterpret_cast<float *>(p_level);
			for (int64_t i = 0; i < p_pixels; i++) {
				image_renormalize_float(px + i * stride);
			}
		} break;
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			const int stride = p_format == Image::FORMAT_RGBH ? 3 : 4;
			uint16_t *px = reinterpret_cast<uint16_t *>(p_level);
			for (int64_t i = 0; i < p_pixels; i++) {
				renormalize_half_normal(px + i * stride);
			}
		} break;
		default:
			break;
	}
}

// --- Image operations ------------------------------------------------------------

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");

	int mm = 0;
	const int64_t size = get_dst_image_size(width, height, format, mm);
	ERR_FAIL_COND_V(data.resize_unfilled(size) != OK, ERR_OUT_OF_MEMORY);
	uint8_t *w = data.ptrw();

	const ImageHalveFunc halve = image_halve_func(format);
	const int pixel_size = get_format_pixel_size(format);
	int64_t prev_ofs = 0;
	uint32_t prev_w = uint32_t(width);
	uint32_t prev_h = uint32_t(height);
	for (int i = 1; i <= mm; i++) {
		const int64_t ofs = prev_ofs + int64_t(prev_w) * prev_h * pixel_size;
		const uint32_t level_w = MAX(prev_w / 2, 1u);
		const uint32_t level_h = MAX(prev_h / 2, 1u);
		halve(w + prev_ofs, w + ofs, prev_w, prev_h);
		if (p_renormalize) {
			image_renormalize_level(format, w + ofs, int64_t(level_w) * level_h);
		}
		prev_ofs = ofs;
		prev_w = level_w;
		prev_h = level_h;
	}
	mipmaps = true;
	return OK;
}

void Image::clear_mipmaps() {
	if (!mipmaps || data.is_empty()) {
		return;
	}
	int mm = 0;
	data.resize(get_dst_image_size(width, height, format, mm, 0));
	mipmaps = false;
}

void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());

	Vector<uint8_t> new_data;
	if (mipmaps) {
		// The chain already holds the halved image: drop level 0.
		int mm = 0;
		const int64_t ofs = get_dst_image_size(width, height, format, mm, 0);
		new_data.resize(data.size() - ofs);
		ERR_FAIL_COND(new_data.is_empty());
		memcpy(new_data.ptrw(), data.ptr() + ofs, new_data.size());
	} else {
		ERR_FAIL_COND(is_compressed());
		new_data.resize(int64_t(width / 2) * (height / 2) * get_format_pixel_size(format));
		ERR_FAIL_COND(data.is_empty() || new_data.is_empty());
		image_halve_func(format)(data.ptr(), new_data.ptrw(), uint32_t(width), uint32_t(height));
	}
	width = MAX(width / 2, 1);
	height = MAX(height / 2, 1);
	data = new_data;
}
