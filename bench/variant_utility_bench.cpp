// Global utility functions: a call by name (registry lookup and count
// check) against the validated and pointer forms fetched once, for sin,
// lerp and max; and the cost of var_to_bytes/bytes_to_var of a 10k-element
// Array through the utility call.

#include "bench/bench_variant_setup.h"
#include "core/io/marshalls.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace variant_utility_bench {

struct Setup {
	Setup() {
		Variant::register_utility_functions();
	}
};

const Setup setup;

struct Arguments {
	const char *name;
	std::vector<Variant> values;
	std::vector<const Variant *> pointers;

	Arguments(const char *p_name, std::vector<Variant> p_values)
	    : name(p_name), values(std::move(p_values)) {
		for (const Variant &value : values) {
			pointers.push_back(&value);
		}
	}
};

Arguments make_arguments(int p_which) {
	switch (p_which) {
	case 0:
		return Arguments("sin", {0.5});
	case 1:
		return Arguments("lerp", {1.0, 3.0, 0.25});
	default:
		return Arguments("max", {1, 2.5, 3});
	}
}

void BM_ByName(benchmark::State &p_state) {
	const Arguments args = make_arguments(int(p_state.range(0)));
	const StringName name(args.name);
	p_state.SetLabel(args.name);
	Variant ret;
	Callable::CallError error;
	for (auto _ : p_state) {
		Variant::call_utility_function(name, &ret, const_cast<const Variant **>(args.pointers.data()), int(args.pointers.size()), error);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ByName)->Arg(0)->Arg(1)->Arg(2);

void BM_Validated(benchmark::State &p_state) {
	const Arguments args = make_arguments(int(p_state.range(0)));
	const Variant::ValidatedUtilityFunction f = Variant::get_validated_utility_function(args.name);
	p_state.SetLabel(args.name);
	Variant ret;
	for (auto _ : p_state) {
		f(&ret, const_cast<const Variant **>(args.pointers.data()), int(args.pointers.size()));
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_Validated)->Arg(0)->Arg(1)->Arg(2);

void BM_PointerSin(benchmark::State &p_state) {
	const Variant::PTRUtilityFunction f = Variant::get_ptr_utility_function("sin");
	const double x = 0.5;
	const void *args[] = {&x};
	double ret = 0;
	for (auto _ : p_state) {
		f(&ret, args, 1);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_PointerSin);

// lerp and max take Variants even in the pointer form.
void BM_PointerVariant(benchmark::State &p_state) {
	const Arguments args = make_arguments(int(p_state.range(0)));
	const Variant::PTRUtilityFunction f = Variant::get_ptr_utility_function(args.name);
	p_state.SetLabel(args.name);
	std::vector<const void *> pointers(args.pointers.begin(), args.pointers.end());
	Variant ret;
	for (auto _ : p_state) {
		f(&ret, pointers.data(), int(pointers.size()));
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_PointerVariant)->Arg(1)->Arg(2);

Array make_array() {
	Array array;
	for (int i = 0; i < 10000; i++) {
		array.push_back(i % 3 == 0 ? Variant(i) : (i % 3 == 1 ? Variant(i * 0.5) : Variant(String::num_int64(i))));
	}
	return array;
}

void BM_VarToBytesRoundTrip(benchmark::State &p_state) {
	const Variant array = make_array();
	const StringName to_bytes("var_to_bytes");
	const StringName from_bytes("bytes_to_var");
	Variant bytes;
	Variant back;
	Callable::CallError error;
	for (auto _ : p_state) {
		const Variant *arg = &array;
		Variant::call_utility_function(to_bytes, &bytes, &arg, 1, error);
		const Variant *encoded = &bytes;
		Variant::call_utility_function(from_bytes, &back, &encoded, 1, error);
		benchmark::DoNotOptimize(back);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * PackedByteArray(bytes).size());
}
BENCHMARK(BM_VarToBytesRoundTrip);

// var_to_bytes has its fair anchor, a hand-written tagged serializer of the
// same values, in hot_paths_bench: a memcpy of the bytes is no baseline.

} // namespace variant_utility_bench
