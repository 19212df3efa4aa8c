// Access by integer position: components of the vectors, Quaternion and
// Color, columns of the matrices, characters of a String, elements of Array
// and the packed arrays, and Dictionary values under int keys.

#include "core/object/property_info.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"

#include <type_traits>

typedef void (*IndexedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob);
typedef int64_t (*IndexedSize)(const Variant *p_base);

struct IndexedAccessors {
	IndexedSetter setter = nullptr;
	Variant::ValidatedIndexedGetter getter = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	IndexedSize size = nullptr;
	Variant::Type element_type = Variant::NIL;
	uint32_t element_usage = 0;
	bool has_indexing = false;
};

// Static storage starts zeroed: an unfilled entry has no indexing.
static IndexedAccessors indexed_accessor_table[Variant::VARIANT_MAX];

namespace {

// --- Fixed-size values --------------------------------------------------------------

// Element i through operator[] of the value.
template <typename B, typename E>
struct Subscript {
	static _FORCE_INLINE_ E get(const B &p_base, int p_index) { return p_base[p_index]; }
	static _FORCE_INLINE_ void set(B &p_base, int p_index, const E &p_value) { p_base[p_index] = p_value; }
};

// Basis elements are its columns, not its rows.
struct BasisColumns {
	static _FORCE_INLINE_ Vector3 get(const Basis &p_base, int p_index) { return p_base.get_column(p_index); }
	static _FORCE_INLINE_ void set(Basis &p_base, int p_index, const Vector3 &p_value) { p_base.set_column(p_index, p_value); }
};

template <typename B, typename E, int N, typename Acc = Subscript<B, E>>
struct IndexedFixed {
	typedef VariantArg<E> Arg;
	// Numeric components test the index first, whole columns the value.
	static constexpr bool NUMERIC = std::is_same_v<E, float> || std::is_same_v<E, int32_t>;

