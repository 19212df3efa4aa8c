#pragma once

// Building blocks of the operator table: the payload type of each Variant
// type, result preparation of the general form, the wrapper that derives the
// three evaluator forms (general, validated, raw pointer) from one
// computation, and the registration helper. Each family lives in its own
// variant_op_*.cpp and registers itself from register_operator_tables().

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// Stands for an Object operand in family templates: the general and
// validated forms find the object by its id, the raw form gets a pointer to
// an Object pointer.
struct ObjectOperand {};

// Object operands carry no payload type of their own; the shared type-code
// trait of variant_internal.h covers the rest.
template <>
struct VariantTypeCode<ObjectOperand> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
};

// A list of operand types, passed by value to deduce the pack.
template <typename... T>
struct OperandTypes {};

// The operand types of all Variant types, in type-code order.
template <typename T>
struct OperandOf {
	typedef T Type;
};
template <>
struct OperandOf<Object *> {
	typedef ObjectOperand Type;
};
template <size_t... p_code>
OperandTypes<typename OperandOf<typename VariantPayloadOf<Variant::Type(p_code)>::Type>::Type...> any_operand_types(std::index_sequence<p_code...>);
using AnyOperandType = decltype(any_operand_types(std::make_index_sequence<Variant::VARIANT_MAX>()));

template <typename T>
struct IsPackedArray : std::false_type {};
template <typename T>
struct IsPackedArray<Vector<T>> : std::true_type {};

// --- Number conversions -------------------------------------------------------------

// A scalar meeting 32-bit float components becomes one float first: an int
// directly from its 64-bit value, a float by narrowing.
_FORCE_INLINE_ float op_to_real(int64_t p_value) {
	return float(p_value);
}
_FORCE_INLINE_ float op_to_real(double p_value) {
	return float(p_value);
}

// The low 32 bits of an int as a signed value (integer-vector scalars).
_FORCE_INLINE_ int32_t op_low_int32(int64_t p_value) {
	return int32_t(uint32_t(uint64_t(p_value)));
}

// A StringName operand read as text: a second reference to the name's
// String, no characters copied.
_FORCE_INLINE_ const String &op_as_text(const String &p_text) {
	return p_text;
}
_FORCE_INLINE_ String op_as_text(const StringName &p_name) {
	return String(p_name);
}

// --- Operand access -----------------------------------------------------------------

// The operand of a raw-pointer evaluator. Nil operands are never read; a
// bool is read as its byte, any non-zero value being true.
template <typename T>
_FORCE_INLINE_ const T &op_ptr_arg(const void *p_ptr) {
	if constexpr (std::is_same_v<T, VariantNil>) {
		static const VariantNil nil;
		return nil;
	} else {
		return *static_cast<const T *>(p_ptr);
	}
}

template <>
_FORCE_INLINE_ const bool &op_ptr_arg<bool>(const void *p_ptr) {
	static const bool truth[2] = {false, true};
	return truth[*static_cast<const uint8_t *>(p_ptr) != 0];
}

// A Variant of the operand's own type holding a copy of a bare payload.
template <typename T>
_FORCE_INLINE_ Variant op_variant_from_ptr(const void *p_ptr) {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return Variant();
	} else {
		return Variant(op_ptr_arg<T>(p_ptr));
	}
}

// The object of a raw Object operand: a pointer to an Object pointer, a null
// pointer standing for no object.
_FORCE_INLINE_ Object *op_ptr_object(const void *p_ptr) {
	return p_ptr ? *static_cast<Object *const *>(p_ptr) : nullptr;
}

// --- Evaluator wrapper --------------------------------------------------------------

// The general form's slow path: the result computed into a fresh value of
// p_type and then moved into r_ret. Out of line, so the common case (a
// destination register reused for the same type) needs no release or
// construction code; the operands are read before r_ret changes, so r_ret
// may be one of them.
void op_evaluate_into_new(Variant::Type p_type, Variant::ValidatedOperatorFunc p_validated, const Variant &p_left, const Variant &p_right,
                          Variant &r_ret, bool &r_valid);

// Derives the three forms from Op::compute(const A &, const B &) -> R. Each
// form reads both operands before it writes the result, so the result may
// share storage with an operand. A result already of the return type keeps
// its payload (a pooled block is reused), except a packed array, which
// always gets a holder of its own so that Variants sharing the old holder
// keep their elements.
template <typename Op, typename R, typename A, typename B>
struct OperatorEvaluator {
	static constexpr Variant::Type return_type = VariantTypeCode<R>::TYPE;

	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantInternal::get<R>(*r_ret) = Op::template compute<R>(VariantInternal::get<A>(*p_left), VariantInternal::get<B>(*p_right));
	}
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		if constexpr (!IsPackedArray<R>::value) {
			if (likely(r_ret.get_type() == return_type)) {
				validated_evaluate(&p_left, &p_right, &r_ret);
				r_valid = true;
				return;
			}
		}
		op_evaluate_into_new(return_type, validated_evaluate, p_left, p_right, r_ret, r_valid);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = Op::template compute<R>(op_ptr_arg<A>(p_left), op_ptr_arg<B>(p_right));
	}
};

// Families that answer a bool from the operand Variants themselves (objects
// found by id, containers searched): F::compute reads the Variants,
// F::ptr_compute the bare payloads. The answer is complete before the
// result is written.
template <typename F>
struct BoolEvaluator {
	static constexpr Variant::Type return_type = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		const bool result = F::compute(p_left, p_right);
		VariantInternal::set_bool(r_ret, result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantInternal::get_bool(*r_ret) = F::compute(*p_left, *p_right);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = F::ptr_compute(p_left, p_right);
	}
};

// The constant evaluators shared by the comparisons with Nil, OP_NOT of Nil
// and OP_OR of two Nils: one function per answer and form.
template <bool p_value>
struct Constant {
	static _FORCE_INLINE_ bool compute(const Variant &, const Variant &) { return p_value; }
	static _FORCE_INLINE_ bool ptr_compute(const void *, const void *) { return p_value; }
};

template <bool p_value>
using ConstantEvaluator = BoolEvaluator<Constant<p_value>>;

// --- Registration -------------------------------------------------------------------

// Stores one triple's return type and evaluators; a later call replaces them.
void variant_op_register(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return,
                         Variant::OperatorFunc p_evaluate, Variant::ValidatedOperatorFunc p_validated, Variant::PtrOperatorFunc p_ptr);

template <typename E>
void register_op(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right) {
	variant_op_register(p_op, p_left, p_right, E::return_type, E::evaluate, E::validated_evaluate, E::ptr_evaluate);
}

// Families whose operand types are payload types: the type codes follow.
template <typename Op, typename R, typename A, typename B>
void register_op(Variant::Operator p_op) {
	register_op<OperatorEvaluator<Op, R, A, B>>(p_op, VariantTypeCode<A>::TYPE, VariantTypeCode<B>::TYPE);
}

// Registration of each family, called in this order by register_operator_tables().
void register_variant_op_arithmetic();
void register_variant_op_multiply();
void register_variant_op_divide();
void register_variant_op_compare();
void register_variant_op_logic();
void register_variant_op_format();
void register_variant_op_membership();
