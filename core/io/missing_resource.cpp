#include "core/io/missing_resource.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"

bool MissingResource::_set(const StringName &p_name, const Variant &p_value) {
	if (!recording_properties && !stored_properties.has(p_name)) {
		return false;
	}
	stored_properties[p_name] = p_value;
	return true;
}

bool MissingResource::_get(const StringName &p_name, Variant &r_ret) const {
	const Variant *value = stored_properties.getptr(p_name);
	if (!value) {
		return false;
	}
	r_ret = *value;
	return true;
}

void MissingResource::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::NIL, "MissingResource", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_CATEGORY));
	for (const KeyValue<StringName, Variant> &E : stored_properties) {
		p_list->push_back(PropertyInfo(E.value.get_type(), E.key, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR));
	}
}

void MissingResource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_original_class", "name"), &MissingResource::set_original_class);
	ClassDB::bind_method(D_METHOD("get_original_class"), &MissingResource::get_original_class);
	ClassDB::bind_method(D_METHOD("set_recording_properties", "enable"), &MissingResource::set_recording_properties);
	ClassDB::bind_method(D_METHOD("is_recording_properties"), &MissingResource::is_recording_properties);

	const StringName class_name = get_class_static();
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE), "set_original_class", "get_original_class");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE), "set_recording_properties", "is_recording_properties");
}
