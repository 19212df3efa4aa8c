// Variant lifecycle against std::any (the standard type-erased value, which
// puts large values on the heap), and Dictionary against std::unordered_map.
// The pooled Transform3D payload should beat a heap allocation; shared
// String payloads cost one atomic count per copy.

#include "bench/bench_variant_setup.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <any>
#include <string>
#include <unordered_map>
#include <vector>

namespace variant_bench {

const Transform3D sample_transform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));

// Construct, copy and destroy one value per iteration.
template <typename T>
void lifecycle_variant(benchmark::State &p_state, const T &p_value) {
	for (auto _ : p_state) {
		Variant value = p_value;
		Variant copy = value;
		benchmark::DoNotOptimize(copy);
	}
}

template <typename T>
void lifecycle_any(benchmark::State &p_state, const T &p_value) {
	for (auto _ : p_state) {
		std::any value = p_value;
		std::any copy = value;
		benchmark::DoNotOptimize(copy);
	}
}

void BM_VariantInt(benchmark::State &p_state) {
	lifecycle_variant(p_state, int64_t(42));
}
BENCHMARK(BM_VariantInt);

void BM_AnyInt(benchmark::State &p_state) {
	lifecycle_any(p_state, int64_t(42));
}
BENCHMARK(BM_AnyInt);

void BM_VariantString(benchmark::State &p_state) {
	lifecycle_variant(p_state, String("a property value of typical length"));
}
BENCHMARK(BM_VariantString);

// The standard string holds the same UTF-32 text, so the anchor is a
// standard type throughout.
void BM_AnyString(benchmark::State &p_state) {
	lifecycle_any(p_state, std::u32string(U"a property value of typical length"));
}
BENCHMARK(BM_AnyString);

void BM_VariantTransform3D(benchmark::State &p_state) {
	lifecycle_variant(p_state, sample_transform);
}
BENCHMARK(BM_VariantTransform3D);

void BM_AnyTransform3D(benchmark::State &p_state) {
	lifecycle_any(p_state, sample_transform);
}
BENCHMARK(BM_AnyTransform3D);

constexpr int ENTRY_COUNT = 1000;

std::vector<String> make_keys() {
	std::vector<String> keys;
	for (int i = 0; i < ENTRY_COUNT; i++) {
		keys.push_back("key_" + String::num_int64(int64_t(i) * 7919));
	}
	return keys;
}

void BM_DictionaryInsertInt(benchmark::State &p_state) {
	for (auto _ : p_state) {
		Dictionary dictionary;
		for (int i = 0; i < ENTRY_COUNT; i++) {
			dictionary[i] = i;
		}
		benchmark::DoNotOptimize(dictionary.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_DictionaryInsertInt);

void BM_UnorderedMapInsertInt(benchmark::State &p_state) {
	for (auto _ : p_state) {
		std::unordered_map<int64_t, int64_t> map;
		for (int i = 0; i < ENTRY_COUNT; i++) {
			map[i] = i;
		}
		benchmark::DoNotOptimize(map.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_UnorderedMapInsertInt);

void BM_DictionaryLookupString(benchmark::State &p_state) {
	const std::vector<String> keys = make_keys();
	Dictionary dictionary;
	for (int i = 0; i < ENTRY_COUNT; i++) {
		dictionary[keys[i]] = i;
	}
	std::vector<Variant> lookups(keys.begin(), keys.end());
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (const Variant &key : lookups) {
			sum += int64_t(*dictionary.getptr(key));
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_DictionaryLookupString);

void BM_UnorderedMapLookupString(benchmark::State &p_state) {
	const std::vector<String> keys = make_keys();
	std::unordered_map<std::u32string, int64_t> map;
	std::vector<std::u32string> lookups;
	for (int i = 0; i < ENTRY_COUNT; i++) {
		lookups.emplace_back(keys[i].get_data(), size_t(keys[i].length()));
		map[lookups.back()] = i;
	}
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (const std::u32string &key : lookups) {
			sum += map.find(key)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_UnorderedMapLookupString);

} // namespace variant_bench
