// The operator table's three evaluator forms against the plain C++
// operation: Variant::evaluate (range checks, table load, indirect call,
// result preparation, validity flag), the validated evaluator (indirect call
// on Variants of known type) and the raw-pointer evaluator (indirect call on
// bare values). One operation per iteration; the result is reused, as a
// script's destination register is.

#include "bench/bench_variant_setup.h"
#include "core/math/transform_3d.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace variant_op_bench {

template <typename A, typename B>
void op_evaluate(benchmark::State &p_state, Variant::Operator p_op, const A &p_a, const B &p_b) {
	const Variant a = p_a;
	const Variant b = p_b;
	Variant result;
	bool valid = false;
	for (auto _ : p_state) {
		Variant::evaluate(p_op, a, b, result, valid);
		benchmark::DoNotOptimize(result);
		benchmark::DoNotOptimize(valid);
	}
}

template <typename A, typename B>
void op_validated(benchmark::State &p_state, Variant::Operator p_op, const A &p_a, const B &p_b) {
	const Variant a = p_a;
	const Variant b = p_b;
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, a, b, result, valid);
	const Variant::ValidatedOperatorFunc evaluator = Variant::get_validated_operator_evaluator(p_op, a.get_type(), b.get_type());
	for (auto _ : p_state) {
		evaluator(&a, &b, &result);
		benchmark::DoNotOptimize(result);
	}
}

template <typename A, typename B, typename R>
void op_pointer(benchmark::State &p_state, Variant::Operator p_op, const A &p_a, const B &p_b, const R &) {
	const Variant::PtrOperatorFunc evaluator = Variant::get_ptr_operator_evaluator(p_op, Variant(p_a).get_type(), Variant(p_b).get_type());
	A a = p_a;
	B b = p_b;
	R result = R();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		evaluator(&a, &b, &result);
		benchmark::DoNotOptimize(result);
	}
}

// The baseline: an interpreter's plain switch on the operator, operands
// opaque to the optimiser.
template <typename A, typename B>
auto switch_apply(Variant::Operator p_op, const A &p_a, const B &p_b) {
	switch (p_op) {
		case Variant::OP_ADD:
			if constexpr (requires { p_a + p_b; }) {
				return p_a + p_b;
			}
			break;
		case Variant::OP_MULTIPLY:
			if constexpr (requires { p_a * p_b; }) {
				return p_a * p_b;
			}
			break;
		default:
			break;
	}
	return decltype(p_a * p_b)();
}

template <typename A, typename B>
void op_switch(benchmark::State &p_state, Variant::Operator p_op, const A &p_a, const B &p_b) {
	A a = p_a;
	B b = p_b;
	Variant::Operator op = p_op;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		benchmark::DoNotOptimize(op);
		auto result = switch_apply(op, a, b);
		benchmark::DoNotOptimize(result);
	}
}

const int64_t INT_A = 40;
const int64_t INT_B = 2;
const Vector3 VECTOR_A(1, 2, 3);
const Vector3 VECTOR_B(4, 5, 6);
const Transform3D TRANSFORM(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));

BENCHMARK_CAPTURE(op_evaluate, add_int, Variant::OP_ADD, INT_A, INT_B);
BENCHMARK_CAPTURE(op_validated, add_int, Variant::OP_ADD, INT_A, INT_B);
BENCHMARK_CAPTURE(op_pointer, add_int, Variant::OP_ADD, INT_A, INT_B, int64_t());
BENCHMARK_CAPTURE(op_switch, add_int, Variant::OP_ADD, INT_A, INT_B);

BENCHMARK_CAPTURE(op_evaluate, add_Vector3, Variant::OP_ADD, VECTOR_A, VECTOR_B);
BENCHMARK_CAPTURE(op_validated, add_Vector3, Variant::OP_ADD, VECTOR_A, VECTOR_B);
BENCHMARK_CAPTURE(op_pointer, add_Vector3, Variant::OP_ADD, VECTOR_A, VECTOR_B, Vector3());
BENCHMARK_CAPTURE(op_switch, add_Vector3, Variant::OP_ADD, VECTOR_A, VECTOR_B);

BENCHMARK_CAPTURE(op_evaluate, mul_Transform3D_Vector3, Variant::OP_MULTIPLY, TRANSFORM, VECTOR_A);
BENCHMARK_CAPTURE(op_validated, mul_Transform3D_Vector3, Variant::OP_MULTIPLY, TRANSFORM, VECTOR_A);
BENCHMARK_CAPTURE(op_pointer, mul_Transform3D_Vector3, Variant::OP_MULTIPLY, TRANSFORM, VECTOR_A, Vector3());
BENCHMARK_CAPTURE(op_switch, mul_Transform3D_Vector3, Variant::OP_MULTIPLY, TRANSFORM, VECTOR_A);

} // namespace variant_op_bench
