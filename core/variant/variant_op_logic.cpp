// Logical operators. and, or and xor work between the five types with a
// scalar truth value (Nil, bool, int, float, Object); not answers for every
// type whether a value is its type's default. No short-circuit here: both
// truth values are computed, the left one first.

#include "core/variant/variant_op.h"

#include "core/object/object.h"

// Truth value of an operand held in a Variant. An Object is true while its
// id finds a live object; the stored pointer is not consulted.
template <typename T>
static _FORCE_INLINE_ bool _truth(const Variant &p_value) {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return false;
	} else if constexpr (std::is_same_v<T, ObjectOperand>) {
		return p_value.get_validated_object() != nullptr;
	} else if constexpr (std::is_same_v<T, bool>) {
		return VariantInternal::get<bool>(p_value);
	} else {
		return VariantInternal::get<T>(p_value) != 0;
	}
}

// Truth value of a bare operand: Nil is never read, an Object counts by its
// pointer alone (a freed object still counts as true).
template <typename T>
static _FORCE_INLINE_ bool _ptr_truth(const void *p_value) {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return false;
	} else if constexpr (std::is_same_v<T, ObjectOperand>) {
		return op_ptr_object(p_value) != nullptr;
	} else if constexpr (std::is_same_v<T, bool>) {
		return op_ptr_arg<bool>(p_value);
	} else {
		return op_ptr_arg<T>(p_value) != 0;
	}
}

struct LogicAnd {
	static constexpr bool nil_decides = true; // Nil on either side: false
	static _FORCE_INLINE_ bool apply(bool p_a, bool p_b) { return p_a && p_b; }
};

struct LogicOr {
	static constexpr bool nil_decides = false;
	static _FORCE_INLINE_ bool apply(bool p_a, bool p_b) { return p_a || p_b; }
};

struct LogicXor {
	static constexpr bool nil_decides = false;
	static _FORCE_INLINE_ bool apply(bool p_a, bool p_b) { return p_a != p_b; }
};

template <typename Op, typename A, typename B>
struct Logic {
	static _FORCE_INLINE_ bool compute(const Variant &p_left, const Variant &p_right) {
		const bool a = _truth<A>(p_left);
		const bool b = _truth<B>(p_right);
		return Op::apply(a, b);
	}
	static _FORCE_INLINE_ bool ptr_compute(const void *p_left, const void *p_right) {
		if constexpr (Op::nil_decides && (std::is_same_v<A, VariantNil> || std::is_same_v<B, VariantNil>)) {
			return false;
		} else {
			const bool a = _ptr_truth<A>(p_left);
			const bool b = _ptr_truth<B>(p_right);
			return Op::apply(a, b);
		}
	}
};

// --- not -----------------------------------------------------------------------------------------

// Whether a value is its type's default: zero, empty, identity, opaque
// black. Float components compare exactly, so NaN is never the default.
static _FORCE_INLINE_ bool _is_default(bool p_value) {
	return !p_value;
}
static _FORCE_INLINE_ bool _is_default(int64_t p_value) {
	return p_value == 0;
}
static _FORCE_INLINE_ bool _is_default(double p_value) {
	return p_value == 0.0;
}
static _FORCE_INLINE_ bool _is_default(const String &p_value) {
	return p_value.is_empty();
}
static _FORCE_INLINE_ bool _is_default(const Callable &p_value) {
	return p_value.is_null();
}
static _FORCE_INLINE_ bool _is_default(const Signal &p_value) {
	return p_value.is_null();
}
// Only the entry count counts: typing and the read-only state do not.
static _FORCE_INLINE_ bool _is_default(const Dictionary &p_value) {
	return p_value.is_empty();
}
static _FORCE_INLINE_ bool _is_default(const Array &p_value) {
	return p_value.is_empty();
}
template <typename T>
static _FORCE_INLINE_ bool _is_default(const Vector<T> &p_value) {
	return p_value.is_empty();
}
// Math values, names, paths and RIDs against their default-constructed
// value (Color() is opaque black, Quaternion() and the transforms identity).
template <typename T>
static _FORCE_INLINE_ bool _is_default(const T &p_value) {
	return p_value == T();
}

template <typename T>
struct Not {
	static _FORCE_INLINE_ bool compute(const Variant &p_value, const Variant &) {
		if constexpr (std::is_same_v<T, ObjectOperand>) {
			return p_value.get_validated_object() == nullptr;
		} else {
			return _is_default(VariantInternal::get<T>(p_value));
		}
	}
	static _FORCE_INLINE_ bool ptr_compute(const void *p_value, const void *) {
		if constexpr (std::is_same_v<T, ObjectOperand>) {
			return op_ptr_object(p_value) == nullptr;
		} else {
			return _is_default(op_ptr_arg<T>(p_value));
		}
	}
};

// --- Registration ------------------------------------------------------------------------------

template <typename Op, typename A, typename... B>
static void _register_left(Variant::Operator p_op) {
	(register_op<BoolEvaluator<Logic<Op, A, B>>>(p_op, VariantTypeCode<A>::TYPE, VariantTypeCode<B>::TYPE), ...);
}

// Every ordered pair of the five types; and/xor leave out (Nil, Nil), which
// or answers with the constant false.
template <typename Op, typename... T>
static void _register_pairs(Variant::Operator p_op) {
	(_register_left<Op, T, bool, int64_t, double, ObjectOperand>(p_op), ...);
	_register_left<Op, bool, VariantNil>(p_op);
	_register_left<Op, int64_t, VariantNil>(p_op);
	_register_left<Op, double, VariantNil>(p_op);
	_register_left<Op, ObjectOperand, VariantNil>(p_op);
}

// Nil is always its own default: the shared constant answers it.
template <typename T>
static void _register_not_of() {
	if constexpr (std::is_same_v<T, VariantNil>) {
		register_op<ConstantEvaluator<true>>(Variant::OP_NOT, Variant::NIL, Variant::NIL);
	} else {
		register_op<BoolEvaluator<Not<T>>>(Variant::OP_NOT, VariantTypeCode<T>::TYPE, Variant::NIL);
	}
}

template <typename... T>
static void _register_not(OperandTypes<T...>) {
	(_register_not_of<T>(), ...);
}

void register_variant_op_logic() {
	_register_pairs<LogicAnd, VariantNil, bool, int64_t, double, ObjectOperand>(Variant::OP_AND);
	_register_pairs<LogicOr, VariantNil, bool, int64_t, double, ObjectOperand>(Variant::OP_OR);
	_register_pairs<LogicXor, VariantNil, bool, int64_t, double, ObjectOperand>(Variant::OP_XOR);
	register_op<ConstantEvaluator<false>>(Variant::OP_OR, Variant::NIL, Variant::NIL);

	_register_not(AnyOperandType());
}
