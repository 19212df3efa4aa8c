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
	static _FORCE_INLINE_ void initialize(Variant *r_variant, Variant::Type p_type) {
		if (r_variant->type != p_type) {
			reinitialize(r_variant, p_type);
		}
	}
	// The part of initialize() that changes the type, out of line.
	static void reinitialize(Variant *r_variant, Variant::Type p_type);
};

// --- Payload traits from the type list -------------------------------------

// The type code and storage of each payload type, and the payload type of
// each code.
template <typename T>
struct VariantTypeCode;
template <typename T>
struct VariantPayloadStorage;
template <Variant::Type p_type>
struct VariantPayloadOf;

#define VARIANT_PAYLOAD_TRAITS(m_code, m_name, m_type, m_storage)            \
	template <>                                                              \
	struct VariantTypeCode<m_type> {                                         \
		static constexpr Variant::Type TYPE = Variant::m_code;               \
	};                                                                       \
	template <>                                                              \
	struct VariantPayloadStorage<m_type> {                                   \
		static constexpr VariantStorage STORAGE = VariantStorage::m_storage; \
	};                                                                       \
	template <>                                                              \
	struct VariantPayloadOf<Variant::m_code> {                               \
		typedef m_type Type;                                                 \
	};
VARIANT_TYPE_LIST(VARIANT_PAYLOAD_TRAITS)
#undef VARIANT_PAYLOAD_TRAITS

// The storage kind of each type code, for switches that treat a whole kind
// alike. Valid codes only.
inline constexpr VariantStorage variant_storage_table[Variant::VARIANT_MAX] = {
#define VARIANT_STORAGE_ITEM(m_code, m_name, m_type, m_storage) VariantStorage::m_storage,
    VARIANT_TYPE_LIST(VARIANT_STORAGE_ITEM)
#undef VARIANT_STORAGE_ITEM
};
_FORCE_INLINE_ constexpr bool variant_is_packed(Variant::Type p_type) {
	return variant_storage_table[p_type] == VariantStorage::PACKED;
}

template <typename T>
struct VariantPackedElement;
template <typename E>
struct VariantPackedElement<Vector<E>> {
	typedef E Type;
};

// Calls p_visitor.template operator()<T>() with the payload type T of
// p_type; nothing happens for a code out of range. Instantiate it in .cpp
// files: each call expands to one case per type.
template <typename F>
_FORCE_INLINE_ void variant_visit_type(Variant::Type p_type, F &&p_visitor) {
	switch (p_type) {
#define VARIANT_VISIT_CASE(m_code, m_name, m_type, m_storage) \
	case Variant::m_code:                                     \
		p_visitor.template operator()<m_type>();              \
		return;
		VARIANT_TYPE_LIST(VARIANT_VISIT_CASE)
#undef VARIANT_VISIT_CASE
	default:
		return;
	}
}

// Inline and shared payloads sit at the start of the payload bytes, pooled
// ones behind the block pointer, packed arrays in their holder. Objects are
// reached through get_obj().
template <typename T>
_FORCE_INLINE_ const T &VariantInternal::get(const Variant &p_variant) {
	constexpr VariantStorage storage = VariantPayloadStorage<T>::STORAGE;
	static_assert(storage != VariantStorage::OBJECT, "Objects are read through get_obj()");
	if constexpr (storage == VariantStorage::NONE) {
		static const T nil;
		return nil;
	} else if constexpr (storage == VariantStorage::POOLED) {
		return *static_cast<const T *>(p_variant._data._ptr);
	} else if constexpr (storage == VariantStorage::PACKED) {
		return p_variant._packed<typename VariantPackedElement<T>::Type>();
	} else {
		return *reinterpret_cast<const T *>(p_variant._data._mem);
	}
}

// --- Type codes and argument casting shared by the generated call forms -----
//
// Every generated operation (member access, indexed access, constructors,
// built-in methods) reads its arguments in three ways: converted from any
// Variant (general forms), read from a Variant that holds exactly the
// declared type (validated forms), or read raw (pointer forms). VariantArg<T>
// gives those three reads, the declared type code and the write of a result,
// for T being a Variant payload type or one of the narrowed component types
// (float and int32_t) that the math values store.

// The narrowed component types and a declared Variant argument travel as
// the Variant types they widen to.
template <>
struct VariantTypeCode<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
};
template <>
struct VariantTypeCode<int32_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
};
template <>
struct VariantTypeCode<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
};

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
	// An int rounds once, straight to 32 bits, not through a double.
	static _FORCE_INLINE_ float convert(const Variant &p_variant) {
		if (p_variant.get_type() == Variant::INT) {
			return float(VariantInternal::get<int64_t>(p_variant));
		}
		return float(double(p_variant));
	}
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
