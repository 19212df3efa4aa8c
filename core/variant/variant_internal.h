#pragma once

// Direct payload access for code that already knows a Variant's type: the
// operator, constructor and method tables. No type check is made.

#include "core/math/math_funcs.h"
#include "core/variant/variant.h"
#include "core/variant/variant_pools.h"

// Stands for the payload of Nil in typed tables.
struct VariantNil {};

class VariantInternal {
public:
	// The value held by a Variant of the type matching T. Pooled math types
	// are reached through their block; packed arrays through their holder.
	template <typename T>
	static _FORCE_INLINE_ const T &get(const Variant &p_variant);
	template <typename T>
	static _FORCE_INLINE_ T &get(Variant &p_variant) {
		return const_cast<T &>(get<T>(static_cast<const Variant &>(p_variant)));
	}

	static _FORCE_INLINE_ const Variant::ObjData &get_obj(const Variant &p_variant) { return p_variant._get_obj(); }
	static _FORCE_INLINE_ Variant::PackedArrayRefBase *get_packed_array_ref(const Variant &p_variant) { return p_variant._data.packed_array; }

	// Makes p_variant a bool without touching other payload bytes that the
	// bool does not use.
	static _FORCE_INLINE_ void set_bool(Variant &r_variant, bool p_value) {
		if (r_variant.type != Variant::BOOL) {
			r_variant.clear();
			r_variant.type = Variant::BOOL;
		}
		r_variant._data._bool = p_value;
	}
	static _FORCE_INLINE_ bool &get_bool(Variant &p_variant) { return p_variant._data._bool; }

	static _FORCE_INLINE_ Variant::ObjData &get_obj(Variant &p_variant) { return p_variant._get_obj(); }

	// Makes p_variant hold a default payload of p_type: nothing happens when
	// it already holds that type; otherwise the old payload is released and
	// a new one set up (zeroed inline values, empty handles, a pooled block,
	// a fresh packed-array holder).
	static void initialize(Variant *r_variant, Variant::Type p_type) {
		if (r_variant->type == p_type) {
			return;
		}
		r_variant->clear();
		memset(r_variant->_data._mem, 0, sizeof(r_variant->_data._mem));
		r_variant->type = p_type;
		switch (p_type) {
			case Variant::STRING:
				new (r_variant->_data._mem) String;
				break;
			case Variant::TRANSFORM2D:
				r_variant->_data._transform2d = new (Variant::Pools::_bucket_small.alloc()) Transform2D;
				break;
			case Variant::AABB:
				r_variant->_data._aabb = new (Variant::Pools::_bucket_small.alloc())::AABB;
				break;
			case Variant::BASIS:
				r_variant->_data._basis = new (Variant::Pools::_bucket_medium.alloc()) Basis;
				break;
			case Variant::TRANSFORM3D:
				r_variant->_data._transform3d = new (Variant::Pools::_bucket_medium.alloc()) Transform3D;
				break;
			case Variant::PROJECTION:
				r_variant->_data._projection = new (Variant::Pools::_bucket_large.alloc()) Projection;
				break;
			case Variant::STRING_NAME:
				new (r_variant->_data._mem) StringName;
				break;
			case Variant::NODE_PATH:
				new (r_variant->_data._mem) NodePath;
				break;
			case Variant::CALLABLE:
				new (r_variant->_data._mem) Callable;
				break;
			case Variant::SIGNAL:
				new (r_variant->_data._mem) Signal;
				break;
			case Variant::DICTIONARY:
				new (r_variant->_data._mem) Dictionary;
				break;
			case Variant::ARRAY:
				new (r_variant->_data._mem) Array;
				break;
			case Variant::PACKED_BYTE_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<uint8_t>::create();
				break;
			case Variant::PACKED_INT32_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<int32_t>::create();
				break;
			case Variant::PACKED_INT64_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<int64_t>::create();
				break;
			case Variant::PACKED_FLOAT32_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<float>::create();
				break;
			case Variant::PACKED_FLOAT64_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<double>::create();
				break;
			case Variant::PACKED_STRING_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<String>::create();
				break;
			case Variant::PACKED_VECTOR2_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<Vector2>::create();
				break;
			case Variant::PACKED_VECTOR3_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<Vector3>::create();
				break;
			case Variant::PACKED_COLOR_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<Color>::create();
				break;
			case Variant::PACKED_VECTOR4_ARRAY:
				r_variant->_data.packed_array = Variant::PackedArrayRef<Vector4>::create();
				break;
			default:
				// Nil, numbers, inline math values, RID and Object stay zeroed.
				break;
		}
	}
};

