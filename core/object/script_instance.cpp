#include "core/object/script_instance.h"

#include "core/object/script_language.h"

Variant::Type ScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	VN_UNUSED(p_name);
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return Variant::NIL;
}

bool ScriptInstance::property_can_revert(const StringName &p_name) const {
	VN_UNUSED(p_name);
	return false;
}

bool ScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	VN_UNUSED(p_name);
	VN_UNUSED(r_ret);
	return false;
}

void ScriptInstance::get_property_state(List<std::pair<StringName, Variant>> &r_state) {
	List<PropertyInfo> list;
	get_property_list(&list);
	for (const PropertyInfo &E : list) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		std::pair<StringName, Variant> entry(E.name, Variant());
		if (get(entry.first, entry.second)) {
			r_state.push_back(entry);
		}
	}
}

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	VN_UNUSED(p_method);
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

String ScriptInstance::to_string(bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	return String();
}

void ScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	VN_UNUSED(p_name);
	VN_UNUSED(p_value);
	if (r_valid) {
		*r_valid = false;
	}
}

Variant ScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	VN_UNUSED(p_name);
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

Variant ScriptInstance::get_rpc_config() const {
	const Ref<Script> script = get_script();
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

// --- PlaceHolderScriptInstance -----------------------------------------------------

// The hint that marks a property holding a node.
static constexpr PropertyHint PLACEHOLDER_NODE_TYPE_HINT = PropertyHint(34);

// True when the comparison is defined for the two values and holds.
static bool _compares_true(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

bool PlaceHolderScriptInstance::_is_fallback() const {
	return script.is_valid() && script->is_placeholder_fallback_enabled();
}

bool PlaceHolderScriptInstance::_get_default(const StringName &p_name, Variant &r_value) const {
	return script.is_valid() && script->get_property_default_value(p_name, r_value);
}

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, const Ref<Script> &p_script, Object *p_owner)
    : owner(p_owner), language(p_language), script(p_script) {}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	// The script keeps a list of its placeholders.
	if (script.is_valid()) {
		script->placeholder_erased(this);
	}
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (_is_fallback()) {
		return false;
	}
	Variant default_value;
	const bool has_default = _get_default(p_name, default_value);
	// A value back at its default is not kept.
	if (values.has(p_name)) {
		if (has_default && _compares_true(Variant::OP_EQUAL, default_value, p_value)) {
			values.erase(p_name);
		} else {
			values[p_name] = p_value;
		}
		return true;
	}
	if (!has_default) {
		return false;
	}
	if (_compares_true(Variant::OP_NOT_EQUAL, default_value, p_value)) {
		values[p_name] = p_value;
	}
	return true;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *value = values.getptr(p_name)) {
		r_ret = *value;
		return true;
	}
	if (const Variant *constant = constants.getptr(p_name)) {
		r_ret = *constant;
		return true;
	}
	if (_is_fallback()) {
		return false;
	}
	Variant default_value;
	if (_get_default(p_name, default_value)) {
		r_ret = default_value;
		return true;
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &E : properties) {
		p_properties->push_back(E);
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *value = values.getptr(p_name);
	if (value == nullptr) {
		value = constants.getptr(p_name);
	}
	if (r_is_valid) {
		*r_is_valid = value != nullptr;
	}
	return value ? value->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (_is_fallback()) {
		return;
	}
	if (script.is_valid()) {
		script->get_script_method_list(p_list);
	}
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (_is_fallback()) {
		return false;
	}
	for (Ref<Script> current = script; current.is_valid(); current = current->get_base_script()) {
		if (current->has_method(p_method)) {
			return true;
		}
	}
	return false;
}

Variant PlaceHolderScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_method);
	VN_UNUSED(p_args);
	VN_UNUSED(p_argcount);
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
}

void PlaceHolderScriptInstance::notification(int p_notification, bool p_reversed) {
	VN_UNUSED(p_notification);
	VN_UNUSED(p_reversed);
}

Ref<Script> PlaceHolderScriptInstance::get_script() const {
	return script;
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_is_fallback()) {
		values[p_name] = p_value;
		bool listed = false;
		for (const PropertyInfo &E : properties) {
			if (E.name == String(p_name)) {
				listed = true;
				break;
			}
		}
		if (!listed) {
			const Object *object = p_value.get_type() == Variant::OBJECT ? p_value.get_validated_object() : nullptr;
			const PropertyHint hint = (object && object->is_class("Node")) ? PLACEHOLDER_NODE_TYPE_HINT : PROPERTY_HINT_NONE;
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}
	// Even a stored value leaves r_valid false.
	if (r_valid) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (_is_fallback()) {
		const Variant *value = values.getptr(p_name);
		if (value == nullptr) {
			value = constants.getptr(p_name);
		}
		if (value) {
			if (r_valid) {
				*r_valid = true;
			}
			return *value;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashMap<StringName, bool> current_names;
	for (const PropertyInfo &E : p_properties) {
		if (E.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		const StringName name = E.name;
		current_names.insert(name, true);
		const Variant *stored = values.getptr(name);
		if (stored && (E.type == Variant::NIL || E.type == stored->get_type())) {
			continue;
		}
		// Missing, or declared with another type now: take the given value
		// when there is one.
		if (const Variant *given = p_values.getptr(name)) {
			values[name] = *given;
		}
	}
	properties = p_properties;

	List<StringName> to_remove;
	for (const KeyValue<StringName, Variant> &E : values) {
		if (!current_names.has(E.key)) {
			to_remove.push_back(E.key);
		}
		Variant default_value;
		if (_get_default(E.key, default_value) && default_value.hash_compare(E.value, 0, true)) {
			to_remove.push_back(E.key);
		}
	}
	for (const StringName &name : to_remove) {
		values.erase(name);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->emit_signal("property_list_changed");
	}

	constants.clear();
	if (script.is_valid()) {
		script->get_constants(&constants);
	}
}
