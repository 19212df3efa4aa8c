// Image hot paths on a 4096x4096 RGBA8 image against plain C++ loops doing
// the same work in the same run: RGBA8 -> RGB8 conversion against a copy
// loop, the mipmap chain against a 2x2 box-filter loop (the same averaging
// with rounding), and a bilinear resize to 3000x3000 against a plain bilinear
// loop with the same 8-bit fixed-point weights. Every side makes a fresh
// destination each iteration, as the engine does.

#include "bench/bench_variant_setup.h"
#include "core/io/image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int SIDE = 4096;
constexpr int RESIZED = 3000;

const Vector<uint8_t> &source() {
	static const Vector<uint8_t> bytes = [] {
		Vector<uint8_t> out;
		out.resize(int64_t(SIDE) * SIDE * 4);
		std::mt19937 rng(11);
		uint8_t *w = out.ptrw();
		for (int64_t i = 0; i < out.size(); i++) {
			w[i] = uint8_t(rng());
		}
		return out;
	}();
	return bytes;
}

// Baseline: halve a level with a 2x2 box filter, rounding.
void box_halve(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	const int dw = p_width > 1 ? p_width / 2 : 1;
	const int dh = p_height > 1 ? p_height / 2 : 1;
	for (int y = 0; y < dh; y++) {
		const int y0 = 2 * y;
		const int y1 = p_height > 1 ? 2 * y + 1 : 2 * y;
		for (int x = 0; x < dw; x++) {
			const int x0 = 2 * x;
			const int x1 = p_width > 1 ? 2 * x + 1 : 2 * x;
			for (int c = 0; c < 4; c++) {
				const int sum = p_src[(y0 * p_width + x0) * 4 + c] + p_src[(y0 * p_width + x1) * 4 + c] + p_src[(y1 * p_width + x0) * 4 + c] + p_src[(y1 * p_width + x1) * 4 + c];
				p_dst[(y * dw + x) * 4 + c] = uint8_t((sum + 2) >> 2);
			}
		}
	}
}

// Baseline: bilinear resampling, pixel centres aligned, weights in 1/256.
void bilinear(const uint8_t *p_src, uint8_t *p_dst, int p_sw, int p_sh, int p_dw, int p_dh) {
	struct Tap {
		int near, far, frac;
	};
	auto tap = [](int p_i, int p_src_len, int p_dst_len) {
		const double pos = (p_i + 0.5) * p_src_len / p_dst_len - 0.5;
		const int base = pos < 0 ? 0 : int(pos);
		const int frac = pos < 0 ? 0 : int((pos - base) * 256.0);
		return Tap{base, base + 1 < p_src_len ? base + 1 : base, frac};
	};
	std::vector<Tap> columns(p_dw);
	for (int x = 0; x < p_dw; x++) {
		columns[x] = tap(x, p_sw, p_dw);
	}
	for (int y = 0; y < p_dh; y++) {
		const Tap ty = tap(y, p_sh, p_dh);
		const uint8_t *upper = p_src + size_t(ty.near) * p_sw * 4;
		const uint8_t *lower = p_src + size_t(ty.far) * p_sw * 4;
		uint8_t *out = p_dst + size_t(y) * p_dw * 4;
		for (int x = 0; x < p_dw; x++) {
			const Tap tx = columns[x];
			for (int c = 0; c < 4; c++) {
				const int a = upper[tx.near * 4 + c], b = upper[tx.far * 4 + c];
				const int d = lower[tx.near * 4 + c], e = lower[tx.far * 4 + c];
				const int top = a * 256 + (b - a) * tx.frac;
				const int bottom = d * 256 + (e - d) * tx.frac;
				out[x * 4 + c] = uint8_t((top + (((bottom - top) * ty.frac) >> 8)) >> 8);
			}
		}
	}
}

void BM_ImageConvertRGBA8ToRGB8(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_RGBA8, source());
		img->convert(Image::FORMAT_RGB8);
		benchmark::DoNotOptimize(img->ptr());
	}
}
BENCHMARK(BM_ImageConvertRGBA8ToRGB8)->Unit(benchmark::kMillisecond);

void BM_BaselineConvertLoop(benchmark::State &state) {
	const int64_t pixels = int64_t(SIDE) * SIDE;
	for (auto _ : state) {
		std::vector<uint8_t> dst(size_t(pixels) * 3);
		const uint8_t *src = source().ptr();
		for (int64_t i = 0; i < pixels; i++) {
			dst[i * 3 + 0] = src[i * 4 + 0];
			dst[i * 3 + 1] = src[i * 4 + 1];
			dst[i * 3 + 2] = src[i * 4 + 2];
		}
		benchmark::DoNotOptimize(dst.data());
	}
}
BENCHMARK(BM_BaselineConvertLoop)->Unit(benchmark::kMillisecond);

void BM_ImageGenerateMipmaps(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_RGBA8, source());
		img->generate_mipmaps();
		benchmark::DoNotOptimize(img->ptr());
	}
}
BENCHMARK(BM_ImageGenerateMipmaps)->Unit(benchmark::kMillisecond);

void BM_BaselineBoxMipmaps(benchmark::State &state) {
	int mm = 0;
	const int64_t total = Image::get_dst_image_size(SIDE, SIDE, Image::FORMAT_RGBA8, mm);
	for (auto _ : state) {
		// The same work as the engine call: a buffer for the chain, level 0 copied in.
		std::vector<uint8_t> chain(total);
		memcpy(chain.data(), source().ptr(), size_t(SIDE) * SIDE * 4);
		int w = SIDE;
		int h = SIDE;
		size_t ofs = 0;
		while (w > 1 || h > 1) {
			const size_t next = ofs + size_t(w) * h * 4;
			box_halve(chain.data() + ofs, chain.data() + next, w, h);
			ofs = next;
			w = w > 1 ? w / 2 : 1;
			h = h > 1 ? h / 2 : 1;
		}
		benchmark::DoNotOptimize(chain.data());
	}
}
BENCHMARK(BM_BaselineBoxMipmaps)->Unit(benchmark::kMillisecond);

void BM_ImageResizeBilinear(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_RGBA8, source());
		img->resize(RESIZED, RESIZED, Image::INTERPOLATE_BILINEAR);
		benchmark::DoNotOptimize(img->ptr());
	}
}
BENCHMARK(BM_ImageResizeBilinear)->Unit(benchmark::kMillisecond);

void BM_BaselineBilinearLoop(benchmark::State &state) {
	for (auto _ : state) {
		std::vector<uint8_t> dst(size_t(RESIZED) * RESIZED * 4);
		bilinear(source().ptr(), dst.data(), SIDE, SIDE, RESIZED, RESIZED);
		benchmark::DoNotOptimize(dst.data());
	}
}
BENCHMARK(BM_BaselineBilinearLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
