#pragma once

// An Array declared to hold one element type, so bound methods describe
// their results as such (hint ARRAY_TYPE); at run time it is the Array it
// wraps.

#include "core/variant/array.h"
#include "core/variant/binder_common.h"

template <typename T>
class TypedArray : public Array {
public:
	static constexpr Variant::Type ELEMENT_TYPE = MethodArgOf<T>::VARIANT_TYPE;

	TypedArray() { set_typed(uint32_t(ELEMENT_TYPE), StringName(), Variant()); }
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
