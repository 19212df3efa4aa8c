// Resizing: the nearest, bilinear, cubic and Lanczos kernels, one instance
// per component type and channel count, and the frame of resize that picks
// them, blends two mipmap levels for trilinear and rebuilds the chain.

#include "core/io/image.h"

#include "core/io/image_internal.h"
#include "core/math/math_funcs.h"
#include "core/string/vformat.h"
#include <vector>

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// How a component is read into arithmetic and stored back.
struct ResampleU8 {
	typedef uint8_t T;
	static float read(T p_v) { return float(p_v); }
	static T store(float p_v) { return T(CLAMP(std::nearbyint(p_v), 0.0f, 255.0f)); }
	static T truncate(float p_v) { return T(CLAMP(p_v, 0.0f, 255.0f)); }
};

struct ResampleU16 {
	typedef uint16_t T;
	static float read(T p_v) { return float(p_v); }
	static T store(float p_v) { return T(CLAMP(std::nearbyint(p_v), 0.0f, 65535.0f)); }
	static T truncate(float p_v) { return T(CLAMP(p_v, 0.0f, 65535.0f)); }
};

struct ResampleFloat {
	typedef float T;
	static float read(T p_v) { return p_v; }
	static T store(float p_v) { return p_v; }
	static T truncate(float p_v) { return p_v; }
};

struct ResampleHalf {
	typedef uint16_t T;
	static float read(T p_v) { return Math::half_to_float(p_v); }
	static T store(float p_v) { return Math::float_to_half(p_v); }
	static T truncate(float p_v) { return Math::float_to_half(p_v); }
};

} // namespace

// Whole pixels copied; T only sets the component width.
template <typename T, int CC>
static void resample_nearest(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	std::vector<uint32_t> columns;
	columns.resize(p_dst_w);
	for (uint32_t x = 0; x < p_dst_w; x++) {
		columns[x] = uint32_t(((x + 0.5) * p_src_w) / p_dst_w);
	}
	for (uint32_t y = 0; y < p_dst_h; y++) {
		const uint32_t sy = uint32_t(((y + 0.5) * p_src_h) / p_dst_h);
		const T *row = src + size_t(sy) * p_src_w * CC;
		for (uint32_t x = 0; x < p_dst_w; x++) {
			memcpy(dst, row + size_t(columns[x]) * CC, sizeof(T) * CC);
			dst += CC;
		}
	}
}

namespace {

// One axis of the bilinear taps, in 1/256 of a pixel.
struct BilinearTap {
	uint32_t near;
	uint32_t far;
	uint32_t frac;
};

inline BilinearTap bilinear_tap(uint32_t p_i, uint32_t p_src, uint32_t p_dst) {
	const uint32_t pos = uint32_t(((p_i + 0.5) * p_src) * 256 / p_dst);
	BilinearTap tap;
	tap.near = pos > 127 ? (pos - 128) >> 8 : 0;
	tap.far = MIN((pos + 128) >> 8, p_src - 1);
	tap.frac = (pos + 128) & 255;
	return tap;
}

} // namespace

template <typename C, int CC>
static void resample_bilinear(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	typedef typename C::T T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	std::vector<BilinearTap> columns;
	columns.resize(p_dst_w);
	for (uint32_t x = 0; x < p_dst_w; x++) {
		columns[x] = bilinear_tap(x, p_src_w, p_dst_w);
	}
	for (uint32_t y = 0; y < p_dst_h; y++) {
		const BilinearTap ty = bilinear_tap(y, p_src_h, p_dst_h);
		const T *upper = src + size_t(ty.near) * p_src_w * CC;
		const T *lower = src + size_t(ty.far) * p_src_w * CC;
		for (uint32_t x = 0; x < p_dst_w; x++) {
			const BilinearTap tx = columns[x];
			const T *p00 = upper + size_t(tx.near) * CC;
			const T *p01 = upper + size_t(tx.far) * CC;
			const T *p10 = lower + size_t(tx.near) * CC;
			const T *p11 = lower + size_t(tx.far) * CC;
			for (int c = 0; c < CC; c++) {
				if constexpr (std::is_same_v<C, ResampleU8>) {
					// Fixed point with 8 fraction bits; the shift of a negative
					// product floors.
					const int32_t fx = int32_t(tx.frac);
					const int32_t fy = int32_t(ty.frac);
					const int32_t top = p00[c] * 256 + (p01[c] - p00[c]) * fx;
					const int32_t bottom = p10[c] * 256 + (p11[c] - p10[c]) * fx;
					dst[c] = uint8_t((top + (((bottom - top) * fy) >> 8)) >> 8);
				} else {
					const float fx = float(tx.frac) / 256.0f;
					const float fy = float(ty.frac) / 256.0f;
					const float a = C::read(p00[c]);
					const float b = C::read(p01[c]);
					const float d = C::read(p10[c]);
					const float e = C::read(p11[c]);
					const float top = a + (b - a) * fx;
					const float bottom = d + (e - d) * fx;
					dst[c] = C::truncate(top + fy * (bottom - top));
				}
			}
			dst += CC;
		}
	}
}

