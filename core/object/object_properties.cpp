// Object's properties by name, nested access, property lists and metadata.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/object/script_instance.h"
#include "core/string/vformat.h"
#include "core/templates/list.h"

static const char *const METADATA_PREFIX = "metadata/";

// --- Reading and writing ---------------------------------------------------------

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	bool taken = true;
	if (script_instance && script_instance->set(p_name, p_value)) {
		// Taken by the script.
	} else if (_extension && _extension->set && _extension->set(_extension_instance, &p_name, &p_value)) {
		// Taken by the extension class.
	} else if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		// The registered setter reported its own validity.
		return;
	} else if (p_name == SNAME("script")) {
		set_script(p_value);
	} else if (Variant **entry = metadata_properties.getptr(p_name)) {
		// Nil is stored like any value: the entry stays.
		**entry = p_value;
	} else if (String(p_name).begins_with(METADATA_PREFIX)) {
		set_meta(StringName(String(p_name).trim_prefix(METADATA_PREFIX)), p_value);
	} else {
		taken = _set_in_chain(p_name, p_value);
	}
	if (r_valid) {
		*r_valid = taken;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant value;
	bool found = true;
	if (script_instance && script_instance->get(p_name, value)) {
		// Answered by the script.
	} else if (_extension && _extension->get && _extension->get(_extension_instance, &p_name, &value)) {
		// Answered by the extension class.
	} else if (ClassDB::get_property(const_cast<Object *>(this), p_name, value)) {
		// Answered by a registered member.
	} else if (p_name == SNAME("script")) {
		value = get_script();
	} else if (Variant *const *entry = metadata_properties.getptr(p_name)) {
		value = **entry;
	} else {
		found = _get_in_chain(p_name, value);
		if (!found) {
			value = Variant();
		}
	}
	if (r_valid) {
		*r_valid = found;
	}
	return value;
}

Variant Object::get_by_key(const Variant &p_key, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		return Variant();
	}
	return get(p_key.operator StringName(), r_valid);
}

