// Equality, inequality and ordering. Every type compares with its own type
// and with Nil; int with float and String with StringName also mix. Floats
// compare by IEEE rules without tolerance. Objects compare by the live
// object their id finds, except in the raw form, which sees only pointers.

#include "core/variant/variant_op.h"

#include "core/object/object.h"

#include <cstring>

// Names order by the identity of their interned records, not by text; the
// empty name has none and comes first.
static _FORCE_INLINE_ uintptr_t _name_order(const StringName &p_name) {
	return uintptr_t(p_name.data_unique_pointer());
}

// Integer and float packed arrays compare their bytes in one block (so NaN
// equals an identical NaN and 0.0 differs from -0.0); vector and colour
// arrays compare components by IEEE rules; String arrays by text.
template <typename T>
static bool _packed_equal(const Vector<T> &p_a, const Vector<T> &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	if (p_a.is_empty()) {
		return true;
	}
	if constexpr (std::is_arithmetic_v<T>) {
		return memcmp(p_a.ptr(), p_b.ptr(), size_t(p_a.size()) * sizeof(T)) == 0;
	} else {
		const T *a = p_a.ptr();
		const T *b = p_b.ptr();
		for (int64_t i = 0; i < p_a.size(); i++) {
			if (!(a[i] == b[i])) {
				return false;
			}
		}
		return true;
	}
}

static _FORCE_INLINE_ bool _equal(int64_t p_a, double p_b) {
	return double(p_a) == p_b;
}
static _FORCE_INLINE_ bool _equal(double p_a, int64_t p_b) {
	return p_a == double(p_b);
}
static _FORCE_INLINE_ bool _equal(const String &p_a, const StringName &p_b) {
	return p_a == String(p_b);
}
static _FORCE_INLINE_ bool _equal(const StringName &p_a, const String &p_b) {
	return String(p_a) == p_b;
}
template <typename T>
static _FORCE_INLINE_ bool _equal(const Vector<T> &p_a, const Vector<T> &p_b) {
	return _packed_equal(p_a, p_b);
}
template <typename T>
static _FORCE_INLINE_ bool _equal(const T &p_a, const T &p_b) {
	return p_a == p_b;
}

// Ordering of numbers, Strings, vectors, RIDs and Arrays by their own
// operators (vectors decide on the first unequal component, the last one
// with the operator's own comparison); an int meets a float as a double.
static _FORCE_INLINE_ double _ordered(int64_t p_value) {
	return double(p_value);
}
static _FORCE_INLINE_ double _ordered(double p_value) {
	return p_value;
}
static _FORCE_INLINE_ uintptr_t _ordered(const StringName &p_value) {
	return _name_order(p_value);
}
template <typename T>
static _FORCE_INLINE_ const T &_ordered(const T &p_value) {
	return p_value;
}

// int with int stays exact: both sides would otherwise round to doubles.
static _FORCE_INLINE_ int64_t _ordered_pair(int64_t p_value, int64_t) {
	return p_value;
}
template <typename A, typename B>
static _FORCE_INLINE_ decltype(auto) _ordered_pair(const A &p_value, const B &) {
	return _ordered(p_value);
}

struct OpEqual {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return _equal(p_a, p_b); }
};

struct OpNotEqual {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return !_equal(p_a, p_b); }
};

struct OpLess {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return _ordered_pair(p_a, p_b) < _ordered_pair(p_b, p_a); }
};

struct OpGreater {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return _ordered_pair(p_b, p_a) < _ordered_pair(p_a, p_b); }
};

// Strings and Arrays derive the non-strict forms from less-than; numbers,
// names, vectors and RIDs compare directly, so a NaN makes them false.
template <typename T>
static constexpr bool derives_from_less = std::is_same_v<T, String> || std::is_same_v<T, Array>;

struct OpLessEqual {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) {
		if constexpr (derives_from_less<A>) {
			return !(p_b < p_a);
		} else {
			return _ordered_pair(p_a, p_b) <= _ordered_pair(p_b, p_a);
		}
	}
};

struct OpGreaterEqual {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) {
		if constexpr (derives_from_less<A>) {
			return !(p_a < p_b);
		} else {
			return _ordered_pair(p_b, p_a) <= _ordered_pair(p_a, p_b);
		}
	}
};

