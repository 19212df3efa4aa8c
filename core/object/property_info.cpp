#include "core/object/property_info.h"

#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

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

static Array _dictionary_array() {
	Array array;
	array.set_typed(Variant::DICTIONARY, StringName(), Variant());
	return array;
}

template <typename T>
static Array _convert_list(const List<T> &p_list) {
	Array array = _dictionary_array();
	for (const T &info : p_list) {
		array.push_back(Dictionary(info));
	}
	return array;
}

PropertyInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["class_name"] = class_name;
	d["type"] = int(type);
	d["hint"] = int(hint);
	d["hint_string"] = hint_string;
	d["usage"] = int64_t(usage);
	return d;
}

PropertyInfo PropertyInfo::from_dict(const Dictionary &p_dict) {
	PropertyInfo info;
	if (const Variant *value = p_dict.getptr("type")) {
		info.type = Variant::Type(int(*value));
	}
	if (const Variant *value = p_dict.getptr("name")) {
		info.name = *value;
	}
	if (const Variant *value = p_dict.getptr("class_name")) {
		info.class_name = *value;
	}
	if (const Variant *value = p_dict.getptr("hint")) {
		info.hint = PropertyHint(int(*value));
	}
	if (const Variant *value = p_dict.getptr("hint_string")) {
		info.hint_string = *value;
	}
	if (const Variant *value = p_dict.getptr("usage")) {
		info.usage = uint32_t(int64_t(*value));
	}
	return info;
}

MethodInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	Array args = _dictionary_array();
	for (const PropertyInfo &argument : arguments) {
		args.push_back(Dictionary(argument));
	}
	d["args"] = args;
	Array defaults;
	for (const Variant &value : default_arguments) {
		defaults.push_back(value);
	}
	d["default_args"] = defaults;
	d["flags"] = int64_t(flags);
	d["id"] = id;
	d["return"] = Dictionary(return_val);
	return d;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
	MethodInfo info;
	if (const Variant *value = p_dict.getptr("name")) {
		info.name = *value;
	}
	if (const Variant *value = p_dict.getptr("args")) {
		const Array args = *value;
		for (int i = 0; i < args.size(); i++) {
			info.arguments.push_back(PropertyInfo::from_dict(args[i]));
		}
	}
	if (const Variant *value = p_dict.getptr("default_args")) {
		const Array defaults = *value;
		for (int i = 0; i < defaults.size(); i++) {
			info.default_arguments.push_back(defaults[i]);
		}
	}
	if (const Variant *value = p_dict.getptr("return")) {
		info.return_val = PropertyInfo::from_dict(*value);
	}
	if (const Variant *value = p_dict.getptr("flags")) {
		info.flags = uint32_t(int64_t(*value));
	}
	return info;
}

Array convert_property_list(const List<PropertyInfo> &p_list) {
	return _convert_list(p_list);
}

Array convert_method_list(const List<MethodInfo> &p_list) {
	return _convert_list(p_list);
}
