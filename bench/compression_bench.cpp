// Whole-buffer compression through Compression against each library's own
// one-shot call on 10 MB (the wrapper's overhead), and reading a 10 MB
// block-compressed file through FileAccessCompressed against decompressing
// the whole buffer at once.

#include "bench/bench_variant_setup.h"
#include "core/io/compression.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"

#include <benchmark/benchmark.h>

#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <random>
#include <vector>

extern "C" {
int fastlz_compress(const void *input, int length, void *output);
int fastlz_decompress(const void *input, int length, void *output, int maxout);
}

namespace {

constexpr size_t DATA_SIZE = 10 * 1024 * 1024;
constexpr uint32_t BLOCK_SIZE = 4096;

typedef std::vector<uint8_t> Bytes;

// Words drawn at random: text-like, compressible about three to one.
const Bytes &source() {
	static const Bytes data = [] {
		const char *words[] = { "vantor ", "engine ", "node ", "scene ", "resource ", "file ", "block ", "compress ", "variant ", "string ", "\n", "0123 ", "transform ", "physics " };
		Bytes out;
		out.reserve(DATA_SIZE);
		std::mt19937 rng(11);
		while (out.size() < DATA_SIZE) {
			const char *w = words[rng() % (sizeof(words) / sizeof(words[0]))];
			out.insert(out.end(), w, w + strlen(w));
		}
		out.resize(DATA_SIZE);
		return out;
	}();
	return data;
}

Bytes engine_compress(Compression::Mode p_mode) {
	const Bytes &src = source();
	Bytes out(size_t(Compression::get_max_compressed_buffer_size(int64_t(src.size()), p_mode)));
	out.resize(size_t(Compression::compress(out.data(), src.data(), int64_t(src.size()), p_mode)));
	return out;
}

int64_t zlib_oneshot(Bytes &r_out, const Bytes &p_src, int p_window_bits, bool p_inflate) {
	z_stream s = z_stream();
	if (p_inflate ? inflateInit2(&s, p_window_bits) : deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, p_window_bits, 8, Z_DEFAULT_STRATEGY)) {
		return -1;
	}
	s.next_in = const_cast<Bytef *>(p_src.data());
	s.avail_in = uInt(p_src.size());
	s.next_out = r_out.data();
	s.avail_out = uInt(r_out.size());
	p_inflate ? inflate(&s, Z_FINISH) : deflate(&s, Z_FINISH);
	const int64_t total = int64_t(s.total_out);
	p_inflate ? inflateEnd(&s) : deflateEnd(&s);
	return total;
}

// The library's own call, as a caller without the engine would make it.
int64_t library_compress(Compression::Mode p_mode, Bytes &r_out, const Bytes &p_src) {
	switch (p_mode) {
	case Compression::MODE_FASTLZ:
		return fastlz_compress(p_src.data(), int(p_src.size()), r_out.data());
	case Compression::MODE_DEFLATE: {
		uLongf len = uLongf(r_out.size());
		return compress2(r_out.data(), &len, p_src.data(), uLong(p_src.size()), Z_DEFAULT_COMPRESSION) == Z_OK ? int64_t(len) : -1;
	}
	case Compression::MODE_ZSTD:
		return int64_t(ZSTD_compress(r_out.data(), r_out.size(), p_src.data(), p_src.size(), 3));
	case Compression::MODE_GZIP:
		return zlib_oneshot(r_out, p_src, 31, false);
	default:
		return -1;
	}
}

int64_t library_decompress(Compression::Mode p_mode, Bytes &r_out, const Bytes &p_src) {
	switch (p_mode) {
	case Compression::MODE_FASTLZ:
		return fastlz_decompress(p_src.data(), int(p_src.size()), r_out.data(), int(r_out.size()));
	case Compression::MODE_DEFLATE: {
		uLongf len = uLongf(r_out.size());
		return uncompress(r_out.data(), &len, p_src.data(), uLong(p_src.size())) == Z_OK ? int64_t(len) : -1;
	}
	case Compression::MODE_ZSTD:
		return int64_t(ZSTD_decompress(r_out.data(), r_out.size(), p_src.data(), p_src.size()));
	case Compression::MODE_GZIP:
		return zlib_oneshot(r_out, p_src, 31, true);
	default:
		return -1;
	}
}

