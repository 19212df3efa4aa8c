// The operator table's three evaluator forms against the direct C++
// operation: Variant::evaluate (range checks, table load, indirect call,
// result preparation, validity flag), the validated evaluator (indirect call
// on Variants of known type) and the raw-pointer evaluator (indirect call on
// bare values). One addition per iteration; the result is reused, as a
// script's destination register is.

#include "bench/bench_variant_setup.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace variant_op_bench {

template <typename T>
void add_evaluate(benchmark::State &p_state, const T &p_a, const T &p_b) {
	const Variant a = p_a;
	const Variant b = p_b;
	Variant result;
	bool valid = false;
	for (auto _ : p_state) {
		Variant::evaluate(Variant::OP_ADD, a, b, result, valid);
		benchmark::DoNotOptimize(result);
		benchmark::DoNotOptimize(valid);
	}
}

template <typename T>
void add_validated(benchmark::State &p_state, const T &p_a, const T &p_b) {
	const Variant a = p_a;
	const Variant b = p_b;
	Variant result = T();
	const Variant::ValidatedOperatorFunc add = Variant::get_validated_operator_evaluator(Variant::OP_ADD, a.get_type(), b.get_type());
	for (auto _ : p_state) {
		add(&a, &b, &result);
		benchmark::DoNotOptimize(result);
	}
}

template <typename T>
void add_pointer(benchmark::State &p_state, const T &p_a, const T &p_b) {
	const Variant::Type type = Variant(p_a).get_type();
	const Variant::PtrOperatorFunc add = Variant::get_ptr_operator_evaluator(Variant::OP_ADD, type, type);
	T a = p_a;
	T b = p_b;
	T result = T();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		add(&a, &b, &result);
		benchmark::DoNotOptimize(result);
	}
}

// The baseline: the operation itself, operands opaque to the optimiser.
template <typename T>
void add_direct(benchmark::State &p_state, const T &p_a, const T &p_b) {
	T a = p_a;
	T b = p_b;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		T result = a + b;
		benchmark::DoNotOptimize(result);
	}
}

const int64_t INT_A = 40;
const int64_t INT_B = 2;
const Vector3 VECTOR_A(1, 2, 3);
const Vector3 VECTOR_B(4, 5, 6);

BENCHMARK_CAPTURE(add_evaluate, int, INT_A, INT_B);
BENCHMARK_CAPTURE(add_validated, int, INT_A, INT_B);
BENCHMARK_CAPTURE(add_pointer, int, INT_A, INT_B);
BENCHMARK_CAPTURE(add_direct, int, INT_A, INT_B);

BENCHMARK_CAPTURE(add_evaluate, Vector3, VECTOR_A, VECTOR_B);
BENCHMARK_CAPTURE(add_validated, Vector3, VECTOR_A, VECTOR_B);
BENCHMARK_CAPTURE(add_pointer, Vector3, VECTOR_A, VECTOR_B);
BENCHMARK_CAPTURE(add_direct, Vector3, VECTOR_A, VECTOR_B);

} // namespace variant_op_bench
