#include "modules/vnscript/vnscript_instance.h"

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_function_state.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_rpc_callable.h"

#include <algorithm>

VNScriptInstance::VNScriptInstance(Object *p_owner, const Ref<VNScript> &p_script)
    : owner_id(p_owner != nullptr ? p_owner->get_instance_id() : ObjectID()), owner(p_owner), script(p_script) {
	members.resize(script->get_member_indices().size());
}

VNScriptInstance::~VNScriptInstance() {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	{
		std::unique_lock<std::recursive_mutex> guard;
		if (language != nullptr) {
			guard = std::unique_lock<std::recursive_mutex>(language->mutex);
		}
		cancel_function_states(pending_function_states, true);
		// The script must not keep a pointer to an owner that is going.
		if (script.is_valid() && owner != nullptr) {
			script->instances.erase(owner);
		}
	}
	members.clear();
	script = Ref<VNScript>();
}

void VNScriptInstance::cancel_function_states(List<VNScriptFunctionState *> &p_list, bool p_instance_list) {
	while (!p_list.is_empty()) {
		VNScriptFunctionState *state = p_list.front()->get();
		// Unlinked first: dropping its connections may free the state,
		// and a freed state unlinks itself.
		state->_unlink(p_instance_list);
		const ObjectID id = state->get_instance_id();
		state->clear_connections();
		VNScriptFunctionState *alive = Object::cast_to<VNScriptFunctionState>(ObjectDB::get_instance(id));
		if (alive != nullptr) {
			alive->clear_stack();
		}
	}
}

Ref<Script> VNScriptInstance::get_script() const {
	if (script.is_null() || !script->init_ref()) {
		// Already being destroyed: no new reference can be made.
		return Ref<Script>();
	}
	Ref<Script> result(script.ptr());
	script->unreference();
	return result;
}

ScriptLanguage *VNScriptInstance::get_language() {
	return VNScriptLanguage::get_singleton();
}

Variant VNScriptInstance::get_rpc_config() const {
	return script->get_rpc_config();
}

bool VNScriptInstance::_admit(const VNScriptDataType &p_type, const Variant &p_value, Variant &r_candidate) {
	r_candidate = p_value;
	if (p_type.is_type(r_candidate, false)) {
		return true;
	}
	Callable::CallError ce;
	const Variant *args[1] = {&p_value};
	Variant::construct(p_type.builtin_type, r_candidate, args, 1, ce);
	return ce.error == Callable::CallError::CALL_OK && p_type.is_type(r_candidate, false);
}

// -- properties -----------------------------------------------------------------------

bool VNScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	const VNScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (member != nullptr) {
		Variant candidate;
		if (!_admit(member->data_type, p_value, candidate)) {
			return false;
		}
		if (script->valid && member->setter != StringName()) {
			const Variant *args[1] = {&candidate};
			Callable::CallError ce;
			callp(member->setter, args, 1, ce);
			return ce.error == Callable::CallError::CALL_OK;
		}
		ERR_FAIL_INDEX_V(member->index, members.size(), false);
		members.write[member->index] = candidate;
		return true;
	}

	const StringName &set_hook = VNScriptLanguage::get_singleton()->strings._set;
	for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		const VNScript::MemberInfo *static_var = current->static_variable_indices.getptr(p_name);
		if (static_var != nullptr) {
			Variant candidate;
			if (!_admit(static_var->data_type, p_value, candidate)) {
				return false;
			}
			if (current->valid && static_var->setter != StringName()) {
				const Variant *args[1] = {&candidate};
				Callable::CallError ce;
				callp(static_var->setter, args, 1, ce);
				return ce.error == Callable::CallError::CALL_OK;
			}
			ERR_FAIL_INDEX_V(static_var->index, current->static_variables.size(), false);
			current->static_variables.write[static_var->index] = candidate;
			return true;
		}
		if (current->valid) {
			VNScriptFunction *const *hook = current->functions.getptr(set_hook);
			if (hook != nullptr) {
				const Variant name = p_name;
				const Variant *args[2] = {&name, &p_value};
				Callable::CallError ce;
				const Variant ret = (*hook)->call(this, args, 2, ce);
				if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::BOOL && ret.operator bool()) {
					return true;
				}
			}
		}
	}
	return false;
}

