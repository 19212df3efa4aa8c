#include "core/object/indexed_property_helper.h"

#include "core/templates/local_vector.h"

namespace {

// Every registered base helper, for the cleanup at shutdown.
LocalVector<IndexedPropertyHelper *> *base_helpers = nullptr;

} // namespace

void IndexedPropertyHelper::_register_property(const PropertyInfo &p_info, const Variant &p_default, MethodBind *p_setter, MethodBind *p_getter) {
	Property property;
	property.info = p_info;
	property.default_value = p_default;
	property.setter = p_setter;
	property.getter = p_getter;
	property_list[p_info.name] = property;
}

void IndexedPropertyHelper::register_base_helper(IndexedPropertyHelper *p_base) {
	if (!base_helpers) {
		base_helpers = memnew(LocalVector<IndexedPropertyHelper *>);
	}
	base_helpers->push_back(p_base);
}

void IndexedPropertyHelper::clear_base_helpers() {
	if (!base_helpers) {
		return;
	}
	for (IndexedPropertyHelper *helper : *base_helpers) {
		if (helper->property_list.is_empty()) {
			continue;
		}
		memdelete(helper->array_length_getter);
		helper->array_length_getter = nullptr;
		for (KeyValue<String, Property> &entry : helper->property_list) {
			if (entry.value.setter) {
				memdelete(entry.value.setter);
				memdelete(entry.value.getter);
			}
		}
		helper->property_list.clear();
	}
	memdelete(base_helpers);
	base_helpers = nullptr;
}

void IndexedPropertyHelper::setup_for_instance(const IndexedPropertyHelper &p_base, Object *p_object) {
	prefix = p_base.prefix;
	array_length_getter = p_base.array_length_getter;
	property_list = p_base.property_list;
	object = p_object;
}

bool IndexedPropertyHelper::_parse_path(const String &p_path, int64_t &r_index, String &r_name) const {
	const int slash = p_path.rfind_char('/');
	if (slash < 0) {
		return false;
	}
	const String item = p_path.substr(0, slash);
	if (!item.begins_with(prefix)) {
		return false;
	}
	const String digits = item.substr(prefix.length());
	if (!digits.is_valid_int()) {
		return false;
	}
	r_index = digits.to_int();
	r_name = p_path.substr(slash + 1);
	return true;
}

int64_t IndexedPropertyHelper::_get_array_length() const {
	Callable::CallError ce;
	return array_length_getter->call(object, nullptr, 0, ce);
}

const IndexedPropertyHelper::Property *IndexedPropertyHelper::_find_property(const String &p_path, int64_t &r_index, bool p_any_index) const {
	String name;
	if (!_parse_path(p_path, r_index, name) || r_index < 0) {
		return nullptr;
	}
	if (!p_any_index && r_index >= _get_array_length()) {
		return nullptr;
	}
	return property_list.getptr(name);
}

Variant IndexedPropertyHelper::_call_getter(const Property &p_property, int64_t p_index) const {
	if (p_property.getter) {
		const Variant index = p_index;
		const Variant *args[] = { &index };
		Callable::CallError ce;
		return p_property.getter->call(object, args, 1, ce);
	}
	return object->get(StringName(prefix + String::itos(p_index) + "/" + p_property.info.name));
}

bool IndexedPropertyHelper::is_property_valid(const String &p_path, int64_t *r_index) const {
	int64_t index = 0;
	String name;
	if (!_parse_path(p_path, index, name)) {
		return false;
	}
	if (r_index) {
		*r_index = index;
	}
	return property_list.has(name);
}

void IndexedPropertyHelper::get_property_list(List<PropertyInfo> *r_list) const {
	if (property_list.is_empty()) {
		return;
	}
	const int64_t count = _get_array_length();
	for (int64_t i = 0; i < count; i++) {
		for (const KeyValue<String, Property> &entry : property_list) {
			PropertyInfo info = entry.value.info;
			if (!(info.usage & PROPERTY_USAGE_STORE_IF_NULL) && _call_getter(entry.value, i).hash_compare(entry.value.default_value)) {
				info.usage &= ~PROPERTY_USAGE_STORAGE;
			}
			info.name = prefix + String::itos(i) + "/" + entry.key;
			r_list->push_back(info);
		}
	}
}

bool IndexedPropertyHelper::property_get_value(const String &p_path, Variant &r_value) const {
	int64_t index = 0;
	const Property *property = _find_property(p_path, index, false);
	if (!property) {
		return false;
	}
	r_value = _call_getter(*property, index);
	return true;
}

bool IndexedPropertyHelper::property_set_value(const String &p_path, const Variant &p_value) const {
	int64_t index = 0;
	const Property *property = _find_property(p_path, index, skip_range_check_on_set);
	if (!property || !property->setter) {
		return false;
	}
	const Variant index_value = index;
	const Variant *args[] = { &index_value, &p_value };
	Callable::CallError ce;
	property->setter->call(object, args, 2, ce);
	return true;
}

bool IndexedPropertyHelper::property_get_revert(const String &p_path, Variant &r_value) const {
	int64_t index = 0;
	const Property *property = _find_property(p_path, index, false);
	if (!property) {
		return false;
	}
	r_value = property->default_value;
	return true;
}
