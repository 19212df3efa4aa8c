// A load of a path the resource cache already holds, through the resource
// loader, against a lookup of the same path in a std::unordered_map of
// String to Ref<Resource>: the least a cache of loaded resources costs.

#include "bench/bench_variant_setup.h"
#include "core/io/resource_loader.h"
#include "core/string/vformat.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

namespace resource_bench {

constexpr int PATH_COUNT = 1024;

struct StringHasher {
	size_t operator()(const String &p_string) const { return p_string.hash(); }
};

struct Resources {
	Vector<String> paths;
	Vector<Ref<Resource>> held; // cached only while alive
	std::unordered_map<String, Ref<Resource>, StringHasher> map;

	Resources() {
		for (int i = 0; i < PATH_COUNT; i++) {
			const String path = vformat("res://textures/level_%d/wall_%d.png", i % 16, i);
			Ref<Resource> res(memnew(Resource));
			res->set_path(path);
			paths.push_back(path);
			held.push_back(res);
			map[path] = res;
		}
	}
};

Resources &resources() {
	static Resources instance;
	return instance;
}

void BM_LoaderCacheHit(benchmark::State &p_state) {
	Resources &r = resources();
	int i = 0;
	for (auto _ : p_state) {
		Ref<Resource> res = ResourceLoader::load(r.paths[i]);
		benchmark::DoNotOptimize(res.ptr());
		i = (i + 1) & (PATH_COUNT - 1);
	}
}
BENCHMARK(BM_LoaderCacheHit);

void BM_UnorderedMapLookup(benchmark::State &p_state) {
	Resources &r = resources();
	int i = 0;
	for (auto _ : p_state) {
		auto found = r.map.find(r.paths[i]);
		Ref<Resource> res = found == r.map.end() ? Ref<Resource>() : found->second;
		benchmark::DoNotOptimize(res.ptr());
		i = (i + 1) & (PATH_COUNT - 1);
	}
}
BENCHMARK(BM_UnorderedMapLookup);

} // namespace resource_bench

BENCHMARK_MAIN();