#define VARIANT_INTERNAL_INLINE(m_type, m_expr)                                           \
	template <>                                                                           \
	_FORCE_INLINE_ const m_type &VariantInternal::get<m_type>(const Variant &p_variant) { \
		return m_expr;                                                                    \
	}

template <>
_FORCE_INLINE_ const VariantNil &VariantInternal::get<VariantNil>(const Variant &) {
	static const VariantNil nil;
	return nil;
}

VARIANT_INTERNAL_INLINE(bool, p_variant._data._bool)
VARIANT_INTERNAL_INLINE(int64_t, p_variant._data._int)
VARIANT_INTERNAL_INLINE(double, p_variant._data._float)
VARIANT_INTERNAL_INLINE(String, *p_variant._string())
VARIANT_INTERNAL_INLINE(Vector2, *p_variant._inline<Vector2>())
VARIANT_INTERNAL_INLINE(Vector2i, *p_variant._inline<Vector2i>())
VARIANT_INTERNAL_INLINE(Rect2, *p_variant._inline<Rect2>())
VARIANT_INTERNAL_INLINE(Rect2i, *p_variant._inline<Rect2i>())
VARIANT_INTERNAL_INLINE(Vector3, *p_variant._inline<Vector3>())
VARIANT_INTERNAL_INLINE(Vector3i, *p_variant._inline<Vector3i>())
VARIANT_INTERNAL_INLINE(Transform2D, *p_variant._data._transform2d)
VARIANT_INTERNAL_INLINE(Vector4, *p_variant._inline<Vector4>())
VARIANT_INTERNAL_INLINE(Vector4i, *p_variant._inline<Vector4i>())
VARIANT_INTERNAL_INLINE(Plane, *p_variant._inline<Plane>())
VARIANT_INTERNAL_INLINE(Quaternion, *p_variant._inline<Quaternion>())
VARIANT_INTERNAL_INLINE(AABB, *p_variant._data._aabb)
VARIANT_INTERNAL_INLINE(Basis, *p_variant._data._basis)
VARIANT_INTERNAL_INLINE(Transform3D, *p_variant._data._transform3d)
VARIANT_INTERNAL_INLINE(Projection, *p_variant._data._projection)
VARIANT_INTERNAL_INLINE(Color, *p_variant._inline<Color>())
VARIANT_INTERNAL_INLINE(StringName, *p_variant._string_name())
VARIANT_INTERNAL_INLINE(NodePath, *p_variant._node_path())
VARIANT_INTERNAL_INLINE(RID, *p_variant._inline<RID>())
VARIANT_INTERNAL_INLINE(Callable, *p_variant._callable())
VARIANT_INTERNAL_INLINE(Signal, *p_variant._signal())
VARIANT_INTERNAL_INLINE(Dictionary, *p_variant._dictionary())
VARIANT_INTERNAL_INLINE(Array, *p_variant._array())
VARIANT_INTERNAL_INLINE(PackedByteArray, p_variant._packed<uint8_t>())
VARIANT_INTERNAL_INLINE(PackedInt32Array, p_variant._packed<int32_t>())
VARIANT_INTERNAL_INLINE(PackedInt64Array, p_variant._packed<int64_t>())
VARIANT_INTERNAL_INLINE(PackedFloat32Array, p_variant._packed<float>())
VARIANT_INTERNAL_INLINE(PackedFloat64Array, p_variant._packed<double>())
VARIANT_INTERNAL_INLINE(PackedStringArray, p_variant._packed<String>())
VARIANT_INTERNAL_INLINE(PackedVector2Array, p_variant._packed<Vector2>())
VARIANT_INTERNAL_INLINE(PackedVector3Array, p_variant._packed<Vector3>())
VARIANT_INTERNAL_INLINE(PackedColorArray, p_variant._packed<Color>())
VARIANT_INTERNAL_INLINE(PackedVector4Array, p_variant._packed<Vector4>())