bool VNScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	const VNScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (member != nullptr) {
		if (script->valid && member->getter != StringName()) {
			Callable::CallError ce;
			const Variant ret = const_cast<VNScriptInstance *>(this)->callp(member->getter, nullptr, 0, ce);
			r_ret = ce.error == Callable::CallError::CALL_OK ? ret : Variant();
			return true;
		}
		ERR_FAIL_INDEX_V(member->index, members.size(), false);
		r_ret = members[member->index];
		return true;
	}

	const StringName &get_hook = VNScriptLanguage::get_singleton()->strings._get;
	for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		const Variant *constant = current->constants.getptr(p_name);
		if (constant != nullptr) {
			r_ret = *constant;
			return true;
		}
		const VNScript::MemberInfo *static_var = current->static_variable_indices.getptr(p_name);
		if (static_var != nullptr) {
			if (current->valid && static_var->getter != StringName()) {
				Callable::CallError ce;
				const Variant ret = current->callp(static_var->getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? ret : Variant();
			} else {
				ERR_FAIL_INDEX_V(static_var->index, current->static_variables.size(), false);
				r_ret = current->static_variables[static_var->index];
			}
			return true;
		}
		if (current->signals.has(p_name)) {
			r_ret = Signal(owner, p_name);
			return true;
		}
		if (current->valid && current->functions.has(p_name)) {
			if (current->rpc_config.has(p_name)) {
				r_ret = Callable(memnew(VNScriptRPCCallable(owner, p_name)));
			} else {
				r_ret = Callable(owner, p_name);
			}
			return true;
		}
		const Ref<VNScript> *subclass = current->subclasses.getptr(p_name);
		if (subclass != nullptr) {
			r_ret = Variant(static_cast<Object *>(subclass->ptr()));
			return true;
		}
		if (current->valid) {
			VNScriptFunction *const *hook = current->functions.getptr(get_hook);
			if (hook != nullptr) {
				const Variant name = p_name;
				const Variant *args[1] = {&name};
				Callable::CallError ce;
				const Variant ret = (*hook)->call(const_cast<VNScriptInstance *>(this), args, 1, ce);
				if (ce.error == Callable::CallError::CALL_OK && ret.get_type() != Variant::NIL) {
					r_ret = ret;
					return true;
				}
			}
		}
	}
	return false;
}

Variant::Type VNScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const VNScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (member != nullptr) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return member->property_info.type;
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return Variant::NIL;
}

void VNScriptInstance::validate_property(PropertyInfo &p_property) const {
	const StringName &hook_name = VNScriptLanguage::get_singleton()->strings._validate_property;
	for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		if (!current->valid) {
			continue;
		}
		VNScriptFunction *const *hook = current->functions.getptr(hook_name);
		if (hook == nullptr) {
			continue;
		}
		// The hook edits the Dictionary in place.
		const Variant property = Dictionary(p_property);
		const Variant *args[1] = {&property};
		Callable::CallError ce;
		(*hook)->call(const_cast<VNScriptInstance *>(this), args, 1, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			p_property = PropertyInfo::from_dict(property);
			return;
		}
	}
}

// The integer reading of a property-list field, as the hook may give any type.
static int64_t as_integer(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
	case Variant::INT:
	case Variant::FLOAT:
		return int64_t(p_value);
	case Variant::STRING:
		return String(p_value).to_int();
	default:
		return 0;
	}
}

void VNScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	const StringName &hook_name = VNScriptLanguage::get_singleton()->strings._get_property_list;
	for (const VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		List<PropertyInfo> own;
		VNScriptFunction *const *hook = current->valid ? current->functions.getptr(hook_name) : nullptr;
		if (hook != nullptr) {
			Callable::CallError ce;
			const Variant ret = (*hook)->call(const_cast<VNScriptInstance *>(this), nullptr, 0, ce);
			if (ce.error == Callable::CallError::CALL_OK) {
				ERR_FAIL_COND_MSG(ret.get_type() != Variant::ARRAY, "Wrong type for _get_property_list, must be an array of dictionaries.");
				const Array entries = ret;
				for (int i = 0; i < entries.size(); i++) {
					const Variant element = entries[i];
					const Dictionary d = element.get_type() == Variant::DICTIONARY ? Dictionary(element) : Dictionary();
					ERR_CONTINUE(!d.has("name"));
					ERR_CONTINUE(!d.has("type"));
					PropertyInfo pinfo;
					pinfo.name = d["name"].stringify();
					pinfo.type = Variant::Type(as_integer(d["type"]));
					pinfo.hint = d.has("hint") ? PropertyHint(as_integer(d["hint"])) : PROPERTY_HINT_NONE;
					pinfo.hint_string = d.has("hint_string") ? d["hint_string"].stringify() : String();
					pinfo.usage = d.has("usage") ? uint32_t(as_integer(d["usage"])) : uint32_t(PROPERTY_USAGE_DEFAULT);
					if (d.has("class_name")) {
						const Variant class_name = d["class_name"];
						if (class_name.get_type() == Variant::STRING || class_name.get_type() == Variant::STRING_NAME) {
							pinfo.class_name = class_name;
						}
					}
					ERR_CONTINUE(pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE));
					ERR_CONTINUE(pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX);
					own.push_back(pinfo);
				}
			}
		}

		// The class's own variables come first, in declaration-index order.
		std::vector<std::pair<int, const PropertyInfo *>> declared;
		for (const KeyValue<StringName, VNScript::MemberInfo> &member : current->member_indices) {
			if (current->members.has(member.key)) {
				declared.push_back({member.value.index, &member.value.property_info});
			}
		}
		std::sort(declared.begin(), declared.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
		for (auto it = declared.rbegin(); it != declared.rend(); ++it) {
			own.push_front(*it->second);
		}

		for (const PropertyInfo &entry : own) {
			PropertyInfo property = entry;
			validate_property(property);
			p_properties->push_back(property);
		}
	}
}

