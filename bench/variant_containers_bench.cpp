// Variant lifecycle against std::variant (Transform3D boxed, as a
// std::variant cannot hold it inline without growing every value), engine
// Vector against std::vector, Dictionary erase against std::unordered_map,
// and Array::sort against std::sort on the same values; at a million
// entries, Dictionary int inserts and shuffled lookups against
// std::unordered_map and Array::sort against std::sort of int64 and of a
// std::variant vector.
//
// Allocator state: main() keeps freed memory in the process (no trimming,
// no mapping per large block), so every iteration after the first runs on
// warm pages and page faults do not dominate the growth and node-allocation
// loops; both sides of each pair see the same state.

#include "bench/bench_variant_setup.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace variant_containers_bench {

// The closest standard value type: large payloads on the heap, copied deeply.
struct BoxedTransform {
	std::unique_ptr<Transform3D> value;
	explicit BoxedTransform(const Transform3D &p_value) :
			value(std::make_unique<Transform3D>(p_value)) {}
	BoxedTransform(const BoxedTransform &p_other) :
			value(std::make_unique<Transform3D>(*p_other.value)) {}
	BoxedTransform &operator=(const BoxedTransform &p_other) {
		value = std::make_unique<Transform3D>(*p_other.value);
		return *this;
	}
};
typedef std::variant<std::monostate, int64_t, Vector3, std::u32string, BoxedTransform> StdValue;

const Transform3D sample_transform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));

// Construct, copy, assign over and destroy, once per iteration.
template <typename V, typename T>
void lifecycle(benchmark::State &p_state, const T &p_value) {
	for (auto _ : p_state) {
		// Each step's value is opaque, so no step is folded away.
		V value = p_value;
		benchmark::DoNotOptimize(value);
		V copy = value;
		benchmark::DoNotOptimize(copy);
		V target = V();
		target = copy;
		benchmark::DoNotOptimize(target);
		benchmark::ClobberMemory();
	}
}

void BM_VariantLifecycleInt(benchmark::State &p_state) { lifecycle<Variant>(p_state, int64_t(7)); }
void BM_StdVariantLifecycleInt(benchmark::State &p_state) { lifecycle<StdValue>(p_state, int64_t(7)); }
void BM_VariantLifecycleVector3(benchmark::State &p_state) { lifecycle<Variant>(p_state, Vector3(1, 2, 3)); }
void BM_StdVariantLifecycleVector3(benchmark::State &p_state) { lifecycle<StdValue>(p_state, Vector3(1, 2, 3)); }
void BM_VariantLifecycleString(benchmark::State &p_state) { lifecycle<Variant>(p_state, String("a string of thirty-two letters..")); }
void BM_StdVariantLifecycleString(benchmark::State &p_state) { lifecycle<StdValue>(p_state, std::u32string(U"a string of thirty-two letters..")); }
void BM_VariantLifecycleTransform3D(benchmark::State &p_state) { lifecycle<Variant>(p_state, sample_transform); }
void BM_StdVariantLifecycleTransform3D(benchmark::State &p_state) { lifecycle<StdValue>(p_state, BoxedTransform(sample_transform)); }
BENCHMARK(BM_VariantLifecycleInt);
BENCHMARK(BM_StdVariantLifecycleInt);
BENCHMARK(BM_VariantLifecycleVector3);
BENCHMARK(BM_StdVariantLifecycleVector3);
BENCHMARK(BM_VariantLifecycleString);
BENCHMARK(BM_StdVariantLifecycleString);
BENCHMARK(BM_VariantLifecycleTransform3D);
BENCHMARK(BM_StdVariantLifecycleTransform3D);

constexpr int ELEMENT_COUNT = 100000;