	static _FORCE_INLINE_ bool in_range(int64_t p_index) { return uint64_t(p_index) < uint64_t(N); }

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		E value;
		if (NUMERIC && !in_range(p_index)) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		if (!variant_component_from<E>(*p_value, value)) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		if (!in_range(p_index)) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		Acc::set(VariantInternal::get<B>(*p_base), int(p_index), value);
		*r_valid = true;
		*r_oob = false;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		if (!in_range(p_index)) {
			*r_oob = true;
			return;
		}
		Arg::store(r_ret, Acc::get(VariantInternal::get<B>(*p_base), int(p_index)));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		if (!in_range(p_index)) {
			*r_oob = true;
			return;
		}
		Acc::set(VariantInternal::get<B>(*p_base), int(p_index), Arg::validated(*p_value));
		*r_oob = false;
	}
	// The caller keeps the index in range; one that does not is reported
	// instead of writing past the value.
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		ERR_FAIL_UNSIGNED_INDEX(uint64_t(p_index), uint64_t(N));
		Acc::set(*static_cast<B *>(p_base), int(p_index), Arg::from_ptr(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		ERR_FAIL_UNSIGNED_INDEX(uint64_t(p_index), uint64_t(N));
		Arg::to_ptr(Acc::get(*static_cast<const B *>(p_base), int(p_index)), r_value);
	}
	static int64_t size(const Variant *) { return N; }
};

// --- Sequences ----------------------------------------------------------------------

// A negative index counts from the end; false when the result is outside.
_FORCE_INLINE_ bool sequence_index(int64_t &r_index, int64_t p_size) {
	if (r_index < 0) {
		r_index += p_size;
	}
	return r_index >= 0 && r_index < p_size;
}

// Element conversions of the packed arrays: the integer arrays take an int
// (low bits kept) or a float (truncated toward zero), the float arrays an int
// or a float; the others exactly their element type.
template <typename E>
_FORCE_INLINE_ bool packed_element_from(const Variant &p_value, E &r_value) {
	return variant_component_from<E>(p_value, r_value);
}
template <>
_FORCE_INLINE_ bool packed_element_from<uint8_t>(const Variant &p_value, uint8_t &r_value) {
	if (!variant_is_number(p_value)) {
		return false;
	}
	r_value = uint8_t(variant_number_to_int32(p_value));
	return true;
}
template <>
_FORCE_INLINE_ bool packed_element_from<int64_t>(const Variant &p_value, int64_t &r_value) {
	if (!variant_is_number(p_value)) {
		return false;
	}
	r_value = p_value.get_type() == Variant::INT ? VariantInternal::get<int64_t>(p_value) : Math::real_to_int64(VariantInternal::get<double>(p_value));
	return true;
}
template <>
_FORCE_INLINE_ bool packed_element_from<double>(const Variant &p_value, double &r_value) {
	if (!variant_is_number(p_value)) {
		return false;
	}
	r_value = p_value.get_type() == Variant::INT ? double(VariantInternal::get<int64_t>(p_value)) : VariantInternal::get<double>(p_value);
	return true;
}

// Raw and Variant forms of one packed element: integers travel as int64,
// floats as double, the rest as themselves.
template <typename E>
struct PackedElement {
	typedef std::conditional_t<std::is_integral_v<E>, int64_t, std::conditional_t<std::is_floating_point_v<E>, double, E>> Wide;
	static constexpr Variant::Type TYPE = VariantTypeCode<Wide>::TYPE;
	static _FORCE_INLINE_ E narrow(const Wide &p_value) {
		if constexpr (std::is_integral_v<E>) {
			return E(uint64_t(p_value)); // the low bits
		} else {
			return E(p_value);
		}
	}
};

template <typename E>
struct IndexedPacked {
	typedef Vector<E> P;
	typedef PackedElement<E> PE;
	typedef VariantArg<typename PE::Wide> Arg;
	static constexpr bool NUMERIC = std::is_arithmetic_v<E>;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		P &array = VariantInternal::get<P>(*p_base);
		E value;
		if (NUMERIC && !sequence_index(p_index, array.size())) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		if (!packed_element_from<E>(*p_value, value)) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		if (!NUMERIC && !sequence_index(p_index, array.size())) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		// Copy-on-write: an owner sharing the buffer keeps its elements.
		array.ptrw()[p_index] = value;
		*r_valid = true;
		*r_oob = false;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const P &array = VariantInternal::get<P>(*p_base);
		if (!sequence_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		Arg::store(r_ret, typename PE::Wide(array.ptr()[p_index]));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		P &array = VariantInternal::get<P>(*p_base);
		if (!sequence_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		array.ptrw()[p_index] = PE::narrow(Arg::validated(*p_value));
		*r_oob = false;
	}
	// A broken precondition meets the storage's own (non-fatal) index check.
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		P &array = *static_cast<P *>(p_base);
		sequence_index(p_index, array.size());
		array.set(p_index, PE::narrow(Arg::from_ptr(p_value)));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const P &array = *static_cast<const P *>(p_base);
		sequence_index(p_index, array.size());
		ERR_FAIL_INDEX(p_index, array.size());
		Arg::to_ptr(typename PE::Wide(array.ptr()[p_index]), r_value);
	}
	static int64_t size(const Variant *p_base) { return VariantInternal::get<P>(*p_base).size(); }
};

// --- String ---------------------------------------------------------------------------

// The value's first character replaces character i; an empty value removes it.
void string_write(String &r_string, int64_t p_index, const String &p_value) {
	if (p_value.is_empty()) {
		r_string = r_string.erase(p_index, 1);
	} else {
		r_string.set(p_index, p_value[0]);
	}
}

struct IndexedString {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (p_value->get_type() != Variant::STRING) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		String &string = VariantInternal::get<String>(*p_base);
		if (!sequence_index(p_index, string.length())) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		string_write(string, p_index, VariantInternal::get<String>(*p_value));
		*r_valid = true;
		*r_oob = false;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const String &string = VariantInternal::get<String>(*p_base);
		if (!sequence_index(p_index, string.length())) {
			*r_oob = true;
			return;
		}
		VariantArg<String>::store(r_ret, string.substr(p_index, 1));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		String &string = VariantInternal::get<String>(*p_base);
		if (!sequence_index(p_index, string.length())) {
			*r_oob = true;
			return;
		}
		string_write(string, p_index, VariantInternal::get<String>(*p_value));
		*r_oob = false;
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		String &string = *static_cast<String *>(p_base);
		sequence_index(p_index, string.length());
		ERR_FAIL_INDEX(p_index, string.length());
		string_write(string, p_index, *static_cast<const String *>(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const String &string = *static_cast<const String *>(p_base);
		sequence_index(p_index, string.length());
		*static_cast<String *>(r_value) = string.substr(p_index, 1);
	}
	static int64_t size(const Variant *p_base) { return VariantInternal::get<String>(*p_base).length(); }
};

// --- Array ------------------------------------------------------------------------------

struct IndexedArray {
	// A read-only array refuses writes as if the index were out of bounds.
	static bool writable_index(const Array &p_array, int64_t &r_index) {
		return !p_array.is_read_only() && sequence_index(r_index, p_array.size());
	}
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Array &array = VariantInternal::get<Array>(*p_base);
		if (!writable_index(array, p_index)) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		// A typed array checks the value itself and reports a refusal.
		array.set(int(p_index), *p_value);
		*r_valid = true;
		*r_oob = false;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Array &array = VariantInternal::get<Array>(*p_base);
		if (!sequence_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		*r_ret = array.get(int(p_index));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &array = VariantInternal::get<Array>(*p_base);
		if (!writable_index(array, p_index)) {
			*r_oob = true;
			return;
		}
		array.set(int(p_index), *p_value);
		*r_oob = false;
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		Array &array = *static_cast<Array *>(p_base);
		sequence_index(p_index, array.size());
		ERR_FAIL_INDEX(p_index, array.size());
		array.set(int(p_index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const Array &array = *static_cast<const Array *>(p_base);
		sequence_index(p_index, array.size());
		ERR_FAIL_INDEX(p_index, array.size());
		*static_cast<Variant *>(r_value) = array.get(int(p_index));
	}
	static int64_t size(const Variant *p_base) { return VariantInternal::get<Array>(*p_base).size(); }
};

// --- Dictionary --------------------------------------------------------------------------

// The index is an int key; there is no range.
struct IndexedDictionary {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &dictionary = VariantInternal::get<Dictionary>(*p_base);
		*r_valid = dictionary.set(Variant(p_index), *p_value);
		*r_oob = dictionary.is_read_only();
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Variant *value = VariantInternal::get<Dictionary>(*p_base).getptr(Variant(p_index));
		*r_oob = value == nullptr;
		if (value) {
			*r_ret = *value;
		}
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &dictionary = VariantInternal::get<Dictionary>(*p_base);
		dictionary.set(Variant(p_index), *p_value);
		*r_oob = dictionary.is_read_only();
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(Variant(p_index), *static_cast<const Variant *>(p_value));
	}
	// A missing key reads as Nil.
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		*static_cast<Variant *>(r_value) = static_cast<const Dictionary *>(p_base)->get_valid(Variant(p_index));
	}
	static int64_t size(const Variant *p_base) { return VariantInternal::get<Dictionary>(*p_base).size(); }
};

template <typename I>
void add_indexed(Variant::Type p_type, Variant::Type p_element_type, uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
	IndexedAccessors &entry = indexed_accessor_table[p_type];
	entry.setter = I::setter;
	entry.getter = I::getter;
	entry.validated_setter = I::validated_setter;
	entry.validated_getter = I::getter;
	entry.ptr_setter = I::ptr_setter;
	entry.ptr_getter = I::ptr_getter;
	entry.size = I::size;
	entry.element_type = p_element_type;
	entry.element_usage = p_usage;
	entry.has_indexing = true;
}

template <typename E>
void add_indexed_packed(Variant::Type p_type) {
	add_indexed<IndexedPacked<E>>(p_type, PackedElement<E>::TYPE);
}

} // namespace

void register_indexed_accessors() {
	add_indexed<IndexedString>(Variant::STRING, Variant::STRING);
	add_indexed<IndexedFixed<Vector2, real_t, 2>>(Variant::VECTOR2, Variant::FLOAT);
	add_indexed<IndexedFixed<Vector2i, int32_t, 2>>(Variant::VECTOR2I, Variant::INT);
	add_indexed<IndexedFixed<Vector3, real_t, 3>>(Variant::VECTOR3, Variant::FLOAT);
	add_indexed<IndexedFixed<Vector3i, int32_t, 3>>(Variant::VECTOR3I, Variant::INT);
	add_indexed<IndexedFixed<Transform2D, Vector2, 3>>(Variant::TRANSFORM2D, Variant::VECTOR2);
	add_indexed<IndexedFixed<Vector4, real_t, 4>>(Variant::VECTOR4, Variant::FLOAT);
	add_indexed<IndexedFixed<Vector4i, int32_t, 4>>(Variant::VECTOR4I, Variant::INT);
	add_indexed<IndexedFixed<Quaternion, real_t, 4>>(Variant::QUATERNION, Variant::FLOAT);
	add_indexed<IndexedFixed<Basis, Vector3, 3, BasisColumns>>(Variant::BASIS, Variant::VECTOR3);
	add_indexed<IndexedFixed<Projection, Vector4, 4>>(Variant::PROJECTION, Variant::VECTOR4);
	add_indexed<IndexedFixed<Color, float, 4>>(Variant::COLOR, Variant::FLOAT);

	add_indexed<IndexedDictionary>(Variant::DICTIONARY, Variant::NIL);
	add_indexed<IndexedArray>(Variant::ARRAY, Variant::NIL, PROPERTY_USAGE_NIL_IS_VARIANT);

	add_indexed_packed<uint8_t>(Variant::PACKED_BYTE_ARRAY);
	add_indexed_packed<int32_t>(Variant::PACKED_INT32_ARRAY);
	add_indexed_packed<int64_t>(Variant::PACKED_INT64_ARRAY);
	add_indexed_packed<float>(Variant::PACKED_FLOAT32_ARRAY);
	add_indexed_packed<double>(Variant::PACKED_FLOAT64_ARRAY);
	add_indexed_packed<String>(Variant::PACKED_STRING_ARRAY);
	add_indexed_packed<Vector2>(Variant::PACKED_VECTOR2_ARRAY);
	add_indexed_packed<Vector3>(Variant::PACKED_VECTOR3_ARRAY);
	add_indexed_packed<Color>(Variant::PACKED_COLOR_ARRAY);
	add_indexed_packed<Vector4>(Variant::PACKED_VECTOR4_ARRAY);
}

// --- Lookups and operations on values -------------------------------------------------------

Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	return indexed_accessor_table[p_type].element_type;
}

