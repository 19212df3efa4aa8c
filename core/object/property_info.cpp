#include "core/object/property_info.h"

#include "core/templates/hashfuncs.h"

static uint32_t hash_typed_slot(const PropertyInfo &p_info, uint32_t p_hash) {
	p_hash = hash_murmur3_one_32(uint32_t(p_info.type), p_hash);
	if (p_info.class_name != StringName()) {
		p_hash = hash_murmur3_one_32(p_info.class_name.hash(), p_hash);
	}
	return p_hash;
}

uint32_t MethodInfo::get_compatibility_hash() const {
	const bool has_return = return_val.type != Variant::NIL || (return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	uint32_t hash = hash_murmur3_one_32(has_return ? 1u : 0u, 0x07F07C65);
	hash = hash_murmur3_one_32(uint32_t(arguments.size()), hash);
	if (has_return) {
		hash = hash_typed_slot(return_val, hash);
	}
	for (const PropertyInfo &argument : arguments) {
		hash = hash_typed_slot(argument, hash);
	}
	hash = hash_murmur3_one_32(uint32_t(default_arguments.size()), hash);
	for (const Variant &value : default_arguments) {
		hash = hash_murmur3_one_32(value.recursive_hash(0), hash);
	}
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_CONST) ? 1u : 0u, hash);
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_VARARG) ? 1u : 0u, hash);
	return hash_fmix32(hash);
}
