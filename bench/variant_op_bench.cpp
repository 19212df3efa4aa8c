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

// The typed baseline: an interpreter's plain switch on the operator, operand
// types known at compile time, operands opaque to the optimiser.
// Out of line, as evaluate is: inlined, the switch folds away and the
// baseline measures next to nothing.
template <typename A, typename B>
__attribute__((noinline)) auto switch_apply(Variant::Operator p_op, const A &p_a, const B &p_b) {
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

// The dynamic baseline: a tagged union of the benchmarked types and an
// interpreter's switch on the operator and then on the pair of operand
// types, called as a function with Variant::evaluate's signature. Large
// values are boxed, as Variant pools them.
struct Tagged {
	Variant::Type type = Variant::NIL;
	union Payload {
		int64_t i;
		double f;
		Vector3 v3;
		const Transform3D *t3;
		Payload() :
				i(0) {}
	} value;

	Tagged() = default;
	explicit Tagged(int64_t p_value) :
			type(Variant::INT) { value.i = p_value; }
	explicit Tagged(double p_value) :
			type(Variant::FLOAT) { value.f = p_value; }
	explicit Tagged(const Vector3 &p_value) :
			type(Variant::VECTOR3) { value.v3 = p_value; }
	explicit Tagged(const Transform3D &p_value) :
			type(Variant::TRANSFORM3D) { value.t3 = &p_value; }
};

constexpr int type_pair(Variant::Type p_a, Variant::Type p_b) {
	return int(p_a) * Variant::VARIANT_MAX + int(p_b);
}

__attribute__((noinline)) void tagged_evaluate(const Variant::Operator &p_op, const Tagged &p_a, const Tagged &p_b, Tagged &r_ret, bool &r_valid) {
	r_valid = true;
	const int pair = type_pair(p_a.type, p_b.type);
	switch (p_op) {
		case Variant::OP_ADD:
			switch (pair) {
				case type_pair(Variant::INT, Variant::INT):
					r_ret.type = Variant::INT;
					r_ret.value.i = int64_t(uint64_t(p_a.value.i) + uint64_t(p_b.value.i));
					return;
				case type_pair(Variant::FLOAT, Variant::FLOAT):
					r_ret.type = Variant::FLOAT;
					r_ret.value.f = p_a.value.f + p_b.value.f;
					return;
				case type_pair(Variant::VECTOR3, Variant::VECTOR3):
					r_ret.type = Variant::VECTOR3;
					r_ret.value.v3 = p_a.value.v3 + p_b.value.v3;
					return;
				default:
					break;
			}
			break;
		case Variant::OP_MULTIPLY:
			switch (pair) {
				case type_pair(Variant::INT, Variant::INT):
					r_ret.type = Variant::INT;
					r_ret.value.i = int64_t(uint64_t(p_a.value.i) * uint64_t(p_b.value.i));
					return;
				case type_pair(Variant::FLOAT, Variant::FLOAT):
					r_ret.type = Variant::FLOAT;
					r_ret.value.f = p_a.value.f * p_b.value.f;
					return;
				case type_pair(Variant::TRANSFORM3D, Variant::VECTOR3):
					r_ret.type = Variant::VECTOR3;
					r_ret.value.v3 = p_a.value.t3->xform(p_b.value.v3);
					return;
				default:
					break;
			}
			break;
		default:
			break;
	}
	r_valid = false;
}

template <typename A, typename B>
void op_tagged_switch(benchmark::State &p_state, Variant::Operator p_op, const A &p_a, const B &p_b) {
	const Tagged a(p_a);
	const Tagged b(p_b);
	Tagged result;
	bool valid = false;
	for (auto _ : p_state) {
		tagged_evaluate(p_op, a, b, result, valid);
		benchmark::DoNotOptimize(result);
		benchmark::DoNotOptimize(valid);
	}
}

const int64_t INT_A = 40;
const int64_t INT_B = 2;
const double FLOAT_A = 1.5;
const double FLOAT_B = -2.25;
const Vector3 VECTOR_A(1, 2, 3);
const Vector3 VECTOR_B(4, 5, 6);
const Transform3D TRANSFORM(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));

// One operator and operand pair in every form and both baselines.
#define OP_BENCHMARKS(m_name, m_op, m_a, m_b, m_result)                        \
	BENCHMARK_CAPTURE(op_evaluate, m_name, Variant::m_op, m_a, m_b);            \
	BENCHMARK_CAPTURE(op_validated, m_name, Variant::m_op, m_a, m_b);           \
	BENCHMARK_CAPTURE(op_pointer, m_name, Variant::m_op, m_a, m_b, m_result()); \
	BENCHMARK_CAPTURE(op_tagged_switch, m_name, Variant::m_op, m_a, m_b);       \
	BENCHMARK_CAPTURE(op_switch, m_name, Variant::m_op, m_a, m_b);

OP_BENCHMARKS(add_int, OP_ADD, INT_A, INT_B, int64_t)
OP_BENCHMARKS(mul_float, OP_MULTIPLY, FLOAT_A, FLOAT_B, double)
OP_BENCHMARKS(add_Vector3, OP_ADD, VECTOR_A, VECTOR_B, Vector3)
OP_BENCHMARKS(mul_Transform3D_Vector3, OP_MULTIPLY, TRANSFORM, VECTOR_A, Vector3)

#undef OP_BENCHMARKS

} // namespace variant_op_bench
