// FileAccess::get_line against std::getline on an std::ifstream, both reading
// every line of the same 16 MiB text file (lines of 0 to 160 bytes, a few
// with CR LF endings), and both turning each line into the string type their
// callers use (String from UTF-8, std::string). The file access is the
// stdio one of the tests, as the platform layer's is not on this machine.

#include "bench/bench_variant_setup.h"
#include "core/io/file_access.h"
#include "tests/core/io/test_file_access_posix.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

namespace {

const std::string &text_path() {
	static const std::string path = [] {
		const std::string name = "/tmp/vantor_get_line_bench.txt";
		std::ofstream out(name, std::ios::binary);
		std::mt19937 rng(5);
		size_t written = 0;
		while (written < (size_t(16) << 20)) {
			std::string line(rng() % 161, 'a');
			for (char &c : line) {
				c = char(' ' + rng() % 95);
			}
			line += rng() % 8 == 0 ? "\r\n" : "\n";
			out << line;
			written += line.size();
		}
		return name;
	}();
	return path;
}

struct Setup {
	Setup() { FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM); }
};
const Setup setup;

void BM_FileAccessGetLine(benchmark::State &state) {
	const String path = String::utf8(text_path().c_str());
	int64_t bytes = 0;
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		int64_t lines = 0;
		while (!f->eof_reached()) {
			const String line = f->get_line();
			benchmark::DoNotOptimize(line.ptr());
			lines++;
		}
		bytes = int64_t(f->get_length());
		benchmark::DoNotOptimize(lines);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_FileAccessGetLine)->Unit(benchmark::kMillisecond);

void BM_BaselineStdGetline(benchmark::State &state) {
	int64_t bytes = 0;
	for (auto _ : state) {
		std::ifstream in(text_path(), std::ios::binary);
		std::string line;
		int64_t lines = 0;
		while (std::getline(in, line)) {
			// The same line end handling: a CR before the LF is not part of the line.
			if (!line.empty() && line.back() == '\r') {
				line.pop_back();
			}
			benchmark::DoNotOptimize(line.data());
			lines++;
		}
		in.clear();
		bytes = int64_t(in.seekg(0, std::ios::end).tellg());
		benchmark::DoNotOptimize(lines);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_BaselineStdGetline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
