// Addition, subtraction and concatenation; power, negation, unary plus,
// shifts and bitwise operators. None of these can fail: int arithmetic
// wraps (computed unsigned), float follows IEEE, the integer power clamps.

#include "core/variant/variant_op.h"

#include "core/variant/container_type_validate.h"

#include <cmath>

// --- Addition and subtraction ---------------------------------------------------------

static _FORCE_INLINE_ int64_t _add(int64_t p_a, int64_t p_b) {
	return int64_t(uint64_t(p_a) + uint64_t(p_b));
}
static _FORCE_INLINE_ double _add(int64_t p_a, double p_b) {
	return double(p_a) + p_b;
}
static _FORCE_INLINE_ double _add(double p_a, int64_t p_b) {
	return p_a + double(p_b);
}
template <typename T>
static _FORCE_INLINE_ T _add(const T &p_a, const T &p_b) {
	return p_a + p_b;
}

static _FORCE_INLINE_ int64_t _sub(int64_t p_a, int64_t p_b) {
	return int64_t(uint64_t(p_a) - uint64_t(p_b));
}
static _FORCE_INLINE_ double _sub(int64_t p_a, double p_b) {
	return double(p_a) - p_b;
}
static _FORCE_INLINE_ double _sub(double p_a, int64_t p_b) {
	return p_a - double(p_b);
}
template <typename T>
static _FORCE_INLINE_ T _sub(const T &p_a, const T &p_b) {
	return p_a - p_b;
}

struct OpAdd {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return _add(p_a, p_b); }
};

struct OpSubtract {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return _sub(p_a, p_b); }
};

// Text concatenation: a StringName stands for its text; the result is a
// String also for two names, and nothing is interned.

struct OpConcatText {
	template <typename R, typename A, typename B>
	static R compute(const A &p_a, const B &p_b) {
		String sum = op_as_text(p_a);
		sum += op_as_text(p_b);
		return sum;
	}
};

// A new Array that shares no data with the operands and is never read-only;
// it keeps the typing only when both operands are typed alike. Built apart
// and then handed over, so an operand may also be the result.
struct OpConcatArray {
	template <typename R>
	static Array compute(const Array &p_a, const Array &p_b) {
		Array sum;
		if (p_a.is_typed() && p_a.is_same_typed(p_b)) {
			sum.set_typed(p_a.get_element_type());
		}
		const int left_size = p_a.size();
		const int right_size = p_b.size();
		sum.resize(left_size + right_size);
		const Variant *left = p_a.ptr();
		const Variant *right = p_b.ptr();
		for (int i = 0; i < left_size; i++) {
			sum[i] = left[i];
		}
		for (int i = 0; i < right_size; i++) {
			sum[left_size + i] = right[i];
		}
		return sum;
	}
};

// The left elements are copied once, by the resize inside append_array,
// the right ones by the append; the operands are never written.
struct OpConcatPacked {
	template <typename R, typename A, typename B>
	static R compute(const A &p_a, const B &p_b) {
		R sum = p_a;
		sum.append_array(p_b);
		return sum;
	}
};

// --- Power ------------------------------------------------------------------------------

// Both operands as doubles, the C library's pow, and for int ** int the
// result truncated back with clamping at the int64 bounds.
struct OpPower {
	template <typename R, typename A, typename B>
	static R compute(const A &p_a, const B &p_b) {
		const double result = std::pow(double(p_a), double(p_b));
		if constexpr (std::is_same_v<R, int64_t>) {
			return Math::real_to_int64(result);
		} else {
			return result;
		}
	}
};

// --- Unary operators ----------------------------------------------------------------------

static _FORCE_INLINE_ int64_t _negate(int64_t p_a) {
	return int64_t(0 - uint64_t(p_a));
}
// Vectors flip every sign, Plane its normal and distance; Color becomes
// one minus each component, alpha included.
template <typename T>
static _FORCE_INLINE_ T _negate(const T &p_a) {
	return -p_a;
}