void Object::set_by_key(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		return;
	}
	set(p_key.operator StringName(), p_value, r_valid);
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	bool valid = false;
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}

	// The nested values are copies: each level is written back into the one
	// holding it, and the outermost through set.
	Vector<Variant> value_stack;
	value_stack.push_back(get(p_names[0], &valid));
	if (valid) {
		for (int64_t i = 1; i < p_names.size() - 1; i++) {
			value_stack.push_back(value_stack[value_stack.size() - 1].get_named(p_names[i], valid));
			if (!valid) {
				break;
			}
		}
	}
	if (valid) {
		value_stack.push_back(p_value);
		for (int64_t i = p_names.size() - 1; i >= 1; i--) {
			const int64_t top = value_stack.size() - 1;
			value_stack.write[top - 1].set_named(p_names[i], value_stack[top], valid);
			value_stack.resize(top);
			if (!valid) {
				break;
			}
		}
	}
	if (valid) {
		set(p_names[0], value_stack[value_stack.size() - 1], &valid);
		value_stack.resize(value_stack.size() - 1);
		ERR_FAIL_COND(!value_stack.is_empty());
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	bool valid = false;
	Variant current = get(p_names[0], &valid);
	// A failed first read does not stop the walk: the member step on Nil
	// decides.
	for (int64_t i = 1; i < p_names.size(); i++) {
		current = current.get_named(p_names[i], valid);
		if (!valid) {
			break;
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

// --- Property lists ----------------------------------------------------------------------

void Object::_add_class_property_list(const VNType *p_type, List<PropertyInfo> *p_list) const {
	const String name = p_type->name;
	p_list->push_back(PropertyInfo(Variant::NIL, name, PROPERTY_HINT_NONE, name, PROPERTY_USAGE_CATEGORY));
	ClassDB::get_property_list(p_type->name, p_list, true, this);
}

static PropertyInfo property_from_extension(const ExtensionPropertyInfo &p_info) {
	PropertyInfo info;
	info.type = Variant::Type(p_info.type);
	info.name = p_info.name ? String(*p_info.name) : String();
	info.class_name = p_info.class_name ? *p_info.class_name : StringName();
	info.hint = PropertyHint(p_info.hint);
	info.hint_string = p_info.hint_string ? *p_info.hint_string : String();
	info.usage = p_info.usage;
	return info;
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}

	for (const ExtensionClassRecord *record = _extension; record; record = record->parent) {
		const String class_name = record->class_name;
		p_list->push_back(PropertyInfo(Variant::NIL, class_name, PROPERTY_HINT_NONE, class_name, PROPERTY_USAGE_CATEGORY));
		ClassDB::get_property_list(record->class_name, p_list, true, this);
		if (record->get_property_list) {
			uint32_t count = 0;
			const ExtensionPropertyInfo *list = record->get_property_list(_extension_instance, &count);
			for (uint32_t i = 0; i < count; i++) {
				p_list->push_back(property_from_extension(list[i]));
			}
			if (record->free_property_list2) {
				record->free_property_list2(_extension_instance, list, count);
			} else if (record->free_property_list) {
				record->free_property_list(_extension_instance, list);
			}
		}
	}

	_get_property_list_in_chain(p_list, p_reversed);

	if (!is_class("Script")) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	}
	if (!p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &E : metadata) {
		PropertyInfo info(E.value.get_type(), METADATA_PREFIX + String(E.key));
		if (E.value.get_type() == Variant::OBJECT) {
			const Object *object = E.value.get_validated_object();
			const bool is_script = object && object->has_ancestry(SCRIPT);
			info.hint = PROPERTY_HINT_RESOURCE_TYPE;
			info.hint_string = is_script ? "Script" : "Resource";
			if (is_script) {
				info.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			}
		}
		p_list->push_back(info);
	}
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property_in_chain(p_property);
	if (_extension && _extension->validate_property) {
		StringName name = p_property.name;
		StringName class_name = p_property.class_name;
		String hint_string = p_property.hint_string;
		ExtensionPropertyInfo info;
		info.type = uint32_t(p_property.type);
		info.name = &name;
		info.class_name = &class_name;
		info.hint = uint32_t(p_property.hint);
		info.hint_string = &hint_string;
		info.usage = p_property.usage;
		if (_extension->validate_property(_extension_instance, &info)) {
			p_property = property_from_extension(info);
		}
	}
	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (_extension && _extension->property_can_revert && _extension->property_can_revert(_extension_instance, &p_name)) {
		return true;
	}
	return _property_can_revert_in_chain(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant value;
	if (script_instance && script_instance->property_get_revert(p_name, value)) {
		return value;
	}
	if (_extension && _extension->property_get_revert && _extension->property_get_revert(_extension_instance, &p_name, &value)) {
		return value;
	}
	if (_property_get_revert_in_chain(p_name, value)) {
		return value;
	}
	return Variant();
}

void Object::notify_property_list_changed() {
	emit_signal(SNAME("property_list_changed"));
}

// --- Metadata ------------------------------------------------------------------------------

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (!metadata.has(p_name)) {
			return;
		}
		metadata.erase(p_name);
		metadata_properties.erase(StringName(METADATA_PREFIX + String(p_name)));
		if (!String(p_name).begins_with("_")) {
			notify_property_list_changed();
		}
		return;
	}

	if (Variant *value = metadata.getptr(p_name)) {
		*value = p_value;
		return;
	}
	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), vformat("Invalid metadata identifier: '%s'.", p_name));
	Variant *value = &metadata.insert(p_name, p_value)->value;
	metadata_properties[StringName(METADATA_PREFIX + String(p_name))] = value;
	if (!String(p_name).begins_with("_")) {
		notify_property_list_changed();
	}
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	if (const Variant *value = metadata.getptr(p_name)) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("The object does not have any 'meta' values with the key '%s'.", p_name));
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &E : metadata) {
		p_list->push_back(E.key);
	}
}

void Object::merge_meta_from(const Object *p_src) {
	ERR_FAIL_NULL(p_src);
	List<StringName> names;
	p_src->get_meta_list(&names);
	for (const StringName &name : names) {
		set_meta(name, p_src->get_meta(name));
	}
}