static double cubic_weight(double p_t) {
	if (p_t <= 1.0) {
		return p_t * (p_t * (1.5 * p_t - 2.5)) + 1.0;
	}
	if (p_t < 2.0) {
		return p_t * (p_t * (-0.5 * p_t + 2.5) - 4.0) + 2.0;
	}
	return 0.0;
}

template <typename C, int CC>
static void resample_cubic(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	typedef typename C::T T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const double ys = double(p_src_h) / double(p_dst_h);
	const double xs = double(p_src_w) / double(p_dst_w);
	struct Taps {
		int64_t index[4];
		double weight[4];
	};
	auto taps_for = [](uint32_t p_i, double p_scale, uint32_t p_size) {
		Taps taps;
		const double s = p_scale * (p_i + 0.5) - 0.5;
		const int64_t i = int64_t(s); // toward zero: -0.25 gives 0
		const double f = s - double(i);
		for (int k = -1; k <= 2; k++) {
			taps.index[k + 1] = CLAMP(i + k, int64_t(0), int64_t(p_size) - 1);
			taps.weight[k + 1] = cubic_weight(std::fabs(f - k));
		}
		return taps;
	};
	std::vector<Taps> columns;
	columns.resize(p_dst_w);
	for (uint32_t x = 0; x < p_dst_w; x++) {
		columns[x] = taps_for(x, xs, p_src_w);
	}
	for (uint32_t y = 0; y < p_dst_h; y++) {
		const Taps ty = taps_for(y, ys, p_src_h);
		for (uint32_t x = 0; x < p_dst_w; x++) {
			const Taps &tx = columns[x];
			for (int c = 0; c < CC; c++) {
				double sum = 0.0;
				for (int k = 0; k < 4; k++) {
					const T *row = src + size_t(ty.index[k]) * p_src_w * CC;
					for (int j = 0; j < 4; j++) {
						sum += (tx.weight[j] * ty.weight[k]) * C::read(row[size_t(tx.index[j]) * CC + c]);
					}
				}
				dst[c] = C::store(float(sum));
			}
			dst += CC;
		}
	}
}

static float lanczos_weight(float p_v) {
	if (std::fabs(p_v) >= 3.0f) {
		return 0.0f;
	}
	constexpr float pi = 3.14159274f;
	auto sinc = [](float p_p) { return p_p != 0.0f ? std::sin(p_p) / p_p : 1.0f; };
	return sinc(p_v * pi) * sinc((p_v / 3.0f) * pi);
}

namespace {

// Tap range and weights of one output position of a Lanczos pass.
struct LanczosAxis {
	int hk = 0;
	float step = 0.0f; // source pixels per output pixel
	float scale = 1.0f;

	LanczosAxis(uint32_t p_src, uint32_t p_dst) {
		step = float(p_src) / float(p_dst);
		scale = MAX(step, 1.0f);
		hk = int(scale * 3.0f);
	}
	// Fills p_weights from tap r_first; returns the tap count.
	int taps(uint32_t p_i, uint32_t p_src, float *p_weights, int &r_first) const {
		const float center = step * (float(p_i) + 0.5f);
		const int c = int(center);
		const int first = MAX(c - hk + 1, 0);
		const int last = MIN(c + hk, int(p_src) - 1);
		for (int t = first; t <= last; t++) {
			p_weights[t - first] = lanczos_weight((float(t) + 0.5f - center) / scale);
		}
		r_first = first;
		return last - first + 1;
	}
};

} // namespace