struct OpNegate {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &) { return _negate(p_a); }
};

struct OpPositive {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &) { return p_a; }
};

// --- Shifts and bitwise ---------------------------------------------------------------------

// The count is the low six bits of the right operand; the right shift is
// arithmetic.
struct OpShiftLeft {
	template <typename R>
	static _FORCE_INLINE_ R compute(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) << (uint64_t(p_b) & 63)); }
};

struct OpShiftRight {
	template <typename R>
	static _FORCE_INLINE_ R compute(int64_t p_a, int64_t p_b) { return p_a >> (uint64_t(p_b) & 63); }
};

struct OpBitAnd {
	template <typename R>
	static _FORCE_INLINE_ R compute(int64_t p_a, int64_t p_b) { return p_a & p_b; }
};

struct OpBitOr {
	template <typename R>
	static _FORCE_INLINE_ R compute(int64_t p_a, int64_t p_b) { return p_a | p_b; }
};

struct OpBitXor {
	template <typename R>
	static _FORCE_INLINE_ R compute(int64_t p_a, int64_t p_b) { return p_a ^ p_b; }
};

struct OpBitNegate {
	template <typename R>
	static _FORCE_INLINE_ R compute(int64_t p_a, const VariantNil &) { return ~p_a; }
};

// --- Registration ---------------------------------------------------------------------------

// The numbers in every mixed order: int op int gives int, the rest float.
template <typename Op>
static void _register_numbers(Variant::Operator p_op) {
	register_op<Op, int64_t, int64_t, int64_t>(p_op);
	register_op<Op, double, int64_t, double>(p_op);
	register_op<Op, double, double, int64_t>(p_op);
	register_op<Op, double, double, double>(p_op);
}

template <typename Op, typename... T>
static void _register_same_type(Variant::Operator p_op) {
	(register_op<Op, T, T, T>(p_op), ...);
}

template <typename Op, typename... T>
static void _register_unary(Variant::Operator p_op) {
	(register_op<Op, T, T, VariantNil>(p_op), ...);
}

template <typename... T>
static void _register_packed_concat() {
	(register_op<OpConcatPacked, T, T, T>(Variant::OP_ADD), ...);
}

void register_variant_op_arithmetic() {
	_register_numbers<OpAdd>(Variant::OP_ADD);
	_register_numbers<OpSubtract>(Variant::OP_SUBTRACT);
	_register_same_type<OpAdd, Vector2, Vector3, Vector4, Vector2i, Vector3i, Vector4i, Quaternion, Color>(Variant::OP_ADD);
	_register_same_type<OpSubtract, Vector2, Vector3, Vector4, Vector2i, Vector3i, Vector4i, Quaternion, Color>(Variant::OP_SUBTRACT);

	register_op<OpConcatText, String, String, String>(Variant::OP_ADD);
	register_op<OpConcatText, String, String, StringName>(Variant::OP_ADD);
	register_op<OpConcatText, String, StringName, String>(Variant::OP_ADD);
	register_op<OpConcatText, String, StringName, StringName>(Variant::OP_ADD);
	register_op<OpConcatArray, Array, Array, Array>(Variant::OP_ADD);
	_register_packed_concat<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array,
	                        PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>();

	_register_numbers<OpPower>(Variant::OP_POWER);

	_register_unary<OpNegate, int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>(Variant::OP_NEGATE);
	_register_unary<OpPositive, int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>(Variant::OP_POSITIVE);

	register_op<OpShiftLeft, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_LEFT);
	register_op<OpShiftRight, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_RIGHT);
	register_op<OpBitAnd, int64_t, int64_t, int64_t>(Variant::OP_BIT_AND);
	register_op<OpBitOr, int64_t, int64_t, int64_t>(Variant::OP_BIT_OR);
	register_op<OpBitXor, int64_t, int64_t, int64_t>(Variant::OP_BIT_XOR);
	register_op<OpBitNegate, int64_t, int64_t, VariantNil>(Variant::OP_BIT_NEGATE);
}
