// Interned names against the obvious baseline: a hash map keyed by UTF-32
// text, read under a shared lock as a table used from many threads must be.
// Interning pays a table lookup like the map; comparing two names is
// a pointer comparison where the baseline compares text.

#include "bench/bench_machine.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int NAME_COUNT = 1024;

struct Corpus {
	std::vector<String> strings;
	std::vector<std::u32string> u32strings;
	std::vector<StringName> held; // keeps every name interned

	Corpus() {
		StringName::setup();
		for (int i = 0; i < NAME_COUNT; i++) {
			// Property-like names of typical length (10 to 30 characters).
			String s = String("node_property_") + String::num_int64(i * 7919) + String("_value");
			strings.push_back(s);
			u32strings.emplace_back(s.get_data(), size_t(s.length()));
			held.emplace_back(s);
		}
	}
};

Corpus &corpus() {
	static Corpus c;
	return c;
}

void BM_StringNameIntern(benchmark::State &state) {
	if (!bench_machine::has_cpus_for(state, state.threads())) {
		return;
	}
	Corpus &c = corpus();
	int i = 0;
	for (auto _ : state) {
		StringName name(c.strings[i]);
		benchmark::DoNotOptimize(name.data_unique_pointer());
		i = (i + 1) & (NAME_COUNT - 1);
	}
}
BENCHMARK(BM_StringNameIntern)->Threads(1)->Threads(4);

// The baseline a thread-safe intern table has to match: one map shared by
// every thread, read under a shared lock.
struct SharedMap {
	std::shared_mutex mutex;
	std::unordered_map<std::u32string, int> map;

	SharedMap() {
		Corpus &c = corpus();
		for (int k = 0; k < NAME_COUNT; k++) {
			map.emplace(c.u32strings[k], k);
		}
	}
};

void BM_SharedLockMapLookup(benchmark::State &state) {
	if (!bench_machine::has_cpus_for(state, state.threads())) {
		return;
	}
	static SharedMap shared;
	Corpus &c = corpus();
	int i = 0;
	for (auto _ : state) {
		std::shared_lock lock(shared.mutex);
		auto it = shared.map.find(c.u32strings[i]);
		benchmark::DoNotOptimize(it->second);
		i = (i + 1) & (NAME_COUNT - 1);
	}
}
BENCHMARK(BM_SharedLockMapLookup)->Threads(1)->Threads(4);

// Equal names of equal text: the baseline has to read every character.
void BM_StringNameCompareEqual(benchmark::State &state) {
	Corpus &c = corpus();
	std::vector<StringName> copies(c.held.begin(), c.held.end());
	int i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(c.held[i] == copies[i]);
		i = (i + 1) & (NAME_COUNT - 1);
	}
}
BENCHMARK(BM_StringNameCompareEqual);

void BM_U32StringCompareEqual(benchmark::State &state) {
	Corpus &c = corpus();
	std::vector<std::u32string> copies(c.u32strings.begin(), c.u32strings.end());
	int i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(c.u32strings[i] == copies[i]);
		i = (i + 1) & (NAME_COUNT - 1);
	}
}
BENCHMARK(BM_U32StringCompareEqual);

void BM_StringNameCopy(benchmark::State &state) {
	if (!bench_machine::has_cpus_for(state, state.threads())) {
		return;
	}
	Corpus &c = corpus();
	int i = 0;
	for (auto _ : state) {
		StringName copy = c.held[i];
		benchmark::DoNotOptimize(copy.data_unique_pointer());
		i = (i + 1) & (NAME_COUNT - 1);
	}
}
BENCHMARK(BM_StringNameCopy)->Threads(1)->Threads(4);

} // namespace
