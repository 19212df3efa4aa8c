// Member access, construction and iteration through the generic Variant
// entry points against the validated forms a compiled script uses and a
// plain field read or loop as the baseline.

#include "core/string/string_name.h"
#include "core/variant/variant_construct.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"

#include <benchmark/benchmark.h>

namespace variant_setget_bench {

struct Setup {
	Setup() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		register_variant_accessors();
		register_constructors();
	}
};

const Setup setup;

// get(StringName "x") on a Vector3: type dispatch plus a name scan.
void BM_GetNamedGeneric(benchmark::State &p_state) {
	const Variant base = Vector3(1, 2, 3);
	const Variant key = StringName("x");
	for (auto _ : p_state) {
		bool valid;
		Variant x = base.get(key, &valid);
		benchmark::DoNotOptimize(x);
	}
}
BENCHMARK(BM_GetNamedGeneric);

// The validated getter, looked up once.
void BM_GetNamedValidated(benchmark::State &p_state) {
	const Variant base = Vector3(1, 2, 3);
	const Variant::ValidatedGetter getter = Variant::get_member_validated_getter(Variant::VECTOR3, StringName("x"));
	Variant x = 0.0;
	for (auto _ : p_state) {
		getter(&base, &x);
		benchmark::DoNotOptimize(x);
	}
}
BENCHMARK(BM_GetNamedValidated);

void BM_GetNamedDirectField(benchmark::State &p_state) {
	const Variant base = Vector3(1, 2, 3);
	Variant x = 0.0;
	for (auto _ : p_state) {
		VariantInternal::get<double>(x) = VariantInternal::get<Vector3>(base).x;
		benchmark::DoNotOptimize(x);
	}
}
BENCHMARK(BM_GetNamedDirectField);

// construct(Vector3, x, y, z): row selection by strict conversion tests.
void BM_ConstructGeneric(benchmark::State &p_state) {
	const Variant x = 1.0, y = 2.0, z = 3.0;
	const Variant *args[] = {&x, &y, &z};
	Variant result;
	for (auto _ : p_state) {
		Callable::CallError error;
		Variant::construct(Variant::VECTOR3, result, args, 3, error);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_ConstructGeneric);

void BM_ConstructValidated(benchmark::State &p_state) {
	const Variant x = 1.0, y = 2.0, z = 3.0;
	const Variant *args[] = {&x, &y, &z};
	const Variant::ValidatedConstructor constructor = Variant::get_validated_constructor(Variant::VECTOR3, 3);
	Variant result;
	for (auto _ : p_state) {
		constructor(&result, args);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_ConstructValidated);

Array make_array() {
	Array array;
	for (int i = 0; i < 1024; i++) {
		array.push_back(i);
	}
	return array;
}

// The loop protocol over 1024 elements against indexing the Array.
void BM_IterateProtocol(benchmark::State &p_state) {
	const Variant container = make_array();
	for (auto _ : p_state) {
		int64_t sum = 0;
		Variant iter;
		bool valid;
		for (bool more = container.iter_init(iter, valid); more; more = container.iter_next(iter, valid)) {
			sum += int64_t(container.iter_get(iter, valid));
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_IterateProtocol);

void BM_IterateRawLoop(benchmark::State &p_state) {
	const Array array = make_array();
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int i = 0; i < array.size(); i++) {
			Variant element = array[i];
			sum += int64_t(element);
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_IterateRawLoop);

} // namespace variant_setget_bench