void BM_EngineCompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes &src = source();
	Bytes out(size_t(Compression::get_max_compressed_buffer_size(int64_t(src.size()), mode)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::compress(out.data(), src.data(), int64_t(src.size()), mode));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_LibraryCompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes &src = source();
	Bytes out(size_t(Compression::get_max_compressed_buffer_size(int64_t(src.size()), mode)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(library_compress(mode, out, src));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_EngineDecompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes packed = engine_compress(mode);
	Bytes out(DATA_SIZE);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), mode));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
}

void BM_LibraryDecompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes packed = engine_compress(mode);
	Bytes out(DATA_SIZE);
	for (auto _ : state) {
		benchmark::DoNotOptimize(library_decompress(mode, out, packed));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
}

#define COMPRESSION_MODES ->Arg(Compression::MODE_FASTLZ)->Arg(Compression::MODE_DEFLATE)->Arg(Compression::MODE_ZSTD)->Arg(Compression::MODE_GZIP)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_EngineCompress) COMPRESSION_MODES;
BENCHMARK(BM_LibraryCompress) COMPRESSION_MODES;
BENCHMARK(BM_EngineDecompress) COMPRESSION_MODES;
BENCHMARK(BM_LibraryDecompress) COMPRESSION_MODES;

void put_u32(Bytes &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

// The container's bytes, built as its writer lays them out.
Bytes container_bytes(Compression::Mode p_mode) {
	const Bytes &src = source();
	const uint32_t count = uint32_t(src.size() / BLOCK_SIZE + 1);
	Bytes out = { 'V', 'C', 'M', 'P' };
	put_u32(out, uint32_t(p_mode));
	put_u32(out, BLOCK_SIZE);
	put_u32(out, uint32_t(src.size()));
	const size_t table = out.size();
	out.resize(out.size() + 4 * count);
	Bytes scratch(size_t(Compression::get_max_compressed_buffer_size(BLOCK_SIZE, p_mode)));
	for (uint32_t i = 0; i < count; i++) {
		const size_t size = MIN(size_t(BLOCK_SIZE), src.size() - size_t(i) * BLOCK_SIZE);
		const int64_t packed = Compression::compress(scratch.data(), src.data() + size_t(i) * BLOCK_SIZE, int64_t(size), p_mode);
		out.insert(out.end(), scratch.begin(), scratch.begin() + packed);
		memcpy(out.data() + table + 4 * i, &packed, 4);
	}
	out.insert(out.end(), { 'V', 'C', 'M', 'P' });
	return out;
}

void BM_ContainerRead(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const Bytes bytes = container_bytes(mode);
	Bytes out(DATA_SIZE);
	for (auto _ : state) {
		Ref<FileAccessMemory> base = Ref<FileAccessMemory>(memnew(FileAccessMemory));
		base->open_custom(bytes.data(), bytes.size());
		base->seek(4);
		Ref<FileAccessCompressed> file = Ref<FileAccessCompressed>(memnew(FileAccessCompressed));
		file->open_after_magic(Ref<FileAccess>(base.ptr()));
		// 64 KB reads, as a loader streaming the file would make them.
		for (size_t at = 0; at < DATA_SIZE; at += 65536) {
			file->get_buffer(out.data() + at, MIN(size_t(65536), DATA_SIZE - at));
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
}

void BM_WholeBufferDecompress(benchmark::State &state) {
	BM_EngineDecompress(state);
}

BENCHMARK(BM_ContainerRead)->Arg(Compression::MODE_ZSTD)->Arg(Compression::MODE_FASTLZ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeBufferDecompress)->Arg(Compression::MODE_ZSTD)->Arg(Compression::MODE_FASTLZ)->Unit(benchmark::kMillisecond);

} // namespace
