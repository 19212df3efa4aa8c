// ClassDB: integer constants and enums, signals and properties of classes,
// and property access on objects through the registered accessors.

#include "core/object/class_db.h"

#include "core/object/class_db_state.h"
#include "core/string/vformat.h"

// --- Constants and enums ------------------------------------------------------------

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL(type);
	if (type->constant_map.has(p_name)) {
		ERR_FAIL();
	}
	type->constant_map[p_name] = p_constant;

	String enum_name = p_enum;
	if (enum_name.is_empty()) {
		return;
	}
	if (enum_name.contains(".")) {
		enum_name = enum_name.get_slicec('.', 1);
	}
	const StringName key = StringName(enum_name);
	EnumInfo *constants_list = type->enum_map.getptr(key);
	if (constants_list) {
		constants_list->constants.push_back(p_name);
		constants_list->is_bitfield = p_is_bitfield;
	} else {
		EnumInfo new_list;
		new_list.is_bitfield = p_is_bitfield;
		new_list.constants.push_back(p_name);
		type->enum_map[key] = new_list;
	}
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		for (const KeyValue<StringName, int64_t> &E : type->constant_map) {
			p_constants->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		if (type->constant_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *r_success) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		const int64_t *constant = type->constant_map.getptr(p_name);
		if (constant) {
			if (r_success) {
				*r_success = true;
			}
			return *constant;
		}
	}
	if (r_success) {
		*r_success = false;
	}
	return 0;
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		for (const KeyValue<StringName, EnumInfo> &E : type->enum_map) {
			for (const StringName &name : E.value.constants) {
				if (name == p_name) {
					return E.key;
				}
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		for (const KeyValue<StringName, EnumInfo> &E : type->enum_map) {
			p_enums->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		const EnumInfo *constants = type->enum_map.getptr(p_enum);
		if (constants) {
			for (const StringName &name : constants->constants) {
				p_constants->push_back(name);
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		if (type->enum_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		const EnumInfo *info = type->enum_map.getptr(p_name);
		if (info && info->is_bitfield) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

// --- Signals -----------------------------------------------------------------------------

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL(type);
	type->signal_map[StringName(p_signal.name)] = p_signal;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL(type);
	for (; type; type = type->inherits_ptr) {
		for (const KeyValue<StringName, MethodInfo> &E : type->signal_map) {
			p_signals->push_back(E.value);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		if (type->signal_map.has(p_signal)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		const MethodInfo *signal = type->signal_map.getptr(p_signal);
		if (signal) {
			if (r_signal) {
				*r_signal = *signal;
			}
			return true;
		}
	}
	return false;
}

// --- Property registration --------------------------------------------------------------

static String group_hint(const String &p_prefix, int p_indent_depth) {
	return p_indent_depth > 0 ? vformat("%s,%d", p_prefix, p_indent_depth) : p_prefix;
}

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, group_hint(p_prefix, p_indent_depth), PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, group_hint(p_prefix, p_indent_depth), PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, p_array_element_prefix));
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, String(), p_count_usage | PROPERTY_USAGE_ARRAY, vformat("%s,%s", p_label, p_array_element_prefix)), p_count_setter, p_count_getter);
}

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = _class_info(p_class);
	ERR_FAIL_NULL(type);

	MethodBind *mb_set = p_setter != StringName() ? get_method(p_class, p_setter) : nullptr;
	MethodBind *mb_get = p_getter != StringName() ? get_method(p_class, p_getter) : nullptr;

	const StringName name = StringName(p_pinfo.name);
	type->property_list.push_back(p_pinfo);
	type->property_map[name] = p_pinfo;

	PropertySetGet psg;
	psg.index = p_index;
	psg.setter = p_setter;
	psg.getter = p_getter;
	psg.setter_bind = mb_set;
	psg.getter_bind = mb_get;
	psg.type = p_pinfo.type;
	type->property_setget[name] = psg;
}

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	Lock lock(Lock::WRITE);
	class_db_state().default_values[p_class][p_name] = p_default;
}

Variant ClassDB::get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	Lock lock(Lock::READ);
	const HashMap<StringName, Variant> *defaults = class_db_state().default_values.getptr(p_class);
	const Variant *value = defaults ? defaults->getptr(p_property) : nullptr;
	if (r_valid) {
		*r_valid = value != nullptr;
	}
	return value ? *value : Variant();
}

// --- Property queries --------------------------------------------------------------------

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		for (const PropertyInfo &entry : type->property_list) {
			PropertyInfo info = entry;
			if (p_validator) {
				p_validator->validate_property(info);
			}
			p_list->push_back(info);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::READ);
	for (const ClassInfo *type = _class_info(p_class); type; type = type->inherits_ptr) {
		const PropertyInfo *found = type->property_map.getptr(p_property);
		if (found) {
			PropertyInfo info = *found;
			if (p_validator) {
				p_validator->validate_property(info);
			}
			if (r_info) {
				*r_info = info;
			}
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

// Registration happens before objects use the tables, so the plain readers
// below go without the lock.
static const ClassDB::PropertySetGet *find_setget(const ClassDB::ClassInfo *p_type, const StringName &p_property, bool p_no_inheritance) {
	for (const ClassDB::ClassInfo *type = p_type; type; type = type->inherits_ptr) {
		const ClassDB::PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg) {
			return psg;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return nullptr;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	return find_setget(_class_info(p_class), p_property, p_no_inheritance) != nullptr;
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	const PropertySetGet *psg = find_setget(_class_info(p_class), p_property, false);
	return psg ? psg->setter : StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	const PropertySetGet *psg = find_setget(_class_info(p_class), p_property, false);
	return psg ? psg->getter : StringName();
}

// --- Property access on objects ----------------------------------------------------------

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);
	const PropertySetGet *psg = find_setget(_class_info(p_object->get_class_name()), p_property, false);
	if (psg == nullptr) {
		return false;
	}
	if (psg->setter == StringName()) {
		if (r_valid) {
			*r_valid = false;
		}
		return true;
	}

	const Variant index = psg->index;
	const Variant *args[2] = { &index, &p_value };
	const Variant **argptr = psg->index >= 0 ? args : args + 1;
	const int argcount = psg->index >= 0 ? 2 : 1;
	Callable::CallError ce;
	if (psg->setter_bind) {
		psg->setter_bind->call(p_object, argptr, argcount, ce);
	} else {
		p_object->callp(psg->setter, argptr, argcount, ce);
	}
	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);
	for (const ClassInfo *type = _class_info(p_object->get_class_name()); type; type = type->inherits_ptr) {
		const PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg) {
			if (psg->getter == StringName()) {
				return true;
			}
			Callable::CallError ce;
			if (psg->index >= 0) {
				const Variant index = psg->index;
				const Variant *args[1] = { &index };
				const Variant value = p_object->callp(psg->getter, args, 1, ce);
				r_value = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			} else if (psg->getter_bind) {
				r_value = psg->getter_bind->call(p_object, nullptr, 0, ce);
			} else {
				const Variant value = p_object->callp(psg->getter, nullptr, 0, ce);
				r_value = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			}
			return true;
		}
		const int64_t *constant = type->constant_map.getptr(p_property);
		if (constant) {
			r_value = *constant;
			return true;
		}
		if (type->method_map.has(p_property)) {
			r_value = Callable(p_object, p_property);
			return true;
		}
		if (type->signal_map.has(p_property)) {
			r_value = Signal(p_object, p_property);
			return true;
		}
	}
	if (p_property == SNAME("free")) {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}
