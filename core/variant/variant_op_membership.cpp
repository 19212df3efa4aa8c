// Membership ("in"): text in text, keys of a Dictionary, elements of an
// Array or a packed array, and readable property names of an Object. Only
// membership in an Object can fail, when no live object is there.

#include "core/variant/variant_op.h"

#include "core/object/object.h"

// --- Text in text ---------------------------------------------------------------------------

// Exact, case-sensitive containment; an empty needle is never found.
struct OpTextIn {
	template <typename R, typename A, typename B>
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) { return op_as_text(p_b).find(op_as_text(p_a)) != -1; }
};

// --- Numbers, text, vectors and colours in packed arrays ------------------------------------------

// The left operand converted once to what the elements are compared with.
// A float meets integer elements truncated and clamped (NaN as 0); a byte
// array compares a float's 32-bit truncation with the byte's value, so a
// value outside 0 to 255 matches nothing.
static _FORCE_INLINE_ uint8_t _element_key(int64_t p_value, const uint8_t *) {
	return uint8_t(uint64_t(p_value));
}
static _FORCE_INLINE_ int32_t _element_key(double p_value, const uint8_t *) {
	return Math::real_to_int32(p_value);
}
static _FORCE_INLINE_ int32_t _element_key(int64_t p_value, const int32_t *) {
	return op_low_int32(p_value);
}
static _FORCE_INLINE_ int32_t _element_key(double p_value, const int32_t *) {
	return Math::real_to_int32(p_value);
}
static _FORCE_INLINE_ int64_t _element_key(int64_t p_value, const int64_t *) {
	return p_value;
}
static _FORCE_INLINE_ int64_t _element_key(double p_value, const int64_t *) {
	return Math::real_to_int64(p_value);
}
static _FORCE_INLINE_ float _element_key(int64_t p_value, const float *) {
	return float(p_value);
}
static _FORCE_INLINE_ float _element_key(double p_value, const float *) {
	return float(p_value);
}
static _FORCE_INLINE_ double _element_key(int64_t p_value, const double *) {
	return double(p_value);
}
static _FORCE_INLINE_ double _element_key(double p_value, const double *) {
	return p_value;
}
static _FORCE_INLINE_ String _element_key(const StringName &p_value, const String *) {
	return String(p_value);
}
template <typename T>
static _FORCE_INLINE_ const T &_element_key(const T &p_value, const T *) {
	return p_value;
}

// A linear scan of the raw elements, IEEE equality for floats (a NaN
// matches nothing), stopping at the first match.
struct OpPackedIn {
	template <typename R, typename A, typename E>
	static bool compute(const A &p_a, const Vector<E> &p_b) {
		const auto &key = _element_key(p_a, static_cast<const E *>(nullptr));
		const E *elements = p_b.ptr();
		for (int64_t i = 0; i < p_b.size(); i++) {
			if (elements[i] == key) {
				return true;
			}
		}
		return false;
	}
};

// --- Any value in a Dictionary or an Array -------------------------------------------------------

// The container decides what counts as the same value: a typed container
// first validates (and may convert) the search value, reporting a refusal.
static _FORCE_INLINE_ bool _contains(const Dictionary &p_container, const Variant &p_value) {
	return p_container.has(p_value);
}
static _FORCE_INLINE_ bool _contains(const Array &p_container, const Variant &p_value) {
	return p_container.find(p_value, 0) != -1;
}

// The general and validated forms search for the left Variant itself; the
// raw form makes a Variant of the left type from the bare value (an Object
// from its pointer alone, without a look-up).
template <typename T, typename C>
struct ContainerIn {
	static _FORCE_INLINE_ bool compute(const Variant &p_left, const Variant &p_right) {
		return _contains(VariantInternal::get<C>(p_right), p_left);
	}
	static _FORCE_INLINE_ bool ptr_compute(const void *p_left, const void *p_right) {
		if constexpr (std::is_same_v<T, ObjectOperand>) {
			return _contains(op_ptr_arg<C>(p_right), Variant(op_ptr_object(p_left)));
		} else {
			return _contains(op_ptr_arg<C>(p_right), op_variant_from_ptr<T>(p_left));
		}
	}
};

// --- A property name in an Object ----------------------------------------------------------------

static const char *const INVALID_BASE = "Invalid base object for 'in'";

// True when reading the named property succeeds; the value read (and any
// getter's side effects) is the read's own business.
static _FORCE_INLINE_ bool _has_readable(const Object *p_object, const StringName &p_name) {
	bool valid = false;
	p_object->get(p_name, &valid);
	return valid;
}

template <typename T>
struct ObjectInEvaluator {
	static constexpr Variant::Type return_type = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		const Object *object = p_right.get_validated_object();
		if (object == nullptr) {
			r_ret = Variant(INVALID_BASE);
			r_valid = false;
			return;
		}
		const bool result = _has_readable(object, VariantInternal::get<T>(p_left));
		VariantInternal::set_bool(r_ret, result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const Object *object = p_right->get_validated_object();
		if (object == nullptr) {
			VariantInternal::get_bool(*r_ret) = false;
			ERR_FAIL_MSG(String(INVALID_BASE) + ".");
		}
		VariantInternal::get_bool(*r_ret) = _has_readable(object, VariantInternal::get<T>(*p_left));
	}
	// Callers pass a live object; a null one simply has no properties.
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const Object *object = op_ptr_object(p_right);
		*static_cast<bool *>(r_ret) = object != nullptr && _has_readable(object, op_ptr_arg<T>(p_left));
	}
};

// --- Registration --------------------------------------------------------------------------------

// Every one of the 39 types may be searched for in a container.
template <typename C, typename... T>
static void _register_container_in(OperandTypes<T...>) {
	(register_op<BoolEvaluator<ContainerIn<T, C>>>(Variant::OP_IN, VariantTypeCode<T>::TYPE, VariantTypeCode<C>::TYPE), ...);
}

template <typename... E>
static void _register_numbers_in() {
	(register_op<OpPackedIn, bool, int64_t, E>(Variant::OP_IN), ...);
	(register_op<OpPackedIn, bool, double, E>(Variant::OP_IN), ...);
}

void register_variant_op_membership() {
	register_op<OpTextIn, bool, String, String>(Variant::OP_IN);
	register_op<OpTextIn, bool, String, StringName>(Variant::OP_IN);
	register_op<OpTextIn, bool, StringName, String>(Variant::OP_IN);
	register_op<OpTextIn, bool, StringName, StringName>(Variant::OP_IN);

	_register_container_in<Dictionary>(AnyOperandType());
	_register_container_in<Array>(AnyOperandType());

	_register_numbers_in<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array>();
	register_op<OpPackedIn, bool, String, PackedStringArray>(Variant::OP_IN);
	register_op<OpPackedIn, bool, StringName, PackedStringArray>(Variant::OP_IN);
	register_op<OpPackedIn, bool, Vector2, PackedVector2Array>(Variant::OP_IN);
	register_op<OpPackedIn, bool, Vector3, PackedVector3Array>(Variant::OP_IN);
	register_op<OpPackedIn, bool, Vector4, PackedVector4Array>(Variant::OP_IN);
	register_op<OpPackedIn, bool, Color, PackedColorArray>(Variant::OP_IN);

	register_op<ObjectInEvaluator<String>>(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	register_op<ObjectInEvaluator<StringName>>(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);
}