template <typename C, int CC>
static void resample_lanczos(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	typedef typename C::T T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);

	// Horizontal pass into sh rows of dw pixels.
	std::vector<float> buffer;
	buffer.resize(size_t(p_src_h) * p_dst_w * CC);
	const LanczosAxis ax(p_src_w, p_dst_w);
	std::vector<float> weights;
	weights.resize(2 * ax.hk);
	for (uint32_t x = 0; x < p_dst_w; x++) {
		int first = 0;
		const int count = ax.taps(x, p_src_w, weights.data(), first);
		for (uint32_t y = 0; y < p_src_h; y++) {
			const T *row = src + (size_t(y) * p_src_w + first) * CC;
			float *out = buffer.data() + (size_t(y) * p_dst_w + x) * CC;
			for (int c = 0; c < CC; c++) {
				float acc = 0.0f;
				float wsum = 0.0f;
				for (int t = 0; t < count; t++) {
					acc += weights[t] * C::read(row[size_t(t) * CC + c]);
					wsum += weights[t];
				}
				out[c] = acc / wsum;
			}
		}
	}

	// Vertical pass into the destination.
	const LanczosAxis ay(p_src_h, p_dst_h);
	weights.resize(2 * ay.hk);
	for (uint32_t y = 0; y < p_dst_h; y++) {
		int first = 0;
		const int count = ay.taps(y, p_src_h, weights.data(), first);
		for (uint32_t x = 0; x < p_dst_w; x++) {
			T *out = dst + (size_t(y) * p_dst_w + x) * CC;
			for (int c = 0; c < CC; c++) {
				float acc = 0.0f;
				float wsum = 0.0f;
				for (int t = 0; t < count; t++) {
					acc += weights[t] * buffer[(size_t(first + t) * p_dst_w + x) * CC + c];
					wsum += weights[t];
				}
				out[c] = C::store(acc / wsum);
			}
		}
	}
}

// Trilinear: p_coarse becomes the blend, weight c / 256 toward p_fine.
template <typename C>
static void resample_blend(const uint8_t *p_fine, uint8_t *p_coarse, int64_t p_components, uint32_t p_c) {
	typedef typename C::T T;
	const T *fine = reinterpret_cast<const T *>(p_fine);
	T *coarse = reinterpret_cast<T *>(p_coarse);
	for (int64_t i = 0; i < p_components; i++) {
		if constexpr (std::is_same_v<C, ResampleU8>) {
			coarse[i] = uint8_t((coarse[i] * (256 - p_c) + fine[i] * p_c) >> 8);
		} else {
			const float w = float(p_c) / 256.0f;
			coarse[i] = C::truncate(C::read(coarse[i]) * (1.0f - w) + C::read(fine[i]) * w);
		}
	}
}

