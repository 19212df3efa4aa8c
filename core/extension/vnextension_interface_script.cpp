// The script-instance entries of the function table and the engine script
// instance that forwards every operation to a library's callbacks.

#include "core/extension/vnextension_interface_script.h"

#include "core/extension/vnextension_interface_entries.h"
#include "core/object/script_language.h"
#include "core/variant/dictionary.h"

MethodInfo vnextension_method_info(const VNExtensionMethodInfoRecord &p_record) {
	MethodInfo info;
	if (p_record.name) {
		info.name = *p_record.name;
	}
	info.return_val = vnextension_property_info(p_record.return_value);
	info.flags = p_record.flags;
	info.id = p_record.id;
	for (uint32_t i = 0; i < p_record.argument_count; i++) {
		info.arguments.push_back(vnextension_property_info(p_record.arguments[i]));
	}
	for (uint32_t i = 0; i < p_record.default_argument_count; i++) {
		info.default_arguments.push_back(p_record.default_arguments[i]);
	}
	return info;
}

bool ScriptInstanceExtension::set(const StringName &p_name, const Variant &p_value) {
	return native_info->set_func && native_info->set_func(instance, &p_name, &p_value);
}

bool ScriptInstanceExtension::get(const StringName &p_name, Variant &r_ret) const {
	return native_info->get_func && native_info->get_func(instance, &p_name, &r_ret);
}

void ScriptInstanceExtension::get_property_list(List<PropertyInfo> *p_list) const {
	if (!native_info->get_property_list_func) {
		return;
	}
	uint32_t count = 0;
	const VNExtensionPropertyRecord *list = native_info->get_property_list_func(instance, &count);
	for (uint32_t i = 0; i < count; i++) {
		p_list->push_back(vnextension_property_info(list[i]));
	}
	// Given back even when empty: the library may have allocated it.
	if (native_info->free_property_list_func) {
		native_info->free_property_list_func(instance, list, count);
	} else if (deprecated_native_info && deprecated_native_info->free_property_list_func) {
		deprecated_native_info->free_property_list_func(instance, list);
	}
}

Variant::Type ScriptInstanceExtension::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (!native_info->get_property_type_func) {
		return Variant::NIL;
	}
	uint8_t valid = 0;
	const uint32_t type = native_info->get_property_type_func(instance, &p_name, &valid);
	if (r_is_valid) {
		*r_is_valid = valid != 0;
	}
	return Variant::Type(type);
}

void ScriptInstanceExtension::validate_property(PropertyInfo &p_property) const {
	if (!native_info->validate_property_func) {
		return;
	}
	const StringName name = p_property.name;
	VNExtensionPropertyRecord record = {uint32_t(p_property.type), &name, &p_property.class_name, uint32_t(p_property.hint), &p_property.hint_string, p_property.usage};
	if (!native_info->validate_property_func(instance, &record)) {
		return;
	}
	// The library may point the record's names at values of its own.
	p_property.type = Variant::Type(record.type);
	p_property.name = record.name ? String(*record.name) : String();
	p_property.class_name = record.class_name ? *record.class_name : StringName();
	p_property.hint = PropertyHint(record.hint);
	p_property.hint_string = record.hint_string ? *record.hint_string : String();
	p_property.usage = record.usage;
}

bool ScriptInstanceExtension::property_can_revert(const StringName &p_name) const {
	return native_info->property_can_revert_func && native_info->property_can_revert_func(instance, &p_name);
}

bool ScriptInstanceExtension::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	return native_info->property_get_revert_func && native_info->property_get_revert_func(instance, &p_name, &r_ret);
}

Object *ScriptInstanceExtension::get_owner() {
	return native_info->get_owner_func ? native_info->get_owner_func(instance) : nullptr;
}

static void vnextension_script_instance_add_property_state(const StringName *p_name, const Variant *p_value, void *p_userdata) {
	static_cast<List<std::pair<StringName, Variant>> *>(p_userdata)->push_back(std::make_pair(*p_name, *p_value));
}

void ScriptInstanceExtension::get_property_state(List<std::pair<StringName, Variant>> &r_state) {
	if (native_info->get_property_state_func) {
		native_info->get_property_state_func(instance, &vnextension_script_instance_add_property_state, &r_state);
	} else {
		ScriptInstance::get_property_state(r_state);
	}
}

void ScriptInstanceExtension::get_method_list(List<MethodInfo> *p_list) const {
	if (!native_info->get_method_list_func) {
		return;
	}
	uint32_t count = 0;
	const VNExtensionMethodInfoRecord *list = native_info->get_method_list_func(instance, &count);
	for (uint32_t i = 0; i < count; i++) {
		p_list->push_back(vnextension_method_info(list[i]));
	}
	if (native_info->free_method_list_func) {
		native_info->free_method_list_func(instance, list, count);
	} else if (deprecated_native_info && deprecated_native_info->free_method_list_func) {
		deprecated_native_info->free_method_list_func(instance, list);
	}
}