void BM_VectorPushBack(benchmark::State &p_state) {
	for (auto _ : p_state) {
		Vector<int64_t> values;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			values.push_back(i);
		}
		benchmark::DoNotOptimize(values.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_VectorPushBack);

void BM_StdVectorPushBack(benchmark::State &p_state) {
	for (auto _ : p_state) {
		std::vector<int64_t> values;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			values.push_back(i);
		}
		benchmark::DoNotOptimize(values.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_StdVectorPushBack);

// A copy shares the buffer; the first write pays for the private copy.
void BM_VectorCopyThenWrite(benchmark::State &p_state) {
	Vector<int64_t> source;
	source.resize(ELEMENT_COUNT);
	for (auto _ : p_state) {
		Vector<int64_t> copy = source;
		copy.write[0] = 1;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_VectorCopyThenWrite);

void BM_StdVectorCopyThenWrite(benchmark::State &p_state) {
	const std::vector<int64_t> source(ELEMENT_COUNT);
	for (auto _ : p_state) {
		std::vector<int64_t> copy = source;
		copy[0] = 1;
		benchmark::DoNotOptimize(copy.data());
	}
}
BENCHMARK(BM_StdVectorCopyThenWrite);

std::vector<String> make_keys() {
	std::vector<String> keys;
	for (int i = 0; i < ELEMENT_COUNT; i++) {
		keys.push_back("key_" + String::num_int64(int64_t(i) * 7919));
	}
	return keys;
}

// Fill, find every key, erase every key.
void BM_DictionaryIntCycle(benchmark::State &p_state) {
	for (auto _ : p_state) {
		Dictionary dictionary;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			dictionary[i] = i;
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += int64_t(*dictionary.getptr(i));
		}
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			dictionary.erase(i);
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_DictionaryIntCycle)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapIntCycle(benchmark::State &p_state) {
	for (auto _ : p_state) {
		std::unordered_map<int64_t, int64_t> map;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			map[i] = i;
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += map.find(i)->second;
		}
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			map.erase(i);
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_UnorderedMapIntCycle)->Unit(benchmark::kMillisecond);

void BM_DictionaryStringCycle(benchmark::State &p_state) {
	const std::vector<String> strings = make_keys();
	const std::vector<Variant> keys(strings.begin(), strings.end());
	for (auto _ : p_state) {
		Dictionary dictionary;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			dictionary[keys[i]] = i;
		}
		int64_t sum = 0;
		for (const Variant &key : keys) {
			sum += int64_t(*dictionary.getptr(key));
		}
		for (const Variant &key : keys) {
			dictionary.erase(key);
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_DictionaryStringCycle)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapStringCycle(benchmark::State &p_state) {
	const std::vector<String> strings = make_keys();
	std::vector<std::u32string> keys;
	for (const String &s : strings) {
		keys.emplace_back(s.get_data(), size_t(s.length()));
	}
	for (auto _ : p_state) {
		std::unordered_map<std::u32string, int64_t> map;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			map[keys[i]] = i;
		}
		int64_t sum = 0;
		for (const std::u32string &key : keys) {
			sum += map.find(key)->second;
		}
		for (const std::u32string &key : keys) {
			map.erase(key);
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_UnorderedMapStringCycle)->Unit(benchmark::kMillisecond);

std::vector<int64_t> shuffled_values(int64_t p_count) {
	std::vector<int64_t> values(static_cast<size_t>(p_count));
	std::mt19937_64 generator(12345);
	for (int64_t &v : values) {
		v = int64_t(generator() >> 1);
	}
	return values;
}

// The copy to sort is made, and the previous one released, untimed. The
// argument is the element count.
void BM_ArraySort(benchmark::State &p_state) {
	const std::vector<int64_t> values = shuffled_values(p_state.range(0));
	Array source;
	for (int64_t v : values) {
		source.push_back(v);
	}
	Array array;
	for (auto _ : p_state) {
		p_state.PauseTiming();
		array = source.duplicate();
		p_state.ResumeTiming();
		array.sort();
		benchmark::DoNotOptimize(array);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}
BENCHMARK(BM_ArraySort)->Arg(ELEMENT_COUNT)->Arg(1000000)->Unit(benchmark::kMillisecond);

template <typename T>
void std_sort(benchmark::State &p_state) {
	const std::vector<int64_t> values = shuffled_values(p_state.range(0));
	const std::vector<T> source(values.begin(), values.end());
	std::vector<T> copy;
	for (auto _ : p_state) {
		p_state.PauseTiming();
		copy = source;
		p_state.ResumeTiming();
		std::sort(copy.begin(), copy.end());
		benchmark::DoNotOptimize(copy.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

typedef std::variant<std::monostate, int64_t, double, std::u32string> StdNumberValue;

void BM_StdSort(benchmark::State &p_state) { std_sort<int64_t>(p_state); }
void BM_StdVariantSort(benchmark::State &p_state) { std_sort<StdNumberValue>(p_state); }
BENCHMARK(BM_StdSort)->Arg(ELEMENT_COUNT)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdVariantSort)->Arg(ELEMENT_COUNT)->Arg(1000000)->Unit(benchmark::kMillisecond);

// --- A million entries --------------------------------------------------------------------

constexpr int COUNT = 1000000;

std::vector<int64_t> shuffled_keys() {
	std::vector<int64_t> keys(COUNT);
	for (int i = 0; i < COUNT; i++) {
		keys[size_t(i)] = i;
	}
	std::shuffle(keys.begin(), keys.end(), std::mt19937_64(42));
	return keys;
}

// --- Inserts: keys 0 .. n-1 into an empty map; its release is not timed. --------------

void BM_DictionaryIntInsert(benchmark::State &p_state) {
	for (auto _ : p_state) {
		Dictionary dictionary;
		for (int i = 0; i < COUNT; i++) {
			dictionary[i] = i;
		}
		benchmark::DoNotOptimize(dictionary.size());
		p_state.PauseTiming();
		dictionary = Dictionary();
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_DictionaryIntInsert)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapIntInsert(benchmark::State &p_state) {
	for (auto _ : p_state) {
		std::unordered_map<int64_t, int64_t> map;
		for (int i = 0; i < COUNT; i++) {
			map[i] = i;
		}
		benchmark::DoNotOptimize(map.size());
		p_state.PauseTiming();
		std::unordered_map<int64_t, int64_t>().swap(map);
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_UnorderedMapIntInsert)->Unit(benchmark::kMillisecond);

// --- Lookups of every key in shuffled order. --------------------------------------------------

void BM_DictionaryIntLookup(benchmark::State &p_state) {
	// Keys of the map's own key type, as the unordered_map loop below uses
	// its own: the loop then times the lookup, not a Variant built per key.
	const std::vector<int64_t> int_keys = shuffled_keys();
	const std::vector<Variant> keys(int_keys.begin(), int_keys.end());
	Dictionary dictionary;
	for (int i = 0; i < COUNT; i++) {
		dictionary[i] = i;
	}
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (const Variant &key : keys) {
			sum += int64_t(*dictionary.getptr(key));
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_DictionaryIntLookup)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapIntLookup(benchmark::State &p_state) {
	const std::vector<int64_t> keys = shuffled_keys();
	std::unordered_map<int64_t, int64_t> map;
	for (int i = 0; i < COUNT; i++) {
		map[i] = i;
	}
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (const int64_t key : keys) {
			sum += map.find(key)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_UnorderedMapIntLookup)->Unit(benchmark::kMillisecond);

} // namespace variant_containers_bench

int main(int argc, char **argv) {
	// Keep freed memory mapped: no trimming, no mapping per large block.
	mallopt(M_TRIM_THRESHOLD, 1 << 30);
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
