// The Windows platform's hot paths: FileAccessWindows reading 100 MB in
// 64 KiB blocks against read(2), 10M get_8 calls against fgetc on the same
// file, and the tick clock against clock_gettime.

#include "bench/bench_variant_setup.h"
#include "core/io/file_access.h"
#include "platform/windows/os_windows.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace windows_platform_bench {

constexpr int64_t FILE_SIZE = 100 * 1024 * 1024;
constexpr int64_t BLOCK = 64 * 1024;
constexpr int64_t BYTE_READS = 10 * 1000 * 1000;

struct Environment {
	OS_Windows os{nullptr};
	std::string path = "/tmp/vantor_windows_bench.bin";
	Environment() {
		os.initialize();
		std::vector<char> block(BLOCK, 'x');
		FILE *f = fopen(path.c_str(), "wb");
		for (int64_t i = 0; i < FILE_SIZE / BLOCK; i++) {
			fwrite(block.data(), 1, block.size(), f);
		}
		fclose(f);
	}
	~Environment() {
		unlink(path.c_str());
		os.finalize();
		os.finalize_core();
	}
};

static Environment &environment() {
	static Environment env;
	return env;
}

static void BM_FileAccessWindowsBlocks(benchmark::State &state) {
	Environment &env = environment();
	std::vector<uint8_t> buffer(BLOCK);
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(String::utf8(env.path.c_str()), FileAccess::READ);
		int64_t total = 0;
		while (total < FILE_SIZE) {
			total += f->get_buffer(buffer.data(), BLOCK);
		}
		benchmark::DoNotOptimize(total);
	}
	state.SetBytesProcessed(state.iterations() * FILE_SIZE);
}
BENCHMARK(BM_FileAccessWindowsBlocks)->Unit(benchmark::kMillisecond);

static void BM_PosixReadBlocks(benchmark::State &state) {
	Environment &env = environment();
	std::vector<uint8_t> buffer(BLOCK);
	for (auto _ : state) {
		const int fd = open(env.path.c_str(), O_RDONLY);
		int64_t total = 0;
		while (total < FILE_SIZE) {
			total += read(fd, buffer.data(), BLOCK);
		}
		close(fd);
		benchmark::DoNotOptimize(total);
	}
	state.SetBytesProcessed(state.iterations() * FILE_SIZE);
}
BENCHMARK(BM_PosixReadBlocks)->Unit(benchmark::kMillisecond);

static void BM_FileAccessWindowsGet8(benchmark::State &state) {
	Environment &env = environment();
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(String::utf8(env.path.c_str()), FileAccess::READ);
		uint64_t sum = 0;
		for (int64_t i = 0; i < BYTE_READS; i++) {
			sum += f->get_8();
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BYTE_READS);
}
BENCHMARK(BM_FileAccessWindowsGet8)->Unit(benchmark::kMillisecond);

static void BM_Fgetc(benchmark::State &state) {
	Environment &env = environment();
	for (auto _ : state) {
		FILE *f = fopen(env.path.c_str(), "rb");
		uint64_t sum = 0;
		for (int64_t i = 0; i < BYTE_READS; i++) {
			sum += uint64_t(fgetc(f));
		}
		fclose(f);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BYTE_READS);
}
BENCHMARK(BM_Fgetc)->Unit(benchmark::kMillisecond);

static void BM_OSWindowsTicks(benchmark::State &state) {
	Environment &env = environment();
	for (auto _ : state) {
		benchmark::DoNotOptimize(env.os.get_ticks_usec());
	}
}
BENCHMARK(BM_OSWindowsTicks);

static void BM_ClockGettime(benchmark::State &state) {
	for (auto _ : state) {
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		benchmark::DoNotOptimize(now);
	}
}
BENCHMARK(BM_ClockGettime);

} // namespace windows_platform_bench