bool ScriptInstanceExtension::has_method(const StringName &p_method) const {
	return native_info->has_method_func && native_info->has_method_func(instance, &p_method);
}

int ScriptInstanceExtension::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (!native_info->get_method_argument_count_func) {
		// Without the library's answer, the script and then its base scripts
		// give the count, as they would for any other instance.
		bool valid = false;
		int count = 0;
		for (Ref<Script> script = get_script(); script.is_valid() && !valid; script = script->get_base_script()) {
			count = script->get_script_method_argument_count(p_method, &valid);
		}
		if (r_is_valid) {
			*r_is_valid = valid;
		}
		return valid ? count : 0;
	}
	uint8_t valid = 0;
	const int64_t count = native_info->get_method_argument_count_func(instance, &p_method, &valid);
	if (r_is_valid) {
		*r_is_valid = valid != 0;
	}
	return int(count);
}

Variant ScriptInstanceExtension::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	if (native_info->call_func) {
		VNExtensionCallError error = {Callable::CallError::CALL_OK, 0, 0};
		native_info->call_func(instance, &p_method, p_args, p_argcount, &ret, &error);
		r_error.error = Callable::CallError::Error(error.error);
		r_error.argument = error.argument;
		r_error.expected = error.expected;
	}
	return ret;
}

void ScriptInstanceExtension::notification(int p_notification, bool p_reversed) {
	if (native_info->notification_func) {
		native_info->notification_func(instance, p_notification, p_reversed);
	} else if (deprecated_native_info && deprecated_native_info->notification_func) {
		deprecated_native_info->notification_func(instance, p_notification);
	}
}

String ScriptInstanceExtension::to_string(bool *r_valid) {
	String text;
	uint8_t valid = 0;
	if (native_info->to_string_func) {
		native_info->to_string_func(instance, &valid, &text);
	}
	if (r_valid) {
		*r_valid = valid != 0;
	}
	return text;
}

void ScriptInstanceExtension::refcount_incremented() {
	if (native_info->refcount_incremented_func) {
		native_info->refcount_incremented_func(instance);
	}
}

bool ScriptInstanceExtension::refcount_decremented() {
	return native_info->refcount_decremented_func && native_info->refcount_decremented_func(instance);
}

Ref<Script> ScriptInstanceExtension::get_script() const {
	if (!native_info->get_script_func) {
		return Ref<Script>();
	}
	return Ref<Script>(Object::cast_to<Script>(native_info->get_script_func(instance)));
}

bool ScriptInstanceExtension::is_placeholder() const {
	return native_info->is_placeholder_func && native_info->is_placeholder_func(instance);
}

void ScriptInstanceExtension::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (!native_info->set_fallback_func) {
		return;
	}
	const bool valid = native_info->set_fallback_func(instance, &p_name, &p_value);
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant ScriptInstanceExtension::property_get_fallback(const StringName &p_name, bool *r_valid) {
	Variant ret;
	if (!native_info->get_fallback_func) {
		return ret;
	}
	const bool valid = native_info->get_fallback_func(instance, &p_name, &ret);
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}

ScriptLanguage *ScriptInstanceExtension::get_language() {
	return native_info->get_language_func ? static_cast<ScriptLanguage *>(native_info->get_language_func(instance)) : nullptr;
}

ScriptInstanceExtension::~ScriptInstanceExtension() {
	if (native_info->free_func) {
		native_info->free_func(instance);
	}
	if (free_native_info) {
		memdelete(const_cast<VNExtensionScriptInstanceRecord3 *>(native_info));
	}
	if (deprecated_native_info) {
		memdelete(deprecated_native_info);
	}
}

// --- Entries ---------------------------------------------------------------------------

static ScriptInstanceExtension *vnextension_new_script_instance(const VNExtensionScriptInstanceRecord3 *p_info, bool p_owned, VNExtensionScriptInstanceLegacyCallbacks *p_legacy, VNExtensionScriptInstanceDataPtr p_data) {
	ScriptInstanceExtension *script_instance = memnew(ScriptInstanceExtension);
	script_instance->native_info = p_info;
	script_instance->free_native_info = p_owned;
	script_instance->deprecated_native_info = p_legacy;
	script_instance->instance = p_data;
	return script_instance;
}

