// Instances of a script class, the class chain queries of the script
// interface, and the script object's own properties and static calls.

#include "modules/vnscript/vnscript.h"

#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/node_path.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_rpc_callable.h"

#include <algorithm>
#include <vector>

const VNScript *VNScript::_root_most() const {
	const VNScript *root = this;
	while (root->base.is_valid()) {
		root = root->base.ptr();
	}
	return root;
}

// -- instance creation ------------------------------------------------------------------

Variant VNScript::_new(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!valid) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const VNScript *_baseptr = _root_most();
	ERR_FAIL_COND_V(_baseptr->native.is_null(), Variant());
	Object *owner = ClassDB::instantiate(_baseptr->native->get_name());
	ERR_FAIL_NULL_V_MSG(owner, Variant(), "Can't inherit from a virtual class.");

	Ref<RefCounted> held;
	if (owner->is_ref_counted()) {
		held = Ref<RefCounted>(static_cast<RefCounted *>(owner));
	}
	if (_create_instance(p_args, p_argcount, owner, r_error) == nullptr) {
		if (held.is_null()) {
			memdelete(owner);
		}
		return Variant();
	}
	return held.is_valid() ? Variant(held) : Variant(owner);
}

ScriptInstance *VNScript::instance_create(Object *p_this) {
	ERR_FAIL_COND_V_MSG(!valid, nullptr, "Script is invalid!");
	const VNScript *root = _root_most();
	if (root->native.is_valid()) {
		const StringName native_name = root->native->get_name();
		if (!ClassDB::is_parent_class(p_this->get_class_name(), native_name)) {
			VNScriptLanguage *language = VNScriptLanguage::get_singleton();
			if (EngineDebugger::is_active() && language != nullptr) {
				language->debugger_break_on_parse_error(debug_path(), 1, "Script inherits from native type '" + String(native_name) + "', so it can't be assigned to an object of type: '" + String(p_this->get_class_name()) + "'");
			}
			ERR_FAIL_V_MSG(nullptr, "Script inherits from native type '" + String(native_name) + "', so it can't be assigned to an object of type '" + String(p_this->get_class_name()) + "'.");
		}
	}
	Callable::CallError unchecked;
	return _create_instance(nullptr, 0, p_this, unchecked);
}

VNScriptInstance *VNScript::_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, Callable::CallError &r_error) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	ERR_FAIL_NULL_V(language, nullptr);
	VNScriptInstance *instance = memnew(VNScriptInstance(p_owner, Ref<VNScript>(this)));
	p_owner->set_script_instance(instance);
	{
		std::lock_guard<std::recursive_mutex> guard(language->mutex);
		instances[p_owner] = true;
	}

	auto undo = [&]() {
		instance->script = Ref<VNScript>();
		p_owner->set_script_instance(nullptr);
		std::lock_guard<std::recursive_mutex> guard(language->mutex);
		instances.erase(p_owner);
	};

	_super_implicit_constructor(this, instance, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		const String error_text = Variant::get_call_error_text(p_owner, SNAME("@implicit_new"), nullptr, 0, r_error);
		undo();
		ERR_FAIL_V_MSG(nullptr, "Error constructing a VNScriptInstance: " + error_text);
	}
	if (p_argcount < 0) {
		return instance;
	}
	for (VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		if (current->valid && current->initializer != nullptr) {
			current->initializer->call(instance, p_args, p_argcount, r_error);
			if (r_error.error != Callable::CallError::CALL_OK) {
				const String error_text = Variant::get_call_error_text(p_owner, SNAME("_init"), p_args, p_argcount, r_error);
				undo();
				ERR_FAIL_V_MSG(nullptr, "Error constructing a VNScriptInstance: " + error_text);
			}
			break;
		}
	}
	return instance;
}

void VNScript::_super_implicit_constructor(VNScript *p_script, VNScriptInstance *p_instance, Callable::CallError &r_error) {
	if (p_script->base.is_valid()) {
		_super_implicit_constructor(p_script->base.ptr(), p_instance, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return;
		}
	}
	ERR_FAIL_NULL(p_script->implicit_initializer);
	if (!p_script->valid) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	p_script->implicit_initializer->call(p_instance, nullptr, 0, r_error);
}

