// Resource packs: mounting a pack of 10,000 entries, and opening and reading
// a small file from it against plain POSIX open/read/close of the same file
// on disk.

#include "bench/bench_variant_setup.h"
#include "core/io/file_access_pack.h"
#include "tests/core/io/test_file_access_posix.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pack_bench {

constexpr int DIRS = 100;
constexpr int FILES_PER_DIR = 100;
constexpr int ENTRIES = DIRS * FILES_PER_DIR;
constexpr int FILE_SIZE = 64;
constexpr uint64_t FILE_BASE = 128;

std::string entry_path(int p_index) {
	char path[32];
	snprintf(path, sizeof(path), "d%d/f%d.txt", p_index / FILES_PER_DIR, p_index % FILES_PER_DIR);
	return path;
}

template <typename T>
void put(std::string &r_out, T p_value) {
	r_out.append(reinterpret_cast<const char *>(&p_value), sizeof(T));
}

// A version 3 pack, and the same files loose under <dir>/loose.
struct Fixture {
	std::string dir;
	std::string pack_path;
	String pack;

	Fixture() {
		char pattern[] = "/tmp/vantor_pack_bench_XXXXXX";
		dir = mkdtemp(pattern);
		pack_path = dir + "/bench.pck";
		pack = String::utf8(pack_path.c_str());
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
		}

		std::string data;
		std::string directory;
		put<uint32_t>(directory, ENTRIES);
		for (int i = 0; i < ENTRIES; i++) {
			const std::string content = std::string(FILE_SIZE - 8, char('a' + i % 26)) + std::to_string(10000000 + i).substr(0, 8);
			const std::string path = entry_path(i);
			const uint32_t padded = uint32_t((path.size() + 3) / 4 * 4);
			put<uint32_t>(directory, padded);
			directory += path + std::string(padded - path.size(), '\0');
			put<uint64_t>(directory, data.size());
			put<uint64_t>(directory, FILE_SIZE);
			directory += std::string(16, '\0'); // MD5, never compared
			put<uint32_t>(directory, 0);
			data += content;

			const std::string loose = dir + "/loose/" + path;
			std::filesystem::create_directories(std::filesystem::path(loose).parent_path());
			std::ofstream(loose, std::ios::binary) << content;
		}
		std::string header = "VNPC";
		for (uint32_t v : {3u, 4u, 6u, 0u, 2u}) {
			put<uint32_t>(header, v);
		}
		put<uint64_t>(header, FILE_BASE);
		put<uint64_t>(header, FILE_BASE + data.size());
		header.resize(FILE_BASE, '\0');
		std::ofstream(pack_path, std::ios::binary) << header << data << directory;
	}
	~Fixture() {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
};

Fixture &fixture() {
	static Fixture f;
	return f;
}

void BM_MountPack10k(benchmark::State &state) {
	Fixture &f = fixture();
	for (auto _ : state) {
		PackRegistry *registry = memnew(PackRegistry);
		benchmark::DoNotOptimize(registry->mount_pack(f.pack, false, 0));
		state.PauseTiming();
		memdelete(registry);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_MountPack10k)->Unit(benchmark::kMillisecond);

std::vector<String> res_paths() {
	std::vector<String> paths;
	for (int i = 0; i < ENTRIES; i++) {
		paths.push_back(String::utf8(("res://" + entry_path((i * 7919) % ENTRIES)).c_str()));
	}
	return paths;
}

void BM_PackOpenRead(benchmark::State &state) {
	Fixture &f = fixture();
	PackRegistry *registry = memnew(PackRegistry);
	registry->mount_pack(f.pack, false, 0);
	const std::vector<String> paths = res_paths();
	uint8_t buffer[FILE_SIZE];
	size_t i = 0;
	for (auto _ : state) {
		Ref<FileAccess> fa = FileAccess::open(paths[i++ % paths.size()], FileAccess::READ);
		benchmark::DoNotOptimize(fa->get_buffer(buffer, FILE_SIZE));
	}
	memdelete(registry);
}
BENCHMARK(BM_PackOpenRead);

// The baseline: the same files loose on disk, with no engine code involved.
void BM_PosixOpenRead(benchmark::State &state) {
	Fixture &f = fixture();
	std::vector<std::string> paths;
	for (int i = 0; i < ENTRIES; i++) {
		paths.push_back(f.dir + "/loose/" + entry_path((i * 7919) % ENTRIES));
	}
	uint8_t buffer[FILE_SIZE];
	size_t i = 0;
	for (auto _ : state) {
		const int fd = open(paths[i++ % paths.size()].c_str(), O_RDONLY);
		benchmark::DoNotOptimize(read(fd, buffer, FILE_SIZE));
		close(fd);
	}
}
BENCHMARK(BM_PosixOpenRead);

} // namespace pack_bench