// The callbacks versions 1 and 2 share with the newest table.
template <typename T>
static VNExtensionScriptInstanceRecord3 *vnextension_widen_script_record(const T *p_info) {
	VNExtensionScriptInstanceRecord3 *info = memnew(VNExtensionScriptInstanceRecord3);
	*info = {};
	info->set_func = p_info->set_func;
	info->get_func = p_info->get_func;
	info->get_property_list_func = p_info->get_property_list_func;
	info->property_can_revert_func = p_info->property_can_revert_func;
	info->property_get_revert_func = p_info->property_get_revert_func;
	info->get_owner_func = p_info->get_owner_func;
	info->get_property_state_func = p_info->get_property_state_func;
	info->get_method_list_func = p_info->get_method_list_func;
	info->get_property_type_func = p_info->get_property_type_func;
	info->has_method_func = p_info->has_method_func;
	info->call_func = p_info->call_func;
	info->to_string_func = p_info->to_string_func;
	info->refcount_incremented_func = p_info->refcount_incremented_func;
	info->refcount_decremented_func = p_info->refcount_decremented_func;
	info->get_script_func = p_info->get_script_func;
	info->is_placeholder_func = p_info->is_placeholder_func;
	info->set_fallback_func = p_info->set_fallback_func;
	info->get_fallback_func = p_info->get_fallback_func;
	info->get_language_func = p_info->get_language_func;
	info->free_func = p_info->free_func;
	return info;
}

ScriptInstance *vnextension_script_instance_create(const VNExtensionScriptInstanceRecord *p_info, VNExtensionScriptInstanceDataPtr p_data) {
	VNExtensionScriptInstanceLegacyCallbacks *legacy = memnew(VNExtensionScriptInstanceLegacyCallbacks);
	legacy->notification_func = p_info->notification_func;
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return vnextension_new_script_instance(vnextension_widen_script_record(p_info), true, legacy, p_data);
}

ScriptInstance *vnextension_script_instance_create2(const VNExtensionScriptInstanceRecord2 *p_info, VNExtensionScriptInstanceDataPtr p_data) {
	VNExtensionScriptInstanceRecord3 *info = vnextension_widen_script_record(p_info);
	// The class category and property validation of this table are never
	// called.
	info->notification_func = p_info->notification_func;
	VNExtensionScriptInstanceLegacyCallbacks *legacy = memnew(VNExtensionScriptInstanceLegacyCallbacks);
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return vnextension_new_script_instance(info, true, legacy, p_data);
}

ScriptInstance *vnextension_script_instance_create3(const VNExtensionScriptInstanceRecord3 *p_info, VNExtensionScriptInstanceDataPtr p_data) {
	return vnextension_new_script_instance(p_info, false, nullptr, p_data);
}

ScriptInstance *vnextension_placeholder_script_instance_create(Object *p_language, Object *p_script, Object *p_owner) {
	return memnew(PlaceHolderScriptInstance(Object::cast_to<ScriptLanguage>(p_language), Ref<Script>(Object::cast_to<Script>(p_script)), p_owner));
}

void vnextension_placeholder_script_instance_update(ScriptInstance *p_placeholder, const Array *p_properties, const Dictionary *p_values) {
	PlaceHolderScriptInstance *placeholder = dynamic_cast<PlaceHolderScriptInstance *>(p_placeholder);
	ERR_FAIL_NULL_MSG(placeholder, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");

	List<PropertyInfo> properties;
	for (int i = 0; i < p_properties->size(); i++) {
		const Variant &element = (*p_properties)[i];
		properties.push_back(PropertyInfo::from_dict(element.get_type() == Variant::DICTIONARY ? Dictionary(element) : Dictionary()));
	}
	HashMap<StringName, Variant> values;
	for (const KeyValue<Variant, Variant> &E : *p_values) {
		StringName name;
		if (E.key.get_type() == Variant::STRING_NAME) {
			name = E.key;
		} else if (E.key.get_type() == Variant::STRING) {
			name = StringName(String(E.key));
		}
		values[name] = E.value;
	}
	placeholder->update(properties, values);
}

VNExtensionScriptInstanceDataPtr vnextension_object_get_script_instance(const Object *p_object, Object *p_language) {
	if (p_object == nullptr || p_language == nullptr) {
		return nullptr;
	}
	ScriptInstance *script_instance = p_object->get_script_instance();
	if (script_instance == nullptr || static_cast<Object *>(script_instance->get_language()) != p_language) {
		return nullptr;
	}
	// Every instance of the caller's own language is one of its extension
	// instances.
	return static_cast<ScriptInstanceExtension *>(script_instance)->instance;
}

void vnextension_object_set_script_instance(Object *p_object, ScriptInstance *p_script_instance) {
	ERR_FAIL_NULL(p_object);
	p_object->set_script_instance(p_script_instance);
}
