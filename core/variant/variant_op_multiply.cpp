// Multiplication: scalar and vector products, products of transforms, and
// the application of a transform, rotation or projection to a value. A
// transform on the left applies it forward; on the right it applies the
// transposed basis after removing the origin (the inverse for planes).
// Math values are single precision: a scalar meeting them becomes one
// float before the product. Nothing here can fail.

#include "core/variant/variant_op.h"

static _FORCE_INLINE_ int64_t _mul(int64_t p_a, int64_t p_b) {
	return int64_t(uint64_t(p_a) * uint64_t(p_b));
}
static _FORCE_INLINE_ double _mul(int64_t p_a, double p_b) {
	return double(p_a) * p_b;
}
static _FORCE_INLINE_ double _mul(double p_a, int64_t p_b) {
	return p_a * double(p_b);
}
// Same-type products, transform products and the applications, through the
// math types' own operators (forward on the left, transposed on the right).
template <typename A, typename B>
static _FORCE_INLINE_ auto _mul(const A &p_a, const B &p_b) {
	return p_a * p_b;
}

struct OpMultiply {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return _mul(p_a, p_b); }
};

// A scalar on either side of a float vector, quaternion, colour or
// transform: every stored number times the scalar made a float.
struct OpScaleRight {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return p_a * op_to_real(p_b); }
};

struct OpScaleLeft {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ R compute(const A &p_a, const B &p_b) { return p_b * op_to_real(p_a); }
};

// An int scales an integer vector by its low 32 bits, wrapping; a float
// turns it into the float vector of the same size first.
struct OpScaleIntVectorRight {
	template <typename R, typename A>
	static _FORCE_INLINE_ R compute(const A &p_a, int64_t p_b) { return p_a * op_low_int32(p_b); }
	template <typename R, typename A>
	static _FORCE_INLINE_ R compute(const A &p_a, double p_b) { return R(p_a) * float(p_b); }
};

struct OpScaleIntVectorLeft {
	template <typename R, typename B>
	static _FORCE_INLINE_ R compute(int64_t p_a, const B &p_b) { return p_b * op_low_int32(p_a); }
	template <typename R, typename B>
	static _FORCE_INLINE_ R compute(double p_a, const B &p_b) { return R(p_b) * float(p_a); }
};

// Point arrays: a new array of the same length, built apart, element k
// mapped forward (transform on the left) or transposed (on the right).
struct OpTransformPoints {
	template <typename R, typename A, typename B>
	static R compute(const A &p_a, const B &p_b) {
		if constexpr (IsPackedArray<A>::value) {
			return p_b.xform_inv(p_a);
		} else {
			return p_a.xform(p_b);
		}
	}
};

// --- Registration -----------------------------------------------------------------------------

template <typename... T>
static void _register_scaled_by_numbers() {
	(register_op<OpScaleRight, T, T, int64_t>(Variant::OP_MULTIPLY), ...);
	(register_op<OpScaleRight, T, T, double>(Variant::OP_MULTIPLY), ...);
	(register_op<OpScaleLeft, T, int64_t, T>(Variant::OP_MULTIPLY), ...);
	(register_op<OpScaleLeft, T, double, T>(Variant::OP_MULTIPLY), ...);
}

template <typename VI, typename VF>
static void _register_integer_vector_scaling() {
	register_op<OpScaleIntVectorRight, VI, VI, int64_t>(Variant::OP_MULTIPLY);
	register_op<OpScaleIntVectorRight, VF, VI, double>(Variant::OP_MULTIPLY);
	register_op<OpScaleIntVectorLeft, VI, int64_t, VI>(Variant::OP_MULTIPLY);
	register_op<OpScaleIntVectorLeft, VF, double, VI>(Variant::OP_MULTIPLY);
}

template <typename... T>
static void _register_same_type_products() {
	(register_op<OpMultiply, T, T, T>(Variant::OP_MULTIPLY), ...);
}

// A transform or rotation T applied to a value V from both sides.
template <typename T, typename V>
static void _register_application() {
	register_op<OpMultiply, V, T, V>(Variant::OP_MULTIPLY);
	register_op<OpMultiply, V, V, T>(Variant::OP_MULTIPLY);
}

void register_variant_op_multiply() {
	register_op<OpMultiply, int64_t, int64_t, int64_t>(Variant::OP_MULTIPLY);
	register_op<OpMultiply, double, int64_t, double>(Variant::OP_MULTIPLY);
	register_op<OpMultiply, double, double, int64_t>(Variant::OP_MULTIPLY);
	register_op<OpMultiply, double, double, double>(Variant::OP_MULTIPLY);

	_register_scaled_by_numbers<Vector2, Vector3, Vector4, Quaternion, Color>();
	_register_integer_vector_scaling<Vector2i, Vector2>();
	_register_integer_vector_scaling<Vector3i, Vector3>();
	_register_integer_vector_scaling<Vector4i, Vector4>();
	_register_same_type_products<Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Color, Quaternion>();

	// Transforms are scaled only with the scalar on the right.
	register_op<OpScaleRight, Transform2D, Transform2D, int64_t>(Variant::OP_MULTIPLY);
	register_op<OpScaleRight, Transform2D, Transform2D, double>(Variant::OP_MULTIPLY);
	register_op<OpScaleRight, Transform3D, Transform3D, int64_t>(Variant::OP_MULTIPLY);
	register_op<OpScaleRight, Transform3D, Transform3D, double>(Variant::OP_MULTIPLY);
	register_op<OpScaleRight, Basis, Basis, int64_t>(Variant::OP_MULTIPLY);
	register_op<OpScaleRight, Basis, Basis, double>(Variant::OP_MULTIPLY);
	_register_same_type_products<Transform2D, Basis, Transform3D, Projection>();

	_register_application<Transform2D, Vector2>();
	_register_application<Basis, Vector3>();
	_register_application<Transform3D, Vector3>();
	_register_application<Projection, Vector4>();
	_register_application<Quaternion, Vector3>();
	_register_application<Transform2D, Rect2>();
	_register_application<Transform3D, AABB>();
	_register_application<Transform3D, Plane>();

	register_op<OpTransformPoints, PackedVector2Array, Transform2D, PackedVector2Array>(Variant::OP_MULTIPLY);
	register_op<OpTransformPoints, PackedVector2Array, PackedVector2Array, Transform2D>(Variant::OP_MULTIPLY);
	register_op<OpTransformPoints, PackedVector3Array, Transform3D, PackedVector3Array>(Variant::OP_MULTIPLY);
	register_op<OpTransformPoints, PackedVector3Array, PackedVector3Array, Transform3D>(Variant::OP_MULTIPLY);
}
