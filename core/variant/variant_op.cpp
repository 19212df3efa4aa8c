// The operator table of Variant: for each operator and ordered pair of
// operand types, a return type and three evaluators (general, validated,
// raw pointer). An unregistered triple is an invalid operation.

#include "core/variant/variant_op.h"

#include <cstring>

static Variant::Type operator_return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::OperatorFunc operator_funcs[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::ValidatedOperatorFunc validated_operator_funcs[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::PtrOperatorFunc ptr_operator_funcs[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

static const char *const operator_names[Variant::OP_MAX] = {
    "==",
    "!=",
    "<",
    "<=",
    ">",
    ">=",
    "+",
    "-",
    "*",
    "/",
    "unary-",
    "unary+",
    "%",
    "**",
    "<<",
    ">>",
    "&",
    "|",
    "^",
    "~",
    "and",
    "or",
    "xor",
    "not",
    "in",
};

// --- Entry points ----------------------------------------------------------------------

// An operation evaluate() refuses: the flag false and the result Nil with a
// zeroed payload, since callers read both even then.
[[gnu::cold, gnu::noinline]] static void _evaluate_refused(Variant &r_ret, bool &r_valid) {
	r_valid = false;
	r_ret = Variant();
}

// An operator code out of range. The check is evaluate()'s and is reported
// under its name; it lives out of line so that evaluate() is left with tail
// calls only and saves no registers.
[[gnu::cold, gnu::noinline]] static void _evaluate_bad_operator(int64_t p_op, Variant &r_ret, bool &r_valid) {
	_evaluate_refused(r_ret, r_valid);
	report_index_error("evaluate", __FILE__, __LINE__, p_op, Variant::OP_MAX, "p_op", "Variant::OP_MAX");
}

// The operand types index the table directly: a Variant's type is always
// in range, so only the operator is checked.
void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	if (unlikely(uint32_t(p_op) >= uint32_t(OP_MAX))) {
		_evaluate_bad_operator(p_op, r_ret, r_valid);
		return;
	}
	const OperatorFunc evaluator = operator_funcs[p_op][p_a.type][p_b.type];
	if (unlikely(evaluator == nullptr)) {
		_evaluate_refused(r_ret, r_valid);
		return;
	}
	evaluator(p_a, p_b, r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return operator_return_types[p_operator][p_type_a][p_type_b];
}

Variant::ValidatedOperatorFunc Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return validated_operator_funcs[p_operator][p_type_a][p_type_b];
}

Variant::PtrOperatorFunc Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return ptr_operator_funcs[p_operator][p_type_a][p_type_b];
}

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
	return String(operator_names[p_op]);
}

void op_evaluate_into_new(Variant::Type p_type, Variant::ValidatedOperatorFunc p_validated, const Variant &p_left, const Variant &p_right,
                          Variant &r_ret, bool &r_valid) {
	Variant result;
	VariantInternal::initialize(&result, p_type);
	p_validated(&p_left, &p_right, &result);
	r_ret = std::move(result);
	r_valid = true;
}

// --- Registration ----------------------------------------------------------------------

void variant_op_register(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return,
                         Variant::OperatorFunc p_evaluate, Variant::ValidatedOperatorFunc p_validated, Variant::PtrOperatorFunc p_ptr) {
	operator_return_types[p_op][p_left][p_right] = p_return;
	operator_funcs[p_op][p_left][p_right] = p_evaluate;
	validated_operator_funcs[p_op][p_left][p_right] = p_validated;
	ptr_operator_funcs[p_op][p_left][p_right] = p_ptr;
}

void Variant::register_operator_tables() {
	for (int op = 0; op < OP_MAX; op++) {
		for (int a = 0; a < VARIANT_MAX; a++) {
			for (int b = 0; b < VARIANT_MAX; b++) {
				operator_return_types[op][a][b] = NIL;
				operator_funcs[op][a][b] = nullptr;
				validated_operator_funcs[op][a][b] = nullptr;
				ptr_operator_funcs[op][a][b] = nullptr;
			}
		}
	}
	register_variant_op_arithmetic();
	register_variant_op_multiply();
	register_variant_op_divide();
	register_variant_op_compare();
	register_variant_op_logic();
	register_variant_op_format();
	register_variant_op_membership();
}