uint32_t Variant::get_indexed_element_usage(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, PROPERTY_USAGE_DEFAULT);
	return indexed_accessor_table[p_type].element_usage;
}

#define INDEXED_LOOKUP(m_func, m_result, m_field)                \
	Variant::m_result Variant::m_func(Variant::Type p_type) {    \
		ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr); \
		return indexed_accessor_table[p_type].m_field;           \
	}

INDEXED_LOOKUP(get_member_validated_indexed_setter, ValidatedIndexedSetter, validated_setter)
INDEXED_LOOKUP(get_member_validated_indexed_getter, ValidatedIndexedGetter, validated_getter)
INDEXED_LOOKUP(get_member_ptr_indexed_setter, PTRIndexedSetter, ptr_setter)
INDEXED_LOOKUP(get_member_ptr_indexed_getter, PTRIndexedGetter, ptr_getter)

#undef INDEXED_LOOKUP

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const IndexedAccessors &entry = indexed_accessor_table[type];
	if (!entry.has_indexing) {
		r_valid = false;
		r_oob = false;
		return;
	}
	entry.setter(this, p_index, &p_value, &r_valid, &r_oob);
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	Variant ret;
	const IndexedAccessors &entry = indexed_accessor_table[type];
	if (!entry.has_indexing) {
		r_valid = false;
		r_oob = false;
		return ret;
	}
	entry.getter(this, p_index, &ret, &r_oob);
	r_valid = !r_oob;
	return ret;
}

uint64_t Variant::get_indexed_size() const {
	const IndexedAccessors &entry = indexed_accessor_table[type];
	return entry.has_indexing ? uint64_t(entry.size(this)) : 0;
}
