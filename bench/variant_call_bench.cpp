// Built-in method calls: a call by name (Variant::callp) against the
// validated and pointer forms fetched once and a direct C++ call, with the
// heap allocations each form makes; and the
// method-table lookup (AHashMap over interned names) against
// std::unordered_map with the same cached hashes.

#include "bench/bench_variant_setup.h"
#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace variant_call_bench {
extern std::atomic<uint64_t> allocations;
}

// glibc's own entry points, under the names the program's malloc replaces.
extern "C" void *__libc_malloc(size_t p_size);
extern "C" void *__libc_calloc(size_t p_count, size_t p_size);
extern "C" void *__libc_realloc(void *p_ptr, size_t p_size);

extern "C" void *malloc(size_t p_size) {
	variant_call_bench::allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_malloc(p_size);
}
extern "C" void *calloc(size_t p_count, size_t p_size) {
	variant_call_bench::allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_calloc(p_count, p_size);
}
extern "C" void *realloc(void *p_ptr, size_t p_size) {
	variant_call_bench::allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_realloc(p_ptr, p_size);
}

namespace variant_call_bench {

// The method tables, on top of the shared name and operator tables.
struct Setup {
	Setup() {
		Variant::_register_variant_methods();
	}
};

const Setup setup;

// Heap allocations seen by malloc (the engine's allocator and operator new
// both end there), reported per iteration: the validated and pointer forms
// must make none.
std::atomic<uint64_t> allocations{0};

struct AllocationCount {
	benchmark::State &state;
	uint64_t start = allocations.load(std::memory_order_relaxed);
	explicit AllocationCount(benchmark::State &p_state)
	    : state(p_state) {}
	~AllocationCount() {
		const double count = double(allocations.load(std::memory_order_relaxed) - start);
		state.counters["allocs_per_call"] = count / double(MAX(state.iterations(), benchmark::IterationCount(1)));
	}
};

// Each form of one method without arguments, on the same value.
void by_name(benchmark::State &p_state, Variant p_base, const char *p_method) {
	const StringName name(p_method);
	Variant ret;
	Callable::CallError error;
	AllocationCount count(p_state);
	for (auto _ : p_state) {
		p_base.callp(name, nullptr, 0, ret, error);
		benchmark::DoNotOptimize(ret);
	}
}

void validated(benchmark::State &p_state, Variant p_base, const char *p_method, Variant p_ret) {
	const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(p_base.get_type(), p_method);
	AllocationCount count(p_state);
	for (auto _ : p_state) {
		method(&p_base, nullptr, 0, &p_ret);
		benchmark::DoNotOptimize(p_ret);
	}
}

template <typename T, typename R>
void pointer(benchmark::State &p_state, T p_base, const char *p_method) {
	const Variant::Type type = Variant(p_base).get_type();
	const Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method_with_compatibility(type, p_method, Variant::get_builtin_method_hash(type, p_method));
	R ret{};
	AllocationCount count(p_state);
	for (auto _ : p_state) {
		method(&p_base, nullptr, &ret, 0);
		benchmark::DoNotOptimize(ret);
	}
}

template <typename T, typename F>
void direct(benchmark::State &p_state, T p_base, F p_method) {
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(p_base);
		auto ret = p_method(p_base);
		benchmark::DoNotOptimize(ret);
	}
}

const Vector2 vector(3, 4);
const String text = "hello world";

void BM_Vector2Length_ByName(benchmark::State &p_state) {
	by_name(p_state, vector, "length");
}
void BM_Vector2Length_Validated(benchmark::State &p_state) {
	validated(p_state, vector, "length", 0.0);
}
void BM_Vector2Length_Pointer(benchmark::State &p_state) {
	pointer<Vector2, double>(p_state, vector, "length");
}
void BM_Vector2Length_Direct(benchmark::State &p_state) {
	direct(p_state, vector, [](const Vector2 &p_v) { return double(p_v.length()); });
}
BENCHMARK(BM_Vector2Length_ByName);
BENCHMARK(BM_Vector2Length_Validated);
BENCHMARK(BM_Vector2Length_Pointer);
BENCHMARK(BM_Vector2Length_Direct);

void BM_StringLength_ByName(benchmark::State &p_state) {
	by_name(p_state, text, "length");
}
void BM_StringLength_Validated(benchmark::State &p_state) {
	validated(p_state, text, "length", 0);
}
void BM_StringLength_Pointer(benchmark::State &p_state) {
	pointer<String, int64_t>(p_state, text, "length");
}
void BM_StringLength_Direct(benchmark::State &p_state) {
	direct(p_state, text, [](const String &p_s) { return int64_t(p_s.length()); });
}
BENCHMARK(BM_StringLength_ByName);
BENCHMARK(BM_StringLength_Validated);
BENCHMARK(BM_StringLength_Pointer);
BENCHMARK(BM_StringLength_Direct);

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
