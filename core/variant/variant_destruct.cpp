#include "core/variant/variant_destruct.h"

#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <new>
#include <type_traits>

namespace {

Variant::PTRDestructor ptr_destructor_table[Variant::VARIANT_MAX] = {};

// Releases the value and leaves empty handles behind. The containers'
// empty form allocates, so they keep the null handle their release leaves.
template <typename T>
void destroy_native(void *p_base) {
	T *value = static_cast<T *>(p_base);
	value->~T();
	if constexpr (!std::is_same_v<T, Array> && !std::is_same_v<T, Dictionary>) {
		new (value) T();
	}
}

template <typename T>
void add_destructor(Variant::Type p_type) {
	ptr_destructor_table[p_type] = destroy_native<T>;
}

} // namespace

void register_variant_destructors() {
	add_destructor<String>(Variant::STRING);
	add_destructor<StringName>(Variant::STRING_NAME);
	add_destructor<NodePath>(Variant::NODE_PATH);
	add_destructor<Callable>(Variant::CALLABLE);
	add_destructor<Signal>(Variant::SIGNAL);
	add_destructor<Dictionary>(Variant::DICTIONARY);
	add_destructor<Array>(Variant::ARRAY);
	add_destructor<PackedByteArray>(Variant::PACKED_BYTE_ARRAY);
	add_destructor<PackedInt32Array>(Variant::PACKED_INT32_ARRAY);
	add_destructor<PackedInt64Array>(Variant::PACKED_INT64_ARRAY);
	add_destructor<PackedFloat32Array>(Variant::PACKED_FLOAT32_ARRAY);
	add_destructor<PackedFloat64Array>(Variant::PACKED_FLOAT64_ARRAY);
	add_destructor<PackedStringArray>(Variant::PACKED_STRING_ARRAY);
	add_destructor<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY);
	add_destructor<PackedVector3Array>(Variant::PACKED_VECTOR3_ARRAY);
	add_destructor<PackedColorArray>(Variant::PACKED_COLOR_ARRAY);
	add_destructor<PackedVector4Array>(Variant::PACKED_VECTOR4_ARRAY);
}

Variant::PTRDestructor Variant::get_ptr_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return ptr_destructor_table[p_type];
}
