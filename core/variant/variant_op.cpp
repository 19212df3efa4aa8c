// The operator table of Variant: for each operator and ordered pair of
// operand types, a return type and three evaluators (general, validated,
// raw pointer). An unregistered triple is an invalid operation.

#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

#include <cstring>
#include <type_traits>

static Variant::Type operator_return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::OperatorEvaluator operator_funcs[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::ValidatedOperatorEvaluator validated_operator_funcs[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::PTROperatorEvaluator ptr_operator_funcs[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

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

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	const Type type_a = p_a.get_type();
	const Type type_b = p_b.get_type();
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);
	const OperatorEvaluator evaluator = operator_funcs[p_op][type_a][type_b];
	if (evaluator == nullptr) {
		r_valid = false;
		r_ret.clear();
		memset(r_ret._data._mem, 0, sizeof(r_ret._data._mem));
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

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return validated_operator_funcs[p_operator][p_type_a][p_type_b];
}

Variant::PTROperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return ptr_operator_funcs[p_operator][p_type_a][p_type_b];
}

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
	return String(operator_names[p_op]);
}

// --- Comparison rules ---------------------------------------------------------------------

template <typename T>
struct IsPackedVector : std::false_type {};
template <typename T>
struct IsPackedVector<Vector<T>> : std::true_type {};

// Names order by the identity of their interned records, not by text.
static _FORCE_INLINE_ uintptr_t _name_order(const StringName &p_name) {
	return uintptr_t(p_name.data_unique_pointer());
}

// Raw element bytes for the integer and float packed arrays, IEEE equality
// per component for the vector ones, text equality for Strings.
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
		for (int64_t i = 0; i < p_a.size(); i++) {
			if (!(p_a[i] == p_b[i])) {
				return false;
			}
		}
		return true;
	}
}

struct OpEqual {
	template <typename A, typename B>
	static bool compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, VariantNil> && std::is_same_v<B, VariantNil>) {
			return true;
		} else if constexpr (std::is_same_v<A, VariantNil> || std::is_same_v<B, VariantNil>) {
			return false;
		} else if constexpr (std::is_same_v<A, StringName> && std::is_same_v<B, String>) {
			return String(p_a) == p_b;
		} else if constexpr (std::is_same_v<A, String> && std::is_same_v<B, StringName>) {
			return p_a == String(p_b);
		} else if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, double>) {
			return double(p_a) == p_b;
		} else if constexpr (std::is_same_v<A, double> && std::is_same_v<B, int64_t>) {
			return p_a == double(p_b);
		} else if constexpr (IsPackedVector<A>::value) {
			return _packed_equal(p_a, p_b);
		} else {
			return p_a == p_b;
		}
	}
};

struct OpNotEqual {
	template <typename A, typename B>
	static bool compute(const A &p_a, const B &p_b) { return !OpEqual::compute(p_a, p_b); }
};

// Numbers compare as doubles (an int rounds to the nearest double).
struct OpLess {
	template <typename A, typename B>
	static bool compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, double>) {
			return double(p_a) < p_b;
		} else if constexpr (std::is_same_v<A, double> && std::is_same_v<B, int64_t>) {
			return p_a < double(p_b);
		} else if constexpr (std::is_same_v<A, StringName>) {
			return _name_order(p_a) < _name_order(p_b);
		} else {
			return p_a < p_b;
		}
	}
};

struct OpGreater {
	template <typename A, typename B>
	static bool compute(const A &p_a, const B &p_b) { return OpLess::compute(p_b, p_a); }
};

// The non-strict forms: numbers and vectors compare directly (NaN makes
// them false); Strings and Arrays derive them from less-than.
struct OpLessEqual {
	template <typename A, typename B>
	static bool compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, double>) {
			return double(p_a) <= p_b;
		} else if constexpr (std::is_same_v<A, double> && std::is_same_v<B, int64_t>) {
			return p_a <= double(p_b);
		} else if constexpr (std::is_same_v<A, String> || std::is_same_v<A, Array>) {
			return !(p_b < p_a);
		} else if constexpr (std::is_same_v<A, StringName>) {
			return _name_order(p_a) <= _name_order(p_b);
		} else {
			return p_a <= p_b;
		}
	}
};

struct OpGreaterEqual {
	template <typename A, typename B>
	static bool compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, double>) {
			return double(p_a) >= p_b;
		} else if constexpr (std::is_same_v<A, double> && std::is_same_v<B, int64_t>) {
			return p_a >= double(p_b);
		} else if constexpr (std::is_same_v<A, String> || std::is_same_v<A, Array>) {
			return !(p_a < p_b);
		} else if constexpr (std::is_same_v<A, StringName>) {
			return _name_order(p_a) >= _name_order(p_b);
		} else {
			return p_a >= p_b;
		}
	}
};

