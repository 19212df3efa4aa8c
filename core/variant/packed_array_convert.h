#pragma once

// Builds a new Array or packed array of one kind from a Variant holding an
// Array or any packed array, element by element. Any other value gives an
// empty container. The result never shares the source's storage.

#include "core/variant/variant.h"

template <typename T>
T convert_array_from_variant(const Variant &p_variant);

template <>
Array convert_array_from_variant<Array>(const Variant &p_variant);
template <>
PackedByteArray convert_array_from_variant<PackedByteArray>(const Variant &p_variant);
template <>
PackedInt32Array convert_array_from_variant<PackedInt32Array>(const Variant &p_variant);
template <>
PackedInt64Array convert_array_from_variant<PackedInt64Array>(const Variant &p_variant);
template <>
PackedFloat32Array convert_array_from_variant<PackedFloat32Array>(const Variant &p_variant);
template <>
PackedFloat64Array convert_array_from_variant<PackedFloat64Array>(const Variant &p_variant);
template <>
PackedStringArray convert_array_from_variant<PackedStringArray>(const Variant &p_variant);
template <>
PackedVector2Array convert_array_from_variant<PackedVector2Array>(const Variant &p_variant);
template <>
PackedVector3Array convert_array_from_variant<PackedVector3Array>(const Variant &p_variant);
template <>
PackedColorArray convert_array_from_variant<PackedColorArray>(const Variant &p_variant);
template <>
PackedVector4Array convert_array_from_variant<PackedVector4Array>(const Variant &p_variant);
