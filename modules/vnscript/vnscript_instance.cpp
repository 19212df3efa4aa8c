#include "modules/vnscript/vnscript_instance.h"

#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_language.h"

VNScriptInstance::VNScriptInstance(Object *p_owner, const Ref<VNScript> &p_script)
    : owner(p_owner), script(p_script) {
	int count = 0;
	for (const KeyValue<StringName, VNScript::MemberInfo> &member : script->get_member_indices()) {
		count = MAX(count, member.value.index + 1);
	}
	members.resize(count);
}

VNScriptInstance::~VNScriptInstance() {}

Ref<Script> VNScriptInstance::get_script() const {
	return Ref<Script>(script.ptr());
}

ScriptLanguage *VNScriptInstance::get_language() {
	return VNScriptLanguage::get_singleton();
}

bool VNScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	const VNScript::MemberInfo *info = script->get_member_indices().getptr(p_name);
	if (info == nullptr || info->index >= members.size()) {
		return false;
	}
	if (!info->data_type.is_type(p_value, true)) {
		return false;
	}
	members.write[info->index] = p_value;
	return true;
}

bool VNScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	const VNScript::MemberInfo *info = script->get_member_indices().getptr(p_name);
	if (info == nullptr || info->index >= members.size()) {
		return false;
	}
	r_ret = members[info->index];
	return true;
}

void VNScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const KeyValue<StringName, VNScript::MemberInfo> &member : script->get_member_indices()) {
		p_properties->push_back(member.value.property_info);
	}
}

VNScriptFunction *VNScriptInstance::find_function(const StringName &p_method) const {
	for (const VNScript *current = script.ptr(); current != nullptr; current = current->get_base().ptr()) {
		VNScriptFunction *const *function = current->get_member_functions().getptr(p_method);
		if (function != nullptr) {
			return *function;
		}
	}
	return nullptr;
}

bool VNScriptInstance::has_method(const StringName &p_method) const {
	return find_function(p_method) != nullptr;
}

Variant VNScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VNScriptFunction *function = find_function(p_method);
	if (function == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	return function->call(this, p_args, p_argcount, r_error);
}

void VNScriptInstance::notification(int p_notification, bool p_reversed) {
	// Every class of the chain that declares the hook hears it, the base
	// first unless reversed.
	Vector<VNScriptFunction *> hooks;
	const StringName &hook = VNScriptLanguage::get_singleton()->strings._notification;
	for (const VNScript *current = script.ptr(); current != nullptr; current = current->get_base().ptr()) {
		VNScriptFunction *const *function = current->get_member_functions().getptr(hook);
		if (function != nullptr) {
			hooks.push_back(*function);
		}
	}
	const Variant what = p_notification;
	const Variant *args[1] = {&what};
	for (int i = 0; i < hooks.size(); i++) {
		VNScriptFunction *function = hooks[p_reversed ? i : hooks.size() - 1 - i];
		Callable::CallError error;
		function->call(this, args, 1, error);
	}
}
