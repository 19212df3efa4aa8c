// Colour and content filters: alpha premultiplication and edge bleeding,
// the sRGB transfer tables, normal-map conversions, HDR to sRGB, the
// brightness/contrast/saturation adjustment and the error metrics.

#include "core/io/image.h"

#include "core/math/math_funcs.h"

#include <cmath>

namespace {

struct SRGBTables {
	uint8_t to_linear[256];
	uint8_t to_srgb[256];

	SRGBTables() {
		for (int i = 0; i < 256; i++) {
			const double c = i / 255.0;
			const double lin = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
			to_linear[i] = uint8_t(std::floor(255.0 * lin));
			const double srgb = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
			to_srgb[i] = i == 255 ? 255 : uint8_t(std::floor(255.0 * srgb));
		}
	}
};

const SRGBTables &srgb_tables() {
	static const SRGBTables tables;
	return tables;
}

// Maps r, g and b of every pixel of the whole array; alpha is left alone.
void map_rgb(uint8_t *p_data, int64_t p_size, int p_pixel_size, const uint8_t *p_table) {
	for (int64_t i = 0; i + p_pixel_size <= p_size; i += p_pixel_size) {
		for (int c = 0; c < 3; c++) {
			p_data[i + c] = p_table[p_data[i + c]];
		}
	}
}

// NaN passes through, as a comparison with it is always false.
double clamp_keep_nan(double p_v, double p_lo, double p_hi) {
	return p_v < p_lo ? p_lo : (p_v > p_hi ? p_hi : p_v);
}

int to_byte(float p_v) {
	return int(CLAMP(Math::round(p_v * 255.0f), 0.0f, 255.0f));
}

} // namespace

void Image::premultiply_alpha() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *w = data.ptrw();
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *px = &w[i * 4];
		const uint32_t a = px[3];
		for (int c = 0; c < 3; c++) {
			px[c] = uint8_t((px[c] * a + 255) >> 8);
		}
	}
}

void Image::fix_alpha_edges() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	// Reads see the pixels as they were before the call.
	const Vector<uint8_t> snapshot = data;
	const uint8_t *src = snapshot.ptr();
	uint8_t *dst = data.ptrw();
	const int alpha_threshold = 20;
	const int radius = 4;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8_t *px = &dst[(int64_t(y) * width + x) * 4];
			if (px[3] >= alpha_threshold) {
				continue;
			}
			const uint8_t *best = nullptr;
			int best_dist = 0;
			for (int j = MAX(0, y - radius); j <= MIN(height - 1, y + radius); j++) {
				for (int i = MAX(0, x - radius); i <= MIN(width - 1, x + radius); i++) {
					const uint8_t *cand = &src[(int64_t(j) * width + i) * 4];
					if (cand[3] < alpha_threshold) {
						continue;
					}
					const int dist = (x - i) * (x - i) + (y - j) * (y - j);
					if (!best || dist < best_dist) {
						best = cand;
						best_dist = dist;
					}
				}
			}
			if (best) {
				px[0] = best[0];
				px[1] = best[1];
				px[2] = best[2];
			}
		}
	}
}

void Image::srgb_to_linear() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	map_rgb(data.ptrw(), data.size(), get_format_pixel_size(format), srgb_tables().to_linear);
}

void Image::linear_to_srgb() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	map_rgb(data.ptrw(), data.size(), get_format_pixel_size(format), srgb_tables().to_srgb);
}

void Image::normal_map_to_xy() {
	convert(FORMAT_RGBA8);
	// A refused conversion was reported; the bytes are not RGBA8.
	if (format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *w = data.ptrw();
	const int64_t size = data.size();
	for (int64_t i = 0; i + 4 <= size; i += 4) {
		const uint8_t r = w[i];
		const uint8_t g = w[i + 1];
		w[i] = g;
		w[i + 2] = g;
		w[i + 3] = r;
	}
	convert(FORMAT_LA8);
}

Ref<Image> Image::rgbe_to_srgb() {
	if (data.is_empty()) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());

	Ref<Image> new_image = create_empty(width, height, false, FORMAT_RGB8);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			Color c = get_pixel(x, y);
			float *comps[3] = { &c.r, &c.g, &c.b };
			for (float *v : comps) {
				if (*v < 0.0031308f) {
					*v = *v * 12.92f;
				} else {
					const float p = std::pow(*v, 0.41666666f);
					*v = float(double(p) * 1.055 - 0.055);
				}
			}
			new_image->set_pixel(x, y, c);
		}
	}
	if (mipmaps) {
		new_image->generate_mipmaps(false);
	}
	return new_image;
}