bool VNScript::inherits_script(const Ref<Script> &p_script) const {
	const VNScript *target = Object::cast_to<VNScript>(p_script.ptr());
	if (target == nullptr) {
		return false;
	}
	for (const VNScript *script = this; script != nullptr; script = script->base.ptr()) {
		if (script == target) {
			return true;
		}
	}
	return false;
}

StringName VNScript::get_instance_base_type() const {
	if (native.is_valid()) {
		return native->get_name();
	}
	if (base.is_valid() && base->valid) {
		return base->get_instance_base_type();
	}
	return StringName();
}

// -- inner classes ----------------------------------------------------------------------

static VNScript *walk_inner_classes(VNScript *p_start, const Vector<String> &p_parts) {
	VNScript *current = p_start;
	for (int i = 1; i < p_parts.size(); i++) {
		const Ref<VNScript> *inner = current->get_subclasses().getptr(StringName(p_parts[i]));
		if (inner == nullptr) {
			return nullptr;
		}
		current = inner->ptr();
	}
	return current;
}

VNScript *VNScript::find_inner_class(const String &p_qualified_name) {
	const String first = p_qualified_name.get_slice("::", 0);
	if (first.is_empty() || StringName(first) == global_name) {
		return walk_inner_classes(this, p_qualified_name.split("::"));
	}
	VNScript *root = this;
	while (root->outer != nullptr) {
		root = root->outer;
	}
	if (p_qualified_name.begins_with(root->path)) {
		return walk_inner_classes(root, p_qualified_name.substr(root->path.length()).split("::"));
	}
	if (subclasses.has(StringName(first))) {
		return walk_inner_classes(subclasses[StringName(first)].ptr(), p_qualified_name.split("::"));
	}
	return outer != nullptr ? outer->find_inner_class(p_qualified_name) : nullptr;
}

bool VNScript::has_inner_class(VNScript *p_script) {
	if (fully_qualified_name.is_empty() && p_script->fully_qualified_name.get_slice("::", 0).is_empty()) {
		return p_script == this;
	}
	if (p_script->fully_qualified_name.begins_with(fully_qualified_name)) {
		return find_inner_class(p_script->fully_qualified_name.substr(fully_qualified_name.length())) == p_script;
	}
	return false;
}

// -- properties and static calls of the script object -----------------------------------

bool VNScript::_set(const StringName &p_name, const Variant &p_value) {
	if (p_name == VNScriptLanguage::get_singleton()->strings._script_source) {
		set_source_code(p_value.stringify());
		reload(true);
		return true;
	}
	for (VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		const MemberInfo *member = current->static_variable_indices.getptr(p_name);
		if (member == nullptr) {
			continue;
		}
		Variant value = p_value;
		if (!member->data_type.is_type(value, false)) {
			Callable::CallError ce;
			const Variant *args[1] = {&p_value};
			Variant::construct(member->data_type.builtin_type, value, args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK || !member->data_type.is_type(value, false)) {
				return false;
			}
		}
		if (current->valid && member->setter != StringName()) {
			const Variant *args[1] = {&value};
			Callable::CallError ce;
			callp(member->setter, args, 1, ce);
			return ce.error == Callable::CallError::CALL_OK;
		}
		ERR_FAIL_INDEX_V(member->index, current->static_variables.size(), false);
		current->static_variables.write[member->index] = value;
		return true;
	}
	return false;
}

