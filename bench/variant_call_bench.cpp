// Built-in method calls: a call by name (Variant::callp) against the
// validated and pointer forms fetched once and a direct C++ call; and the
// method-table lookup (AHashMap over interned names) against
// std::unordered_map with the same cached hashes.

#include "bench/bench_variant_setup.h"
#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace variant_call_bench {

// The method tables, on top of the shared name and operator tables.
struct Setup {
	Setup() {
		Variant::_register_variant_methods();
	}
};

const Setup setup;

void BM_CallpLength(benchmark::State &p_state) {
	Variant text = "hello world";
	const StringName name("length");
	Variant ret;
	Callable::CallError error;
	for (auto _ : p_state) {
		text.callp(name, nullptr, 0, ret, error);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_CallpLength);

void BM_ValidatedLength(benchmark::State &p_state) {
	Variant text = "hello world";
	const Variant::ValidatedBuiltInMethod length = Variant::get_validated_builtin_method(Variant::STRING, "length");
	Variant ret = 0;
	for (auto _ : p_state) {
		length(&text, nullptr, 0, &ret);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ValidatedLength);

void BM_PtrLength(benchmark::State &p_state) {
	String text = "hello world";
	const Variant::PTRBuiltInMethod length = Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", Variant::get_builtin_method_hash(Variant::STRING, "length"));
	int64_t ret = 0;
	for (auto _ : p_state) {
		length(&text, nullptr, &ret, 0);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_PtrLength);

void BM_DirectLength(benchmark::State &p_state) {
	String text = "hello world";
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(text);
		int64_t ret = text.length();
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_DirectLength);

// A call with arguments and a default: argument conversion shows here.
void BM_CallpFind(benchmark::State &p_state) {
	Variant text = "hello world";
	const StringName name("find");
	const Variant what = "wor";
	const Variant *args[] = {&what};
	Variant ret;
	Callable::CallError error;
	for (auto _ : p_state) {
		text.callp(name, args, 1, ret, error);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_CallpFind);

struct StringNameStdHasher {
	size_t operator()(const StringName &p_name) const { return p_name.hash(); }
};

struct AHashMapTable {
	AHashMap<StringName, int> map;
	void add(const StringName &p_name, int p_value) { map.insert(p_name, p_value); }
	const int *find(const StringName &p_name) const { return map.getptr(p_name); }
};

struct StdTable {
	std::unordered_map<StringName, int, StringNameStdHasher> map;
	void add(const StringName &p_name, int p_value) { map.emplace(p_name, p_value); }
	const int *find(const StringName &p_name) const {
		auto it = map.find(p_name);
		return it == map.end() ? nullptr : &it->second;
	}
};

// A table of every String method name, asked for each of them (hits) or
// for 100 names it does not hold (misses).
template <typename Table>
void lookup(benchmark::State &p_state, bool p_misses) {
	Table table;
	std::vector<StringName> keys;
	int i = 0;
	for (const StringName &name : builtin_method_names[Variant::STRING]) {
		table.add(name, i++);
		if (!p_misses) {
			keys.push_back(name);
		}
	}
	for (int k = 0; p_misses && k < 100; k++) {
		keys.push_back(StringName(String("absent_") + String::num_int64(k)));
	}
	for (auto _ : p_state) {
		for (const StringName &key : keys) {
			benchmark::DoNotOptimize(table.find(key));
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(keys.size()));
}

void BM_LookupHitsAHashMap(benchmark::State &p_state) {
	lookup<AHashMapTable>(p_state, false);
}
void BM_LookupHitsStdUnorderedMap(benchmark::State &p_state) {
	lookup<StdTable>(p_state, false);
}
void BM_LookupMissesAHashMap(benchmark::State &p_state) {
	lookup<AHashMapTable>(p_state, true);
}
void BM_LookupMissesStdUnorderedMap(benchmark::State &p_state) {
	lookup<StdTable>(p_state, true);
}
BENCHMARK(BM_LookupHitsAHashMap);
BENCHMARK(BM_LookupHitsStdUnorderedMap);
BENCHMARK(BM_LookupMissesAHashMap);
BENCHMARK(BM_LookupMissesStdUnorderedMap);

} // namespace variant_call_bench