// The three forms of one boolean comparison between two payload types.
template <typename Op, typename A, typename B>
struct CompareEvaluator {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		const bool result = Op::compute(VariantInternal::get<A>(p_left), VariantInternal::get<B>(p_right));
		VariantInternal::set_bool(r_ret, result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantInternal::get_bool(*r_ret) = Op::compute(VariantInternal::get<A>(*p_left), VariantInternal::get<B>(*p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		static const VariantNil nil;
		const A &a = std::is_same_v<A, VariantNil> ? *reinterpret_cast<const A *>(&nil) : *static_cast<const A *>(p_left);
		const B &b = std::is_same_v<B, VariantNil> ? *reinterpret_cast<const B *>(&nil) : *static_cast<const B *>(p_right);
		*static_cast<bool *>(r_ret) = Op::compute(a, b);
	}
};

// Object operands: the general and validated forms compare the live objects
// found by id (a freed object counts as null); the raw form compares the
// stored pointers.
static Object *_live_object(const Variant &p_variant) {
	const Variant::ObjData &data = VariantInternal::get_obj(p_variant);
	return data.id.is_null() ? nullptr : ObjectDB::get_instance(data.id);
}

template <bool p_equal, bool p_left_object, bool p_right_object>
struct ObjectCompareEvaluator {
	static bool compute(const Variant &p_left, const Variant &p_right) {
		const Object *a = p_left_object ? _live_object(p_left) : nullptr;
		const Object *b = p_right_object ? _live_object(p_right) : nullptr;
		return (a == b) == p_equal;
	}
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		const bool result = compute(p_left, p_right);
		VariantInternal::set_bool(r_ret, result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantInternal::get_bool(*r_ret) = compute(*p_left, *p_right);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const Object *a = (p_left_object && p_left) ? *static_cast<Object *const *>(p_left) : nullptr;
		const Object *b = (p_right_object && p_right) ? *static_cast<Object *const *>(p_right) : nullptr;
		*static_cast<bool *>(r_ret) = (a == b) == p_equal;
	}
};

// --- Registration ------------------------------------------------------------------------------

template <typename Evaluator>
static void _register_op(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b, Variant::Type p_return) {
	operator_return_types[p_op][p_type_a][p_type_b] = p_return;
	operator_funcs[p_op][p_type_a][p_type_b] = Evaluator::evaluate;
	validated_operator_funcs[p_op][p_type_a][p_type_b] = Evaluator::validated_evaluate;
	ptr_operator_funcs[p_op][p_type_a][p_type_b] = Evaluator::ptr_evaluate;
}

template <typename A, typename B>
static void _register_equality(Variant::Type p_type_a, Variant::Type p_type_b) {
	_register_op<CompareEvaluator<OpEqual, A, B>>(Variant::OP_EQUAL, p_type_a, p_type_b, Variant::BOOL);
	_register_op<CompareEvaluator<OpNotEqual, A, B>>(Variant::OP_NOT_EQUAL, p_type_a, p_type_b, Variant::BOOL);
}

// Same-type equality and equality with Nil in both orders.
template <typename T>
static void _register_equality_of(Variant::Type p_type) {
	_register_equality<T, T>(p_type, p_type);
	_register_equality<VariantNil, T>(Variant::NIL, p_type);
	_register_equality<T, VariantNil>(p_type, Variant::NIL);
}

template <typename A, typename B>
static void _register_ordering(Variant::Type p_type_a, Variant::Type p_type_b, bool p_non_strict = true) {
	_register_op<CompareEvaluator<OpLess, A, B>>(Variant::OP_LESS, p_type_a, p_type_b, Variant::BOOL);
	_register_op<CompareEvaluator<OpGreater, A, B>>(Variant::OP_GREATER, p_type_a, p_type_b, Variant::BOOL);
	if (p_non_strict) {
		_register_op<CompareEvaluator<OpLessEqual, A, B>>(Variant::OP_LESS_EQUAL, p_type_a, p_type_b, Variant::BOOL);
		_register_op<CompareEvaluator<OpGreaterEqual, A, B>>(Variant::OP_GREATER_EQUAL, p_type_a, p_type_b, Variant::BOOL);
	}
}

static void _register_comparison_operators() {
	_register_equality<VariantNil, VariantNil>(Variant::NIL, Variant::NIL);
	_register_equality_of<bool>(Variant::BOOL);
	_register_equality_of<int64_t>(Variant::INT);
	_register_equality_of<double>(Variant::FLOAT);
	_register_equality_of<String>(Variant::STRING);
	_register_equality_of<Vector2>(Variant::VECTOR2);
	_register_equality_of<Vector2i>(Variant::VECTOR2I);
	_register_equality_of<Rect2>(Variant::RECT2);
	_register_equality_of<Rect2i>(Variant::RECT2I);
	_register_equality_of<Vector3>(Variant::VECTOR3);
	_register_equality_of<Vector3i>(Variant::VECTOR3I);
	_register_equality_of<Transform2D>(Variant::TRANSFORM2D);
	_register_equality_of<Vector4>(Variant::VECTOR4);
	_register_equality_of<Vector4i>(Variant::VECTOR4I);
	_register_equality_of<Plane>(Variant::PLANE);
	_register_equality_of<Quaternion>(Variant::QUATERNION);
	_register_equality_of<AABB>(Variant::AABB);
	_register_equality_of<Basis>(Variant::BASIS);
	_register_equality_of<Transform3D>(Variant::TRANSFORM3D);
	_register_equality_of<Projection>(Variant::PROJECTION);
	_register_equality_of<Color>(Variant::COLOR);
	_register_equality_of<StringName>(Variant::STRING_NAME);
	_register_equality_of<NodePath>(Variant::NODE_PATH);
	_register_equality_of<RID>(Variant::RID);
	_register_equality_of<Callable>(Variant::CALLABLE);
	_register_equality_of<Signal>(Variant::SIGNAL);
	_register_equality_of<Dictionary>(Variant::DICTIONARY);
	_register_equality_of<Array>(Variant::ARRAY);
	_register_equality_of<PackedByteArray>(Variant::PACKED_BYTE_ARRAY);
	_register_equality_of<PackedInt32Array>(Variant::PACKED_INT32_ARRAY);
	_register_equality_of<PackedInt64Array>(Variant::PACKED_INT64_ARRAY);
	_register_equality_of<PackedFloat32Array>(Variant::PACKED_FLOAT32_ARRAY);
	_register_equality_of<PackedFloat64Array>(Variant::PACKED_FLOAT64_ARRAY);
	_register_equality_of<PackedStringArray>(Variant::PACKED_STRING_ARRAY);
	_register_equality_of<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY);
	_register_equality_of<PackedVector3Array>(Variant::PACKED_VECTOR3_ARRAY);
	_register_equality_of<PackedColorArray>(Variant::PACKED_COLOR_ARRAY);
	_register_equality_of<PackedVector4Array>(Variant::PACKED_VECTOR4_ARRAY);

	_register_equality<int64_t, double>(Variant::INT, Variant::FLOAT);
	_register_equality<double, int64_t>(Variant::FLOAT, Variant::INT);
	_register_equality<String, StringName>(Variant::STRING, Variant::STRING_NAME);
	_register_equality<StringName, String>(Variant::STRING_NAME, Variant::STRING);

	_register_op<ObjectCompareEvaluator<true, true, true>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT, Variant::BOOL);
	_register_op<ObjectCompareEvaluator<false, true, true>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT, Variant::BOOL);
	_register_op<ObjectCompareEvaluator<true, true, false>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL, Variant::BOOL);
	_register_op<ObjectCompareEvaluator<false, true, false>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL, Variant::BOOL);
	_register_op<ObjectCompareEvaluator<true, false, true>>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT, Variant::BOOL);
	_register_op<ObjectCompareEvaluator<false, false, true>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT, Variant::BOOL);

	_register_ordering<bool, bool>(Variant::BOOL, Variant::BOOL, false);
	_register_ordering<int64_t, int64_t>(Variant::INT, Variant::INT);
	_register_ordering<int64_t, double>(Variant::INT, Variant::FLOAT);
	_register_ordering<double, int64_t>(Variant::FLOAT, Variant::INT);
	_register_ordering<double, double>(Variant::FLOAT, Variant::FLOAT);
	_register_ordering<String, String>(Variant::STRING, Variant::STRING);
	_register_ordering<StringName, StringName>(Variant::STRING_NAME, Variant::STRING_NAME);
	_register_ordering<Vector2, Vector2>(Variant::VECTOR2, Variant::VECTOR2);
	_register_ordering<Vector2i, Vector2i>(Variant::VECTOR2I, Variant::VECTOR2I);
	_register_ordering<Vector3, Vector3>(Variant::VECTOR3, Variant::VECTOR3);
	_register_ordering<Vector3i, Vector3i>(Variant::VECTOR3I, Variant::VECTOR3I);
	_register_ordering<Vector4, Vector4>(Variant::VECTOR4, Variant::VECTOR4);
	_register_ordering<Vector4i, Vector4i>(Variant::VECTOR4I, Variant::VECTOR4I);
	_register_ordering<RID, RID>(Variant::RID, Variant::RID);
	_register_ordering<Array, Array>(Variant::ARRAY, Variant::ARRAY);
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
	_register_comparison_operators();
}
