// Image hot paths against plain nested loops written here: bilinear
// halving of a 1024x1024 RGBA8 image and generating its mipmap chain
// against a box filter, and RGBA8 -> RGB8 conversion of 4 MP against a
// per-pixel copy loop.

#include "core/io/image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int SIDE = 1024;

Vector<uint8_t> random_rgba(int p_width, int p_height) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_width) * p_height * 4);
	std::mt19937 rng(11);
	uint8_t *w = bytes.ptrw();
	for (int64_t i = 0; i < bytes.size(); i++) {
		w[i] = uint8_t(rng());
	}
	return bytes;
}

const Vector<uint8_t> &source_1k() {
	static const Vector<uint8_t> bytes = random_rgba(SIDE, SIDE);
	return bytes;
}

// Baseline: halve a level with a 2x2 box filter, one pixel and channel at a time.
void box_halve(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	const int dw = p_width > 1 ? p_width / 2 : 1;
	const int dh = p_height > 1 ? p_height / 2 : 1;
	for (int y = 0; y < dh; y++) {
		for (int x = 0; x < dw; x++) {
			const int x0 = 2 * x;
			const int x1 = p_width > 1 ? 2 * x + 1 : 2 * x;
			const int y0 = 2 * y;
			const int y1 = p_height > 1 ? 2 * y + 1 : 2 * y;
			for (int c = 0; c < 4; c++) {
				const int sum = p_src[(y0 * p_width + x0) * 4 + c] + p_src[(y0 * p_width + x1) * 4 + c] + p_src[(y1 * p_width + x0) * 4 + c] + p_src[(y1 * p_width + x1) * 4 + c];
				p_dst[(y * dw + x) * 4 + c] = uint8_t((sum + 2) >> 2);
			}
		}
	}
}

void BM_ImageResizeBilinearHalf(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_RGBA8, source_1k());
		img->resize(SIDE / 2, SIDE / 2, Image::INTERPOLATE_BILINEAR);
		benchmark::DoNotOptimize(img->ptr());
	}
}
BENCHMARK(BM_ImageResizeBilinearHalf);

void BM_BaselineBoxHalf(benchmark::State &state) {
	std::vector<uint8_t> dst(size_t(SIDE / 2) * (SIDE / 2) * 4);
	for (auto _ : state) {
		box_halve(source_1k().ptr(), dst.data(), SIDE, SIDE);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_BaselineBoxHalf);

void BM_ImageGenerateMipmaps(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_RGBA8, source_1k());
		img->generate_mipmaps();
		benchmark::DoNotOptimize(img->ptr());
	}
}
BENCHMARK(BM_ImageGenerateMipmaps);

void BM_BaselineBoxMipmaps(benchmark::State &state) {
	int mm = 0;
	const int64_t total = Image::get_dst_image_size(SIDE, SIDE, Image::FORMAT_RGBA8, mm);
	for (auto _ : state) {
		// Same work as the engine call: a buffer for the chain, level 0 copied in.
		std::vector<uint8_t> chain(total);
		memcpy(chain.data(), source_1k().ptr(), size_t(SIDE) * SIDE * 4);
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
BENCHMARK(BM_BaselineBoxMipmaps);

constexpr int CONVERT_W = 2048;
constexpr int CONVERT_H = 2048; // 4 MP

const Vector<uint8_t> &source_4mp() {
	static const Vector<uint8_t> bytes = random_rgba(CONVERT_W, CONVERT_H);
	return bytes;
}

void BM_ImageConvertRGBA8ToRGB8(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = Image::create_from_data(CONVERT_W, CONVERT_H, false, Image::FORMAT_RGBA8, source_4mp());
		img->convert(Image::FORMAT_RGB8);
		benchmark::DoNotOptimize(img->ptr());
	}
}
BENCHMARK(BM_ImageConvertRGBA8ToRGB8);

void BM_BaselineConvertLoop(benchmark::State &state) {
	const int64_t pixels = int64_t(CONVERT_W) * CONVERT_H;
	for (auto _ : state) {
		std::vector<uint8_t> dst(size_t(pixels) * 3);
		const uint8_t *src = source_4mp().ptr();
		for (int64_t i = 0; i < pixels; i++) {
			dst[i * 3 + 0] = src[i * 4 + 0];
			dst[i * 3 + 1] = src[i * 4 + 1];
			dst[i * 3 + 2] = src[i * 4 + 2];
		}
		benchmark::DoNotOptimize(dst.data());
	}
}
BENCHMARK(BM_BaselineConvertLoop);

} // namespace

BENCHMARK_MAIN();
