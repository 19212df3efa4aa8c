#include "core/variant/packed_array_convert.h"

// Calls p_visit(index, element) for each element of an Array or packed
// source, packed elements wrapped as Variants of their natural type; returns
// the element count (0 for any other type).
template <typename E, typename Visit>
static int64_t _visit_packed(const Vector<E> &p_source, const Visit &p_visit) {
	const int64_t count = p_source.size();
	for (int64_t i = 0; i < count; i++) {
		p_visit(i, Variant(p_source[i]));
	}
	return count;
}

template <typename Visit>
static void _visit_source(const Variant &p_variant, int64_t &r_count, const Visit &p_visit) {
	switch (p_variant.get_type()) {
	case Variant::ARRAY: {
		const Array source = p_variant;
		r_count = source.size();
		p_visit.begin(r_count);
		for (int i = 0; i < source.size(); i++) {
			p_visit(i, source[i]);
		}
	} break;
#define PACKED_SOURCE(m_code, m_type)    \
	case Variant::m_code: {              \
		const m_type source = p_variant; \
		r_count = source.size();         \
		p_visit.begin(r_count);          \
		_visit_packed(source, p_visit);  \
	} break;
		PACKED_SOURCE(PACKED_BYTE_ARRAY, PackedByteArray)
		PACKED_SOURCE(PACKED_INT32_ARRAY, PackedInt32Array)
		PACKED_SOURCE(PACKED_INT64_ARRAY, PackedInt64Array)
		PACKED_SOURCE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
		PACKED_SOURCE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
		PACKED_SOURCE(PACKED_STRING_ARRAY, PackedStringArray)
		PACKED_SOURCE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
		PACKED_SOURCE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
		PACKED_SOURCE(PACKED_COLOR_ARRAY, PackedColorArray)
		PACKED_SOURCE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef PACKED_SOURCE
	default: {
		r_count = 0;
	}
	}
}

// Each element goes through the Variant conversion to the element type,
// which is exactly the element rule of the target.
template <typename E>
struct PackedFiller {
	Vector<E> &result;
	mutable E *write = nullptr;

	void begin(int64_t p_count) const {
		if (p_count > 0 && result.resize(p_count) == OK) {
			write = result.ptrw();
		}
	}
	void operator()(int64_t p_index, const Variant &p_element) const {
		if (write) {
			write[p_index] = p_element.operator E();
		}
	}
};

template <typename E>
static Vector<E> _convert_to_packed(const Variant &p_variant) {
	Vector<E> result;
	int64_t count = 0;
	_visit_source(p_variant, count, PackedFiller<E>{result});
	return result;
}

struct ArrayFiller {
	Array &result;

	void begin(int64_t p_count) const { result.resize(int(p_count)); }
	void operator()(int64_t p_index, const Variant &p_element) const { result.set(int(p_index), p_element); }
};

template <>
Array convert_array_from_variant<Array>(const Variant &p_variant) {
	Array result;
	int64_t count = 0;
	_visit_source(p_variant, count, ArrayFiller{result});
	return result;
}

#define PACKED_TARGET(m_type, m_element)                                  \
	template <>                                                           \
	m_type convert_array_from_variant<m_type>(const Variant &p_variant) { \
		return _convert_to_packed<m_element>(p_variant);                  \
	}

PACKED_TARGET(PackedByteArray, uint8_t)
PACKED_TARGET(PackedInt32Array, int32_t)
PACKED_TARGET(PackedInt64Array, int64_t)
PACKED_TARGET(PackedFloat32Array, float)
PACKED_TARGET(PackedFloat64Array, double)
PACKED_TARGET(PackedStringArray, String)
PACKED_TARGET(PackedVector2Array, Vector2)
PACKED_TARGET(PackedVector3Array, Vector3)
PACKED_TARGET(PackedColorArray, Color)
PACKED_TARGET(PackedVector4Array, Vector4)

#undef PACKED_TARGET