#undef VARIANT_INTERNAL_INLINE

// --- Type codes and argument casting shared by the generated call forms -----
//
// Every generated operation (member access, indexed access, constructors,
// built-in methods) reads its arguments in three ways: converted from any
// Variant (general forms), read from a Variant that holds exactly the
// declared type (validated forms), or read raw (pointer forms). VariantArg<T>
// gives those three reads, the declared type code and the write of a result,
// for T being a Variant payload type or one of the narrowed component types
// (float and int32_t) that the math values store.

template <typename T>
struct VariantTypeCode;

#define VARIANT_TYPE_CODE(m_type, m_code)                             \
	template <>                                                     \
	struct VariantTypeCode<m_type> {                                  \
		static constexpr Variant::Type TYPE = Variant::m_code;      \
	};

VARIANT_TYPE_CODE(VariantNil, NIL)
VARIANT_TYPE_CODE(Variant, NIL)
VARIANT_TYPE_CODE(bool, BOOL)
VARIANT_TYPE_CODE(int64_t, INT)
VARIANT_TYPE_CODE(int32_t, INT)
VARIANT_TYPE_CODE(double, FLOAT)
VARIANT_TYPE_CODE(float, FLOAT)
VARIANT_TYPE_CODE(String, STRING)
VARIANT_TYPE_CODE(Vector2, VECTOR2)
VARIANT_TYPE_CODE(Vector2i, VECTOR2I)
VARIANT_TYPE_CODE(Rect2, RECT2)
VARIANT_TYPE_CODE(Rect2i, RECT2I)
VARIANT_TYPE_CODE(Vector3, VECTOR3)
VARIANT_TYPE_CODE(Vector3i, VECTOR3I)
VARIANT_TYPE_CODE(Transform2D, TRANSFORM2D)
VARIANT_TYPE_CODE(Vector4, VECTOR4)
VARIANT_TYPE_CODE(Vector4i, VECTOR4I)
VARIANT_TYPE_CODE(Plane, PLANE)
VARIANT_TYPE_CODE(Quaternion, QUATERNION)
VARIANT_TYPE_CODE(::AABB, AABB)
VARIANT_TYPE_CODE(Basis, BASIS)
VARIANT_TYPE_CODE(Transform3D, TRANSFORM3D)
VARIANT_TYPE_CODE(Projection, PROJECTION)
VARIANT_TYPE_CODE(Color, COLOR)
VARIANT_TYPE_CODE(StringName, STRING_NAME)
VARIANT_TYPE_CODE(NodePath, NODE_PATH)
VARIANT_TYPE_CODE(::RID, RID)
VARIANT_TYPE_CODE(Object *, OBJECT)
VARIANT_TYPE_CODE(Callable, CALLABLE)
VARIANT_TYPE_CODE(Signal, SIGNAL)
VARIANT_TYPE_CODE(Dictionary, DICTIONARY)
VARIANT_TYPE_CODE(Array, ARRAY)
VARIANT_TYPE_CODE(PackedByteArray, PACKED_BYTE_ARRAY)
VARIANT_TYPE_CODE(PackedInt32Array, PACKED_INT32_ARRAY)
VARIANT_TYPE_CODE(PackedInt64Array, PACKED_INT64_ARRAY)
VARIANT_TYPE_CODE(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
VARIANT_TYPE_CODE(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
VARIANT_TYPE_CODE(PackedStringArray, PACKED_STRING_ARRAY)
VARIANT_TYPE_CODE(PackedVector2Array, PACKED_VECTOR2_ARRAY)
VARIANT_TYPE_CODE(PackedVector3Array, PACKED_VECTOR3_ARRAY)
VARIANT_TYPE_CODE(PackedColorArray, PACKED_COLOR_ARRAY)
VARIANT_TYPE_CODE(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef VARIANT_TYPE_CODE

// Payload types: the value is stored as itself.
template <typename T>
struct VariantArg {
	typedef T Storage;
	static constexpr Variant::Type TYPE = VariantTypeCode<T>::TYPE;

	static _FORCE_INLINE_ const T &validated(const Variant &p_variant) { return VariantInternal::get<T>(p_variant); }
	static _FORCE_INLINE_ T convert(const Variant &p_variant) { return p_variant.operator T(); }
	static _FORCE_INLINE_ const T &from_ptr(const void *p_ptr) { return *static_cast<const T *>(p_ptr); }
	static _FORCE_INLINE_ void to_ptr(const T &p_value, void *r_ptr) { *static_cast<T *>(r_ptr) = p_value; }

	// Makes r_variant hold p_value. A packed array always gets a holder of
	// its own: the old holder may be shared with other Variants.
	static void store(Variant *r_variant, const T &p_value) {
		if (r_variant->get_type() == TYPE && TYPE < Variant::PACKED_BYTE_ARRAY) {
			VariantInternal::get<T>(*r_variant) = p_value;
		} else {
			*r_variant = Variant(p_value);
		}
	}
};

// int64_t and double go through the sized conversions.
template <>
struct VariantArg<int64_t> {
	typedef int64_t Storage;
	static constexpr Variant::Type TYPE = Variant::INT;
	static _FORCE_INLINE_ int64_t validated(const Variant &p_variant) { return VariantInternal::get<int64_t>(p_variant); }
	static _FORCE_INLINE_ int64_t convert(const Variant &p_variant) { return p_variant.operator long long(); }
	static _FORCE_INLINE_ int64_t from_ptr(const void *p_ptr) { return *static_cast<const int64_t *>(p_ptr); }
	static _FORCE_INLINE_ void to_ptr(int64_t p_value, void *r_ptr) { *static_cast<int64_t *>(r_ptr) = p_value; }
	static _FORCE_INLINE_ void store(Variant *r_variant, int64_t p_value) {
		VariantInternal::initialize(r_variant, Variant::INT);
		VariantInternal::get<int64_t>(*r_variant) = p_value;
	}
};

template <>
struct VariantArg<double> {
	typedef double Storage;
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static _FORCE_INLINE_ double validated(const Variant &p_variant) { return VariantInternal::get<double>(p_variant); }
	static _FORCE_INLINE_ double convert(const Variant &p_variant) { return double(p_variant); }
	static _FORCE_INLINE_ double from_ptr(const void *p_ptr) { return *static_cast<const double *>(p_ptr); }
	static _FORCE_INLINE_ void to_ptr(double p_value, void *r_ptr) { *static_cast<double *>(r_ptr) = p_value; }
	static _FORCE_INLINE_ void store(Variant *r_variant, double p_value) {
		VariantInternal::initialize(r_variant, Variant::FLOAT);
		VariantInternal::get<double>(*r_variant) = p_value;
	}
};

// A bool converts by truth value; raw, it is one byte.
template <>
struct VariantArg<bool> {
	typedef bool Storage;
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static _FORCE_INLINE_ bool validated(const Variant &p_variant) { return VariantInternal::get<bool>(p_variant); }
	static _FORCE_INLINE_ bool convert(const Variant &p_variant) { return p_variant.booleanize(); }
	static _FORCE_INLINE_ bool from_ptr(const void *p_ptr) { return *static_cast<const uint8_t *>(p_ptr) != 0; }
	static _FORCE_INLINE_ void to_ptr(bool p_value, void *r_ptr) { *static_cast<uint8_t *>(r_ptr) = p_value ? 1 : 0; }
	static _FORCE_INLINE_ void store(Variant *r_variant, bool p_value) { VariantInternal::set_bool(*r_variant, p_value); }
};

// Single-precision components travel as Variant floats: narrowed with round
// to nearest on the way in, widened exactly on the way out.
template <>
struct VariantArg<float> : VariantArg<double> {
	static _FORCE_INLINE_ float validated(const Variant &p_variant) { return float(VariantInternal::get<double>(p_variant)); }
	static _FORCE_INLINE_ float convert(const Variant &p_variant) { return float(double(p_variant)); }
	static _FORCE_INLINE_ float from_ptr(const void *p_ptr) { return float(*static_cast<const double *>(p_ptr)); }
};

// 32-bit components travel as Variant ints and keep their low 32 bits.
template <>
struct VariantArg<int32_t> : VariantArg<int64_t> {
	static _FORCE_INLINE_ int32_t low32(int64_t p_value) { return int32_t(uint32_t(uint64_t(p_value))); }
	static _FORCE_INLINE_ int32_t validated(const Variant &p_variant) { return low32(VariantInternal::get<int64_t>(p_variant)); }
	static _FORCE_INLINE_ int32_t convert(const Variant &p_variant) { return low32(p_variant.operator long long()); }
	static _FORCE_INLINE_ int32_t from_ptr(const void *p_ptr) { return low32(*static_cast<const int64_t *>(p_ptr)); }
};

// A declared Nil argument takes any value as it is.
template <>
struct VariantArg<Variant> {
	typedef Variant Storage;
	static constexpr Variant::Type TYPE = Variant::NIL;
	static _FORCE_INLINE_ const Variant &validated(const Variant &p_variant) { return p_variant; }
	static _FORCE_INLINE_ const Variant &convert(const Variant &p_variant) { return p_variant; }
	static _FORCE_INLINE_ const Variant &from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
	static _FORCE_INLINE_ void to_ptr(const Variant &p_value, void *r_ptr) { *static_cast<Variant *>(r_ptr) = p_value; }
	static _FORCE_INLINE_ void store(Variant *r_variant, const Variant &p_value) { *r_variant = p_value; }
};

// Objects travel raw as bare pointers.
template <>
struct VariantArg<Object *> {
	typedef Object *Storage;
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static _FORCE_INLINE_ Object *validated(const Variant &p_variant) { return VariantInternal::get_obj(p_variant).obj; }
	static _FORCE_INLINE_ Object *convert(const Variant &p_variant) { return p_variant.get_validated_object(); }
	static _FORCE_INLINE_ Object *from_ptr(const void *p_ptr) { return p_ptr ? *static_cast<Object *const *>(p_ptr) : nullptr; }
	static _FORCE_INLINE_ void to_ptr(Object *p_value, void *r_ptr) { *static_cast<Object **>(r_ptr) = p_value; }
	static _FORCE_INLINE_ void store(Variant *r_variant, Object *p_value) {
		VariantInternal::initialize(r_variant, Variant::OBJECT);
		VariantInternal::get_obj(*r_variant).assign_object(p_value);
	}
};

// Numbers written into components by member and indexed setters, which take
// an int or a float value: floats truncate toward zero with saturation,
// ints keep their low 32 bits.
_FORCE_INLINE_ bool variant_is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}
_FORCE_INLINE_ float variant_number_to_float(const Variant &p_value) {
	return p_value.get_type() == Variant::INT ? float(VariantInternal::get<int64_t>(p_value)) : float(VariantInternal::get<double>(p_value));
}
_FORCE_INLINE_ int32_t variant_number_to_int32(const Variant &p_value) {
	return p_value.get_type() == Variant::INT ? VariantArg<int32_t>::low32(VariantInternal::get<int64_t>(p_value)) : Math::real_to_int32(VariantInternal::get<double>(p_value));
}

// The value a general member or element setter accepts: an int or a float
// for numeric components, exactly the component's type otherwise.
template <typename V>
_FORCE_INLINE_ bool variant_component_from(const Variant &p_value, V &r_value) {
	if (p_value.get_type() != VariantTypeCode<V>::TYPE) {
		return false;
	}
	r_value = VariantInternal::get<V>(p_value);
	return true;
}
template <>
_FORCE_INLINE_ bool variant_component_from<float>(const Variant &p_value, float &r_value) {
	if (!variant_is_number(p_value)) {
		return false;
	}
	r_value = variant_number_to_float(p_value);
	return true;
}
template <>
_FORCE_INLINE_ bool variant_component_from<int32_t>(const Variant &p_value, int32_t &r_value) {
	if (!variant_is_number(p_value)) {
		return false;
	}
	r_value = variant_number_to_int32(p_value);
	return true;
}