bool VNScriptInstance::property_can_revert(const StringName &p_name) const {
	const StringName &hook_name = VNScriptLanguage::get_singleton()->strings._property_can_revert;
	for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		VNScriptFunction *const *hook = current->valid ? current->functions.getptr(hook_name) : nullptr;
		if (hook == nullptr) {
			continue;
		}
		const Variant name = p_name;
		const Variant *args[1] = {&name};
		Callable::CallError ce;
		const Variant ret = (*hook)->call(const_cast<VNScriptInstance *>(this), args, 1, ce);
		if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::BOOL && ret.operator bool()) {
			return true;
		}
	}
	return false;
}

bool VNScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	const StringName &hook_name = VNScriptLanguage::get_singleton()->strings._property_get_revert;
	for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		VNScriptFunction *const *hook = current->valid ? current->functions.getptr(hook_name) : nullptr;
		if (hook == nullptr) {
			continue;
		}
		const Variant name = p_name;
		const Variant *args[1] = {&name};
		Callable::CallError ce;
		const Variant ret = (*hook)->call(const_cast<VNScriptInstance *>(this), args, 1, ce);
		if (ce.error == Callable::CallError::CALL_OK && ret.get_type() != Variant::NIL) {
			r_ret = ret;
			return true;
		}
	}
	return false;
}

// -- methods ---------------------------------------------------------------------------

void VNScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	for (const VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		for (const KeyValue<StringName, VNScriptFunction *> &function : current->functions) {
			p_list->push_back(function.value->method_info);
		}
	}
}

VNScriptFunction *VNScriptInstance::find_function(const StringName &p_method) const {
	for (const VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		VNScriptFunction *const *function = current->functions.getptr(p_method);
		if (function != nullptr) {
			return *function;
		}
	}
	return nullptr;
}

bool VNScriptInstance::has_method(const StringName &p_method) const {
	return find_function(p_method) != nullptr;
}

int VNScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const VNScriptFunction *function = find_function(p_method);
	if (r_is_valid) {
		*r_is_valid = function != nullptr;
	}
	return function != nullptr ? function->get_argument_count() : 0;
}

Variant VNScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_method == SNAME("_ready")) {
		// Every class's @onready initialisation runs first, the base first.
		Vector<VNScript *> chain;
		for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
			chain.push_back(current);
		}
		for (int i = chain.size() - 1; i >= 0; i--) {
			if (chain[i]->valid && chain[i]->implicit_ready != nullptr) {
				Callable::CallError ce;
				chain[i]->implicit_ready->call(this, nullptr, 0, ce);
			}
		}
	}
	for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		if (!current->valid) {
			continue;
		}
		VNScriptFunction *const *function = current->functions.getptr(p_method);
		if (function != nullptr) {
			return (*function)->call(this, p_args, p_argcount, r_error);
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
}

void VNScriptInstance::notification(int p_notification, bool p_reversed) {
	if (!script->valid) {
		return;
	}
	// Every class of the chain that declares the hook hears it, the base
	// first unless reversed.
	Vector<VNScript *> chain;
	for (VNScript *current = script.ptr(); current != nullptr; current = current->base.ptr()) {
		chain.push_back(current);
	}
	const StringName &hook = VNScriptLanguage::get_singleton()->strings._notification;
	const Variant what = p_notification;
	const Variant *args[1] = {&what};
	for (int i = 0; i < chain.size(); i++) {
		VNScript *current = chain[p_reversed ? i : chain.size() - 1 - i];
		if (!current->valid) {
			continue;
		}
		VNScriptFunction *const *function = current->functions.getptr(hook);
		if (function != nullptr) {
			Callable::CallError error;
			(*function)->call(this, args, 1, error);
		}
	}
}

String VNScriptInstance::to_string(bool *r_valid) {
	if (has_method(SNAME("_to_string"))) {
		Callable::CallError ce;
		const Variant ret = callp(SNAME("_to_string"), nullptr, 0, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			if (ret.get_type() != Variant::STRING) {
				if (r_valid) {
					*r_valid = false;
				}
				ERR_FAIL_V_MSG(String(), "Wrong type for " + String("_to_string") + ", must be a String.");
			}
			if (r_valid) {
				*r_valid = true;
			}
			return ret;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return String();
}