bool VNScript::_get(const StringName &p_name, Variant &r_ret) const {
	if (p_name == VNScriptLanguage::get_singleton()->strings._script_source) {
		r_ret = get_source_code();
		return true;
	}
	for (const VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		const Variant *constant = current->constants.getptr(p_name);
		if (constant != nullptr) {
			r_ret = *constant;
			return true;
		}
		const MemberInfo *member = current->static_variable_indices.getptr(p_name);
		if (member != nullptr) {
			if (current->valid && member->getter != StringName()) {
				Callable::CallError ce;
				const Variant ret = const_cast<VNScript *>(this)->callp(member->getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? ret : Variant();
			} else {
				ERR_FAIL_INDEX_V(member->index, current->static_variables.size(), false);
				r_ret = current->static_variables[member->index];
			}
			return true;
		}
		if (current->valid) {
			VNScriptFunction *const *function = current->functions.getptr(p_name);
			if (function != nullptr && (*function)->is_static) {
				Object *holder = const_cast<VNScript *>(current);
				if (current->rpc_config.has(p_name)) {
					r_ret = Callable(memnew(VNScriptRPCCallable(holder, p_name)));
				} else {
					r_ret = Callable(holder, p_name);
				}
				return true;
			}
		}
		const Ref<VNScript> *subclass = current->subclasses.getptr(p_name);
		if (subclass != nullptr) {
			r_ret = *subclass;
			return true;
		}
	}
	return false;
}

// Declared entries of p_table, ordered by index.
static std::vector<const VNScript::MemberInfo *> by_index(const HashMap<StringName, VNScript::MemberInfo> &p_table, const HashMap<StringName, bool> *p_only) {
	std::vector<const VNScript::MemberInfo *> entries;
	for (const KeyValue<StringName, VNScript::MemberInfo> &entry : p_table) {
		if (p_only == nullptr || p_only->has(entry.key)) {
			entries.push_back(&entry.value);
		}
	}
	std::sort(entries.begin(), entries.end(), [](const VNScript::MemberInfo *a, const VNScript::MemberInfo *b) { return a->index < b->index; });
	return entries;
}

void VNScript::_get_property_list(List<PropertyInfo> *p_properties) const {
	p_properties->push_back(PropertyInfo(Variant::STRING, "script/source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	Vector<const VNScript *> chain;
	for (const VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		chain.push_back(current);
	}
	for (int i = chain.size() - 1; i >= 0; i--) {
		for (const MemberInfo *member : by_index(chain[i]->static_variable_indices, nullptr)) {
			p_properties->push_back(member->property_info);
		}
	}
}

Variant VNScript::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	for (VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		if (!current->valid) {
			continue;
		}
		HashMap<StringName, VNScriptFunction *>::Iterator E = current->functions.find(p_method);
		if (E) {
			ERR_FAIL_COND_V_MSG(!E->value->is_static, Variant(), "Can't call non-static function '" + String(p_method) + "' in script.");
			return E->value->call(nullptr, p_args, p_argcount, r_error);
		}
	}
	return Script::callp(p_method, p_args, p_argcount, r_error);
}

bool VNScript::has_method(const StringName &p_method) const {
	return functions.has(p_method);
}

bool VNScript::has_static_method(const StringName &p_method) const {
	VNScriptFunction *const *function = functions.getptr(p_method);
	return function != nullptr && (*function)->is_static;
}

int VNScript::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	VNScriptFunction *const *function = functions.getptr(p_method);
	if (r_is_valid) {
		*r_is_valid = function != nullptr;
	}
	return function != nullptr ? (*function)->get_argument_count() : 0;
}

MethodInfo VNScript::get_method_info(const StringName &p_method) const {
	VNScriptFunction *const *function = functions.getptr(p_method);
	return function != nullptr ? (*function)->method_info : MethodInfo();
}

void VNScript::get_script_method_list(List<MethodInfo> *p_list) const {
	for (const VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		for (const KeyValue<StringName, VNScriptFunction *> &function : current->functions) {
			p_list->push_back(function.value->method_info);
		}
	}
}

void VNScript::get_script_property_list(List<PropertyInfo> *p_list) const {
	for (const VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		for (const MemberInfo *member : by_index(current->member_indices, &current->members)) {
			p_list->push_back(member->property_info);
		}
	}
}

bool VNScript::has_script_signal(const StringName &p_signal) const {
	if (signals.has(p_signal)) {
		return true;
	}
	return base.is_valid() && base->has_script_signal(p_signal);
}

void VNScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
	for (const VNScript *current = this; current != nullptr; current = current->base.ptr()) {
		for (const KeyValue<StringName, MethodInfo> &signal : current->signals) {
			r_signals->push_back(signal.value);
		}
	}
}

void VNScript::get_constants(HashMap<StringName, Variant> *p_constants) {
	if (p_constants == nullptr) {
		return;
	}
	for (const KeyValue<StringName, Variant> &constant : constants) {
		(*p_constants)[constant.key] = constant.value;
	}
}

void VNScript::get_members(HashMap<StringName, bool> *p_members) {
	if (p_members == nullptr) {
		return;
	}
	for (const KeyValue<StringName, bool> &member : members) {
		(*p_members)[member.key] = true;
	}
}
