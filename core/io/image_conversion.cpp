// Pixel format conversion. Pairs inside the 8-bit, float and half groups
// run fixed per-pair loops on the raw components; every other pair decodes
// each pixel to a Color and encodes it again.

#include "core/io/image.h"

#include "core/string/vformat.h"

#include <array>
#include <utility>

namespace {

// Rec. 709 luma weights in 16.16 fixed point; they sum to 65536.
inline uint8_t luma8(uint32_t p_r, uint32_t p_g, uint32_t p_b) {
	return uint8_t((13938 * p_r + 46869 * p_g + 4729 * p_b + 32768) >> 16);
}

// Formats L8, LA8, R8, RG8, RGB8, RGBA8 in enum order.
constexpr int convert_rgb8_channels[6] = { 1, 2, 1, 2, 3, 4 };

template <int S, int D>
void convert_8bit_pair(const uint8_t *p_src, uint8_t *p_dst, int64_t p_count) {
	constexpr int SC = convert_rgb8_channels[S];
	constexpr int DC = convert_rgb8_channels[D];
	constexpr bool src_lum = S <= Image::FORMAT_LA8;
	constexpr bool dst_lum = D <= Image::FORMAT_LA8;
	constexpr bool src_alpha = S == Image::FORMAT_LA8 || S == Image::FORMAT_RGBA8;
	for (int64_t i = 0; i < p_count; i++) {
		const uint8_t *s = p_src + i * SC;
		uint8_t *d = p_dst + i * DC;
		uint8_t r, g, b;
		if constexpr (src_lum) {
			r = g = b = s[0];
		} else {
			r = s[0];
			g = SC > 1 ? s[1] : 0;
			b = SC > 2 ? s[2] : 0;
		}
		const uint8_t a = src_alpha ? s[SC - 1] : 255;
		if constexpr (dst_lum) {
			d[0] = src_lum ? s[0] : luma8(r, g, b);
			if constexpr (DC == 2) {
				d[1] = a;
			}
		} else {
			d[0] = r;
			if constexpr (DC > 1) {
				d[1] = g;
			}
			if constexpr (DC > 2) {
				d[2] = b;
			}
			if constexpr (DC > 3) {
				d[3] = a;
			}
		}
	}
}

// Float and half groups: components copied bit for bit, missing colour
// channels 0 and a new alpha set to one (ONE is the bit pattern of 1.0).
template <typename T, T ONE, int SC, int DC>
void convert_float_pair(const uint8_t *p_src, uint8_t *p_dst, int64_t p_count) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	for (int64_t i = 0; i < p_count; i++) {
		const T *s = src + i * SC;
		T *d = dst + i * DC;
		for (int c = 0; c < DC; c++) {
			d[c] = c < SC ? s[c] : (c == 3 ? ONE : T(0));
		}
	}
}

typedef void (*ImageConvertFunc)(const uint8_t *, uint8_t *, int64_t);

template <int S, int... D>
constexpr void fill_8bit_row(ImageConvertFunc *r_row, std::integer_sequence<int, D...>) {
	((r_row[D] = S == D ? nullptr : convert_8bit_pair<S, D>), ...);
}

template <int... S>
constexpr std::array<std::array<ImageConvertFunc, 6>, 6> make_8bit_table(std::integer_sequence<int, S...>) {
	std::array<std::array<ImageConvertFunc, 6>, 6> table{};
	(fill_8bit_row<S>(table[S].data(), std::make_integer_sequence<int, 6>()), ...);
	return table;
}

template <typename T, T ONE, int S, int... D>
constexpr void fill_float_row(ImageConvertFunc *r_row, std::integer_sequence<int, D...>) {
	((r_row[D] = S == D ? nullptr : convert_float_pair<T, ONE, S + 1, D + 1>), ...);
}

template <typename T, T ONE, int... S>
constexpr std::array<std::array<ImageConvertFunc, 4>, 4> make_float_table(std::integer_sequence<int, S...>) {
	std::array<std::array<ImageConvertFunc, 4>, 4> table{};
	(fill_float_row<T, ONE, S>(table[S].data(), std::make_integer_sequence<int, 4>()), ...);
	return table;
}

constexpr auto table_8bit = make_8bit_table(std::make_integer_sequence<int, 6>());
constexpr auto table_float = make_float_table<uint32_t, 0x3F800000u>(std::make_integer_sequence<int, 4>());
constexpr auto table_half = make_float_table<uint16_t, uint16_t(0x3C00)>(std::make_integer_sequence<int, 4>());

// The fast loop for a pair of one group, or null when the pair crosses groups.
ImageConvertFunc find_fast_conversion(Image::Format p_from, Image::Format p_to) {
	auto in_range = [](Image::Format p_format, Image::Format p_first, Image::Format p_last) {
		return p_format >= p_first && p_format <= p_last;
	};
	if (in_range(p_from, Image::FORMAT_L8, Image::FORMAT_RGBA8) && in_range(p_to, Image::FORMAT_L8, Image::FORMAT_RGBA8)) {
		return table_8bit[p_from][p_to];
	}
	if (in_range(p_from, Image::FORMAT_RF, Image::FORMAT_RGBAF) && in_range(p_to, Image::FORMAT_RF, Image::FORMAT_RGBAF)) {
		return table_float[p_from - Image::FORMAT_RF][p_to - Image::FORMAT_RF];
	}
	if (in_range(p_from, Image::FORMAT_RH, Image::FORMAT_RGBAH) && in_range(p_to, Image::FORMAT_RH, Image::FORMAT_RGBAH)) {
		return table_half[p_from - Image::FORMAT_RH][p_to - Image::FORMAT_RH];
	}
	return nullptr;
}

} // namespace

void Image::convert(Format p_new_format) {
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_new_format));
	ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	if (data.is_empty() || p_new_format == format) {
		return;
	}

	const int levels = get_mipmap_count();
	Ref<Image> new_img;
	new_img = Ref<Image>::instantiate();
	new_img->initialize_data(width, height, mipmaps, p_new_format);
	ERR_FAIL_COND(new_img->is_empty());

	const ImageConvertFunc fast = find_fast_conversion(format, p_new_format);
	const uint8_t *r = data.ptr();
	uint8_t *w = new_img->data.ptrw();
	for (int i = 0; i <= levels; i++) {
		int64_t ofs = 0;
		int64_t size = 0;
		int level_w = 0;
		int level_h = 0;
		get_mipmap_offset_size_and_dimensions(i, ofs, size, level_w, level_h);
		const int64_t dst_ofs = new_img->get_mipmap_offset(i);
		const int64_t pixels = int64_t(level_w) * level_h;
		if (fast) {
			fast(r + ofs, w + dst_ofs, pixels);
			continue;
		}
		for (int64_t p = 0; p < pixels; p++) {
			new_img->_set_color_at_ofs(w + dst_ofs, uint32_t(p), _get_color_at_ofs(r + ofs, uint32_t(p)));
		}
	}
	_copy_internals_from(*new_img.ptr());
}
