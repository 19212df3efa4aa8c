// Division and integer remainder. Float division follows IEEE without any
// test. Integer division truncates and never traps: a zero divisor that
// reaches the arithmetic gives the quotient 0 and the remainder equal to the
// dividend, and the most negative value over -1 wraps. Only the general
// form of the integer entries tests the divisor; it then fails silently,
// leaving the reason as a String in the result.

#include "core/variant/variant_op.h"

static _FORCE_INLINE_ int64_t _div(int64_t p_a, int64_t p_b) {
	if (p_b == 0) {
		return 0;
	}
	if (p_b == -1) {
		return int64_t(0 - uint64_t(p_a));
	}
	return p_a / p_b;
}
static _FORCE_INLINE_ double _div(int64_t p_a, double p_b) {
	return double(p_a) / p_b;
}
static _FORCE_INLINE_ double _div(double p_a, int64_t p_b) {
	return p_a / double(p_b);
}
template <typename T>
static _FORCE_INLINE_ T _div(const T &p_a, const T &p_b) {
	return p_a / p_b;
}

static _FORCE_INLINE_ int64_t _mod(int64_t p_a, int64_t p_b) {
	if (p_b == 0) {
		return p_a;
	}
	if (p_b == -1) {
		return 0;
	}
	return p_a % p_b;
}
template <typename T>
static _FORCE_INLINE_ T _mod(const T &p_a, const T &p_b) {
	return p_a % p_b;
}

struct OpDivide {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return _div(p_a, p_b); }
};

struct OpModule {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return _mod(p_a, p_b); }
};

// A math value over a scalar made a float. A Quaternion multiplies by the
// reciprocal, computed once (its own operator/ does so).
struct OpDivideByScalar {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return p_a / op_to_real(p_b); }
};

// An integer vector over an int uses the int's low 32 bits; over a float it
// becomes the float vector of the same size first.
struct OpDivideIntVector {
	template <typename R, typename A>
	static _FORCE_INLINE_ R compute(const A &p_a, int64_t p_b) { return p_a / op_low_int32(p_b); }
	template <typename R, typename A>
	static _FORCE_INLINE_ R compute(const A &p_a, double p_b) { return R(p_a) / float(p_b); }
	// The general form tests the divisor actually used: 2^32 divides by 0.
	static _FORCE_INLINE_ bool is_zero_divisor(int64_t p_b) { return op_low_int32(p_b) == 0; }
	static _FORCE_INLINE_ bool is_zero_divisor(double p_b) { return p_b == 0.0; }
};

struct OpModuleIntVector {
	template <typename R, typename A>
	static _FORCE_INLINE_ R compute(const A &p_a, int64_t p_b) { return p_a % op_low_int32(p_b); }
	static _FORCE_INLINE_ bool is_zero_divisor(int64_t p_b) { return op_low_int32(p_b) == 0; }
};

// --- Divisor tests of the general form -----------------------------------------------------

// A float divisor fails for 0.0 and -0.0, not for NaN. An operation that
// narrows its divisor supplies its own test.
static _FORCE_INLINE_ bool _is_zero_divisor(int64_t p_divisor) {
	return p_divisor == 0;
}
// No operation divides by a float through this test today; kept so that one
// never converts its divisor to an integer here.
[[maybe_unused]] static _FORCE_INLINE_ bool _is_zero_divisor(double p_divisor) {
	return p_divisor == 0.0;
}
static _FORCE_INLINE_ bool _is_zero_divisor(const Vector2i &p_divisor) {
	return p_divisor.x == 0 || p_divisor.y == 0;
}
static _FORCE_INLINE_ bool _is_zero_divisor(const Vector3i &p_divisor) {
	return p_divisor.x == 0 || p_divisor.y == 0 || p_divisor.z == 0;
}
static _FORCE_INLINE_ bool _is_zero_divisor(const Vector4i &p_divisor) {
	return p_divisor.x == 0 || p_divisor.y == 0 || p_divisor.z == 0 || p_divisor.w == 0;
}

