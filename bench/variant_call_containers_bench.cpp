// Array.size as scripts and extensions reach it: a call by name
// (Variant::callp), the validated and pointer forms fetched once, against a
// direct C++ call. The gap between them is the price of each call path.

#include "bench/bench_variant_setup.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

namespace variant_call_containers_bench {

struct Setup {
	Setup() {
		Variant::_register_variant_methods();
	}
};

const Setup setup;

Array sample() {
	return Array({ 1, 2, 3, 4 });
}

void BM_ArraySizeCallp(benchmark::State &p_state) {
	Variant array = sample();
	const StringName name("size");
	Variant ret;
	Callable::CallError error;
	for (auto _ : p_state) {
		array.callp(name, nullptr, 0, ret, error);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ArraySizeCallp);

void BM_ArraySizeValidated(benchmark::State &p_state) {
	Variant array = sample();
	const Variant::ValidatedBuiltInMethod size = Variant::get_validated_builtin_method(Variant::ARRAY, "size");
	Variant ret = 0;
	for (auto _ : p_state) {
		size(&array, nullptr, 0, &ret);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ArraySizeValidated);

void BM_ArraySizePtr(benchmark::State &p_state) {
	Array array = sample();
	const Variant::PTRBuiltInMethod size = Variant::get_ptr_builtin_method_with_compatibility(Variant::ARRAY, "size", Variant::get_builtin_method_hash(Variant::ARRAY, "size"));
	int64_t ret = 0;
	for (auto _ : p_state) {
		size(&array, nullptr, &ret, 0);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ArraySizePtr);

void BM_ArraySizeDirect(benchmark::State &p_state) {
	Array array = sample();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(array);
		int64_t ret = array.size();
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ArraySizeDirect);

} // namespace variant_call_containers_bench
