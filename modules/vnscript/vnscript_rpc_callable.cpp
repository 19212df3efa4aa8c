#include "modules/vnscript/vnscript_rpc_callable.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"

// Equal hashes mean the same object and method.
static bool rpc_compare_hashes(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

static bool rpc_less_by_hash(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

VNScriptRPCCallable::VNScriptRPCCallable(Object *p_object, const StringName &p_method) {
	ERR_FAIL_NULL(p_object);
	object = p_object;
	object_id = p_object->get_instance_id();
	method_name = p_method;
	hash_value = hash_murmur3_one_64(uint64_t(object_id), p_method.hash());
	if (ClassDB::is_parent_class(p_object->get_class_name(), SNAME("Node"))) {
		node = p_object;
	}
	ERR_FAIL_NULL_MSG(node, "RPC can only be defined on class that extends Node.");
}

Object *VNScriptRPCCallable::_get_live_object() const {
	return object_id.is_valid() ? ObjectDB::get_instance(object_id) : nullptr;
}

String VNScriptRPCCallable::get_as_text() const {
	Object *target = _get_live_object();
	if (target == nullptr) {
		return "null::" + String(method_name) + " (rpc)";
	}
	String text = target->get_class();
	const Ref<Script> script = target->get_script();
	if (script.is_valid()) {
		if (!String(script->get_global_name()).is_empty()) {
			text += "(" + String(script->get_global_name()) + ")";
		} else if (script->get_path().begins_with("res://") && !script->get_path().contains("::")) {
			text += "(" + script->get_path().get_file() + ")";
		}
	}
	return text + "::" + String(method_name) + " (rpc)";
}

CallableCustom::CompareEqualFunc VNScriptRPCCallable::get_compare_equal_func() const {
	return rpc_compare_hashes;
}

CallableCustom::CompareLessFunc VNScriptRPCCallable::get_compare_less_func() const {
	return rpc_less_by_hash;
}

void VNScriptRPCCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Object *target = _get_live_object();
	if (target == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	r_return_value = target->callp(method_name, p_arguments, p_argcount, r_call_error);
}

Error VNScriptRPCCallable::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	if (node == nullptr || _get_live_object() == nullptr) {
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return ERR_UNCONFIGURED;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	// The node's remote call: peer, method, then the arguments.
	const Variant peer = p_peer_id;
	const Variant method = method_name;
	Vector<const Variant *> args;
	args.push_back(&peer);
	args.push_back(&method);
	for (int i = 0; i < p_argcount; i++) {
		args.push_back(p_arguments[i]);
	}
	Callable::CallError ce;
	const Variant result = node->callp(SNAME("rpc_id"), args.ptrw(), args.size(), ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		return ERR_UNAVAILABLE;
	}
	return result.get_type() == Variant::INT ? Error(int(result)) : OK;
}

int VNScriptRPCCallable::get_argument_count(bool &r_is_valid) const {
	Object *target = _get_live_object();
	if (target == nullptr) {
		r_is_valid = false;
		return 0;
	}
	return target->get_method_argument_count(method_name, &r_is_valid);
}
