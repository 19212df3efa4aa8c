#pragma once

// How a C++ parameter or result type of a bound method travels through the
// three call forms, and the signature deduction of bound functions. Shared
// by the built-in method tables and every other binder of native functions.
//
// VariantArg<T>:
//   VARIANT_TYPE      the Variant type a script sees (Nil for "any Variant")
//   from_variant      lenient conversion of any Variant (general call)
//   from_validated    read from a Variant that holds exactly VARIANT_TYPE
//   from_ptr          read from the pointer-call encoding
//   to_validated      write into a Variant that already holds VARIANT_TYPE
//   to_ptr            write into the pointer-call encoding
//   to_variant        a new Variant of VARIANT_TYPE
// Pointer-call encoding: bool is one byte, every integer a 64-bit int (a
// narrower parameter keeps the low bits, a narrower result is extended by
// its own signedness), every float a double; other types are themselves.

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

template <typename T, typename = void>
struct VariantArg;

template <>
struct VariantArg<void> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
};

template <>
struct VariantArg<bool> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::BOOL;
	static _FORCE_INLINE_ bool from_variant(const Variant &p_v) { return p_v.booleanize(); }
	static _FORCE_INLINE_ bool from_validated(const Variant *p_v) { return VariantInternal::get<bool>(*p_v); }
	static _FORCE_INLINE_ bool from_ptr(const void *p_ptr) { return *static_cast<const uint8_t *>(p_ptr) != 0; }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, bool p_value) { VariantInternal::get<bool>(*r_v) = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, bool p_value) { *static_cast<uint8_t *>(r_ptr) = p_value ? 1 : 0; }
	static _FORCE_INLINE_ Variant to_variant(bool p_value) { return Variant(p_value); }
};

// Integers of any width and enums: a 64-bit int in every Variant form.
template <typename T>
struct VariantArg<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;

	static _FORCE_INLINE_ T from_variant(const Variant &p_v) {
		if constexpr (std::is_enum_v<T>) {
			return T(int(p_v));
		} else if constexpr (sizeof(T) < 8) {
			// Narrow parameters take the low 32 bits (floats clamp first).
			return T(int(p_v));
		} else if constexpr (std::is_signed_v<T>) {
			return T(int64_t(p_v));
		} else {
			return T(uint64_t(p_v));
		}
	}
	static _FORCE_INLINE_ T from_validated(const Variant *p_v) { return T(VariantInternal::get<int64_t>(*p_v)); }
	static _FORCE_INLINE_ T from_ptr(const void *p_ptr) { return T(*static_cast<const int64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, T p_value) { VariantInternal::get<int64_t>(*r_v) = int64_t(p_value); }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, T p_value) { *static_cast<int64_t *>(r_ptr) = int64_t(p_value); }
	static _FORCE_INLINE_ Variant to_variant(T p_value) { return Variant(int64_t(p_value)); }
};

template <typename T>
struct VariantArg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::FLOAT;

	static _FORCE_INLINE_ T from_variant(const Variant &p_v) { return T(p_v); }
	static _FORCE_INLINE_ T from_validated(const Variant *p_v) { return T(VariantInternal::get<double>(*p_v)); }
	static _FORCE_INLINE_ T from_ptr(const void *p_ptr) { return T(*static_cast<const double *>(p_ptr)); }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, T p_value) { VariantInternal::get<double>(*r_v) = double(p_value); }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, T p_value) { *static_cast<double *>(r_ptr) = double(p_value); }
	static _FORCE_INLINE_ Variant to_variant(T p_value) { return Variant(double(p_value)); }
};

// "Any Variant": passed and returned as it is.
template <>
struct VariantArg<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static _FORCE_INLINE_ const Variant &from_variant(const Variant &p_v) { return p_v; }
	static _FORCE_INLINE_ const Variant &from_validated(const Variant *p_v) { return *p_v; }
	static _FORCE_INLINE_ const Variant &from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, const Variant &p_value) { *r_v = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, const Variant &p_value) { *static_cast<Variant *>(r_ptr) = p_value; }
	static _FORCE_INLINE_ Variant to_variant(const Variant &p_value) { return p_value; }
};

// Types that a Variant holds as themselves (inline, pooled or shared).
template <typename T, Variant::Type p_type>
struct VariantArgByValue {
	static constexpr Variant::Type VARIANT_TYPE = p_type;
	// The Variant conversion operator of T: text of any value for String,
	// element-wise conversion for packed arrays, zero values otherwise.
	static _FORCE_INLINE_ T from_variant(const Variant &p_v) { return p_v.operator T(); }
	static _FORCE_INLINE_ const T &from_validated(const Variant *p_v) { return VariantInternal::get<T>(*p_v); }
	static _FORCE_INLINE_ const T &from_ptr(const void *p_ptr) { return *static_cast<const T *>(p_ptr); }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, const T &p_value) { VariantInternal::get<T>(*r_v) = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, const T &p_value) { *static_cast<T *>(r_ptr) = p_value; }
	static _FORCE_INLINE_ Variant to_variant(const T &p_value) { return Variant(p_value); }
};

