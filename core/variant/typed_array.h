#pragma once

// An Array declared to hold one element type, so bound methods describe
// their results as such (hint ARRAY_TYPE); at run time it is the Array it
// wraps.

#include "core/variant/array.h"
#include "core/variant/binder_common.h"

class Object;

// The element type of a typed array; an engine class T holds objects of T.
template <typename T, bool = std::is_base_of_v<Object, T>>
struct TypedArrayElement {
	static constexpr Variant::Type TYPE = MethodArgOf<T>::VARIANT_TYPE;
	static StringName class_name() { return StringName(); }
};
template <typename T>
struct TypedArrayElement<T, true> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static StringName class_name() { return StringName(T::get_class_static()); }
};

template <typename T>
class TypedArray : public Array {
public:
	static constexpr Variant::Type ELEMENT_TYPE = TypedArrayElement<T>::TYPE;

	TypedArray() { set_typed(uint32_t(ELEMENT_TYPE), TypedArrayElement<T>::class_name(), Variant()); }
	// Shares p_array, which the caller has typed already.
	TypedArray(const Array &p_array)
	    : Array(p_array) {}
};

// A general call may pass an untyped Array: the parameter receives a new
// Array of the element type holding the same elements.
template <typename T>
struct MethodArg<TypedArray<T>> : MethodArg<Array> {
	static TypedArray<T> from_variant(const Variant &p_v) {
		TypedArray<T> typed;
		typed.assign(Array(p_v));
		return typed;
	}
};

template <typename T>
struct IsTypedArray : std::false_type {};
template <typename T>
struct IsTypedArray<TypedArray<T>> : std::true_type {
	static constexpr Variant::Type ELEMENT_TYPE = TypedArray<T>::ELEMENT_TYPE;
};