void Image::bump_map_to_normal_map(float p_bump_scale) {
	ERR_FAIL_COND(is_compressed());
	clear_mipmaps();
	convert(FORMAT_RF);

	Vector<uint8_t> result_image;
	result_image.resize(int64_t(width) * height * 4);
	const uint8_t *rp = data.ptr();
	ERR_FAIL_NULL(rp);
	uint8_t *wp = result_image.ptrw();
	const float *heights = reinterpret_cast<const float *>(rp);

	for (int y = 0; y < height; y++) {
		const int64_t row = int64_t(y) * width;
		const int64_t row_below = int64_t((y + 1) % height) * width;
		for (int x = 0; x < width; x++) {
			const float here = heights[row + x];
			const float right = heights[row + (x + 1) % width];
			const float below = heights[row_below + x];
			const float e = p_bump_scale * (right - here);
			const float d = p_bump_scale * (here - below);
			const float len = std::sqrt(e * e + d * d + 1.0f);
			const float n[3] = { -e / len, -d / len, 1.0f / len };
			uint8_t *out = &wp[(row + x) * 4];
			for (int c = 0; c < 3; c++) {
				out[c] = uint8_t(int(double(n[c]) * 127.5 + 127.5));
			}
			out[3] = 255;
		}
	}
	format = FORMAT_RGBA8;
	data = result_image;
}

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot adjust_bcs in compressed image formats.");
	if (data.is_empty()) {
		return;
	}
	uint8_t *w = data.ptrw();
	const int64_t pixels = data.size() / get_format_pixel_size(format);
	for (int64_t i = 0; i < pixels; i++) {
		const Color c = _get_color_at_ofs(w, uint32_t(i));
		float rgb[3] = { c.r, c.g, c.b };
		for (float &v : rgb) {
			v = p_contrast * (p_brightness * v - 0.5f) + 0.5f;
		}
		const float mean = (rgb[0] + rgb[1] + rgb[2]) / 3.0f;
		for (float &v : rgb) {
			v = mean + p_saturation * (v - mean);
		}
		_set_color_at_ofs(w, uint32_t(i), Color(rgb[0], rgb[1], rgb[2], c.a));
	}
}

Dictionary Image::compute_image_metrics(const Ref<Image> p_compared_image, bool p_luma_metric) {
	Dictionary result;
	result["max"] = INFINITY;
	result["mean"] = INFINITY;
	result["mean_squared"] = INFINITY;
	result["root_mean_squared"] = INFINITY;
	result["peak_snr"] = 0.0;

	ERR_FAIL_COND_V(p_compared_image.is_null(), result);

	Ref<Image> compared_image = Ref<Image>::instantiate();
	compared_image->_copy_internals_from(*this);
	Error err = OK;
	if (compared_image->is_compressed()) {
		err = compared_image->decompress();
	}
	ERR_FAIL_COND_V(err != OK, result);
	Ref<Image> source_image = Ref<Image>::instantiate();
	source_image->_copy_internals_from(**p_compared_image);
	if (source_image->is_compressed()) {
		err = source_image->decompress();
	}
	ERR_FAIL_COND_V(err != OK, result);

	ERR_FAIL_COND_V_MSG((compared_image->get_format() >= Image::FORMAT_RH) && (compared_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");
	ERR_FAIL_COND_V_MSG((source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");

	const int w = MIN(compared_image->get_width(), source_image->get_width());
	const int h = MIN(compared_image->get_height(), source_image->get_height());
	// With nothing to compare every statistic would be 0 / 0.
	ERR_FAIL_COND_V_MSG(w == 0 || h == 0, result, "Cannot compute metrics of an empty image.");

	double hist[256] = {};
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const Color color_a = compared_image->get_pixel(x, y);
			const Color color_b = source_image->get_pixel(x, y);
			ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
			if (p_luma_metric) {
				const int luma_a = (to_byte(color_a.r) * 13938 + to_byte(color_a.g) * 46869 + to_byte(color_a.b) * 4729 + 32768) >> 16;
				const int luma_b = (to_byte(color_b.r) * 13938 + to_byte(color_b.g) * 46869 + to_byte(color_b.b) * 4729 + 32768) >> 16;
				hist[std::abs(luma_a - luma_b)] += 1.0;
				continue;
			}
			ERR_FAIL_COND_V_MSG(color_a.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_a.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_a.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
			hist[std::abs(to_byte(color_a.r) - to_byte(color_b.r))] += 1.0;
			hist[std::abs(to_byte(color_a.g) - to_byte(color_b.g))] += 1.0;
			hist[std::abs(to_byte(color_a.b) - to_byte(color_b.b))] += 1.0;
			hist[std::abs(to_byte(color_a.a) - to_byte(color_b.a))] += 1.0;
		}
	}

	double max = 0.0;
	double sum = 0.0;
	double sum2 = 0.0;
	for (int i = 0; i < 256; i++) {
		if (hist[i] != 0.0) {
			max = i;
		}
		sum += i * hist[i];
		sum2 += double(i) * i * hist[i];
	}
	// Luma compares one value per pixel, channels four.
	const double total = double(w) * h * (p_luma_metric ? 1 : 4);
	const double mean = clamp_keep_nan(sum / total, 0.0, 255.0);
	const double mean_squared = clamp_keep_nan(sum2 / total, 0.0, 65025.0);
	const double root_mean_squared = std::sqrt(mean_squared);
	const double peak_snr = root_mean_squared == 0.0 ? 1e10 : clamp_keep_nan(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0);

	result["max"] = max;
	result["mean"] = mean;
	result["mean_squared"] = mean_squared;
	result["root_mean_squared"] = root_mean_squared;
	result["peak_snr"] = peak_snr;
	return result;
}