#define VARIANT_ARG_BY_VALUE(m_type, m_variant_type) \
	template <>                                      \
	struct VariantArg<m_type> : VariantArgByValue<m_type, Variant::m_variant_type> {}

VARIANT_ARG_BY_VALUE(String, STRING);
VARIANT_ARG_BY_VALUE(Vector2, VECTOR2);
VARIANT_ARG_BY_VALUE(Vector2i, VECTOR2I);
VARIANT_ARG_BY_VALUE(Rect2, RECT2);
VARIANT_ARG_BY_VALUE(Rect2i, RECT2I);
VARIANT_ARG_BY_VALUE(Vector3, VECTOR3);
VARIANT_ARG_BY_VALUE(Vector3i, VECTOR3I);
VARIANT_ARG_BY_VALUE(Transform2D, TRANSFORM2D);
VARIANT_ARG_BY_VALUE(Vector4, VECTOR4);
VARIANT_ARG_BY_VALUE(Vector4i, VECTOR4I);
VARIANT_ARG_BY_VALUE(Plane, PLANE);
VARIANT_ARG_BY_VALUE(Quaternion, QUATERNION);
VARIANT_ARG_BY_VALUE(::AABB, AABB);
VARIANT_ARG_BY_VALUE(Basis, BASIS);
VARIANT_ARG_BY_VALUE(Transform3D, TRANSFORM3D);
VARIANT_ARG_BY_VALUE(Projection, PROJECTION);
VARIANT_ARG_BY_VALUE(Color, COLOR);
VARIANT_ARG_BY_VALUE(StringName, STRING_NAME);
VARIANT_ARG_BY_VALUE(NodePath, NODE_PATH);
VARIANT_ARG_BY_VALUE(::RID, RID);
VARIANT_ARG_BY_VALUE(Callable, CALLABLE);
VARIANT_ARG_BY_VALUE(Signal, SIGNAL);
VARIANT_ARG_BY_VALUE(Dictionary, DICTIONARY);
VARIANT_ARG_BY_VALUE(Array, ARRAY);
VARIANT_ARG_BY_VALUE(PackedByteArray, PACKED_BYTE_ARRAY);
VARIANT_ARG_BY_VALUE(PackedInt32Array, PACKED_INT32_ARRAY);
VARIANT_ARG_BY_VALUE(PackedInt64Array, PACKED_INT64_ARRAY);
VARIANT_ARG_BY_VALUE(PackedFloat32Array, PACKED_FLOAT32_ARRAY);
VARIANT_ARG_BY_VALUE(PackedFloat64Array, PACKED_FLOAT64_ARRAY);
VARIANT_ARG_BY_VALUE(PackedStringArray, PACKED_STRING_ARRAY);
VARIANT_ARG_BY_VALUE(PackedVector2Array, PACKED_VECTOR2_ARRAY);
VARIANT_ARG_BY_VALUE(PackedVector3Array, PACKED_VECTOR3_ARRAY);
VARIANT_ARG_BY_VALUE(PackedColorArray, PACKED_COLOR_ARRAY);
VARIANT_ARG_BY_VALUE(PackedVector4Array, PACKED_VECTOR4_ARRAY);

#undef VARIANT_ARG_BY_VALUE

// Parameters are named by their declared type; references and cv drop.
template <typename T>
using VariantArgOf = VariantArg<std::remove_cvref_t<T>>;

template <typename... A>
struct TypeList {};

// A method bound with a receiver: a member function, or a free function
// whose first parameter is the receiver (const T & for a const method).
template <typename F>
struct MethodSignature;

template <typename C, typename R, typename... A>
struct MethodSignature<R (C::*)(A...) const> {
	typedef C Receiver;
	typedef R Return;
	typedef TypeList<A...> Args;
	static constexpr bool IS_CONST = true;
};

template <typename C, typename R, typename... A>
struct MethodSignature<R (C::*)(A...)> {
	typedef C Receiver;
	typedef R Return;
	typedef TypeList<A...> Args;
	static constexpr bool IS_CONST = false;
};

template <typename R, typename P, typename... A>
struct MethodSignature<R (*)(P, A...)> {
	static_assert(std::is_reference_v<P>, "the receiver is taken by reference");
	typedef std::remove_cvref_t<P> Receiver;
	typedef R Return;
	typedef TypeList<A...> Args;
	static constexpr bool IS_CONST = std::is_const_v<std::remove_reference_t<P>>;
};

// A function without receiver (a static method).
template <typename F>
struct StaticSignature;

template <typename R, typename... A>
struct StaticSignature<R (*)(A...)> {
	typedef R Return;
	typedef TypeList<A...> Args;
};