// --- Objects ----------------------------------------------------------------------------------

// Two live objects are equal when they are the same object; a freed one, an
// id never assigned and the null object all count as no object, which
// equals Nil. The raw form compares the stored pointers.
template <bool p_equal, bool p_left_object, bool p_right_object>
struct ObjectCompare {
	static bool compute(const Variant &p_left, const Variant &p_right) {
		const Object *a = p_left_object ? p_left.get_validated_object() : nullptr;
		const Object *b = p_right_object ? p_right.get_validated_object() : nullptr;
		return (a == b) == p_equal;
	}
	static bool ptr_compute(const void *p_left, const void *p_right) {
		const Object *a = p_left_object ? op_ptr_object(p_left) : nullptr;
		const Object *b = p_right_object ? op_ptr_object(p_right) : nullptr;
		return (a == b) == p_equal;
	}
};

template <bool p_equal, bool p_left_object, bool p_right_object>
using ObjectCompareEvaluator = BoolEvaluator<ObjectCompare<p_equal, p_left_object, p_right_object>>;

// --- Registration ------------------------------------------------------------------------------

template <typename A, typename B>
static void _register_equality() {
	register_op<OpEqual, bool, A, B>(Variant::OP_EQUAL);
	register_op<OpNotEqual, bool, A, B>(Variant::OP_NOT_EQUAL);
}

// Same-type equality, and the constant answers against Nil in both orders.
template <typename... T>
static void _register_equality_of() {
	(_register_equality<T, T>(), ...);
	(register_op<ConstantEvaluator<false>>(Variant::OP_EQUAL, Variant::NIL, VariantTypeCode<T>::TYPE), ...);
	(register_op<ConstantEvaluator<false>>(Variant::OP_EQUAL, VariantTypeCode<T>::TYPE, Variant::NIL), ...);
	(register_op<ConstantEvaluator<true>>(Variant::OP_NOT_EQUAL, Variant::NIL, VariantTypeCode<T>::TYPE), ...);
	(register_op<ConstantEvaluator<true>>(Variant::OP_NOT_EQUAL, VariantTypeCode<T>::TYPE, Variant::NIL), ...);
}

template <typename A, typename B>
static void _register_ordering(bool p_non_strict = true) {
	register_op<OpLess, bool, A, B>(Variant::OP_LESS);
	register_op<OpGreater, bool, A, B>(Variant::OP_GREATER);
	if (p_non_strict) {
		register_op<OpLessEqual, bool, A, B>(Variant::OP_LESS_EQUAL);
		register_op<OpGreaterEqual, bool, A, B>(Variant::OP_GREATER_EQUAL);
	}
}

template <typename... T>
static void _register_ordering_of() {
	(_register_ordering<T, T>(), ...);
}

void register_variant_op_compare() {
	register_op<ConstantEvaluator<true>>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
	register_op<ConstantEvaluator<false>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
	_register_equality_of<bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i, Transform2D,
	                      Vector4, Vector4i, Plane, Quaternion, AABB, Basis, Transform3D, Projection, Color, StringName, NodePath, RID>();
	_register_equality_of<Callable, Signal, Dictionary, Array, PackedByteArray, PackedInt32Array, PackedInt64Array,
	                      PackedFloat32Array, PackedFloat64Array, PackedStringArray, PackedVector2Array, PackedVector3Array,
	                      PackedColorArray, PackedVector4Array>();
	_register_equality<int64_t, double>();
	_register_equality<double, int64_t>();
	_register_equality<String, StringName>();
	_register_equality<StringName, String>();

	register_op<ObjectCompareEvaluator<true, true, true>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_op<ObjectCompareEvaluator<false, true, true>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_op<ObjectCompareEvaluator<true, true, false>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	register_op<ObjectCompareEvaluator<false, true, false>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
	register_op<ObjectCompareEvaluator<true, false, true>>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
	register_op<ObjectCompareEvaluator<false, false, true>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);

	_register_ordering<bool, bool>(false);
	_register_ordering<int64_t, double>();
	_register_ordering<double, int64_t>();
	_register_ordering_of<int64_t, double, String, StringName, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, RID, Array>();
}
