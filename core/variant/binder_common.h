#pragma once

// How a C++ parameter or result type of a bound method travels through the
// three call forms, and the signature deduction of bound functions. Shared
// by the built-in method tables and every other binder of native functions.
//
// MethodArg<T> builds on VariantArg<T> (variant_internal.h) and adds what
// bound methods need beyond the payload types: integers of every width and
// enums, and results written into the result Variant's own payload.
//   VARIANT_TYPE      the Variant type a script sees (Nil for "any Variant")
//   from_variant      lenient conversion of any Variant (general call)
//   from_validated    read from a Variant that holds exactly VARIANT_TYPE
//   from_ptr          read from the pointer-call encoding
//   to_validated      write into a Variant that already holds VARIANT_TYPE
//   to_ptr            write into the pointer-call encoding
//   to_variant        a new Variant of VARIANT_TYPE
//   to_result         make a result Variant of any type hold the value
// Pointer-call encoding: bool is one byte, every integer a 64-bit int (a
// narrower parameter keeps the low bits, a narrower result is extended by
// its own signedness), every float a double; other types are themselves.

#include "core/variant/bit_field.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

template <typename T, typename = void>
struct MethodArg {
	static constexpr Variant::Type VARIANT_TYPE = VariantArg<T>::TYPE;
	static _FORCE_INLINE_ decltype(auto) from_variant(const Variant &p_v) { return VariantArg<T>::convert(p_v); }
	static _FORCE_INLINE_ decltype(auto) from_validated(const Variant *p_v) { return VariantArg<T>::validated(*p_v); }
	static _FORCE_INLINE_ decltype(auto) from_ptr(const void *p_ptr) { return VariantArg<T>::from_ptr(p_ptr); }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, const T &p_value) { VariantArg<T>::to_ptr(p_value, r_ptr); }
	// In place: a packed array result replaces the array inside the result's
	// holder, so every Variant that shares the holder sees it.
	static _FORCE_INLINE_ void to_validated(Variant *r_v, const T &p_value) {
		if constexpr (std::is_same_v<T, Variant> || std::is_same_v<T, Object *>) {
			VariantArg<T>::store(r_v, p_value);
		} else {
			VariantInternal::get<T>(*r_v) = p_value;
		}
	}
	static _FORCE_INLINE_ Variant to_variant(const T &p_value) { return Variant(p_value); }
	// Into a result Variant of any type, written in place when it already
	// holds T (no temporary to copy back, no reallocation).
	static _FORCE_INLINE_ void to_result(Variant &r_v, const T &p_value) { VariantArg<T>::store(&r_v, p_value); }
};

template <>
struct MethodArg<void> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
};

// Integers of any width and enums: a 64-bit int in every Variant form.
template <typename T>
struct MethodArg<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;

	static _FORCE_INLINE_ T from_variant(const Variant &p_v) {
		if constexpr (std::is_unsigned_v<T> && sizeof(T) == 4) {
			// The low 32 bits; floats truncate and clamp to [0, UINT32_MAX]
			// (a negative flag word is 0, not all bits set).
			return T(static_cast<unsigned int>(p_v));
		} else if constexpr (std::is_enum_v<T> || sizeof(T) < 8) {
			// The low 32 bits; floats truncate and clamp to 32 bits first.
			return T(int(p_v));
		} else if constexpr (std::is_signed_v<T>) {
			return T(int64_t(p_v));
		} else {
			return T(uint64_t(p_v));
		}
	}
	static _FORCE_INLINE_ T from_validated(const Variant *p_v) { return T(VariantInternal::get<int64_t>(*p_v)); }
	static _FORCE_INLINE_ T from_ptr(const void *p_ptr) { return T(*static_cast<const int64_t *>(p_ptr)); }
	// Results widen by their own signedness; an enum always sign-extends,
	// even one the compiler gave an unsigned underlying type, so a value
	// stored from a negative int reads back negative.
	static _FORCE_INLINE_ int64_t widen(T p_value) {
		if constexpr (std::is_enum_v<T>) {
			return int64_t(std::make_signed_t<std::underlying_type_t<T>>(p_value));
		} else {
			return int64_t(p_value);
		}
	}
	static _FORCE_INLINE_ void to_validated(Variant *r_v, T p_value) { VariantInternal::get<int64_t>(*r_v) = widen(p_value); }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, T p_value) { *static_cast<int64_t *>(r_ptr) = widen(p_value); }
	static _FORCE_INLINE_ Variant to_variant(T p_value) { return Variant(widen(p_value)); }
	static _FORCE_INLINE_ void to_result(Variant &r_v, T p_value) { VariantArg<int64_t>::store(&r_v, widen(p_value)); }
};

// Flag sets: the Variant's unsigned conversion cut to E's 32 bits and held
// sign-extended; the validated and pointer forms carry all 64 bits.
template <typename E>
struct MethodArg<BitField<E>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static _FORCE_INLINE_ BitField<E> from_variant(const Variant &p_v) { return BitField<E>(int64_t(int32_t(MethodArg<uint32_t>::from_variant(p_v)))); }
	static _FORCE_INLINE_ BitField<E> from_validated(const Variant *p_v) { return BitField<E>(VariantInternal::get<int64_t>(*p_v)); }
	static _FORCE_INLINE_ BitField<E> from_ptr(const void *p_ptr) { return BitField<E>(*static_cast<const int64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, BitField<E> p_value) { VariantInternal::get<int64_t>(*r_v) = int64_t(p_value); }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, BitField<E> p_value) { *static_cast<int64_t *>(r_ptr) = int64_t(p_value); }
	static _FORCE_INLINE_ Variant to_variant(BitField<E> p_value) { return Variant(int64_t(p_value)); }
	static _FORCE_INLINE_ void to_result(Variant &r_v, BitField<E> p_value) { VariantArg<int64_t>::store(&r_v, int64_t(p_value)); }
};

// Object ids travel as their 64-bit value in an int.
template <>
struct MethodArg<ObjectID> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static _FORCE_INLINE_ ObjectID from_variant(const Variant &p_v) { return ObjectID(int64_t(p_v)); }
	static _FORCE_INLINE_ ObjectID from_validated(const Variant *p_v) { return ObjectID(VariantInternal::get<int64_t>(*p_v)); }
	static _FORCE_INLINE_ ObjectID from_ptr(const void *p_ptr) { return ObjectID(*static_cast<const int64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, ObjectID p_value) { VariantInternal::get<int64_t>(*r_v) = int64_t(uint64_t(p_value)); }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, ObjectID p_value) { *static_cast<int64_t *>(r_ptr) = int64_t(uint64_t(p_value)); }
	static _FORCE_INLINE_ Variant to_variant(ObjectID p_value) { return Variant(int64_t(uint64_t(p_value))); }
	static _FORCE_INLINE_ void to_result(Variant &r_v, ObjectID p_value) { VariantArg<int64_t>::store(&r_v, int64_t(uint64_t(p_value))); }
};

// Floats of either width travel as doubles.
template <>
struct MethodArg<float> : MethodArg<double> {
	static _FORCE_INLINE_ float from_variant(const Variant &p_v) { return VariantArg<float>::convert(p_v); }
	static _FORCE_INLINE_ float from_validated(const Variant *p_v) { return VariantArg<float>::validated(*p_v); }
	static _FORCE_INLINE_ float from_ptr(const void *p_ptr) { return VariantArg<float>::from_ptr(p_ptr); }
};

// Parameters are named by their declared type; references and cv drop.
template <typename T>
using MethodArgOf = MethodArg<std::remove_cvref_t<T>>;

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