template <typename Op, typename B>
static _FORCE_INLINE_ bool _divisor_is_zero(const B &p_divisor) {
	if constexpr (requires { Op::is_zero_divisor(p_divisor); }) {
		return Op::is_zero_divisor(p_divisor);
	} else {
		return _is_zero_divisor(p_divisor);
	}
}

static const char *const DIVISION_BY_ZERO = "Division by zero error";
static const char *const MODULO_BY_ZERO = "Modulo by zero error";

// p_error is the text left in the result for a zero divisor. The validated
// form of the vector-by-vector entries prepares its result like the general
// form, since compilers route those through the generic instruction.
template <typename Op, typename R, typename A, typename B, const char *const &p_error, bool p_prepare_validated = false>
struct CheckedDivisionEvaluator {
	typedef OperatorEvaluator<Op, R, A, B> Unchecked;
	static constexpr Variant::Type return_type = Unchecked::return_type;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		if (unlikely(_divisor_is_zero<Op>(VariantInternal::get<B>(p_right)))) {
			r_ret = Variant(p_error);
			r_valid = false;
			return;
		}
		Unchecked::evaluate(p_left, p_right, r_ret, r_valid);
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		if constexpr (p_prepare_validated) {
			VariantInternal::initialize(r_ret, return_type);
		}
		Unchecked::validated_evaluate(p_left, p_right, r_ret);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		Unchecked::ptr_evaluate(p_left, p_right, r_ret);
	}
};

template <typename Op, typename R, typename A, typename B, const char *const &p_error, bool p_prepare_validated = false>
static void _register_checked(Variant::Operator p_op) {
	register_op<CheckedDivisionEvaluator<Op, R, A, B, p_error, p_prepare_validated>>(p_op, VariantTypeCode<A>::TYPE, VariantTypeCode<B>::TYPE);
}

// --- Registration ---------------------------------------------------------------------------

template <typename VI, typename VF>
static void _register_integer_vector_division() {
	_register_checked<OpDivide, VI, VI, VI, DIVISION_BY_ZERO, true>(Variant::OP_DIVIDE);
	_register_checked<OpDivideIntVector, VI, VI, int64_t, DIVISION_BY_ZERO>(Variant::OP_DIVIDE);
	_register_checked<OpDivideIntVector, VF, VI, double, DIVISION_BY_ZERO>(Variant::OP_DIVIDE);
	_register_checked<OpModule, VI, VI, VI, MODULO_BY_ZERO, true>(Variant::OP_MODULE);
	_register_checked<OpModuleIntVector, VI, VI, int64_t, MODULO_BY_ZERO>(Variant::OP_MODULE);
}

template <typename... T>
static void _register_divided_by_numbers() {
	(register_op<OpDivideByScalar, T, T, int64_t>(Variant::OP_DIVIDE), ...);
	(register_op<OpDivideByScalar, T, T, double>(Variant::OP_DIVIDE), ...);
}

void register_variant_op_divide() {
	_register_checked<OpDivide, int64_t, int64_t, int64_t, DIVISION_BY_ZERO>(Variant::OP_DIVIDE);
	register_op<OpDivide, double, int64_t, double>(Variant::OP_DIVIDE);
	register_op<OpDivide, double, double, int64_t>(Variant::OP_DIVIDE);
	register_op<OpDivide, double, double, double>(Variant::OP_DIVIDE);
	_register_checked<OpModule, int64_t, int64_t, int64_t, MODULO_BY_ZERO>(Variant::OP_MODULE);

	register_op<OpDivide, Vector2, Vector2, Vector2>(Variant::OP_DIVIDE);
	register_op<OpDivide, Vector3, Vector3, Vector3>(Variant::OP_DIVIDE);
	register_op<OpDivide, Vector4, Vector4, Vector4>(Variant::OP_DIVIDE);
	register_op<OpDivide, Color, Color, Color>(Variant::OP_DIVIDE);
	_register_divided_by_numbers<Vector2, Vector3, Vector4, Color, Quaternion, Transform2D, Basis, Transform3D>();

	_register_integer_vector_division<Vector2i, Vector2>();
	_register_integer_vector_division<Vector3i, Vector3>();
	_register_integer_vector_division<Vector4i, Vector4>();
}
