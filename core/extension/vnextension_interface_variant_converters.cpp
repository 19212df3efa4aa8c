// Per-type converters between a library's typed values and Variants, and the
// getters of the value stored inside a Variant: one of each per type from
// bool to PackedVector4Array, made from the shared type list.

#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_interface_entries.h"

#include "core/variant/variant_internal.h"

template <typename T>
static void variant_from_type(void *r_variant, void *p_value) {
	memnew_placement(r_variant, Variant(*static_cast<const T *>(p_value)));
}

// Every conversion goes through the Variant's own conversion to T, so a
// library sees the same result as engine code converting the same value.
template <typename T>
static void type_from_variant(void *r_value, void *p_variant) {
	memnew_placement(r_value, T(static_cast<const Variant *>(p_variant)->operator T()));
}

// The object pointer as stored, whether or not the object still exists.
template <>
void type_from_variant<Object *>(void *r_value, void *p_variant) {
	const Variant &v = *static_cast<const Variant *>(p_variant);
	*static_cast<Object **>(r_value) = v.get_type() == Variant::OBJECT ? VariantInternal::get_obj(v).obj : nullptr;
}

template <typename T>
static void *variant_internal_getter(Variant *p_variant) {
	return &VariantInternal::get<T>(*p_variant);
}

template <>
void *variant_internal_getter<Object *>(Variant *p_variant) {
	return &VariantInternal::get_obj(*p_variant).obj;
}

// Nil has no value to convert: its slots are null and the lookups refuse it.
template <typename T>
constexpr VNExtensionVariantFromTypeConstructorFunc from_type_slot() {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return nullptr;
	} else {
		return &variant_from_type<T>;
	}
}
template <typename T>
constexpr VNExtensionTypeFromVariantConstructorFunc to_type_slot() {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return nullptr;
	} else {
		return &type_from_variant<T>;
	}
}
template <typename T>
constexpr VNExtensionVariantInternalGetter internal_getter_slot() {
	if constexpr (std::is_same_v<T, VariantNil>) {
		return nullptr;
	} else {
		return &variant_internal_getter<T>;
	}
}

static const VNExtensionVariantFromTypeConstructorFunc variant_from_type_table[Variant::VARIANT_MAX] = {
#define VNEXTENSION_FROM_TYPE(m_code, m_name, m_type, m_storage) from_type_slot<m_type>(),
    VARIANT_TYPE_LIST(VNEXTENSION_FROM_TYPE)
#undef VNEXTENSION_FROM_TYPE
};

static const VNExtensionTypeFromVariantConstructorFunc type_from_variant_table[Variant::VARIANT_MAX] = {
#define VNEXTENSION_TO_TYPE(m_code, m_name, m_type, m_storage) to_type_slot<m_type>(),
    VARIANT_TYPE_LIST(VNEXTENSION_TO_TYPE)
#undef VNEXTENSION_TO_TYPE
};

static const VNExtensionVariantInternalGetter internal_getter_table[Variant::VARIANT_MAX] = {
#define VNEXTENSION_INTERNAL_GETTER(m_code, m_name, m_type, m_storage) internal_getter_slot<m_type>(),
    VARIANT_TYPE_LIST(VNEXTENSION_INTERNAL_GETTER)
#undef VNEXTENSION_INTERNAL_GETTER
};

static bool is_convertible_type(int32_t p_type) {
	return p_type > Variant::NIL && p_type < Variant::VARIANT_MAX;
}

VNExtensionVariantFromTypeConstructorFunc vnextension_get_variant_from_type_constructor(int32_t p_type) {
	if (!is_convertible_type(p_type)) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return variant_from_type_table[p_type];
}

VNExtensionTypeFromVariantConstructorFunc vnextension_get_variant_to_type_constructor(int32_t p_type) {
	if (!is_convertible_type(p_type)) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return type_from_variant_table[p_type];
}

VNExtensionVariantInternalGetter vnextension_variant_get_ptr_internal_getter(int32_t p_type) {
	if (!is_convertible_type(p_type)) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant get internal pointer function with invalid type.");
	}
	return internal_getter_table[p_type];
}