namespace {

typedef void (*ResampleFunc)(const uint8_t *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);
typedef void (*ResampleBlendFunc)(const uint8_t *, uint8_t *, int64_t, uint32_t);

struct ResampleKernels {
	ResampleFunc nearest = nullptr;
	ResampleFunc bilinear = nullptr;
	ResampleFunc cubic = nullptr;
	ResampleFunc lanczos = nullptr;
	ResampleBlendFunc blend = nullptr;
	int channels = 0;
};

template <typename C, typename Raw, int CC>
constexpr ResampleKernels resample_kernels() {
	ResampleKernels k;
	k.nearest = resample_nearest<Raw, CC>;
	k.bilinear = resample_bilinear<C, CC>;
	k.cubic = resample_cubic<C, CC>;
	k.lanczos = resample_lanczos<C, CC>;
	k.blend = resample_blend<C>;
	k.channels = CC;
	return k;
}

// The instances of each format; empty for formats without kernels.
ResampleKernels resample_kernels_for(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return resample_kernels<ResampleU8, uint8_t, 1>();
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			return resample_kernels<ResampleU8, uint8_t, 2>();
		case Image::FORMAT_RGB8:
			return resample_kernels<ResampleU8, uint8_t, 3>();
		case Image::FORMAT_RGBA8:
			return resample_kernels<ResampleU8, uint8_t, 4>();
		case Image::FORMAT_RF:
			return resample_kernels<ResampleFloat, uint32_t, 1>();
		case Image::FORMAT_RGF:
			return resample_kernels<ResampleFloat, uint32_t, 2>();
		case Image::FORMAT_RGBF:
			return resample_kernels<ResampleFloat, uint32_t, 3>();
		case Image::FORMAT_RGBAF:
			return resample_kernels<ResampleFloat, uint32_t, 4>();
		case Image::FORMAT_RH:
			return resample_kernels<ResampleHalf, uint16_t, 1>();
		case Image::FORMAT_RGH:
			return resample_kernels<ResampleHalf, uint16_t, 2>();
		case Image::FORMAT_RGBH:
			return resample_kernels<ResampleHalf, uint16_t, 3>();
		case Image::FORMAT_RGBAH:
			return resample_kernels<ResampleHalf, uint16_t, 4>();
		case Image::FORMAT_R16:
		case Image::FORMAT_R16I:
			return resample_kernels<ResampleU16, uint16_t, 1>();
		case Image::FORMAT_RG16:
		case Image::FORMAT_RG16I:
			return resample_kernels<ResampleU16, uint16_t, 2>();
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGB16I:
			return resample_kernels<ResampleU16, uint16_t, 3>();
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_RGBA16I:
			return resample_kernels<ResampleU16, uint16_t, 4>();
		default:
			return ResampleKernels();
	}
}

} // namespace

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
	IMAGE_FAIL_COND_QUOTED_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "p_width * p_height > MAX_PIXELS", vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));

	if (p_width == width && p_height == height) {
		return;
	}

	// Packed formats have no kernels of their own: they are resized in the
	// matching wide format and packed again.
	Format wide = format;
	switch (format) {
	case FORMAT_RGBA4444:
		wide = FORMAT_RGBA8;
		break;
	case FORMAT_RGB565:
		wide = FORMAT_RGB8;
		break;
	case FORMAT_RGBE9995:
		wide = FORMAT_RGBF;
		break;
	default:
		break;
	}
	if (wide != format) {
		const Format packed = format;
		convert(wide);
		resize(p_width, p_height, p_interpolation);
		convert(packed);
		return;
	}

	Ref<Image> dst;
	dst = Ref<Image>::instantiate();
	dst->initialize_data(p_width, p_height, false, format);
	ERR_FAIL_COND(dst->is_empty());

	bool sample_mipmap = false;
	bool blend_two_levels = false;
	int fine_level = 0;
	int coarse_level = 0;
	float fine_weight = 1.0f;
	Ref<Image> dst2;
	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		const float avg = (float(p_width) / float(width) + float(p_height) / float(height)) * 0.5f;
		if (avg < 1.0f) {
			const float level = std::log(1.0f / avg) / 0.6931472f;
			const int count = get_mipmap_count();
			fine_level = CLAMP(int(std::floor(level)), 0, count);
			coarse_level = CLAMP(int(std::ceil(level)), 0, count);
			fine_weight = (float(fine_level) - level) + 1.0f;
			sample_mipmap = true;
			if (fine_level != coarse_level) {
				dst2 = Ref<Image>::instantiate();
				dst2->initialize_data(p_width, p_height, false, format);
				ERR_FAIL_COND(dst2->is_empty());
				blend_two_levels = true;
			}
		}
	}
	const bool keep_mipmaps = mipmaps;

	const ResampleKernels kernels = resample_kernels_for(format);
	uint8_t *w = dst->data.ptrw();
	const uint8_t *r = data.ptr();
	const uint32_t sw = uint32_t(width);
	const uint32_t sh = uint32_t(height);
	const uint32_t dw = uint32_t(p_width);
	const uint32_t dh = uint32_t(p_height);
	// Formats without kernels leave the zero-filled destination as it is.
	if (kernels.channels > 0) {
		switch (p_interpolation) {
			case INTERPOLATE_NEAREST:
				kernels.nearest(r, w, sw, sh, dw, dh);
				break;
			case INTERPOLATE_CUBIC:
				kernels.cubic(r, w, sw, sh, dw, dh);
				break;
			case INTERPOLATE_LANCZOS:
				kernels.lanczos(r, w, sw, sh, dw, dh);
				break;
			case INTERPOLATE_BILINEAR:
			case INTERPOLATE_TRILINEAR: {
				int64_t ofs = 0;
				int64_t size = 0;
				int level_w = width;
				int level_h = height;
				if (sample_mipmap) {
					get_mipmap_offset_size_and_dimensions(fine_level, ofs, size, level_w, level_h);
				}
				kernels.bilinear(r + ofs, w, uint32_t(level_w), uint32_t(level_h), dw, dh);
				if (blend_two_levels) {
					get_mipmap_offset_size_and_dimensions(coarse_level, ofs, size, level_w, level_h);
					uint8_t *w2 = dst2->data.ptrw();
					kernels.bilinear(r + ofs, w2, uint32_t(level_w), uint32_t(level_h), dw, dh);
					const uint32_t c = MIN(uint32_t(MAX(fine_weight, 0.0f) * 256.0f), 256u);
					kernels.blend(w, w2, int64_t(dw) * dh * kernels.channels, c);
					dst = dst2;
				}
			} break;
			default:
				break;
		}
	}

	if (keep_mipmaps) {
		dst->generate_mipmaps();
	}
	_copy_internals_from(*dst.ptr());
}

// The smallest power of two not below p_value; 0 stays 0.
static int image_next_po2(int p_value) {
	if (p_value <= 0) {
		return 0;
	}
	int v = 1;
	while (v < p_value) {
		v <<= 1;
	}
	return v;
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	int w = image_next_po2(width);
	int h = image_next_po2(height);
	if (p_square) {
		w = h = MAX(w, h);
	}
	if (w == width && h == height) {
		return;
	}
	resize(w, h, p_interpolation);
}
